// The commands that the interpreter hands to their own modules. Each takes
// the working line as NextWord left it after the command word (the rest of
// the command, which may begin with blanks), may consume it, and returns the
// command's result code (0 done, 1..4 refused, negative as the interpreter's
// result table says).
#pragma once

#include <cstdint>
#include <string>

// Graphics list (graphics_commands.cpp).
int32_t CommandGmove(std::string &line);
int32_t CommandGline(std::string &line);
int32_t CommandGerase(std::string &line);
int32_t CommandMark(std::string &line);

// Fonts (font_table.cpp).
int32_t CommandFont(std::string &line);

// Settings (set_items.cpp, query_items.cpp).
int32_t CommandSet(std::string &line);
int32_t CommandQuery(std::string &line);
int32_t CommandExtract(std::string &line);

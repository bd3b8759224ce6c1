// Runs of the real terrova-render program (or a shell line around it) for the
// tests that check what the whole program does: its exit status and what it
// wrote. Any thread; each call waits for its process to end.
#pragma once

#include <string>

struct RendererRun {
    int status = -1;    // the exit status; -1 when it did not start or did not exit
    std::string output; // what the command wrote to its standard output
};

// The path of the built terrova-render.
const std::string &RendererPath();

// Runs a shell command line and collects its standard output.
RendererRun RunShell(const std::string &command);

// Runs terrova-render with `arguments` (shell words), its standard output and
// error together in the output.
RendererRun RunRenderer(const std::string &arguments);

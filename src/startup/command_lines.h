// Commands read one line at a time from a file or a pipe.
//
// A command file is read in blocks into a fixed buffer and each line is handed
// out as soon as it is complete, so commands fed through a pipe run while the
// pipe is still open, and no input, however long its lines, makes the reader
// hold more than one command's worth of text: a line longer than a command
// may be ends the reading at once, without reading further.
//
// A CommandFile belongs to one thread (the window thread of the batch
// renderer).
#pragma once

#include <cstddef>
#include <string>

struct CommandFile {
    int fd = -1;
    bool ownsFd = false;            // false for standard input
    std::string name;               // for messages: the path, or "standard input"
    std::size_t lineNumber = 0;     // lines taken so far, blank ones included
    std::size_t start = 0, end = 0; // the unread part of buffer
    bool atEnd = false;             // end of input met
    char buffer[4096];

    CommandFile() = default;
    CommandFile(const CommandFile &) = delete;
    CommandFile &operator=(const CommandFile &) = delete;
    ~CommandFile();
};

// Opens `path` for reading ("-" is standard input, which stays open when the
// CommandFile ends). Returns 0, or -1 with errno set.
int OpenCommandFile(const std::string &path, CommandFile &file);

// What NextCommandLine found.
enum class CommandLineResult {
    Line,        // `line` holds the next command
    End,         // no more lines
    TooLong,     // the line numbered file.lineNumber is over 200 characters
    ReadError,   // reading failed; errno is set
    Interrupted, // `wakeFd` became readable while waiting for input
};

// Takes the next command: a line without its line end and without one
// carriage return before it, at most 200 characters; lines of blanks only
// are skipped; a last line without a line end counts. Waits for input when
// none is buffered, giving up when `wakeFd` (ignored when negative) becomes
// readable.
CommandLineResult NextCommandLine(CommandFile &file, std::string &line, int wakeFd);

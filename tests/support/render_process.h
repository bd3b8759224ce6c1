// Runs of the real terrova-render program (or a shell line around it) for the
// tests that check what the whole program does: its exit status and what it
// wrote. Any thread; each call waits for its process to end.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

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

// A terrova-render started by a test and left running, for tests that act on
// it while it runs (signals, input, files it writes): its pid, the read end
// of its standard output and error together, the write end of its standard
// input (or -1), and everything read from the output so far.
struct RendererChild {
    pid_t pid = -1;
    int output = -1;
    int input = -1;
    std::string collected;
};

// How a started renderer ended: exited with `code`, or killed by `signal`;
// `timedOut` when it had to be killed at the time limit.
struct ChildEnding {
    bool exited = false;
    int code = -1;
    int signal = 0;
    bool timedOut = false;
};

struct ChildOptions {
    bool withInput = false;               // standard input a pipe the test writes; else /dev/null
    int gate = -1;                        // a descriptor the child reads one byte from before it
                                          // runs the renderer, so the test can first prepare
                                          // what depends on the child's pid; -1 for none
    std::vector<std::string> environment; // NAME=VALUE entries set for the child
                                          // over the test's own environment
};

// Starts terrova-render with `arguments` in the folder `folder`. A pid of -1
// when it could not be started.
RendererChild StartRenderer(const std::vector<std::string> &arguments, const std::string &folder,
                            const ChildOptions &options = {});
// Reads what the child has written, waiting at most `waitMs`. False at the
// end of its output or when nothing came.
bool ReadSome(RendererChild &child, int waitMs);
// Waits until the child's output holds `text`; false at the end of its output
// or after `timeoutMs`.
bool WaitForOutput(RendererChild &child, const std::string &text, int timeoutMs);
// True once the child has ended (it is left for WaitForEnd to reap).
bool HasEnded(const RendererChild &child);
// Waits for the child to end, collecting its output meanwhile; kills it after
// `timeoutMs`. Closes the test's ends of its pipes.
ChildEnding WaitForEnd(RendererChild &child, int timeoutMs);

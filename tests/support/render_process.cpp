// Runs of the real terrova-render program (see render_process.h).
#include "support/render_process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

const std::string &RendererPath() {
    // TERROVA_BIN_DIR is a macro fixed when the tests are built.
    static const std::string path = std::string(TERROVA_BIN_DIR) + "/terrova-render";
    return path;
}

// The status is -1 when the command ended by a signal; when popen fails, the run comes back
// default-constructed with no output.
RendererRun RunShell(const std::string &command) {
    RendererRun run;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

RendererRun RunRenderer(const std::string &arguments) {
    std::string command = RendererPath();
    // 2>&1 folds the renderer's error stream into the captured output.
    command.append(" ").append(arguments).append(" 2>&1");
    return RunShell(command);
}

RendererChild StartRenderer(const std::vector<std::string> &arguments, const std::string &folder,
                            const ChildOptions &options) {
    RendererChild child;
    int out[2], in[2] = {-1, -1};
    // Close-on-exec keeps the parent's pipe ends out of the renderer; the dup2 copies onto 0, 1
    // and 2 do not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0) return child;
    if (options.withInput && pipe2(in, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return child;
    }
    std::vector<std::string> words = {RendererPath()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The test's environment with the given entries set over it (an entry
    // of the same name is replaced, since the first one found counts).
    std::vector<std::string> entries = options.environment;
    // nameLength includes the '=': with HOME=/tmp given, environ's HOME=/root matches on "HOME="
    // and is dropped, while HOMEDIR=x does not match.
    for (char **entry = environ; *entry != nullptr; entry++) {
        const char *equals = std::strchr(*entry, '=');
        const std::size_t nameLength = equals ? equals - *entry + 1 : std::strlen(*entry);
        bool replaced = false;
        for (const std::string &set : options.environment)
            replaced = replaced || set.compare(0, nameLength, *entry, nameLength) == 0;
        if (!replaced) entries.emplace_back(*entry);
    }
    // These pointers point into words and entries, which are built before fork, so the child only
    // calls read, open, dup2, chdir and execve.
    std::vector<char *> argv, envp;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string &entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        char byte;
        // With a gate, the child waits for one byte on it before starting; exit codes 125, 126 and
        // 127 tell a closed gate, a bad folder and a failed exec apart.
        if (options.gate >= 0 && read(options.gate, &byte, 1) != 1) _exit(125);
        const int inputFd = options.withInput ? in[0] : open("/dev/null", O_RDONLY);
        dup2(inputFd, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent drops the child's write end so that reading output can see end-of-file once the
    // renderer closes it.
    close(out[1]);
    if (options.withInput) close(in[0]);
    if (pid < 0) {
        close(out[0]);
        if (options.withInput) close(in[1]);
        return child;
    }
    child.pid = pid;
    child.output = out[0];
    child.input = options.withInput ? in[1] : -1;
    return child;
}

// Returns false on time-out, read error or end of output, and true after appending whatever one
// read gave.
bool ReadSome(RendererChild &child, int waitMs) {
    pollfd fd = {child.output, POLLIN, 0};
    if (poll(&fd, 1, waitMs) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(child.output, buffer, sizeof buffer);
    if (got <= 0) return false;
    child.collected.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool WaitForOutput(RendererChild &child, const std::string &text, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (child.collected.find(text) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Each wait uses only the time left, so the whole search is bounded by timeoutMs.
        if (left.count() <= 0 || !ReadSome(child, static_cast<int>(left.count()))) return false;
    }
    return true;
}

bool HasEnded(const RendererChild &child) {
    siginfo_t info{};
    // WNOWAIT leaves an ended child waitable, so WaitForEnd can still collect its status; a waitid
    // failure also counts as ended.
    return waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0;
}

ChildEnding WaitForEnd(RendererChild &child, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ChildEnding ending;
    int status = 0;
    pid_t got = 0;
    // Output is read while waiting so a full pipe cannot stall the renderer; on time-out the
    // renderer is killed and reaped.
    while ((got = waitpid(child.pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        ReadSome(child, 10);
    if (got == 0) {
        ending.timedOut = true;
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
    }
    // Drains whatever the renderer wrote before it ended.
    while (ReadSome(child, 0)) {
    }
    if (WIFEXITED(status)) {
        ending.exited = true;
        ending.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        ending.signal = WTERMSIG(status);
    }
    if (child.input >= 0) close(child.input);
    close(child.output);
    child.input = child.output = -1;
    return ending;
}

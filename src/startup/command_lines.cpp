// Reading command lines from a file or a pipe (see command_lines.h).
#include "startup/command_lines.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "commands/interpreter.h"

namespace {

// A line ends the reading once it holds more than this: a command of 200
// characters followed by the carriage return of a CR LF line end.
constexpr std::size_t kLongestLineRead = kMaxCommandLength + 1;

bool IsBlank(const std::string &line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

// Finishes a line that ended (at a line feed or at the end of input): drops
// one carriage return and checks the length.
CommandLineResult FinishLine(CommandFile &file, std::string &line) {
    file.lineNumber++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxCommandLength) return CommandLineResult::TooLong;
    return CommandLineResult::Line;
}

// Refills the buffer, waiting for input or for `wakeFd`. Returns Line when
// bytes or the end of input came, else Interrupted or ReadError.
CommandLineResult Refill(CommandFile &file, int wakeFd) {
    for (;;) {
        pollfd fds[2] = {{file.fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return CommandLineResult::ReadError;
        }
        if (fds[1].revents != 0) return CommandLineResult::Interrupted;
        if (fds[0].revents == 0) continue;
        ssize_t got = read(file.fd, file.buffer, sizeof file.buffer);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return CommandLineResult::ReadError;
        }
        file.start = 0;
        file.end = static_cast<std::size_t>(got);
        if (got == 0) file.atEnd = true;
        return CommandLineResult::Line;
    }
}

} // namespace

CommandFile::~CommandFile() {
    if (ownsFd && fd >= 0) close(fd);
}

int OpenCommandFile(const std::string &path, CommandFile &file) {
    if (path == "-") {
        file.fd = STDIN_FILENO;
        file.ownsFd = false;
        file.name = "standard input";
        return 0;
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    file.fd = fd;
    file.ownsFd = true;
    file.name = path;
    return 0;
}

CommandLineResult NextCommandLine(CommandFile &file, std::string &line, int wakeFd) {
    line.clear();
    for (;;) {
        if (file.start == file.end) {
            if (file.atEnd) {
                if (line.empty()) return CommandLineResult::End;
                CommandLineResult result = FinishLine(file, line);
                if (result == CommandLineResult::Line && IsBlank(line))
                    return CommandLineResult::End;
                return result;
            }
            CommandLineResult result = Refill(file, wakeFd);
            if (result != CommandLineResult::Line) return result;
            continue;
        }
        char c = file.buffer[file.start++];
        if (c != '\n') {
            line.push_back(c);
            if (line.size() > kLongestLineRead) {
                file.lineNumber++;
                return CommandLineResult::TooLong;
            }
            continue;
        }
        CommandLineResult result = FinishLine(file, line);
        if (result != CommandLineResult::Line) return result;
        if (!IsBlank(line)) return result;
        line.clear();
    }
}

// Runs of the real terrova-render program (see render_process.h).
#include "support/render_process.h"

#include <cstdio>
#include <sys/wait.h>

const std::string &RendererPath() {
    static const std::string path = std::string(TERROVA_BIN_DIR) + "/terrova-render";
    return path;
}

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
    command.append(" ").append(arguments).append(" 2>&1");
    return RunShell(command);
}

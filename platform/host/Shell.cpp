#include "platform/host/Shell.h"

#include "platform/host/ChildProcess.h"
#include "platform/host/IoResult.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

namespace host {

namespace {

// Gives the terminal's foreground back to the program's process group, which
// an interpreter with job control may have kept for itself.
void reclaimForeground() {
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGTTOU, &ignore, &old);
    if (::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    ::sigaction(SIGTTOU, &old, nullptr);
}

} // namespace

std::string commandInterpreter() {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "/bin/sh";
}

int runCommandInterpreter() {
    std::string program = commandInterpreter();
    char* argv[] = {program.data(), nullptr};
    bool wasForeground = ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();

    // The child reports a failed exec through this pipe; a successful exec
    // closes it unwritten.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        setIoResult(errno);
        return -1;
    }

    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        resetSignalsForExec();
        ::execvp(argv[0], argv);
        int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }

    int result = -1;
    int error = 0;
    if (pid < 0) {
        error = errno;
        ::close(report[0]);
        ::close(report[1]);
    } else {
        ::close(report[1]);
        int execError = 0;
        ssize_t n;
        do
            n = ::read(report[0], &execError, sizeof execError);
        while (n < 0 && errno == EINTR);
        ::close(report[0]);
        int status = 0;
        pid_t waited = waitForChild(pid, status);
        if (n == static_cast<ssize_t>(sizeof execError)) {
            error = execError;
        } else if (waited < 0) {
            error = errno;
        } else if (WIFEXITED(status)) {
            result = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result = 128 + WTERMSIG(status);
        }
    }

    if (wasForeground) reclaimForeground();
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    if (result < 0) setIoResult(error != 0 ? error : ECHILD);
    return result;
}

} // namespace host

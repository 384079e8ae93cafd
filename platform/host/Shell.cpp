/*
 * Finds the user's command interpreter, runs it as a child on the program's own terminal, and
 * searches path lists for programs. The run goes through fork and execvp, with a close-on-exec
 * pipe that tells a failed exec from an interpreter that ran and exited. Meanwhile the parent
 * ignores the keyboard signals and waits in slices, so that it notices a termination request.
 * Afterwards it takes the terminal's foreground back, restores the signal handling and hands any
 * error to setIoResult.
 */
#include "platform/host/Shell.h"

#include "platform/host/ChildProcess.h"
#include "platform/host/IoResult.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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
    // A process outside the foreground group that calls tcsetpgrp gets SIGTTOU, which by default
    // stops it, so the signal is ignored around the call.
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

bool isProgramOnPath(std::string_view name, const char* path) {
    if (name.empty()) return false;
    // Directories have execute bits too, hence the regular file test. AT_EACCESS checks the
    // effective user and group, as exec does.
    auto runnable = [](const std::string& candidate) {
        struct stat st;
        return ::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               ::faccessat(AT_FDCWD, candidate.c_str(), X_OK, AT_EACCESS) == 0;
    };
    // A name with a slash is not looked up.
    if (name.find('/') != std::string_view::npos) return runnable(std::string(name));
    // Declared out here because path may point into it for the whole search.
    std::string defaultPath;
    if (path == nullptr) {
        // Without PATH the shells search the system's standard path.
        size_t n = ::confstr(_CS_PATH, nullptr, 0);
        defaultPath.assign(n, '\0');
        if (n > 0) ::confstr(_CS_PATH, defaultPath.data(), n);
        defaultPath.resize(defaultPath.find('\0'));
        path = defaultPath.c_str();
    }
    std::string_view rest(path);
    for (;;) {
        // "/bin::/usr/bin" gives "/bin", an empty entry and "/usr/bin". Without a colon, substr
        // takes all that is left, and that entry is the last.
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        // An empty entry is the current directory.
        std::string candidate =
            (dir.empty() ? std::string(".") : std::string(dir)) + "/" + std::string(name);
        if (runnable(candidate)) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

int runCommandInterpreter() {
    std::string program = commandInterpreter();
    char* argv[] = {program.data(), nullptr};
    // Asked before the fork, as the interpreter may change the foreground group.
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
        // Ignored signals stay ignored across an exec, and the child has inherited the SIG_IGN set
        // above.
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
        // The read can see the end of the pipe because the parent has closed its own write end. It
        // gives 0 bytes after a successful exec and a whole int after a failed one.
        int execError = 0;
        ssize_t n;
        do
            n = ::read(report[0], &execError, sizeof execError);
        while (n < 0 && errno == EINTR);
        ::close(report[0]);
        int status = 0;
        bool ended = true;
        while (!waitForChildUntil(pid, status, 1000)) {
            if (!terminationRequested()) continue;
            // The program is to end: the interpreter goes first, as when its
            // terminal hangs up.
            ::kill(pid, SIGHUP);
            ::kill(pid, SIGCONT);
            // The SIGCONT lets a stopped interpreter act on the hangup. One that still does not
            // end is killed and then reaped.
            if (!waitForChildUntil(pid, status, 300)) {
                ::kill(pid, SIGKILL);
                waitForChild(pid, status);
            }
            ended = false;
            break;
        }
        // Tested first: after a failed exec the child exits with 127, which would otherwise pass
        // for the interpreter's own status.
        if (n == static_cast<ssize_t>(sizeof execError)) {
            error = execError;
        } else if (!ended) {
            error = EINTR;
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

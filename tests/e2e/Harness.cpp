/*
 * Starts programs for the tests and collects what they write, in two ways. run() sends a child's
 * outputs to temporary files and reads them once the child has ended. ConsoleProcess keeps its
 * child on a pseudo-terminal or on pipes and gathers output in output_, which grows only while a
 * caller is inside waitFor, waitForRawMode or finish. Both ways end in execWith, where exit code
 * 127 stands for a program that could not be started.
 */
#include "Harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace e2e {

namespace {

// Puts `env` into this (child) process's environment and replaces it with
// `argv`; never returns.
[[noreturn]] void execWith(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env) {
    // Variables already set are overwritten and the rest are inherited. This comes before execvp,
    // so a PATH given in `env` also decides where the program is searched.
    for (const auto& [name, value] : env)
        ::setenv(name.c_str(), value.c_str(), 1);
    // The pointers borrow the strings of `argv`, which must stay alive until execvp has replaced
    // the process; the list has to end with a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// The whole content of the open file `file`, read from its start.
std::string contentOf(FILE* file) {
    std::string text;
    // The child wrote through a duplicate of this descriptor, which shares the file offset, so the
    // offset stands at the end of the output until it is set back.
    std::rewind(file);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0)
        text.append(buf, n);
    return text;
}

} // namespace

std::string builtProgram(const std::string& name) {
    const char* build = std::getenv("TOLMEK_BUILD_DIR");
    // An empty variable counts as unset; otherwise the path would become "/" + name.
    std::string path = std::string(build && *build ? build : "build") + "/" + name;
    char real[PATH_MAX];
    // The absolute form matters because ConsoleProcess changes directory before it starts the
    // program. realpath fails for a program that does not exist, and the plain path is then
    // returned, which callers can test with exists().
    return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

std::string tolmekPath() {
    return builtProgram("tolmek");
}

std::string fenroxPath() {
    return builtProgram("fenrox");
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string shellQuoted(const std::string& s) {
    // Within single quotes the shell takes every character literally except the quote itself, so
    // that one closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s', and an empty string becomes ''.
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool eventually(const std::function<bool()>& test, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it is tried at least once even with a zero
    // timeout, and once more after the last sleep.
    while (!test()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

Outcome run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    Outcome result;
    if (argv.empty()) return result;
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr) {
        if (out) std::fclose(out);
        if (err) std::fclose(err);
        return result;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::dup2(::fileno(out), STDOUT_FILENO);
        ::dup2(::fileno(err), STDERR_FILENO);
        execWith(argv, env);
    }
    int status = 0;
    // A failed fork or a death by signal leaves status at -1. Only the child itself is awaited,
    // not processes it started.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = contentOf(out);
    result.err = contentOf(err);
    std::fclose(out);
    std::fclose(err);
    return result;
}

ConsoleProcess::ConsoleProcess(const std::vector<std::string>& argv, const std::string& directory,
                               const std::map<std::string, std::string>& env, Console console,
                               std::string_view pipedInput) {
    if (argv.empty()) return;
    if (console == Console::Terminal) {
        // Rows come first: 25 lines of 80 columns.
        winsize size{25, 80, 0, 0};
        int master = -1;
        pid_ = ::forkpty(&master, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (::chdir(directory.c_str()) != 0) ::_exit(127);
            execWith(argv, env);
        }
        // One descriptor serves both directions, so the destructor closes it once, through
        // outputFd_.
        inputFd_ = outputFd_ = master;
        return;
    }
    int in[2], out[2];
    if (::pipe(in) != 0) return;
    if (::pipe(out) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    // Each side must close the pipe ends it does not use: a write end left open would keep the
    // reader from seeing the end of the data. Standard error is not redirected, so output_ holds
    // standard output alone in this mode.
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        if (::chdir(directory.c_str()) != 0) ::_exit(127);
        execWith(argv, env);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The tests' inputs are small enough for the pipe's buffer.
    if (!pipedInput.empty() && ::write(in[1], pipedInput.data(), pipedInput.size()) < 0)
        pipedInput = {};
    ::close(in[1]);
    // inputFd_ stays -1, which makes type() do nothing for a piped program.
    outputFd_ = out[0];
}

ConsoleProcess::~ConsoleProcess() {
    // After finish() the process has been reaped and its number may belong to another one, so it
    // must not be signalled again.
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outputFd_ >= 0) ::close(outputFd_);
}

bool ConsoleProcess::readSome(int timeoutMs) {
    pollfd fd{outputFd_, POLLIN, 0};
    // A timeout also returns true, since false is kept for the end of the output; callers need a
    // deadline of their own.
    if (::poll(&fd, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    const ssize_t got = ::read(outputFd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) return false; // a pseudo-terminal reports EIO once the program is gone
    output_.append(buffer, static_cast<size_t>(got));
    return true;
}

bool ConsoleProcess::waitFor(std::string_view text, int timeoutMs, size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The whole collected output is searched each time, so a text split between two reads is still
    // found.
    while (output_.find(text, from) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !readSome(static_cast<int>(left)))
            return output_.find(text, from) != std::string::npos;
    }
    return true;
}

bool ConsoleProcess::waitForRawMode(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        termios mode;
        // The mode set by the program is visible from the controlling side too. On a pipe
        // tcgetattr fails, so the wait runs to its timeout.
        if (::tcgetattr(outputFd_, &mode) == 0 && !(mode.c_lflag & ICANON)) return true;
        // Reading on keeps the program from blocking on a full terminal buffer before it switches
        // mode, and paces the loop.
        readSome(5);
    }
    return false;
}

void ConsoleProcess::type(std::string_view bytes) {
    if (inputFd_ < 0) return;
    if (::write(inputFd_, bytes.data(), bytes.size()) < 0) return;
}

void ConsoleProcess::signal(int signal) {
    if (pid_ > 0 && !ended_) ::kill(pid_, signal);
}

int ConsoleProcess::finish(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    // Slices of 50 ms let the deadline be checked even when the program is silent.
    while (readSome(50)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            ::kill(pid_, SIGKILL);
            break;
        }
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ended_ = true;
    if (timedOut) return -1000;
    // A program ended by SIGTERM (15) gives -15, so -1000 cannot be mistaken for a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace e2e

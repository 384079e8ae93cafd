#include "FenroxProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string fenroxPath() {
    const char* dir = std::getenv("TOLMEK_BUILD_DIR");
    return std::string(dir ? dir : ".") + "/fenrox";
}

[[noreturn]] void execFenrox(const std::string& directory, const std::vector<std::string>& args,
                             const char* locale, const std::vector<std::string>& environment) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    setenv("LC_ALL", locale, 1);
    setenv("TERM", "xterm", 1);
    for (const std::string& entry : environment)
        putenv(const_cast<char*>(entry.c_str()));
    std::string program = fenroxPath();
    std::vector<char*> argv{program.data()};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

} // namespace

FenroxProcess::FenroxProcess(const std::string& directory, const std::vector<std::string>& args,
                             Console console, std::string_view pipedInput, const char* locale,
                             const std::vector<std::string>& environment) {
    if (console == Console::Terminal) {
        winsize size{25, 80, 0, 0};
        int master = -1;
        pid_ = forkpty(&master, nullptr, nullptr, &size);
        if (pid_ == 0) execFenrox(directory, args, locale, environment);
        inputFd_ = outputFd_ = master;
        return;
    }
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execFenrox(directory, args, locale, environment);
    }
    close(in[0]);
    close(out[1]);
    // The input is small enough for the pipe's buffer.
    if (!pipedInput.empty() && ::write(in[1], pipedInput.data(), pipedInput.size()) < 0)
        pipedInput = {};
    close(in[1]);
    outputFd_ = out[0];
}

FenroxProcess::~FenroxProcess() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outputFd_ >= 0) close(outputFd_);
}

bool FenroxProcess::readSome(int timeoutMs) {
    pollfd fd{outputFd_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    ssize_t got = ::read(outputFd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) return false; // a pseudo-terminal reports EIO once the program is gone
    output_.append(buffer, static_cast<size_t>(got));
    return true;
}

bool FenroxProcess::waitFor(std::string_view text, int timeoutMs, size_t from) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output_.find(text, from) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0 || !readSome(static_cast<int>(left)))
            return output_.find(text, from) != std::string::npos;
    }
    return true;
}

bool FenroxProcess::waitForRawMode(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        termios mode;
        if (tcgetattr(outputFd_, &mode) == 0 && !(mode.c_lflag & ICANON)) return true;
        readSome(5);
    }
    return false;
}

void FenroxProcess::type(std::string_view bytes) {
    if (::write(inputFd_, bytes.data(), bytes.size()) < 0) return;
}

void FenroxProcess::interrupt() {
    kill(pid_, SIGINT);
}

int FenroxProcess::finish(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    while (readSome(50)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            kill(pid_, SIGKILL);
            break;
        }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    if (timedOut) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::vector<std::string> breakAtRename(const char* moment) {
    const char* dir = std::getenv("TOLMEK_BUILD_DIR");
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    return {"LD_PRELOAD=" + std::string(dir ? dir : ".") + "/tests/fenrox_break_at_rename.so",
            std::string("FENROX_BREAK_AT_RENAME=") + moment,
            // A sanitizer build wants its run-time first among the preloaded
            // libraries; the order does not matter to this one.
            "ASAN_OPTIONS=" + std::string(asanOptions ? asanOptions : "") +
                ":verify_asan_link_order=0"};
}

std::string runFenrox(const std::string& directory, const std::vector<std::string>& args,
                      std::string_view input, int& exitCode, const char* locale) {
    FenroxProcess process(directory, args, FenroxProcess::Console::Piped, input, locale);
    exitCode = process.finish();
    return process.output();
}

#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The fenrox executable of the build tree running in a directory of the
// test, either with piped standard input and output or on a pseudo-terminal.
class FenroxProcess {
public:
    enum class Console { Piped, Terminal };

    /// Starts fenrox in directory with args; piped input is written at once and closed.
    /// environment adds NAME=value entries to the program's environment.
    FenroxProcess(const std::string& directory, const std::vector<std::string>& args,
                  Console console, std::string_view pipedInput = {}, const char* locale = "C.UTF-8",
                  const std::vector<std::string>& environment = {});
    FenroxProcess(const FenroxProcess&) = delete;
    FenroxProcess& operator=(const FenroxProcess&) = delete;
    ~FenroxProcess();

    /// Reads output until it contains text after offset from; false after timeoutMs or at end.
    bool waitFor(std::string_view text, int timeoutMs = 5000, size_t from = 0);
    /// Waits until the program reads the terminal key by key (raw mode); false after timeoutMs.
    bool waitForRawMode(int timeoutMs = 5000);
    /// Types bytes on the terminal.
    void type(std::string_view bytes);
    /// Sends SIGINT to the program.
    void interrupt();
    /// Reads the rest of the output and waits for the end; returns the exit code, or -signal.
    int finish(int timeoutMs = 20000);
    /// Returns all output read so far.
    const std::string& output() const { return output_; }
    /// Returns the pseudo-terminal's controlling side (Terminal only), still open after finish().
    int terminalFd() const { return outputFd_; }

private:
    // Reads what is available within timeoutMs; false at end of output.
    bool readSome(int timeoutMs);

    pid_t pid_ = -1;
    int inputFd_ = -1;
    int outputFd_ = -1;
    bool ended_ = false;
    std::string output_;
};

/// Returns the environment entries that make fenrox get a SIGINT "before" or "after" it
/// renames the source.
std::vector<std::string> breakAtRename(const char* moment);

/// Runs fenrox with piped input to the end; returns its output and sets exitCode.
std::string runFenrox(const std::string& directory, const std::vector<std::string>& args,
                      std::string_view input, int& exitCode, const char* locale = "C.UTF-8");

#pragma once
// The one harness of the end-to-end tests: where the programs of the build
// tree are, running a program without a terminal and reading what it wrote,
// a program on a pseudo-terminal or on pipes, polling for a condition, and
// reading files. A whole editor session in a real terminal emulator is a
// TmuxSession (TmuxSession.h); every test starts the programs through these
// two headers.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The path of the program `name` of the build tree: $TOLMEK_BUILD_DIR (set by
// the test runner) or "build", resolved to an absolute path when it exists.
std::string builtProgram(const std::string& name);
// builtProgram("tolmek") and builtProgram("fenrox").
std::string tolmekPath();
std::string fenroxPath();

// True when `path` names an entry of any kind (a dangling link too).
bool exists(const std::string& path);
// The bytes of the file `path`; empty when it cannot be read.
std::string readFile(const std::string& path);
// Quotes `s` for /bin/sh.
std::string shellQuoted(const std::string& s);

// Polls `test` every 10 ms until it holds or `timeout` passes; true when it
// held.
bool eventually(const std::function<bool()>& test,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

// What a program run without a terminal wrote, and how it ended.
struct Outcome {
    std::string out;
    std::string err;
    int status = -1; // the exit code; -1 when it could not run or ended by a signal
};

// Runs `argv` (searched on $PATH when it has no "/") with standard input from
// /dev/null and both outputs captured in files, so that none of the three
// is a terminal and a program that leaves a server running (which keeps its
// outputs) does not block the caller. `env` is added to the environment.
Outcome run(const std::vector<std::string>& argv,
            const std::map<std::string, std::string>& env = {});

// A program running on a pseudo-terminal (80 x 25) or with piped standard
// input and output, in a directory of the test. Killed with the object
// unless it has been finished.
class ConsoleProcess {
public:
    enum class Console { Piped, Terminal };

    // Starts `argv` in `directory` with `env` added to the environment;
    // piped input is written at once and closed.
    ConsoleProcess(const std::vector<std::string>& argv, const std::string& directory,
                   const std::map<std::string, std::string>& env, Console console,
                   std::string_view pipedInput = {});
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;
    ~ConsoleProcess();

    // Reads output until it contains `text` after offset `from`; false after
    // timeoutMs or at the end of the output.
    bool waitFor(std::string_view text, int timeoutMs = 5000, size_t from = 0);
    // Waits until the program reads the terminal key by key (raw mode);
    // false after timeoutMs.
    bool waitForRawMode(int timeoutMs = 5000);
    // Types bytes on the terminal (or into the pipe, while it is open).
    void type(std::string_view bytes);
    // Sends `signal` to the program.
    void signal(int signal);
    // Reads the rest of the output and waits for the end; returns the exit
    // code, -signal when a signal ended it, -1000 when it had to be killed
    // after timeoutMs.
    int finish(int timeoutMs = 20000);
    // All output read so far.
    const std::string& output() const { return output_; }
    // The pseudo-terminal's controlling side (Terminal only), still open
    // after finish().
    int terminalFd() const { return outputFd_; }
    pid_t pid() const { return pid_; }

private:
    // Reads what is available within timeoutMs; false at the end of output.
    bool readSome(int timeoutMs);

    pid_t pid_ = -1;
    int inputFd_ = -1;
    int outputFd_ = -1;
    bool ended_ = false;
    std::string output_;
};

} // namespace e2e

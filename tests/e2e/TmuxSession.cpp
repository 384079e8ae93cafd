/*
 * Runs a program in a detached tmux server of its own and lets a test type into it and read its
 * screen. Each action is one run of the tmux client, started by runProgram and addressed to the
 * session's private socket. start() has to succeed before keys are sent or the screen is read.
 * Nothing reports changes, so the waiting methods poll until their condition holds or time runs
 * out. The destructor ends the server.
 */
#include "TmuxSession.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

// Answers what the program wrote to standard output and returns only after it has ended. The
// status is -1 when it could not be forked or was ended by a signal, and 127 when exec failed.
std::string runProgram(const std::vector<std::string>& argv, int* exitStatus) {
    int out[2];
    if (exitStatus) *exitStatus = -1;
    // With O_CLOEXEC both pipe ends vanish on exec; only the copy that dup2 makes as standard
    // output stays open in the program.
    if (argv.empty() || ::pipe2(out, O_CLOEXEC) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the argument list by this null pointer.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string result;
    char buf[4096];
    ssize_t n;
    // Reads to the end of the output before waiting for the child, which would otherwise block on
    // a full pipe and never exit. The end is seen only because the parent closed its own write end
    // above. A read interrupted by a signal is repeated.
    while ((n = ::read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) result.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    // After a failed fork pid is -1 and there is no child to wait for; the status stays -1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && exitStatus)
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TmuxSession::TmuxSession() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side, the counter the sessions within
    // one program, so no two share a server.
    socket_ = "tolmek-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

TmuxSession::~TmuxSession() {
    if (!started_) return;
    tmux({"kill-server"});
    // tmux leaves its socket file behind, also when the server ended by itself.
    const char* dir = std::getenv("TMUX_TMPDIR");
    // For example /tmp/tmux-1000/tolmek-e2e-4242-0 for user 1000, process 4242 and the first
    // session.
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tmux-" +
                       std::to_string(::getuid()) + "/" + socket_;
    ::unlink(path.c_str());
}

// Without tmux the exec fails with 127, so the answer is false.
bool TmuxSession::available() {
    int status = -1;
    runProgram({"tmux", "-V"}, &status);
    return status == 0;
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* exitStatus) {
    // The private socket keeps the session away from a tmux the user is running, and the empty
    // configuration keeps the user's settings out of the tests. Both options must stand before the
    // tmux command.
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, exitStatus);
}

bool TmuxSession::start(const std::string& command, const std::string& dir,
                        const std::map<std::string, std::string>& env, int width, int height) {
    std::vector<std::string> args = {
        "new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height), "-c", dir};
    for (const auto& [name, value] : env) {
        args.push_back("-e");
        args.push_back(name + "=" + value);
    }
    // The window is created with the shell so that options can be set
    // before the program starts; respawn-pane then runs it.
    args.push_back("sleep 600");
    int status = -1;
    tmux(args, &status);
    if (status != 0) return false;
    // Set as soon as the server exists, so the destructor cleans up even if a later step fails.
    started_ = true;
    // Keeps the pane after its program ends; without this the last screen and the exit status that
    // paneDead() asks for would be lost.
    tmux({"set-option", "-g", "remain-on-exit", "on"});
    // tmux must not hold back an Escape to see whether a key sequence follows.
    tmux({"set-option", "-g", "escape-time", "0"});
    // The status line would take a row of the terminal; it goes first, then the window is set to
    // the exact size asked for.
    tmux({"set-option", "-g", "status", "off"});
    tmux({"resize-window", "-x", std::to_string(width), "-y", std::to_string(height)});
    // -k ends the placeholder sleep that still runs in the pane. The environment is given again
    // for the new program.
    std::vector<std::string> respawn = {"respawn-pane", "-k", "-c", dir};
    for (const auto& [name, value] : env) {
        respawn.push_back("-e");
        respawn.push_back(name + "=" + value);
    }
    // One string, which tmux hands to a shell, so the caller has to quote it; a leading "exec"
    // leaves no shell in between.
    respawn.push_back(command);
    tmux(respawn, &status);
    return status == 0;
}

void TmuxSession::type(const std::string& text) {
    // -l sends the text literally: "Enter" arrives as five letters here, but as the key through
    // keys().
    tmux({"send-keys", "-l", text});
}

void TmuxSession::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

std::vector<std::string> TmuxSession::screen() {
    std::string text = tmux({"capture-pane", "-p"});
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        // Blanks at the end of a row are dropped, but an empty row stays in the list, so an index
        // is still the row on the screen.
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        rows.push_back(row);
        start = end + 1;
    }
    return rows;
}

std::string TmuxSession::screenText() {
    std::string all;
    for (const std::string& row : screen())
        all += row + "\n";
    return all;
}

bool TmuxSession::waitFor(const std::function<bool(const std::string&)>& test,
                          std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The test runs before the clock is looked at, so it gets at least one try even with a
        // timeout of zero.
        if (test(screenText())) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds timeout) {
    // Rows are joined with line ends, so a text that wraps onto the next row is not found.
    return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; },
                   timeout);
}

bool TmuxSession::paneDead(int* status) {
    std::string out = tmux({"display-message", "-p", "#{pane_dead} #{pane_dead_status}"});
    // The output is the dead flag, a blank and the status: "1 3" means ended with 3, and the
    // number starts at offset 2. While the program runs, *status is left as it was.
    if (out.rfind("1", 0) != 0) return false;
    if (status) *status = std::atoi(out.c_str() + 2);
    return true;
}

// Polls like waitFor(). On a timeout it answers false and *status keeps the caller's value.
bool TmuxSession::waitForExit(int* status, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (paneDead(status)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

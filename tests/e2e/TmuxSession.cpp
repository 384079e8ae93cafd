/*
 * Drives a terminal program by running the tmux client once per operation against a server reached
 * through the object's own socket name. The start call creates the server and replaces its
 * placeholder process with the program under test; after that, input goes in through send-keys and
 * the picture comes back through capture-pane. Waiting is polling: each check runs tmux again, so
 * no screen state is kept here.
 */
#include "TmuxSession.h"

#include "Harness.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

TmuxSession::TmuxSession() {
    static std::atomic<int> counter{0};
    // The pid separates test processes running side by side, and the counter separates sessions
    // within one process.
    socket_ = "tolmek-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

TmuxSession::~TmuxSession() {
    // Without a successful new-session there is no server to kill.
    if (!started_) return;
    tmux({"kill-server"});
    // tmux leaves its socket file behind, also when the server ended by itself.
    const char* dir = std::getenv("TMUX_TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tmux-" +
                       std::to_string(::getuid()) + "/" + socket_;
    ::unlink(path.c_str());
}

bool TmuxSession::available() {
    return e2e::run({"tmux", "-V"}).status == 0;
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* exitStatus) {
    // The empty configuration file keeps a user's own tmux settings from changing the results.
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    e2e::Outcome outcome = e2e::run(argv);
    if (exitStatus) *exitStatus = outcome.status;
    return outcome.out;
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
    // Set before the remaining steps, so the destructor kills the server even when the respawn
    // fails.
    started_ = true;
    // Must precede the respawn: a program that ends at once would otherwise take its pane, and the
    // exit status, with it.
    tmux({"set-option", "-g", "remain-on-exit", "on"});
    tmux({"set-option", "-g", "escape-time", "0"});
    tmux({"set-option", "-g", "status", "off"});
    // Resized once the status line no longer takes a row, so the program gets the full height.
    tmux({"resize-window", "-x", std::to_string(width), "-y", std::to_string(height)});
    std::vector<std::string> respawn = {"respawn-pane", "-k", "-c", dir};
    for (const auto& [name, value] : env) {
        respawn.push_back("-e");
        respawn.push_back(name + "=" + value);
    }
    respawn.push_back(command);
    tmux(respawn, &status);
    // True means that tmux accepted the respawn, not that the command is still running.
    return status == 0;
}

void TmuxSession::type(const std::string& text) {
    // With -l the text "Enter" arrives as five letters instead of the key.
    tmux({"send-keys", "-l", text});
}

void TmuxSession::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

void TmuxSession::bytes(const std::string& bytes) {
    std::vector<std::string> args = {"send-keys", "-H"};
    // Unsigned, so that byte 0x9b prints as "9b" and is not sign-extended beyond two digits.
    for (unsigned char c : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        args.push_back(hex);
    }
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
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        // Blank rows stay as empty strings, so an index remains the screen row.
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
    return e2e::eventually([&] { return test(screenText()); }, timeout);
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds timeout) {
    return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; },
                   timeout);
}

bool TmuxSession::paneDead(int* status) {
    std::string out = tmux({"display-message", "-p", "#{pane_dead} #{pane_dead_status}"});
    // A living pane answers "0 ", and status is then left untouched.
    if (out.rfind("1", 0) != 0) return false;
    // Skips "1 ", so "1 3" yields 3.
    if (status) *status = std::atoi(out.c_str() + 2);
    return true;
}

bool TmuxSession::waitForExit(int* status, std::chrono::milliseconds timeout) {
    return e2e::eventually([&] { return paneDead(status); }, timeout);
}

#pragma once
// A program running in a real terminal: a tmux server of its own (a
// private socket), one window of a fixed size, keys sent as a user types
// them and the screen read back. The server is killed with the object.

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TmuxSession {
public:
    // A session that has not started yet; the socket name is unique to the
    // process and the object.
    TmuxSession();
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Starts `command` (run by /bin/sh -c) in a width x height window in
    // directory `dir` with the extra environment `env`. The pane stays
    // after the program ends so that its last picture can be read.
    bool start(const std::string& command, const std::string& dir,
               const std::map<std::string, std::string>& env, int width = 80, int height = 25);

    // Types `text` literally.
    void type(const std::string& text);
    // Writes `bytes` to the program's input as they are (mouse reports,
    // sequences no key name gives).
    void bytes(const std::string& bytes);
    // Sends tmux key names ("Enter", "Escape", "F3", "M-x", "C-q").
    void keys(const std::vector<std::string>& names);

    // The screen, one string per row (without trailing blanks).
    std::vector<std::string> screen();
    // The screen as one text with a newline after each row.
    std::string screenText();

    // Polls the screen until `test` holds or `timeout` passes; true when it
    // held.
    bool waitFor(const std::function<bool(const std::string&)>& test,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // waitFor the screen to contain `text`.
    bool waitForText(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // True once the program in the pane has ended; `status` gets its exit
    // status.
    bool paneDead(int* status = nullptr);
    bool waitForExit(int* status, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Runs tmux with `args` on the private socket; answers its output.
    std::string tmux(const std::vector<std::string>& args, int* exitStatus = nullptr);

    // True when tmux can be run at all.
    static bool available();

private:
    std::string socket_;
    bool started_ = false;
};

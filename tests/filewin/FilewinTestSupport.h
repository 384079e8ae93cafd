#pragma once
// Shared fixtures of the file window tests: a temporary directory, a dialog
// hook that records what the editors raised (with a copy of the file name
// as it was at that moment), and a helper to read an editor's text.

#include "engine/EditorDialog.h"
#include "engine/TextEditor.h"
#include "platform/ui/Commands.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace filewintest {

// A temporary directory for one test, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/tolmek-filewin-XXXXXX";
        const char* made = ::mkdtemp(name);
        char real[PATH_MAX];
        path_ = made != nullptr && ::realpath(made, real) != nullptr ? real : "";
        // Traversable by everyone, so that an unprivileged child reaches it.
        ::chmod(path_.c_str(), 0755);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const {
        struct stat st;
        return ::lstat(path(name).c_str(), &st) == 0;
    }

private:
    std::string path_;
};

// Records every request raised through EditorDialogHook while it lives and
// answers through `answer` (cmdCancel when unset). Puts the previous hook
// back at the end.
class HookLog {
public:
    struct Call {
        uint16_t code;
        std::string name; // the file name the parameter referred to, when it names one
    };

    HookLog() : previous_(engine::EditorDialogHook) {
        current() = this;
        engine::EditorDialogHook = &HookLog::hook;
    }
    ~HookLog() {
        engine::EditorDialogHook = previous_;
        current() = nullptr;
    }
    HookLog(const HookLog&) = delete;
    HookLog& operator=(const HookLog&) = delete;

    std::vector<Call> calls;
    std::function<uint16_t(uint16_t code, void* param)> answer;

    // The codes raised, in order.
    std::vector<uint16_t> codes() const {
        std::vector<uint16_t> v;
        for (const Call& c : calls)
            v.push_back(c.code);
        return v;
    }

private:
    static HookLog*& current() {
        static HookLog* log = nullptr;
        return log;
    }
    static uint16_t hook(uint16_t code, void* param) {
        HookLog* log = current();
        Call call{code, {}};
        if (code >= engine::dcReadFailed && code <= engine::dcAskFileName && param)
            call.name = *static_cast<std::string*>(param);
        log->calls.push_back(call);
        return log->answer ? log->answer(code, param) : uint16_t(ui::cmdCancel);
    }

    engine::EditorDialogFunction previous_;
};

// The whole text of `ed`, the gap left out.
inline std::string textOf(const engine::TextEditor& ed) {
    std::string s(reinterpret_cast<const char*>(ed.buffer), ed.cursor);
    s.append(reinterpret_cast<const char*>(ed.buffer) + ed.cursor + ed.gapSize,
             ed.length - ed.cursor);
    return s;
}

// Runs `body` without privileges: in this process when it has none, else in
// a child that has given up root (uid and gid 65534), where permission bits
// hold. Returns the body's result (0..254), or -1 when privileges could not
// be dropped.
inline int runUnprivileged(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace filewintest

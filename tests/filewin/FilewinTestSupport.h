#pragma once
// Shared fixtures of the file window tests: a temporary directory, a dialog
// hook that records what the editors raised (with a copy of the file name
// as it was at that moment), a fixture for file editors on real files, a
// small file system to fill, a child process with a time limit, and a
// helper to read an editor's text.

#include "engine/EditorDialog.h"
#include "engine/TextEditor.h"
#include "filewin/FileEditor.h"
#include "platform/host/FileFaults.h"
#include "platform/ui/Commands.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace filewintest {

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
        if (((code >= engine::dcReadFailed && code <= engine::dcAskFileName) ||
             code == engine::dcAskChangedOnDisk) &&
            param)
            call.name = *static_cast<std::string*>(param);
        log->calls.push_back(call);
        return log->answer ? log->answer(code, param) : uint16_t(ui::cmdCancel);
    }

    engine::EditorDialogFunction previous_;
};

// The whole text of `ed`, the gap left out.
inline std::string textOf(const engine::TextEditor& ed) {
    return ed.text();
}

// File editors on files in a temporary directory, with every dialog request
// recorded, and the file faults and editor options reset around each test.
class FileEditorFixture : public ::testing::Test {
protected:
    TempDir dir;
    HookLog log;

    void SetUp() override {
        host::FileFaults::reset();
        engine::editorOptions = engine::initialEditorOptions;
    }
    void TearDown() override {
        host::FileFaults::reset();
        engine::editorOptions = engine::initialEditorOptions;
    }

    static std::unique_ptr<filewin::FileEditor> open(const std::string& path) {
        return std::make_unique<filewin::FileEditor>(ui::Rect(0, 0, 40, 10), nullptr, nullptr,
                                                     nullptr, path);
    }
    // Puts the cursor at p (the gap moves there).
    static void placeCursor(filewin::FileEditor& ed, uint16_t p) { ed.selectSpan(p, p, false); }
    static void type(filewin::FileEditor& ed, const std::string& s) {
        ed.insertBytes(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint16_t>(s.size()),
                       false);
    }
    // The names in directory `sub` of the test directory ("" for itself),
    // sorted, hidden ones included: a stray file shows here.
    std::vector<std::string> entries(const std::string& sub = "") const {
        std::vector<std::string> names;
        for (const auto& e :
             std::filesystem::directory_iterator(sub.empty() ? dir.path() : dir.path(sub)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A small tmpfs mounted for one test (root only); tests skip where mounting
// is not allowed.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& where) : where_(where) {
        std::filesystem::create_directory(where_);
        mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    bool makeReadOnly() {
        return ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }

private:
    std::string where_;
    bool mounted_ = false;
};

// The outcome of runInChild when the body did not return: it was killed
// (after its time ran out, typically because a call blocked), or the child
// could not be started or could not give up root.
inline constexpr int childKilled = -2;
inline constexpr int childNotRun = -1;

// Runs `body` in a child process that is killed after `seconds`, without
// root when `unprivileged` (uid and gid 65534). Returns the body's result
// (0 to 254), childKilled or childNotRun.
inline int runInChild(const std::function<int()>& body, unsigned seconds, bool unprivileged) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(255);
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(seconds);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return childNotRun;
    if (WIFSIGNALED(status)) return childKilled;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return childNotRun;
    return WEXITSTATUS(status);
}

} // namespace filewintest

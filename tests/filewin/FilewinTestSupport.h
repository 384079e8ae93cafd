#pragma once
// Shared fixtures of the file window tests: a temporary directory, a dialog
// hook that records what the editors raised (with a copy of the file name
// as it was at that moment), and a helper to read an editor's text.

#include "engine/EditorDialog.h"
#include "engine/TextEditor.h"
#include "platform/ui/Commands.h"
#include "tests/support/TempDir.h"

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


} // namespace filewintest

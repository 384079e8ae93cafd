/*
 * Keeps one fault record per file operation in a static table shared by the whole program. Arming
 * overwrites a record and restarts its count, and check advances that count and decides whether
 * the call fails.
 */
#include "platform/host/FileFaults.h"

namespace host {

namespace {

struct Fault {
    int error = 0; // 0: not armed
    int nth = 0;   // the first failing call, counted from 1
    int calls = 0; // calls seen since arming
    size_t bytesFirst = 0;
    bool once = false; // only the nth call fails
};

// Relies on remove being the last enumerator.
constexpr int opCount = static_cast<int>(FileOp::remove) + 1;
Fault faults[opCount];
bool noRenameNoReplace = false;

} // namespace

void FileFaults::fail(FileOp op, int error, int nth, size_t bytesFirst) {
    faults[static_cast<int>(op)] = Fault{error, nth < 1 ? 1 : nth, 0, bytesFirst, false};
}

void FileFaults::failOnly(FileOp op, int error, int nth) {
    faults[static_cast<int>(op)] = Fault{error, nth < 1 ? 1 : nth, 0, 0, true};
}

void FileFaults::setRenameNoReplaceUnsupported(bool unsupported) {
    noRenameNoReplace = unsupported;
}

void FileFaults::reset() {
    for (Fault& f : faults)
        f = Fault{};
    noRenameNoReplace = false;
}

int FileFaults::check(FileOp op, size_t& bytesAllowed) {
    Fault& f = faults[static_cast<int>(op)];
    if (f.error == 0) return 0;
    ++f.calls;
    // With nth 2 and bytesFirst 5, call 1 passes and leaves bytesAllowed untouched, call 2 fails
    // after 5 bytes, and call 3 fails with 0 unless once is set.
    if (f.calls < f.nth || (f.once && f.calls > f.nth)) return 0;
    bytesAllowed = f.calls == f.nth ? f.bytesFirst : 0;
    return f.error;
}

bool FileFaults::renameNoReplaceUnsupported() {
    return noRenameNoReplace;
}

} // namespace host

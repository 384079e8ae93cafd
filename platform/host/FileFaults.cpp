#include "platform/host/FileFaults.h"

#include <cerrno>

namespace host {

namespace {

struct Fault {
    int error = 0; // 0: not armed
    int nth = 0;   // the first failing call, counted from 1
    int calls = 0; // calls seen since arming
    size_t bytesFirst = 0;
    bool once = false; // only the nth call fails
};

constexpr int opCount = static_cast<int>(FileOp::attributes) + 1;
Fault faults[opCount];
bool noRenameNoReplace = false;
int crashSteps = -1; // steps left before the crash; -1: no crash armed
int stepCount = 0;

// Whether a call of `op` changes what is on disk.
bool isStep(FileOp op) {
    return op != FileOp::open && op != FileOp::read && op != FileOp::close;
}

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
    crashSteps = -1;
    stepCount = 0;
}

void FileFaults::crashAfter(int steps) {
    crashSteps = steps < 0 ? 0 : steps;
}

int FileFaults::steps() {
    return stepCount;
}

int FileFaults::check(FileOp op, size_t& bytesAllowed) {
    if (isStep(op)) {
        ++stepCount;
        if (crashSteps == 0) {
            bytesAllowed = 0;
            return EIO;
        }
        if (crashSteps > 0) --crashSteps;
    }
    Fault& f = faults[static_cast<int>(op)];
    if (f.error == 0) return 0;
    ++f.calls;
    if (f.calls < f.nth || (f.once && f.calls > f.nth)) return 0;
    bytesAllowed = f.calls == f.nth ? f.bytesFirst : 0;
    return f.error;
}

bool FileFaults::renameNoReplaceUnsupported() {
    return noRenameNoReplace;
}

} // namespace host

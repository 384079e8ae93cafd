#include "platform/host/IoResult.h"

namespace host {

namespace {
// The program is single-threaded; one pending error serves every caller.
int pendingError = 0;
} // namespace

int ioResult() {
    int error = pendingError;
    pendingError = 0;
    return error;
}

void setIoResult(int error) {
    pendingError = error;
}

} // namespace host

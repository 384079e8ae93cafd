#pragma once
// The pending error of the host layer. Every host call that fails leaves its
// errno value here; the caller asks once, right after the call, and the
// question clears it. A call that succeeds leaves the pending error as it is.
// When a second call fails before anyone asked, its error replaces the first:
// the pending error always describes the latest failure.

namespace host {

// Returns the pending error (an errno value) and clears it; 0 when none.
int ioResult();

// Makes `error` the pending error, replacing any earlier one; 0 clears it.
void setIoResult(int error);

} // namespace host

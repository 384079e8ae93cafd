#pragma once
// Helpers shared by the parts of the host layer that start programs.

#include <sys/types.h>

namespace host {

// In a child between fork and exec: puts the signals that the editor
// handles, ignores or blocks back to their defaults, so that the program
// started behaves as if started from a shell. Async-signal-safe.
void resetSignalsForExec();

// Waits for the child `pid` to end, repeating after interruptions. Returns
// the waitpid result (pid, or -1 with errno set) and fills `status`.
pid_t waitForChild(pid_t pid, int& status);

} // namespace host

#pragma once
// Giving the terminal back when the program ends on a path that skips the
// Terminal's destructor: exit() called elsewhere, a termination signal
// (SIGTERM, SIGHUP, SIGINT) or a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT). Everything the signal path needs is prepared in advance, so the
// handlers only make async-signal-safe calls. Also the resize and continue
// notifications, which wake the input wait through a pipe.

#include <string>
#include <termios.h>

namespace term {

class TerminalRestore {
public:
    // Remembers the terminal `fd` and the `modes` to give back, and installs
    // the signal handlers and the exit hook (once per process).
    static void arm(int fd, const termios& modes);

    // Stops restoring: the terminal was given back in order.
    static void disarm();

    // Sets the bytes a restore writes before it sets the modes back.
    static void setLeaveBytes(const std::string& bytes);

    // Installs `handler`, called with the signal number on SIGHUP, SIGTERM or
    // SIGINT before the terminal is restored and the program ends (for an
    // emergency save). It runs in the signal handler's context.
    static void setTerminationHandler(void (*handler)(int signal));

    // Writes the leave bytes and sets the saved modes, when armed.
    // Async-signal-safe.
    static void restoreNow();

    // The read end of a pipe that becomes readable when a resize (SIGWINCH)
    // or continue (SIGCONT) signal arrived; -1 before arm().
    static int wakeFd();

    // Whether a resize, or a continue after a stop, arrived since the last
    // call. Both also drain the wake pipe.
    static bool takeResize();
    static bool takeContinued();
};

} // namespace term

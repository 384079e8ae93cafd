#pragma once
// Giving the terminal back when the program ends on a path that skips the
// Terminal's destructor: exit() called elsewhere, or any signal whose
// default action ends the program (a request to end, SIGINT, SIGPIPE, a
// real-time signal, or a crash such as SIGSEGV or SIGABRT). The program
// then ends as the signal does. SIGXFSZ is ignored, so that a write beyond
// the file size limit fails instead. Everything the signal path needs is
// prepared in advance, so the handlers only make async-signal-safe calls.
// Also the resize and continue notifications, which wake the input wait
// through a pipe.

#include <string>
#include <termios.h>

namespace term {

class TerminalRestore {
public:
    // Remembers the terminal `fd` and the `modes` to give back, and installs
    // the signal handlers and the exit hook (once per process).
    static void arm(int fd, const termios& modes);

    // Installs the signal handlers and the exit hook, once per process;
    // until arm() they have no terminal to give back.
    static void installSignalHandlers();

    // Stops restoring: the terminal was given back in order.
    static void disarm();

    // Sets the bytes a restore writes before it sets the modes back.
    static void setLeaveBytes(const std::string& bytes);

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

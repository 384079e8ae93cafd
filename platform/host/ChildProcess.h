#pragma once
// Helpers shared by the parts of the host layer that start programs, and
// the signals the program acts on, which every wait for a child must keep
// looking at.

#include <sys/types.h>

#include <csignal>

namespace host {

// The signals that ask the program to end: it saves the modified texts
// first and then ends as the signal does.
inline constexpr int terminationRequestSignals[] = {SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                                                    SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR};

// The signals of a program fault: the terminal is given back and the
// program ends as the signal does, saving nothing (its state may be broken).
inline constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

// In a child between fork and exec: puts every signal back to its default
// action and unblocks them all, so that the program started behaves as if
// started from a shell (an ignored signal would stay ignored across exec).
// Async-signal-safe.
void resetSignalsForExec();

// Ends the program as `signal` ends it by default (a core dump where that
// signal makes one): the action back to its default, the signal unblocked
// and raised; exit status 128 + signal should the program live through it.
// The caller has given the terminal back first.
[[noreturn]] void endBySignal(int signal);

// Waits for the child `pid` to end, repeating after interruptions. Returns
// the waitpid result (pid, or -1 with errno set) and fills `status`.
pid_t waitForChild(pid_t pid, int& status);

// Sets the descriptor that becomes readable once the program has been asked
// to end (-1: none). Waits for children and for devices look at it, so that
// none of them delays the end.
void setTerminationFd(int fd);

// The termination descriptor, -1 when none.
int terminationFd();

// True when the termination descriptor is readable: the program has been
// asked to end.
bool terminationRequested();

// Waits up to `timeoutMs` for `pid` to end, looking at the termination
// descriptor meanwhile. True with `status` filled when the child ended (or
// there is no such child: `status` is then 0); false when the time passed
// or termination was asked first.
bool waitForChildUntil(pid_t pid, int& status, int timeoutMs);

} // namespace host

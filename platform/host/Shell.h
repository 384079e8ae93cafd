#pragma once
// The command interpreter for the DOS shell command. Suspending the terminal
// before and restoring it afterwards, and the message to the user, belong to
// the caller.

#include <string>

namespace host {

// The interpreter the shell command runs: $COMSPEC if set and not empty,
// else $SHELL, else /bin/sh.
std::string commandInterpreter();

// Runs the command interpreter with no arguments on the program's standard
// input and output, and waits until it ends. While it runs, SIGINT and
// SIGQUIT are ignored by the program (the interpreter gets them as usual);
// afterwards their handling is as before and, if the program was in the
// terminal's foreground, it is put back there. Returns the interpreter's
// exit status (128 + the signal number when a signal ended it), or -1 with
// a pending error when it could not be started.
int runCommandInterpreter();

} // namespace host

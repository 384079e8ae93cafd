#pragma once
// The command interpreter for the DOS shell command. Suspending the terminal
// before and restoring it afterwards, and the message to the user, belong to
// the caller.

#include <string>
#include <string_view>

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
// a pending error when it could not be started. When the program is asked
// to end meanwhile (terminationRequested), the interpreter is hung up on and
// the answer is -1 with the pending error EINTR.
int runCommandInterpreter();

// True when the shell would find the program `name` through the search
// path `path` (a colon-separated list; null: the system's standard path):
// an executable regular file in one of its directories, an empty entry
// standing for the current directory. A name with a slash is taken as the
// path itself.
bool isProgramOnPath(std::string_view name, const char* path);

} // namespace host

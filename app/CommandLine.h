#pragma once
// The command line of tolmek: `tolmek [+LINE] [FILE]...`, `--help` (`-h`),
// `--version` (`-V`) and `--`, taken apart before the terminal is touched.

#include <string>
#include <string_view>
#include <vector>

namespace app {

// A file named on the command line and the line its cursor starts on.
struct StartFile {
    std::string name;
    // 1-based; 0 when no +LINE came before the name.
    int line = 0;
};

struct CommandLine {
    enum class Action {
        edit,         // start the editor with `files` (may be empty)
        help,         // print the usage to standard output, exit 0
        version,      // print the name and version, exit 0
        unknownOption // print the usage to standard error, exit 2
    };
    Action action = Action::edit;
    std::vector<StartFile> files;
    // The option that was not understood (Action::unknownOption).
    std::string badOption;
};

// Takes apart the arguments after the program name. The first of --help or -h,
// --version or -V, or an unknown option decides the action; "--" ends the
// options, so every later argument is a FILE, also one that begins with
// "-" or "+". "-" alone is a FILE. "+" followed by digits only is the line
// of the next FILE (+0 counts as 1, a huge number as the last line); a
// +LINE that no FILE follows is ignored, of several the last counts.
CommandLine parseCommandLine(const std::vector<std::string_view>& args);

// The text of --help, ending in a newline.
std::string usageText();

} // namespace app

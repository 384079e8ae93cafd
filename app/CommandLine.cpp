#include "app/CommandLine.h"

#include <climits>

namespace app {

namespace {

// Whether `arg` is "+" followed by one or more digits; `line` gets the
// number, at least 1 and at most INT_MAX.
bool isLineArgument(std::string_view arg, int& line) {
    if (arg.size() < 2 || arg.front() != '+') return false;
    long long value = 0;
    for (char c : arg.substr(1)) {
        if (c < '0' || c > '9') return false;
        // Lines beyond the last one put the cursor on the last line, so a
        // number too large for an int may stop growing.
        if (value < INT_MAX) value = value * 10 + (c - '0');
    }
    line = value < 1 ? 1 : value > INT_MAX ? INT_MAX : static_cast<int>(value);
    return true;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& args) {
    CommandLine result;
    bool optionsEnded = false;
    int pendingLine = 0;
    for (std::string_view arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            if (arg == "--help" || arg == "-h") {
                result.action = CommandLine::Action::help;
            } else if (arg == "--version" || arg == "-V") {
                result.action = CommandLine::Action::version;
            } else {
                result.action = CommandLine::Action::unknownOption;
                result.badOption = std::string(arg);
            }
            result.files.clear();
            return result;
        } else if (!optionsEnded && isLineArgument(arg, pendingLine)) {
            // The number is kept for the next FILE.
        } else {
            result.files.push_back({std::string(arg), pendingLine});
            pendingLine = 0;
        }
    }
    return result;
}

std::string usageText() {
    return "Usage: tolmek [+LINE] [FILE]...\n"
           "       tolmek -h | --help | -V | --version\n"
           "\n"
           "A multi-window text editor for the terminal.\n"
           "\n"
           "Each FILE opens in a window of its own, in order, as File | Open\n"
           "would open it. A FILE that does not exist opens as an empty text\n"
           "under its full path; Save creates it. +LINE puts the cursor at the\n"
           "start of line LINE (from 1) of the FILE that follows it. Without a\n"
           "FILE, the editor starts with its About box.\n"
           "\n"
           "  -h, --help     show this text and exit\n"
           "  -V, --version  show the name and version and exit\n"
           "  --             end the options: every later argument is a FILE\n"
           "\n"
           "F1 lists the keys, F10 opens the menu bar, F2 saves, Alt-X quits.\n"
           "See tolmek(1) for more.\n";
}

} // namespace app

#pragma once
// What the Help window says, made from the program's own tables: the
// editor's key maps, the menu bar and the status line. A key appears only
// where one of those tables gives it its command, so the text cannot name a
// key the program does not have.

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// One key as the user presses it: its name and the key codes it delivers,
// in order (two for a Ctrl-K or Ctrl-Q key).
struct HelpKey {
    std::string name;
    std::vector<uint16_t> codes;
};

// A command and every key that gives it.
struct HelpEntry {
    uint16_t command = 0; // helpSelectWindow and helpShowHelp stand for no command code
    std::string what;
    std::vector<HelpKey> keys;
};

struct HelpSection {
    std::string title;
    std::vector<HelpEntry> entries;
};

// The entries that are not commands of a table: Alt-1 .. Alt-9 select the
// window of that number (the platform's program does it), and F1 shows the
// Help window.
enum : uint16_t { helpSelectWindow = 0xFFF1, helpShowHelp = 0xFFF2 };

// The name of a key code as the Help window writes it ("Ctrl-K", "Shift-Del",
// "F2", "Alt-X"); "" for a code it has no name for.
std::string keyName(uint16_t keyCode);

// The key sections: moving, editing, blocks, search, windows and files.
std::vector<HelpSection> helpKeySections();

// The whole text of the Help window, one string a line, none wider than 76
// columns.
std::vector<std::string> helpLines();

} // namespace app

#pragma once
// Menu definitions: lists of items, separator lines and submenus, from which
// the menu bar and its drop-down boxes are drawn and operated. Build them
// with the chained calls of Menu:
//
//     Menu file;
//     file.item("~O~pen", "F3", kbF3, cmdOpen).item("~N~ew", cmdNew).separator();
//     Menu bar;
//     bar.submenu("~F~ile", std::move(file));

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Help contexts of the standard edit items.
enum : uint16_t {
    hcUndo = 0xFF10,
    hcCut = 0xFF11,
    hcCopy = 0xFF12,
    hcPaste = 0xFF13,
    hcClear = 0xFF14,
};

enum class MenuItemKind : uint8_t { Command, Separator, Submenu };

struct MenuItem {
    static constexpr size_t maxText = 31;

    MenuItemKind kind = MenuItemKind::Command;
    std::string text;     // the ~hot~ letter between tildes
    std::string keyLabel; // shown right-aligned beside the text; may be empty
    uint16_t keyCode = 0; // 0: none
    uint16_t command = 0;
    uint16_t helpCtx = 0;
    std::vector<MenuItem> items; // a submenu's entries

    // Separators cannot be highlighted; items and submenus can.
    bool isSelectable() const { return kind != MenuItemKind::Separator; }
    // A command item is enabled while its command is in the command set;
    // submenus always are, separators never.
    bool isEnabled() const;
};

class Menu {
public:
    // Appends a command item; an item with an empty text or command 0 is
    // left out. Texts and labels are cut to 31 characters.
    Menu& item(std::string_view text, std::string_view keyLabel, uint16_t keyCode, uint16_t command,
               uint16_t helpCtx = 0);
    // Appends a command item without key label and key code.
    Menu& item(std::string_view text, uint16_t command, uint16_t helpCtx = 0);
    Menu& separator();
    // Appends a submenu holding the entries of `menu`.
    Menu& submenu(std::string_view text, Menu menu, uint16_t helpCtx = 0);
    // Appends the platform's standard edit items: Undo (Alt+Backspace), a
    // separator, Cut (Shift+Del), Copy (Ctrl+Ins), Paste (Shift+Ins) and
    // Clear (Ctrl+Del).
    Menu& standardEditItems();

    const std::vector<MenuItem>& items() const { return items_; }
    std::vector<MenuItem>& items() { return items_; }

private:
    std::vector<MenuItem> items_;
};

// The first enabled command item carrying `keyCode` in `items` and their
// submenus, or nullptr. Key code 0 finds nothing.
const MenuItem* findMenuKey(const std::vector<MenuItem>& items, uint16_t keyCode);

// The index of the first selectable item in `items` whose hot letter is
// `letter` (compared upper-cased), or -1.
int findMenuHotLetter(const std::vector<MenuItem>& items, char letter);

} // namespace ui

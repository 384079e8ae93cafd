/*
 * Builds menu definitions as nested vectors of items and searches them for a key code or a hot
 * letter. The appending calls return the menu itself, so they can be chained, and a submenu takes
 * over the entries of the menu handed to it.
 */
#include "Menu.h"

#include "Commands.h"
#include "DrawBuffer.h"
#include "Keys.h"
#include "View.h"

namespace ui {

namespace {

// The limit counts bytes, tildes included, so a text with one marked letter has room for 29 bytes
// besides its two tildes.
std::string cut(std::string_view s) {
    return std::string(s.substr(0, MenuItem::maxText));
}

} // namespace

bool MenuItem::isEnabled() const {
    switch (kind) {
    case MenuItemKind::Command:
        // Looked up at call time rather than stored in the item, so a change of the command set
        // takes effect at the next draw or key search.
        return View::commandEnabled(command);
    case MenuItemKind::Submenu:
        return true;
    case MenuItemKind::Separator:
        break;
    }
    return false;
}

Menu& Menu::item(std::string_view text, std::string_view keyLabel, uint16_t keyCode,
                 uint16_t command, uint16_t helpCtx) {
    if (text.empty() || command == 0) return *this;
    MenuItem it;
    it.text = cut(text);
    it.keyLabel = cut(keyLabel);
    it.keyCode = keyCode;
    it.command = command;
    it.helpCtx = helpCtx;
    items_.push_back(std::move(it));
    return *this;
}

Menu& Menu::item(std::string_view text, uint16_t command, uint16_t helpCtx) {
    return item(text, "", 0, command, helpCtx);
}

Menu& Menu::separator() {
    MenuItem it;
    it.kind = MenuItemKind::Separator;
    items_.push_back(std::move(it));
    return *this;
}

Menu& Menu::submenu(std::string_view text, Menu menu, uint16_t helpCtx) {
    MenuItem it;
    it.kind = MenuItemKind::Submenu;
    it.text = cut(text);
    it.helpCtx = helpCtx;
    it.items = std::move(menu.items_);
    items_.push_back(std::move(it));
    return *this;
}

Menu& Menu::standardEditItems() {
    return item("~U~ndo", "", kbAltBack, cmdUndo, hcUndo)
        .separator()
        .item("Cu~t~", "Shift+Del", kbShiftDel, cmdCut, hcCut)
        .item("~C~opy", "Ctrl+Ins", kbCtrlIns, cmdCopy, hcCopy)
        .item("~P~aste", "Shift+Ins", kbShiftIns, cmdPaste, hcPaste)
        .item("C~l~ear", "Ctrl+Del", kbCtrlDel, cmdClear, hcClear);
}

// Searches depth first in list order. A disabled item does not end the search, so a later enabled
// item with the same key code can still be found.
const MenuItem* findMenuKey(const std::vector<MenuItem>& items, uint16_t keyCode) {
    if (keyCode == 0) return nullptr;
    for (const MenuItem& it : items) {
        if (it.kind == MenuItemKind::Command && it.keyCode == keyCode && it.isEnabled()) return &it;
        if (it.kind == MenuItemKind::Submenu)
            if (const MenuItem* found = findMenuKey(it.items, keyCode)) return found;
    }
    return nullptr;
}

int findMenuHotLetter(const std::vector<MenuItem>& items, char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    // Label treats a hotKey of 0 as no hot letter; without this test a letter of 0 could match
    // such texts.
    if (letter == 0) return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].isSelectable() && hotKey(items[i].text) == letter) return static_cast<int>(i);
    return -1;
}

} // namespace ui

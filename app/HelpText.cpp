/*
 * Builds the Help text in two stages. First the keys are gathered from the key maps, the menu bar
 * and the status line into one entry for each command, described by a fixed table of texts. The
 * entries are then sorted into titled sections, in that table's order. The full text is laid out
 * from those sections, between an introduction that quotes keys from them and closing notes on
 * dialogs, the mouse and the menus. Nothing is cached: each call reads the tables again.
 */
#include "app/HelpText.h"

#include "app/EditorMenus.h"
#include "engine/EditorCommands.h"
#include "engine/KeyMaps.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DrawBuffer.h"
#include "platform/ui/Keys.h"

#include <algorithm>
#include <cassert>

namespace app {

namespace {

using namespace engine;
using namespace ui;

// What each command of the tables does, and where the Help window lists it.
struct CommandText {
    uint16_t command;
    // One of the Section values, used as an index into sectionTitles.
    int section;
    // Printed from column 28 on and not wrapped, so at most 48 characters keep the line within 76
    // columns.
    const char* what;
};

// The values index sectionTitles and set the order of the sections. sectionCount has to stay last,
// since it sizes that array and ends the loop over the sections.
enum Section { moving, editing, blocks, search, windows, sectionCount };
const char* const sectionTitles[sectionCount] = {"Moving", "Editing", "Blocks", "Search",
                                                 "Windows and files"};

// In the order the sections list them.
constexpr CommandText commandTexts[] = {
    {cmdLeft, moving, "character left"},
    {cmdRight, moving, "character right"},
    {cmdWordBack, moving, "word left"},
    {cmdWordForward, moving, "word right"},
    {cmdUp, moving, "line up"},
    {cmdDown, moving, "line down"},
    {cmdHome, moving, "start of the line"},
    {cmdEnd, moving, "end of the line"},
    {cmdPageBack, moving, "page up"},
    {cmdPageForward, moving, "page down"},
    {cmdTop, moving, "start of the text"},
    {cmdBottom, moving, "end of the text"},
    {cmdBreakLine, editing, "break the line"},
    {cmdDeleteBack, editing, "delete the character before the cursor"},
    {cmdDeleteForward, editing, "delete the character at the cursor"},
    {cmdDeleteWord, editing, "delete up to the next word"},
    {cmdDeleteToLineStart, editing, "delete to the start of the line"},
    {cmdDeleteToLineEnd, editing, "delete to the end of the line"},
    {cmdDeleteLine, editing, "delete the line"},
    {cmdToggleOverwrite, editing, "insert or overwrite"},
    {cmdToggleIndent, editing, "auto-indent on or off"},
    {ui::cmdUndo, editing, "undo the last run of edits (one undo)"},
    {cmdBeginBlock, blocks, "begin a block: moves select from here"},
    {cmdHideBlock, blocks, "end the block, nothing selected"},
    {ui::cmdCut, blocks, "cut the selection to the clipboard"},
    {ui::cmdCopy, blocks, "copy the selection to the clipboard"},
    {ui::cmdPaste, blocks, "paste the clipboard"},
    {ui::cmdClear, blocks, "delete the selection"},
    {ui::cmdFind, search, "find"},
    {ui::cmdReplace, search, "find and replace"},
    {ui::cmdFindNext, search, "search again"},
    {helpShowHelp, windows, "this Help window (Esc closes it)"},
    {ui::cmdOpen, windows, "open a file"},
    {ui::cmdSave, windows, "save"},
    {ui::cmdClose, windows, "close the window"},
    {ui::cmdZoom, windows, "zoom the window, or back"},
    {ui::cmdMoveResize, windows, "move or size (arrows, Shift-arrows), Enter"},
    {helpSelectWindow, windows, "the window of that number"},
    {ui::cmdActivateMenu, windows, "the menu bar"},
    {ui::cmdPrint, windows, "print the file last opened"},
    {ui::cmdQuit, windows, "quit (modified texts ask first)"},
};

const CommandText* textOf(uint16_t command) {
    for (const CommandText& t : commandTexts)
        if (t.command == command) return &t;
    return nullptr;
}

// The code a Ctrl-letter key delivers: the letter key's scan code and
// character 1 .. 26.
uint16_t ctrlLetterCode(uint8_t ch) {
    // ch has to be 1 to 26, as ch - 1 picks the letter: 11 takes the scan code of K and stays 11
    // in the low byte.
    return static_cast<uint16_t>(letterScanCodes[ch - 1] << 8 | ch);
}

// The code of a letter typed after a prefix (entries hold the capital).
uint16_t typedLetterCode(char capital) {
    // Adding 32 makes an ASCII capital small: 'B' (66) takes the second scan code and 'b' (98) as
    // its low byte. Anything outside A to Z would index past the table.
    return static_cast<uint16_t>(letterScanCodes[capital - 'A'] << 8 | (capital + 32));
}

// The key a map entry stands for: Backspace and Enter for codes 8 and 13,
// Ctrl and a letter for the other codes 1 .. 26, the named key otherwise.
HelpKey mapEntryKey(uint16_t entry) {
    // Codes 8 and 13 also lie within 1 to 26, so they are taken out before the Ctrl test, which
    // would treat them as Ctrl-H and Ctrl-M.
    if (entry == 0x0008) return {"Backspace", {kbBack}};
    if (entry == 0x000D) return {"Enter", {kbEnter}};
    const uint8_t ch = entry & 0xFF;
    // Only an entry with no scan code counts as a Ctrl letter: 0x000B becomes Ctrl-K, with the
    // scan code of K filled in. An entry with a high byte is already a full key code.
    if ((entry >> 8) == 0 && ch >= 1 && ch <= 26)
        return {keyName(ctrlLetterCode(ch)), {ctrlLetterCode(ch)}};
    return {keyName(entry), {entry}};
}

// The prefix key of `state` in the base map.
HelpKey prefixKey(int16_t state) {
    // A map starts with its number of pairs; pair i has its key at 1 + 2 * i and its command at 2
    // + 2 * i. A command with the high byte 0xFF switches to the state in its low byte.
    for (uint16_t i = 0; i < baseKeyMap[0]; ++i)
        if (baseKeyMap[2 + 2 * i] == (0xFF00 | static_cast<uint16_t>(state)))
            return mapEntryKey(baseKeyMap[1 + 2 * i]);
    // An empty key has no codes, while helpKeySections takes the first code of the result, so each
    // prefix state it walks needs its key in the base map.
    return {};
}

// Adds a key to its command's entry, creating the entry on the first key. Keys stay in order of
// arrival and firstKey quotes the front one, so the order in which the tables are read decides
// which key the introduction names.
void addKey(std::vector<HelpEntry>& entries, uint16_t command, HelpKey key) {
    // Nameless keys are dropped before the text is looked up, so a command with no other keys
    // needs no line in commandTexts.
    if (key.name.empty()) return;
    auto it = std::find_if(entries.begin(), entries.end(),
                           [command](const HelpEntry& e) { return e.command == command; });
    if (it == entries.end()) {
        const CommandText* text = textOf(command);
        // Every command of the tables has its text; a new one needs a line above.
        assert(text);
        entries.push_back({command, text ? text->what : "", {}});
        // push_back may have moved the entries, which leaves the old iterator invalid.
        it = entries.end() - 1;
    }
    // Several tables may give the same key to a command. Names are compared, not codes, and the
    // key added first stays.
    for (const HelpKey& k : it->keys)
        if (k.name == key.name) return;
    it->keys.push_back(std::move(key));
}

void addMenuKeys(std::vector<HelpEntry>& entries, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (item.kind == MenuItemKind::Submenu) addMenuKeys(entries, item.items);
        // A key code of 0 means the item has no shortcut.
        if (item.kind == MenuItemKind::Command && item.keyCode != 0)
            addKey(entries, item.command, {keyName(item.keyCode), {item.keyCode}});
    }
}

// The names of an entry's keys, joined.
std::string keyNames(const HelpEntry& e) {
    std::string s;
    for (const HelpKey& k : e.keys)
        s += (s.empty() ? "" : ", ") + k.name;
    return s;
}

// The first key's name of `command`, as the sections give it.
std::string firstKey(const std::vector<HelpSection>& sections, uint16_t command) {
    for (const HelpSection& s : sections)
        for (const HelpEntry& e : s.entries)
            if (e.command == command && !e.keys.empty()) return e.keys.front().name;
    // A command without a named key has no entry in the sections and ends here too.
    return "";
}

std::string withoutTildes(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '~') out += c;
    return out;
}

// Appends `words` to `lines` as lines of at most `width` columns, each
// beginning with `indent` (the first with `first`).
void wrap(std::vector<std::string>& lines, const std::string& first, const std::string& indent,
          const std::vector<std::string>& words, size_t width) {
    std::string line = first;
    bool empty = true;
    for (const std::string& w : words) {
        // The 1 counts the joining space: at width 76, a line of 70 takes a word of 5 but not one
        // of 6. The first word of a line is not checked, so an overlong word makes a line wider
        // than the limit.
        if (!empty && line.size() + 1 + w.size() > width) {
            lines.push_back(line);
            line = indent;
            empty = true;
        }
        // No space is put before the first word of a line, so `first` and `indent` must bring
        // their own, as the menu heads do by ending in ": ".
        line += (empty ? "" : " ") + w;
        empty = false;
    }
    lines.push_back(line);
}

} // namespace

std::string keyName(uint16_t keyCode) {
    struct Named {
        uint16_t code;
        const char* name;
    };
    static constexpr Named named[] = {
        {kbEnter, "Enter"},
        {kbTab, "Tab"},
        {kbShiftTab, "Shift-Tab"},
        {kbEsc, "Esc"},
        {kbBack, "Backspace"},
        {kbUp, "Up"},
        {kbDown, "Down"},
        {kbLeft, "Left"},
        {kbRight, "Right"},
        {kbHome, "Home"},
        {kbEnd, "End"},
        {kbPgUp, "PgUp"},
        {kbPgDn, "PgDn"},
        {kbIns, "Ins"},
        {kbDel, "Del"},
        {kbCtrlLeft, "Ctrl-Left"},
        {kbCtrlRight, "Ctrl-Right"},
        {kbCtrlHome, "Ctrl-Home"},
        {kbCtrlEnd, "Ctrl-End"},
        {kbCtrlPgUp, "Ctrl-PgUp"},
        {kbCtrlPgDn, "Ctrl-PgDn"},
        {kbAltSpace, "Alt-Space"},
        {kbCtrlIns, "Ctrl-Ins"},
        {kbShiftIns, "Shift-Ins"},
        {kbCtrlDel, "Ctrl-Del"},
        {kbShiftDel, "Shift-Del"},
        {kbAltBack, "Alt-Backspace"},
    };
    // The named keys go first: a code such as that of Enter, whose character is 13, would
    // otherwise get no name from the tests below.
    for (const Named& n : named)
        if (n.code == keyCode) return n.name;
    const uint8_t scan = keyCode >> 8;
    const uint8_t ch = keyCode & 0xFF;
    // The scan code has to match as well, because other keys deliver characters in the same range.
    if (ch >= 1 && ch <= 26 && scan == letterScanCodes[ch - 1])
        return std::string("Ctrl-") + static_cast<char>('A' + ch - 1);
    // The keys tested from here on deliver no character, only a scan code.
    if (ch != 0) return "";
    struct Row {
        uint8_t first;
        const char* prefix;
    };
    // Each row covers ten scan codes, F1 to F10, and the last three rows adjoin. For example, 0x3C
    // gives F2 and 0x6A gives Alt-F3.
    for (const Row& r : {Row{0x3B, ""}, Row{0x54, "Shift-"}, Row{0x5E, "Ctrl-"}, Row{0x68, "Alt-"}})
        if (scan >= r.first && scan < r.first + 10)
            return std::string(r.prefix) + "F" + std::to_string(scan - r.first + 1);
    // The digits run 1 to 9 and then 0: scan code 0x78 gives 1, and 0x81 gives 10 % 10, which is
    // 0.
    if (keyCode >= kbAlt1 && keyCode <= kbAlt0) return "Alt-" + std::to_string((scan - 0x77) % 10);
    if (const char letter = altCodeLetter(keyCode)) return std::string("Alt-") + letter;
    return "";
}

// The entries are collected in the order the tables are read, then copied out in the order of
// commandTexts. A command for which no named key was found is left out.
std::vector<HelpSection> helpKeySections() {
    std::vector<HelpEntry> entries;
    // The editor's maps, the prefixes' maps after their prefix key.
    for (int16_t state : {prefixNone, prefixCtrlQ, prefixCtrlK}) {
        const uint16_t* map = mapsByKeyState[state];
        const HelpKey prefix = state == prefixNone ? HelpKey{} : prefixKey(state);
        for (uint16_t i = 0; i < map[0]; ++i) {
            const uint16_t entry = map[1 + 2 * i];
            const uint16_t command = map[2 + 2 * i];
            if ((command >> 8) == 0xFF) continue; // a prefix: listed with its keys
            if (state == prefixNone) {
                addKey(entries, command, mapEntryKey(entry));
            } else {
                const char capital = static_cast<char>(entry & 0xFF);
                assert(capital >= 'A' && capital <= 'Z');
                // The name joins both keys, as in "Ctrl-K B", and the codes follow in the order
                // they are pressed: the prefix, then the small letter.
                addKey(entries, command,
                       {prefix.name + " " + capital,
                        {prefix.codes.front(), typedLetterCode(capital)}});
            }
        }
    }
    addMenuKeys(entries, editorMenu().items());
    for (const StatusDef& def : editorStatusDefs())
        for (const StatusItem& item : def.items)
            addKey(entries, item.command, {keyName(item.keyCode), {item.keyCode}});
    addKey(entries, helpShowHelp, {keyName(kbF1), {kbF1}});
    // One entry stands for all nine keys; only the code of the first is kept.
    addKey(entries, helpSelectWindow, {"Alt-1 .. Alt-9", {kbAlt1}});

    std::vector<HelpSection> sections;
    for (int s = 0; s < sectionCount; ++s) {
        HelpSection section{sectionTitles[s], {}};
        // Walking the texts rather than the entries gives each section its fixed order, whichever
        // table a key came from.
        for (const CommandText& t : commandTexts) {
            if (t.section != s) continue;
            for (const HelpEntry& e : entries)
                if (e.command == t.command) section.entries.push_back(e);
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

std::vector<std::string> helpLines() {
    const std::vector<HelpSection> sections = helpKeySections();
    const std::string ctrlK = prefixKey(prefixCtrlK).name;
    const std::string ctrlQ = prefixKey(prefixCtrlQ).name;
    // These lines are broken by hand and do not pass through wrap(), so longer key names or
    // wording can push them over 76 columns.
    std::vector<std::string> lines = {
        "Tolmek has the keys of WordStar. What users of other editors should know:",
        "",
        "- " + ctrlK + " and " + ctrlQ + " are prefixes: press one, let go, then press a",
        "  letter (" + ctrlK + " B begins a block, " + ctrlQ + " F finds).",
        "- " + firstKey(sections, ui::cmdSave) + " saves, " + firstKey(sections, ui::cmdOpen) +
            " opens a file, " + firstKey(sections, ui::cmdQuit) + " quits, " +
            firstKey(sections, ui::cmdActivateMenu) + " opens the menu bar.",
        "- " + firstKey(sections, ui::cmdUndo) +
            " undoes the last run of edits: there is one undo, and no redo.",
        "- " + firstKey(sections, cmdLeft) + " moves left (it does not save); the cursor keys,",
        "  Home, End, PgUp and PgDn work as usual, and Shift with them selects.",
    };
    for (const HelpSection& s : sections) {
        lines.push_back("");
        lines.push_back(s.title);
        for (const HelpEntry& e : s.entries) {
            const std::string keys = keyNames(e);
            // Keys in a column of 26; a longer list has the text on a line of its own.
            if (keys.size() < 26) {
                // Two spaces and 26 columns put the description at column 28: "Ctrl-S, Left" has
                // 12 characters and is followed by 14 spaces. Fewer than 26 leaves at least one
                // space between.
                lines.push_back("  " + keys + std::string(26 - keys.size(), ' ') + e.what);
            } else {
                std::vector<std::string> names;
                // The comma belongs to the word, so a line broken by wrap() ends in it. Comparing
                // addresses finds the last key, which takes none.
                for (const HelpKey& k : e.keys)
                    names.push_back(k.name + (&k == &e.keys.back() ? "" : ","));
                wrap(lines, "  ", "  ", names, 76);
                lines.push_back(std::string(28, ' ') + e.what);
            }
        }
    }
    lines.push_back("");
    lines.push_back("Dialogs");
    lines.push_back("  Tab, Shift-Tab            the next or the previous control");
    lines.push_back("  Alt and a bright letter   that control or button");
    lines.push_back("  Enter                     the default button");
    lines.push_back("  Esc                       cancel");
    lines.push_back("");
    lines.push_back("The mouse");
    lines.push_back("  A click puts the cursor there, a drag selects, a double click selects");
    lines.push_back("  whole lines, the wheel scrolls. A window moves by its top line and");
    lines.push_back("  changes size by its bottom right corner; the box at the left of its top");
    lines.push_back("  line closes it, the box at the right zooms it, and a click on a window");
    lines.push_back("  brings it to the front.");
    lines.push_back("");
    lines.push_back("The menus");
    // Held in a variable because the item pointers collected below point into it.
    const Menu bar = editorMenu();
    for (const MenuItem& menu : bar.items()) {
        if (menu.kind != MenuItemKind::Submenu) continue;
        std::vector<std::string> words;
        // The commands are collected first so that the last one is known and gets no comma, even
        // when an item of another kind follows it. Nested submenus are not listed here, though
        // addMenuKeys does find their keys.
        std::vector<const MenuItem*> items;
        for (const MenuItem& item : menu.items)
            if (item.kind == MenuItemKind::Command) items.push_back(&item);
        for (const MenuItem* item : items) {
            std::string w = withoutTildes(item->text);
            if (item->keyCode != 0) w += " (" + keyName(item->keyCode) + ")";
            if (item != items.back()) w += ",";
            words.push_back(w);
        }
        // hotKey() gets the text with its tildes still in place; they are removed only for
        // display.
        const std::string head = "  " + keyName(altLetterCode(hotKey(menu.text))) + " " +
                                 withoutTildes(menu.text) + ": ";
        wrap(lines, head, "    ", words, 76);
    }
    return lines;
}

} // namespace app

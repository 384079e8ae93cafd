// Keys, commands and the mouse: the key maps after each prefix, the Shift
// keypad rule, the editor commands through the event handler, dragging with
// auto-scroll, Shift-click, double-click lines, the wheel and the command
// set.

#include "EditorTestSupport.h"

#include "platform/host/BiosDataArea.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <string>

using namespace enginetest;
using engine::TextEditor;

namespace {

// Delivers one key press with the keyboard flags set as the event loop
// sets them; answers the event as the editor left it.
ui::Event press(TextEditor& ed, uint16_t key, uint8_t mods = 0) {
    // The flags are program-wide and outlive the call, so they are set to 0 again after the event;
    // otherwise a Shift from this press would still be down for the next one.
    host::biosData().setKeyboardFlags(mods);
    ui::Event ev = ui::Event::key(key, mods);
    ed.handleEvent(ev);
    host::biosData().setKeyboardFlags(0);
    return ev;
}

// The key code of Ctrl with a letter.
uint16_t ctrl(char letter) {
    // The scan code goes into the high byte and the control character into the low one: 'K' has
    // index 10 and gives the low byte 11. The letter must be an upper-case A to Z, since it
    // indexes the table directly.
    return static_cast<uint16_t>((ui::letterScanCodes[letter - 'A'] << 8) | (letter - 'A' + 1));
}
uint16_t key(char c) {
    // The cast keeps a character above 127 from being widened as a negative number where char is
    // signed.
    return ui::keyCodeOfChar(static_cast<uint8_t>(c));
}

// What a key script does to a fresh editor with a clipboard: its text,
// cursor and selection, the clipboard's text and the dialog it asks for.
struct KeyCase {
    const char* name;
    const char* text;
    uint16_t start;
    uint16_t selectTo; // the selection runs from `start` to here (= start: none)
    // Pressed in order on one editor, so a prefix or a mode set by one key is still in force for
    // the next; passedOn is judged by the last key alone.
    std::vector<uint16_t> keys;
    const char* expected;
    uint16_t cursor;
    const char* selected;  // the selection afterwards
    const char* clip;      // the clipboard afterwards (it holds "CLIP" before)
    uint16_t dialog = 0;   // the dialog asked for, 0: none
    bool passedOn = false; // the last key is left to the views after the editor
};

// Offsets count bytes, with CR LF as two: in "ab\r\ncd" the c is at 4 and the end at 6. A
// selection from 1 to 3 leaves the cursor at 3, which is why the copy rows end there, while the
// cut rows end at 1, where the bytes were. The rows that press B after an ended prefix show that
// the letter is typed again instead of starting a block.
const KeyCase keyCases[] = {
    {"Ctrl-A word back", "foo bar", 6, 6, {ctrl('A')}, "foo bar", 4, "", "CLIP"},
    {"Backspace", "abc", 2, 2, {ui::kbBack}, "ac", 1, "", "CLIP"},
    {"Ctrl-H like Backspace", "abc", 2, 2, {ctrl('H')}, "ac", 1, "", "CLIP"},
    {"Enter breaks the line", "ab", 1, 1, {ui::kbEnter}, "a\r\nb", 3, "", "CLIP"},
    {"Ctrl-M like Enter", "ab", 1, 1, {ctrl('M')}, "a\r\nb", 3, "", "CLIP"},
    {"Ctrl-L searches again", "ab", 0, 0, {ctrl('L')}, "ab", 0, "", "CLIP", engine::dcNotFound},
    {"Ctrl-U undoes", "ab", 1, 1, {key('x'), ctrl('U')}, "ab", 1, "", "CLIP"},
    {"Left", "ab", 1, 1, {ui::kbLeft}, "ab", 0, "", "CLIP"},
    {"Ctrl-PgUp to the top", "ab\r\ncd", 5, 5, {ui::kbCtrlPgUp}, "ab\r\ncd", 0, "", "CLIP"},
    {"Ctrl-PgDn to the bottom", "ab\r\ncd", 1, 1, {ui::kbCtrlPgDn}, "ab\r\ncd", 6, "", "CLIP"},
    {"Shift-Ins pastes", "ab", 1, 1, {ui::kbShiftIns}, "aCLIPb", 5, "", "CLIP"},
    {"Shift-Del cuts", "abcd", 1, 3, {ui::kbShiftDel}, "ad", 1, "", "bc"},
    {"Ctrl-Ins copies", "abcd", 1, 3, {ui::kbCtrlIns}, "abcd", 3, "bc", "bc"},
    {"Ctrl-Del clears", "abcd", 1, 3, {ui::kbCtrlDel}, "ad", 1, "", "CLIP"},
    {"Ins turns overwrite on", "abc", 1, 1, {ui::kbIns, key('X')}, "aXc", 2, "", "CLIP"},
    {"a letter is typed", "ab", 1, 1, {key('z')}, "azb", 2, "", "CLIP"},
    {"Tab is typed", "ab", 1, 1, {ui::kbTab}, "a\tb", 2, "", "CLIP"},
    {"F1 is left to others", "ab", 1, 1, {ui::kbF1}, "ab", 1, "", "CLIP", 0, true},
    {"Alt-A is left to others", "ab", 1, 1, {0x1E00}, "ab", 1, "", "CLIP", 0, true},
    {"Ctrl-K B begins a block",
     "abc",
     0,
     0,
     {ctrl('K'), key('B'), ui::kbRight, ui::kbRight},
     "abc",
     2,
     "ab",
     "CLIP"},
    {"Ctrl-K b too", "abc", 0, 0, {ctrl('K'), key('b'), ui::kbRight}, "abc", 1, "a", "CLIP"},
    {"Ctrl-K Ctrl-B too", "abc", 0, 0, {ctrl('K'), ctrl('B'), ui::kbRight}, "abc", 1, "a", "CLIP"},
    {"Ctrl-K k copies", "abcd", 1, 3, {ctrl('K'), key('k')}, "abcd", 3, "bc", "bc"},
    {"Ctrl-K Ctrl-K copies", "abcd", 1, 3, {ctrl('K'), ctrl('K')}, "abcd", 3, "bc", "bc"},
    {"Ctrl-K Ctrl-Y cuts", "abcd", 1, 3, {ctrl('K'), ctrl('Y')}, "ad", 1, "", "bc"},
    {"Ctrl-K Left does nothing and ends the prefix",
     "ab",
     1,
     1,
     {ctrl('K'), ui::kbLeft, key('B')},
     "aBb",
     2,
     "",
     "CLIP",
     0},
    {"Ctrl-Q f finds",
     "ab",
     0,
     0,
     {ctrl('Q'), key('f')},
     "ab",
     0,
     "",
     "CLIP",
     engine::dcFindDialog},
    {"Ctrl-Q A replaces",
     "ab",
     0,
     0,
     {ctrl('Q'), key('A')},
     "ab",
     0,
     "",
     "CLIP",
     engine::dcReplaceDialog},
    {"Ctrl-Q Ctrl-Y deletes to the line end",
     "abc\r\ndef",
     1,
     1,
     {ctrl('Q'), ctrl('Y')},
     "a\r\ndef",
     1,
     "",
     "CLIP"},
    {"Ctrl-Q x types x", "ab", 1, 1, {ctrl('Q'), key('x')}, "axb", 2, "", "CLIP"},
    {"Ctrl-Q Ctrl-K types nothing and ends the prefix",
     "ab",
     1,
     1,
     {ctrl('Q'), ctrl('K'), key('B')},
     "aBb",
     2,
     "",
     "CLIP"},
};

TEST(KeyMaps, EachKeyDoesItsCommandAfterEachPrefix) {
    // The Ctrl-L row searches with the program-wide settings, so what another test left in them
    // must not decide which dialog it raises.
    resetSearchSettings();
    for (const KeyCase& c : keyCases) {
        PolicyEditor clip;
        clip.undoEnabled = false;
        setText(clip, "CLIP");
        // The clipboard's content is whatever is selected in this editor: the paste row inserts
        // these four bytes, and after a cut or copy the new bytes are expected to be the selection
        // here.
        clip.selectSpan(0, 4, false);
        engine::clipboardEditor = &clip;
        // No answer is set, so each dialog counts as cancelled and the find and replace rows must
        // leave text and cursor as they were.
        HookRecorder hook;
        PolicyEditor ed(ui::Rect(0, 0, 20, 3));
        setText(ed, c.text);
        if (c.selectTo != c.start)
            ed.selectSpan(c.start, c.selectTo, false);
        else
            ed.moveCursor(c.start, 0);
        ui::Event last;
        for (uint16_t k : c.keys)
            last = press(ed, k);
        // clip ends with this pass of the loop, so the global pointer is dropped first. The checks
        // below use EXPECT, which does not leave the loop, and read clip directly.
        engine::clipboardEditor = nullptr;
        EXPECT_EQ(textOf(ed), c.expected) << c.name;
        EXPECT_EQ(ed.cursor, c.cursor) << c.name;
        EXPECT_EQ(selectionOf(ed), c.selected) << c.name;
        EXPECT_EQ(selectionOf(clip), c.clip) << c.name;
        // First the total, so that a second or unexpected request fails the row, then the code, so
        // that a single but wrong dialog fails it too.
        EXPECT_EQ(hook.calls.size(), c.dialog ? 1u : 0u) << c.name;
        if (c.dialog) {
            EXPECT_EQ(hook.count(c.dialog), 1) << c.name;
        }
        // The editor clears an event it has used, so the type is still evKeyDown only when the key
        // was passed on.
        EXPECT_EQ(last.what == ui::evKeyDown, c.passedOn) << c.name;
    }
}

TEST(KeyMaps, ShiftTurnsKeypadDigitsBackIntoCursorKeys) {
    struct Case {
        const char* name;
        // The high byte is the scan code and the low byte the character: 0x4B34 is the key of Left
        // with the character '4'. Under Shift it must act like 0x4B00, which has no character. The
        // minus and plus keys have no cursor movement to fall back on, so with Shift nothing
        // happens.
        uint16_t keyCode;
        uint8_t mods;
        const char* text;
        uint16_t cursor;
        bool selected;
    } cases[] = {
        {"Shift keypad 4 moves left and extends", 0x4B34, ui::kbLeftShift, "abc", 1, true},
        {"right Shift too", 0x4B34, ui::kbRightShift, "abc", 1, true},
        {"Shift grey Left", 0x4B00, ui::kbLeftShift, "abc", 1, true},
        {"keypad 4 without Shift types", 0x4B34, 0, "ab4c", 3, false},
        {"Shift keypad minus types nothing", 0x4A2D, ui::kbLeftShift, "abc", 2, false},
        {"Shift keypad plus types nothing", 0x4E2B, ui::kbLeftShift, "abc", 2, false},
    };
    for (const Case& c : cases) {
        PolicyEditor ed;
        setText(ed, "abc");
        // From 2 a Left with Shift goes to 1 and selects the b, while a typed 4 lands between b
        // and c and leaves the cursor at 3.
        ed.moveCursor(2, 0);
        press(ed, c.keyCode, c.mods);
        EXPECT_EQ(textOf(ed), c.text) << c.name;
        EXPECT_EQ(ed.cursor, c.cursor) << c.name;
        EXPECT_EQ(ed.selectionNonEmpty(), c.selected) << c.name;
    }
}

// A key script run on a fresh editor, compared by text and cursor.
struct ScriptCase {
    const char* name;
    const char* text;
    // A byte offset into text; the script starts there with nothing selected.
    uint16_t start;
    std::vector<uint16_t> keys;
    const char* expected;
    uint16_t cursor;
};

// Some of the offsets traced: Enter with auto-indent turns the 4 bytes of "  ab" into 4 plus 2 for
// CR LF plus 2 for the copied indentation, so the cursor ends at 8. Two words forward in "foo bar"
// go from 0 to 4 and then to the end at 7, and one back returns to 4. Ctrl-T at 1 in "ab  \r\n
// ef" removes the b, both runs of spaces and the line break between them. The undo row types two
// characters and takes both back with one Ctrl-U.
const ScriptCase scriptCases[] = {
    {"Ctrl-Q x types x", "ab", 1, {ctrl('Q'), key('x')}, "axb", 2},
    {"Ctrl-K Left does nothing", "ab", 1, {ctrl('K'), ui::kbLeft}, "ab", 1},
    {"tab inserts byte 9", "ab", 1, {ui::kbTab}, "a\tb", 2},
    {"Ctrl-Enter does nothing", "ab", 1, {0x1C0A}, "ab", 1},
    {"Esc does nothing", "ab", 1, {ui::kbEsc}, "ab", 1},
    {"up on line 0 goes to 0", "abcdef\r\nx", 4, {ui::kbUp}, "abcdef\r\nx", 0},
    {"down on the last line goes to the end", "ab\r\ncdef", 5, {ui::kbDown}, "ab\r\ncdef", 8},
    {"page down on the last page goes to the end", "a\r\nb", 0, {ui::kbPgDn}, "a\r\nb", 4},
    {"backspace joins lines over CR LF", "ab\r\ncd", 4, {ui::kbBack}, "abcd", 2},
    {"backspace at 0 changes nothing", "ab", 0, {ui::kbBack}, "ab", 0},
    {"del at the end changes nothing", "ab", 2, {ui::kbDel}, "ab", 2},
    {"Ctrl-Y on the last line", "one\r\ntwo", 6, {ctrl('Y')}, "one\r\n", 5},
    {"Ctrl-Y deletes the line and its break", "one\r\ntwo", 1, {ctrl('Y')}, "two", 0},
    {"Ctrl-T mid-word up to the next word", "ab cd\r\n  ef", 1, {ctrl('T')}, "acd\r\n  ef", 1},
    {"Ctrl-T crosses line breaks", "ab  \r\n  ef", 1, {ctrl('T')}, "aef", 1},
    {"Ctrl-Q H to line start", "abc\r\ndef", 7, {ctrl('Q'), key('h')}, "abc\r\nf", 5},
    {"Ctrl-Q Y to line end", "abc\r\ndef", 1, {ctrl('Q'), key('Y')}, "a\r\ndef", 1},
    {"overwrite replaces the character", "abc", 1, {ui::kbIns, key('X')}, "aXc", 2},
    {"overwrite never replaces a line break", "ab\r\nc", 2, {ui::kbIns, key('X')}, "abX\r\nc", 3},
    {"overwrite at the end inserts", "ab", 2, {ui::kbIns, key('X')}, "abX", 3},
    {"Enter with auto-indent", "  ab", 4, {ctrl('O'), ui::kbEnter}, "  ab\r\n  ", 8},
    {"undo by Ctrl-U", "ab", 1, {key('x'), key('y'), ctrl('U')}, "ab", 1},
    {"Ctrl-Q C bottom", "ab\r\ncd", 2, {ctrl('Q'), key('C')}, "ab\r\ncd", 6},
    {"word forward and back", "foo bar", 0, {ctrl('F'), ctrl('F'), ctrl('A')}, "foo bar", 4},
    {"Ctrl-Q D line end", "abc", 1, {ctrl('Q'), key('D')}, "abc", 3},
    {"Ctrl-Q S line start", "abc", 2, {ctrl('Q'), key('s')}, "abc", 0},
};

// Neither a clipboard nor a dialog recorder is set up here, so a script that pastes, copies or
// raises a dialog belongs in keyCases instead. A new editor for each row keeps overwrite,
// auto-indent and pending prefixes from reaching the next one.
TEST(Commands, KeyScripts) {
    for (const ScriptCase& c : scriptCases) {
        PolicyEditor ed(ui::Rect(0, 0, 20, 3));
        setText(ed, c.text);
        ed.moveCursor(c.start, 0);
        for (uint16_t k : c.keys)
            press(ed, k);
        EXPECT_EQ(textOf(ed), c.expected) << c.name;
        EXPECT_EQ(ed.cursor, c.cursor) << c.name;
    }
}

// A key as the input decoder delivers a typed character: its code page 437
// byte where it has one (else kbUnicodeChar) and the character itself.
struct TypedKey {
    uint16_t keyCode;
    char32_t text;
};
TypedKey typedChar(uint8_t cp437, char32_t text) {
    // A cp437 of 0 stands for a character the code page does not have; the key code then only says
    // that the character is in text.
    return {cp437 ? static_cast<uint16_t>(cp437) : static_cast<uint16_t>(ui::kbUnicodeChar), text};
}
TypedKey plainKey(uint16_t code) {
    // With a text of 0 the editor has only the key code to go by: in the row with 0x84 it must
    // find the character itself from the code page and store it as the two bytes C3 A4.
    return {code, 0};
}

struct Utf8ScriptCase {
    const char* name;
    bool utf8Text; // else the same kind of text in code page 437 bytes
    const char* text;
    // Start and cursor are byte offsets even in a UTF-8 text, so one step may move them by
    // several: typing the two-byte é at 1 gives 3, the three-byte CJK character 4.
    uint16_t start;
    std::vector<TypedKey> keys;
    const char* expected;
    uint16_t cursor;
};

const TypedKey eAcute = typedChar(0x82, 0xE9);
const TypedKey sigma = typedChar(0xE5, 0x3C3);
// Without a code page byte this character can go into a UTF-8 text only; in a byte text the same
// key must change nothing.
const TypedKey cjk = typedChar(0, 0x4E2D);

// Characters of several code points: a family (man, woman, girl joined by
// U+200D), Devanagari ka with the vowel sign i, a flag, a thumb with a
// skin tone, a Hangul syllable of three jamo.
#define FAMILY "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
// Two code points of three bytes each, so one step right from 1 must end at 7 and not at 4.
#define KI "\xE0\xA4\x95\xE0\xA4\xBF"
// Two regional indicators of four bytes each. Three flags are 24 bytes, and two steps left from
// the end go to 16 and then 8, never into the middle of a pair.
#define FLAG "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
// Four bytes for the hand and four for the skin tone: after an x the end is at 9, and one step
// left goes to 1.
#define THUMB "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
// Three jamo of three bytes each, so after an a the end is at 10 and one Backspace goes back to 1.
#define HANGUL "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8"

// Some literals are split before a letter because a hex escape takes in each hex digit that
// follows: "\xA9b" would be read as one number, not as a byte and a b. In the row of word steps,
// the two CJK characters and the space take 7 bytes, the Greek word with its comma and space 6
// more, so the cursor goes to 7, to 13 and back to 7.
const Utf8ScriptCase utf8ScriptCases[] = {
    {"é goes in as UTF-8",
     true,
     "ab",
     1,
     {eAcute},
     "a\xC3\xA9"
     "b",
     3},
    {"σ goes in as UTF-8",
     true,
     "ab",
     1,
     {sigma},
     "a\xCF\x83"
     "b",
     3},
    {"a character without a byte",
     true,
     "ab",
     1,
     {cjk},
     "a\xE4\xB8\xAD"
     "b",
     4},
    {"a code page byte without its character", true, "", 0, {plainKey(0x84)}, "\xC3\xA4", 2},
    {"backspace takes the mark with its letter",
     true,
     "xe\xCC\x81",
     4,
     {plainKey(ui::kbBack)},
     "x",
     1},
    {"backspace over an emoji", true, "a\xF0\x9F\x98\x80", 5, {plainKey(ui::kbBack)}, "a", 1},
    {"del over a wide character",
     true,
     "\xE4\xB8\xAD\xE6\x96\x87",
     0,
     {plainKey(ui::kbDel)},
     "\xE6\x96\x87",
     0},
    {"overwrite replaces one character",
     true,
     "\xE4\xB8\xAD\xE6\x96\x87",
     0,
     {plainKey(ui::kbIns), plainKey(key('x'))},
     "x\xE6\x96\x87",
     1},
    {"overwrite replaces a letter and its mark",
     true,
     "e\xCC\x81"
     "b",
     0,
     {plainKey(ui::kbIns), eAcute},
     "\xC3\xA9"
     "b",
     2},
    {"Ctrl-T deletes a Greek word",
     true,
     "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 \xCE\xBA",
     0,
     {plainKey(ctrl('T'))},
     "\xCE\xBA",
     0},
    {"word steps over CJK and Greek",
     true,
     "\xE4\xB8\xAD\xE6\x96\x87 \xCF\x83\xCE\xBF, x",
     0,
     {plainKey(ctrl('F')), plainKey(ctrl('F')), plainKey(ctrl('A'))},
     "\xE4\xB8\xAD\xE6\x96\x87 \xCF\x83\xCE\xBF, x",
     7},
    {"left and right by character",
     true,
     "a\xE4\xB8\xAD"
     "e\xCC\x81",
     0,
     {plainKey(ui::kbRight), plainKey(ui::kbRight), plainKey(ui::kbRight), plainKey(ui::kbLeft)},
     "a\xE4\xB8\xAD"
     "e\xCC\x81",
     4},
    {"backspace takes a whole joiner sequence",
     true,
     "a" FAMILY,
     19,
     {plainKey(ui::kbBack)},
     "a",
     1},
    {"del takes one flag of two", true, FLAG FLAG, 0, {plainKey(ui::kbDel)}, FLAG, 0},
    {"right steps over a consonant with its vowel sign",
     true,
     "a" KI "b",
     1,
     {plainKey(ui::kbRight)},
     "a" KI "b",
     7},
    {"left steps back over an emoji with its skin tone",
     true,
     "x" THUMB,
     9,
     {plainKey(ui::kbLeft)},
     "x" THUMB,
     1},
    {"left pairs regional indicators from the start of the run",
     true,
     FLAG FLAG FLAG,
     24,
     {plainKey(ui::kbLeft), plainKey(ui::kbLeft)},
     FLAG FLAG FLAG,
     8},
    {"overwrite replaces an emoji and its modifier",
     true,
     THUMB "b",
     0,
     {plainKey(ui::kbIns), plainKey(key('x'))},
     "xb",
     1},
    {"backspace takes the jamo of one syllable",
     true,
     "a" HANGUL,
     10,
     {plainKey(ui::kbBack)},
     "a",
     1},
    {"byte text: é is its byte", false, "\x82t\xFF", 1, {eAcute}, "\x82\x82t\xFF", 2},
    {"byte text: a character without a byte types nothing",
     false,
     "\x82t\xFF",
     1,
     {cjk},
     "\x82t\xFF",
     1},
    {"byte text: backspace takes one byte",
     false,
     "\xC3\xA9\xFF",
     2,
     {plainKey(ui::kbBack)},
     "\xC3\xFF",
     1},
    {"byte text: overwrite replaces one byte",
     false,
     "\xC3\xA9\xFF",
     0,
     {plainKey(ui::kbIns), plainKey(key('x'))},
     "x\xA9\xFF",
     1},
    {"byte text: bytes from 128 separate words",
     false,
     "ab\xC3\xA9"
     "cd\xFF",
     0,
     {plainKey(ctrl('F'))},
     "ab\xC3\xA9"
     "cd\xFF",
     4},
};

TEST(Commands, Utf8KeyScripts) {
    ScopedUtf8Locale locale;
    for (const Utf8ScriptCase& c : utf8ScriptCases) {
        PolicyEditor ed(ui::Rect(0, 0, 20, 3));
        // A UTF-8 text by pasting (it may hold invalid bytes); a byte text by
        // loading bytes that are no UTF-8.
        if (c.utf8Text)
            setUtf8Text(ed, c.text);
        else
            setText(ed, c.text);
        // Checks that the row really tests the kind it names. Each byte row contains FF, which
        // cannot occur in valid UTF-8; a new byte row needs such a byte too, since the locale
        // counts as UTF-8 for the whole test.
        ASSERT_EQ(ed.textKind() == engine::TextKind::Utf8, c.utf8Text) << c.name;
        ed.moveCursor(c.start, 0);
        for (const TypedKey& k : c.keys) {
            ui::Event ev = ui::Event::key(k.keyCode);
            // The reason press is not used here: it takes a key code and flags only and has no way
            // to pass the character along.
            ev.keyDown.text = k.text;
            ed.handleEvent(ev);
        }
        EXPECT_EQ(textOf(ed), c.expected) << c.name;
        EXPECT_EQ(ed.cursor, c.cursor) << c.name;
    }
}

// Shift and the cursor keys select whole characters; the cursor's column
// counts their display widths (the family is 6 columns, as no terminal
// was measured; ka with its vowel sign 2).
TEST(Commands, SelectionAndColumnsGoByWholeCharacters) {
    ScopedUtf8Locale locale;
    PolicyEditor ed(ui::Rect(0, 0, 30, 3));
    setUtf8Text(ed, "a" FAMILY KI "b");
    ed.moveCursor(1, 0);
    // The key events below are made without modifiers, so the flags alone tell the editor that
    // Shift is held. They stay set for both steps.
    host::biosData().setKeyboardFlags(ui::kbShift);
    for (int i = 0; i < 2; ++i) {
        ui::Event ev = ui::Event::key(ui::kbRight);
        ed.handleEvent(ev);
    }
    // Cleared before Del, so that it deletes as a plain key, and so that no Shift is left for the
    // tests that follow.
    host::biosData().setKeyboardFlags(0);
    EXPECT_EQ(ed.selectionStart, 1);
    // The a is 1 byte, the family 18 and ka with its sign 6: two steps from 1 go to 19 and then to
    // 25.
    EXPECT_EQ(ed.selectionEnd, 25);
    // In columns the same stretch is 1 + 6 + 2 = 9, so an editor that counted bytes or code points
    // would fail here.
    EXPECT_EQ(ed.cursorPos.x, 9);
    ui::Event del = ui::Event::key(ui::kbDel);
    ed.handleEvent(del);
    EXPECT_EQ(textOf(ed), "ab");
    EXPECT_EQ(ed.cursorPos.x, 1);
}

#undef FAMILY
#undef KI
#undef FLAG
#undef THUMB
#undef HANGUL

TEST(Commands, OverwriteAfterAFailedInsertionReplacesTheCharacterUnderTheCursor) {
    // The failed paste leaves the cursor after an emptied selection; typing
    // in overwrite mode must not select around the gap.
    HookRecorder hook;
    // The block holds 4096 bytes. With 5000 more it would have to grow to 8192, which refuseGrowth
    // forbids, so the insertion fails for want of room.
    PolicyEditor ed;
    setText(ed, "abcdefgh");
    ed.selectSpan(2, 5, false);
    ed.refuseGrowth = true;
    const std::string big(5000, 'z');
    ASSERT_FALSE(ed.insertBytes(reinterpret_cast<const uint8_t*>(big.data()), 5000, false));
    ASSERT_EQ(ed.cursor, 5);
    // Growth is allowed again so that only the cursor and the selection left by the failure can
    // affect the typing.
    ed.refuseGrowth = false;
    press(ed, ui::kbIns);
    press(ed, key('X'));
    // The X takes the place of the f at 5. The bytes 2 to 5 that were selected must still be
    // there, and the length stays 8, as one byte went out and one came in.
    EXPECT_EQ(textOf(ed), "abcdeXgh");
    EXPECT_EQ(ed.cursor, 6);
    EXPECT_EQ(ed.length, 8);
}

TEST(Commands, LineDeletionsWithTheCursorBetweenCrAndLf) {
    // Deleting the X of CR X LF leaves the cursor between CR and LF, where
    // the line's start lies after the cursor.
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        const char* expected;
    } cases[] = {
        {"Ctrl-Q H deletes nothing", {ctrl('Q'), key('H')}, "ab\r\ncd\r\nef"},
        {"Ctrl-Y deletes up to the next line start", {ctrl('Y')}, "ab\ref"},
        {"Ctrl-Q Y deletes up to the next CR", {ctrl('Q'), key('Y')}, "ab\r\r\nef"},
    };
    for (const Case& c : cases) {
        PolicyEditor ed;
        // The X at 3 keeps the CR at 2 and the LF at 4 apart while the text is loaded. Deleting it
        // makes them one line break, with the cursor at 3 inside it and the next line starting at
        // 4.
        setText(ed, "ab\rX\ncd\r\nef");
        ed.moveCursor(3, 0);
        press(ed, ui::kbDel);
        ASSERT_EQ(textOf(ed), "ab\r\ncd\r\nef");
        ASSERT_EQ(ed.cursor, 3);
        // From the cursor at 3, Ctrl-Y removes up to the line start at 8, that is LF, c, d, CR and
        // LF. Ctrl-Q Y stops before the CR at 6 and removes only LF, c and d, so two CRs end up
        // side by side.
        for (uint16_t k : c.keys)
            press(ed, k);
        EXPECT_EQ(textOf(ed), c.expected) << c.name;
        // Start and end are unsigned, so a reversed selection would give a huge length instead of
        // a negative one.
        EXPECT_LE(ed.selectionStart, ed.selectionEnd) << c.name;
    }
}

TEST(Commands, BlockModeExtendsUntilHidden) {
    PolicyEditor ed;
    setText(ed, "abcdef");
    ed.moveCursor(1, 0);
    press(ed, ctrl('K'));
    press(ed, key('b'));
    press(ed, ui::kbRight);
    press(ed, ui::kbRight);
    EXPECT_EQ(selectionOf(ed), "bc");
    // Hiding must also end block mode. The emptied selection alone does not show that, so one more
    // Right follows: it would select a byte if the mode were still on.
    press(ed, ctrl('K'));
    press(ed, key('H'));
    EXPECT_FALSE(ed.selectionNonEmpty());
    press(ed, ui::kbRight);
    EXPECT_FALSE(ed.selectionNonEmpty());
}

TEST(Commands, UnknownCommandsPassOnAndHandledOnesAreCleared) {
    PolicyEditor ed;
    ui::Event ev = ui::Event::command(ui::cmdSave);
    ed.handleEvent(ev);
    EXPECT_EQ(ev.what, ui::evCommand);
    // A command that is passed on must still release any lock taken on its way through the
    // handler, or the depth would stay above 0.
    EXPECT_EQ(ed.lockDepth, 0);
    ev = ui::Event::command(engine::cmdToggleIndent);
    ed.handleEvent(ev);
    EXPECT_EQ(ev.what, ui::evNothing);
    EXPECT_TRUE(ed.autoIndent);
    EXPECT_EQ(press(ed, ui::kbF2).what, ui::evKeyDown) << "function keys are left for others";
    EXPECT_EQ(press(ed, ctrl('K')).what, ui::evNothing) << "a prefix is consumed";
}

TEST(Commands, PasteOfAnEmptyClipErasesTheSelection) {
    // Nothing is selected in a new editor, which makes it an empty clipboard. The paste then
    // inserts no bytes but still replaces the selected b and c.
    PolicyEditor clip;
    engine::clipboardEditor = &clip;
    PolicyEditor ed;
    setText(ed, "abcd");
    ed.selectSpan(1, 3, false);
    press(ed, ui::kbShiftIns);
    EXPECT_EQ(textOf(ed), "ad");
    engine::clipboardEditor = nullptr;
}

TEST(Commands, OffScreenCursorIsCentredAndAVisibleOneScrollsAsNeeded) {
    PolicyEditor ed(ui::Rect(0, 0, 20, 10));
    std::string t;
    for (int i = 0; i < 100; ++i)
        t += "line\r\n";
    setText(ed, t);
    ed.moveCursor(ed.moveByLines(0, 50), 0); // off the screen, no scrolling yet
    press(ed, key('z'));
    EXPECT_EQ(ed.scrollPos.y, 45) << "the typed line goes to the middle row";
    ed.moveCursor(ed.moveByLines(ed.cursor, 4), 0); // line 54, the bottom row
    press(ed, ui::kbDown);
    EXPECT_EQ(ed.scrollPos.y, 46) << "a visible cursor scrolls one line";
}

// --- the mouse, through the program's event loop -----------------------------

class WindowStandIn : public ui::Group {
public:
    using ui::Group::Group;
    std::string_view getPalette() const override { return ui::blueWindowPalette(); }
};

// Runs the mouse tests through the whole event path: a test queues events in the scripted screen,
// and run hands them through the program and the window to the editor. A test may queue and run
// again, with text, cursor, selection and scroll position carried over. The screen is declared
// before the program, which takes a reference to it and so needs it first. Event positions are
// screen cells, 2 columns and 1 row more than those of the editor.
struct Mouse : ::testing::Test {
    ui::ScriptedBackend screen{30, 12};
    ui::Program program{screen};
    WindowStandIn* window = new WindowStandIn(ui::Rect(2, 1, 22, 7));
    PolicyEditor* ed = new PolicyEditor(ui::Rect(0, 0, 20, 5)); // screen (2,1)-(22,6)

    Mouse() {
        window->options |= ui::ofSelectable;
        program.insert(window);
        window->insert(ed);
        std::string t;
        for (int i = 0; i < 12; ++i)
            t += "line" + std::to_string(i) + "\r\n";
        t += "end";
        setText(*ed, t);
    }
    void push(uint16_t what, int x, int y, uint8_t mods = 0, bool dbl = false) {
        screen.push(ui::Event::mouseEvent(what, ui::Point(x, y), ui::mbLeftButton, dbl, mods));
    }
    void release(int x, int y, uint8_t mods = 0) {
        // Not done through push, which reports the left button as down; a release comes with no
        // button.
        screen.push(ui::Event::mouseEvent(ui::evMouseUp, ui::Point(x, y), 0, false, mods));
    }
    void run() { program.run(); }
};

TEST_F(Mouse, AClickPlacesTheCursorClampedToTheLine) {
    push(ui::evMouseDown, 4, 2); // view (2, 1): line 1 column 2
    release(4, 2);
    run();
    EXPECT_EQ(ed->cursor, 9);
    EXPECT_FALSE(ed->selectionNonEmpty());
    push(ui::evMouseDown, 19, 3); // beyond the end of line 2
    release(19, 3);
    run();
    EXPECT_EQ(ed->cursor, ed->endOfLine(14));
}

// A click on any cell of a character of several code points places the
// cursor before it; the family (man, woman, girl) is 6 columns here.
TEST_F(Mouse, AClickInsideAClusterPlacesTheCursorBeforeIt) {
    ScopedUtf8Locale locale;
    setUtf8Text(*ed, "a\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
                     "b\xE0\xA4\x95\xE0\xA4\xBF"
                     "c");
    // The a takes column 0, the family 1 to 6, the b 7, ka with its sign 8 and 9, and the c 10.
    // Their bytes start at 0, 1, 19, 20 and 26, so columns 1, 4 and 6 share one cursor position,
    // as do 8 and 9.
    const struct {
        int column;
        uint16_t cursor;
    } clicks[] = {{1, 1}, {4, 1}, {6, 1}, {7, 19}, {8, 20}, {9, 20}, {10, 26}};
    for (const auto& c : clicks) {
        push(ui::evMouseDown, 2 + c.column, 1);
        release(2 + c.column, 1);
        run();
        EXPECT_EQ(ed->cursor, c.cursor) << "column " << c.column;
    }
}

TEST_F(Mouse, DraggingSelectsAndShiftClickExtendsFromTheAnchor) {
    push(ui::evMouseDown, 3, 1);
    push(ui::evMouseMove, 5, 2);
    release(5, 2);
    run();
    EXPECT_EQ(ed->selectionStart, 1);
    EXPECT_EQ(ed->selectionEnd, 10);
    push(ui::evMouseDown, 2, 4, ui::kbLeftShift);
    release(2, 4, ui::kbLeftShift);
    run();
    EXPECT_EQ(ed->selectionStart, 1);
    EXPECT_EQ(ed->selectionEnd, 21);
    EXPECT_EQ(ed->cursor, 21);
}

TEST_F(Mouse, DoubleClickSelectsLinesAndDragExtendsByLines) {
    push(ui::evMouseDown, 4, 2, 0, true);
    release(4, 2);
    run();
    EXPECT_EQ(selectionOf(*ed), "line1\r\n");
    // The cursor goes to the start of the next line, 14, because the selection takes in the line
    // break.
    EXPECT_EQ(ed->cursor, 14);
    push(ui::evMouseDown, 4, 2, 0, true);
    push(ui::evMouseMove, 3, 3);
    release(3, 3);
    run();
    EXPECT_EQ(selectionOf(*ed), "line1\r\nline2\r\n");
}

TEST_F(Mouse, HoldingBelowTheViewScrollsOneLinePerAutoRepeat) {
    push(ui::evMouseDown, 3, 1);
    // Screen row 9 is row 8 of a view that has only rows 0 to 4. The mouse does not move between
    // the repeats, so each one must scroll by itself.
    push(ui::evMouseAuto, 3, 9);
    push(ui::evMouseAuto, 3, 9);
    push(ui::evMouseAuto, 3, 9);
    release(3, 9);
    run();
    EXPECT_EQ(ed->scrollPos.y, 3);
    EXPECT_EQ(ed->selectionStart, 1);
    EXPECT_EQ(ed->cursorPos.y, 7) << "the last visible row, extended";
    push(ui::evMouseDown, 3, 3);
    // The corner lies outside the view on two sides at once. Upwards there is room, from 3 to 2,
    // but the horizontal position is already 0 and must not go below it.
    push(ui::evMouseAuto, 0, 0);
    release(0, 0);
    run();
    EXPECT_EQ(ed->scrollPos.y, 2) << "above and left: up one line";
    EXPECT_EQ(ed->scrollPos.x, 0) << "no scrolling left of column 0";
}

TEST_F(Mouse, TheWheelScrollsThreeLinesAndLeavesTheCursor) {
    ui::Event ev = ui::Event::mouseEvent(ui::evMouseWheel, ui::Point(5, 3), 0);
    ev.mouse.wheel = 1;
    screen.push(ev);
    run();
    EXPECT_EQ(ed->scrollPos.y, 3);
    EXPECT_EQ(ed->cursor, 0);
    ev.mouse.wheel = -1;
    screen.push(ev);
    // The second turn up starts at the top already and must stop at 0 instead of going to -3.
    screen.push(ev);
    run();
    EXPECT_EQ(ed->scrollPos.y, 0);
}

TEST_F(Mouse, CommandsFollowTheActiveState) {
    window->setState(ui::sfActive, true);
    // Nothing has been typed yet, so there is nothing to undo, while Find needs neither an edit
    // nor a selection.
    EXPECT_FALSE(ui::View::commandEnabled(ui::cmdUndo));
    EXPECT_TRUE(ui::View::commandEnabled(ui::cmdFind));
    screen.pushText("ab");
    run();
    EXPECT_TRUE(ui::View::commandEnabled(ui::cmdUndo));
    EXPECT_FALSE(ui::View::commandEnabled(ui::cmdCut));
    EXPECT_FALSE(ui::View::commandEnabled(ui::cmdPaste)) << "no clipboard";
    // Called directly, with no run after it: the command set must follow a change of the selection
    // at once.
    ed->selectSpan(0, 2, false);
    EXPECT_TRUE(ui::View::commandEnabled(ui::cmdCut));
    EXPECT_TRUE(ui::View::commandEnabled(ui::cmdClear));
    window->setState(ui::sfActive, false);
    for (uint16_t c : {ui::cmdUndo, ui::cmdCut, ui::cmdCopy, ui::cmdPaste, ui::cmdClear,
                       ui::cmdFind, ui::cmdReplace, ui::cmdFindNext})
        EXPECT_FALSE(ui::View::commandEnabled(c)) << c;
    // The command set belongs to the whole program and not to this fixture, so the commands turned
    // off above are enabled again for the tests that follow.
    for (uint16_t c : {ui::cmdUndo, ui::cmdCut, ui::cmdCopy, ui::cmdPaste, ui::cmdClear,
                       ui::cmdFind, ui::cmdReplace, ui::cmdFindNext})
        ui::View::enableCommand(c);
}

} // namespace

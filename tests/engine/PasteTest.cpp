// Texts pasted into the terminal (evPaste): one edit that no key command,
// auto-indent, overwrite or pending prefix touches, line breaks as Enter
// makes them, characters as the text's kind takes typed ones, taken back by
// one Undo, and all or nothing at the size limit.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace enginetest;
using engine::TextEditor;

namespace {

// Delivers a paste as the terminal layer does.
void paste(TextEditor& ed, const std::string& text, bool cut = false) {
    ui::Event ev = ui::Event::paste(text, cut);
    ed.handleEvent(ev);
    EXPECT_EQ(ev.what, ui::evNothing) << "the editor takes every paste";
}

struct PasteCase {
    const char* name;
    bool utf8;               // a UTF-8 text, else a byte text
    std::string before;      // the text
    uint16_t selFrom, selTo; // the selection, the cursor at its end
    bool autoIndent;
    bool overwrite;
    int16_t prefix;     // a pending Ctrl-Q (1) or Ctrl-K (2)
    std::string pasted; // as ui::PastedText has it
    std::string after;
};

const PasteCase pasteCases[] = {
    {"a block with auto-indent keeps its own indentation", false, "    if (x) {", 12, 12, true,
     false, 0, "\n        a();\n        b();\n    }",
     "    if (x) {\r\n        a();\r\n        b();\r\n    }"},
    {"TABs stay TABs and are not indentation", false, "\tx", 2, 2, true, false, 0, "\n\t\ty\n\tz",
     "\tx\r\n\t\ty\r\n\tz"},
    {"empty lines", false, "", 0, 0, true, false, 0, "a\n\n\nb\n", "a\r\n\r\n\r\nb\r\n"},
    {"into a text of lone CRs: CR LF as Enter makes", false, "one\rtwo", 3, 3, false, false, 0,
     "x\ny", "onex\r\ny\rtwo"},
    {"a byte text takes code page 437 bytes, drops the rest", false, "", 0, 0, false, false, 0,
     "\xc3\xbc\xe2\x94\x9c\xe2\x82\xac\xe4\xb8\xad.", "\x81\xc3."},
    {"a UTF-8 text takes UTF-8", true, "", 0, 0, false, false, 0,
     "\xc3\xbc\xe2\x94\x9c\xe2\x82\xac\xe4\xb8\xad.",
     "\xc3\xbc\xe2\x94\x9c\xe2\x82\xac\xe4\xb8\xad."},
    {"an invalid byte stands for itself", true, "ab", 1, 1, false, false, 0, "\xff\xc3",
     "a\xff\xc3"
     "b"},
    {"replaces the selection", false, "hello world", 6, 11, true, false, 0, "there\nfriend",
     "hello there\r\nfriend"},
    {"replaces a selection of lines in a UTF-8 text", true, "a\r\nb\r\nc", 3, 6, false, false, 0,
     "\xc3\xa9\n", "a\r\n\xc3\xa9\r\nc"},
    {"overwrite mode inserts", false, "abcdef", 1, 1, false, true, 0, "XY", "aXYbcdef"},
    {"a pending Ctrl-K is dropped, the text typed", false, "", 0, 0, false, false, 2, "b", "b"},
    {"a pending Ctrl-Q is dropped", false, "", 0, 0, false, false, 1, "y", "y"},
};

TEST(Paste, GoesInAsTextInOneEditThatOneUndoTakesBack) {
    for (const PasteCase& c : pasteCases) {
        SCOPED_TRACE(c.name);
        ScopedUtf8Locale locale(c.utf8);
        PolicyEditor ed;
        if (c.utf8)
            setUtf8Text(ed, c.before);
        else
            setText(ed, c.before);
        ASSERT_EQ(ed.textKind(), c.utf8 ? engine::TextKind::Utf8 : engine::TextKind::Bytes);
        ed.selectSpan(c.selFrom, c.selTo, false);
        ed.autoIndent = c.autoIndent;
        ed.overwrite = c.overwrite;
        ed.prefixState = c.prefix;
        HookRecorder hooks;

        paste(ed, c.pasted);
        EXPECT_EQ(textOf(ed), c.after);
        EXPECT_EQ(ed.prefixState, 0);
        EXPECT_FALSE(ed.selecting);
        EXPECT_FALSE(ed.selectionNonEmpty());
        EXPECT_EQ(ed.cursor, c.after.size() - (c.before.size() - c.selTo))
            << "the cursor after the pasted text";
        EXPECT_EQ(ed.extent.y,
                  static_cast<int>(std::count(c.after.begin(), c.after.end(), '\r')) + 1);
        EXPECT_TRUE(ed.modified);
        EXPECT_TRUE(hooks.calls.empty());

        ed.undoLastEdit();
        EXPECT_EQ(textOf(ed), c.before) << "one Undo takes the whole paste back";
        EXPECT_EQ(selectionOf(ed), c.before.substr(c.selFrom, c.selTo - c.selFrom));
        ed.undoLastEdit();
        EXPECT_EQ(textOf(ed), c.before);
    }
}

TEST(Paste, AtTheSizeLimitAllOrNothing) {
    ScopedUtf8Locale locale(false);
    const std::string base(engine::maxBufferSize - 100, 'x');
    struct Case {
        const char* name;
        std::string pasted;
        bool cut;
        bool fits;
    };
    const Case cases[] = {
        {"exactly what is left", std::string(100, 'a'), false, true},
        {"one byte more", std::string(101, 'a'), false, false},
        {"fifty line breaks are a hundred bytes", std::string(50, '\n'), false, true},
        {"fifty-one are too many", std::string(51, '\n'), false, false},
        {"dropped characters do not count", std::string(100, 'a') + "\xe2\x82\xac\xe4\xb8\xad",
         false, true},
        {"more than a block could ever hold", std::string(70000, 'a'), false, false},
        {"a paste the terminal layer cut", "a", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolicyEditor ed;
        setText(ed, base);
        ed.moveCursor(10, 0);
        HookRecorder hooks;
        paste(ed, c.pasted, c.cut);
        if (c.fits) {
            EXPECT_EQ(ed.length, engine::maxBufferSize);
            EXPECT_TRUE(hooks.calls.empty());
        } else {
            EXPECT_EQ(textOf(ed), base) << "nothing goes in";
            EXPECT_FALSE(ed.modified);
            EXPECT_EQ(hooks.count(engine::dcNoMemory), 1);
            EXPECT_EQ(hooks.calls.size(), 1u);
        }
    }
    // What the run before the paste held for undo does not count: the
    // paste is an edit of its own, and Undo takes back only the paste.
    PolicyEditor ed;
    setText(ed, base);
    ed.moveCursor(10, 0);
    ed.selectSpan(0, 10, false);
    ed.eraseSelection();
    HookRecorder hooks;
    paste(ed, std::string(110, 'a'));
    EXPECT_EQ(ed.length, engine::maxBufferSize);
    EXPECT_TRUE(hooks.calls.empty());
    ed.undoLastEdit();
    EXPECT_EQ(textOf(ed), base.substr(10));
    // A paste that fails keeps the record of the run before it.
    setText(ed, "abc");
    ed.moveCursor(3, 0);
    ui::Event back = ui::Event::key(0x0E08);
    ed.handleEvent(back);
    paste(ed, "x", true);
    ed.undoLastEdit();
    EXPECT_EQ(textOf(ed), "abc");
}

TEST(Paste, ScrollsToTheCursorAndIsUndoneAlone) {
    ScopedUtf8Locale locale(false);
    PolicyEditor ed(ui::Rect(0, 0, 20, 5));
    setText(ed, "start");
    ed.moveCursor(5, 0);
    // Typed text and a paste right after it: Undo takes back the paste
    // and leaves the typing.
    ui::Event key = ui::Event::key(0x1E61);
    ed.handleEvent(key);
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += "\nline";
    paste(ed, lines);
    EXPECT_EQ(ed.cursorPos.y, 30);
    EXPECT_EQ(ed.scrollPos.y, 26) << "the cursor's line is the bottom row";
    ed.undoLastEdit();
    EXPECT_EQ(textOf(ed), "starta");
    EXPECT_EQ(ed.scrollPos.y, 0);
}

} // namespace

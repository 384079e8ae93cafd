// The standard dialog function through the virtual screen: every code's
// text, title and buttons, the answers, the Find and Replace dialogs with
// their records and history lists, the file dialog, and both places of the
// replace question. Each run ends when its script does; the screen then
// keeps the last picture of the dialog.

#include "filewin/StandardEditorDialog.h"

#include "engine/EditorDialog.h"
#include "platform/host/Unicode.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DrawBuffer.h"
#include "platform/ui/HistoryList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace filewin;

namespace {

class TestProgram : public ui::Program {
public:
    explicit TestProgram(ui::Backend& b) : ui::Program(b) { initViews(); }
    ui::Group* createDesktop(const ui::Rect& r) override { return new ui::Desktop(r); }
};

struct StandardDialogTest : ::testing::Test {
    ui::ScriptedBackend screen{80, 25};
    TestProgram program{screen};

    void SetUp() override { ui::HistoryList::clearAll(); }

    // Screen row y, columns [x, x + n), of the last picture shown.
    std::string at(int x, int y, int n) const { return screen.row(y).substr(x, n); }
    bool rowHas(int y, const std::string& text) const {
        return screen.row(y).find(text) != std::string::npos;
    }
    void keys(std::initializer_list<uint16_t> codes) {
        for (uint16_t k : codes)
            screen.pushKey(k);
    }
};

// A centred message box on the 80 x 23 desktop has its origin at screen
// (20, 8): its text starts at (23, 10), its buttons on row 14.
constexpr int boxX = 20, boxY = 8;
const std::vector<std::string> okFaces = {"   OK    "};
const std::vector<std::string> questionFaces = {"   Yes   ", "   No    ", " Cancel  "};

TEST_F(StandardDialogTest, MessagesTitlesButtonsAndAnswers) {
    std::string path = "/home/user/letter.txt";
    struct Case {
        const char* name;
        uint16_t code;
        const char* title;
        std::vector<std::string> text; // rows from (23, 10)
        bool question;
    };
    const std::vector<Case> cases = {
        {"no memory",
         engine::dcNoMemory,
         " Error ",
         {"Not enough memory for this", "operation."},
         false},
        {"read failed", engine::dcReadFailed, " Error ", {"Error reading file", path + "."}, false},
        {"write failed",
         engine::dcWriteFailed,
         " Error ",
         {"Error writing file", path + "."},
         false},
        {"create failed",
         engine::dcCreateFailed,
         " Error ",
         {"Error creating file", path + "."},
         false},
        {"ask to save a named file",
         engine::dcAskSaveNamed,
         " Information ",
         {path + " has been", "modified. Save?"},
         true},
        {"ask to save an untitled file",
         engine::dcAskSaveUnnamed,
         " Information ",
         {"Save untitled file?"},
         true},
        {"not found", engine::dcNotFound, " Error ", {"Search string not found."}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(standardEditorDialog(c.code, &path), ui::cmdCancel);
        EXPECT_NE(at(boxX, boxY, 40).find(c.title), std::string::npos) << at(boxX, boxY, 40);
        for (size_t i = 0; i < c.text.size(); ++i)
            EXPECT_EQ(at(boxX + 3, boxY + 2 + static_cast<int>(i), 35).substr(0, c.text[i].size()),
                      c.text[i]);
        const auto& faces = c.question ? questionFaces : okFaces;
        const int first = c.question ? 3 : 15;
        for (size_t i = 0; i < faces.size(); ++i)
            EXPECT_EQ(at(boxX + first + 12 * static_cast<int>(i), boxY + 6, 9), faces[i]);
        // Nothing but the box's background right of the single button.
        if (!c.question) {
            EXPECT_EQ(at(boxX + first + 12, boxY + 6, 1), " ");
        }

        // Enter presses the first button; the questions also take N.
        keys({ui::kbEnter});
        EXPECT_EQ(standardEditorDialog(c.code, &path), c.question ? ui::cmdYes : ui::cmdOk);
        if (c.question) {
            screen.pushText("n");
            EXPECT_EQ(standardEditorDialog(c.code, &path), ui::cmdNo);
        }
        keys({ui::kbEsc});
        EXPECT_EQ(standardEditorDialog(c.code, &path), ui::cmdCancel);
        EXPECT_EQ(screen.queued(), 0u);
    }
    EXPECT_EQ(standardEditorDialog(77, nullptr), ui::cmdCancel);
}

TEST_F(StandardDialogTest, ChangedOnDiskQuestionIsAWarningWithYesAndNo) {
    std::string path = "/home/user/letter.txt";
    const auto code = engine::dcAskChangedOnDisk;
    EXPECT_EQ(standardEditorDialog(code, &path), ui::cmdCancel);
    EXPECT_NE(at(boxX, boxY, 40).find(" Warning "), std::string::npos) << at(boxX, boxY, 40);
    EXPECT_EQ(at(boxX + 3, boxY + 2, 30), path + " has been");
    EXPECT_EQ(at(boxX + 3, boxY + 3, 32), "changed by another program. Save");
    EXPECT_EQ(at(boxX + 3, boxY + 4, 7), "anyway?");
    const std::string buttons = at(boxX, boxY + 6, 40);
    EXPECT_NE(buttons.find("Yes"), std::string::npos) << buttons;
    EXPECT_NE(buttons.find("No"), std::string::npos) << buttons;
    EXPECT_EQ(buttons.find("Cancel"), std::string::npos) << buttons;
    screen.pushText("y");
    EXPECT_EQ(standardEditorDialog(code, &path), ui::cmdYes);
    screen.pushText("n");
    EXPECT_EQ(standardEditorDialog(code, &path), ui::cmdNo);
    // Esc answers as No does for the editor: anything but Yes writes nothing.
    keys({ui::kbEsc});
    EXPECT_EQ(standardEditorDialog(code, &path), ui::cmdCancel);
    EXPECT_EQ(screen.queued(), 0u);
}

// Cells [x, x + n) of screen row y, trailing blanks dropped.
std::vector<uint32_t> cellsAt(const ui::ScriptedBackend& screen, int x, int y, int n) {
    std::vector<uint32_t> cells;
    for (int i = 0; i < n; ++i)
        cells.push_back(screen.screen().at(x + i, y).ch);
    while (!cells.empty() && cells.back() == ' ')
        cells.pop_back();
    return cells;
}

// The cells of a text as the program's own: one code page 437 glyph a byte.
std::vector<uint32_t> programCells(std::string_view text) {
    std::vector<uint32_t> cells;
    for (char c : text)
        cells.push_back(static_cast<uint8_t>(c));
    return cells;
}

// The cells of a host name as titles and file lists show it.
std::vector<uint32_t> hostCells(std::string_view name) {
    ui::DrawBuffer b;
    const int n = b.moveHostStr(0, name, 0x07);
    std::vector<uint32_t> cells;
    for (int i = 0; i < n; ++i)
        cells.push_back(b.data()[i].ch);
    return cells;
}

// Every message about a file shows its path as the window's title does: in
// a UTF-8 locale as UTF-8, a byte that is not UTF-8 as its code page 437
// glyph; elsewhere each byte as its glyph. The message's own words stay
// code page 437 glyphs.
TEST_F(StandardDialogTest, MessagesShowTheFileNameAsAHostName) {
    struct Message {
        const char* name;
        uint16_t code;
        const char* before; // the program text before the name
        const char* after;  // and after it
    };
    const std::vector<Message> messages = {
        {"read failed", engine::dcReadFailed, "Error reading file ", "."},
        {"write failed", engine::dcWriteFailed, "Error writing file ", "."},
        {"create failed", engine::dcCreateFailed, "Error creating file ", "."},
        {"ask to save", engine::dcAskSaveNamed, "", " has been modified. Save?"},
        {"changed on disk", engine::dcAskChangedOnDisk, "",
         " has been changed by another program. Save anyway?"},
    };
    struct Name {
        const char* name;
        std::string path;
        bool utf8Locale;
        std::string shown; // the name as a UTF-8 terminal shows it
    };
    const std::vector<Name> names = {
        {"utf8 name",
         "/tmp/w/\xc3\x9c"
         "bersicht.txt",
         true,
         "/tmp/w/\xc3\x9c"
         "bersicht.txt"},
        {"wide characters", "/tmp/\xe4\xb8\xad\xe6\x96\x87.txt", true,
         "/tmp/\xe4\xb8\xad\xe6\x96\x87.txt"},
        {"byte that is not utf8", "/tmp/w/n\xf6ne.txt", true, "/tmp/w/n\xc3\xb7ne.txt"},
        {"utf8 name under LANG=C",
         "/tmp/w/\xc3\x9c"
         "bersicht.txt",
         false,
         "/tmp/w/\xe2\x94\x9c\xc2\xa3"
         "bersicht.txt"},
        {"byte that is not utf8 under LANG=C", "/tmp/w/n\xf6ne.txt", false,
         "/tmp/w/n\xc3\xb7ne.txt"},
    };
    const bool oldLocale = host::utf8Locale();
    for (const Message& m : messages) {
        for (const Name& n : names) {
            SCOPED_TRACE(std::string(m.name) + ", " + n.name);
            host::setUtf8Locale(n.utf8Locale);
            std::string path = n.path;
            EXPECT_EQ(standardEditorDialog(m.code, &path), ui::cmdCancel);
            // The text rows, joined with the space at each break.
            std::vector<uint32_t> shown;
            std::string shownText;
            for (int y = boxY + 2; y < boxY + 6; ++y) {
                std::vector<uint32_t> row = cellsAt(screen, boxX + 3, y, 35);
                if (row.empty()) continue;
                if (!shown.empty()) {
                    shown.push_back(' ');
                    shownText += ' ';
                }
                shown.insert(shown.end(), row.begin(), row.end());
                std::string text = screen.utf8Text(ui::Rect(boxX + 3, y, boxX + 38, y + 1))[0];
                shownText += text.erase(text.find_last_not_of(' ') + 1);
            }
            std::vector<uint32_t> expected = programCells(m.before);
            for (uint32_t c : hostCells(n.path))
                expected.push_back(c);
            for (uint32_t c : programCells(m.after))
                expected.push_back(c);
            EXPECT_EQ(shown, expected);
            EXPECT_EQ(shownText, m.before + n.shown + m.after);
        }
    }
    host::setUtf8Locale(oldLocale);
}

TEST_F(StandardDialogTest, MessageShowsTheFullPathHoweverLong) {
    const std::string path = "/" + std::string(150, 'p') + "/end-of-the-name.txt";
    standardEditorDialog(engine::dcWriteFailed, const_cast<std::string*>(&path));
    // The box grows as far as the text needs; its 35 text columns, read row
    // by row, hold the whole message.
    std::string joined;
    for (int y = 1; y < 24; ++y) {
        std::string r = at(boxX + 3, y, 35);
        r.erase(r.find_last_not_of(' ') + 1);
        joined += r;
    }
    EXPECT_NE(joined.find("Error writing file" + path + "."), std::string::npos) << joined;
}

TEST_F(StandardDialogTest, SaveAsUsesTheFileDialog) {
    std::string name;
    EXPECT_EQ(standardEditorDialog(engine::dcAskFileName, &name), ui::cmdCancel);
    bool title = false, label = false, ok = false, cancel = false;
    for (int y = 1; y < 24; ++y) {
        title |= rowHas(y, " Save file as ");
        label |= rowHas(y, "Name");
        ok |= rowHas(y, " OK ");
        cancel |= rowHas(y, " Cancel ");
    }
    EXPECT_TRUE(title && label && ok && cancel);
    EXPECT_TRUE(name.empty());

    const std::string chosen = "/tmp/tolmek-filewin-chosen.txt";
    screen.pushText(chosen);
    keys({ui::kbEnter});
    EXPECT_NE(standardEditorDialog(engine::dcAskFileName, &name), ui::cmdCancel);
    EXPECT_EQ(name, chosen);
    ASSERT_FALSE(ui::HistoryList::entries(saveAsHistory).empty());
    EXPECT_EQ(ui::HistoryList::entries(saveAsHistory).front(), chosen);
}

TEST_F(StandardDialogTest, FindDialogLayoutAndRecord) {
    engine::FindDialogData rec;
    rec.findText.assign("abc");
    rec.options = 0x010D; // case sensitive, plus bits the dialog does not show
    EXPECT_EQ(standardEditorDialog(engine::dcFindDialog, &rec), ui::cmdCancel);
    // Centred 38 x 12 on the desktop: origin at screen (21, 6).
    EXPECT_NE(at(21, 6, 38).find(" Find "), std::string::npos);
    EXPECT_EQ(at(23, 8, 13), " Text to find");
    EXPECT_EQ(at(25, 9, 3), "abc");
    EXPECT_EQ(at(24, 11, 19), " [X] Case sensitive");
    EXPECT_EQ(at(24, 12, 21), " [ ] Whole words only");
    EXPECT_EQ(at(35, 15, 9), "   OK    ");
    EXPECT_EQ(at(47, 15, 9), " Cancel  ");
    EXPECT_EQ(screen.screen().cursor, ui::Point(28, 9)) << "the focus starts on the line";

    // Typing replaces the selected text; Alt-W marks whole words; the other
    // bits come back as they went in.
    screen.pushText("xyz");
    keys({ui::altLetterCode('W'), ui::kbEnter});
    EXPECT_EQ(standardEditorDialog(engine::dcFindDialog, &rec), ui::cmdOk);
    EXPECT_EQ(rec.findText.str(), "xyz");
    EXPECT_EQ(rec.options, 0x010F);
    EXPECT_EQ(ui::HistoryList::entries(searchTextHistory), std::vector<std::string>{"xyz"});

    // Cancelled: nothing changes.
    screen.pushText("other");
    keys({ui::kbEsc});
    EXPECT_EQ(standardEditorDialog(engine::dcFindDialog, &rec), ui::cmdCancel);
    EXPECT_EQ(rec.findText.str(), "xyz");
    EXPECT_EQ(rec.options, 0x010F);
}

TEST_F(StandardDialogTest, ReplaceDialogLayoutRecordAndSharedHistory) {
    ui::HistoryList::add(searchTextHistory, "from find");
    engine::ReplaceDialogData rec;
    rec.findText.assign("old");
    rec.replaceText.assign("new");
    rec.options = 0x0104;
    EXPECT_EQ(standardEditorDialog(engine::dcReplaceDialog, &rec), ui::cmdCancel);
    // Centred 40 x 16: origin at screen (20, 4).
    EXPECT_NE(at(20, 4, 40).find(" Replace "), std::string::npos);
    EXPECT_EQ(at(22, 6, 13), " Text to find");
    EXPECT_EQ(at(24, 7, 3), "old");
    EXPECT_EQ(at(22, 9, 9), " New text");
    EXPECT_EQ(at(24, 10, 3), "new");
    EXPECT_EQ(at(23, 12, 19), " [ ] Case sensitive");
    EXPECT_EQ(at(23, 13, 21), " [ ] Whole words only");
    EXPECT_EQ(at(23, 14, 22), " [X] Prompt on replace");
    EXPECT_EQ(at(23, 15, 16), " [ ] Replace all");
    EXPECT_EQ(at(37, 17, 9), "   OK    ");
    EXPECT_EQ(at(48, 17, 9), " Cancel  ");

    // Down on the first line opens list 10, shared with the Find dialog;
    // Enter takes its entry. Then a new replacement text, Alt-R and OK.
    keys({ui::kbDown, ui::kbEnter, ui::kbTab});
    screen.pushText("fresh");
    keys({ui::altLetterCode('R'), ui::kbEnter});
    EXPECT_EQ(standardEditorDialog(engine::dcReplaceDialog, &rec), ui::cmdOk);
    EXPECT_EQ(rec.findText.str(), "from find");
    EXPECT_EQ(rec.replaceText.str(), "fresh");
    EXPECT_EQ(rec.options, 0x010C);
    EXPECT_EQ(ui::HistoryList::entries(replaceTextHistory), std::vector<std::string>{"fresh"});
}

TEST_F(StandardDialogTest, ReplaceQuestionAvoidsTheCursor) {
    struct Case {
        const char* name;
        int cursorRow; // screen row
        int top;       // the box's first screen row
    };
    // Desktop 80 x 23 from screen row 1: the box covers columns 20 to 59.
    const std::vector<Case> cases = {
        {"cursor at the top", 1, 15},
        {"cursor on the box's rows", 5, 15},
        {"cursor two rows below the box", 10, 15},
        {"cursor three rows below the box", 11, 2},
        {"cursor near the bottom", 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys({ui::kbTab, ui::kbEnter});
        EXPECT_EQ(standardEditorDialog(engine::dcAskReplace,
                                       engine::packScreenPosition(ui::Point(30, c.cursorRow))),
                  ui::cmdNo);
        EXPECT_EQ(at(20, c.top, 40).substr(0, 1), "\xC9");
        EXPECT_EQ(at(59, c.top, 1), "\xBB");
        EXPECT_NE(at(20, c.top, 40).find(" Information "), std::string::npos);
        EXPECT_EQ(at(23, c.top + 2, 23), "Replace this occurence?");
        EXPECT_EQ(at(20, c.top + 6, 1), "\xC8");
        EXPECT_EQ(at(23, c.top + 4, 9), "   Yes   ");
    }
}

TEST(ReplaceQuestionBounds, FollowsTheDesktop) {
    struct Case {
        const char* name;
        ui::Point desk;
        int deskTop, cursorRow;
        ui::Rect bounds;
    };
    const std::vector<Case> cases = {
        {"80 x 23, cursor low", {80, 23}, 1, 11, {20, 1, 60, 8}},
        {"80 x 23, cursor high", {80, 23}, 1, 10, {20, 14, 60, 21}},
        {"odd width rounds down", {81, 40}, 1, 30, {20, 1, 60, 8}},
        {"tall desktop, cursor high", {100, 48}, 1, 0, {30, 39, 70, 46}},
        {"desktop lower on the screen", {80, 20}, 3, 12, {20, 11, 60, 18}},
        {"narrow desktop", {30, 23}, 1, 15, {-5, 1, 35, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceQuestionBounds(c.desk, c.deskTop, c.cursorRow), c.bounds) << c.name;
}

} // namespace

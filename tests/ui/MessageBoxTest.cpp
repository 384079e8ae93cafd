// Message boxes: titles, button layouts by the option word, the text area,
// the answers, and boxes placed in a given rectangle.

#include "DialogTestSupport.h"

#include "platform/ui/Commands.h"
#include "platform/ui/DrawBuffer.h"
#include "platform/ui/MessageBox.h"

#include <vector>

using namespace ui;
using namespace uitest;

namespace {

using MessageBoxes = DialogFixture;

// A centred 40 x 9 box on the 80 x 23 desktop has its origin at (20, 8).
constexpr Point boxOrigin{20, 8};

TEST_F(MessageBoxes, TitleAndButtonsFollowTheOptionWord) {
    struct Case {
        const char* name;
        uint16_t options;
        int width; // 40: the centred box; otherwise a box of that width at (0, 0)
        const char* title;
        int firstX; // box-relative column of the first button
        std::vector<std::string> faces;
    };
    const std::vector<Case> cases = {
        {"one button", 0x0401, 40, " Error ", 15, {"   OK    "}},
        {"two buttons", mfYesButton | mfNoButton, 40, " Warning ", 9, {"   Yes   ", "   No    "}},
        {"three buttons", 0x0B02, 40, " Information ", 3, {"   Yes   ", "   No    ", " Cancel  "}},
        {"four buttons",
         0x0F03,
         60,
         " Confirm ",
         7,
         {"   Yes   ", "   No    ", "   OK    ", " Cancel  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point o = boxOrigin;
        if (c.width == 40) {
            messageBox("Text", c.options);
        } else {
            messageBoxRect(Rect(0, 0, c.width, 9), "Text", c.options);
            o = Point(0, 1);
        }
        EXPECT_NE(at(o.x, o.y, c.width).find(c.title), std::string::npos);
        int y = o.y + 9 - 3;
        for (size_t i = 0; i < c.faces.size(); ++i) {
            SCOPED_TRACE(c.faces[i]);
            int x = o.x + c.firstX + 12 * static_cast<int>(i);
            EXPECT_EQ(at(x, y, 10), c.faces[i] + "\xDC");
            EXPECT_EQ(at(x, y + 1, 10), " " + std::string(9, '\xDF'));
        }
        // Nothing but the frame's side right of the last button's gap.
        int after = o.x + c.firstX + 12 * static_cast<int>(c.faces.size());
        if (after < o.x + c.width - 1) {
            EXPECT_EQ(at(after, y, 1), " ");
        }
    }
}

TEST_F(MessageBoxes, AnswersTheButtonPressed) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        Point click;
        uint16_t expected;
    };
    // The buttons of 0x0B02 start at box columns 3, 15 and 27, row 6.
    const std::vector<Case> cases = {
        {"Enter presses the first button", {kbEnter}, {}, cmdYes},
        {"Tab then Enter presses the second", {kbTab, kbEnter}, {}, cmdNo},
        {"Alt and the hot letter", {altLetterCode('N')}, {}, cmdNo},
        {"the hot letter alone", {keyCodeOfChar('y')}, {}, cmdYes},
        {"Esc", {kbEsc}, {}, cmdCancel},
        {"a click on Cancel", {}, boxOrigin + Point(30, 6), cmdCancel},
        {"a click on No", {}, boxOrigin + Point(17, 7), cmdNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t k : c.keys)
            key(k);
        if (c.click != Point()) click(c.click);
        pushSentinel();
        EXPECT_EQ(messageBox("Save?", 0x0B02), c.expected);
        EXPECT_TRUE(onlySentinelLeft());
    }
    // Without a script the box is closed as cancelled.
    EXPECT_EQ(messageBox("Save?", 0x0401), cmdCancel);
    EXPECT_EQ(dialogsShown(), 0);
}

TEST_F(MessageBoxes, TextFillsItsAreaAndWraps) {
    messageBox("%s has been modified. Save?", "/home/user/file.txt", 0x0B02);
    // Text area: box columns 3 .. 37, rows 2 .. 5.
    EXPECT_EQ(at(boxOrigin.x + 3, boxOrigin.y + 2, 35), "/home/user/file.txt has been       ");
    EXPECT_EQ(at(boxOrigin.x + 3, boxOrigin.y + 3, 35), "modified. Save?                    ");
    EXPECT_EQ(at(boxOrigin.x + 2, boxOrigin.y + 2, 1), " ");
}

TEST_F(MessageBoxes, BoxInAGivenRectangleIsDesktopRelative) {
    // The replace question's place: (20, 1, 60, 8) on the desktop, which
    // starts on screen row 1.
    messageBoxRect(Rect(20, 1, 60, 8), "Replace this occurence?", 0x0B02);
    EXPECT_NE(at(20, 2, 40).find(" Information "), std::string::npos);
    EXPECT_EQ(at(23, 4, 23), "Replace this occurence?");
    EXPECT_EQ(at(23, 6, 10), "   Yes   \xDC");
    EXPECT_EQ(at(20, 9, 40), std::string(40, ' '));
}

TEST(FormatMessage, ReplacesTheFirstPlaceholder) {
    EXPECT_EQ(formatMessage("Error reading file %s.", "/a/b"), "Error reading file /a/b.");
    EXPECT_EQ(formatMessage("100%% of %s", "x"), "100% of x");
    EXPECT_EQ(formatMessage("%s and %s", "x"), "x and %s");
    EXPECT_EQ(formatMessage("no value", "x"), "no value");
}

TEST(FormatHostMessage, MarksEachNameAsAHostString) {
    MessageText m = formatHostMessage("%s to %s: 100%%, %s", {"a", "bc"});
    EXPECT_EQ(m.text(), "a to bc: 100%, %s");
    EXPECT_EQ(m.hostSpans(), (std::vector<HostSpan>{{0, 1}, {5, 7}}));
    EXPECT_TRUE(formatHostMessage("no %s", {""}).hostSpans().empty());
    MessageText built;
    built.program("x").host("ab").host("c").program("y");
    EXPECT_EQ(built.text(), "xabcy");
    EXPECT_EQ(built.hostSpans(), (std::vector<HostSpan>{{1, 4}}));
}

} // namespace

namespace {

// The same letter from two encodings: the program's text is code page 437
// (0x9A is its Ü, and C3 9C two glyphs), the name is UTF-8.
TEST_F(MessageBoxes, ProgramTextKeepsItsGlyphsBesideAHostName) {
    ScopedUtf8Locale utf8;
    const std::string name = "\xc3\x9c\xe4\xb8\xad";
    messageBox(formatHostMessage("\x9a %s \xc3\x9c", {name}), mfError | mfOKButton);
    DrawBuffer b;
    const int nameCells = b.moveHostStr(0, name, 0x07);
    ASSERT_EQ(nameCells, 3);
    std::vector<uint32_t> expected = {0x9A, ' '};
    for (int i = 0; i < nameCells; ++i)
        expected.push_back(b.data()[i].ch);
    for (uint32_t c : {uint32_t(' '), uint32_t(0xC3), uint32_t(0x9C)})
        expected.push_back(c);
    std::vector<uint32_t> shown;
    for (int x = 0; x < static_cast<int>(expected.size()); ++x)
        shown.push_back(screen.screen().at(boxOrigin.x + 3 + x, boxOrigin.y + 2).ch);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(screen.utf8Text(Rect(23, 10, 31, 11))[0],
              "\xc3\x9c \xc3\x9c\xe4\xb8\xad \xe2\x94\x9c\xc2\xa3");
}

TEST_F(MessageBoxes, AFileNameInTheMessageIsShownAsItsCharacters) {
    // The text area is 35 cells wide at box column 3: the name's wide
    // characters take two cells each and wrap as whole characters.
    ScopedUtf8Locale utf8;
    messageBox("Cannot open %s.", "/tmp/Grüße/中文中文中文中文中文中文中.txt",
               mfError | mfOKButton);
    const std::vector<std::string> rows =
        screen.utf8Text(Rect(boxOrigin.x + 3, boxOrigin.y + 2, boxOrigin.x + 38, boxOrigin.y + 5));
    EXPECT_EQ(rows, (std::vector<std::string>{"Cannot open                        ",
                                              "/tmp/Grüße/中文中文中文中文中文中文",
                                              "中.txt.                            "}));
}

} // namespace

// The check itself: it must see what the writer did not put on the
// emulator's screen, and leave only the cells of a character of disputed
// width alone.

#include "platform/ui/Glyphs.h"
#include "tests/vterm/EmulatorBackend.h"

#include <gtest/gtest.h>

using namespace vtermtest;

namespace {

// A small frame: coloured text, a wide character and the cursor shown.
ui::ScreenBuffer sampleFrame() {
    ui::ScreenBuffer f(20, 6);
    const char* text = "abc";
    for (int i = 0; text[i]; ++i)
        f.at(1 + i, 0) = ui::makeCell(static_cast<uint8_t>(text[i]), 0x1E);
    f.at(6, 1) = ui::makeCell(ui::glyphOfCodePoint(U'中'), 0x70);
    f.at(7, 1) = ui::makeCell(ui::wideTail, 0x70);
    for (int x = 0; x < 20; ++x)
        f.at(x, 4) = ui::makeCell(0xCD, 0x17); // a double line
    f.cursor = ui::Point(2, 3);
    f.cursorVisible = true;
    return f;
}

struct Interference {
    const char* name;
    const char* bytes;
    const char* found; // part of the difference the check must report
};

class EmulatorCheckTest : public ::testing::TestWithParam<Interference> {};

TEST_P(EmulatorCheckTest, FindsWhatTheWriterDidNotPutThere) {
    EmulatorBackend screen("xterm-256color", 20, 6);
    ASSERT_TRUE(screen.loaded()) << screen.loadError();
    const ui::ScreenBuffer frame = sampleFrame();
    screen.flush(frame);
    ASSERT_EQ(screen.differingFrames(), 0) << screen.report();
    screen.interfere(GetParam().bytes);
    // The frame again: the writer sends nothing, the check looks again.
    screen.flush(frame);
    EXPECT_EQ(screen.differingFrames(), 1) << screen.report();
    ASSERT_FALSE(screen.differences().empty());
    EXPECT_NE(screen.differences()[0].find(GetParam().found), std::string::npos) << screen.report();
}

INSTANTIATE_TEST_SUITE_P(
    Check, EmulatorCheckTest,
    ::testing::Values(
        Interference{"AnotherCharacter", "\033[1;3HX", "(2,0) want 'b'"},
        Interference{"AnotherForeground", "\033[1;2H\033[33;44ma", "(1,0) want 'a' U+0061 fg 11"},
        Interference{"AnotherBackgroundOfABlank", "\033[3;10H\033[41m \033[m", "(9,2) want ' '"},
        Interference{"AnErasedLineGlyph", "\033[5;4H\033[X", "(3,4) want '═'"},
        Interference{"HalfOfAWideCharacter", "\033[2;7Hx", "(6,1) want '中'"},
        Interference{"AWideCharacterMoved", "\033[2;7H  \033[2;8H中", "(6,1) want '中'"},
        Interference{"TheCursorElsewhere", "\033[1;1H", "cursor at (0,0), want (2,3)"},
        Interference{"TheCursorHidden", "\033[?25l", "cursor hidden"}),
    [](const ::testing::TestParamInfo<Interference>& info) { return info.param.name; });

TEST(EmulatorCheck, LeavesOnlyTheCellsOfADisputedCharacterAlone) {
    EmulatorBackend screen("xterm-256color", 20, 6);
    ASSERT_TRUE(screen.loaded()) << screen.loadError();
    // U+1FAE0 (Unicode 14) is wide for the program and one column for
    // libvterm's older table.
    ASSERT_EQ(Emulator(4, 1).drawnAs(U"\U0001FAE0").columns, 1)
        << "the emulator's width table no longer differs on U+1FAE0";
    ui::ScreenBuffer frame(20, 6);
    screen.flush(frame);
    // At the end of the row's text, so that nothing after it depends on
    // where the emulator's cursor went.
    frame.at(0, 2) = ui::makeCell('a', 0x07);
    frame.at(1, 2) = ui::makeCell(ui::glyphOfCodePoint(U'\U0001FAE0'), 0x07);
    frame.at(2, 2) = ui::makeCell(ui::wideTail, 0x07);
    screen.flush(frame);
    EXPECT_EQ(screen.differingFrames(), 0) << screen.report();
    ASSERT_EQ(screen.disputed().size(), 1u);
    EXPECT_NE(screen.disputed().begin()->find("U+1FAE0: program 2 columns, emulator 1"),
              std::string::npos)
        << screen.report();
    // Whatever shows in its two cells is its own business ...
    screen.interfere("\033[3;2HYZ");
    screen.flush(frame);
    EXPECT_EQ(screen.differingFrames(), 0) << screen.report();
    // ... but the cells beside it are checked.
    screen.interfere("\033[3;4HZ");
    screen.flush(frame);
    EXPECT_EQ(screen.differingFrames(), 1) << screen.report();
}

TEST(EmulatorCheck, ReportsSequencesTheEmulatorDoesNotKnow) {
    EmulatorBackend screen("xterm-256color", 20, 6);
    ASSERT_TRUE(screen.loaded()) << screen.loadError();
    screen.interfere("\033[7;7}");
    ASSERT_EQ(screen.emulator().unrecognised().size(), 1u);
    EXPECT_EQ(screen.emulator().unrecognised()[0], "\\e[7;7}");
}

} // namespace

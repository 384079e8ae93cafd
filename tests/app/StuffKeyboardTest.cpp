/*
 * Pins down how stuffKeyboard puts a command line into the keyboard buffer of a BiosDataArea. The
 * text goes in from the buffer's start, one character to each two-byte slot, with a CR behind it;
 * the head is set to the start and the tail to just after the CR. Keys that were waiting are
 * dropped, even for an empty text, while a refused text leaves the tail where it was. Each case
 * works on an area of its own.
 */
#include "app/StuffKeyboard.h"

#include <gtest/gtest.h>

#include <string>

using namespace app;
using Area = host::BiosDataArea;

namespace {

TEST(StuffKeyboardTest, LauncherCommandFillsThirteenSlots) {
    // Each byte gets a value that depends on its offset, so a stray write shows up: 0x1F holds
    // 0xBF.
    Area area;
    // Keys typed ahead, and scan-code bytes that must stay as they are.
    for (uint16_t o = 0x1E; o < 0x3E; ++o)
        area.setByte(o, static_cast<uint8_t>(0xA0 + o));
    // Six keys are waiting between 0x24 and 0x30; they must be gone afterwards.
    area.setWord(Area::bufferHeadOffset, 0x0024);
    area.setWord(Area::bufferTailOffset, 0x0030);

    EXPECT_EQ(stuffKeyboard("KORMALEX.EXE", area), StuffResult::stuffed);

    EXPECT_EQ(area.word(Area::bufferHeadOffset), 0x001E);
    // Twelve characters and the CR take 13 slots of two bytes: 0x1E + 26 = 0x38.
    EXPECT_EQ(area.word(Area::bufferTailOffset), 0x0038);
    const std::string text = "KORMALEX.EXE\r";
    for (size_t i = 0; i < text.size(); ++i) {
        auto o = static_cast<uint16_t>(0x1E + 2 * i);
        EXPECT_EQ(area.byte(o), static_cast<uint8_t>(text[i])) << "slot " << i;
        EXPECT_EQ(area.byte(o + 1), static_cast<uint8_t>(0xA0 + o + 1)) << "scan byte " << i;
    }
    // The slot behind the tail is untouched.
    EXPECT_EQ(area.byte(0x38), 0xA0 + 0x38);
    EXPECT_EQ(area.pendingKeys(), "KORMALEX.EXE\r");
}

TEST(StuffKeyboardTest, EmptyTextOnlyEmptiesTheBuffer) {
    Area area;
    area.setWord(Area::bufferTailOffset, 0x0024);
    area.setByte(0x1E, 'q');
    EXPECT_EQ(stuffKeyboard("", area), StuffResult::empty);
    EXPECT_EQ(area.word(Area::bufferHeadOffset), 0x001E);
    EXPECT_EQ(area.word(Area::bufferTailOffset), 0x001E);
    // Emptying only moves head and tail; the old bytes stay.
    EXPECT_EQ(area.byte(0x1E), 'q');
    EXPECT_EQ(area.pendingKeys(), "");
}

TEST(StuffKeyboardTest, TextsThatDoNotFitAreRefusedUntouched) {
    struct Case {
        const char* name;
        std::string text;
        uint16_t start;
        StuffResult result;
    };
    // The CR needs a slot too, so 14 characters take 15. The tail has to stay within 0xFF: from
    // 0xF9, two characters and the CR end at 0xFF, three would end at 0x101.
    const Case cases[] = {
        {"fourteen characters fit", std::string(14, 'a'), 0x1E, StuffResult::stuffed},
        {"fifteen do not", std::string(15, 'a'), 0x1E, StuffResult::refused},
        {"start above 0xFF", "DIR", 0x011E, StuffResult::refused},
        {"tail just at 0xFF", std::string(2, 'a'), 0xF9, StuffResult::stuffed},
        {"tail beyond 0xFF", std::string(3, 'a'), 0xF9, StuffResult::refused},
    };
    for (const Case& c : cases) {
        Area area;
        area.setWord(Area::bufferStartOffset, c.start);
        area.setWord(Area::bufferTailOffset, 0x0022);
        EXPECT_EQ(stuffKeyboard(c.text, area), c.result) << c.name;
        if (c.result == StuffResult::refused) {
            EXPECT_EQ(area.word(Area::bufferTailOffset), 0x0022) << c.name;
        }
    }
}

} // namespace

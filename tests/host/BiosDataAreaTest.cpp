/*
 * Checks an emulated BIOS data area: its state after a reset, the masking of the keyboard flags,
 * how the keyboard ring is read from head to tail, and the handing of queued keys to a terminal.
 * The first tests each build their own area and compare bytes and words at fixed offsets. The last
 * two go through the shared area behind biosData(), which handKeysToTerminal() reads without being
 * passed it, so they reset it before and after use.
 */
#include "platform/host/BiosDataArea.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

using namespace host;

namespace {

// Writes `text` and a carriage return into the buffer the way the program
// does at exit: character bytes only, head at the start, tail behind.
void queueLine(BiosDataArea& area, const std::string& text) {
    // Only low bytes are written, so the high bytes of the head and tail words must already be
    // zero, as a reset leaves them. Nothing wraps here: of the 16 two-byte slots at most 15 can be
    // used, which limits the text to 14 characters plus the carriage return.
    uint8_t s = area.byte(BiosDataArea::bufferStartOffset);
    area.setByte(BiosDataArea::bufferHeadOffset, s);
    area.setByte(BiosDataArea::bufferTailOffset, s);
    for (size_t i = 0; i < text.size(); ++i)
        area.setByte(static_cast<uint16_t>(s + 2 * i), static_cast<uint8_t>(text[i]));
    area.setByte(static_cast<uint16_t>(s + 2 * text.size()), 13);
    area.setByte(BiosDataArea::bufferTailOffset, static_cast<uint8_t>(s + 2 * text.size() + 2));
}

TEST(BiosDataAreaTest, StartsWithAnEmptyKeyboardBuffer) {
    BiosDataArea area;
    area.setByte(0x40, 0x99);
    area.reset();
    EXPECT_EQ(area.word(0x1A), 0x001E);
    EXPECT_EQ(area.word(0x1C), 0x001E);
    EXPECT_EQ(area.word(0x80), 0x001E);
    EXPECT_EQ(area.word(0x82), 0x003E);
    EXPECT_EQ(area.byte(0x80), 0x1E);
    EXPECT_EQ(area.byte(0x81), 0x00) << "words are little-endian";
    EXPECT_EQ(area.byte(0x40), 0);
    EXPECT_EQ(area.keyboardFlags(), 0);
    EXPECT_EQ(area.pendingKeys(), "");
}

TEST(BiosDataAreaTest, KeyboardFlagsTakeOnlyTheModifierBits) {
    BiosDataArea area;
    area.setByte(0x17, 0x60); // lock states above the modifiers
    area.setKeyboardFlags(0x02 | 0x04);
    EXPECT_EQ(area.keyboardFlags(), 0x66);
    // Of 0xF8 only bit 3 lies in the low four bits: 0x08 joins the kept 0x60, and the earlier 0x06
    // is replaced.
    area.setKeyboardFlags(0xF8);
    EXPECT_EQ(area.keyboardFlags(), 0x68);
    area.setKeyboardFlags(0);
    EXPECT_EQ(area.keyboardFlags(), 0x60);
}

TEST(BiosDataAreaTest, PendingKeysRunFromHeadToTail) {
    BiosDataArea area;
    queueLine(area, "KORMALEX.EXE");
    EXPECT_EQ(area.word(0x1A), 0x001E);
    // 0x1E plus two bytes for each of 13 keys (12 characters and the carriage return) is 0x38.
    EXPECT_EQ(area.word(0x1C), 0x0038);
    EXPECT_EQ(area.pendingKeys(), "KORMALEX.EXE\r");

    // A ring that wraps: head in the last slot, tail in the second.
    area.reset();
    // 0x3C + 2 reaches the end at 0x3E, so reading goes on at 0x1E and stops before 0x22.
    area.setWord(0x1A, 0x003C);
    area.setWord(0x1C, 0x0022);
    area.setByte(0x3C, 'a');
    area.setByte(0x1E, 'b');
    area.setByte(0x20, 'c');
    EXPECT_EQ(area.pendingKeys(), "abc");
}

TEST(BiosDataAreaTest, BrokenWordsGiveAtMostOnePass) {
    BiosDataArea area;
    area.setWord(0x1C, 0x001F); // odd: the head never meets it
    EXPECT_EQ(area.pendingKeys().size(), 16u);
    area.setWord(0x82, 0x0010); // end before start
    EXPECT_EQ(area.pendingKeys(), "");
    area.setWord(0x82, 0x0200); // beyond the area
    EXPECT_EQ(area.pendingKeys(), "");
    EXPECT_EQ(area.byte(0x100), 0);
    area.setByte(0x100, 1); // outside: ignored
    EXPECT_EQ(area.byte(0x100), 0);
}

TEST(BiosDataAreaTest, KeysGoToTheTerminalInputQueue) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // Raw mode keeps the carriage return from becoming a newline and lets read() return without
    // waiting for a whole line.
    struct termios raw;
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);

    biosData().reset();
    queueLine(biosData(), "KORMALEX.EXE");
    bool handed = handKeysToTerminal(slave);
    biosData().reset();
    if (!handed) {
        ::close(slave);
        ::close(master);
        GTEST_SKIP() << "the host refuses TIOCSTI";
    }
    std::string typed;
    char buffer[64];
    struct pollfd p {
        slave, POLLIN, 0
    };
    // A read may bring only some of the 13 bytes; the one-second limit keeps lost keys from
    // hanging the test.
    while (typed.size() < 13 && ::poll(&p, 1, 1000) > 0) {
        ssize_t n = ::read(slave, buffer, sizeof buffer);
        if (n <= 0) break;
        typed.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(typed, "KORMALEX.EXE\r");
    ::close(slave);
    ::close(master);
}

TEST(BiosDataAreaTest, NoTerminalIsRefusedQuietly) {
    biosData().reset();
    queueLine(biosData(), "X");
    int null = ::open("/dev/null", O_RDWR);
    EXPECT_FALSE(handKeysToTerminal(null));
    ::close(null);
    biosData().reset();
}

} // namespace

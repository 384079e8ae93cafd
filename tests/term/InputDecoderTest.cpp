// The input decoder: tables of byte sequences as each terminal family sends
// them, with the events they must become; sequences split across reads; the
// lone Esc; Alt as a prefix and as the meta bit; bracketed paste; mouse
// reports; and garbage, which must vanish whole.

#include "platform/term/InputDecoder.h"

#include "platform/host/Cp437.h"
#include "platform/term/TermCaps.h"
#include "platform/ui/Keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using term::InputDecoder;

// One event as text: "4800 s" for a key with its modifiers (s, c, a),
// "down 4,2 L" and so on for the mouse.
std::string describe(const ui::Event& ev) {
    // Large enough for the key and mouse forms. A paste is built in a std::string instead, because
    // its text has no such bound.
    char buf[64];
    std::string mods;
    if (ev.modifiers & ui::kbShift) mods += 's';
    if (ev.modifiers & ui::kbCtrlShift) mods += 'c';
    if (ev.modifiers & ui::kbAltShift) mods += 'a';
    if (ev.what == ui::evPaste) {
        // "paste [a\nb\t\xC3]": line breaks, TABs and bytes from 0x80 on
        // spelled out.
        std::string text = "paste [";
        // The bytes are read as unsigned char. With a signed char, 0xC3 would be negative, fall
        // under c < 0x20 by accident and print as FFFFFFC3 instead of C3.
        for (unsigned char c : ev.pasted->text) {
            if (c == '\n') {
                text += "\\n";
            } else if (c == '\t') {
                text += "\\t";
            } else if (c >= 0x80 || c < 0x20) {
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                text += buf;
            } else {
                text += static_cast<char>(c);
            }
        }
        // A paste returns here, so modifiers gathered above never show in its description.
        return text + (ev.pasted->cut ? "] cut" : "]");
    }
    if (ev.what == ui::evKeyDown) {
        // Scan code and character code fill exactly four hex digits, so the text below can be
        // appended at buf + 4, over the terminating null.
        std::snprintf(buf, sizeof buf, "%04X", ev.keyDown.keyCode);
        // The text, where it is not the glyph of the character code.
        const char32_t text = ev.keyDown.text;
        // A description without "U+" is a check too: the text is then either 0 or the glyph of the
        // low byte. For ü the key 0081 already implies U+00FC and nothing is added, while the euro
        // sign has no byte and reads "FE00 U+20AC".
        if (text != 0 && (ev.keyDown.keyCode == ui::kbUnicodeChar ||
                          text != host::cp437ToUnicode(ev.keyDown.charCode())))
            std::snprintf(buf + 4, sizeof buf - 4, " U+%04X", static_cast<unsigned>(text));
    } else {
        // An event kind that is not listed prints as "?", so it shows up in a failed comparison
        // instead of passing for a mouse event.
        const char* kind = ev.what == ui::evMouseDown    ? "down"
                           : ev.what == ui::evMouseUp    ? "up"
                           : ev.what == ui::evMouseMove  ? "move"
                           : ev.what == ui::evMouseWheel ? "wheel"
                                                         : "?";
        std::string buttons;
        if (ev.mouse.buttons & ui::mbLeftButton) buttons += 'L';
        if (ev.mouse.buttons & ui::mbMiddleButton) buttons += 'M';
        if (ev.mouse.buttons & ui::mbRightButton) buttons += 'R';
        // For the wheel the direction takes the place of the button letters; only the sign of the
        // count is kept.
        if (ev.what == ui::evMouseWheel) buttons = ev.mouse.wheel < 0 ? "-1" : "+1";
        std::snprintf(buf, sizeof buf, "%s %d,%d%s%s", kind, ev.mouse.where.x, ev.mouse.where.y,
                      buttons.empty() ? "" : " ", buttons.c_str());
    }
    return mods.empty() ? buf : std::string(buf) + " " + mods;
}

// Feeds `bytes` at time 0, lets every wait run out, and lists the events.
std::string decode(InputDecoder& d, const std::string& bytes) {
    // The order matters: expire() must run before the events are drained, or a lone Esc, an
    // unfinished sequence or a held meta byte would still be waiting and missing from the list.
    // Time 10000 is meant to lie beyond the decoder's waits.
    d.feed(bytes, 0);
    d.expire(10000);
    std::string all;
    ui::Event ev;
    while (d.next(ev))
        all += (all.empty() ? "" : " | ") + describe(ev);
    return all;
}

std::string decode(const std::string& bytes, InputDecoder::Options options = {}) {
    InputDecoder d(std::move(options));
    return decode(d, bytes);
}

// The input is a std::string so that it can hold a null byte: the Ctrl-Space row builds it with a
// length, since a plain "\0" literal would convert to an empty string.
struct Row {
    const char* name;
    std::string bytes;
    const char* events;
};

// Each row is decoded by a new decoder, so bytes left over from one row cannot change the next.
// EXPECT_EQ lets the remaining rows run after a failure.
void checkRows(const std::vector<Row>& rows, const InputDecoder::Options& options = {}) {
    for (const Row& r : rows)
        EXPECT_EQ(decode(r.bytes, options), r.events) << r.name;
}

// The high byte is the PC scan code and the low byte the character: "a" is 1E61, scan code 1E and
// 0x61. Ctrl-A keeps the scan code and has character 01. CR is Enter, but LF is Ctrl-J, so the two
// must not be folded together.
TEST(InputDecoder, PlainBytes) {
    checkRows({
        {"letter", "a", "1E61"},
        {"capital", "A", "1E41"},
        {"digit", "1", "0231"},
        {"space", " ", "3920"},
        {"tilde", "~", "297E"},
        {"bracket", "[", "1A5B"},
        {"enter", "\r", "1C0D"},
        {"tab", "\t", "0F09"},
        {"backspace as DEL", "\x7f", "0E08"},
        {"backspace as BS", "\x08", "0E08"},
        {"ctrl-a", "\x01", "1E01 c"},
        {"ctrl-c", "\x03", "2E03 c"},
        {"ctrl-q", "\x11", "1011 c"},
        {"ctrl-s", "\x13", "1F13 c"},
        {"ctrl-z", "\x1a", "2C1A c"},
        {"ctrl-backslash", "\x1c", "2B1C c"},
        {"ctrl-j", "\n", "240A c"},
        {"ctrl-space", std::string(1, '\0'), "0300 c"},
        {"several", "ab\r", "1E61 | 3062 | 1C0D"},
    });
}

// The modifier parameter is one more than a bit set of 1 shift, 2 alt, 4 ctrl and 8 meta. In
// "\033[1;6D" the 6 stands for 5, shift and ctrl, hence "sc"; 9 stands for 8, meta, which counts
// as Alt. Cursor keys with Ctrl or Alt have key codes of their own, while with Shift they keep the
// plain code and differ only in the modifier.
TEST(InputDecoder, XtermKeys) {
    checkRows({
        {"up", "\033[A", "4800"},
        {"down", "\033[B", "5000"},
        {"right", "\033[C", "4D00"},
        {"left", "\033[D", "4B00"},
        {"up application mode", "\033OA", "4800"},
        {"home", "\033[H", "4700"},
        {"end", "\033[F", "4F00"},
        {"home application mode", "\033OH", "4700"},
        {"end application mode", "\033OF", "4F00"},
        {"insert", "\033[2~", "5200"},
        {"delete", "\033[3~", "5300"},
        {"page up", "\033[5~", "4900"},
        {"page down", "\033[6~", "5100"},
        {"F1", "\033OP", "3B00"},
        {"F4", "\033OS", "3E00"},
        {"F5", "\033[15~", "3F00"},
        {"F6", "\033[17~", "4000"},
        {"F8", "\033[19~", "4200"},
        {"F10", "\033[21~", "4400"},
        {"shift-F1", "\033[1;2P", "5400 s"},
        {"shift-F5", "\033[15;2~", "5800 s"},
        {"shift-F10", "\033[21;2~", "5D00 s"},
        {"ctrl-F1", "\033[1;5P", "5E00 c"},
        {"ctrl-F9", "\033[20;5~", "6600 c"},
        {"alt-F1", "\033[1;3P", "6800 a"},
        {"alt-F3", "\033[1;3R", "6A00 a"},
        {"alt-F10", "\033[21;3~", "7100 a"},
        {"shift-up", "\033[1;2A", "4800 s"},
        {"shift-end", "\033[1;2F", "4F00 s"},
        {"shift-page-down", "\033[6;2~", "5100 s"},
        {"ctrl-left", "\033[1;5D", "7300 c"},
        {"ctrl-right", "\033[1;5C", "7400 c"},
        {"ctrl-home", "\033[1;5H", "7700 c"},
        {"ctrl-end", "\033[1;5F", "7500 c"},
        {"ctrl-page-up", "\033[5;5~", "8400 c"},
        {"ctrl-page-down", "\033[6;5~", "7600 c"},
        {"ctrl-shift-left", "\033[1;6D", "7300 sc"},
        {"shift-insert", "\033[2;2~", "0500 s"},
        {"shift-delete", "\033[3;2~", "0700 s"},
        {"ctrl-insert", "\033[2;5~", "0400 c"},
        {"ctrl-delete", "\033[3;5~", "0600 c"},
        {"ctrl wins over shift", "\033[3;6~", "0600 sc"},
        {"shift-tab", "\033[Z", "0F00 s"},
        {"alt-up", "\033[1;3A", "9800 a"},
        {"meta as alt", "\033[1;9D", "9B00 a"},
        {"old modified F1", "\033O2P", "5400 s"},
        {"keypad enter", "\033OM", "1C0D"},
        {"keypad digit", "\033Oq", "0231"},
        {"modifyOtherKeys ctrl-a", "\033[27;5;97~", "1E01 c"},
        {"CSI u alt-x", "\033[120;3u", "2D00 a"},
        {"CSI u ctrl-enter", "\033[13;5u", "1C0A c"},
    });
}

// Alt keys carry no character, so the low byte is 00 and "x" and "X" give the same key; "!"
// likewise gives the key of "1". The meta bit is 0x80 added to the letter: 0xF8 is 0x80 + 0x78,
// "x". But 0xE1 can also begin a three-byte UTF-8 character, so it is held until the wait runs out
// or a byte follows that cannot continue it. The literal before "b" is split because "\xe1b" would
// be read as one hex escape.
TEST(InputDecoder, AltKeys) {
    checkRows({
        {"alt-x", "\033x", "2D00 a"},
        {"alt-f", "\033f", "2100 a"},
        {"alt-e", "\033e", "1200 a"},
        {"alt-shift-x", "\033X", "2D00 a"},
        {"alt-1", "\0331", "7800 a"},
        {"alt-9", "\0339", "8000 a"},
        {"alt-0", "\0330", "8100 a"},
        {"alt-shift-1", "\033!", "7800 a"},
        {"alt-minus", "\033-", "8200 a"},
        {"alt-bracket", "\033]", "1B00 a"},
        {"alt-space", "\033 ", "0200 a"},
        {"alt-backspace", "\033\x7f", "0800 a"},
        {"alt-backspace as BS", "\033\x08", "0800 a"},
        {"alt-enter", "\033\r", "1C00 a"},
        {"alt-ctrl-a", "\033\x01", "1E00 ca"},
        {"alt-[ after the wait", "\033[", "1A00 a"},
        {"alt-O after the wait", "\033O", "1800 a"},
        {"esc prefix on a key", "\033\033[A", "9800 a"},
        {"esc prefix on an application key", "\033\033OD", "9B00 a"},
        {"meta bit x", "\xf8", "2D00 a"},
        {"meta bit a after the wait", "\xe1", "1E00 a"},
        {"meta bit a before a letter",
         "\xe1"
         "b",
         "1E00 a | 3062"},
        {"meta bit 1", "\xb1", "7800 a"},
    });
}

// Two escapes stay two Esc keys, but when a letter follows the second one, the first is an Esc key
// and the second becomes the Alt prefix of the letter.
TEST(InputDecoder, EscapeAlone) {
    checkRows({
        {"esc after the wait", "\033", "011B"},
        {"two escapes", "\033\033", "011B | 011B"},
        {"esc then esc-key", "\033\033x", "011B | 2D00 a"},
    });
    InputDecoder d;
    d.feed("\033", 100);
    // Asked at the very time the Esc arrived, the decoder reports the whole delay as still to
    // wait.
    EXPECT_EQ(d.timeoutMs(100), InputDecoder::escapeDelayMs);
    // One millisecond before the deadline nothing may come out; at the deadline itself, 100 +
    // escapeDelayMs, the Esc must. This pins the comparison to "at or after".
    d.expire(100 + InputDecoder::escapeDelayMs - 1);
    ui::Event ev;
    EXPECT_FALSE(d.next(ev));
    d.expire(100 + InputDecoder::escapeDelayMs);
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(ev.keyDown.keyCode, ui::kbEsc);
    // With nothing held back there is nothing to wait for, which is reported as -1 and not as 0.
    EXPECT_EQ(d.timeoutMs(200), -1);
}

TEST(InputDecoder, SequenceSplitAcrossReads) {
    InputDecoder d;
    ui::Event ev;
    d.feed("\033[1;", 0);
    EXPECT_FALSE(d.next(ev));
    // Once a sequence has visibly begun it gets a longer wait than a lone Esc, since its remaining
    // bytes may be delayed on a slow line.
    EXPECT_GT(d.timeoutMs(0), InputDecoder::escapeDelayMs);
    // This expire() falls inside the longer wait, so it must leave the half sequence alone for the
    // next read to complete.
    d.expire(30);
    d.feed("5A", 30);
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(describe(ev), "8D00 c");

    // No expire() runs between the two reads, so the Esc is still pending when "[B" arrives and
    // the three bytes make one Down key.
    d.feed("\033", 100);
    d.feed("[B", 110);
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(describe(ev), "5000");

    // A mouse report split inside its coordinates.
    d.feed("\033[<0;1", 200);
    // The column's digits join across the reads: "1" and "2" make column 12, row 7, which is 11,6
    // counted from zero.
    d.feed("2;7M", 205);
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(describe(ev), "down 11,6 L");

    // A UTF-8 character split between its bytes.
    d.feed("\xc3", 300);
    // C3 A4 is U+00E4, whose code page 437 byte is 84. A typed character of this kind has scan
    // code 00, hence "0084".
    d.feed("\xa4", 301);
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(describe(ev), "0084");
    EXPECT_FALSE(d.next(ev));
}

// Home and End come as numbers 1 and 4 here, where xterm sends the letters H and F; the default
// options must accept both forms.
TEST(InputDecoder, TmuxAndScreenKeys) {
    checkRows({
        {"home", "\033[1~", "4700"},
        {"end", "\033[4~", "4F00"},
        {"ctrl-home", "\033[1;5H", "7700 c"},
        {"shift-F2", "\033[1;2Q", "5500 s"},
        {"ctrl-up", "\033[1;5A", "8D00 c"},
        {"alt-page-down", "\033[6;3~", "A100 a"},
        {"shift-tab", "\033[Z", "0F00 s"},
        {"F1", "\033OP", "3B00"},
    });
}

// F1 to F5 have a second bracket before the letter, so "\033[[" must not end at that bracket as if
// it were a final byte. From F6 on the numbers are the same as xterm's.
TEST(InputDecoder, LinuxConsoleKeys) {
    checkRows({
        {"F1", "\033[[A", "3B00"},
        {"F5", "\033[[E", "3F00"},
        {"F6", "\033[17~", "4000"},
        {"shift-F1", "\033[25~", "5400 s"},
        {"shift-F8", "\033[34~", "5B00 s"},
        {"home", "\033[1~", "4700"},
        {"end", "\033[4~", "4F00"},
        {"keypad 5", "\033[G", "4C00"},
        {"up", "\033[A", "4800"},
    });
}

TEST(InputDecoder, RxvtKeys) {
    InputDecoder::Options rxvt;
    // The option is needed because the same bytes name different keys: "\033[25~" is Shift-F3 here
    // and Shift-F1 on the Linux console, "\033[34~" Shift-F10 here and Shift-F8 there. Modifiers
    // are not sent as parameters but by the final byte: "$" for Shift and "^" for Ctrl after a
    // number, or a small letter for the arrows.
    rxvt.rxvtFunctionKeys = true;
    checkRows(
        {
            {"home", "\033[7~", "4700"},
            {"end", "\033[8~", "4F00"},
            {"F1", "\033[11~", "3B00"},
            {"F4", "\033[14~", "3E00"},
            {"shift-up", "\033[a", "4800 s"},
            {"shift-left", "\033[d", "4B00 s"},
            {"ctrl-left", "\033Od", "7300 c"},
            {"ctrl-right", "\033Oc", "7400 c"},
            {"shift-insert", "\033[2$", "0500 s"},
            {"shift-delete", "\033[3$", "0700 s"},
            {"ctrl-delete", "\033[3^", "0600 c"},
            {"ctrl-home", "\033[7^", "7700 c"},
            {"ctrl-F1", "\033[11^", "5E00 c"},
            {"shift-F3", "\033[25~", "5600 s"},
            {"shift-F10", "\033[34~", "5D00 s"},
            {"alt-up", "\033\033[A", "9800 a"},
        },
        rxvt);
}

TEST(InputDecoder, TerminfoKeyStrings) {
    InputDecoder::Options options;
    // One string outside the built-in grammar, one inside it but unknown to
    // it, one that the grammar knows better (rxvt's F13 is Shift-F3 there).
    options.terminfoKeys = {{"kf1", "\033!F"}, {"kf2", "\033[99~"}, {"kf13", "\033[25~"}};
    // In the last row the decoder has matched "\033!" towards kf1 when "x" rules it out. The bytes
    // must then be read again by the ordinary rules: Esc "!" is Alt-1 and "x" is itself, so
    // nothing is lost.
    checkRows(
        {
            {"special string", "\033!F", "3B00"},
            {"grammar string", "\033[99~", "3C00"},
            {"grammar wins", "\033[25~", "5400 s"},
            {"prefix of the special string then more", "\033!x", "7800 a | 2D78"},
        },
        options);
    // Every key string of the entries in use decodes to a key.
    for (const char* name : {"xterm-256color", "tmux-256color", "screen", "linux", "rxvt"}) {
        term::TermCaps caps;
        std::string why;
        ASSERT_TRUE(term::TermCaps::load(name, caps, why)) << why;
        InputDecoder::Options o;
        // The flag has to agree with the entry being tested, since rxvt's strings are read
        // differently without it.
        o.rxvtFunctionKeys = std::string(name) == "rxvt";
        o.terminfoKeys = caps.keys;
        for (const auto& [cap, bytes] : caps.keys) {
            InputDecoder d(o);
            std::string got = decode(d, bytes);
            EXPECT_FALSE(got.empty()) << name << " " << cap;
            // decode() puts "|" between events and describe() prints none for a key, so a "|" here
            // means that one key string fell apart into several events.
            EXPECT_EQ(got.find('|'), std::string::npos) << name << " " << cap << ": " << got;
        }
    }
    // Where one string begins another, a read that ends after the shorter
    // one waits for the rest: split or whole, the bytes make the same key.
    InputDecoder::Options nested;
    nested.terminfoKeys = {{"kf1", "\033!F"}, {"kf2", "\033!FF"}};
    InputDecoder split(nested);
    // The reads end after "\033!", after kf1's whole string and after kf2's. The second stop is
    // the delicate one: reporting F1 there would leave a stray "F" behind.
    split.feed("\033!", 0);
    split.feed("F", 10);
    split.feed("F", 20);
    split.expire(1000);
    ui::Event ev;
    ASSERT_TRUE(split.next(ev));
    EXPECT_EQ(describe(ev), "3C00");
    EXPECT_FALSE(split.next(ev));
    // When the longer string never comes, the shorter one must still become F1, but not before
    // sequenceTimeoutMs has passed since its bytes were read.
    split.feed("\033!F", 2000);
    EXPECT_FALSE(split.next(ev));
    split.expire(2000 + InputDecoder::sequenceTimeoutMs);
    ASSERT_TRUE(split.next(ev));
    EXPECT_EQ(describe(ev), "3B00");
    checkRows({{"longer string", "\033!FF", "3C00"}, {"shorter string", "\033!F", "3B00"}}, nested);

    // The Linux console's Shift-Tab is Esc Tab, which would be Alt-Tab.
    term::TermCaps linux;
    std::string why;
    ASSERT_TRUE(term::TermCaps::load("linux", linux, why));
    InputDecoder::Options o;
    o.terminfoKeys = linux.keys;
    EXPECT_EQ(decode("\033\t", o), "0F00 s");
}

// A character with a code page 437 byte becomes that byte with scan code 00; another becomes FE00
// with its code point as text. The smiley has a glyph at byte 01, but that would read as a control
// character, so it takes the second form. In the broken sequence C3 is not continued by "a" and
// falls back to the meta bit: C3 without 0x80 is "C", so Alt-C comes first and then "a".
TEST(InputDecoder, TypedUtf8Characters) {
    checkRows({
        {"u umlaut", "\xc3\xbc", "0081"},
        {"e acute", "\xc3\xa9", "0082"},
        {"sharp s", "\xc3\x9f", "00E1"},
        {"box drawing", "\xe2\x95\x94", "00C9"},
        {"euro has no byte", "\xe2\x82\xac", "FE00 U+20AC"},
        {"smiley stays no control", "\xe2\x98\xba", "FE00 U+263A"},
        {"wide character", "\xe4\xb8\xad", "FE00 U+4E2D"},
        {"emoji", "\xf0\x9f\x98\x80", "FE00 U+1F600"},
        {"combining mark", "\xcc\x81", "FE00 U+0301"},
        {"c1 control is no character", "\xc2\x85", ""},
        {"alt and a character", "\033\xc3\xa4", "0084 a"},
        {"alt and a character without a byte", "\033\xe2\x82\xac", ""},
        {"reported by its code", "\033[8364u", "FE00 U+20AC"},
        {"reported by its code with ctrl", "\033[8364;5u", ""},
        {"broken sequence",
         "\xc3"
         "a",
         "2E00 a | 1E61"},
    });
    InputDecoder::Options latin;
    // With UTF-8 off, E1 neither starts a character nor stands for Alt: each high byte is one
    // typed character.
    latin.utf8 = false;
    checkRows({{"bytes as typed", "\xe1\x81", "00E1 | 0081"}}, latin);
}

// The text is what an editor would insert, so it is 0 for Enter, cursor keys and anything typed
// with Ctrl or Alt, even where the key code has a character in its low byte, as Enter's 1C0D does.
TEST(InputDecoder, TypedCharactersCarryTheirText) {
    struct Case {
        const char* name;
        std::string bytes;
        char32_t text;
    };
    InputDecoder::Options latin;
    latin.utf8 = false;
    const Case cases[] = {
        {"letter", "a", U'a'},
        {"space", " ", U' '},
        {"utf8 with a byte", "\xc3\xbc", U'\u00FC'},
        {"utf8 without a byte", "\xe2\x82\xac", U'\u20AC'},
        {"ctrl letter", "\x01", 0},
        {"alt letter", "\033a", 0},
        {"alt and utf8", "\033\xc3\xa4", 0},
        {"enter", "\r", 0},
        {"key", "\033[A", 0},
    };
    for (const Case& c : cases) {
        InputDecoder d;
        d.feed(c.bytes, 0);
        d.expire(10000);
        ui::Event ev;
        // ASSERT stops the test here, because the event's fields mean nothing when next() has
        // delivered none.
        ASSERT_TRUE(d.next(ev)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(ev.keyDown.text), static_cast<uint32_t>(c.text)) << c.name;
    }
    // Outside UTF-8 a byte stands for its code page 437 glyph.
    InputDecoder d(latin);
    // No expire() follows: the byte must come out at once, since outside UTF-8 there are no
    // continuation bytes to wait for. In code page 437, E1 is the sharp s, U+00DF.
    d.feed("\xe1", 0);
    ui::Event ev;
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(static_cast<uint32_t>(ev.keyDown.text), 0xDFu);
}

TEST(InputDecoder, MouseReports) {
    // Builds the older report, one byte per value: the button plus 32, and each coordinate plus 32
    // plus 1, as reports count from one. x10(0, 4, 2) ends in the bytes 32, 37 and 35.
    auto x10 = [](int b, int x, int y) {
        return std::string("\033[M") + static_cast<char>(32 + b) + static_cast<char>(33 + x) +
               static_cast<char>(33 + y);
    };
    // The button number is a sum: the low two bits are the button, with 3 for none, then 4 shift,
    // 8 alt, 16 ctrl, 32 motion and 64 wheel. So 35 is motion with no button held and 65 the wheel
    // turned down. An SGR release names its button and ends in "m"; the older release sends 3, so
    // its event has no button letter.
    checkRows({
        {"sgr press", "\033[<0;5;3M", "down 4,2 L"},
        {"sgr release", "\033[<0;5;3m", "up 4,2 L"},
        {"sgr drag", "\033[<32;6;3M", "move 5,2 L"},
        {"sgr right press", "\033[<2;1;1M", "down 0,0 R"},
        {"sgr middle press", "\033[<1;1;1M", "down 0,0 M"},
        {"sgr shift click", "\033[<4;10;2M", "down 9,1 L s"},
        {"sgr ctrl click", "\033[<16;10;2M", "down 9,1 L c"},
        {"sgr alt click", "\033[<8;10;2M", "down 9,1 L a"},
        {"sgr wheel up", "\033[<64;5;3M", "wheel 4,2 -1"},
        {"sgr wheel down", "\033[<65;5;3M", "wheel 4,2 +1"},
        {"sgr large coordinates", "\033[<0;300;200M", "down 299,199 L"},
        {"sgr motion without button", "\033[<35;2;2M", "move 1,1"},
        {"x10 press", x10(0, 4, 2), "down 4,2 L"},
        {"x10 release", x10(3, 4, 2), "up 4,2"},
        {"x10 wheel", x10(65, 0, 0), "wheel 0,0 +1"},
        {"urxvt press", "\033[32;5;3M", "down 4,2 L"},
        {"horizontal wheel dropped", "\033[<66;5;3M", ""},
    });
}

TEST(InputDecoder, BracketedPaste) {
    // CR LF, a lone CR and a lone LF each make one line break: "\r\n\r\n\n\r\r" is five. Where an
    // escape sequence is pasted only its Esc byte is dropped, so "[A" remains as text and no key
    // is made of it.
    checkRows({
        {"text and line ends", "\033[200~ab\r\ncd\re\nf\033[201~", "paste [ab\\ncd\\ne\\nf]"},
        {"empty lines kept", "\033[200~a\r\n\r\n\n\r\rb\033[201~", "paste [a\\n\\n\\n\\n\\nb]"},
        {"tab kept, controls dropped",
         "\033[200~a\tb\x01\x1b"
         "c\x7f\033[201~",
         "paste [a\\tbc]"},
        {"keys again after the paste", "\033[200~x\033[201~\033[A", "paste [x] | 4800"},
        {"keys before the paste", "q\033[200~x\033[201~", "1071 | paste [x]"},
        {"utf8 in a paste", "\033[200~\xc3\xbc\xe4\xb8\xad\033[201~",
         "paste [\\xC3\\xBC\\xE4\\xB8\\xAD]"},
        {"invalid bytes stand for themselves", "\033[200~a\xff\xc3(\033[201~",
         "paste [a\\xFF\\xC3(]"},
        {"c1 controls dropped", "\033[200~a\xc2\x85z\033[201~", "paste [az]"},
        {"escape sequences are text", "\033[200~\033[A\033[201~", "paste [[A]"},
        {"control keys are text",
         "\033[200~\x0b"
         "b\x11y\033[201~",
         "paste [by]"},
        {"an empty paste is nothing", "\033[200~\033[201~", ""},
    });
    // Bytes 128-255 of a locale that is not UTF-8 are code page 437
    // characters: the paste holds them as UTF-8.
    InputDecoder::Options bytes;
    bytes.utf8 = false;
    // 81 is ü, in UTF-8 C3 BC, and C3 is a line drawing character, E2 94 9C. Were the input taken
    // for UTF-8, both bytes would be invalid and kept as they are.
    checkRows(
        {{"code page bytes", "\033[200~\x81\xc3\033[201~", "paste [\\xC3\\xBC\\xE2\\x94\\x9C]"}},
        bytes);
    // CR and LF split between reads still make one line break, a character
    // split between reads is one character, and the end marker may be split
    // too; nothing comes out before the end.
    InputDecoder d;
    d.feed("\033[200~a\r", 0);
    d.feed("\nb\xc3", 1);
    d.feed("\xbc\033[20", 2);
    // Only "\033[20" of the end marker has arrived, so the paste is still open and these bytes may
    // not be taken for text yet.
    EXPECT_TRUE(d.isPasting());
    ui::Event ev;
    EXPECT_FALSE(d.next(ev)) << "the paste comes out whole";
    d.feed("1~", 3);
    EXPECT_FALSE(d.isPasting());
    // Feeding an empty string adds no input; the call is used to drain and describe what is
    // queued.
    EXPECT_EQ(decode(d, ""), "paste [a\\nb\\xC3\\xBC]");
    // A paste whose end marker never comes ends when the input goes quiet,
    // with what came.
    InputDecoder lost;
    lost.feed("\033[200~z", 0);
    // The idle limit is inclusive: exactly pasteIdleMs after the last input the paste ends.
    lost.expire(InputDecoder::pasteIdleMs);
    EXPECT_FALSE(lost.isPasting());
    EXPECT_EQ(decode(lost, ""), "paste [z]");
    // A paste longer than the decoder keeps is marked cut, its beginning kept.
    InputDecoder big;
    // "yz" is what exceeds the limit. The end marker behind it must still be recognised although
    // text is already being discarded, or the paste would stay open and swallow the keys that
    // follow.
    big.feed("\033[200~" + std::string(InputDecoder::maxPasteBytes, 'x') + "yz\033[201~", 0);
    ASSERT_TRUE(big.next(ev));
    ASSERT_EQ(ev.what, ui::evPaste);
    EXPECT_TRUE(ev.pasted->cut);
    EXPECT_EQ(ev.pasted->text, std::string(InputDecoder::maxPasteBytes, 'x'));
}

// Awaited cursor position reports are answers, taken in order, not keys;
// the same bytes of row 1 are still a modified F3, and reports beyond the
// awaited number are keys again.
TEST(InputDecoder, AwaitedCursorReportsAreNoKeys) {
    InputDecoder d;
    d.awaitCursorReports(2, 2);
    // The report for row 2 is taken silently, while the one for row 1 has the bytes of Alt-F3 and
    // comes out as that key.
    EXPECT_EQ(decode(d, "\033[2;3R\033[1;3R"), "6A00 a");
    EXPECT_EQ(decode(d, "x\033[2;7R\033[2;5R"), "2D78 | 6000 c") << "two answers taken, then keys";
    int column = 0;
    // Columns are handed over as the terminal sent them, counted from one, unlike mouse positions.
    // The answers 3 and 7 are queued across two feeds, and a third request fails instead of
    // repeating the last.
    ASSERT_TRUE(d.takeCursorReport(column));
    EXPECT_EQ(column, 3);
    ASSERT_TRUE(d.takeCursorReport(column));
    EXPECT_EQ(column, 7);
    EXPECT_FALSE(d.takeCursorReport(column));
}

TEST(InputDecoder, GarbageIsDroppedWhole) {
    std::string longParams = "\033[" + std::string(100, '1') + "x";
    // The "a" after a bad sequence shows that decoding resumes at the very next byte: a missing
    // 1E61 means too much was dropped, an extra event too little. A control byte inside a sequence
    // ends it and still counts as a key. An unfinished sequence vanishes when its wait runs out,
    // unlike a bare "\033[", which becomes Alt-[.
    checkRows({
        {"unknown final", "\033[1;2;3;4Xa", "1E61"},
        {"unknown number", "\033[99~a", "1E61"},
        {"private reply", "\033[?1;2ca", "1E61"},
        {"sgr mouse with two numbers", "\033[<0;5Ma", "1E61"},
        {"focus report", "\033[Ia", "1E61"},
        {"broken by a control byte", "\033[12\x01", "1E01 c"},
        {"incomplete at the end", "\033[1;5", ""},
        {"incomplete mouse", "\033[<0;5;", ""},
        {"incomplete x10 mouse", "\033[M !", ""},
        {"overlong", longParams + "a", "1E61"},
        {"linux console unknown", "\033[[Za", "1E61"},
        {"ss3 unknown", "\033O~a", "1E61"},
    });
}

} // namespace

/*
 * Checks how text is packed for the terminal's clipboard, from the base64 encoding through the
 * finished escape sequence to the decision whether to send it at all.
 */
#include "platform/term/Osc52.h"

#include <gtest/gtest.h>

namespace {

TEST(Osc52, Base64OfTheStandardsVectorsAndOfHighBytes) {
    // RFC 4648's test vectors cover every padding case.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xC3\xA9\n\xFF", "w6kK/w=="},
    };
    for (const auto& [bytes, encoded] : cases)
        EXPECT_EQ(term::base64(bytes), encoded) << bytes;
}

TEST(Osc52, TheSequenceSetsTheClipboardSelection) {
    // The three bytes 68 C3 A9 fill one base64 group, so no padding appears.
    EXPECT_EQ(term::osc52Sequence("h\xC3\xA9"), "\033]52;c;aMOp\a");
}

TEST(Osc52, TheSettingDecidesBeforeTheTerminalsEntry) {
    struct Case {
        const char* setting;
        bool entryHasMs;
        bool wanted;
    };
    // "osc52" wins over an entry without Ms and "off" over one with it. The name must match
    // exactly: capitals or a trailing space do not switch it on.
    const Case cases[] = {
        {nullptr, false, false}, {nullptr, true, true},    {"osc52", false, true},
        {"off", true, false},    {"", true, true},         {"OSC52", false, false},
        {"on", false, false},    {"osc52 ", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(term::osc52Wanted(c.setting, c.entryHasMs), c.wanted)
            << (c.setting ? c.setting : "(unset)") << " Ms=" << c.entryHasMs;
}

} // namespace

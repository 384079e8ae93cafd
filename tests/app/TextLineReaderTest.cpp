#include "app/TextLineReader.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace app;

namespace {

struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

std::vector<std::string> readAll(const TempDir& dir, const std::string& text, size_t maxLength) {
    dir.write("t", text);
    host::File file;
    EXPECT_TRUE(file.openReadOnly(dir.path("t")));
    TextLineReader reader(file, maxLength);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line))
        lines.push_back(line);
    EXPECT_FALSE(reader.failed());
    return lines;
}

TEST(TextLineReaderTest, LinesAsATextChannelReadsThem) {
    const std::string longLine(9000, 'z'); // longer than one block
    const Case cases[] = {
        {"empty file", "", {}},
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"no end on the last line", "a\r\nb", {"a", "b"}},
        {"lone cr", "a\rb\r", {"a", "b"}},
        {"only one lf skipped", "a\r\n\nb", {"a", "\nb"}},
        {"lf is ordinary", "a\nb\n", {"a\nb\n"}},
        {"cr cr lf", "a\r\r\n", {"a", ""}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"ctrl-z ends the file",
         "a\r\nb\x1A"
         "c\r\nd",
         {"a", "b"}},
        {"ctrl-z right after a line end",
         "a\r\n\x1A"
         "b",
         {"a"}},
        {"cut at the limit", "abcdefgh\r\nxy", {"abcde", "xy"}},
        {"cut line with ctrl-z in its rest", "abcdefgh\x1Azz", {"abcde"}},
        {"line across blocks", longLine + "\r\nend", {longLine.substr(0, 5), "end"}},
    };
    TempDir dir;
    for (const Case& c : cases)
        EXPECT_EQ(readAll(dir, c.text, 5), c.lines) << c.name;
}

TEST(TextLineReaderTest, ReadFailureIsReported) {
    TempDir dir;
    host::File file;
    ASSERT_TRUE(file.openReadOnly(dir.path()));
    TextLineReader reader(file, 80);
    std::string line;
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.error(), EISDIR);
}

} // namespace

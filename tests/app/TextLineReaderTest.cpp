/*
 * Checks how TextLineReader splits a file into lines. The style of line end is settled first, over
 * the bytes that may be read: a CR anywhere makes it a CR text, in which LF is ordinary except
 * right after a CR, and without one LF ends the lines. Reading then stops at Ctrl-Z, at the byte
 * limit or at a failure. Most cases go through readAll, which writes a real file and collects its
 * lines.
 */
#include "app/TextLineReader.h"

#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace app;

namespace {

struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// Reads every line of `text` as a file, its line ends found as the printer
// finds them, up to `limit` bytes (all of them when negative).
std::vector<std::string> readAll(const TempDir& dir, const std::string& text, size_t maxLength,
                                 long limit = -1) {
    dir.write("t", text);
    int fd = ::open(dir.path("t").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const uint64_t bytes = limit < 0 ? text.size() : static_cast<uint64_t>(limit);
    LineEnds ends = LineEnds::cr;
    int error = 0;
    // Works on the same descriptor as the reader, with no seek in between, so it must not use up
    // what the reader is to read.
    EXPECT_TRUE(TextLineReader::lineEndsOf(fd, bytes, ends, error));
    TextLineReader reader(fd, bytes, maxLength, ends);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line))
        lines.push_back(line);
    // readLine answers false both at the end and on an error; only failed() tells them apart.
    EXPECT_FALSE(reader.failed());
    ::close(fd);
    return lines;
}

TEST(TextLineReaderTest, LinesAsATextChannelReadsThem) {
    const std::string longLine(9000, 'z'); // longer than one block
    // All rows run with a maximum length of 5. The rest of a longer line is dropped, not carried
    // over: "abcdefgh" gives "abcde" and the next line is "xy". A CR takes at most one LF with it,
    // so in "a\r\n\nb" the second LF starts the next line. The CR behind 9000 letters still
    // counts, which leaves "a\nb\nz" as the first five bytes.
    const Case cases[] = {
        {"empty file", "", {}},
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"no end on the last line", "a\r\nb", {"a", "b"}},
        {"lone cr", "a\rb\r", {"a", "b"}},
        {"only one lf skipped", "a\r\n\nb", {"a", "\nb"}},
        {"lf is ordinary in a cr text", "a\nb\n\r", {"a\nb\n"}},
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
        {"a cr far on makes lf ordinary", "a\nb\n" + longLine + "\r", {"a\nb\nz"}},
        // Without any CR, an LF ends a line.
        {"lf text", "a\nb\n", {"a", "b"}},
        {"lf text without an end on the last line", "a\n\nb", {"a", "", "b"}},
        {"lf text cut at the limit", "abcdefgh\nxy\n", {"abcde", "xy"}},
        {"lf text with ctrl-z",
         "a\nb\x1A"
         "c\n",
         {"a", "b"}},
    };
    TempDir dir;
    for (const Case& c : cases)
        EXPECT_EQ(readAll(dir, c.text, 5), c.lines) << c.name;
}

TEST(TextLineReaderTest, NothingBeyondTheLimitIsRead) {
    TempDir dir;
    // The CR beyond the limit does not count: what is read is an LF text.
    EXPECT_EQ(readAll(dir, "one\ntwo\nthree\r\n", 80, 8), (std::vector<std::string>{"one", "two"}));
    // With a limit of 0 there is no line at all, not one empty line.
    EXPECT_EQ(readAll(dir, "one\r\ntwo\r\n", 80, 0), (std::vector<std::string>{}));
}

TEST(TextLineReaderTest, ReadFailureIsReported) {
    TempDir dir;
    // A directory can be opened for reading, but read() on it fails with EISDIR, which gives a
    // dependable read error.
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TextLineReader reader(fd, 100, 80);
    std::string line;
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.error(), EISDIR);
    ::close(fd);
}

} // namespace

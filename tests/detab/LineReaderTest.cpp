#include "LineReader.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// An anonymous file holding the given bytes, positioned at its start.
int fileWith(std::string_view bytes) {
    int fd = memfd_create("lines", 0);
    if (fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()))
        lseek(fd, 0, SEEK_SET);
    return fd;
}

struct Outcome {
    std::vector<std::string> lines;
    LineReader::Result last;
};

Outcome readAll(std::string_view bytes, size_t maxLength, size_t capacity) {
    int fd = fileWith(bytes);
    Outcome outcome;
    {
        LineReader reader(fd, maxLength, capacity);
        std::string_view line;
        while ((outcome.last = reader.next(line)) == LineReader::Result::Line)
            outcome.lines.emplace_back(line);
    }
    close(fd);
    return outcome;
}

using Lines = std::vector<std::string>;
constexpr LineReader::Result end = LineReader::Result::End;
constexpr LineReader::Result tooLong = LineReader::Result::TooLong;

struct Row {
    const char* name;
    std::string input;
    Lines lines;
    LineReader::Result last;
};

// Lines of at most 8 bytes, so that a 10-byte buffer splits almost every
// line and line end across refills.
const Row rows[] = {
    {"empty", "", {}, end},
    {"crLf", "ab\r\ncd\r\n", {"ab", "cd"}, end},
    {"lastLineWithoutCr", "ab\r\ncd", {"ab", "cd"}, end},
    {"loneCr", "ab\rcd\r", {"ab", "cd"}, end},
    {"loneLfIsText", "a\nb\r\n\n", {"a\nb", "\n"}, end},
    {"crCrLf", "a\r\r\nb", {"a", "", "b"}, end},
    {"emptyLines", "\r\n\r\n", {"", ""}, end},
    {"ctrlZEndsTheData", std::string("ab\r\ncd\x1a") + "ef\r\n", {"ab", "cd"}, end},
    {"ctrlZFirst", std::string("\x1a") + "ab", {}, end},
    {"ctrlZAfterCr", std::string("ab\r\x1a\n"), {"ab"}, end},
    {"nulIsText", std::string("a\0b", 3), {std::string("a\0b", 3)}, end},
    {"longestLine", "12345678\r\n12345678", {"12345678", "12345678"}, end},
    {"lineTooLong", "1\r\n123456789\r\n", {"1"}, tooLong},
    {"lastLineTooLong", "123456789", {}, tooLong},
    {"manyLines",
     "a\r\nbb\r\nccc\r\ndddd\r\neeeee\r\nffffff\r\n",
     {"a", "bb", "ccc", "dddd", "eeeee", "ffffff"},
     end},
};

TEST(LineReader, tableWithASmallBuffer) {
    for (const Row& row : rows) {
        for (size_t capacity : {10, 11, 13, 64}) {
            Outcome outcome = readAll(row.input, 8, capacity);
            EXPECT_EQ(outcome.lines, row.lines) << row.name << " capacity " << capacity;
            EXPECT_EQ(outcome.last, row.last) << row.name << " capacity " << capacity;
        }
    }
}

TEST(LineReader, fullSizeLimit) {
    std::string longest(maxLineLength, 'x');
    Outcome fits = readAll(longest + "\r\n" + longest, maxLineLength, 256 * 1024);
    EXPECT_EQ(fits.lines, (Lines{longest, longest}));
    EXPECT_EQ(fits.last, end);
    Outcome over = readAll(longest + "x\r\n", maxLineLength, 256 * 1024);
    EXPECT_EQ(over.lines, Lines{});
    EXPECT_EQ(over.last, tooLong);
}

TEST(LineReader, secondPassReadsExactlyTheDataTheFirstPassFound) {
    for (size_t capacity : {10, 64}) {
        SCOPED_TRACE(capacity);
        int fd = fileWith(std::string("ab\r\ncd\r\nef\x1agh\r\n"));
        uint64_t length = 0;
        {
            LineReader first(fd, 8, capacity);
            std::string_view line;
            while (first.next(line) == LineReader::Result::Line) {
            }
            length = first.dataRead();
        }
        EXPECT_EQ(length, 10u);
        // A limit shorter than the data stops the lines there, whatever follows.
        lseek(fd, 0, SEEK_SET);
        LineReader second(fd, 8, capacity);
        second.setDataLength(5);
        std::string_view line;
        ASSERT_EQ(second.next(line), LineReader::Result::Line);
        EXPECT_EQ(line, "ab");
        ASSERT_EQ(second.next(line), LineReader::Result::Line);
        EXPECT_EQ(line, "c");
        EXPECT_EQ(second.next(line), LineReader::Result::End);
        close(fd);
    }
}

TEST(LineReader, readErrorIsReported) {
    LineReader reader(-1);
    std::string_view line;
    EXPECT_EQ(reader.next(line), LineReader::Result::ReadError);
    EXPECT_EQ(reader.error(), EBADF);
}

} // namespace

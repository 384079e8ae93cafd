/*
 * Runs TabExpandingWriter on descriptors and compares the bytes that arrive with text built by
 * hand or by a simple per-character expansion. In the tests that check content, lines go in
 * through writeLine, flush pushes out what is still held back, and contentOf then reads the
 * in-memory file from its start. The flush has to come before contentOf, because an Ok from
 * writeLine does not mean that the bytes have reached the descriptor.
 */
#include "TabExpandingWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Rewinds first, because writing through the same descriptor left the offset at the end. A read
// error ends the loop just as the end of file does.
std::string contentOf(int fd) {
    std::string text;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

const std::string eight(8, ' ');

TEST(TabExpandingWriter, eachTabBecomesEightSpaces) {
    struct Row {
        const char* name;
        LineEnd lineEnd;
        std::string line;
        std::string written;
    };
    // A TAB is always eight spaces, not a jump to the next tab stop: after "1234567" a stop would
    // need one space, yet eight are expected. The strings with a NUL pass their length, since it
    // would otherwise end them.
    const Row rows[] = {
        {"noTab", LineEnd::Cr, "abc", "abc\r\n"},
        {"empty", LineEnd::Cr, "", "\r\n"},
        {"between", LineEnd::Cr, "a\tb", "a" + eight + "b\r\n"},
        {"twoTabs", LineEnd::Cr, "\t\t", eight + eight + "\r\n"},
        {"columnDoesNotMatter", LineEnd::Cr, "1234567\t12\t",
         "1234567" + eight + "12" + eight + "\r\n"},
        {"otherBytesStay", LineEnd::Cr, std::string("\0\r\n\x1a", 4),
         std::string("\0\r\n\x1a\r\n", 6)},
        {"lfText", LineEnd::Lf, "a\tb", "a" + eight + "b\n"},
        {"lfEmpty", LineEnd::Lf, "", "\n"},
    };
    for (const Row& row : rows) {
        int fd = memfd_create("out", 0);
        TabExpandingWriter writer(fd, row.lineEnd);
        EXPECT_EQ(writer.writeLine(row.line), TabExpandingWriter::Result::Ok) << row.name;
        EXPECT_EQ(writer.flush(), TabExpandingWriter::Result::Ok);
        EXPECT_EQ(contentOf(fd), row.written) << row.name;
        close(fd);
    }
}

TEST(TabExpandingWriter, lineGrowingBeyondTheLimitIsNotWritten) {
    int fd = memfd_create("out", 0);
    TabExpandingWriter writer(fd, LineEnd::Cr, 10, 44);
    EXPECT_EQ(writer.writeLine("12\t"), TabExpandingWriter::Result::Ok); // exactly 10
    // The limit applies to the expanded line without its line end: "12" and a TAB make 2 + 8 = 10
    // and pass, while "123" and a TAB make 11.
    EXPECT_EQ(writer.writeLine("123\t"), TabExpandingWriter::Result::TooLong);
    EXPECT_EQ(writer.writeLine("\t\t"), TabExpandingWriter::Result::TooLong);
    EXPECT_EQ(writer.writeLine("12345678901"), TabExpandingWriter::Result::TooLong);
    EXPECT_EQ(writer.writeLine("x"), TabExpandingWriter::Result::Ok);
    EXPECT_EQ(writer.flush(), TabExpandingWriter::Result::Ok);
    // A refused line leaves nothing behind, not even a line end, and the writer goes on with the
    // next one.
    EXPECT_EQ(contentOf(fd), "12" + eight + "\r\nx\r\n");
    close(fd);
}

TEST(TabExpandingWriter, smallBufferFlushesBetweenLines) {
    for (LineEnd lineEnd : {LineEnd::Cr, LineEnd::Lf}) {
        SCOPED_TRACE(lineEnd == LineEnd::Cr ? "CR" : "LF");
        int fd = memfd_create("out", 0);
        // The longest lines exactly reach the limit of 11: for i = 5, "aa", a TAB and "5" make 2 +
        // 8 + 1.
        TabExpandingWriter writer(fd, lineEnd, 11, 45);
        std::string expected;
        for (int i = 0; i < 50; ++i) {
            std::string line =
                std::string(i % 3, 'a') + (i % 2 ? "\t" : "") + std::to_string(i % 10);
            ASSERT_EQ(writer.writeLine(line), TabExpandingWriter::Result::Ok);
            expected += std::string(i % 3, 'a') + (i % 2 ? eight : "") + std::to_string(i % 10) +
                        (lineEnd == LineEnd::Cr ? "\r\n" : "\n");
        }
        EXPECT_EQ(writer.flush(), TabExpandingWriter::Result::Ok);
        EXPECT_EQ(contentOf(fd), expected);
        close(fd);
    }
}

// Expands a line the plain way, for comparison.
std::string expandedPlainly(const std::string& line) {
    std::string out;
    for (char c : line)
        out += c == '\t' ? eight : std::string(1, c);
    return out;
}

TEST(TabExpandingWriter, longLinesMatchThePlainExpansionAtEveryTabPosition) {
    // Lines long enough for the block-wise path, with TABs single, in runs
    // and at block edges; some grow just beyond the limit of 300.
    std::mt19937 random(1234);
    int fd = memfd_create("out", 0);
    TabExpandingWriter writer(fd, LineEnd::Cr, 300, 4096);
    std::string expected;
    int tooLong = 0;
    for (int i = 0; i < 2000; ++i) {
        // At most 300 characters, so only TABs can push a line over the limit, each adding 7: 290
        // characters with 2 TABs grow to 304.
        size_t length = random() % 301;
        int tabPercent = i % 4 == 0 ? 50 : 3;
        std::string line;
        for (size_t j = 0; j < length; ++j)
            line += static_cast<int>(random() % 100) < tabPercent ? '\t'
                                                                  : static_cast<char>('a' + j % 26);
        std::string plain = expandedPlainly(line);
        if (plain.size() > 300) {
            ++tooLong;
            EXPECT_EQ(writer.writeLine(line), TabExpandingWriter::Result::TooLong) << i;
            continue;
        }
        // Stops at the first failure, because expected would no longer match the file from there
        // on.
        ASSERT_EQ(writer.writeLine(line), TabExpandingWriter::Result::Ok) << i;
        expected += plain + "\r\n";
    }
    // Makes sure that the random lines really exercise the refusal.
    EXPECT_GT(tooLong, 100);
    EXPECT_EQ(writer.flush(), TabExpandingWriter::Result::Ok);
    EXPECT_EQ(contentOf(fd), expected);
    close(fd);
}

TEST(TabExpandingWriter, writeErrorIsReported) {
    int fd = open("/dev/null", O_RDONLY);
    TabExpandingWriter writer(fd, LineEnd::Cr);
    // The line is only buffered here, so the read-only descriptor goes unnoticed until flush.
    EXPECT_EQ(writer.writeLine("a"), TabExpandingWriter::Result::Ok);
    EXPECT_EQ(writer.flush(), TabExpandingWriter::Result::WriteError);
    EXPECT_EQ(writer.error(), EBADF);
    close(fd);
}

} // namespace

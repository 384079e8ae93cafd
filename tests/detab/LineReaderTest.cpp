/*
 * Checks the splitting of a file into lines with buffers so small that lines and line ends fall
 * across refills. readAll() puts the bytes into an in-memory file, calls next() until it returns
 * something other than a line, and keeps the lines together with that last result. If asked to
 * look for a CR, it then scans the rest of the file as well. The tables run each input with
 * several buffer sizes, since the outcome must not depend on them.
 */
#include "LineReader.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// An anonymous file holding the given bytes, positioned at its start.
int fileWith(std::string_view bytes) {
    // The file exists only in memory and disappears once its last descriptor is closed, so the
    // caller has to close what it gets.
    int fd = memfd_create("lines", 0);
    if (fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()))
        lseek(fd, 0, SEEK_SET);
    return fd;
}

struct Outcome {
    std::vector<std::string> lines;
    // The result that ended the loop: end of data, a line too long, a CR found or a read error.
    LineReader::Result last;
    LineReader::Result rest = LineReader::Result::End; // what scanRestForCr() gave
};

Outcome readAll(std::string_view bytes, LineEnd lineEnd, size_t maxLength, size_t capacity,
                bool stopAtCr = false) {
    int fd = fileWith(bytes);
    Outcome outcome;
    {
        // The inner block ends the reader's life before its descriptor is closed.
        LineReader reader(fd, lineEnd, maxLength, capacity);
        if (stopAtCr) reader.stopAtCr();
        std::string_view line;
        // A view does not own its bytes, so each line is copied into a string before the next
        // call.
        while ((outcome.last = reader.next(line)) == LineReader::Result::Line)
            outcome.lines.emplace_back(line);
        // The lines can end early, at a Ctrl-Z or at a line that is too long, while a CR further
        // on would still decide the kind of text. The scan is skipped when next() has already met
        // one.
        if (stopAtCr && outcome.last != LineReader::Result::CrFound)
            outcome.rest = reader.scanRestForCr();
    }
    close(fd);
    return outcome;
}

using Lines = std::vector<std::string>;
constexpr LineReader::Result end = LineReader::Result::End;
constexpr LineReader::Result tooLong = LineReader::Result::TooLong;
constexpr LineReader::Result crFound = LineReader::Result::CrFound;

struct Row {
    const char* name;
    LineEnd lineEnd;
    std::string input;
    Lines lines;
    // What next() returns after the lines listed. A line over the limit ends the reading, and the
    // lines before it still count.
    LineReader::Result last;
};

constexpr LineEnd crEnds = LineEnd::Cr;
constexpr LineEnd lfEnds = LineEnd::Lf;

// Lines of at most 8 bytes, so that a 10-byte buffer splits almost every
// line and line end across refills.
const Row rows[] = {
    {"empty", crEnds, "", {}, end},
    {"crLf", crEnds, "ab\r\ncd\r\n", {"ab", "cd"}, end},
    {"lastLineWithoutCr", crEnds, "ab\r\ncd", {"ab", "cd"}, end},
    {"loneCr", crEnds, "ab\rcd\r", {"ab", "cd"}, end},
    {"loneLfIsText", crEnds, "a\nb\r\n\n", {"a\nb", "\n"}, end},
    {"crCrLf", crEnds, "a\r\r\nb", {"a", "", "b"}, end},
    {"emptyLines", crEnds, "\r\n\r\n", {"", ""}, end},
    {"ctrlZEndsTheData", crEnds, std::string("ab\r\ncd\x1a") + "ef\r\n", {"ab", "cd"}, end},
    {"ctrlZFirst", crEnds, std::string("\x1a") + "ab", {}, end},
    {"ctrlZAfterCr", crEnds, std::string("ab\r\x1a\n"), {"ab"}, end},
    {"nulIsText", crEnds, std::string("a\0b", 3), {std::string("a\0b", 3)}, end},
    {"longestLine", crEnds, "12345678\r\n12345678", {"12345678", "12345678"}, end},
    {"lineTooLong", crEnds, "1\r\n123456789\r\n", {"1"}, tooLong},
    {"lastLineTooLong", crEnds, "123456789", {}, tooLong},
    {"manyLines",
     crEnds,
     "a\r\nbb\r\nccc\r\ndddd\r\neeeee\r\nffffff\r\n",
     {"a", "bb", "ccc", "dddd", "eeeee", "ffffff"},
     end},
    {"lfEmpty", lfEnds, "", {}, end},
    {"lf", lfEnds, "ab\ncd\n", {"ab", "cd"}, end},
    {"lfLastLineWithoutLf", lfEnds, "ab\ncd", {"ab", "cd"}, end},
    {"lfEmptyLines", lfEnds, "\n\n\nx", {"", "", "", "x"}, end},
    {"lfCtrlZEndsTheData", lfEnds, std::string("ab\nc\x1a") + "d\n", {"ab", "c"}, end},
    {"lfLongestLine", lfEnds, "12345678\n12345678\n", {"12345678", "12345678"}, end},
    {"lfLineTooLong", lfEnds, "1\n123456789\n", {"1"}, tooLong},
    {"lfManyLines",
     lfEnds,
     "a\nbb\nccc\ndddd\neeeee\nffffff\n\x1a",
     {"a", "bb", "ccc", "dddd", "eeeee", "ffffff"},
     end},
};

TEST(LineReader, tableWithASmallBuffer) {
    for (const Row& row : rows) {
        // Ten bytes are just enough for the longest line of eight and its CR LF. 11 and 13 move
        // the refills to other places, and 64 holds each of these inputs whole.
        for (size_t capacity : {10, 11, 13, 64}) {
            Outcome outcome = readAll(row.input, row.lineEnd, 8, capacity);
            EXPECT_EQ(outcome.lines, row.lines) << row.name << " capacity " << capacity;
            EXPECT_EQ(outcome.last, row.last) << row.name << " capacity " << capacity;
        }
    }
}

TEST(LineReader, stopAtCrTellsAnLfTextFromACrTextAnywhereInTheFile) {
    struct CrRow {
        const char* name;
        std::string input;
        bool isCrText;
        Lines lines; // for an LF text
        LineReader::Result last;
    };
    const std::string far(24, 'x'); // more than a 10-byte buffer reads at once
    const CrRow crRows[] = {
        {"noCr", "ab\ncd", false, {"ab", "cd"}, end},
        {"empty", "", false, {}, end},
        {"crFirst", "\r\nab\n", true, {}, crFound},
        {"crAfterLines", "ab\ncd\nef\ngh\nij\r", true, {}, crFound},
        {"crBehindCtrlZ", "ab\n\x1a" + far + "\r", true, {}, crFound},
        {"ctrlZWithoutCr", "ab\n\x1a" + far, false, {"ab"}, end},
        {"crBeyondTheLineTooLong", "123456789" + far + "\r", true, {}, crFound},
        {"lineTooLongWithoutCr", "123456789" + far, false, {}, tooLong},
    };
    for (const CrRow& row : crRows) {
        for (size_t capacity : {10, 64}) {
            SCOPED_TRACE(std::string(row.name) + " capacity " + std::to_string(capacity));
            // The limit is again eight bytes, so "123456789" is too long, and the CR behind it can
            // be reached only by going on past that line.
            Outcome outcome = readAll(row.input, lfEnds, 8, capacity, true);
            // Either call may be the one that meets the CR, depending on how much the buffer takes
            // in at once. Only the combined answer has to be the same for both capacities.
            EXPECT_EQ(outcome.last == crFound || outcome.rest == crFound, row.isCrText);
            // For a CR text the lines delivered so far were split at the wrong line end and are of
            // no use, so they are not compared.
            if (!row.isCrText) {
                EXPECT_EQ(outcome.lines, row.lines);
                EXPECT_EQ(outcome.last, row.last);
                // Without a CR the scan must reach the end of the file, even after a line that was
                // too long.
                EXPECT_EQ(outcome.rest, end);
            }
        }
    }
}

TEST(LineReader, fullSizeLimit) {
    std::string longest(maxLineLength, 'x');
    for (LineEnd lineEnd : {crEnds, lfEnds}) {
        SCOPED_TRACE(lineEnd == crEnds ? "CR" : "LF");
        std::string ending = lineEnd == crEnds ? "\r\n" : "\n";
        // A line of exactly the limit must pass, both with a line end and as the last line without
        // one.
        Outcome fits = readAll(longest + ending + longest, lineEnd, maxLineLength, 256 * 1024);
        EXPECT_EQ(fits.lines, (Lines{longest, longest}));
        EXPECT_EQ(fits.last, end);
        // One byte more fails, and no part of the line is handed out.
        Outcome over = readAll(longest + "x" + ending, lineEnd, maxLineLength, 256 * 1024);
        EXPECT_EQ(over.lines, Lines{});
        EXPECT_EQ(over.last, tooLong);
    }
}

TEST(LineReader, secondPassReadsExactlyTheDataTheFirstPassFound) {
    for (size_t capacity : {10, 64}) {
        SCOPED_TRACE(capacity);
        int fd = fileWith(std::string("ab\r\ncd\r\nef\x1agh\r\n"));
        uint64_t length = 0;
        {
            LineReader first(fd, crEnds, 8, capacity);
            std::string_view line;
            // The loop runs to the end of the data, because only then does dataRead() cover all of
            // it.
            while (first.next(line) == LineReader::Result::Line) {
            }
            length = first.dataRead();
        }
        // Four bytes each for the first two lines with their CR LF and two for "ef". The Ctrl-Z
        // and what follows it are not counted.
        EXPECT_EQ(length, 10u);
        // A limit shorter than the data stops the lines there, whatever follows.
        lseek(fd, 0, SEEK_SET);
        // Both readers share one descriptor, and the first has moved its position, hence the step
        // back to the start.
        LineReader second(fd, crEnds, 8, capacity);
        // Five bytes are "ab", CR LF and "c". The second line thus ends after its first letter, as
        // if the file stopped there.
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
    // Reading from descriptor -1 fails with EBADF, so no broken file is needed.
    LineReader reader(-1, lfEnds);
    reader.stopAtCr();
    std::string_view line;
    EXPECT_EQ(reader.next(line), LineReader::Result::ReadError);
    EXPECT_EQ(reader.error(), EBADF);
    // After a failed read the scan must report the error too and not the end of the file, which
    // would pass for a text without a CR.
    EXPECT_EQ(reader.scanRestForCr(), LineReader::Result::ReadError);
}

} // namespace

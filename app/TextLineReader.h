#pragma once
// Reads a file line by line the way a text channel does: a line ends at CR,
// one LF right after the CR belongs to the line end, a lone LF is an
// ordinary character, and the file ends at its physical end or at the first
// Ctrl-Z. A file without any CR byte is an LF text, whose lines end at LF
// instead. Lines are cut to a maximum length; the rest of a longer line is
// skipped. Nothing beyond a byte limit is read, so a file that grows while
// it is read (the printer's own output file) still ends.

#include <cstddef>
#include <cstdint>
#include <string>

namespace app {

// What ends a line.
enum class LineEnds : uint8_t {
    cr, // CR, with one LF after it
    lf, // LF (a text without CR bytes)
};

class TextLineReader {
public:
    static constexpr uint8_t lineEnd = 13;   // CR
    static constexpr uint8_t lineFeed = 10;  // LF
    static constexpr uint8_t endOfFile = 26; // Ctrl-Z

    // Reads from the open descriptor `fd` from its current offset, at most
    // `limit` bytes; lines longer than `maxLength` characters are cut.
    TextLineReader(int fd, uint64_t limit, size_t maxLength, LineEnds ends = LineEnds::cr);

    // Which line ends the first `limit` bytes of `fd` use: lf when they hold
    // no CR. Reads without moving the offset; false with `error` set when
    // the file cannot be read.
    static bool lineEndsOf(int fd, uint64_t limit, LineEnds& ends, int& error);

    // True when no line is left: the physical end, the limit or a Ctrl-Z
    // is next, or a read failed.
    bool atEnd();

    // Reads the next line (without its line end) into `line`. False when no
    // line was left or the host failed; failed() tells which.
    bool readLine(std::string& line);

    // True after a read of the file failed; error() is its errno value.
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    // The next byte without taking it; -1 at the end or on failure.
    int peek();
    void take() { ++pos_; }

    int fd_;
    uint64_t left_; // bytes still to read from the file
    size_t maxLength_;
    LineEnds ends_;
    uint8_t block_[4096];
    size_t pos_ = 0;
    size_t filled_ = 0;
    int error_ = 0;
};

} // namespace app

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/types.h>

// The longest line the program handles, as read and after TAB replacement.
constexpr size_t maxLineLength = 32750;

// How the lines of a text end.
enum class LineEnd {
    Cr, // a CR ends a line, together with an LF right after it; a lone LF is an ordinary byte
    Lf, // an LF ends a line, and the text holds no CR at all
};

// Reads the lines of a text file through one fixed buffer. With CR line
// ends a CR is consumed together with an LF right after it; with LF line
// ends an LF is consumed alone. The data ends at the end of the file or at
// the first Ctrl-Z, and a last line without its line end is still a line.
class LineReader {
public:
    enum class Result { Line, End, TooLong, ReadError, CrFound };

    /// Reads from fd (not owned); capacity must hold a longest line and its CR LF.
    LineReader(int fd, LineEnd lineEnd, size_t maxLength = maxLineLength,
               size_t capacity = 128 * 1024);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    /// Tells whether the buffer could be allocated.
    bool isValid() const { return buffer_ != nullptr; }
    /// Takes the data to be the first length bytes, as an earlier pass found; no Ctrl-Z is
    /// looked for then. Call before the first next().
    void setDataLength(uint64_t length) { knownLength_ = length; }
    /// Makes next() give CrFound, and no more lines, once any byte read is a CR, also one
    /// behind the Ctrl-Z: the text is then no LF text. Call before the first next().
    void stopAtCr() { stopAtCr_ = true; }
    /// Reads the next line into line (valid until the next call), without its line end.
    Result next(std::string_view& line);
    /// Reads the rest of the file beyond what next() has read, for a reader that stops at CR:
    /// CrFound when it holds a CR, else End; ReadError on failure. No line follows it.
    Result scanRestForCr();
    /// Returns the length of the data read so far; after End, where the data ends.
    uint64_t dataRead() const { return consumed_ + begin_; }
    /// Returns the errno of the read that failed.
    int error() const { return error_; }

private:
    // Moves the unread bytes to the front and reads more; false on a read error.
    bool fill();
    // Reads up to room bytes to the end of the buffer; returns the count, or -1 with error_ set.
    ssize_t readMore(size_t room);

    int fd_;
    LineEnd lineEnd_;
    size_t maxLength_;
    size_t capacity_;
    char* buffer_;
    size_t begin_ = 0;       // first unread byte
    size_t end_ = 0;         // one past the last byte read
    bool dataEnded_ = false; // end of file or Ctrl-Z reached: nothing more to read
    bool stopAtCr_ = false;
    bool crFound_ = false;
    uint64_t consumed_ = 0; // data bytes moved out of the buffer before it
    uint64_t knownLength_ = noKnownLength;
    int error_ = 0;

    static constexpr uint64_t noKnownLength = ~uint64_t{0};
};

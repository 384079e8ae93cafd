#pragma once

#include "LineReader.h"

#include <cstddef>
#include <string_view>

// Room that a line needs in the buffer beyond its grown length: its line
// end, and the bytes that the block-wise copy may store past the line's end.
constexpr size_t lineRoomSlack = 2 + 32;

// Writes lines to a file through one fixed buffer, each TAB replaced by eight
// spaces wherever it stands, each line followed by CR LF, or by LF alone
// for an LF text.
class TabExpandingWriter {
public:
    enum class Result { Ok, TooLong, WriteError };

    /// Writes to fd (not owned); capacity must hold a longest line and lineRoomSlack.
    TabExpandingWriter(int fd, LineEnd lineEnd, size_t maxLength = maxLineLength,
                       size_t capacity = 128 * 1024);
    TabExpandingWriter(const TabExpandingWriter&) = delete;
    TabExpandingWriter& operator=(const TabExpandingWriter&) = delete;
    ~TabExpandingWriter();

    /// Tells whether the buffer could be allocated.
    bool isValid() const { return buffer_ != nullptr; }
    /// Appends the line with its TABs replaced and its line end; a line that would grow beyond the
    /// limit is not written at all and gives TooLong.
    Result writeLine(std::string_view line);
    /// Writes out everything buffered.
    Result flush();
    /// Returns the errno of the write that failed.
    int error() const { return error_; }

private:
    int fd_;
    size_t maxLength_;
    size_t capacity_;
    char* buffer_;
    size_t used_ = 0;      // bytes buffered and not yet written
    char lineEndBytes_[2]; // CR LF, or LF and a byte that the next line overwrites
    size_t lineEndLength_; // 2 or 1
    int error_ = 0;
};

#include "LineReader.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr char cr = '\r';
constexpr char lf = '\n';
constexpr char ctrlZ = 0x1A;
} // namespace

LineReader::LineReader(int fd, LineEnd lineEnd, size_t maxLength, size_t capacity)
    : fd_(fd), lineEnd_(lineEnd), maxLength_(maxLength), capacity_(capacity),
      buffer_(static_cast<char*>(std::malloc(capacity))) {
    // The longest line, its CR and the byte after it must fit at once.
    assert(capacity >= maxLength + 2);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

LineReader::~LineReader() {
    std::free(buffer_);
}

ssize_t LineReader::readMore(size_t room) {
    for (;;) {
        ssize_t got = ::read(fd_, buffer_ + end_, room);
        if (got >= 0) return got;
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

bool LineReader::fill() {
    if (begin_ > 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        consumed_ += begin_;
        begin_ = 0;
    }
    assert(end_ < capacity_);
    size_t room = capacity_ - end_;
    if (knownLength_ != noKnownLength) {
        uint64_t left = knownLength_ - (consumed_ + end_);
        if (left < room) room = static_cast<size_t>(left);
        if (room == 0) {
            dataEnded_ = true;
            return true;
        }
    }
    ssize_t got = readMore(room);
    if (got < 0) return false;
    if (got == 0) {
        dataEnded_ = true;
        return true;
    }
    char* fresh = buffer_ + end_;
    // The whole block is searched, so that a CR behind a Ctrl-Z counts too.
    if (stopAtCr_ && std::memchr(fresh, cr, got)) crFound_ = true;
    char* mark = knownLength_ == noKnownLength ? static_cast<char*>(std::memchr(fresh, ctrlZ, got))
                                               : nullptr;
    if (mark) {
        end_ += mark - fresh;
        dataEnded_ = true;
    } else {
        end_ += got;
    }
    return true;
}

LineReader::Result LineReader::next(std::string_view& line) {
    if (!buffer_) return Result::ReadError;
    const char endByte = lineEnd_ == LineEnd::Cr ? cr : lf;
    for (;;) {
        if (crFound_) return Result::CrFound;
        size_t available = end_ - begin_;
        if (available == 0) {
            if (dataEnded_) return Result::End;
            if (!fill()) return Result::ReadError;
            continue;
        }
        // A line of maxLength bytes has its line end at offset maxLength at the latest.
        char* start = buffer_ + begin_;
        size_t window = available < maxLength_ + 1 ? available : maxLength_ + 1;
        char* endPos = static_cast<char*>(std::memchr(start, endByte, window));
        if (endPos) {
            size_t endIndex = static_cast<size_t>(endPos - buffer_);
            if (lineEnd_ == LineEnd::Cr && endIndex + 1 == end_ && !dataEnded_) {
                // Whether an LF follows the CR is still unknown.
                if (!fill()) return Result::ReadError;
                continue;
            }
            line = std::string_view(start, endPos - start);
            begin_ = endIndex + 1;
            if (lineEnd_ == LineEnd::Cr && begin_ < end_ && buffer_[begin_] == lf) ++begin_;
            return Result::Line;
        }
        if (available > maxLength_) return Result::TooLong;
        if (!dataEnded_) {
            if (!fill()) return Result::ReadError;
            continue;
        }
        line = std::string_view(start, available);
        begin_ = end_;
        return Result::Line;
    }
}

LineReader::Result LineReader::scanRestForCr() {
    assert(stopAtCr_);
    if (!buffer_) return Result::ReadError;
    // The bytes in the buffer have been searched as they arrived; the
    // buffer now only carries the blocks that follow them.
    consumed_ += end_;
    begin_ = end_ = 0;
    dataEnded_ = true;
    while (!crFound_) {
        ssize_t got = readMore(capacity_);
        if (got < 0) return Result::ReadError;
        if (got == 0) return Result::End;
        crFound_ = std::memchr(buffer_, cr, got) != nullptr;
    }
    return Result::CrFound;
}

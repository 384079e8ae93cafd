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

LineReader::LineReader(int fd, size_t maxLength, size_t capacity)
    : fd_(fd), maxLength_(maxLength), capacity_(capacity),
      buffer_(static_cast<char*>(std::malloc(capacity))) {
    // The longest line, its CR and the byte after it must fit at once.
    assert(capacity >= maxLength + 2);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

LineReader::~LineReader() {
    std::free(buffer_);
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
    for (;;) {
        ssize_t got = ::read(fd_, buffer_ + end_, room);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error_ = errno;
            return false;
        }
        if (got == 0) {
            dataEnded_ = true;
            return true;
        }
        char* fresh = buffer_ + end_;
        char* mark = knownLength_ == noKnownLength
                         ? static_cast<char*>(std::memchr(fresh, ctrlZ, got))
                         : nullptr;
        if (mark) {
            end_ += mark - fresh;
            dataEnded_ = true;
        } else {
            end_ += got;
        }
        return true;
    }
}

LineReader::Result LineReader::next(std::string_view& line) {
    if (!buffer_) return Result::ReadError;
    for (;;) {
        size_t available = end_ - begin_;
        if (available == 0) {
            if (dataEnded_) return Result::End;
            if (!fill()) return Result::ReadError;
            continue;
        }
        // A line of maxLength bytes has its CR at offset maxLength at the latest.
        char* start = buffer_ + begin_;
        size_t window = available < maxLength_ + 1 ? available : maxLength_ + 1;
        char* crPos = static_cast<char*>(std::memchr(start, cr, window));
        if (crPos) {
            size_t crIndex = static_cast<size_t>(crPos - buffer_);
            if (crIndex + 1 == end_ && !dataEnded_) {
                // Whether an LF follows is still unknown.
                if (!fill()) return Result::ReadError;
                continue;
            }
            line = std::string_view(start, crPos - start);
            begin_ = crIndex + 1;
            if (begin_ < end_ && buffer_[begin_] == lf) ++begin_;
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

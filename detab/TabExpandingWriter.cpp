#include "TabExpandingWriter.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
constexpr char tab = '\t';
constexpr size_t spacesPerTab = 8;
constexpr char spaces[spacesPerTab + 1] = "        ";
} // namespace

TabExpandingWriter::TabExpandingWriter(int fd, size_t maxLength, size_t capacity)
    : fd_(fd), maxLength_(maxLength), capacity_(capacity),
      buffer_(static_cast<char*>(std::malloc(capacity))) {
    assert(capacity >= maxLength + 2);
}

TabExpandingWriter::~TabExpandingWriter() {
    std::free(buffer_);
}

TabExpandingWriter::Result TabExpandingWriter::writeLine(std::string_view line) {
    if (!buffer_) return Result::WriteError;
    if (line.size() > maxLength_) return Result::TooLong;
    if (capacity_ - used_ < maxLength_ + 2) {
        Result flushed = flush();
        if (flushed != Result::Ok) return flushed;
    }
    // The grown length is the old one plus seven for each TAB seen so far; it
    // only rises, so checking it before each TAB keeps the line inside the
    // room reserved above.
    char* out = buffer_ + used_;
    const char* in = line.data();
    const char* end = in + line.size();
    size_t grownLength = line.size();
    while (const char* tabPos = static_cast<const char*>(std::memchr(in, tab, end - in))) {
        grownLength += spacesPerTab - 1;
        if (grownLength > maxLength_) return Result::TooLong;
        size_t run = tabPos - in;
        std::memcpy(out, in, run);
        out += run;
        std::memcpy(out, spaces, spacesPerTab);
        out += spacesPerTab;
        in = tabPos + 1;
    }
    std::memcpy(out, in, end - in);
    out += end - in;
    *out++ = '\r';
    *out++ = '\n';
    used_ = out - buffer_;
    return Result::Ok;
}

TabExpandingWriter::Result TabExpandingWriter::flush() {
    size_t done = 0;
    while (done < used_) {
        ssize_t wrote = ::write(fd_, buffer_ + done, used_ - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) {
            error_ = errno;
            // Keep what was not written, so that a second flush cannot
            // duplicate bytes that did reach the file.
            std::memmove(buffer_, buffer_ + done, used_ - done);
            used_ -= done;
            return Result::WriteError;
        }
        done += static_cast<size_t>(wrote);
    }
    used_ = 0;
    return Result::Ok;
}

/*
 * Splits a file into lines of limited length, reading it in blocks. lineEndsOf() can look through
 * the file first to choose the line end; readLine() then takes bytes through peek(), which refills
 * the block when it runs out. A read error is kept, so later calls fail as well.
 */
#include "app/TextLineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

TextLineReader::TextLineReader(int fd, uint64_t limit, size_t maxLength, LineEnds ends)
    : fd_(fd), left_(limit), maxLength_(maxLength), ends_(ends) {}

bool TextLineReader::lineEndsOf(int fd, uint64_t limit, LineEnds& ends, int& error) {
    uint8_t block[4096];
    uint64_t offset = 0;
    // LF stands unless a CR turns up, so an empty file counts as LF text. pread leaves the offset
    // where the line reader will start.
    ends = LineEnds::lf;
    while (offset < limit) {
        size_t want =
            limit - offset < sizeof block ? static_cast<size_t>(limit - offset) : sizeof block;
        ssize_t n = ::pread(fd, block, want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0) break; // the file shrank meanwhile
        if (std::memchr(block, lineEnd, static_cast<size_t>(n)) != nullptr) {
            ends = LineEnds::cr;
            break;
        }
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

int TextLineReader::peek() {
    if (pos_ < filled_) return block_[pos_];
    // Bytes already in the block are served before this test, so the limit counts what is read
    // from the file, not what is taken.
    if (left_ == 0 || error_ != 0) return -1;
    pos_ = 0;
    filled_ = 0;
    size_t want = left_ < sizeof block_ ? static_cast<size_t>(left_) : sizeof block_;
    ssize_t n;
    do
        n = ::read(fd_, block_, want);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        error_ = errno;
        return -1;
    }
    if (n == 0) {
        left_ = 0; // the file shrank meanwhile: its end is here
        return -1;
    }
    filled_ = static_cast<size_t>(n);
    left_ -= filled_;
    return block_[0];
}

bool TextLineReader::atEnd() {
    int c = peek();
    return c < 0 || c == endOfFile;
}

bool TextLineReader::readLine(std::string& line) {
    line.clear();
    if (atEnd()) return false;
    const int end = ends_ == LineEnds::cr ? lineEnd : lineFeed;
    int c;
    while ((c = peek()) >= 0 && c != end && c != endOfFile) {
        // Characters past the maximum are still taken, just not stored, so the next call starts on
        // the next line.
        if (line.size() < maxLength_) line.push_back(static_cast<char>(c));
        take();
    }
    // Ctrl-Z is not taken, which keeps atEnd() true from then on.
    if (c == end) {
        take();
        // Since peek() refills the block, a CR and its LF are paired even when a block boundary
        // falls between them.
        if (ends_ == LineEnds::cr && peek() == lineFeed) take();
    }
    // A failure in the middle of a line loses the line: it is not known how
    // it went on.
    return error_ == 0;
}

} // namespace app

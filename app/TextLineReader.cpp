#include "app/TextLineReader.h"

namespace app {

TextLineReader::TextLineReader(host::File& file, size_t maxLength)
    : file_(file), maxLength_(maxLength) {}

int TextLineReader::peek() {
    if (pos_ < filled_) return block_[pos_];
    if (physicalEnd_ || error_ != 0) return -1;
    pos_ = 0;
    filled_ = file_.read(block_, sizeof block_);
    if (filled_ < sizeof block_) {
        // A short block is the end of the file, or a failure when the host
        // left a reason.
        error_ = host::ioResult();
        physicalEnd_ = true;
    }
    return filled_ > 0 ? block_[0] : -1;
}

bool TextLineReader::atEnd() {
    int c = peek();
    return c < 0 || c == endOfFile;
}

bool TextLineReader::readLine(std::string& line) {
    line.clear();
    if (atEnd()) return false;
    int c;
    while ((c = peek()) >= 0 && c != lineEnd && c != endOfFile) {
        if (line.size() < maxLength_) line.push_back(static_cast<char>(c));
        take();
    }
    if (c == lineEnd) {
        take();
        if (peek() == lineFeed) take();
    }
    // A failure in the middle of a line loses the line: it is not known how
    // it went on.
    return error_ == 0;
}

} // namespace app

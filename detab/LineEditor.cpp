#include "LineEditor.h"

namespace {

constexpr unsigned char tab = 0x09;
constexpr unsigned char del = 0x7F;
constexpr const char* eraseOne = "\b \b";

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Returns the length of the UTF-8 sequence that begins with lead.
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

} // namespace

LineEditor::LineEditor(Charset charset, size_t limit) : charset_(charset), limit_(limit) {}

std::string LineEditor::type(unsigned char byte) {
    if ((byte < 0x20 && byte != tab) || byte == del) return {};
    bool utf8 = charset_ == Charset::Utf8;
    if (utf8 && isContinuation(byte) && bytesToSkip_ > 0) {
        --bytesToSkip_;
        return {};
    }
    bytesToSkip_ = 0;
    size_t needed = utf8 ? sequenceLength(byte) : 1;
    if (text_.size() + needed > limit_) {
        // The whole character is dropped, not just the bytes beyond the limit.
        bytesToSkip_ = static_cast<int>(needed) - 1;
        return {};
    }
    text_ += static_cast<char>(byte);
    // A TAB is echoed as one space so that erasing it stays one cell.
    return byte == tab ? std::string(" ") : std::string(1, static_cast<char>(byte));
}

std::string LineEditor::deleteLast() {
    if (text_.empty()) return {};
    size_t end = text_.size() - 1;
    if (charset_ == Charset::Utf8)
        while (end > 0 && isContinuation(static_cast<unsigned char>(text_[end])))
            --end;
    text_.erase(end);
    bytesToSkip_ = 0;
    return eraseOne;
}

std::string LineEditor::deleteAll() {
    std::string echo;
    while (!text_.empty())
        echo += deleteLast();
    return echo;
}

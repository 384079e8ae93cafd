#include "LineEditor.h"

#include <cwchar>

namespace {

constexpr unsigned char tab = 0x09;
constexpr unsigned char del = 0x7F;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Returns the length of the UTF-8 sequence that a lead byte begins, or 1 for
// a byte that cannot begin one.
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    return 1;
}

// The columns the terminal gives a printable character: wide characters take
// two, combining marks none; one it does not know takes one.
size_t columnsOf(char32_t codePoint) {
    int width = wcwidth(static_cast<wchar_t>(codePoint));
    return width < 0 ? 1 : static_cast<size_t>(width);
}

std::string rubOut(size_t columns) {
    return std::string(columns, '\b') + std::string(columns, ' ') + std::string(columns, '\b');
}

} // namespace

LineEditor::LineEditor(Charset charset, size_t limit) : charset_(charset), limit_(limit) {}

std::string LineEditor::type(unsigned char byte) {
    if ((byte < 0x20 && byte != tab) || byte == del) return flushPending();
    if (charset_ != Charset::Utf8) return add(std::string(1, static_cast<char>(byte)), true);
    if (isContinuation(byte) && bytesToSkip_ > 0) {
        --bytesToSkip_;
        return {};
    }
    bytesToSkip_ = 0;
    std::string echo;
    if (!pending_.empty()) {
        if (isContinuation(byte)) {
            pending_ += static_cast<char>(byte);
            if (pending_.size() < sequenceLength(static_cast<unsigned char>(pending_[0])))
                return {};
            std::string sequence = std::move(pending_);
            pending_.clear();
            char32_t codePoint = 0;
            if (utf8SequenceAt(sequence, codePoint) == sequence.size()) return add(sequence, true);
            // An overlong form or a surrogate: each byte stands for itself.
            for (char c : sequence)
                echo += add(std::string(1, c), false);
            return echo;
        }
        echo = flushPending();
    }
    size_t length = sequenceLength(byte);
    if (length > 1) {
        if (text_.size() + length > limit_) {
            // The whole character is dropped, not just the bytes beyond the limit.
            bytesToSkip_ = static_cast<int>(length) - 1;
            return echo;
        }
        pending_ = std::string(1, static_cast<char>(byte));
        return echo;
    }
    return echo + add(std::string(1, static_cast<char>(byte)), byte < 0x80);
}

std::string LineEditor::add(const std::string& bytes, bool valid) {
    if (text_.size() + bytes.size() > limit_) return {};
    std::string echo;
    size_t columns;
    if (bytes.size() == 1 && bytes[0] == static_cast<char>(tab)) {
        // A TAB is echoed as one space so that erasing it stays one column.
        echo = " ";
        columns = 1;
    } else if (valid) {
        echo = escapedName(bytes, charset_);
        char32_t codePoint = static_cast<unsigned char>(bytes[0]);
        if (charset_ == Charset::Utf8) utf8SequenceAt(bytes, codePoint);
        bool escaped = echo != bytes;
        columns = escaped ? echo.size() : charset_ == Charset::Utf8 ? columnsOf(codePoint) : 1;
    } else {
        echo = escapedName(bytes, Charset::Ascii);
        columns = echo.size();
    }
    text_ += bytes;
    // A combining mark belongs to the character before it: Backspace takes
    // both, and the mark itself took no column.
    if (columns == 0 && !shown_.empty())
        shown_.back().bytes += bytes.size();
    else
        shown_.push_back({bytes.size(), columns});
    return echo;
}

std::string LineEditor::flushPending() {
    std::string bytes = std::move(pending_);
    pending_.clear();
    std::string echo;
    for (char c : bytes)
        echo += add(std::string(1, c), false);
    return echo;
}

std::string LineEditor::deleteLast() {
    pending_.clear();
    bytesToSkip_ = 0;
    if (shown_.empty()) return {};
    Shown last = shown_.back();
    shown_.pop_back();
    text_.erase(text_.size() - last.bytes);
    return rubOut(last.columns);
}

std::string LineEditor::deleteAll() {
    std::string echo;
    while (!shown_.empty())
        echo += deleteLast();
    pending_.clear();
    return echo;
}

std::string LineEditor::finish() {
    return flushPending();
}

#pragma once
// A text for a message box or a static text that mixes the program's own
// text with host strings (file names, paths). The program's text is code
// page 437 bytes, each byte one glyph; each host string is shown as
// DrawBuffer::moveHostStr shows it (UTF-8 in a UTF-8 locale). Messages that
// name a file build their text here, so that the name looks as it does in
// a window's title or a file list.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The bytes [begin, end) of a text that are a host string.
struct HostSpan {
    size_t begin;
    size_t end;
    constexpr bool operator==(const HostSpan&) const = default;
};

class MessageText {
public:
    MessageText() = default;
    // Program text alone.
    explicit MessageText(std::string_view program) : text_(program) {}

    // Appends program text; answers this text.
    MessageText& program(std::string_view s);
    // Appends a host string; answers this text.
    MessageText& host(std::string_view s);

    // All the bytes, program text and host strings as they follow.
    const std::string& text() const { return text_; }
    // The host strings among the bytes, in order, none empty, none touching.
    const std::vector<HostSpan>& hostSpans() const { return hostSpans_; }

private:
    std::string text_;
    std::vector<HostSpan> hostSpans_;
};

// The program text `fmt` with each "%s" replaced, one after the other, by
// the host strings `names` ("%%" stands for "%"; a "%s" beyond the names
// stays as it is).
MessageText formatHostMessage(std::string_view fmt, std::initializer_list<std::string_view> names);

} // namespace ui

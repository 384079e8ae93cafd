/*
 * Collects message bytes in one string and records which ranges are host text. formatHostMessage
 * walks a format and feeds the pieces to program() and host() in order, which keeps the spans
 * sorted.
 */
#include "MessageText.h"

namespace ui {

MessageText& MessageText::program(std::string_view s) {
    text_.append(s);
    return *this;
}

MessageText& MessageText::host(std::string_view s) {
    // An empty string would otherwise leave an empty span.
    if (s.empty()) return *this;
    const size_t begin = text_.size();
    text_.append(s);
    // Two host strings in a row are one run of host text.
    if (!hostSpans_.empty() && hostSpans_.back().end == begin)
        hostSpans_.back().end = text_.size();
    else
        hostSpans_.push_back({begin, text_.size()});
    return *this;
}

MessageText formatHostMessage(std::string_view fmt, std::initializer_list<std::string_view> names) {
    MessageText out;
    const std::string_view* next = names.begin();
    size_t plain = 0; // where the program text not yet appended begins
    // In "50%% of %s" the first step appends "50%", the next " of " and the name. plain never
    // passes fmt.size(), as substr requires.
    for (size_t i = 0; i + 1 < fmt.size(); ++i) {
        if (fmt[i] != '%') continue;
        if (fmt[i + 1] == '%') {
            out.program(fmt.substr(plain, i + 1 - plain));
            plain = i + 2;
            ++i;
        } else if (fmt[i + 1] == 's' && next != names.end()) {
            out.program(fmt.substr(plain, i - plain));
            out.host(*next++);
            plain = i + 2;
            ++i;
        }
    }
    out.program(fmt.substr(plain));
    return out;
}

} // namespace ui

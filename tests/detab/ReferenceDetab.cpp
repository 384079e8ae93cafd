/*
 * Works out the result with the whole source in memory, so no buffer edges can matter. It picks
 * the line end, splits all lines and checks them against the limits, and only then expands them,
 * so an error in the first stage leaves newFile empty.
 */
#include "ReferenceDetab.h"

#include <vector>

DetabExpectation referenceDetab(std::string_view source) {
    DetabExpectation result;
    // The whole file decides, the bytes behind a Ctrl-Z included.
    const bool lfText = source.find('\r') == std::string_view::npos;
    const char lineEnd = lfText ? '\n' : '\r';
    size_t end = source.find('\x1a');
    if (end == std::string_view::npos) end = source.size();

    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < end) {
        std::string line;
        while (pos < end && source[pos] != lineEnd)
            line.push_back(source[pos++]);
        if (pos < end) {
            ++pos;
            // A CR LF pair is one line end, but only if the LF still lies before the end of the
            // data.
            if (!lfText && pos < end && source[pos] == '\n') ++pos;
        }
        if (line.size() > 32750) {
            result.errorNumber = 15;
            result.failsWhileCounting = true;
            return result;
        }
        lines.push_back(line);
        // The 32768th line is one too many.
        if (lines.size() > 32767) {
            result.errorNumber = 6;
            result.failsWhileCounting = true;
            return result;
        }
    }
    for (const std::string& line : lines) {
        std::string expanded;
        for (char c : line) {
            if (c == '\t')
                expanded.append(8, ' ');
            else
                expanded.push_back(c);
        }
        // Expansion can break the limit on its own: 4094 tabs fit as read but give 32752 spaces.
        // newFile then keeps the lines before this one.
        if (expanded.size() > 32750) {
            result.errorNumber = 15;
            return result;
        }
        result.newFile += expanded + (lfText ? "\n" : "\r\n");
    }
    return result;
}

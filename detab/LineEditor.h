#pragma once

#include "Charset.h"

#include <cstddef>
#include <string>

// The typed line of a question: collects the characters typed, up to a limit,
// and says what to echo so that the screen shows the line as it stands.
class LineEditor {
public:
    /// Starts an empty line that takes at most limit bytes in the given encoding.
    explicit LineEditor(Charset charset, size_t limit = 255);

    /// Adds a typed byte; returns its echo, empty when the byte is ignored.
    std::string type(unsigned char byte);
    /// Deletes the last character (Backspace, Left arrow); returns the echo.
    std::string deleteLast();
    /// Deletes the whole line (Esc); returns the echo.
    std::string deleteAll();
    /// Returns the line typed so far.
    const std::string& text() const { return text_; }

private:
    Charset charset_;
    size_t limit_;
    std::string text_;
    // Continuation bytes still to drop of a character that did not fit.
    int bytesToSkip_ = 0;
};

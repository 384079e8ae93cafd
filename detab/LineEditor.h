#pragma once

#include "Charset.h"

#include <cstddef>
#include <string>
#include <vector>

// The typed line of a question: collects the characters typed, up to a limit,
// and says what to echo so that the screen shows the line as it stands. A
// character is echoed as escapedName shows it (a TAB as one space), and
// Backspace rubs out every column its echo took.
class LineEditor {
public:
    /// Starts an empty line that takes at most limit bytes in the given encoding.
    explicit LineEditor(Charset charset, size_t limit = 255);

    /// Adds a typed byte; returns its echo, empty while a UTF-8 sequence is incomplete or
    /// when the byte is ignored.
    std::string type(unsigned char byte);
    /// Deletes the last character (Backspace, Left arrow); returns the echo.
    std::string deleteLast();
    /// Deletes the whole line (Esc); returns the echo.
    std::string deleteAll();
    /// Ends the line (Enter): takes the bytes of an incomplete UTF-8 sequence as they are;
    /// returns their echo.
    std::string finish();
    /// Returns the line typed so far.
    const std::string& text() const { return text_; }

private:
    // One character of the line as it stands on the screen.
    struct Shown {
        size_t bytes;   // its bytes at the end of text_
        size_t columns; // the columns its echo took
    };

    // Adds a complete character (or one byte that is not one); returns its echo.
    std::string add(const std::string& bytes, bool valid);
    // Takes each byte of an incomplete sequence as a character; returns their echo.
    std::string flushPending();

    Charset charset_;
    size_t limit_;
    std::string text_;
    std::vector<Shown> shown_;
    // The first bytes of a UTF-8 sequence that is not complete yet.
    std::string pending_;
    // Continuation bytes still to drop of a character that did not fit.
    int bytesToSkip_ = 0;
};

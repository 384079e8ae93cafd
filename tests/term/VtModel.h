#pragma once
// A small model of an xterm-like terminal for tests: it replays the bytes
// the screen writer sends (cursor motion, insert/delete character, SGR
// colours, UTF-8, auto-wrap with the pending-wrap state) and reports any
// byte sequence it does not know, so that tests can compare the picture a
// real terminal would show with the frame.

#include <string>
#include <vector>

namespace termtest {

class VtModel {
public:
    struct Cell {
        char32_t ch = ' ';
        int fg = -1; // ANSI colour 0-15, -1: default
        int bg = -1;
        bool bold = false;
        bool reverse = false;
        bool alternate = false; // drawn with the alternate character set
    };

    // `newlineGlitch`: writing the last column leaves the cursor there until
    // the next character (xenl); otherwise it wraps at once.
    VtModel(int width, int height, bool newlineGlitch = true);

    // Interprets `bytes`. Unknown sequences are recorded in error().
    void feed(const std::string& bytes);

    const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }
    int cursorX() const { return x_; }
    int cursorY() const { return y_; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorStyle() const { return cursorStyle_; }
    // The first problem met: an unknown sequence, or a scroll (the writer
    // must never scroll the screen).
    const std::string& error() const { return error_; }

private:
    void put(char32_t ch);
    void csi(char prefix, const std::vector<int>& params, char intermediate, char final);
    void fail(const std::string& what);

    int width_, height_;
    bool newlineGlitch_;
    std::vector<Cell> cells_;
    int x_ = 0, y_ = 0;
    bool pendingWrap_ = false;
    Cell pen_;
    bool shiftOut_ = false;
    bool g0Graphics_ = false;
    bool cursorVisible_ = true;
    int cursorStyle_ = 0;
    std::string error_;
};

} // namespace termtest

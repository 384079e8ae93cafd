#pragma once
// A terminal emulator nobody here wrote: libvterm, fed with the bytes the
// program sends, and read back cell by cell. The tests compare what it
// shows with the frame the program meant to show.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace vtermtest {

class Emulator {
public:
    // One cell as the emulator shows it.
    struct Cell {
        std::u32string chars;      // the code points of the cell; empty for an erased blank
        bool continuation = false; // the right half of the wide character to its left
        int width = 1;             // 2 for the left half of a wide character
        int fg = -1;               // palette index; -1: the default colour
        int bg = -1;
        bool bold = false;
        bool reverse = false;
    };

    // An emulator of `width` x `height` cells that reads UTF-8 (or bytes
    // of 8 bits each without `utf8`).
    Emulator(int width, int height, bool utf8 = true);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Hands the emulator bytes, as a terminal receives them.
    void feed(std::string_view bytes);
    // Resizes the emulator as a terminal window is resized; what it shows
    // is kept where it still fits.
    void resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Cell cell(int x, int y) const;
    // Row y as UTF-8: a wide character once, an erased cell as a blank.
    std::string rowText(int y) const;
    int cursorX() const;
    int cursorY() const;
    bool cursorVisible() const { return cursorVisible_; }
    // The shape DECSCUSR chose last (VTERM_PROP_CURSORSHAPE_*, 0: none yet).
    int cursorShape() const { return cursorShape_; }

    // How the emulator draws `points` (a character with the code points it
    // carries): the columns its cursor moves on by, and the cells that
    // take the code points (1 where it takes them for one character).
    // Measured on an emulator of its own.
    struct Drawn {
        int columns = 0;
        int cells = 0;
    };
    Drawn drawnAs(const std::u32string& points);

    // The control sequences the emulator did not recognise, as text (ESC
    // shown as "\e"), each once.
    const std::vector<std::string>& unrecognised() const { return unrecognised_; }
    void noteUnrecognised(std::string sequence);

    // Used by the callbacks.
    void setCursorVisible(bool on) { cursorVisible_ = on; }
    void setCursorShape(int shape) { cursorShape_ = shape; }

private:
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermState* state_ = nullptr;
    VTerm* probe_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool cursorVisible_ = true;
    int cursorShape_ = 0;
    std::map<std::u32string, Drawn> drawn_;
    std::vector<std::string> unrecognised_;
};

// The UTF-8 form of code points.
std::string utf8Of(std::u32string_view points);

} // namespace vtermtest

/*
 * Runs a byte stream through libvterm and lets the result be read back as cells, row text, cursor
 * position and colours. The constructor registers the object itself as the callbacks' user
 * pointer, so cursor properties and sequences libvterm does not handle flow back into it while
 * feed() runs. Unhandled sequences are stored as readable text, once each. A second, one-row
 * terminal measures how a piece of text is drawn without touching the main screen.
 */
#include "tests/vterm/Emulator.h"

#include "platform/host/Unicode.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

extern "C" {
#include <vterm.h>
}

namespace vtermtest {

namespace {

Emulator& of(void* user) {
    return *static_cast<Emulator*>(user);
}

int onTermProp(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) of(user).setCursorVisible(val->boolean != 0);
    if (prop == VTERM_PROP_CURSORSHAPE) of(user).setCursorShape(val->number);
    return 1;
}

// Takes bytes as unsigned so that those from 0x80 up take the hex branch: ESC becomes \e, 0x85
// becomes \x85, and 0x20 to 0x7E stay as they are.
std::string printable(std::string_view bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            s += "\\e";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

int onControl(unsigned char control, void* user) {
    of(user).noteUnrecognised(printable(std::string(1, static_cast<char>(control))));
    return 1;
}

int onEscape(const char* bytes, size_t len, void* user) {
    of(user).noteUnrecognised("\\e" + printable(std::string_view(bytes, len)));
    return 1;
}

// Rebuilds the sequence from its parsed parts. An argument flagged as having more is followed by a
// colon, others by a semicolon, and a missing one leaves its place empty: 4 (more), 3 and command
// m give \e[4:3m.
int onCsi(const char* leader, const long args[], int argcount, const char* intermed, char command,
          void* user) {
    std::string s = "\\e[";
    if (leader != nullptr) s += leader;
    for (int i = 0; i < argcount; ++i) {
        if (!CSI_ARG_IS_MISSING(args[i])) s += std::to_string(CSI_ARG(args[i]));
        if (i + 1 < argcount) s += CSI_ARG_HAS_MORE(args[i]) ? ":" : ";";
    }
    if (intermed != nullptr) s += intermed;
    s += command;
    of(user).noteUnrecognised(printable(s));
    return 1;
}

int onOsc(const char* command, size_t cmdlen, void* user) {
    of(user).noteUnrecognised("\\e]" + printable(std::string_view(command, cmdlen)));
    return 1;
}

int onDcs(const char* command, size_t cmdlen, void* user) {
    of(user).noteUnrecognised("\\eP" + printable(std::string_view(command, cmdlen)));
    return 1;
}

const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, onTermProp, nullptr, nullptr, nullptr, nullptr,
};

const VTermParserCallbacks fallbacks = {
    nullptr, onControl, onEscape, onCsi, onOsc, onDcs, nullptr,
};

// Returns the palette index, -1 for the terminal's default or -2 for a direct colour. The default
// is tested first because a default colour also carries an indexed or RGB type.
int colourIndex(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    // The program sends palette colours only; a true colour shows as none
    // of them.
    if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;
    return c.indexed.idx;
}

} // namespace

std::string utf8Of(std::u32string_view points) {
    std::string s;
    for (char32_t cp : points)
        host::appendUtf8(s, cp);
    return s;
}

Emulator::Emulator(int width, int height, bool utf8) : width_(width), height_(height) {
    vt_ = vterm_new(height, width);
    assert(vt_ != nullptr);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    // libvterm keeps this pointer, so the object must stay at its address while vt_ lives. Both
    // tables are set before the reset, so the cursor properties the reset reports arrive too.
    vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
    vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks, this);
    vterm_screen_reset(screen_, 1);

    probe_ = vterm_new(1, 40);
    // Always UTF-8, whatever the main terminal uses, because drawnAs() sends UTF-8.
    vterm_set_utf8(probe_, 1);
    vterm_screen_reset(vterm_obtain_screen(probe_), 1);
}

Emulator::~Emulator() {
    vterm_free(vt_);
    vterm_free(probe_);
}

void Emulator::feed(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t n = vterm_input_write(vt_, bytes.data() + done, bytes.size() - done);
        // No progress ends the loop rather than spinning; the remaining bytes are dropped.
        if (n == 0) break;
        done += n;
    }
    vterm_screen_flush_damage(screen_);
}

void Emulator::resize(int width, int height) {
    width_ = width;
    height_ = height;
    vterm_set_size(vt_, height, width);
}

Emulator::Cell Emulator::cell(int x, int y) const {
    VTermScreenCell c;
    Cell out;
    if (!vterm_screen_get_cell(screen_, VTermPos{y, x}, &c)) return out;
    // libvterm marks the right half of a wide character with -1 in place of a code point.
    if (c.chars[0] == static_cast<uint32_t>(-1)) {
        out.continuation = true;
    } else {
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
            out.chars.push_back(static_cast<char32_t>(c.chars[i]));
    }
    out.width = c.width;
    out.fg = colourIndex(c.fg, true);
    out.bg = colourIndex(c.bg, false);
    out.bold = c.attrs.bold != 0;
    out.reverse = c.attrs.reverse != 0;
    return out;
}

// A wide character appears once and an empty cell as a space, trailing ones included: "a中" on a
// 5-column row gives "a中" and two spaces.
std::string Emulator::rowText(int y) const {
    std::string s;
    for (int x = 0; x < width_; ++x) {
        const Cell c = cell(x, y);
        if (c.continuation) continue;
        s += c.chars.empty() ? std::string(" ") : utf8Of(c.chars);
    }
    return s;
}

int Emulator::cursorX() const {
    VTermPos p;
    vterm_state_get_cursorpos(state_, &p);
    return p.col;
}

int Emulator::cursorY() const {
    VTermPos p;
    vterm_state_get_cursorpos(state_, &p);
    return p.row;
}

// Columns come from where the cursor stops, cells from how many positions hold characters of their
// own: one wide character gives 2 columns and 1 cell. The text must stay narrower than the probe's
// 40 columns, or the cursor no longer tells its width. Results are cached by text.
Emulator::Drawn Emulator::drawnAs(const std::u32string& points) {
    auto known = drawn_.find(points);
    if (known != drawn_.end()) return known->second;
    // From the first column of the probe's row, erased first.
    const std::string bytes = "\r\033[K" + utf8Of(points);
    vterm_input_write(probe_, bytes.data(), bytes.size());
    VTermState* state = vterm_obtain_state(probe_);
    VTermScreen* screen = vterm_obtain_screen(probe_);
    VTermPos p;
    vterm_state_get_cursorpos(state, &p);
    Drawn d;
    d.columns = p.col;
    for (int x = 0; x < p.col; ++x) {
        VTermScreenCell c;
        if (vterm_screen_get_cell(screen, VTermPos{0, x}, &c) && c.chars[0] != 0 &&
            c.chars[0] != static_cast<uint32_t>(-1))
            ++d.cells;
    }
    drawn_.emplace(points, d);
    return d;
}

// Keeps the order of first appearance; a repeated sequence adds nothing.
void Emulator::noteUnrecognised(std::string sequence) {
    if (std::find(unrecognised_.begin(), unrecognised_.end(), sequence) == unrecognised_.end())
        unrecognised_.push_back(std::move(sequence));
}

} // namespace vtermtest

#include "tests/vterm/EmulatorBackend.h"

#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"
#include "platform/ui/Glyphs.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

extern "C" {
#include <vterm.h>
}

namespace vtermtest {

namespace {

// The palette index of each PC colour (PC: blue 1, green 2, cyan 3, red 4,
// magenta 5, brown 6; the terminal's: red 1, green 2, yellow 3, blue 4 ...).
constexpr int paletteOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr size_t maxPerFrame = 4;
constexpr size_t maxInAll = 40;

// What a screen cell must show for the frame.
struct Want {
    std::u32string chars = U" ";
    bool continuation = false;
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool reverse = false;
    bool free = false; // a cell of a disputed character: anything goes
};

// The rendition of a PC attribute on a terminal with `caps`.
void setPen(uint8_t attr, const term::TermCaps& caps, Want& w) {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    const bool brightBg = (attr & 0x80) != 0;
    const bool colour = caps.colors >= 8 && !caps.setaf.empty() && !caps.setab.empty();
    if (colour && caps.colors >= 16) {
        w.fg = paletteOf[fg & 7] + (fg & 8);
        w.bg = paletteOf[bg] + (brightBg ? 8 : 0);
    } else if (colour) {
        w.fg = paletteOf[fg & 7];
        w.bg = paletteOf[bg];
        w.bold = (fg & 8) != 0 && !caps.bold.empty();
    } else {
        w.bold = (fg & 8) != 0 && !caps.bold.empty();
        w.reverse = (bg != 0 || brightBg) && !caps.rev.empty();
    }
}

std::string describe(const std::u32string& chars) {
    if (chars.empty()) return "erased";
    std::string s = "'";
    s += utf8Of(chars);
    s += '\'';
    for (char32_t cp : chars) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(cp));
        s += buf;
    }
    return s;
}

std::string describe(const Want& w) {
    if (w.continuation) return "right half";
    return describe(w.chars) + " fg " + std::to_string(w.fg) + " bg " + std::to_string(w.bg) +
           (w.bold ? " bold" : "") + (w.reverse ? " reverse" : "");
}

std::string describe(const Emulator::Cell& c) {
    if (c.continuation) return "right half";
    return describe(c.chars) + (c.width == 2 ? " wide" : "") + " fg " + std::to_string(c.fg) +
           " bg " + std::to_string(c.bg) + (c.bold ? " bold" : "") + (c.reverse ? " reverse" : "");
}

// What a VT100 shows for the characters 0x60 to 0x7E in its special
// graphics set, as libvterm draws them. The arrows and the full block some
// entries (screen, tmux) list besides are no VT100 glyphs: libvterm shows
// those characters as they are.
char32_t decGraphic(char c) {
    static const char32_t set[] = {
        U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0', U'\u00B1',
        U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C', U'\u23BA',
        U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534', U'\u252C',
        U'\u2502', U'\u2264', U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7',
    };
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x60 && u <= 0x7E ? set[u - 0x60] : u;
}

bool blank(const std::u32string& chars) {
    return chars.empty() || chars == U" ";
}

} // namespace

EmulatorBackend::EmulatorBackend(const std::string& termName, int width, int height,
                                 term::Charset charset)
    : ui::ScriptedBackend(width, height), charset_(charset) {
    loaded_ = term::TermCaps::load(termName, caps_, why_);
    if (!loaded_) return;
    if (!caps_.smacs.empty() && !caps_.rmacs.empty())
        for (size_t i = 0; i + 1 < caps_.acsc.size(); i += 2) {
            const auto from = static_cast<unsigned char>(caps_.acsc[i]);
            if (from < 128) acsMap_[from] = caps_.acsc[i + 1];
        }
    writer_ = std::make_unique<term::ScreenWriter>(caps_, charset);
    writer_->setScreenSize(width, height);
    emulator_ = std::make_unique<Emulator>(width, height, charset == term::Charset::Utf8);
    emulator_->feed(writer_->startSequence());
}

void EmulatorBackend::pushLabel(const std::string& label) {
    labels_.push_back(label);
    pushCommand(labelMarker);
}

bool EmulatorBackend::waitEvent(ui::Event& ev, int timeoutMs) {
    for (;;) {
        if (!ui::ScriptedBackend::waitEvent(ev, timeoutMs)) return false;
        if (ev.what != ui::evCommand || ev.message.command != labelMarker) return true;
        if (!labels_.empty()) {
            label_ = labels_.front();
            labels_.pop_front();
        }
    }
}

void EmulatorBackend::resizeTerminal(int width, int height) {
    label_ = "resized to " + std::to_string(width) + "x" + std::to_string(height);
    resize(width, height);
    emulator_->resize(width, height);
    // As the program's terminal does when it learns the new size.
    writer_->setScreenSize(width, height);
    emulator_->feed(writer_->startSequence());
}

void EmulatorBackend::flush(const ui::ScreenBuffer& frame) {
    ui::ScriptedBackend::flush(frame);
    if (!loaded_) return;
    out_.clear();
    writer_->flush(frame, out_);
    bytesSent_ += out_.size();
    emulator_->feed(out_);
    compare(frame);
}

void EmulatorBackend::compare(const ui::ScreenBuffer& frame) {
    ++framesCompared_;
    Emulator& emu = *emulator_;
    const int w = std::min(frame.width(), emu.width());
    const int h = std::min(frame.height(), emu.height());
    std::vector<std::string> found;
    auto note = [&](const std::string& what, bool spread) {
        if (found.size() < maxPerFrame)
            found.push_back(spread ? "[right of a disputed character] " + what : what);
    };
    // Per row: the column of its first character of disputed width.
    std::vector<int> disputedFrom(static_cast<size_t>(h), w);
    std::vector<Want> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        // What each cell of the row must show.
        for (int x = 0; x < w; ++x) {
            const ui::Cell c = frame.at(x, y);
            Want& want = row[static_cast<size_t>(x)];
            want = Want{};
            setPen(c.attr, caps_, want);
            if (charset_ == term::Charset::Ascii) {
                // Every cell by itself: a code page 437 glyph from the
                // alternate set or as its ASCII stand-in, a Unicode
                // character as the code page 437 glyph that looks the same
                // or as "?".
                int byte = c.ch < 256 ? static_cast<int>(c.ch) : -1;
                if (ui::isUnicodeGlyph(c.ch)) {
                    char32_t single;
                    const std::u32string_view points = ui::glyphCodePoints(c.ch, single);
                    if (!points.empty()) byte = host::unicodeToCp437(points[0]);
                }
                want.chars = U"?";
                if (byte < 0) continue;
                const char acs = host::cp437AcsChar(static_cast<uint8_t>(byte));
                const char drawn = acs != 0 ? acsMap_[static_cast<unsigned char>(acs)] : 0;
                want.chars = std::u32string(
                    1, drawn != 0 ? decGraphic(drawn)
                                  : static_cast<unsigned char>(
                                        host::cp437AsciiFallback(static_cast<uint8_t>(byte))));
                continue;
            }
            if (c.ch < 256) {
                want.chars = std::u32string(1, host::cp437ToUnicode(static_cast<uint8_t>(c.ch)));
                if (want.chars[0] == 0) want.chars = U" ";
                continue;
            }
            // A wide character's right half is written with its left one;
            // one without its partner shows as a blank, as does a wide
            // character whose right half is missing or that would have to
            // be written into the bottom-right corner of a terminal that
            // wraps at once.
            if (!ui::isUnicodeGlyph(c.ch)) continue;
            const bool corner = y == frame.height() - 1 && x + 2 == frame.width() &&
                                caps_.autoMargins && !caps_.newlineGlitch;
            const bool pair = x + 1 < w && frame.at(x + 1, y).ch == ui::wideTail && !corner;
            if (ui::isWideGlyph(c.ch) && !pair) continue;
            char32_t single;
            std::u32string points(ui::glyphCodePoints(c.ch, single));
            if (points.empty()) continue;
            // A mark alone stands on a blank of its own.
            if (host::charWidth(points[0]) == 0) points.insert(points.begin(), U' ');
            if (points.size() > VTERM_MAX_CHARS_PER_CELL) points.resize(VTERM_MAX_CHARS_PER_CELL);
            want.chars = points;
            const int columns = ui::isWideGlyph(c.ch) ? 2 : 1;
            if (columns == 2) {
                Want& tail = row[static_cast<size_t>(x + 1)];
                tail = want;
                tail.continuation = true;
                ++x;
            }
            const Emulator::Drawn theirs = emu.drawnAs(points);
            if (theirs.columns != columns || theirs.cells != 1) {
                std::ostringstream what;
                what << describe(points) << ": program " << columns << " columns, emulator "
                     << theirs.columns << " in " << theirs.cells
                     << (theirs.cells == 1 ? " cell" : " cells");
                disputed_.insert(what.str());
                for (int i = x + 1 - columns; i <= x; ++i)
                    row[static_cast<size_t>(i)].free = true;
                int& from = disputedFrom[static_cast<size_t>(y)];
                from = std::min(from, x + 1 - columns);
            }
        }
        for (int x = 0; x < w; ++x) {
            const Want& want = row[static_cast<size_t>(x)];
            if (want.free) continue;
            const Emulator::Cell shown = emu.cell(x, y);
            bool same;
            if (want.continuation) {
                same = shown.continuation;
            } else if (shown.continuation) {
                same = false;
            } else if (blank(want.chars)) {
                // A blank shows its background only.
                same = blank(shown.chars) && shown.bg == want.bg && shown.reverse == want.reverse;
            } else {
                same = shown.chars == want.chars && shown.fg == want.fg && shown.bg == want.bg &&
                       shown.bold == want.bold && shown.reverse == want.reverse;
            }
            if (!same) {
                std::ostringstream what;
                what << "(" << x << "," << y << ") want " << describe(want) << ", shows "
                     << describe(shown);
                note(what.str(), x > disputedFrom[static_cast<size_t>(y)]);
            }
        }
    }
    // The text cursor: where the frame has it, hidden where it is hidden,
    // and in its shape where the terminal can choose one.
    const bool cursorBesideDisputed =
        frame.cursor.y >= 0 && frame.cursor.y < h &&
        frame.cursor.x > disputedFrom[static_cast<size_t>(frame.cursor.y)];
    if (frame.cursorVisible) {
        if (!emu.cursorVisible()) note("cursor hidden, want it shown", false);
        if (frame.cursor.x < w && frame.cursor.y < h &&
            (emu.cursorX() != frame.cursor.x || emu.cursorY() != frame.cursor.y)) {
            std::ostringstream what;
            what << "cursor at (" << emu.cursorX() << "," << emu.cursorY() << "), want ("
                 << frame.cursor.x << "," << frame.cursor.y << ")";
            note(what.str(), cursorBesideDisputed);
        }
        if (!caps_.cursorStyle.empty()) {
            const int shape = frame.cursorShape == ui::CursorShape::Block
                                  ? VTERM_PROP_CURSORSHAPE_BLOCK
                                  : VTERM_PROP_CURSORSHAPE_UNDERLINE;
            if (emu.cursorShape() != shape) {
                std::ostringstream what;
                what << "cursor shape " << emu.cursorShape() << ", want " << shape;
                note(what.str(), false);
            }
        }
    } else if (emu.cursorVisible()) {
        note("cursor shown, want it hidden", false);
    }
    if (found.empty()) return;
    ++differingFrames_;
    for (const std::string& f : found) {
        if (differences_.size() >= maxInAll) return;
        std::ostringstream line;
        line << "flush " << framesCompared_ << " (" << label_ << "): " << f;
        differences_.push_back(line.str());
    }
}

std::string EmulatorBackend::report() const {
    std::string s = caps_.name + ": " + std::to_string(differingFrames_) + " of " +
                    std::to_string(framesCompared_) + " frames differ\n";
    for (const std::string& d : differences_)
        s += "  " + d + "\n";
    for (const std::string& d : disputed_)
        s += "  disputed width " + d + "\n";
    if (!emulator_) return s;
    for (const std::string& u : emulator_->unrecognised())
        s += "  not recognised by the emulator: " + u + "\n";
    if (differingFrames_ > 0) {
        s += "  the emulator's screen now:\n";
        for (int y = 0; y < emulator_->height(); ++y)
            s += "  |" + emulator_->rowText(y) + "|\n";
    }
    return s;
}

} // namespace vtermtest

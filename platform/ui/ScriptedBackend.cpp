/*
 * Scripted input goes into a queue that waitEvent empties from the front, and the last flushed
 * frame is read back as text. The push functions turn characters into the key events a keyboard or
 * terminal would give, with keyCodeOfChar supplying the codes. The readers walk the cells of the
 * stored frame and differ in how they render glyphs and halves of wide characters.
 */
#include "ScriptedBackend.h"

#include "Glyphs.h"
#include "Keys.h"
#include "platform/host/Cp437.h"

namespace ui {

// Never blocks, whatever the timeout. A pending resize is reported once, as a wait without an
// event, ahead of the queued events.
bool ScriptedBackend::waitEvent(Event& ev, int) {
    if (resized_) {
        resized_ = false;
        ev.clear();
        return false;
    }
    if (events_.empty()) {
        ev.clear();
        return false;
    }
    ev = events_.front();
    events_.pop_front();
    return true;
}

void ScriptedBackend::pushText(const std::string& text) {
    for (unsigned char c : text) {
        // Each of the two bytes gives its own Enter, so "\r\n" counts as two.
        if (c == '\r' || c == '\n')
            pushKey(kbEnter);
        else
            pushKey(keyCodeOfChar(c));
    }
}

void ScriptedBackend::pushUtf8Text(std::string_view text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t at = 0; at < text.size();) {
        char32_t cp;
        const int len = host::decodeUtf8(p + at, text.size() - at, cp);
        // A byte that cannot be decoded is skipped alone and queues nothing; decoding resumes at
        // the next byte, so the loop always advances.
        at += len > 0 ? static_cast<size_t>(len) : 1;
        if (len <= 0) continue;
        if (cp == '\r' || cp == '\n') {
            pushKey(kbEnter);
            continue;
        }
        // U+00E9 has the code page byte 0x82, for example, and is sent as that byte without a scan
        // code. The text field carries the code point in either case.
        const int byte = cp < 0x80 ? static_cast<int>(cp) : host::unicodeToCp437(cp);
        Event ev = Event::key(byte >= 0 ? keyCodeOfChar(static_cast<uint8_t>(byte))
                                        : static_cast<uint16_t>(kbUnicodeChar));
        ev.keyDown.text = cp;
        push(ev);
    }
}

namespace {

// Appends cell x of a row of `width` cells as row() shows it.
void appendCell(std::string& s, const Cell* row, int x) {
    const uint32_t g = row[x].ch;
    if (g < unicodeGlyphBase) {
        s.push_back(static_cast<char>(g));
        return;
    }
    // The cell before the tail already gave the whole character.
    if (g == wideTail) return;
    char32_t single;
    for (char32_t cp : glyphCodePoints(g, single))
        host::appendUtf8(s, cp);
}

// Appends cell x as a UTF-8 terminal shows it.
void appendShown(std::string& s, const Cell* row, int width, int x) {
    const uint32_t g = row[x].ch;
    if (g < unicodeGlyphBase) {
        host::appendUtf8(s, host::cp437ToUnicode(static_cast<uint8_t>(g)));
        return;
    }
    // The neighbours are looked up in the whole row, not in the rectangle asked for. A rectangle
    // that ends on the head of a pair still shows the character, and one that starts on the tail
    // gets nothing for that cell.
    const bool headOfPair = isWideGlyph(g) && x + 1 < width && row[x + 1].ch == wideTail;
    const bool tailOfPair = g == wideTail && x > 0 && isWideGlyph(row[x - 1].ch);
    if (tailOfPair) return;
    if (g == wideTail || (isWideGlyph(g) && !headOfPair)) {
        s.push_back(' ');
        return;
    }
    appendCell(s, row, x);
}

} // namespace

void ScriptedBackend::pushClick(Point where, uint8_t mods, bool dbl) {
    push(Event::mouseEvent(evMouseDown, where, mbLeftButton, dbl, mods));
    // The release carries no button and no double-click mark, since by then the button is up.
    push(Event::mouseEvent(evMouseUp, where, 0, false, mods));
}

std::string ScriptedBackend::row(int y) const {
    std::string s;
    if (y < 0 || y >= shown_.height()) return s;
    for (int x = 0; x < shown_.width(); ++x)
        appendCell(s, shown_.row(y), x);
    return s;
}

std::vector<std::string> ScriptedBackend::text(const Rect& r) const {
    std::vector<std::string> out;
    // Rows outside the screen are left out, not returned empty, so a rectangle starting at row -2
    // has screen row 0 as its first entry.
    for (int y = std::max<int>(r.a.y, 0); y < std::min<int>(r.b.y, shown_.height()); ++y) {
        std::string s;
        for (int x = std::max<int>(r.a.x, 0); x < std::min<int>(r.b.x, shown_.width()); ++x)
            appendCell(s, shown_.row(y), x);
        out.push_back(s);
    }
    return out;
}

std::vector<std::string> ScriptedBackend::utf8Text(const Rect& r) const {
    std::vector<std::string> out;
    for (int y = std::max<int>(r.a.y, 0); y < std::min<int>(r.b.y, shown_.height()); ++y) {
        std::string s;
        for (int x = std::max<int>(r.a.x, 0); x < std::min<int>(r.b.x, shown_.width()); ++x)
            appendShown(s, shown_.row(y), shown_.width(), x);
        out.push_back(s);
    }
    return out;
}

uint16_t keyCodeOfChar(uint8_t ch) {
    // Scan codes of the US keyboard for the printable ASCII characters.
    static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    static const uint8_t firstScan[] = {0x02, 0x10, 0x1E, 0x2B};
    if (ch == ' ') return 0x3920;
    // Must come before the control range below, which contains 9 and would answer the code of
    // Ctrl+I.
    if (ch == '\t') return kbTab;
    if (ch >= 1 && ch <= 26) return static_cast<uint16_t>(letterScanCodes[ch - 1] << 8 | ch);
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            // The scan code is that of the row's first key plus the position: 'w' is 0x10 + 1 and
            // gives 0x1177. Both tables are read up to the end of the unshifted row, so paired
            // strings must have equal length.
            if (rows[r][i] == ch || shifted[r][i] == ch)
                return static_cast<uint16_t>((firstScan[r] + i) << 8 | ch);
        }
    }
    return ch;
}

} // namespace ui

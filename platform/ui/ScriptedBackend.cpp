#include "ScriptedBackend.h"

#include "Keys.h"

namespace ui {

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
        if (c == '\r' || c == '\n')
            pushKey(kbEnter);
        else
            pushKey(keyCodeOfChar(c));
    }
}

void ScriptedBackend::pushClick(Point where, uint8_t mods, bool dbl) {
    push(Event::mouseEvent(evMouseDown, where, mbLeftButton, dbl, mods));
    push(Event::mouseEvent(evMouseUp, where, 0, false, mods));
}

std::string ScriptedBackend::row(int y) const {
    std::string s;
    if (y < 0 || y >= shown_.height()) return s;
    for (int x = 0; x < shown_.width(); ++x) s.push_back(static_cast<char>(shown_.at(x, y).ch));
    return s;
}

std::vector<std::string> ScriptedBackend::text(const Rect& r) const {
    std::vector<std::string> out;
    for (int y = std::max<int>(r.a.y, 0); y < std::min<int>(r.b.y, shown_.height()); ++y) {
        std::string s;
        for (int x = std::max<int>(r.a.x, 0); x < std::min<int>(r.b.x, shown_.width()); ++x)
            s.push_back(static_cast<char>(shown_.at(x, y).ch));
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
    if (ch == '\t') return kbTab;
    if (ch >= 1 && ch <= 26) return static_cast<uint16_t>(letterScanCodes[ch - 1] << 8 | ch);
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            if (rows[r][i] == ch || shifted[r][i] == ch)
                return static_cast<uint16_t>((firstScan[r] + i) << 8 | ch);
        }
    }
    return ch;
}

} // namespace ui

// keyview: a test tool that shows what the terminal layer makes of the
// input. Each decoded event gets a numbered line (key code, modifiers, the
// emulated keyboard flags; mouse kind, cell, buttons, double click, wheel);
// a resize adds a size line. F12 ends it, F11 makes it crash (abort). The
// end-to-end test drives it in tmux and reads the lines back.

#include "platform/host/BiosDataArea.h"
#include "platform/term/Terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

std::string describe(int number, const ui::Event& ev) {
    char buf[128];
    const unsigned flags = host::biosData().keyboardFlags() & 0x0F;
    if (ev.what == ui::evPaste) {
        // The text with line breaks as \n and other bytes outside ASCII
        // as \xNN.
        std::snprintf(buf, sizeof buf, "#%04d paste %s[", number, ev.pasted->cut ? "cut " : "");
        std::string line = buf;
        for (unsigned char c : ev.pasted->text) {
            if (c == '\n') {
                line += "\\n";
            } else if (c < 0x20 || c >= 0x7F) {
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                line += buf;
            } else {
                line += static_cast<char>(c);
            }
        }
        return line + "]";
    }
    if (ev.what == ui::evKeyDown) {
        std::snprintf(buf, sizeof buf, "#%04d key %04X mods %02X flags %02X", number,
                      ev.keyDown.keyCode, ev.modifiers, flags);
    } else {
        const char* kind = ev.what == ui::evMouseDown    ? "down"
                           : ev.what == ui::evMouseUp    ? "up"
                           : ev.what == ui::evMouseMove  ? "move"
                           : ev.what == ui::evMouseAuto  ? "auto"
                           : ev.what == ui::evMouseWheel ? "wheel"
                                                         : "other";
        std::snprintf(buf, sizeof buf, "#%04d %s %d,%d b%02X dbl%d w%+d mods %02X flags %02X",
                      number, kind, ev.mouse.where.x, ev.mouse.where.y, ev.mouse.buttons,
                      ev.mouse.doubleClick ? 1 : 0, ev.mouse.wheel, ev.modifiers, flags);
    }
    return buf;
}

void draw(ui::ScreenBuffer& frame, const std::string& title, const std::deque<std::string>& log) {
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.at(x, y) = ui::Cell{' ', static_cast<uint8_t>(y == 0 ? 0x70 : 0x07)};
    auto put = [&](int y, const std::string& s) {
        for (int x = 0; x < frame.width() && x < static_cast<int>(s.size()); ++x)
            frame.at(x, y).ch = static_cast<uint8_t>(s[x]);
    };
    put(0, title);
    int rows = frame.height() - 1;
    int first = static_cast<int>(log.size()) - rows;
    for (int i = std::max(0, first), y = 1; i < static_cast<int>(log.size()); ++i, ++y)
        put(y, log[i]);
}

} // namespace

int main() {
    std::string why;
    if (!term::Terminal::standardStreamsAreTerminals(why)) {
        std::fprintf(stderr, "keyview: %s\n", why.c_str());
        return 2;
    }
    std::unique_ptr<term::Terminal> terminal = term::Terminal::open(why);
    if (!terminal) {
        std::fprintf(stderr, "keyview: %s\n", why.c_str());
        return 2;
    }
    std::deque<std::string> log;
    int number = 0;
    ui::ScreenBuffer frame;
    for (;;) {
        const ui::Point size = terminal->screenSize();
        if (frame.width() != size.x || frame.height() != size.y) frame.resize(size.x, size.y);
        char title[128];
        std::snprintf(title, sizeof title, "keyview ready pid %d size %dx%d utf8 %d  F12 ends",
                      static_cast<int>(getpid()), size.x, size.y, terminal->isUtf8() ? 1 : 0);
        draw(frame, title, log);
        terminal->flush(frame);
        ui::Event ev;
        if (!terminal->waitEvent(ev, -1)) {
            const ui::Point now = terminal->screenSize();
            if (now.x != size.x || now.y != size.y) {
                char line[64];
                std::snprintf(line, sizeof line, "#%04d size %dx%d", ++number, now.x, now.y);
                log.push_back(line);
            }
            continue;
        }
        if (ev.what == ui::evKeyDown && ev.keyDown.keyCode == 0x8600) break;        // F12
        if (ev.what == ui::evKeyDown && ev.keyDown.keyCode == 0x8500) std::abort(); // F11
        log.push_back(describe(++number, ev));
        while (log.size() > 200)
            log.pop_front();
    }
    return 0;
}

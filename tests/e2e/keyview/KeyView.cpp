// keyview: a test tool that shows what the terminal layer makes of the
// input, as the program gets it from its event loop. Each event gets a
// numbered line (key code, modifiers, the emulated keyboard flags; mouse
// kind, cell, buttons, double click, wheel); a resize adds a size line. F12
// ends it, F11 makes it crash (abort). The end-to-end test drives it in tmux
// and reads the lines back.

#include "platform/host/BiosDataArea.h"
#include "platform/term/Terminal.h"
#include "platform/ui/Program.h"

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

// The event loop of the program with nothing but the log on the screen.
class KeyViewProgram : public ui::Program {
public:
    explicit KeyViewProgram(term::Terminal& terminal)
        : ui::Program(terminal), terminal_(terminal), shownSize_(size()) {}

    void add(std::string line) {
        log_.push_back(std::move(line));
        while (log_.size() > 200)
            log_.pop_front();
        drawView();
    }

    // A new size (the loop follows it before it draws) adds its line.
    void draw() override {
        const ui::Point now(frame_.width(), frame_.height());
        if (now != shownSize_) {
            shownSize_ = now;
            char line[64];
            std::snprintf(line, sizeof line, "#%04d size %dx%d", ++number, now.x, now.y);
            log_.push_back(line);
        }
        for (int y = 0; y < frame_.height(); ++y)
            for (int x = 0; x < frame_.width(); ++x)
                frame_.at(x, y) = ui::Cell{' ', static_cast<uint8_t>(y == 0 ? 0x70 : 0x07)};
        auto put = [&](int y, const std::string& s) {
            for (int x = 0; x < frame_.width() && x < static_cast<int>(s.size()); ++x)
                frame_.at(x, y).ch = static_cast<uint8_t>(s[x]);
        };
        char title[128];
        std::snprintf(title, sizeof title, "keyview ready pid %d size %dx%d utf8 %d  F12 ends",
                      static_cast<int>(getpid()), now.x, now.y, terminal_.isUtf8() ? 1 : 0);
        put(0, title);
        int rows = frame_.height() - 1;
        int first = static_cast<int>(log_.size()) - rows;
        for (int i = std::max(0, first), y = 1; i < static_cast<int>(log_.size()); ++i, ++y)
            put(y, log_[i]);
    }

    int number = 0; // of the last line

private:
    term::Terminal& terminal_;
    ui::Point shownSize_;
    std::deque<std::string> log_;
};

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
    {
        KeyViewProgram program(*terminal);
        program.drawView();
        for (;;) {
            ui::Event ev;
            program.getEvent(ev);
            if (ev.what == ui::evNothing) continue;
            if (ev.what == ui::evKeyDown && ev.keyDown.keyCode == 0x8600) break;        // F12
            if (ev.what == ui::evKeyDown && ev.keyDown.keyCode == 0x8500) std::abort(); // F11
            program.add(describe(++program.number, ev));
        }
    }
    return 0;
}

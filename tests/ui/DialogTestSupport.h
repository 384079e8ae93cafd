#pragma once
// A program with the platform's desktop (rows 1 .. height - 2) on a scripted
// screen, for the dialog tests: scripts are queued first, then a modal run
// consumes them; when the script runs out every modal loop ends with
// cmdCancel, and the screen keeps the last picture shown.

#include "platform/host/Unicode.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Group.h"
#include "platform/ui/HistoryList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// Makes texts and host names UTF-8 (a UTF-8 locale), or not, for the life
// of the object.
class ScopedUtf8Locale {
public:
    explicit ScopedUtf8Locale(bool on = true) : old_(host::utf8Locale()) {
        host::setUtf8Locale(on);
    }
    ~ScopedUtf8Locale() { host::setUtf8Locale(old_); }
    ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
    ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

private:
    bool old_;
};

class TestProgram : public ui::Program {
public:
    explicit TestProgram(ui::Backend& b) : ui::Program(b) { initViews(); }
    ui::Group* createDesktop(const ui::Rect& r) override { return new ui::Desktop(r); }
};

// A scripted screen that also keeps every picture it was shown, so that a
// test can look at a nested modal view that is gone by the end of the run.
class RecordingBackend : public ui::ScriptedBackend {
public:
    using ui::ScriptedBackend::ScriptedBackend;
    void flush(const ui::ScreenBuffer& frame) override {
        ui::ScriptedBackend::flush(frame);
        pictures.push_back(frame);
    }
    // Whether any picture showed `text` at screen (x, y).
    bool everShowed(int x, int y, const std::string& text) const {
        for (const ui::ScreenBuffer& f : pictures) {
            if (y >= f.height() || x + static_cast<int>(text.size()) > f.width()) continue;
            bool same = true;
            for (size_t i = 0; i < text.size() && same; ++i)
                same = f.at(x + static_cast<int>(i), y).ch == static_cast<uint8_t>(text[i]);
            if (same) return true;
        }
        return false;
    }
    std::vector<ui::ScreenBuffer> pictures;
};

struct DialogFixture : ::testing::Test {
    RecordingBackend screen{80, 25};
    TestProgram program{screen};

    void SetUp() override { ui::HistoryList::clearAll(); }

    void key(uint16_t code, uint8_t mods = 0) { screen.pushKey(code, mods); }
    void type(const std::string& s) { screen.pushText(s); }
    // A click at a screen point.
    void click(ui::Point p, bool dbl = false) { screen.pushClick(p, 0, dbl); }
    // Queues a command that would end a dialog still running with cmdYes:
    // a run that answers something else and leaves it queued ended by the
    // events before it, not by the end of the script.
    void pushSentinel() { screen.pushCommand(ui::cmdYes); }
    // True when exactly the sentinel is left over; drops what is left.
    bool onlySentinelLeft() {
        bool one = screen.queued() == 1;
        ui::Event ev;
        while (screen.queued() > 0)
            screen.waitEvent(ev, 0);
        return one;
    }
    // Number of dialogs left on the desktop.
    int dialogsShown() const {
        int n = 0;
        for (ui::View* v : program.desktop()->children())
            if (dynamic_cast<ui::Dialog*>(v)) ++n;
        return n;
    }
    // Screen row y, columns [x, x + n).
    std::string at(int x, int y, int n) { return screen.row(y).substr(x, n); }
};

} // namespace uitest

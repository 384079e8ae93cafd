#pragma once
// The whole application on a virtual screen, in a temporary current
// directory, printing into a file of that directory.

#include "app/ChannelPrinterPort.h"
#include "app/EditorApplication.h"
#include "filewin/EditorWindow.h"
#include "filewin/FileEditor.h"
#include "platform/host/Printer.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScriptedBackend.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

// A scripted backend that also keeps the picture shown at marked points of
// the script, so that tests can look at modal views that are gone when the
// script ends.
class SnapshotBackend : public ui::ScriptedBackend {
public:
    static constexpr uint16_t snapshotMarker = 0xFFF0;
    using ui::ScriptedBackend::ScriptedBackend;

    // Marks the point: the picture shown when the program gets there.
    void pushSnapshot() { pushCommand(snapshotMarker); }
    bool waitEvent(ui::Event& ev, int timeoutMs) override {
        for (;;) {
            if (!ui::ScriptedBackend::waitEvent(ev, timeoutMs)) return false;
            if (ev.what != ui::evCommand || ev.message.command != snapshotMarker) return true;
            std::string all;
            for (int y = 0; y < screenSize().y; ++y)
                all += row(y) + "\n";
            snapshots.push_back(all);
            frames.push_back(screen());
        }
    }
    std::vector<std::string> snapshots;
    // The cells of each snapshot's picture.
    std::vector<ui::ScreenBuffer> frames;
};

class AppFixture : public ::testing::Test {
protected:
    TempDir dir;
    SnapshotBackend screen{80, 25};
    host::PrinterChannel printer;
    std::unique_ptr<app::ChannelPrinterPort> port;
    std::unique_ptr<app::EditorApplication> app;
    std::string oldCwd;

    void SetUp() override {
        char buf[4096];
        oldCwd = ::getcwd(buf, sizeof buf) ? buf : "/";
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        printer.open(dir.path("printer.prn"));
        port = std::make_unique<app::ChannelPrinterPort>(printer);
    }
    void TearDown() override {
        app.reset();
        [[maybe_unused]] int rc = ::chdir(oldCwd.c_str());
    }

    // Builds the application; the About box reads the events queued so
    // far (with none, it shows and ends at once).
    void construct() { app = std::make_unique<app::EditorApplication>(screen, *port); }
    // Builds the application and closes the About box with Enter.
    void start() {
        screen.pushKey(ui::kbEnter);
        construct();
    }
    // Runs the event loop until the queued events are used up.
    void run() { app->run(); }

    // The screen as the user sees it now.
    std::string row(int y) {
        app->updateCursor();
        screen.flush(app->frame());
        return screen.row(y);
    }
    std::string screenText() {
        std::string all;
        for (int y = 0; y < screen.screenSize().y; ++y)
            all += row(y) + "\n";
        return all;
    }
    bool onScreen(const std::string& text) { return screenText().find(text) != std::string::npos; }
    // Runs the queued events and a snapshot at their end; answers the
    // picture shown then, with any modal view still open.
    std::string runAndSnap() {
        screen.pushSnapshot();
        run();
        return screen.snapshots.empty() ? std::string() : screen.snapshots.back();
    }
    static bool contains(const std::string& s, const std::string& part) {
        return s.find(part) != std::string::npos;
    }
    // The last picture the program showed while it waited for input (a
    // modal view that ended with the input is gone from the frame).
    std::string shownText() {
        std::string all;
        for (int y = 0; y < screen.screenSize().y; ++y)
            all += screen.row(y) + "\n";
        return all;
    }

    ui::Desktop* desktop() { return ui::Desktop::of(app.get()); }
    // The desktop's editor windows other than the clipboard's, front to back.
    std::vector<filewin::EditorWindow*> windows() {
        std::vector<filewin::EditorWindow*> out;
        for (ui::View* v : desktop()->children())
            if (auto* w = dynamic_cast<filewin::EditorWindow*>(v))
                if (w != app->clipboardWindow) out.push_back(w);
        return out;
    }
    filewin::EditorWindow* activeWindow() {
        return dynamic_cast<filewin::EditorWindow*>(desktop()->current());
    }

    // F3, the name, Enter: the Open dialog's way of opening a file.
    void queueOpen(const std::string& name) {
        screen.pushKey(ui::kbF3);
        screen.pushText(name);
        screen.pushKey(ui::kbEnter);
    }
};

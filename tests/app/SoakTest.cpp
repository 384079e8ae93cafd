// A soak of the whole application: a long stream of random keys and mouse
// events on the virtual screen, with every editor's invariants checked
// after each event. Quit, the shell and Print are kept out, and files can
// only be opened and saved inside a temporary directory.
//
// TOLMEK_SOAK_SEED chooses the seed (the one used is printed), and
// TOLMEK_SOAK_EVENTS the number of events.

#include "app/EditorApplication.h"
#include "engine/EditorDialog.h"
#include "filewin/EditorWindow.h"
#include "filewin/FileEditor.h"
#include "filewin/StandardEditorDialog.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScriptedBackend.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>

using namespace ui;

namespace {

// Set by the test before the application is built, and read by both the Open and the Save As
// checks.
std::string sandbox;

// Compares text only and expects a full path. The slash belongs to the prefix: with /tmp/s as the
// sandbox, /tmp/s/a.txt is accepted and /tmp/s2/a.txt is not.
bool insideSandbox(const std::string& path) {
    return path.rfind(sandbox + "/", 0) == 0 && path.find("/../") == std::string::npos;
}

// Save As may only name files in the sandbox.
uint16_t sandboxedDialog(uint16_t code, void* param) {
    // Only the request for a file name is watched; the other dialogs go straight to the standard
    // ones.
    if (code != engine::dcAskFileName) return filewin::standardEditorDialog(code, param);
    auto* name = static_cast<std::string*>(param);
    // The dialog writes its answer into the caller's string, so the old name is kept to be put
    // back on a refusal. The caller then sees an ordinary cancel with its name unchanged.
    std::string before = *name;
    uint16_t answer = filewin::standardEditorDialog(code, param);
    if (answer != cmdCancel && !insideSandbox(*name)) {
        *name = before;
        return cmdCancel;
    }
    return answer;
}

// A printer that takes everything.
class NullPort : public app::PrinterPort {
public:
    bool beginJob() override { return true; }
    // Reports the whole count as written with error 0, so a caller never sees a short write.
    host::WriteResult write(const void*, size_t count) override {
        return {host::WriteStatus::ok, count, 0};
    }
    host::JobEnd endJob() override { return host::JobEnd::succeeded; }
};

// The application with the commands that would leave the soak kept out:
// Quit, the shell and Print do nothing; Open opens only sandbox files.
class SoakApplication : public app::EditorApplication {
public:
    using app::EditorApplication::EditorApplication;

    // Steps in ahead of the base class, and only for commands; everything else goes on to it
    // unchanged.
    void handleEvent(Event& ev) override {
        if (ev.what == evCommand) {
            switch (ev.message.command) {
            case cmdQuit:
            case cmdDosShell:
            case cmdPrint:
                // Marks the event as handled, so that it is not passed on to another view after
                // the return.
                clearEvent(ev);
                return;
            case cmdOpen: {
                clearEvent(ev);
                std::string name = "*.*";
                auto* d = new FileDialog("*.*", "Open File", "~N~ame", fdOpenButton | fdHelpButton,
                                         openHistory);
                // A cancelled dialog and a name outside the sandbox are treated alike: nothing is
                // opened.
                if (executeDialog(d, &name) != cmdCancel && insideSandbox(name))
                    openEditorWindow(name);
                // Done after each Open, even a cancelled one, over the whole area of the desktop.
                if (auto* desk = Desktop::of(this)) desk->cascade(desk->getExtent());
                return;
            }
            default:
                break;
            }
        }
        app::EditorApplication::handleEvent(ev);
    }
    // Claims success without starting a shell, for callers that do not come by way of the command.
    bool dosShell() override { return true; }
};

// Checks one editor; answers what is wrong, or nothing.
std::string checkEditor(const engine::TextEditor& e, bool recount) {
    std::ostringstream bad;
    if (e.capacity > engine::maxBufferSize) bad << "capacity " << e.capacity << " too large; ";
    // The gap is all that the text leaves free: with a capacity of 100 and a length of 60 it must
    // be 40.
    if (e.gapSize != e.capacity - e.length)
        bad << "gapSize " << e.gapSize << " != capacity " << e.capacity << " - length " << e.length
            << "; ";
    if (!(e.selectionStart <= e.selectionEnd && e.selectionEnd <= e.length))
        bad << "selection " << e.selectionStart << ".." << e.selectionEnd << " length " << e.length
            << "; ";
    // With nothing selected both ends are equal, so this then demands that the cursor be exactly
    // there.
    if (e.cursor != e.selectionStart && e.cursor != e.selectionEnd)
        bad << "cursor " << e.cursor << " not at an end of " << e.selectionStart << ".."
            << e.selectionEnd << "; ";
    if (e.undoDeleted > e.gapSize) bad << "undoDeleted " << e.undoDeleted << " > gap; ";
    if (e.capacity > 0 && !e.buffer) bad << "no buffer; ";
    // Stops here if a relation is broken, because the recount uses cursor, length and gapSize to
    // index the buffer and could read outside it. The gap begins at the cursor: with cursor 4 and
    // a gap of 10, offset 3 is at index 3 and offset 4 at index 14.
    if (!bad.str().empty() || !recount || !e.buffer) return bad.str();

    // The text, recounted from the block: lines and the cursor's position.
    auto byteAt = [&](uint16_t p) { return e.buffer[p < e.cursor ? p : p + e.gapSize]; };
    // An empty text has one line, so the count starts at 1.
    int lines = 1, cursorLine = 0;
    int lineStart = 0;
    for (uint16_t p = 0; p < e.length; ++p) {
        // A carriage return ends a line, alone or with a line feed after it; a line feed alone
        // does not.
        if (byteAt(p) != '\r') continue;
        ++lines;
        if (p < e.cursor) {
            ++cursorLine;
            // The line feed of a pair is stepped over only if it lies before the cursor. With the
            // cursor between the two, the line start equals the cursor and the column is 0.
            lineStart = p + 1;
            if (lineStart < e.length && lineStart < e.cursor &&
                byteAt(static_cast<uint16_t>(lineStart)) == '\n')
                ++lineStart;
        }
    }
    int column = 0;
    for (int p = lineStart; p < e.cursor; ++p) {
        // A tab moves on to the next multiple of 8: column 3 becomes 7 and then 8, and column 8
        // becomes 15 and then 16.
        if (byteAt(static_cast<uint16_t>(p)) == '\t') column |= 7;
        ++column;
    }
    if (e.extent.y != lines) bad << "line count " << e.extent.y << " != " << lines << "; ";
    if (e.cursorPos.y != cursorLine)
        bad << "cursor line " << e.cursorPos.y << " != " << cursorLine << "; ";
    if (e.cursorPos.x != column)
        bad << "cursor column " << e.cursorPos.x << " != " << column << "; ";
    return bad.str();
}

// The event source: random events, and after each one (when the program
// asks for the next) a check of every editor.
class SoakBackend : public ScriptedBackend {
public:
    // The whole stream follows from the seed, so a run can be repeated with the same standard
    // library and event count.
    SoakBackend(uint32_t seed, long events) : ScriptedBackend(80, 25), rng_(seed), left_(events) {}

    bool waitEvent(Event& ev, int timeoutMs) override {
        if (ScriptedBackend::waitEvent(ev, timeoutMs)) return true; // a resize
        // Comes before the test for the end, so that the last event is checked as well.
        check();
        if (left_ <= 0 || !failure.empty()) {
            ev.clear();
            return false;
        }
        // Changes of screen size use up an event too, although this call then answers false.
        --left_;
        ++delivered;
        // The top view differs from the application while a dialog or another modal view is
        // running.
        if (application && application->topView() != application) ++inModal;
        if (!next(ev)) {
            ev.clear();
            return false; // the program sees the new size
        }
        return true;
    }
    // Must agree with the condition in waitEvent that stops the events, or the test's loop would
    // call run() with nothing left to deliver.
    bool exhausted() const override { return left_ <= 0 || !failure.empty(); }

    // Not owned. While it is null, events are still delivered but no editor is checked.
    app::EditorApplication* application = nullptr;
    std::string failure;
    long delivered = 0;
    long inModal = 0;         // events that went to a modal view
    size_t mostWindows = 0;   // the most editor windows at once
    uint16_t longestText = 0; // the longest text seen
    std::map<std::string, long> kinds;

private:
    // What is remembered of an editor between two checks, to tell whether it needs a recount.
    struct Seen {
        uint16_t length, cursor, selStart, selEnd;
        engine::TextPoint pos, extent;
    };

    void check() {
        // The first failure is kept; later checks would only replace it with its consequences.
        if (!application || !failure.empty()) return;
        Group* desk = application->desktop();
        if (!desk) return;
        // An edit that leaves all six remembered values alike is not recounted at once, so every
        // thousandth event recounts all editors regardless.
        bool full = delivered % 1000 == 0;
        // Counts every view on the desktop, not just the editor windows.
        mostWindows = std::max(mostWindows, desk->children().size());
        for (View* v : desk->children()) {
            auto* w = dynamic_cast<filewin::EditorWindow*>(v);
            if (!w || !w->editor) continue;
            const engine::TextEditor& e = *w->editor;
            longestText = std::max(longestText, e.length);
            Seen now{e.length, e.cursor, e.selectionStart, e.selectionEnd, e.cursorPos, e.extent};
            // An editor met for the first time gets an entry of zeros to be compared with.
            Seen& before = seen_[&e];
            bool changed = std::memcmp(&now, &before, sizeof now) != 0;
            before = now;
            std::string bad = checkEditor(e, full || changed);
            if (!bad.empty()) {
                // Names the event just handled; together with the seed this leads back to the step
                // that broke the editor.
                failure = "after event " + std::to_string(delivered) + " (" + last_ + "): " + bad;
                return;
            }
        }
    }

    // Gives 0 to n - 1. n must be at least 1, because the distribution's range may not be empty;
    // somewhere() makes sure of that for its sizes.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    Point somewhere() {
        Point s = screenSize();
        return Point(pick(std::max<int>(s.x, 1)), pick(std::max<int>(s.y, 1)));
    }

    // The next random event in `ev`; false for a change of screen size.
    bool next(Event& ev) {
        static const uint16_t keys[] = {
            kbEnter,    kbBack,     kbTab,       kbDel,      kbIns,          kbUp,
            kbDown,     kbLeft,     kbRight,     kbHome,     kbEnd,          kbPgUp,
            kbPgDn,     kbCtrlLeft, kbCtrlRight, kbCtrlHome, kbCtrlEnd,      kbCtrlPgUp,
            kbCtrlPgDn, kbShiftIns, kbShiftDel,  kbCtrlIns,  kbCtrlDel,      kbAltBack,
            kbF1,       kbF2,       kbF3,        kbF5,       kbF10,          kbAltF3,
            kbCtrlF5,   kbAltF,     kbAltE,      kbAlt1,     kbAlt1 + 0x100, kbAlt1 + 0x200,
            kbShiftTab,
        };
        // During a run of typing the roll is fixed at 100, inside the typing range, so nothing
        // interrupts it. Otherwise the shares per thousand are 40 Esc, 390 typing, 130 Ctrl
        // letters, 220 other keys, 20 commands, 197 mouse and 3 resizes.
        const int roll = burst_ > 0 ? 100 : pick(1000);
        if (roll < 40) {
            last_ = "Esc";
            ev = Event::key(kbEsc);
        } else if (roll < 430) {
            // Typing comes in runs, so that texts grow.
            if (burst_ == 0 && pick(8) == 0) burst_ = 5 + pick(60);
            // One typing roll in eight starts a run of 5 to 64 characters, and the current
            // character is the first of them.
            if (burst_ > 0) --burst_;
            static const char printable[] = "abcdefghijklmnopqrstuvwxyz ABCXYZ0123456789.,;-\t\r";
            // The 1 taken off leaves out the string's closing zero byte.
            char c = printable[pick(sizeof printable - 1)];
            last_ = std::string("char ") + c;
            ev = Event::key(c == '\r' ? static_cast<uint16_t>(kbEnter)
                                      : keyCodeOfChar(static_cast<uint8_t>(c)));
        } else if (roll < 560) {
            // Codes 1 to 26 stand for Ctrl-A to Ctrl-Z; adding them to '@' gives the letter for
            // the message.
            int letter = 1 + pick(26);
            last_ = "Ctrl-" + std::string(1, static_cast<char>('@' + letter));
            ev = Event::key(keyCodeOfChar(static_cast<uint8_t>(letter)), kbCtrlShift);
        } else if (roll < 780) {
            uint16_t k = keys[pick(std::size(keys))];
            uint8_t mods = pick(4) == 0 ? kbLeftShift : 0;
            last_ = "key " + std::to_string(k) + (mods ? " shifted" : "");
            ev = Event::key(k, mods);
        } else if (roll < 800) {
            static const uint16_t commands[] = {cmdNew,   cmdOpen,   cmdClose,         cmdZoom,
                                                cmdSave,  cmdSaveAs, cmdShowClipboard, cmdChangeDir,
                                                cmdCut,   cmdCopy,   cmdPaste,         cmdUndo,
                                                cmdClear, cmdFind,   cmdReplace,       cmdFindNext};
            uint16_t c = commands[pick(std::size(commands))];
            last_ = "command " + std::to_string(c);
            ev = Event::command(c);
        } else if (roll < 997) {
            // A button release is listed twice, which makes it twice as likely as each other kind.
            static const uint16_t kinds[] = {evMouseDown, evMouseUp,   evMouseUp,
                                             evMouseMove, evMouseAuto, evMouseWheel};
            uint16_t kind = kinds[pick(std::size(kinds))];
            bool down = kind == evMouseDown || kind == evMouseMove || kind == evMouseAuto;
            Point at = somewhere();
            last_ = "mouse " + std::to_string(kind) + " at " + std::to_string(at.x) + "," +
                    std::to_string(at.y);
            ev = Event::mouseEvent(kind, at, down ? mbLeftButton : 0, pick(6) == 0,
                                   pick(5) == 0 ? kbLeftShift : 0);
            if (kind == evMouseWheel) ev.mouse.wheel = pick(2) ? 1 : -1;
        } else {
            // A new screen size now and then, down to the smallest.
            int w = pick(5) == 0 ? 1 + pick(10) : 20 + pick(110);
            // One time in five the size is tiny, 1 to 10 columns or 1 to 5 rows, drawn separately
            // for each. Otherwise it is 20 to 129 columns and 6 to 45 rows.
            int h = pick(5) == 0 ? 1 + pick(5) : 6 + pick(40);
            last_ = "resize " + std::to_string(w) + "x" + std::to_string(h);
            // The base class hands over the resize on a later wait, which is why there is no event
            // to return here.
            resize(w, h);
            ++kinds["resize"];
            return false;
        }
        // Counts by the first word: "key 5 shifted" goes under "key". "Esc" has no space and is
        // counted whole, and each Ctrl letter is counted by itself.
        ++kinds[last_.substr(0, last_.find(' '))];
        return true;
    }

    std::mt19937 rng_;
    long left_;
    std::string last_ = "start";
    int burst_ = 0; // characters left in the current run of typing
    std::map<const engine::TextEditor*, Seen> seen_;
};

TEST(SoakTest, RandomKeysAndMouseKeepEveryEditorSound) {
    // The clock gives a new stream on each run unless the variable is set.
    uint32_t seed =
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (const char* s = std::getenv("TOLMEK_SOAK_SEED"))
        seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
    long events = 100000;
    if (const char* s = std::getenv("TOLMEK_SOAK_EVENTS")) events = std::strtol(s, nullptr, 10);
    std::printf("soak seed %u (TOLMEK_SOAK_SEED=%u to repeat), %ld events\n", seed, seed, events);
    // Flushed before the soak begins, so that the seed is on record even if the program crashes.
    std::fflush(stdout);

    TempDir dir;
    sandbox = dir.path();
    char buf[4096];
    std::string oldCwd = ::getcwd(buf, sizeof buf) ? buf : "/";
    // Relative names and the dialogs' starting directory now lie inside the sandbox.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    std::string sample;
    for (int i = 0; sample.size() < 30000; ++i)
        sample += "line " + std::to_string(i) + "\twith a TAB and some words to find\r\n";
    dir.write("a-sample.txt", sample);
    dir.write("lf.txt", "only\nline\nfeeds\n");

    // The backend and the printer are declared outside the block below, so they outlive the
    // application that refers to them.
    SoakBackend backend(seed, events);
    NullPort printer;
    auto start = std::chrono::steady_clock::now();
    {
        SoakApplication application(backend, printer);
        // Installed after the application is built, so that nothing its constructor assigns can
        // replace it.
        engine::EditorDialogHook = sandboxedDialog;
        backend.application = &application;
        // The loop ends only when the events are used up; modal views that
        // are still open then end as well.
        while (!backend.exhausted())
            application.run();
        // Cleared while the application still exists, so that the backend holds no dangling
        // pointer once the block ends.
        backend.application = nullptr;
    }
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Leaves the temporary directory before it goes away, so that later tests do not run in a
    // directory that no longer exists.
    [[maybe_unused]] int rc = ::chdir(oldCwd.c_str());
    std::printf("soak: %ld events in %.1f s:", backend.delivered, seconds);
    for (const auto& [kind, n] : backend.kinds)
        std::printf(" %s %ld", kind.c_str(), n);
    std::printf("\nsoak: %ld events went to modal views; at most %zu desktop views; longest "
                "text %u bytes\n",
                backend.inModal, backend.mostWindows, static_cast<unsigned>(backend.longestText));
    EXPECT_EQ(backend.failure, "") << "seed " << seed;
    // A failure stops the stream early, so this count also shows that the soak ran to its end.
    EXPECT_EQ(backend.delivered, events);
}

} // namespace

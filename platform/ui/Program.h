#pragma once
// The application base: the top group that covers the screen, owns the
// frame the views draw into, runs the event loop over a Backend and keeps
// the command set. There is one program at a time (Program::application).

#include "Backend.h"
#include "Group.h"
#include "ScreenBuffer.h"

#include <bitset>
#include <cstdint>
#include <deque>
#include <string>

namespace ui {

class StatusLine;

// The application's command set: codes 0 to 255 can be disabled, codes
// above are always enabled.
class CommandSet {
public:
    CommandSet() { bits_.set(); }
    bool has(uint16_t cmd) const { return cmd > 255 || bits_.test(cmd); }
    void enable(uint16_t cmd) {
        if (cmd <= 255) bits_.set(cmd);
    }
    void disable(uint16_t cmd) {
        if (cmd <= 255) bits_.reset(cmd);
    }
    bool operator==(const CommandSet&) const = default;

private:
    std::bitset<256> bits_;
};

class Program : public Group {
public:
    // The program draws into a frame of the backend's size and takes its
    // events from it.
    explicit Program(Backend& backend);
    ~Program() override;

    static Program* application;

    // Builds the desktop, the status line and the menu bar through the
    // create hooks, in that order, and inserts them. Call it from the
    // constructor of the derived program.
    void initViews();
    // Hooks for the three standard views; each gets the bounds it should
    // take and may answer nullptr.
    virtual Group* createDesktop(const Rect& bounds);
    virtual View* createStatusLine(const Rect& bounds);
    virtual View* createMenuBar(const Rect& bounds);

    Group* desktop() const { return desktop_; }
    View* menuBar() const { return menuBar_; }
    View* statusLine() const { return statusLine_; }

    // Runs the event loop until cmdQuit is accepted.
    void run();

    // The next event: one queued by putEvent, else one from the backend,
    // waiting for it (idle() and a frame come first). A key, mouse or paste
    // event from the backend leaves its modifier bits in the keyboard flags
    // byte of the emulated BIOS data area; nothing else in the program
    // writes it.
    void getEvent(Event& ev) override;
    void putEvent(const Event& ev) override;
    void handleEvent(Event& ev) override;
    void draw() override;
    std::string_view getPalette() const override;

    // The longest a frame is held back while input keeps coming, in ms.
    static constexpr int maxFrameDelayMs = 100;

    // Called before each wait for input, and so before the frame is shown:
    // broadcasts cmdCommandSetChanged when the command set changed.
    virtual void idle();

    // A new view passes when it exists and its validate(0) holds; otherwise
    // it is destroyed and the answer is nullptr.
    View* validView(View* p);

    // Suspends the terminal, runs the command interpreter, and takes the
    // terminal back with a full redraw. Answers false when the interpreter
    // could not be started.
    virtual bool dosShell();

    // Follows a new screen size: the frame and every top view.
    void setScreenSize(int width, int height);
    // Paints everything again.
    void redrawAll();

    ScreenBuffer& frame() { return frame_; }
    Backend& backend() { return backend_; }
    // True after the event source said that nothing more will come; every
    // modal loop then ends with cmdCancel so that scripted runs cannot hang.
    bool inputExhausted() const { return exhausted_; }

    // The command set shared by all views.
    static CommandSet commands;
    static bool commandSetChanged;

    // The innermost view running modally.
    View* topView() const;

    // Writes a clipped span of screen cells into the frame.
    void writeToFrame(int y, int x1, int x2, const Cell* cells);
    // Places the frame's text cursor from the focused view.
    void updateCursor();

protected:
    // True when the frame may wait because input is already there; false
    // when it must be shown now (no input, or held back long enough).
    bool frameCanWait();

    Backend& backend_;
    ScreenBuffer frame_;
    Group* desktop_ = nullptr;
    View* menuBar_ = nullptr;
    View* statusLine_ = nullptr;
    // The status line as one, when it is one: idle() updates it each time.
    StatusLine* statusLineKeys_ = nullptr;
    std::deque<Event> pending_;
    bool exhausted_ = false;
    uint32_t widthsDrawn_ = 0; // host::widthGeneration() of the last full draw
    // Whether the frame is being held back for input, and since when (ms of
    // a monotonic clock).
    bool frameHeld_ = false;
    int64_t frameHeldSinceMs_ = 0;
};

} // namespace ui

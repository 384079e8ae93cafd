#pragma once
// The real terminal: owns the tty, puts it into raw mode with mouse
// reporting and bracketed paste, paints frames through ScreenWriter,
// decodes input through InputDecoder and MouseTracker, follows resizes, and
// gives the terminal back (suspend, exit, signals) with its last picture
// left on the screen and the shell prompt below it.

#include "platform/term/InputDecoder.h"
#include "platform/term/MouseTracker.h"
#include "platform/term/ScreenWriter.h"
#include "platform/term/TermCaps.h"
#include "platform/ui/Backend.h"

#include <deque>
#include <memory>
#include <string>
#include <termios.h>

namespace term {

class Terminal : public ui::Backend {
public:
    // Opens the controlling terminal (TERM names its type) and takes it
    // over. Returns null with `why` set when there is no terminal or no
    // usable terminfo entry for it.
    static std::unique_ptr<Terminal> open(std::string& why);

    // Gives the terminal back.
    ~Terminal() override;

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // True when standard input and standard output are both terminals;
    // otherwise false with `why` naming the one that is not.
    static bool standardStreamsAreTerminals(std::string& why);

    ui::Point screenSize() const override { return size_; }
    uint32_t screenGeneration() const override { return generation_; }
    void flush(const ui::ScreenBuffer& frame) override;
    bool waitEvent(ui::Event& ev, int timeoutMs) override;
    bool inputPending() override;
    void suspend() override;
    void resume() override;
    // Sends `text` to the terminal's clipboard (OSC 52) with the next frame,
    // where TOLMEK_CLIPBOARD and the terminal's entry allow it.
    void setClipboard(std::string_view text) override;

    // The terminal's descriptor.
    int fd() const { return fd_; }
    // Whether glyphs are written as UTF-8 (the locale's charset).
    bool isUtf8() const { return utf8_; }

private:
    Terminal() = default;
    bool setUp(std::string& why);
    void enterModes();
    void leaveModes();
    void querySize();
    void sizeChanged();
    bool readInput();
    void collectEvents(int64_t nowMs);
    void collectTimedEvents(int64_t nowMs);
    void clampToScreen(ui::Event& ev) const;
    void writeAll(const std::string& bytes);
    // Measures the width the terminal gives each kind of disputed character
    // (host::Disputed): writes one of each, with a cursor position request
    // after it, on a row the first frame overwrites, then blanks it. The
    // answers come later through the decoder (takeWidthAnswers); without
    // them the widths stay the sums of the code points' widths.
    void probeWidths();
    // Takes the answers that came; true when a width changed.
    bool takeWidthAnswers();
    std::string leaveBytes() const;

    int fd_ = -1;
    termios saved_{};
    TermCaps caps_;
    bool utf8_ = false;
    std::unique_ptr<ScreenWriter> writer_;
    InputDecoder decoder_;
    MouseTracker mouse_;
    std::deque<ui::Event> queue_;
    ui::Point size_{80, 24};
    uint32_t generation_ = 0; // raised at every new size and every resume
    bool suspended_ = false;
    std::string out_;
    int widthAnswers_ = 0;     // the probe's answers taken so far
    bool osc52_ = false;       // Copy and Cut set the terminal's clipboard
    std::string clipboardOut_; // OSC 52 sequences waiting for the next frame
};

} // namespace term

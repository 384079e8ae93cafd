#pragma once
// A backend that shows the program's frames on an independent terminal
// emulator: each flush goes through the real ScreenWriter, built on the
// terminfo entry of a terminal type, into libvterm, whose screen is then
// compared with the frame cell by cell - characters, wide halves, colours -
// and the text cursor. Events come from a script, as with ScriptedBackend.

#include "platform/term/ScreenWriter.h"
#include "platform/term/TermCaps.h"
#include "platform/ui/ScriptedBackend.h"
#include "tests/vterm/Emulator.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vtermtest {

class EmulatorBackend : public ui::ScriptedBackend {
public:
    // A terminal of type `termName` (its terminfo entry must load; see
    // loaded()) and that size, sent UTF-8 or, with Charset::Ascii, 7-bit
    // characters and the alternate character set (a locale without UTF-8).
    EmulatorBackend(const std::string& termName, int width, int height,
                    term::Charset charset = term::Charset::Utf8);

    bool loaded() const { return loaded_; }
    const std::string& loadError() const { return why_; }

    void flush(const ui::ScreenBuffer& frame) override;
    bool waitEvent(ui::Event& ev, int timeoutMs) override;

    // Queues a name for the flushes that follow, up to the next one, so
    // that a difference says where in the script it showed.
    void pushLabel(const std::string& label);
    // Resizes the terminal now, as a user drags its window: the emulator
    // at once, the writer as the program's terminal learns it, and the
    // program at its next wait. The flushes that follow are named by it.
    void resizeTerminal(int width, int height);

    // Hands the emulator bytes the writer did not send, as another program
    // writing to the terminal would: for trying the check itself.
    void interfere(const std::string& bytes) { emulator_->feed(bytes); }

    // What the comparisons found: a line per differing cell or cursor, at
    // most a few per frame and a few dozen in all.
    // A difference to the right of a character of disputed width on its
    // row is marked as such (it may well be that character's doing).
    const std::vector<std::string>& differences() const { return differences_; }
    int differingFrames() const { return differingFrames_; }
    int framesCompared() const { return framesCompared_; }
    size_t bytesSent() const { return bytesSent_; }
    // The characters the emulator draws otherwise than the program counts
    // them - in another number of columns, or split over several cells -
    // as "U+XXXX...: program N, emulator M"; their cells are not compared.
    const std::set<std::string>& disputed() const { return disputed_; }
    const Emulator& emulator() const { return *emulator_; }
    // A summary of everything found, for a failure message, with the
    // emulator's screen where a difference was found.
    std::string report() const;

private:
    void compare(const ui::ScreenBuffer& frame);

    static constexpr uint16_t labelMarker = 0xFFF1;
    bool loaded_ = false;
    std::string why_;
    term::TermCaps caps_;
    term::Charset charset_;
    // The character the alternate set shows for each VT100 character, as
    // this terminal's entry maps them (0: none).
    char acsMap_[128] = {};
    std::unique_ptr<term::ScreenWriter> writer_;
    std::unique_ptr<Emulator> emulator_;
    std::string out_;
    std::deque<std::string> labels_;
    std::string label_ = "start";
    std::vector<std::string> differences_;
    std::set<std::string> disputed_;
    int differingFrames_ = 0;
    int framesCompared_ = 0;
    size_t bytesSent_ = 0;
};

} // namespace vtermtest

#pragma once
// A backend without a terminal: a virtual screen of a fixed (changeable)
// size that keeps the last frame shown, and a queue of scripted events.
// Tests drive programs in-process with it and read the screen back.

#include "Backend.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class ScriptedBackend : public Backend {
public:
    ScriptedBackend(int width = 80, int height = 25) : size_(width, height) {
        shown_.resize(width, height);
    }

    Point screenSize() const override { return size_; }
    void flush(const ScreenBuffer& frame) override {
        shown_ = frame;
        ++flushes_;
    }
    bool waitEvent(Event& ev, int timeoutMs) override;
    bool exhausted() const override { return events_.empty() && !resized_; }
    // Queued events count as pending input only after setTypeahead(true), as
    // for keys that arrive together; by default every event gets its frame,
    // so a script can look at the screen between events.
    bool inputPending() override { return typeahead_ && !events_.empty() && !resized_; }
    void setTypeahead(bool on) { typeahead_ = on; }
    void suspend() override { ++suspends_; }
    void resume() override { ++resumes_; }
    // Keeps every text offered to the system's clipboard.
    void setClipboard(std::string_view text) override { clipboardTexts.emplace_back(text); }

    // The texts offered to the system's clipboard, oldest first.
    std::vector<std::string> clipboardTexts;

    // Queues events for the program to read.
    void push(const Event& ev) { events_.push_back(ev); }
    void pushKey(uint16_t code, uint8_t mods = 0) { push(Event::key(code, mods)); }
    // Queues the key events of the bytes of `text` (as if typed).
    void pushText(const std::string& text);
    // Queues the key events of the characters of the UTF-8 text `text`, as
    // a UTF-8 terminal sends them: each with its code point, and its code
    // page 437 byte or kbUnicodeChar.
    void pushUtf8Text(std::string_view text);
    void pushCommand(uint16_t cmd) { push(Event::command(cmd)); }
    // A click: press and release at a screen position.
    void pushClick(Point where, uint8_t mods = 0, bool dbl = false);
    size_t queued() const { return events_.size(); }
    // Changes the screen size; the program notices at its next wait.
    void resize(int width, int height) {
        size_ = Point(width, height);
        resized_ = true;
        ++generation_;
    }
    uint32_t screenGeneration() const override { return generation_; }

    // The last frame shown.
    const ScreenBuffer& screen() const { return shown_; }
    // Row y of the shown frame as bytes: code page 437 glyphs as their
    // bytes, Unicode glyphs as UTF-8, wide tails as nothing.
    std::string row(int y) const;
    // Rows of the rectangle (clipped to the screen) as row() gives them.
    std::vector<std::string> text(const Rect& r) const;
    // Rows of the rectangle as a UTF-8 terminal shows them: every glyph in
    // UTF-8, a wide character once, and a half of one without the other
    // as a blank.
    std::vector<std::string> utf8Text(const Rect& r) const;
    uint8_t attrAt(int x, int y) const { return shown_.at(x, y).attr; }
    uint8_t charAt(int x, int y) const { return shown_.at(x, y).ch; }
    int flushes() const { return flushes_; }
    int suspends() const { return suspends_; }
    int resumes() const { return resumes_; }

private:
    Point size_;
    ScreenBuffer shown_;
    std::deque<Event> events_;
    bool resized_ = false;
    bool typeahead_ = false;
    uint32_t generation_ = 0;
    int flushes_ = 0;
    int suspends_ = 0;
    int resumes_ = 0;
};

// The key code a US PC keyboard gives for a printable character (scan code
// and character), or just the character for bytes without a key.
uint16_t keyCodeOfChar(uint8_t ch);

} // namespace ui

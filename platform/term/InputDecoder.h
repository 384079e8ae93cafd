#pragma once
// The one place where terminal input bytes become events. It knows the key
// sequences of xterm and its kin, tmux, GNU screen, the Linux console and
// rxvt, whatever TERM says, plus the key strings of the terminfo entry; the
// mouse reports of xterm (SGR, the older X10 form and urxvt's decimal form);
// and bracketed paste. It is a pure state machine: bytes and the time they
// arrived go in, events come out, and the caller asks when to come back for
// a sequence that is still incomplete (a lone Esc).
//
// Typed characters: in a UTF-8 locale a character arrives as its UTF-8 bytes.
// One that code page 437 has becomes the key event of that byte, with the
// character in KeyDownEvent::text; one that code page 437 lacks is
// delivered as kbUnicodeChar with the character in `text` (views that take
// only bytes pass it over), except that typed with Ctrl or Alt it has no key
// code to combine with them and is dropped, as are the C1 controls
// (U+0080-U+009F). A byte that cannot begin a UTF-8 sequence there (or
// begins one that the next bytes break) is a character typed with the meta
// bit: Alt and the character of its low seven bits. In other locales bytes
// 128-255 are characters as they come.
//
// A bracketed paste comes out as one evPaste event (see ui::PastedText)
// when its end marker arrives, or when the input stays quiet for
// pasteIdleMs before it does; nothing in it is taken as a key. Its text is
// UTF-8: CR LF, LF and CR each become one LF, TAB stays, every other
// control character (an Esc among them) and the C1 controls are dropped. In
// a UTF-8 locale characters are kept as they came and a byte that is not
// part of valid UTF-8 stands for itself; in other locales bytes 128-255 are
// the code page 437 characters. What passes maxPasteBytes is left out and
// the event says that the paste was cut.
//
// Mouse events come out as the terminal reports them: evMouseDown with the
// pressed button in `buttons`, evMouseUp with the released button (0 when
// the report does not say which), evMouseMove with the reported button (0
// for none), evMouseWheel with `wheel`. MouseTracker completes them.

#include "platform/ui/Event.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace term {

class InputDecoder {
public:
    struct Options {
        // Input bytes 128-255 are UTF-8.
        bool utf8 = true;
        // ESC [ 25~ .. 34~ are rxvt's Shift-F3 .. Shift-F10 rather than the
        // Linux console's Shift-F1 .. Shift-F8.
        bool rxvtFunctionKeys = false;
        // Key strings of the terminfo entry: capability name and bytes.
        std::vector<std::pair<std::string, std::string>> terminfoKeys;
    };

    // How long a lone Esc (or an Esc and one byte, or the start of a UTF-8
    // character) waits for the rest of a sequence.
    static constexpr int escapeDelayMs = 40;
    // How long a longer incomplete sequence waits before it is dropped.
    static constexpr int sequenceTimeoutMs = 300;
    // A paste whose end marker does not come within this time of quiet ends.
    static constexpr int pasteIdleMs = 1000;
    // The most of one paste that is kept; the rest is counted as cut off.
    static constexpr size_t maxPasteBytes = size_t(1) << 20;

    InputDecoder();
    explicit InputDecoder(Options options);

    // Decodes `size` bytes that arrived at `nowMs` (a monotonic clock in
    // milliseconds); complete events are queued.
    void feed(const char* bytes, size_t size, int64_t nowMs);
    void feed(const std::string& bytes, int64_t nowMs) { feed(bytes.data(), bytes.size(), nowMs); }

    // Completes or drops an incomplete sequence whose wait is over at
    // `nowMs`, and ends a paste that went quiet.
    void expire(int64_t nowMs);

    // Milliseconds from `nowMs` until expire() has something to do; -1 when
    // nothing waits.
    int timeoutMs(int64_t nowMs) const;

    // Takes the next decoded event. Returns false when there is none.
    bool next(ui::Event& ev);

    // True between the start and the end marker of a bracketed paste.
    bool isPasting() const { return pasting_; }

    // The next `count` cursor position reports for row `row` (1-based, at
    // least 2: a modified F3 key sends a report of row 1) are answers to
    // requests, not keys.
    void awaitCursorReports(int row, int count);
    // The column (1-based) of the oldest answer not taken yet; false when
    // there is none.
    bool takeCursorReport(int& column);

private:
    struct Result {
        enum Status : uint8_t { Incomplete, Done };
        Status status = Done;
        size_t length = 0;
        bool hasEvent = false;
        ui::Event event;
        int paste = 0;  // +1: paste starts, -1: paste ends
        int report = 0; // the column of an awaited cursor position report
        static Result incomplete() { return Result{Incomplete, 0, false, {}, 0}; }
        static Result dropped(size_t n) { return Result{Done, n, false, {}, 0}; }
        static Result of(size_t n, const ui::Event& e) { return Result{Done, n, true, e, 0}; }
    };

    void process(bool final);
    // Queues the paste collected so far and leaves paste mode.
    void endPaste();
    // Each decodes the item at `pos` of `b`; `final` means no more bytes
    // will come, so an incomplete item must be resolved now.
    Result decodeOne(const std::string& b, size_t pos, bool final) const;
    Result decodeEscape(const std::string& b, size_t pos, bool final) const;
    Result decodeCsi(const std::string& b, size_t pos, size_t start, bool final,
                     uint8_t extraMods) const;
    Result decodeSs3(const std::string& b, size_t pos, size_t start, bool final,
                     uint8_t extraMods) const;
    Result decodeUtf8(const std::string& b, size_t pos, bool final, uint8_t mods) const;
    Result decodePasted(const std::string& b, size_t pos, bool final);
    Result matchSpecial(const std::string& b, size_t pos, bool final) const;
    bool lookupTerminfo(const std::string& b, size_t pos, size_t length, ui::Event& ev) const;

    struct KeyString {
        std::string bytes;
        ui::Event event;
    };

    Options options_;
    // Terminfo key strings that the built-in grammar does not parse as one
    // sequence, matched by prefix before it.
    std::vector<KeyString> special_;
    // Terminfo key strings the grammar parses but does not know.
    std::vector<KeyString> extra_;

    std::string pending_; // bytes not decoded yet
    int64_t lastInputMs_ = 0;
    bool pasting_ = false;
    bool pasteSkipLf_ = false; // the paste's last byte was CR
    std::string pasteText_;    // the paste so far, as ui::PastedText has it
    bool pasteCut_ = false;    // more than maxPasteBytes came
    std::deque<ui::Event> events_;
    int reportRow_ = 0;      // the row of the awaited cursor position reports
    int awaitedReports_ = 0; // how many are still to come
    std::deque<int> reports_;
};

} // namespace term

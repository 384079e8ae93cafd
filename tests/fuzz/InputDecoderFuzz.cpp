// Terminal input, byte by byte and in time: the fuzz input chooses the
// decoder's options and then a run of chunks, each arriving after a pause,
// which the target feeds the way the terminal's event loop does (waiting
// for the decoder's time-out and expiring it before the next bytes come).
// Mouse events go through the mouse tracker as they do in the program.
//
// Checked: the decoder never makes more events than bytes came; every event
// is a key, a mouse event or a paste with sane fields (a paste's text holds
// no control character but LF and TAB); a time-out it asks for is
// bounded, and expiring it moves on (no time-out of 0 twice, which would
// spin the event loop); once time runs on far enough nothing is pending and
// no paste is open; and, where no pause was long enough to expire anything,
// the events equal those of the same bytes fed in one piece.
//
// Input: byte 0 the options (bit 0 UTF-8 off, bit 1 rxvt function keys,
// bits 2-4 the terminfo entry), then chunks: a header byte whose low six
// bits are the chunk's length and whose top two bits the pause before it
// (none; shorter than the escape delay; up to about a second; up to about
// four seconds), the pause's byte where it has one, then the bytes.

#include "FuzzCheck.h"

#include "platform/term/InputDecoder.h"
#include "platform/term/MouseTracker.h"
#include "platform/term/TermCaps.h"

#include <array>
#include <string>
#include <vector>

using term::InputDecoder;

namespace {

// The key strings of a few terminfo entries, loaded once; an entry the
// machine lacks leaves its set empty.
const std::array<std::vector<std::pair<std::string, std::string>>, 8>& keySets() {
    static const auto sets = [] {
        std::array<std::vector<std::pair<std::string, std::string>>, 8> s;
        const char* names[] = {"xterm-256color", "linux", "rxvt", "screen", "tmux-256color"};
        for (size_t i = 0; i < std::size(names); ++i) {
            term::TermCaps caps;
            std::string why;
            if (term::TermCaps::load(names[i], caps, why)) s[i + 1] = caps.keys;
        }
        // Strings outside the built-in grammar, one a prefix of another.
        s[6] = {{"kf1", "\033!F"}, {"kf2", "\033!FF"}, {"kf3", "\033[99~"}, {"kf13", "\033[25~"}};
        s[7] = {{"kcbt", "\033\t"}, {"kf5", "\033[[E"}, {"kent", "\033OM"}, {"kbs", "\010"}};
        return s;
    }();
    return sets;
}

std::string describe(const ui::Event& ev) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%x/%x/%x/%d,%d/%x/%d/%d ", ev.what, ev.modifiers,
                  ev.keyDown.keyCode, ev.mouse.where.x, ev.mouse.where.y, ev.mouse.buttons,
                  ev.mouse.wheel, ev.mouse.doubleClick);
    if (ev.what == ui::evPaste && ev.pasted)
        return buf + ev.pasted->text + (ev.pasted->cut ? " cut" : "");
    return buf;
}

void checkEvent(const ui::Event& ev) {
    constexpr uint8_t knownMods = ui::kbShift | ui::kbCtrlShift | ui::kbAltShift;
    FUZZ_CHECK((ev.modifiers & ~knownMods) == 0, describe(ev));
    if (ev.what == ui::evKeyDown) return;
    if (ev.what == ui::evPaste) {
        FUZZ_CHECK(ev.pasted != nullptr, "a paste without its text");
        FUZZ_CHECK(ev.modifiers == 0, describe(ev));
        FUZZ_CHECK(!ev.pasted->text.empty() || ev.pasted->cut, "an empty paste");
        FUZZ_CHECK(ev.pasted->text.size() <= InputDecoder::maxPasteBytes, "a paste too long");
        for (unsigned char c : ev.pasted->text)
            FUZZ_CHECK(c >= 0x20 ? c != 0x7F : c == '\n' || c == '\t', describe(ev));
        return;
    }
    FUZZ_CHECK(ev.what == ui::evMouseDown || ev.what == ui::evMouseUp ||
                   ev.what == ui::evMouseMove || ev.what == ui::evMouseWheel,
               describe(ev));
    FUZZ_CHECK(ev.mouse.where.x >= 0 && ev.mouse.where.y >= 0, describe(ev));
    constexpr uint8_t buttons = ui::mbLeftButton | ui::mbMiddleButton | ui::mbRightButton;
    FUZZ_CHECK((ev.mouse.buttons & ~buttons) == 0, describe(ev));
    if (ev.what == ui::evMouseWheel)
        FUZZ_CHECK(ev.mouse.wheel == -1 || ev.mouse.wheel == 1, describe(ev));
    else
        FUZZ_CHECK(ev.mouse.wheel == 0, describe(ev));
}

// The decoder, the mouse tracker and the clock as the terminal's event
// loop drives them.
struct Loop {
    InputDecoder decoder;
    term::MouseTracker mouse;
    int64_t now = 0;
    size_t bytesFed = 0;
    size_t events = 0;
    std::string decoded;  // the decoder's events, before the tracker
    bool expired = false; // the decoder was expired at some time-out

    explicit Loop(InputDecoder::Options o) : decoder(std::move(o)) {}

    void collect() {
        ui::Event ev;
        while (decoder.next(ev)) {
            checkEvent(ev);
            decoded += describe(ev);
            ++events;
            FUZZ_CHECK(events <= bytesFed, "more events than bytes");
            if (ev.what & ui::evMouse) {
                const uint8_t before = mouse.buttons();
                mouse.complete(ev, now);
                if (ev.what == ui::evMouseDown) FUZZ_CHECK(ev.mouse.buttons != 0);
                if (ev.what == ui::evMouseUp) FUZZ_CHECK((mouse.buttons() & ~before) == 0);
                if (ev.what != ui::evMouseWheel) FUZZ_CHECK(ev.mouse.buttons == mouse.buttons());
            }
        }
    }

    // Lets the clock run to `until`, expiring the decoder and repeating the
    // held buttons whenever one of them asks.
    void advance(int64_t until) {
        for (int rounds = 0;; ++rounds) {
            FUZZ_CHECK(rounds < 1000, "time-outs do not end");
            const int d = decoder.timeoutMs(now);
            FUZZ_CHECK(d >= -1 && d <= InputDecoder::pasteIdleMs, std::to_string(d));
            const int m = mouse.timeoutMs(now);
            FUZZ_CHECK((m < 0) == (mouse.buttons() == 0), std::to_string(m));
            int wait = d;
            if (m >= 0) wait = wait < 0 ? m : std::min(wait, m);
            if (wait < 0 || now + wait > until) break;
            now += wait;
            if (d == wait) {
                decoder.expire(now);
                expired = true;
                collect();
                // The same moment must not time out again, or the loop spins.
                FUZZ_CHECK(decoder.timeoutMs(now) != 0, "expire left a time-out of 0");
            }
            ui::Event ev;
            if (mouse.timeoutMs(now) == 0) {
                FUZZ_CHECK(mouse.autoRepeat(now, ev), "a due repeat did not come");
                FUZZ_CHECK(ev.what == ui::evMouseAuto && ev.mouse.buttons == mouse.buttons());
                FUZZ_CHECK(mouse.timeoutMs(now) > 0, "a repeat left a time-out of 0");
            }
        }
        now = until;
    }

    void feed(std::string_view bytes) {
        bytesFed += bytes.size();
        decoder.feed(bytes.data(), bytes.size(), now);
        collect();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t flags = in.byte();
    InputDecoder::Options options;
    options.utf8 = (flags & 1) == 0;
    options.rxvtFunctionKeys = (flags & 2) != 0;
    options.terminfoKeys = keySets()[(flags >> 2) & 7];

    Loop loop(options);
    std::string all;
    while (!in.empty()) {
        const uint8_t header = in.byte();
        int64_t pause = 0;
        switch (header >> 6) {
        case 1:
            pause = in.byte() % InputDecoder::escapeDelayMs;
            break;
        case 2:
            pause = in.byte() * 4;
            break;
        case 3:
            pause = in.byte() * 16;
            break;
        default:
            break;
        }
        loop.advance(loop.now + pause);
        const std::string_view chunk = in.bytes(header & 0x3F);
        all += chunk;
        loop.feed(chunk);
    }
    const bool expiredBetween = loop.expired;
    // Far enough on, everything incomplete has been resolved.
    loop.advance(loop.now + 10 * InputDecoder::pasteIdleMs);
    FUZZ_CHECK(loop.decoder.timeoutMs(loop.now) == -1, "bytes still pending");
    FUZZ_CHECK(!loop.decoder.isPasting(), "a paste still open");

    // Pauses shorter than the escape delay leave nothing to expire: the
    // bytes decode as if they had come at once.
    InputDecoder whole(options);
    whole.feed(all, 0);
    whole.expire(10 * InputDecoder::pasteIdleMs);
    std::string wholeDecoded;
    ui::Event ev;
    while (whole.next(ev))
        wholeDecoded += describe(ev);
    if (!expiredBetween)
        FUZZ_CHECK(loop.decoded == wholeDecoded, loop.decoded + "\nvs one piece\n" + wholeDecoded);
    return 0;
}

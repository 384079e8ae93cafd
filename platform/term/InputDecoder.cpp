/*
 * Turns the bytes a terminal sends into key, mouse and paste events. feed() appends to pending_
 * and process() decodes from its front, queueing events for next() and columns for
 * takeCursorReport(). An unfinished sequence stays in pending_ until more bytes come, or until
 * expire(), called once the wait given by timeoutMs() is over, decodes it as final. Between the
 * paste markers the bytes gather in pasteText_ instead and come out as one event.
 * awaitCursorReports() has to be called before the replies are fed, since a cursor report
 * otherwise reads as F3 with modifiers.
 */
#include "platform/term/InputDecoder.h"

#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"
#include "platform/term/PcKeys.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace term {

namespace {

constexpr uint8_t ESC = 0x1B;
// Incomplete sequences longer than this are garbage.
constexpr size_t maxSequence = 4096;

// Counts from 1 and relies on the function keys being consecutive in PcKey.
PcKey functionKey(int n) {
    return static_cast<PcKey>(static_cast<int>(PcKey::F1) + n - 1);
}

// The key that both CSI and SS3 sequences name by their final letter: the
// cursor keys, Home, End, the keypad centre and F1-F4.
bool finalLetterKey(uint8_t f, PcKey& key) {
    switch (f) {
    case 'A':
        key = PcKey::Up;
        return true;
    case 'B':
        key = PcKey::Down;
        return true;
    case 'C':
        key = PcKey::Right;
        return true;
    case 'D':
        key = PcKey::Left;
        return true;
    case 'H':
        key = PcKey::Home;
        return true;
    case 'F':
        key = PcKey::End;
        return true;
    case 'E':
        key = PcKey::Center;
        return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        // P is F1 and S is F4, so the letter's distance from P gives the number.
        key = functionKey(f - 'P' + 1);
        return true;
    default:
        return false;
    }
}

struct CapKey {
    const char* name;
    PcKey key;
    uint8_t mods;
};

// Names matched whole, before any rule about digits at the end. The scroll keys kri and kind stand
// for Shift-Up and Shift-Down.
constexpr CapKey capKeys[] = {
    {"kcuu1", PcKey::Up, 0},
    {"kcud1", PcKey::Down, 0},
    {"kcub1", PcKey::Left, 0},
    {"kcuf1", PcKey::Right, 0},
    {"khome", PcKey::Home, 0},
    {"kend", PcKey::End, 0},
    {"kich1", PcKey::Ins, 0},
    {"kdch1", PcKey::Del, 0},
    {"kpp", PcKey::PgUp, 0},
    {"knp", PcKey::PgDn, 0},
    {"kbs", PcKey::Backspace, 0},
    {"kcbt", PcKey::Tab, ui::kbShift},
    {"kent", PcKey::Enter, 0},
    {"kb2", PcKey::Center, 0},
    {"kLFT", PcKey::Left, ui::kbShift},
    {"kRIT", PcKey::Right, ui::kbShift},
    {"kHOM", PcKey::Home, ui::kbShift},
    {"kEND", PcKey::End, ui::kbShift},
    {"kIC", PcKey::Ins, ui::kbShift},
    {"kDC", PcKey::Del, ui::kbShift},
    {"kPRV", PcKey::PgUp, ui::kbShift},
    {"kNXT", PcKey::PgDn, ui::kbShift},
    {"kri", PcKey::Up, ui::kbShift},
    {"kind", PcKey::Down, ui::kbShift},
    {"kUP", PcKey::Up, ui::kbShift},
    {"kDN", PcKey::Down, ui::kbShift},
};

// The key a terminfo key capability stands for.
bool terminfoKeyEvent(const std::string& name, ui::Event& ev) {
    for (const CapKey& k : capKeys)
        if (name == k.name) {
            ev = pcKeyEvent(k.key, k.mods);
            return true;
        }
    // Function keys are numbered on through the modifier groups, twelve to a group: kf13 is
    // Shift-F1, kf25 is Ctrl-F1, and kf63, the last, is F3 in group 5, Alt-Shift. The limit of 63
    // keeps the group index inside the table, and a name without digits gives 0 and is refused.
    if (name.size() >= 3 && name.compare(0, 2, "kf") == 0) {
        int n = std::atoi(name.c_str() + 2);
        if (n < 1 || n > 63) return false;
        static constexpr uint8_t groupMods[6] = {0,
                                                 ui::kbShift,
                                                 ui::kbCtrlShift,
                                                 ui::kbCtrlShift | ui::kbShift,
                                                 ui::kbAltShift,
                                                 ui::kbAltShift | ui::kbShift};
        ev = pcKeyEvent(functionKey((n - 1) % 12 + 1), groupMods[(n - 1) / 12]);
        return true;
    }
    // xterm's extended names with a modifier digit: kUP5 is Ctrl-Up.
    char last = name.empty() ? 0 : name.back();
    if (last >= '2' && last <= '8') {
        std::string base = name.substr(0, name.size() - 1);
        uint8_t mods = xtermModifiers(last - '0');
        static constexpr std::pair<const char*, PcKey> bases[] = {
            {"kUP", PcKey::Up},     {"kDN", PcKey::Down},  {"kLFT", PcKey::Left},
            {"kRIT", PcKey::Right}, {"kHOM", PcKey::Home}, {"kEND", PcKey::End},
            {"kIC", PcKey::Ins},    {"kDC", PcKey::Del},   {"kPRV", PcKey::PgUp},
            {"kNXT", PcKey::PgDn}};
        for (const auto& [b, key] : bases)
            if (base == b) {
                ev = pcKeyEvent(key, mods);
                return true;
            }
    }
    return false;
}

// The key of a "CSI number ~" report, with the modifiers the number implies.
bool tildeKey(int n, bool rxvt, PcKey& key, uint8_t& mods) {
    // Set even when the answer is false; the key is written only for a known number.
    mods = 0;
    switch (n) {
    case 1:
    case 7:
        key = PcKey::Home;
        return true;
    case 2:
        key = PcKey::Ins;
        return true;
    case 3:
        key = PcKey::Del;
        return true;
    case 4:
    case 8:
        key = PcKey::End;
        return true;
    case 5:
        key = PcKey::PgUp;
        return true;
    case 6:
        key = PcKey::PgDn;
        return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        key = functionKey(n - 10);
        return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        // The numbering skips 16, so the offset is one more than above: 15 is F5 and 17 is F6. It
        // skips 22 as well, which puts F11 at 23.
        key = functionKey(n - 11);
        return true;
    case 23:
        key = PcKey::F11;
        return true;
    case 24:
        key = PcKey::F12;
        return true;
    default:
        break;
    }
    // The shifted function keys of the Linux console (Shift-F1 .. F8) and
    // of rxvt (Shift-F3 .. F10) share these numbers.
    static constexpr int shifted[8] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (shifted[i] == n) {
            // Number 25 is at index 0: Shift-F1 on the console, Shift-F3 on rxvt. Number 34 is at
            // index 7: Shift-F8 or Shift-F10.
            key = functionKey(i + (rxvt ? 3 : 1));
            mods = ui::kbShift;
            return true;
        }
    return false;
}

// The event of a key report that names a character by its code (CSI u and
// xterm's modifyOtherKeys), or false.
bool codeKey(int code, uint8_t mods, ui::Event& ev) {
    switch (code) {
    case 8:
    case 127:
        ev = pcKeyEvent(PcKey::Backspace, mods);
        return true;
    case 9:
        ev = pcKeyEvent(PcKey::Tab, mods);
        return true;
    case 13:
        ev = pcKeyEvent(PcKey::Enter, mods);
        return true;
    case 27:
        ev = pcKeyEvent(PcKey::Esc, mods);
        return true;
    default:
        break;
    }
    if (code >= 32 && code < 127) {
        uint8_t ch = static_cast<uint8_t>(code);
        // The report names the unshifted letter, so 97 with Shift has to become 65, a capital A.
        if ((mods & ui::kbShift) && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
        ev = pcCharEvent(ch, mods);
        return true;
    }
    // The control codes that have keys of their own were taken by the switch, so the rest go out
    // as characters.
    if (code >= 0 && code < 32) {
        ev = pcCharEvent(static_cast<uint8_t>(code), mods);
        return true;
    }
    // Surrogates and numbers past the end of Unicode are no characters.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    return unicodeCharEvent(static_cast<char32_t>(code), mods, ev);
}

// A mouse report: button byte as xterm encodes it (without X10's offset of
// 32), zero-based cell, and whether the SGR form marked it a release.
bool mouseEvent(int b, int x, int y, bool release, ui::Event& ev) {
    // Buttons coded with bit 7 are refused; without this their low bits would pass for the left,
    // middle or right button.
    if (b < 0 || (b & 128)) return false;
    uint8_t mods = 0;
    if (b & 4) mods |= ui::kbShift;
    if (b & 8) mods |= ui::kbAltShift;
    if (b & 16) mods |= ui::kbCtrlShift;
    // The low two bits are the button, with 3 meaning none. So 20, which is 16 + 4 + 0, is the
    // left button with Ctrl and Shift.
    const int button = b & 3;
    const uint8_t bit = button == 0   ? ui::mbLeftButton
                        : button == 1 ? ui::mbMiddleButton
                        : button == 2 ? ui::mbRightButton
                                      : 0;
    // A report of column 0 arrives here as -1, and a decimal one can be as large as 99999; both
    // are brought into range.
    const ui::Point where(std::clamp(x, 0, 32767), std::clamp(y, 0, 32767));
    if (b & 64) {
        // 64 is the wheel turned up and 65 down; 66 and 67, the sideways wheel, give no event.
        if (button > 1) return false;
        ev = ui::Event::mouseEvent(ui::evMouseWheel, where, 0, false, mods);
        ev.mouse.wheel = button == 0 ? -1 : 1;
    } else if (b & 32) {
        // Tested before the release, so a motion report stays a move whatever its final letter. 35
        // is motion with no button held, and its button mask is 0.
        ev = ui::Event::mouseEvent(ui::evMouseMove, where, bit, false, mods);
    } else if (release || button == 3) {
        // Only the SGR form names the button let go. In the older forms a release is button 3, so
        // the event carries no button.
        ev = ui::Event::mouseEvent(ui::evMouseUp, where, release ? bit : 0, false, mods);
    } else {
        ev = ui::Event::mouseEvent(ui::evMouseDown, where, bit, false, mods);
    }
    return true;
}

} // namespace

InputDecoder::InputDecoder() : InputDecoder(Options{}) {}

InputDecoder::InputDecoder(Options options) : options_(std::move(options)) {
    // Sort the terminfo strings by what the built-in grammar makes of them:
    // the keys it knows stay its own.
    std::vector<KeyString> special, extra;
    for (const auto& [name, bytes] : options_.terminfoKeys) {
        ui::Event ev;
        // Names that stand for no key here, and capabilities with no string, are passed over.
        if (bytes.empty() || !terminfoKeyEvent(name, ev)) continue;
        // The two member lists are still empty here, so this asks the built-in grammar alone. That
        // is why the new entries gather in local vectors and are moved in only after the loop.
        Result r = decodeOne(bytes, 0, true);
        // Esc and one byte would be an Alt key; the entry's meaning wins
        // (the Linux console's Shift-Tab is Esc Tab).
        if (bytes.size() == 2 && static_cast<uint8_t>(bytes[0]) == ESC) {
            special.push_back({bytes, ev});
        } else if (r.length == bytes.size()) {
            // The grammar finds the same end but no key, so the entry can be looked up once the
            // sequence is complete. Where the grammar does give a key, the entry is not kept.
            if (!r.hasEvent && r.paste == 0) extra.push_back({bytes, ev});
        } else if (static_cast<uint8_t>(bytes[0]) == ESC) {
            // The grammar would end this string somewhere else, so it has to be matched before the
            // grammar runs. Only strings that begin with Esc qualify, because special_ is
            // consulted only in decodeEscape().
            special.push_back({bytes, ev});
        }
    }
    special_ = std::move(special);
    extra_ = std::move(extra);
    // matchSpecial() needs the longest string first. The sort is stable, so of two entries with
    // the same bytes the one listed earlier wins.
    std::stable_sort(special_.begin(), special_.end(), [](const KeyString& a, const KeyString& b) {
        return a.bytes.size() > b.bytes.size();
    });
}

void InputDecoder::feed(const char* bytes, size_t size, int64_t nowMs) {
    // An empty read must not restart the timers, or a lone Esc would wait longer.
    if (size == 0) return;
    pending_.append(bytes, size);
    lastInputMs_ = nowMs;
    process(false);
}

bool InputDecoder::next(ui::Event& ev) {
    if (events_.empty()) return false;
    ev = events_.front();
    events_.pop_front();
    return true;
}

int InputDecoder::timeoutMs(int64_t nowMs) const {
    // -1 means there is nothing to wait for; 0 means expire() is due now.
    int wait = -1;
    if (!pending_.empty()) {
        // One or two bytes may be a whole keystroke, such as Esc or Alt-[, and a high byte may be
        // a meta key, so these wait only escapeDelayMs. A longer beginning is surely a sequence
        // under way and gets sequenceTimeoutMs.
        bool quick = pending_.size() <= 2 || static_cast<uint8_t>(pending_[0]) >= 0x80;
        int64_t due = lastInputMs_ + (quick ? escapeDelayMs : sequenceTimeoutMs);
        wait = static_cast<int>(std::max<int64_t>(0, due - nowMs));
    }
    if (pasting_) {
        int p = static_cast<int>(std::max<int64_t>(0, lastInputMs_ + pasteIdleMs - nowMs));
        // With both timers running, the earlier one decides.
        wait = wait < 0 ? p : std::min(wait, p);
    }
    return wait;
}

void InputDecoder::expire(int64_t nowMs) {
    if (!pending_.empty()) {
        // The same test as in timeoutMs(); if the two differed, a caller could wake with nothing
        // due and be told to wait 0 again and again.
        bool quick = pending_.size() <= 2 || static_cast<uint8_t>(pending_[0]) >= 0x80;
        // With final set no decoder answers Incomplete, so this empties pending_ and the paste
        // check below can follow in the same call.
        if (nowMs - lastInputMs_ >= (quick ? escapeDelayMs : sequenceTimeoutMs)) process(true);
    }
    // Ends a paste whose end marker never came; without this, later keys would go on being taken
    // as pasted text.
    if (pasting_ && pending_.empty() && nowMs - lastInputMs_ >= pasteIdleMs) endPaste();
}

void InputDecoder::endPaste() {
    pasting_ = false;
    // An empty paste posts nothing, unless it is empty because its text was cut.
    if (!pasteText_.empty() || pasteCut_)
        events_.push_back(ui::Event::paste(std::move(pasteText_), pasteCut_));
    // A moved-from string has no certain content, so it is cleared for the next paste.
    pasteText_.clear();
    pasteCut_ = false;
}

void InputDecoder::awaitCursorReports(int row, int count) {
    // Row 1 would be ambiguous: CSI 1;5R is also how xterm sends Ctrl-F3.
    assert(row >= 2);
    reportRow_ = row;
    // Replaces the earlier count rather than adding to it.
    awaitedReports_ = count;
}

bool InputDecoder::takeCursorReport(int& column) {
    if (reports_.empty()) return false;
    // The column is as the terminal sent it, counted from 1, unlike mouse cells, which are counted
    // from 0.
    column = reports_.front();
    reports_.pop_front();
    return true;
}

void InputDecoder::process(bool final) {
    size_t pos = 0;
    while (pos < pending_.size()) {
        // Chosen anew for each item, because a paste marker may stand in the middle of one read.
        Result r = pasting_ ? decodePasted(pending_, pos, final) : decodeOne(pending_, pos, final);
        if (r.status == Result::Incomplete) break;
        // An item of length 0 would keep this loop from ever ending.
        assert(r.length > 0);
        if (r.hasEvent) events_.push_back(r.event);
        // decodeOne() is const and only reports what it saw; the counting is done here, before the
        // next item is decoded, so a report beyond the awaited number is read as a key again.
        if (r.report > 0) {
            reports_.push_back(r.report);
            --awaitedReports_;
        }
        if (r.paste > 0) {
            pasting_ = true;
            pasteSkipLf_ = false;
            pasteText_.clear();
            pasteCut_ = false;
        } else if (r.paste < 0) {
            // An end marker outside a paste comes here too and posts nothing, as no text has been
            // gathered.
            endPaste();
        }
        pos += r.length;
    }
    // What stays is an unfinished item, now starting at index 0, where the timers look at its
    // first byte.
    pending_.erase(0, pos);
}

InputDecoder::Result InputDecoder::decodeOne(const std::string& b, size_t pos, bool final) const {
    const uint8_t c = static_cast<uint8_t>(b[pos]);
    if (c == ESC) return decodeEscape(b, pos, final);
    if (c >= 0x80 && options_.utf8) return decodeUtf8(b, pos, final, 0);
    // Without UTF-8 a byte from 0x80 up is a character by itself, as control bytes and ASCII are.
    return Result::of(1, pcCharEvent(c, 0));
}

InputDecoder::Result InputDecoder::decodeEscape(const std::string& b, size_t pos,
                                                bool final) const {
    if (!special_.empty()) {
        Result r = matchSpecial(b, pos, final);
        // A length of 0 is matchSpecial()'s way of saying that nothing matched; it must not get as
        // far as process().
        if (r.status == Result::Incomplete || r.length > 0) return r;
    }
    const size_t avail = b.size() - pos;
    // A lone Esc is the key only when no more bytes came in time; until then it may begin a
    // sequence.
    if (avail == 1) return final ? Result::of(1, pcKeyEvent(PcKey::Esc, 0)) : Result::incomplete();
    const uint8_t c = static_cast<uint8_t>(b[pos + 1]);
    if (c == '[') return decodeCsi(b, pos, pos + 2, final, 0);
    if (c == 'O') return decodeSs3(b, pos, pos + 2, final, 0);
    if (c == ESC) {
        // Esc Esc: Alt and a key sequence, or two Escapes.
        if (avail == 2 && !final) return Result::incomplete();
        if (avail > 2 && (b[pos + 2] == '[' || b[pos + 2] == 'O')) {
            Result r = b[pos + 2] == '[' ? decodeCsi(b, pos + 1, pos + 3, final, ui::kbAltShift)
                                         : decodeSs3(b, pos + 1, pos + 3, final, ui::kbAltShift);
            // The sequence was decoded from the second Esc, so the first is added here: Esc Esc [
            // A is 3 bytes and 1 more, and gives Alt-Up.
            if (r.status == Result::Done) r.length += 1;
            return r;
        }
        // Only the first Esc is used up. Esc Esc x thus gives Escape and then Alt-x, as the second
        // Esc is decoded afresh.
        return Result::of(1, pcKeyEvent(PcKey::Esc, 0));
    }
    if (c >= 0x80 && options_.utf8) {
        Result r = decodeUtf8(b, pos + 1, final, ui::kbAltShift);
        if (r.status == Result::Done) r.length += 1;
        return r;
    }
    // One event for both bytes; this holds for control characters as well.
    return Result::of(2, pcCharEvent(c, ui::kbAltShift));
}

InputDecoder::Result InputDecoder::matchSpecial(const std::string& b, size_t pos,
                                                bool final) const {
    const size_t avail = b.size() - pos;
    bool prefix = false;
    // The strings come longest first: a string that is complete waits while
    // a longer one may still come, so that where a read ends does not
    // decide which key it was.
    for (const KeyString& k : special_) {
        // Once final is set no string counts as a beginning, so the longest complete one is taken.
        if (avail >= k.bytes.size()) {
            if (b.compare(pos, k.bytes.size(), k.bytes) == 0)
                return prefix ? Result::incomplete() : Result::of(k.bytes.size(), k.event);
        } else if (!final && k.bytes.compare(0, avail, b, pos, avail) == 0) {
            prefix = true;
        }
    }
    return prefix ? Result::incomplete() : Result::dropped(0);
}

bool InputDecoder::lookupTerminfo(const std::string& b, size_t pos, size_t length,
                                  ui::Event& ev) const {
    // The whole sequence has to match, not just its beginning: the grammar has already settled
    // where it ends.
    for (const KeyString& k : extra_)
        if (k.bytes.size() == length && b.compare(pos, length, k.bytes) == 0) {
            ev = k.event;
            return true;
        }
    return false;
}

InputDecoder::Result InputDecoder::decodeCsi(const std::string& b, size_t pos, size_t start,
                                             bool final, uint8_t extraMods) const {
    // `pos` is the Esc and `start` the byte after the bracket. Lengths are counted from `pos`; the
    // caller adds an Alt prefix's Esc itself.
    const size_t n = b.size();
    // Esc [ alone, or followed by what cannot go on a sequence: Alt-[.
    const Result altBracket = Result::of(start - pos, pcCharEvent('[', ui::kbAltShift | extraMods));
    if (start >= n) return final ? altBracket : Result::incomplete();
    const uint8_t c = static_cast<uint8_t>(b[start]);
    if (c == '[') {
        // The Linux console's F1-F5: Esc [ [ A .. E.
        if (start + 1 >= n) return final ? Result::dropped(n - pos) : Result::incomplete();
        const uint8_t f = static_cast<uint8_t>(b[start + 1]);
        if (f >= 'A' && f <= 'E')
            return Result::of(start + 2 - pos, pcKeyEvent(functionKey(f - 'A' + 1), extraMods));
        return Result::dropped(start + 2 - pos);
    }
    // Has to come before the parameters are read, since the three bytes after M may look like
    // digits or letters. A report with numbers before its M does not start this way and is handled
    // further down.
    if (c == 'M') {
        // The X10 mouse report: Esc [ M, then button, column and row bytes.
        if (n < start + 4) return final ? Result::dropped(n - pos) : Result::incomplete();
        const int cb = static_cast<uint8_t>(b[start + 1]);
        const int cx = static_cast<uint8_t>(b[start + 2]);
        const int cy = static_cast<uint8_t>(b[start + 3]);
        ui::Event ev;
        // The button is offset by 32 and the cells by 33, being counted from 1: bytes 32, 33, 33
        // are the left button pressed in the top left cell.
        if (cb >= 32 && cx >= 33 && cy >= 33 && mouseEvent(cb - 32, cx - 33, cy - 33, false, ev))
            return Result::of(start + 4 - pos, ev);
        return Result::dropped(start + 4 - pos);
    }

    size_t i = start;
    char prefix = 0;
    // One of < = > ? marks a private sequence; < is the SGR mouse report.
    if (c >= 0x3C && c <= 0x3F) {
        prefix = static_cast<char>(c);
        ++i;
    }
    int params[8];
    int count = 0;
    // -1 marks a parameter left empty, which param() later replaces by its default: ";5" is read
    // as -1 and 5.
    int value = -1;
    bool anyParam = false;
    while (i < n) {
        const uint8_t x = static_cast<uint8_t>(b[i]);
        if (x >= '0' && x <= '9') {
            // The cap keeps a long run of digits from overflowing.
            value = std::min((value < 0 ? 0 : value) * 10 + (x - '0'), 99999);
            anyParam = true;
        } else if (x == ';' || x == ':') {
            // Parameters past the eighth are not stored but still read, so that the end of the
            // sequence is found.
            if (count < 8) params[count++] = value;
            value = -1;
            anyParam = true;
        } else {
            break;
        }
        ++i;
    }
    // The last parameter has no separator after it. Without digits or separators the count stays
    // 0, which the arrow letters below test for.
    if (anyParam && count < 8) params[count++] = value;
    char intermediate = 0;
    char finalByte = 0;
    while (i < n) {
        const uint8_t x = static_cast<uint8_t>(b[i]);
        if (x >= 0x40 && x <= 0x7E) {
            finalByte = static_cast<char>(x);
            break;
        }
        if (x >= 0x20 && x <= 0x2F) {
            // rxvt ends its shifted keys with '$' after the number.
            if (x == '$' && intermediate == 0 && prefix == 0 && anyParam) {
                finalByte = '$';
                break;
            }
            // With an intermediate byte none of the built-in keys below applies; '?' stands for
            // more than one.
            intermediate = intermediate == 0 ? static_cast<char>(x) : '?';
        } else {
            // Broken: drop what came so far; the byte starts something new.
            return i == start ? altBracket : Result::dropped(i - pos);
        }
        ++i;
    }
    // A sequence that never ends is garbage; so is what is left of one
    // when no more bytes come.
    if (finalByte == 0)
        return final || n - pos > maxSequence ? Result::dropped(n - pos) : Result::incomplete();
    const size_t length = i + 1 - pos;

    auto param = [&](int k, int def) { return k < count && params[k] >= 0 ? params[k] : def; };
    ui::Event ev;
    if (prefix == '<') {
        // SGR buttons have no offset, but the cells count from 1. A small m at the end marks a
        // release.
        if ((finalByte == 'M' || finalByte == 'm') && count >= 3 && intermediate == 0 &&
            mouseEvent(param(0, 0), param(1, 1) - 1, param(2, 1) - 1, finalByte == 'm', ev))
            return Result::of(length, ev);
        return Result::dropped(length);
    }
    // Has to come before the keys, because R is also F3. With row 24 awaited, CSI 24;7R reports
    // column 7, while CSI 1;5R stays Ctrl-F3. The row is compared so that a key typed while a
    // report is due is not taken for it.
    if (prefix == 0 && intermediate == 0 && finalByte == 'R' && count == 2 && awaitedReports_ > 0 &&
        param(0, 0) == reportRow_ && extraMods == 0) {
        Result r = Result::dropped(length);
        r.report = param(1, 1);
        return r;
    }
    if (prefix == 0 && intermediate == 0) {
        // The second parameter holds the modifiers: CSI 1;5A is Ctrl-Up and CSI A plain Up.
        const uint8_t mods = extraMods | (count >= 2 ? xtermModifiers(param(1, 1)) : 0);
        PcKey key;
        if (finalLetterKey(finalByte, key)) return Result::of(length, pcKeyEvent(key, mods));
        switch (finalByte) {
        case 'G':
            return Result::of(length, pcKeyEvent(PcKey::Center, mods));
        case 'Z':
            return Result::of(length, pcKeyEvent(PcKey::Tab, mods | ui::kbShift));
        case 'a':
        case 'b':
        case 'c':
        case 'd':
            // Shifted arrows in rxvt's form, which have no parameters; with any, the sequence goes
            // on to the terminfo lookup.
            if (count == 0) {
                static constexpr PcKey arrows[4] = {PcKey::Up, PcKey::Down, PcKey::Right,
                                                    PcKey::Left};
                return Result::of(length, pcKeyEvent(arrows[finalByte - 'a'], mods | ui::kbShift));
            }
            break;
        case 'M':
            // urxvt's decimal mouse report: button (with X10's offset), column, row.
            if (count >= 3 &&
                mouseEvent(param(0, 0) - 32, param(1, 1) - 1, param(2, 1) - 1, false, ev))
                return Result::of(length, ev);
            return Result::dropped(length);
        case 'u':
            // The character code comes first and the modifiers second: 97;5 is Ctrl with the
            // letter a. A missing modifier counts as 1, which is none.
            if (codeKey(param(0, -1), extraMods | xtermModifiers(param(1, 1)), ev))
                return Result::of(length, ev);
            return Result::dropped(length);
        case '~':
        case '$':
        case '^':
        case '@': {
            const int number = param(0, -1);
            // The bracketed paste markers give no event; `paste` tells process() to change its
            // mode.
            if (finalByte == '~' && number == 200) {
                Result r = Result::dropped(length);
                r.paste = 1;
                return r;
            }
            if (finalByte == '~' && number == 201) {
                Result r = Result::dropped(length);
                r.paste = -1;
                return r;
            }
            if (finalByte == '~' && number == 27 && count >= 3) {
                // Here the order is 27, modifiers, character code: 27;5;9 is Ctrl-Tab.
                if (codeKey(param(2, -1), extraMods | xtermModifiers(param(1, 1)), ev))
                    return Result::of(length, ev);
                return Result::dropped(length);
            }
            PcKey key;
            uint8_t keyMods;
            // An unknown number may still be in the terminal's own key list, looked up after the
            // switch.
            if (!tildeKey(number, options_.rxvtFunctionKeys, key, keyMods)) break;
            uint8_t m = mods | keyMods;
            // In rxvt the final byte is the modifier, so it takes the place of a second parameter:
            // CSI 3$ is Shift-Del, CSI 5^ is Ctrl-PgUp, and @ is both together.
            if (finalByte == '$') m = extraMods | keyMods | ui::kbShift;
            if (finalByte == '^') m = extraMods | keyMods | ui::kbCtrlShift;
            if (finalByte == '@') m = extraMods | keyMods | ui::kbCtrlShift | ui::kbShift;
            return Result::of(length, pcKeyEvent(key, m));
        }
        default:
            break;
        }
    }
    if (lookupTerminfo(b, pos, length, ev)) return Result::of(length, ev);
    // An unknown sequence is dropped whole, so that its bytes do not appear as typed text.
    return Result::dropped(length);
}

InputDecoder::Result InputDecoder::decodeSs3(const std::string& b, size_t pos, size_t start,
                                             bool final, uint8_t extraMods) const {
    const size_t n = b.size();
    const Result altO = Result::of(start - pos, pcCharEvent('O', ui::kbAltShift | extraMods));
    if (start >= n) return final ? altO : Result::incomplete();
    // Older xterms put a modifier number between Esc O and the final byte.
    size_t i = start;
    int modifier = -1;
    while (i < n && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) {
        // Only the number after the last semicolon counts: in Esc O 1;5 P it is 5, giving Ctrl-F1.
        if (b[i] == ';')
            modifier = -1;
        else
            modifier = std::min((modifier < 0 ? 0 : modifier) * 10 + (b[i] - '0'), 999);
        // Keeps a run of digits without an end from holding back the input.
        if (++i - pos > 16) return Result::dropped(i - pos);
    }
    if (i >= n) return final ? Result::dropped(n - pos) : Result::incomplete();
    const uint8_t f = static_cast<uint8_t>(b[i]);
    // A byte that cannot end the sequence is left for the next item. If it comes right after the
    // O, the two bytes before it were Alt-O.
    if (f < 0x40 || f > 0x7E) return i == start ? altO : Result::dropped(i - pos);
    const size_t length = i + 1 - pos;
    const uint8_t mods = extraMods | (modifier >= 0 ? xtermModifiers(modifier) : 0);
    PcKey key;
    if (finalLetterKey(f, key)) return Result::of(length, pcKeyEvent(key, mods));
    switch (f) {
    case 'M':
        return Result::of(length, pcKeyEvent(PcKey::Enter, mods));
    case 'I':
        return Result::of(length, pcKeyEvent(PcKey::Tab, mods));
    case 'X':
        return Result::of(length, pcCharEvent('=', mods));
    case 'a':
    case 'b':
    case 'c':
    case 'd': {
        // rxvt's Ctrl-arrows.
        static constexpr PcKey arrows[4] = {PcKey::Up, PcKey::Down, PcKey::Right, PcKey::Left};
        // The same letters after CSI mean Shift instead.
        return Result::of(length, pcKeyEvent(arrows[f - 'a'], mods | ui::kbCtrlShift));
    }
    default:
        break;
    }
    if (f >= 'j' && f <= 'y') {
        // The keypad in application mode.
        static constexpr char keypad[] = "*+,-./0123456789";
        // j is '*' and y is '9'; p, six further on than j, is '0'.
        return Result::of(length, pcCharEvent(static_cast<uint8_t>(keypad[f - 'j']), mods));
    }
    ui::Event ev;
    if (lookupTerminfo(b, pos, length, ev)) return Result::of(length, ev);
    return Result::dropped(length);
}

InputDecoder::Result InputDecoder::decodeUtf8(const std::string& b, size_t pos, bool final,
                                              uint8_t mods) const {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(b.data() + pos);
    const size_t avail = b.size() - pos;
    char32_t cp = 0;
    const int length = host::decodeUtf8(p, avail, cp);
    if (length == 0) {
        // A character whose rest has not come yet waits for it; a byte that
        // begins no character is one typed with the meta bit: Alt and its
        // low seven bits.
        if (!final && host::isUtf8Prefix(p, avail)) return Result::incomplete();
        // 0xE1 could begin a character, so it waits; if nothing follows in time it becomes Alt-a,
        // 0x61 being its low seven bits.
        return Result::of(1, pcCharEvent(p[0] & 0x7F, mods | ui::kbAltShift));
    }
    ui::Event ev;
    // A character that gives no event is dropped whole, so its bytes are not decoded again as meta
    // keys.
    if (!unicodeCharEvent(cp, mods, ev)) return Result::dropped(static_cast<size_t>(length));
    return Result::of(static_cast<size_t>(length), ev);
}

InputDecoder::Result InputDecoder::decodePasted(const std::string& b, size_t pos, bool final) {
    static constexpr char endMarker[] = "\033[201~";
    constexpr size_t endLength = sizeof(endMarker) - 1;
    const uint8_t c = static_cast<uint8_t>(b[pos]);
    if (c == ESC) {
        // Compares as much of the end marker as has arrived, so a marker split between two reads
        // is still found.
        const size_t m = std::min(b.size() - pos, endLength);
        if (b.compare(pos, m, endMarker, m) == 0) {
            if (m == endLength) {
                // In this method "dropped" means used up without an event; the text itself goes
                // into pasteText_.
                Result r = Result::dropped(endLength);
                r.paste = -1;
                return r;
            }
            // When no more bytes come, a partial marker is no marker: the Esc goes and the rest is
            // read as text.
            if (!final) return Result::incomplete();
        }
        // Pasted text is text: an Esc in it is dropped.
        return Result::dropped(1);
    }
    auto append = [this](const char* bytes, size_t n) {
        // A piece that does not fit is left out whole, so no character is split, and the paste
        // event is told that text is missing.
        if (pasteText_.size() + n > maxPasteBytes)
            pasteCut_ = true;
        else
            pasteText_.append(bytes, n);
    };
    // Read before it is replaced, as the mark holds for just one following character. Being a
    // member, it also joins a CR and LF that arrive in separate reads: CR LF gives one line end,
    // LF LF two.
    const bool afterCr = pasteSkipLf_;
    pasteSkipLf_ = c == '\r';
    if (c >= 0x80) {
        if (!options_.utf8) {
            // Bytes as they come: each is the code page 437 character.
            char u[4];
            append(u, static_cast<size_t>(host::encodeUtf8(host::cp437ToUnicode(c), u)));
            return Result::dropped(1);
        }
        char32_t cp = 0;
        const size_t avail = b.size() - pos;
        const int n = host::decodeUtf8(reinterpret_cast<const uint8_t*>(b.data() + pos), avail, cp);
        if (n == 0) {
            // A character whose rest has not come yet waits for it; a byte
            // that is not part of valid UTF-8 stands for itself.
            if (!final &&
                host::isUtf8Prefix(reinterpret_cast<const uint8_t*>(b.data() + pos), avail))
                return Result::incomplete();
            append(b.data() + pos, 1);
            return Result::dropped(1);
        }
        // The C1 controls are no characters.
        if (cp >= 0xA0) append(b.data() + pos, static_cast<size_t>(n));
        return Result::dropped(static_cast<size_t>(n));
    }
    // CR, LF and CR LF each end a line: one LF.
    if (c == '\n' && afterCr) return Result::dropped(1);
    if (c == '\r' || c == '\n') {
        append("\n", 1);
        return Result::dropped(1);
    }
    // Other control characters would act as commands: they are dropped.
    if (c == '\t' || (c >= 0x20 && c != 0x7F)) append(b.data() + pos, 1);
    return Result::dropped(1);
}

} // namespace term

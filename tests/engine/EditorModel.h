#pragma once
// A model of the editor written on std::string, and the random editing steps
// that run on a TextEditor (with the file editor's block policy) and on the
// model side by side: typing, deletions, cursor moves, selections, undo and
// clipboard transfers. After each step compare() tells the first place where
// the editor and the model disagree. The randomized differential test draws
// the steps from a seeded generator, the engine's fuzz target from the fuzz
// input.
//
// In the UTF-8 mode the texts are random characters of 1 to 4 bytes, marks,
// wide characters and now and then an invalid byte, and the model steps by
// the character rule, decoded with utf8proc's own iterator. In both modes
// the editor's own steps, word starts and line moves that a step uses are
// held against the model's.

#include "EditorTestSupport.h"

#include "platform/host/Unicode.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScriptedBackend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <utf8proc.h>

namespace enginetest {

inline constexpr size_t limit = 65520;
inline constexpr int16_t pageLines = 5; // the editor's height

inline bool isWord(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

inline size_t countCR(const std::string& s, size_t from, size_t to) {
    size_t n = 0;
    const char* p = s.data() + from;
    const char* end = s.data() + to;
    while (p < end && (p = static_cast<const char*>(std::memchr(p, '\r', end - p))))
        ++n, ++p;
    return n;
}

// One character of a UTF-8 text at t[p .. end): an extended grapheme
// cluster by utf8proc's break rule, except that a control (none after a CR,
// not even its LF) and a stand-in (U+202E ...) stand alone and an ASCII byte
// always begins a character; or one byte that is not well-formed UTF-8.
// Its length, its columns (the sum of its code points' widths, the first
// at least one, as no terminal was measured) and whether it is a word
// character.
struct Char {
    size_t len;
    int width;
    bool word;
};
inline Char charOf(const std::string& t, size_t p, size_t end) {
    const auto* b = reinterpret_cast<const utf8proc_uint8_t*>(t.data());
    utf8proc_int32_t cp;
    const auto n = utf8proc_iterate(b + p, static_cast<utf8proc_ssize_t>(end - p), &cp);
    if (n <= 0) return {1, 1, isWord(b[p])};
    Char c{static_cast<size_t>(n), std::max(host::charWidth(cp), 1),
           cp < 0x80 ? isWord(static_cast<uint8_t>(cp)) : host::isLetterOrDigit(cp)};
    const bool alone = cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || host::isStandIn(cp);
    utf8proc_int32_t state = 0;
    while (!alone && p + c.len < end && b[p + c.len] >= 0x80) {
        utf8proc_int32_t next;
        const auto m =
            utf8proc_iterate(b + p + c.len, static_cast<utf8proc_ssize_t>(end - p - c.len), &next);
        if (m <= 0 || host::isStandIn(next) || utf8proc_grapheme_break_stateful(cp, next, &state))
            break;
        c.len += static_cast<size_t>(m);
        c.width += host::charWidth(next);
        cp = next;
    }
    return c;
}

// The model: the text as a string, the selection, the cursor, and the undo
// record by meaning: the bytes the current run deleted (in text order) and
// the number of bytes before the cursor it inserted.
struct Model {
    std::string t;
    size_t selStart = 0, selEnd = 0, cursor = 0;
    std::string held;
    size_t inserted = 0;
    bool undoEnabled = true;
    bool isClipboard = false;
    bool modified = false;
    bool selecting = false;
    bool overwrite = false;
    bool autoIndent = false;
    bool utf8 = false; // a UTF-8 text: characters by the rule above
    int failures = 0;
    // CR counts of the whole text and of the text before the cursor, kept up
    // to date from what each step inserts, deletes or moves over (a full
    // recount checks them now and then).
    size_t lines = 0;
    size_t linesBeforeCursor = 0;

    size_t len() const { return t.size(); }
    uint8_t at(size_t p) const { return static_cast<uint8_t>(t[p]); }

    size_t startOfLine(size_t p) const {
        if (p == 0) return 0;
        size_t cr = t.rfind('\r', p - 1);
        if (cr == std::string::npos) return 0;
        size_t q = cr + 1;
        return (q < len() && t[q] == '\n') ? q + 1 : q;
    }
    size_t endOfLine(size_t p) const {
        size_t cr = t.find('\r', p);
        return cr == std::string::npos ? len() : cr;
    }
    size_t stepForward(size_t p) const {
        if (p >= len()) return p;
        if (p + 1 == len()) return p + 1;
        if (t[p] == '\r' && t[p + 1] == '\n') return p + 2;
        return utf8 ? p + charOf(t, p, len()).len : p + 1;
    }
    size_t stepBack(size_t p) const {
        if (p <= 1) return 0;
        if (t[p - 2] == '\r' && t[p - 1] == '\n') return p - 2;
        if (!utf8) return p - 1;
        // A character begins at every ASCII byte: read from the last one
        // before p up to p, as if the text ended there.
        size_t q = p - 1;
        while (q > 0 && at(q) >= 0x80)
            --q;
        size_t last = q;
        while (q < p) {
            last = q;
            q += charOf(t, q, p).len;
        }
        return last;
    }
    bool wordAt(size_t p) const { return utf8 ? charOf(t, p, len()).word : isWord(at(p)); }
    size_t nextLineStart(size_t p) const { return stepForward(endOfLine(p)); }
    size_t prevLineStart(size_t p) const { return startOfLine(stepBack(p)); }
    size_t nextWordStart(size_t p) const {
        while (p < len() && wordAt(p))
            p = stepForward(p);
        while (p < len() && !wordAt(p))
            p = stepForward(p);
        return p;
    }
    size_t prevWordStart(size_t p) const {
        while (p > 0 && !wordAt(stepBack(p)))
            p = stepBack(p);
        while (p > 0 && wordAt(stepBack(p)))
            p = stepBack(p);
        return p;
    }
    // The length and columns of the character at q (TAB aside).
    Char charAt(size_t q) const { return utf8 ? charOf(t, q, len()) : Char{1, 1, false}; }
    int columnOf(size_t s, size_t p) const {
        int c = 0;
        for (size_t q = s; q < p;) {
            const Char ch = charAt(q);
            c = t[q] == '\t' ? (c | 7) + 1 : c + ch.width;
            q += ch.len;
        }
        return c;
    }
    size_t offsetAtColumn(size_t p, int c) const {
        int col = 0;
        size_t last = 0;
        while (col < c && p < len() && t[p] != '\r') {
            const Char ch = charAt(p);
            col = t[p] == '\t' ? (col | 7) + 1 : col + ch.width;
            last = ch.len;
            p += ch.len;
        }
        return (c > 0 && col > c) ? p - last : p;
    }
    size_t moveByLines(size_t p, int n) const {
        size_t origin = p;
        p = startOfLine(p);
        int c = columnOf(p, origin);
        size_t before = origin;
        while (n != 0) {
            before = p;
            if (n < 0)
                p = prevLineStart(p), ++n;
            else
                p = nextLineStart(p), --n;
        }
        return p != before ? offsetAtColumn(p, c) : p;
    }

    void selectSpan(size_t s, size_t e, bool atStart) {
        size_t p = atStart ? s : e;
        if (p != cursor) {
            if (p > cursor)
                linesBeforeCursor += countCR(t, cursor, p);
            else
                linesBeforeCursor -= countCR(t, p, cursor);
            cursor = p;
            held.clear();
            inserted = 0;
        }
        selStart = s;
        selEnd = e;
    }
    void moveCursor(size_t p, uint8_t mode) {
        size_t anchor = p;
        if (mode & engine::extendMode) anchor = cursor == selStart ? selEnd : selStart;
        if (p < anchor) {
            if (mode & engine::lineMode) {
                p = prevLineStart(nextLineStart(p));
                anchor = nextLineStart(prevLineStart(anchor));
            }
            selectSpan(p, anchor, true);
        } else {
            if (mode & engine::lineMode) {
                p = nextLineStart(p);
                anchor = prevLineStart(nextLineStart(anchor));
            }
            selectSpan(anchor, p, false);
        }
    }
    bool replaceSelection(const std::string& src, bool allowUndo, bool keepSelected) {
        selecting = false;
        const size_t d = selEnd - selStart;
        if (d == 0 && src.empty()) return true;
        size_t k = 0;
        if (allowUndo) k = cursor == selStart ? d : (d > inserted ? d - inserted : 0);
        if (len() + held.size() - d + k + src.size() > limit) {
            ++failures;
            selEnd = selStart;
            return false;
        }
        const std::string deleted = t.substr(selStart, d);
        // The insertion goes where the selection was, or at the cursor when
        // a failed insertion left it after an emptied selection.
        const size_t pos = (cursor == selStart || cursor == selEnd) ? selStart : cursor;
        if (allowUndo) {
            if (cursor == selStart) {
                held += deleted;
            } else if (cursor == selEnd) {
                held = deleted.substr(0, k) + held;
                inserted -= d - k;
            }
        }
        const size_t crDeleted = countCR(deleted, 0, d);
        const size_t crInserted = countCR(src, 0, src.size());
        if (cursor != selStart && cursor == selEnd) linesBeforeCursor -= crDeleted;
        linesBeforeCursor += crInserted;
        lines = lines + crInserted - crDeleted;
        t.erase(selStart, d);
        t.insert(pos, src);
        cursor = pos + src.size();
        if (!keepSelected) selStart = cursor;
        selEnd = cursor;
        if (allowUndo) inserted += src.size();
        if (!isClipboard) modified = true;
        return true;
    }
    bool insert(const std::string& s, bool keep = false) {
        return replaceSelection(s, undoEnabled, keep);
    }
    void erase() { insert(""); }
    void deleteSpan(size_t s, size_t e, bool selectionFirst) {
        if (selectionFirst && selEnd != selStart) return erase();
        // The span always lies around the cursor (a line start may lie
        // after it when the cursor stands between CR and LF).
        s = std::min(s, cursor);
        e = std::max(e, cursor);
        selectSpan(cursor, e, true);
        erase();
        selectSpan(s, cursor, false);
        erase();
    }
    void breakLine() {
        std::string indent;
        for (size_t q = startOfLine(cursor); q < cursor && (t[q] == ' ' || t[q] == '\t'); ++q)
            indent += t[q];
        if (insert("\r\n") && autoIndent) insert(indent);
    }
    void undo() {
        if (held.empty() && inserted == 0) return;
        selStart = cursor - inserted;
        selEnd = cursor;
        std::string restore = held;
        held.clear();
        inserted = 0;
        replaceSelection(restore, false, true);
    }
    void reset(const std::string& text) {
        t = text;
        lines = countCR(t, 0, t.size());
        linesBeforeCursor = 0;
        selStart = selEnd = cursor = 0;
        held.clear();
        inserted = 0;
        modified = false;
    }
    std::string selection() const { return t.substr(selStart, selEnd - selStart); }
    // Whether the kept line counts differ from a full count of the text.
    bool linesDrifted() const {
        return lines != countCR(t, 0, len()) || linesBeforeCursor != countCR(t, 0, cursor);
    }
};

// Describes the first difference between the editor and the model, or "".
inline std::string compare(const engine::TextEditor& ed, const Model& m) {
    // Messages are built only for a difference: a stream per call would
    // cost more than the comparison.
    auto out = [](auto... parts) {
        std::ostringstream o;
        (o << ... << parts);
        return o.str();
    };
    if (ed.length != m.len()) {
        return out("length ", ed.length, " vs ", m.len());
    }
    if (ed.gapSize != ed.capacity - ed.length) return "gapSize is not capacity - length";
    if (ed.capacity != roundedBlockSize(ed.length + ed.undoDeleted))
        return "capacity " + std::to_string(ed.capacity) + " does not follow the policy";
    if (std::memcmp(ed.buffer, m.t.data(), std::min<size_t>(ed.cursor, m.len())) != 0 ||
        (ed.cursor <= m.len() && std::memcmp(ed.buffer + ed.cursor + ed.gapSize,
                                             m.t.data() + ed.cursor, m.len() - ed.cursor) != 0))
        return "text differs";
    if (!(ed.selectionStart <= ed.selectionEnd && ed.selectionEnd <= ed.length) ||
        !(ed.cursor == ed.selectionStart || ed.cursor == ed.selectionEnd ||
          (ed.selectionStart == ed.selectionEnd && ed.cursor > ed.selectionEnd)))
        return "selection invariant broken";
    if (ed.cursor != m.cursor || ed.selectionStart != m.selStart || ed.selectionEnd != m.selEnd) {
        return out("cursor/selection ", ed.cursor, " ", ed.selectionStart, "-", ed.selectionEnd,
                   " vs ", m.cursor, " ", m.selStart, "-", m.selEnd);
    }
    const int line = static_cast<int>(m.linesBeforeCursor);
    const int col = m.columnOf(m.startOfLine(m.cursor), m.cursor);
    if (ed.cursorPos != engine::TextPoint(col, line)) {
        return out("cursorPos ", ed.cursorPos.x, ",", ed.cursorPos.y, " vs ", col, ",", line);
    }
    if (ed.extent.y != static_cast<int>(m.lines) + 1) return "line count";
    if (ed.undoDeleted != m.held.size() || ed.undoInserted != m.inserted) {
        return out("undo record ", ed.undoDeleted, "/", ed.undoInserted, " vs ", m.held.size(), "/",
                   m.inserted);
    }
    if (std::memcmp(ed.buffer + ed.cursor + ed.gapSize - ed.undoDeleted, m.held.data(),
                    m.held.size()) != 0)
        return "held undo bytes differ";
    if (ed.modified != m.modified) return "modified";
    if ((ed.textKind() == engine::TextKind::Utf8) != m.utf8) return "text kind";
    if (ed.selecting != m.selecting) return "selecting";
    if (ed.topLine != ed.cursorPos.y || ed.topPtr != ed.startOfLine(ed.cursor))
        return "topLine/topPtr do not follow the cursor";
    return "";
}

inline constexpr char alphabet[] = "abcdefXYZ019_ .,-\t\t\r\r\r\n\x84\xE1";

// The characters of UTF-8 texts: ASCII, letters of two bytes, wide ones
// of three and four, marks that join the character before them; and the
// bytes that are no UTF-8, which only pasting brings in.
inline const char* const utf8Pieces[] = {
    "a",
    "b",
    "X",
    "1",
    "_",
    " ",
    ",",
    "\t",
    "\r",
    "\n",
    "e",
    "\xC3\xA9",
    "\xC3\x89",
    "\xCE\xA3",
    "\xCF\x83",
    "\xCF\x82",
    "\xD0\x96",
    "\xE4\xB8\xAD",
    "\xE6\x96\x87",
    "\xF0\x9F\x98\x80",
    "\xE2\x82\xAC",
    "\xCC\x81",
    "\xCC\xA3",
    "\xE2\x80\x8D",
    "\xEF\xB8\x8F",
    "\xF0\x9F\x87\xA9", // regional indicators: two make a flag
    "\xF0\x9F\x87\xAA",
    "\xF0\x9F\x8F\xBD", // a skin-tone modifier
    "\xE0\xA4\x95",     // Devanagari ka, and the spacing vowel sign i
    "\xE0\xA4\xBF",
    "\xE1\x84\x80", // Hangul jamo: initial, vowel, final
    "\xE1\x85\xA1",
    "\xE1\x86\xA8",
    "\xD8\x80",     // a prepended mark (Arabic number sign)
    "\xE2\x80\xAE", // right-to-left override: a stand-in
};
inline const char* const invalidPieces[] = {"\xFF", "\x80", "\xC3", "\xE4\xB8", "\xED\xA0\x80"};

// An editor and a clipboard editor, each with its model, on bytes or (with
// `utf8Text`, the locale then counting as UTF-8) on UTF-8 texts. `Choices`
// is anything with `size_t below(size_t n)` that answers a number in [0, n);
// the steps take every decision from it, so the same choices replay the
// same steps.
template <class Choices> struct ModelPair {
    Choices& choices;
    const bool utf8;
    PolicyEditor ed{ui::Rect(0, 0, 40, pageLines)};
    PolicyEditor clipEd{ui::Rect(0, 0, 40, pageLines)};
    Model m;
    Model clip;
    // Set when copyToClipboard answered otherwise than the model.
    bool copyDisagreed = false;

    ModelPair(Choices& c, bool utf8Text) : choices(c), utf8(utf8Text) {
        m.utf8 = clip.utf8 = utf8;
        clipEd.undoEnabled = false;
        clip.undoEnabled = false;
        clip.isClipboard = true;
        // Like a loaded file: the block has its policy size from the start.
        setText(ed, "");
        setText(clipEd, "");
    }

    size_t below(size_t n) { return choices.below(n); }
    bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
    size_t offset() { return below(m.len() + 1); }
    // About n bytes of random text; in a UTF-8 text invalid bytes only when
    // `invalid` allows them.
    std::string randomText(size_t n, bool invalid = true) {
        if (!utf8) {
            std::string s(n, ' ');
            for (size_t i = 0; i < n; ++i)
                s[i] = alphabet[below(sizeof alphabet - 1)];
            return s;
        }
        std::string s;
        while (s.size() < n) {
            if (invalid && chance(3))
                s += invalidPieces[below(std::size(invalidPieces))];
            else
                s += utf8Pieces[below(std::size(utf8Pieces))];
        }
        // Where invalid bytes may come, the text is cut to n bytes exactly
        // (perhaps inside a character); a valid one may be a little longer.
        if (invalid) s.resize(n);
        return s;
    }
    uint8_t mode() { return static_cast<uint8_t>(below(4)); }

    // When set, the next steps double the text until it hits the limit.
    bool climbing = false;

    // The first position on which the editor and the model disagreed.
    std::string positionMismatch;
    size_t agree(size_t model, uint16_t editor) {
        if (model != editor && positionMismatch.empty())
            positionMismatch = "position " + std::to_string(editor) + " vs " +
                               std::to_string(model) + " from " + std::to_string(m.cursor);
        return model;
    }

    // Runs one random step on both; answers its name.
    const char* step() {
        const size_t op = climbing ? 90 : below(100);
        if (op < 22 && utf8) { // typing characters as the input decoder delivers them
            const std::string c = utf8Pieces[below(std::size(utf8Pieces))];
            if (c == "\r") {
                ed.breakLine();
                m.breakLine();
                return "break line";
            }
            if (c == "\n") {
                ed.insertBytes(reinterpret_cast<const uint8_t*>("\n"), 1, false);
                m.insert("\n");
                return "insert LF";
            }
            if (m.overwrite && m.selEnd == m.selStart && m.endOfLine(m.cursor) != m.cursor) {
                m.selStart = m.cursor;
                m.selEnd = m.stepForward(m.cursor);
            }
            m.insert(c);
            char32_t cp = 0;
            host::decodeUtf8(reinterpret_cast<const uint8_t*>(c.data()), c.size(), cp);
            ui::Event ev = ui::Event::key(cp < 0x80 ? ui::keyCodeOfChar(static_cast<uint8_t>(cp))
                                                    : static_cast<uint16_t>(ui::kbUnicodeChar));
            ev.keyDown.text = cp;
            ed.handleEvent(ev);
            return "type";
        }
        if (op < 22) { // typing through the event handler
            const char c = alphabet[below(sizeof alphabet - 1)];
            if (c == '\r') {
                ed.breakLine();
                m.breakLine();
                return "break line";
            }
            if (c == '\n') {
                const uint8_t b = '\n';
                ed.insertBytes(&b, 1, false);
                m.insert("\n");
                return "insert LF";
            }
            if (m.overwrite && m.selEnd == m.selStart && m.endOfLine(m.cursor) != m.cursor) {
                m.selStart = m.cursor;
                m.selEnd = m.stepForward(m.cursor);
            }
            m.insert(std::string(1, c));
            ui::Event ev = ui::Event::key(ui::keyCodeOfChar(static_cast<uint8_t>(c)));
            ed.handleEvent(ev);
            return "type";
        }
        if (op < 27) {
            // Mostly a few bytes, sometimes a block that crosses the
            // block-size steps.
            std::string s = randomText(chance(15) ? 1 + below(6000) : 1 + below(20));
            bool keep = chance(20);
            ed.insertBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size(), keep);
            m.insert(s, keep);
            return "insert bytes";
        }
        if (op < 40) { // deletions
            const size_t p = m.cursor;
            size_t s = p, e = p;
            bool selFirst = false;
            const char* name = "";
            switch (below(6)) {
            case 0:
                s = agree(m.stepBack(p), ed.stepBack(p)), selFirst = true, name = "backspace";
                break;
            case 1:
                e = agree(m.stepForward(p), ed.stepForward(p)), selFirst = true, name = "delete";
                break;
            case 2:
                e = agree(m.nextWordStart(p), ed.nextWordStart(p)), name = "delete word";
                break;
            case 3:
                s = agree(m.startOfLine(p), ed.startOfLine(p)), name = "delete to line start";
                break;
            case 4:
                e = agree(m.endOfLine(p), ed.endOfLine(p)), name = "delete to line end";
                break;
            default:
                s = agree(m.startOfLine(p), ed.startOfLine(p)),
                e = agree(m.nextLineStart(p), ed.nextLineStart(p)), name = "delete line";
                break;
            }
            // A failed insertion may leave the cursor after an emptied
            // selection; deletions are defined around the cursor only.
            ed.deleteSpan(s, e, selFirst);
            m.deleteSpan(s, e, selFirst);
            return name;
        }
        if (op < 62) { // cursor moves
            const size_t p = m.cursor;
            const uint8_t md = chance(30) ? engine::extendMode : 0;
            size_t to = p;
            switch (below(12)) {
            case 0:
                to = agree(m.stepBack(p), ed.stepBack(p));
                break;
            case 1:
                to = agree(m.stepForward(p), ed.stepForward(p));
                break;
            case 2:
                to = agree(m.prevWordStart(p), ed.prevWordStart(p));
                break;
            case 3:
                to = agree(m.nextWordStart(p), ed.nextWordStart(p));
                break;
            case 4:
                to = agree(m.startOfLine(p), ed.startOfLine(p));
                break;
            case 5:
                to = agree(m.endOfLine(p), ed.endOfLine(p));
                break;
            case 6:
                to = agree(m.moveByLines(p, -1), ed.moveByLines(p, -1));
                break;
            case 7:
                to = agree(m.moveByLines(p, 1), ed.moveByLines(p, 1));
                break;
            case 8:
                to = agree(m.moveByLines(p, -(pageLines - 1)),
                           ed.moveByLines(p, static_cast<int16_t>(-(pageLines - 1))));
                break;
            case 9:
                to = agree(m.moveByLines(p, pageLines - 1), ed.moveByLines(p, pageLines - 1));
                break;
            case 10:
                to = 0;
                break;
            default:
                to = m.len();
                break;
            }
            ed.moveCursor(static_cast<uint16_t>(to), md);
            m.moveCursor(to, md);
            return "move";
        }
        if (op < 67) {
            size_t to = offset();
            uint8_t md = mode();
            ed.moveCursor(static_cast<uint16_t>(to), md);
            m.moveCursor(to, md);
            return "move anywhere";
        }
        if (op < 74) {
            size_t a = offset(), b = offset();
            if (a > b) std::swap(a, b);
            bool atStart = chance(50);
            ed.selectSpan(static_cast<uint16_t>(a), static_cast<uint16_t>(b), atStart);
            m.selectSpan(a, b, atStart);
            return "select";
        }
        if (op < 81) {
            ed.undoLastEdit();
            m.undo();
            return "undo";
        }
        if (op < 84) {
            copy();
            return "copy";
        }
        if (op < 86) {
            if (copy()) {
                ed.eraseSelection();
                m.erase();
            }
            return "cut";
        }
        if (op < 90) {
            ed.pasteFromClipboard();
            m.insert(clip.selection());
            return "paste";
        }
        if (op < 92) { // doubles the text: towards the limit
            const bool atStart = chance(50);
            ed.selectSpan(0, ed.length, atStart);
            m.selectSpan(0, m.len(), atStart);
            copy();
            size_t to = offset();
            ed.moveCursor(static_cast<uint16_t>(to), 0);
            m.moveCursor(to, 0);
            ed.pasteFromClipboard();
            m.insert(clip.selection());
            return "double";
        }
        if (op < 94) { // erases most of the text
            size_t a = below(m.len() / 8 + 1);
            ed.selectSpan(static_cast<uint16_t>(a), ed.length, false);
            m.selectSpan(a, m.len(), false);
            ed.eraseSelection();
            m.erase();
            return "erase most";
        }
        if (op < 96) {
            ed.toggleOverwrite();
            m.overwrite = !m.overwrite;
            ed.autoIndent = m.autoIndent = chance(50);
            return "toggle modes";
        }
        if (op < 98) {
            if (chance(50)) {
                ed.beginBlock();
                m.selecting = false;
                m.selectSpan(m.cursor, m.cursor, false);
                m.selecting = true;
            } else {
                ed.dropSelection();
                m.selecting = false;
                m.selectSpan(m.cursor, m.cursor, false);
            }
            return "block";
        }
        std::string s = randomText(below(200), false);
        setText(ed, s);
        m.reset(s);
        return "load";
    }

    bool copy() {
        const std::string sel = m.selection();
        const bool ok = ed.copyToClipboard();
        const bool modelOk = clip.replaceSelection(sel, false, true);
        m.selecting = false;
        if (ok != modelOk) copyDisagreed = true;
        return modelOk;
    }

    // The first difference between either editor and its model, or "".
    // With `recount` the model's kept line counts are checked against a
    // full count of its text as well.
    std::string differences(bool recount = false) const {
        if (copyDisagreed) return "copyToClipboard answered otherwise than the model";
        if (!positionMismatch.empty()) return positionMismatch;
        std::string diff = compare(ed, m);
        if (diff.empty() && recount && m.linesDrifted()) diff = "the model's line counts drifted";
        return diff.empty() ? compare(clipEd, clip) : diff;
    }
};

} // namespace enginetest

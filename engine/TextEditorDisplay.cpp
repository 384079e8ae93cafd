// Painting, scrolling, the scroll-bar exchange and the deferred updates.

#include "engine/TextEditor.h"

#include "platform/host/Unicode.h"
#include "platform/ui/Glyphs.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {
constexpr uint8_t CR = 13;
constexpr uint8_t TAB = 9;

// Entry 1 (normal text) and entry 2 (selected text) map to entries 6 and 7
// of the owner's palette: a window's scroller colours.
constexpr char editorPalette[] = {6, 7};

#if defined(__SSE2__)
// Bit i is set when byte i of the sixteen is a CR or a TAB.
inline int specialMask(__m128i bytes) {
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(CR)),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8(TAB))));
}
#endif

} // namespace

std::string_view TextEditor::getPalette() const {
    return {editorPalette, sizeof editorPalette};
}

void TextEditor::flushUpdates() {
    if (pendingUpdates == 0) return;
    // The view's cursor is 16-bit; a cursor line far from the view stays
    // outside it.
    setCursor(cursorPos.x - scrollPos.x, std::clamp(cursorPos.y - scrollPos.y, -1, height()));
    if (pendingUpdates & redrawView)
        drawView();
    else if (pendingUpdates & redrawLine)
        paintLines(static_cast<int16_t>(cursorPos.y - scrollPos.y), 1, startOfLine(cursor),
                   cursorPos.y);
    if (horizontalBar) horizontalBar->setParams(scrollPos.x, 0, rowCells - width(), width() / 2, 1);
    if (verticalBar) verticalBar->setParams(scrollPos.y, 0, extent.y - height(), height() - 1, 1);
    if (positionIndicator) positionIndicator->showPosition(cursorPos, modified);
    if (getState(ui::sfActive)) refreshCommands();
    pendingUpdates = 0;
}

void TextEditor::draw() {
    if (widthsLaidOut != host::widthGeneration()) {
        // The terminal was measured to draw some characters at other
        // widths: the kept rows and the cursor's column are out of date.
        widthsLaidOut = host::widthGeneration();
        rowCache.clear();
        cursorPos.x = columnOf(startOfLine(cursor), cursor);
    }
    if (topLine != scrollPos.y) {
        // After a cursor move or an edit the remembered line is the
        // cursor's, often many lines from the top. The top the last draw
        // showed is still the start of its line when no edit since began at
        // or before it, and is the better place to move from when it is
        // nearer or when only kept rows, whose lengths are known, lie on
        // the way.
        auto allKept = [this](int from, int to) {
            for (int line = std::min(from, to); line < std::max(from, to); ++line)
                if (!rowCache.find(line)) return false;
            return true;
        };
        if (shownTopPtr < editedFrom &&
            (std::abs(scrollPos.y - shownTopLine) < std::abs(scrollPos.y - topLine) ||
             allKept(shownTopLine, scrollPos.y))) {
            topPtr = shownTopPtr;
            topLine = shownTopLine;
        }
        // As moveByLines() from a line start, but over the lengths of the
        // kept rows where they are known.
        topPtr = lineStartFrom(topPtr, topLine, scrollPos.y);
        topLine = scrollPos.y;
    }
    shownTopLine = topLine;
    shownTopPtr = topPtr;
    editedFrom = 0xFFFF;
    paintLines(0, static_cast<int16_t>(height()), topPtr, topLine);
}

void TextEditor::paintLines(int16_t row, int16_t count, uint16_t p, int line) {
    if (!isExposed()) return;
    const int h = height();
    // A selection colours rows in ways the cache does not keep apart.
    if (selectionStart != selectionEnd || selectionEnd != cursor || h <= 0 || line < 0) {
        paintRows(row, count, p);
        return;
    }
    const uint16_t colours = getColor(0x0201);
    rowCache.fit(h, colours);
    const int w = width();
    const int sx = std::clamp<int>(scrollPos.x, 0, rowCells);
    const int shown = std::clamp(rowCells - sx, 0, w);
    const int need = sx + shown;
    const RowRuns runs = rowRuns(colours);
    const ui::Cell blank{' ', static_cast<uint8_t>(colours & 0xFF)};
    for (; count > 0; --count, ++row, ++line) {
        RowCache::Row& c = rowCache.rowFor(line);
        if (c.columns < need) {
            if (c.complete) {
                // Past its end a line is blank in the normal colour.
                ui::fillCells(c.cells + c.columns, need - c.columns, blank);
            } else {
                const uint16_t end =
                    formatRow(c.cells, rowCells, p + c.resumeBytes, 0, need, runs, c.resumeColumn);
                c.complete = end != lineEndNotReached;
                c.bytes =
                    static_cast<uint16_t>((c.complete ? stepForward(end) : nextLineStart(p)) - p);
            }
            c.columns = static_cast<int16_t>(need);
        }
        writeRow(0, row, shown, c.cells + sx);
        if (shown > 0) {
            // The kept cells may hold a wide character across either edge
            // of the shown columns: its half inside them shows as a blank.
            if (sx > 0 && c.cells[sx].ch == ui::wideTail) {
                const ui::Cell b = ui::makeCell(' ', c.cells[sx].attr);
                writeRow(0, row, 1, &b);
            }
            if (c.columns > need && c.cells[need].ch == ui::wideTail) {
                const ui::Cell b = ui::makeCell(' ', c.cells[need - 1].attr);
                writeRow(shown - 1, row, 1, &b);
            }
        }
        if (w > shown) writeChar(shown, row, ' ', 1, w - shown);
        p = static_cast<uint16_t>(p + c.bytes);
    }
}

uint16_t TextEditor::lineStartFrom(uint16_t p, int from, int to) const {
    // A kept row knows how far its line reaches; others are searched.
    for (; from < to; ++from) {
        const RowCache::Row* c = rowCache.find(from);
        p = c ? static_cast<uint16_t>(p + c->bytes) : nextLineStart(p);
    }
    while (from > to) {
        const RowCache::Row* c = rowCache.find(--from);
        p = c ? static_cast<uint16_t>(p - c->bytes) : prevLineStart(p);
    }
    return p;
}

void TextEditor::paintRows(int16_t row, int16_t count, uint16_t p) {
    // Nothing written to a hidden view would show.
    if (!isExposed()) return;
    const uint16_t colours = getColor(0x0201);
    const int w = width();
    // The cells of a row that the text can fill: the view's columns from the
    // scroll column on, but never beyond the row buffer. Wider views get
    // blanks beyond it.
    const int sx = std::clamp<int>(scrollPos.x, 0, rowCells);
    const int shown = std::clamp(rowCells - sx, 0, w);
    // Only the shown columns are formatted, into a buffer of a whole row:
    // a TAB's blanks may run past them up to its stop, and the formatter
    // may store a few cells beyond them that are not written out.
    ui::Cell cells[rowCells];
    const RowRuns runs = rowRuns(colours);
    while (count > 0) {
        const uint16_t end = formatRow(cells, rowCells, p, sx, sx + shown, runs);
        writeRow(0, row, shown, cells);
        if (w > shown) writeChar(shown, row, ' ', 1, w - shown);
        p = end != lineEndNotReached ? stepForward(end) : nextLineStart(p);
        ++row;
        --count;
    }
}

void TextEditor::buildRow(ui::Cell* cells, uint16_t p, int w, uint16_t colours) const {
    formatRow(cells, std::min(w, rowCells), p, 0, w, rowRuns(colours));
}

TextEditor::RowRuns TextEditor::rowRuns(uint16_t colours) const {
    // Four runs, each in one colour: up to the selection start, up to the
    // cursor (both before the gap), up to the selection end and to the end
    // of the text (both after it).
    const uint8_t normal = colours & 0xFF;
    const uint8_t selected = colours >> 8;
    return RowRuns{{selectionStart, cursor, selectionEnd, length},
                   {normal, selected, selected, normal}};
}

// Formats one row of a text, as TextEditor::formatRow() says, in named steps:
// runs of plain bytes (one cell each), the characters of a UTF-8 text that
// begin with a byte from 0x80 on, TABs, and the padding after the line's
// end. A byte text makes one cell of every byte but CR and TAB. A UTF-8 text
// does so for its ASCII bytes too, except one that a byte from 0x80 follows
// (it may begin a character with marks); from there each character is read
// whole (across the gap where it lies on both sides), drawn in the colour of
// the run it begins in, and takes its width.
//
// `column` counts the line's columns from 0; column c goes to cell c - skip,
// so the columns left of `skip` are counted but never stored. Every step is
// inlined into format(), which keeps the formatter's state in registers.
template <TextKind K> class RowFormatter {
public:
    RowFormatter(const TextEditor& editor, ui::Cell* cells, int room, int skip, int w,
                 int startColumn)
        : ed(editor), cells(cells), skip(skip), w(std::min(w, TextEditor::rowCells)),
          column(startColumn)
#if defined(__SSE2__)
          ,
          wideUpTo(skip + room - 16)
#endif
    {
        (void)room;
    }

    // The row from p, through the four runs; the offset of the CR that ended
    // the line (`length` for the text's last line), or lineEndNotReached.
    [[gnu::always_inline]] uint16_t format(uint16_t p, const TextEditor::RowRuns& runs) {
        if (w <= skip) return TextEditor::lineEndNotReached;
        q = p;
        // The text's last line has no CR and is padded in the normal colour.
        pad = runs.attrs[3];
        lineEnd = ed.length;
        for (int run = 0; run < 4; ++run) {
            if (q >= runs.ends[run]) continue;
            const Outcome o = formatRun(run, runs.ends[run], runs.attrs[run]);
            if (o == Outcome::RowFull) return TextEditor::lineEndNotReached;
            if (o == Outcome::LineEnded) break;
        }
        return padLine();
    }

private:
    static constexpr bool utf8 = K == TextKind::Utf8;

    enum class Outcome : uint8_t {
        GoOn,      // the step is done, the row goes on where it left src
        RowFull,   // the last shown column is filled
        LineEnded, // a CR ended the line
        RunEnded,  // the run is done; q is where the next one goes on
    };

    // Up to sixteen plain bytes from src on (neither CR nor TAB, in a UTF-8
    // text nor from 0x80 on); with SSE2, `bytes` holds the sixteen from src
    // when `loaded`.
    struct PlainBytes {
        int count = 0;
#if defined(__SSE2__)
        bool loaded = false;
        __m128i bytes = _mm_setzero_si128();
#endif
    };

    // One run, offsets q .. end, each character that begins in it in `attr`.
    [[gnu::always_inline]] Outcome formatRun(int run, uint16_t end, uint8_t attr) {
        const uint8_t* base = ed.buffer + (run < 2 ? 0 : ed.gapSize);
        const uint8_t* src = base + q;
        const uint8_t* stop = base + end;
        while (src < stop) {
            PlainBytes plain = plainBytes(src, stop, base);
            Outcome o;
            if (plain.count > 0)
                o = storePlain(src, stop, plain, attr);
            else if (utf8 && *src != CR && *src != TAB)
                o = formatChars(src, base, run, end, attr);
            else if (*src == CR)
                return endLine(src, base, attr);
            else
                o = storeTab(src, attr);
            if (o != Outcome::GoOn) return o;
        }
        q = static_cast<size_t>(stop - base);
        return Outcome::RunEnded;
    }

    [[gnu::always_inline]] PlainBytes plainBytes(const uint8_t* src, const uint8_t* stop,
                                                 const uint8_t* base) const {
        PlainBytes plain;
#if defined(__SSE2__)
        plain.loaded = stop - src >= 16;
        if (plain.loaded) {
            plain.bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            int special = specialMask(plain.bytes);
            if constexpr (utf8) special |= _mm_movemask_epi8(plain.bytes);
            plain.count = special ? __builtin_ctz(static_cast<unsigned>(special)) : 16;
        } else
#endif
        {
            const int left = static_cast<int>(std::min<std::ptrdiff_t>(stop - src, 16));
            while (plain.count < left && src[plain.count] != CR && src[plain.count] != TAB &&
                   (!utf8 || src[plain.count] < 0x80))
                ++plain.count;
        }
        if constexpr (utf8) {
            // The last plain byte begins a character of its own only when no
            // byte from 0x80 follows it.
            if (plain.count > 0) {
                const uint8_t* after = src + plain.count;
                const size_t x = static_cast<size_t>(after - base);
                if (after < stop ? *after >= 0x80 : x < ed.length && ed.byteAt(x) >= 0x80)
                    --plain.count;
            }
        }
        return plain;
    }

    // The plain bytes as one cell each; those left of `skip` only counted.
    [[gnu::always_inline]] Outcome storePlain(const uint8_t*& src, const uint8_t* stop,
                                              PlainBytes& plain, uint8_t attr) {
        if (column < skip) {
            const int n = std::min(plain.count, skip - column);
            src += n;
            column += n;
            if (n == plain.count) return Outcome::GoOn;
            plain.count -= n;
#if defined(__SSE2__)
            // The rest of the plain bytes, loaded from where they start.
            plain.loaded = stop - src >= 16;
            if (plain.loaded) plain.bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
#else
            (void)stop;
#endif
        }
        const int n = std::min(plain.count, w - column);
#if defined(__SSE2__)
        // Sixteen cells may be stored at once from column c when they fit
        // into the room; those past the plain bytes are written again by
        // whatever follows them, or lie beyond w.
        if (plain.loaded && column <= wideUpTo) {
            // Each byte widened to a cell: the glyph in the low three bytes,
            // the attribute in the high one.
            const __m128i zero = _mm_setzero_si128();
            const __m128i attrWords =
                _mm_set1_epi16(static_cast<short>(static_cast<unsigned>(attr) << 8));
            const __m128i lo = _mm_unpacklo_epi8(plain.bytes, zero);
            const __m128i hi = _mm_unpackhi_epi8(plain.bytes, zero);
            auto* to = reinterpret_cast<__m128i*>(cells + (column - skip));
            _mm_storeu_si128(to, _mm_unpacklo_epi16(lo, attrWords));
            _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(lo, attrWords));
            _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(hi, attrWords));
            _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(hi, attrWords));
        } else
#endif
        {
            ui::Cell* to = cells + (column - skip);
            for (int i = 0; i < n; ++i)
                to[i] = ui::Cell{src[i], attr};
        }
        src += n;
        column += n;
        return column >= w ? Outcome::RowFull : Outcome::GoOn;
    }

    // Character after character of a UTF-8 text while they begin with a
    // byte from 0x80 on (src is at the first); ASCII goes back to the plain
    // bytes. A character that goes on past the run's end ends the run.
    [[gnu::always_inline]] Outcome formatChars(const uint8_t*& src, const uint8_t* base, int run,
                                               uint16_t end, uint8_t attr) {
        for (;;) {
            // The bytes from src on lie in one piece up to the gap (in the
            // runs before it) or the end of the text; only a character that
            // ends near the gap may go on after it, and charAcrossGap()
            // reads that one whole.
            const uint16_t x = static_cast<uint16_t>(src - base);
            const size_t inPiece = (run < 2 ? ed.cursor : ed.length) - x;
            host::Utf8Char c = host::nextUtf8Char(src, inPiece);
            uint32_t glyph;
            if (run < 2 && TextReader::nearGap(inPiece, c.bytes) && !ed.gapStartsCharacter())
                c = ed.charAcrossGap(x, glyph);
            else
                glyph = ui::glyphOfChar(src, c);
            if (storeChar(x, c, glyph, attr) == Outcome::RowFull) return Outcome::RowFull;
            const size_t next = x + c.bytes;
            if (next >= end) {
                q = next;
                return Outcome::RunEnded;
            }
            src = base + next;
            if (*src < 0x80) return Outcome::GoOn;
        }
    }

    // The cells of the character `c` at x, whose glyph is `glyph`.
    [[gnu::always_inline]] Outcome storeChar(uint16_t x, const host::Utf8Char& c, uint32_t glyph,
                                             uint8_t attr) {
        const int width = c.width;
        if (width > 2 && (column < skip || column + width > w)) {
            // A character drawn as its parts, cut at an edge: the parts that
            // are whole show, as in a kept row.
            ed.putWideParts(cells, x, c, attr, column - skip, w - skip);
        } else if (column < skip) {
            // A wide character whose left half is scrolled off.
            if (column + width > skip) cells[0] = ui::makeCell(' ', attr);
        } else if (column + width > w) {
            // A wide character the last shown column cannot hold whole.
            cells[column - skip] = ui::makeCell(' ', attr);
            return Outcome::RowFull;
        } else if (width <= 2) {
            cells[column - skip] = ui::makeCell(glyph, attr);
            if (width == 2) cells[column - skip + 1] = ui::makeCell(ui::wideTail, attr);
        } else {
            ed.putWideParts(cells, x, c, attr, column - skip, w - skip);
        }
        column += width;
        return column >= w ? Outcome::RowFull : Outcome::GoOn;
    }

    // Blanks up to the next TAB stop (src is at the TAB), at least one; the
    // stop is at most rowCells, so this never leaves the row buffer. Only
    // those from `skip` on are stored.
    [[gnu::always_inline]] Outcome storeTab(const uint8_t*& src, uint8_t attr) {
        ++src;
        const int tabStop = (column | 7) + 1;
        if (tabStop > skip) {
            const int from = std::max(column, skip);
#if defined(__SSE2__)
            if (from <= wideUpTo + 8) {
                // Eight blanks at once, as many as a TAB can give.
                const __m128i blanks =
                    _mm_set1_epi32(static_cast<int>(ui::cellBits(ui::Cell{' ', attr})));
                auto* to = reinterpret_cast<__m128i*>(cells + (from - skip));
                _mm_storeu_si128(to, blanks);
                _mm_storeu_si128(to + 1, blanks);
            } else
#endif
            {
                for (int c = from; c < tabStop; ++c)
                    cells[c - skip] = ui::Cell{' ', attr};
            }
        }
        column = tabStop;
        return column >= w ? Outcome::RowFull : Outcome::GoOn;
    }

    // The CR at src ends the line; its colour pads the rest of the row.
    [[gnu::always_inline]] Outcome endLine(const uint8_t* src, const uint8_t* base, uint8_t attr) {
        pad = attr;
        lineEnd = static_cast<uint16_t>(src - base);
        return Outcome::LineEnded;
    }

    // Blanks in the pad colour from the line's end to w; a line that ends
    // left of the shown columns leaves them all blank.
    [[gnu::always_inline]] uint16_t padLine() {
        column = std::max(column, skip);
        ui::fillCells(cells + (column - skip), w - column, ui::Cell{' ', pad});
        return lineEnd;
    }

    const TextEditor& ed;
    ui::Cell* const cells;
    const int skip;
    const int w;
    int column;
#if defined(__SSE2__)
    const int wideUpTo;
#endif
    size_t q = 0;         // where the next run goes on
    uint8_t pad = 0;      // the colour of the blanks after the line's end
    uint16_t lineEnd = 0; // the CR that ended the line, or length
};

uint16_t TextEditor::formatRow(ui::Cell* cells, int room, uint16_t p, int skip, int w,
                               const RowRuns& runs, int startColumn) const {
    return kind == TextKind::Utf8
               ? RowFormatter<TextKind::Utf8>(*this, cells, room, skip, w, startColumn)
                     .format(p, runs)
               : RowFormatter<TextKind::Bytes>(*this, cells, room, skip, w, startColumn)
                     .format(p, runs);
}

void TextEditor::putWideParts(ui::Cell* cells, uint16_t p, const host::Utf8Char& c, uint8_t attr,
                              int from, int end) const {
    std::string spill;
    const uint8_t* at = nullptr;
    const host::Utf8Char whole = charAt(p, &at, &spill);
    static std::vector<uint32_t> glyphs;
    ui::widePartGlyphs(at, whole, glyphs);
    const int first = std::max(from, 0);
    const int last = std::min(from + static_cast<int>(c.width), end);
    for (int k = first; k < last; ++k) {
        uint32_t g = glyphs[static_cast<size_t>(k - from)];
        // Half a part at either edge is a blank.
        if ((g == ui::wideTail && k == first && k > from) ||
            (ui::isWideGlyph(g) && k + 1 == last && k + 1 < from + c.width && last == end))
            g = ' ';
        cells[k] = ui::makeCell(g, attr);
    }
}

void TextEditor::scrollView(int x, int y) {
    x = std::max(0, std::min(x, rowCells - width()));
    y = std::max(0, std::min(y, extent.y - height()));
    if (x != scrollPos.x || y != scrollPos.y) {
        scrollPos = TextPoint(x, y);
        requestUpdate(redrawView);
    }
}

void TextEditor::keepCursorVisible(bool centre) {
    const int w = width();
    const int h = height();
    if (centre) {
        scrollView(cursorPos.x - w + 1, cursorPos.y - h / 2);
    } else {
        scrollView(std::max<int>(cursorPos.x - w + 1, std::min(scrollPos.x, cursorPos.x)),
                   std::max<int>(cursorPos.y - h + 1, std::min(scrollPos.y, cursorPos.y)));
    }
}

bool TextEditor::cursorOnScreen() const {
    return scrollPos.y <= cursorPos.y && cursorPos.y < scrollPos.y + height();
}

void TextEditor::changeBounds(const ui::Rect& bounds) {
    setBounds(bounds);
    scrollPos.x = std::max(0, std::min<int>(scrollPos.x, rowCells - width()));
    scrollPos.y = std::max(0, std::min<int>(scrollPos.y, extent.y - height()));
    requestUpdate(redrawView);
}

void TextEditor::setState(uint16_t flag, bool enable) {
    ui::View::setState(flag, enable);
    if (flag == ui::sfActive) {
        // The bars and the indicator show only while the window is active.
        for (ui::View* v :
             {static_cast<ui::View*>(horizontalBar), static_cast<ui::View*>(verticalBar),
              static_cast<ui::View*>(positionIndicator)}) {
            if (!v) continue;
            if (enable)
                v->show();
            else
                v->hide();
        }
        refreshCommands();
    } else if (flag == ui::sfExposed && enable) {
        unlockUpdates();
    }
}

void TextEditor::syncFromScrollBar(ui::ScrollBar* bar, int& component, const void* source) {
    if (!bar || source != bar || bar->value() == component) return;
    component = bar->value();
    requestUpdate(redrawView);
}

} // namespace engine

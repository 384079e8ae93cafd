#include "platform/term/ScreenWriter.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace term {

ScreenWriter::ScreenWriter(const TermCaps& caps, Charset charset)
    : caps_(caps), codes_(caps_), glyphs_(caps_, charset), motion_(codes_, glyphs_, shown_),
      painter_(codes_, glyphs_, shown_, motion_, frame_),
      shifter_(codes_, glyphs_, shown_, motion_, painter_, frame_) {}

void ScreenWriter::setScreenSize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    shown_.resize(width_, height_);
    codes_.setScreenSize(width_, height_);
    invalidate();
}

void ScreenWriter::invalidate() {
    shown_.invalidate();
}

std::string ScreenWriter::startSequence() const {
    std::string s;
    if (!glyphs_.utf8() && !caps_.smacs.empty() && !caps_.rmacs.empty()) {
        s += caps_.enacs;
        s += caps_.rmacs;
    }
    return s;
}

std::string ScreenWriter::leaveSequence() const {
    std::string s;
    if (!glyphs_.utf8()) s += caps_.rmacs;
    s += caps_.sgr0;
    // The cursor's shape goes back to the terminal's own default (DECSCUSR
    // 0), which the user may have configured; terminfo's reset string names
    // a fixed shape (a steady block in xterm's entry) instead.
    if (!caps_.cursorStyle.empty())
        s += TermCaps::expand(caps_.cursorStyle, 0);
    else
        s += caps_.cursorStyleReset;
    s += caps_.cnorm;
    if (height_ > 0) {
        Bytes cup;
        codes_.appendCup(0, height_ - 1, cup);
        s.append(cup.data(), cup.size());
    }
    s += "\r\n";
    return s;
}

void ScreenWriter::flush(const ui::ScreenBuffer& frame, std::string& frameOut) {
    if (width_ <= 0 || height_ <= 0) return;
    Bytes& out = frameBytes_;
    out.clear();
    const int w = std::min(width_, frame.width());
    frame_.begin(frame, w, height_);
    const int h = std::min(height_, frame.height());
    const bool wantCursor = frame.cursorVisible && frame.cursor.x >= 0 && frame.cursor.x < w &&
                            frame.cursor.y >= 0 && frame.cursor.y < h;
    if (!wantCursor && shown_.cursorVisible != 0) {
        out += caps_.civis;
        shown_.cursorVisible = 0;
    }

    std::vector<int>& rows = rows_;
    changedRows(frame, rows, true);
    finder_.forget();
    if (!paintWithScroll(frame, rows, wantCursor, out))
        paint(frame, rows, wantCursor, shown_.state, out);

    // The rows written are on the terminal now: the model takes them, with
    // the halves the terminal shows as blanks made blanks.
    const int corner = painter_.cornerKeepsBlank(width_ - 2, height_ - 1) ? width_ - 2 : -1;
    for (int y : rows) {
        std::memcpy(shown_.row(y), frame.row(y), sizeof(ui::Cell) * w);
        const RowGlyphs glyphs = frame_.rowGlyphs(y);
        shown_.setGlyphs(y, glyphs);
        // On a terminal without Unicode every cell is shown by itself.
        if (glyphs == RowGlyphs::WideToo && glyphs_.utf8())
            shown_.blankOrphans(y, w, y == height_ - 1 ? corner : -1);
        if (w == width_) shown_.setStale(y, false);
        // The row's hash, where scroll detection measured the frame's row.
        const bool hashed = finder_.framesHashed() && w == width_;
        shown_.setHash(y, hashed, hashed ? finder_.frameHash(y) : 0);
    }
    // Every row the frame covers is on the terminal now.
    for (int y = 0; y < h; ++y)
        shown_.setSentVersion(y, shown_.stale(y) ? 0 : frame.rowVersion(y));

    if (wantCursor) {
        int shape = static_cast<int>(frame.cursorShape);
        bool block = frame.cursorShape == ui::CursorShape::Block;
        if (!caps_.cursorStyle.empty()) {
            if (shown_.cursorShape != shape)
                out += TermCaps::expand(caps_.cursorStyle, block ? 2 : 4);
            if (shown_.cursorVisible != 1) out += caps_.cnorm;
        } else {
            // cnorm shows the cursor in its normal shape; cvvis, where the
            // entry has it, makes it a block (it need not show it).
            if (shown_.cursorVisible != 1 || (shown_.cursorShape != shape && !block))
                out += caps_.cnorm;
            if (block && (shown_.cursorVisible != 1 || shown_.cursorShape != shape))
                out += caps_.cvvis;
        }
        shown_.cursorVisible = 1;
        shown_.cursorShape = shape;
    }
    frameOut.append(out.data(), out.size());
}

void ScreenWriter::changedRows(const ui::ScreenBuffer& frame, std::vector<int>& rows,
                               bool trustVersions) const {
    const int w = std::min(width_, frame.width());
    const int h = std::min(height_, frame.height());
    rows.clear();
    // A stale row's version is 0, which no frame row has.
    const uint64_t* versions = frame.rowVersions();
    const uint64_t* sent = shown_.sentVersions();
    for (int y = 0; y < h; ++y) {
        if (trustVersions && sent[y] == versions[y]) continue;
        if (shown_.stale(y) || std::memcmp(shown_.row(y), frame.row(y), sizeof(ui::Cell) * w) != 0)
            rows.push_back(y);
    }
}

bool ScreenWriter::paint(const ui::ScreenBuffer& frame, std::vector<int>& rows, bool wantCursor,
                         TermState& st, Bytes& out, size_t limit) {
    if (rows.size() >= 2 && rows.size() <= 8) {
        // Top-down or bottom-up: which needs fewer attribute changes and
        // motions depends on where the cursor and the attribute are now and
        // where the cursor goes. The order that ends nearer the cursor's row
        // is written first; where it changes neither attribute nor character
        // set and leaves the cursor right where the frame wants it, the
        // other order could save on motions only and is not tried.
        // Otherwise the other order is tried as well and the shorter wins.
        // An order that gives up beyond the limit counts as the longer.
        if (wantCursor &&
            std::abs(frame.cursor.y - rows.front()) < std::abs(frame.cursor.y - rows.back()))
            std::reverse(rows.begin(), rows.end());
        orderA_.clear();
        TermState a = st;
        bool aDone = emitRows(frame, rows, a, orderA_, limit);
        bool nothingToSave = false;
        if (aDone && wantCursor) {
            const size_t before = orderA_.size();
            emitCursorMotion(frame, a, orderA_);
            nothingToSave = orderA_.size() == before && a.styleChanges == st.styleChanges;
        }
        if (nothingToSave) {
            out += orderA_;
            st = a;
            return true;
        }
        std::reverse(rows.begin(), rows.end());
        orderB_.clear();
        TermState b = st;
        bool bDone = emitRows(frame, rows, b, orderB_, limit);
        if (bDone && wantCursor) emitCursorMotion(frame, b, orderB_);
        if (!aDone && !bDone) return false;
        if (bDone && (!aDone || orderB_.size() < orderA_.size())) {
            out += orderB_;
            st = b;
        } else {
            out += orderA_;
            st = a;
        }
        return true;
    }
    if (!emitRows(frame, rows, st, out, limit)) return false;
    if (wantCursor) emitCursorMotion(frame, st, out);
    return true;
}

bool ScreenWriter::emitRows(const ui::ScreenBuffer& frame, const std::vector<int>& rows,
                            TermState& st, Bytes& out, size_t limit) {
    const int w = std::min(width_, frame.width());
    const size_t start = out.size();
    for (int y : rows) {
        if (out.size() - start > limit) return false;
        const ui::Cell* row = frame.row(y);
        int first = 0;
        int last = w - 1;
        if (!shown_.stale(y)) {
            const ui::Cell* old = shown_.row(y);
            first = leadingSame(old, row, w);
            if (first >= w) continue;
            last = w - 1 - trailingSame(old + first + 1, row + first + 1, w - 1 - first);
            // A tail after the last changed cell may have lost its head.
            if (last + 1 < w && row[last + 1].ch == ui::wideTail) ++last;
        }
        shifter_.emitRow(y, row, first, last, w == width_, st, out);
    }
    return true;
}

void ScreenWriter::emitCursorMotion(const ui::ScreenBuffer& frame, TermState& st, Bytes& out) {
    motion_.moveTo(frame.cursor.x, frame.cursor.y, frame.row(frame.cursor.y), false, st, out);
}

bool ScreenWriter::paintWithScroll(const ui::ScreenBuffer& frame, std::vector<int>& rows,
                                   bool wantCursor, Bytes& out) {
    if (!codes_.canScrollUp() && !codes_.canScrollDown()) return false;
    // A scroll moves whole terminal rows, so the frame must cover them.
    if (rows.size() < ScrollFinder::minChangedRows || frame.width() < width_ || height_ < 3)
        return false;
    Scroll sc;
    if (!finder_.find(frame, rows, shown_, codes_.canScrollUp(), codes_.canScrollDown(), sc))
        return false;

    shown_.backup();
    scrolled_.clear();
    TermState scrolled = shown_.state;
    emitScroll(frame, sc, scrolled, scrolled_);
    changedRows(frame, rowsAfterScroll_, false);
    paint(frame, rowsAfterScroll_, wantCursor, scrolled, scrolled_);

    // Where the scroll is clearly cheaper - the cells that differ now, which
    // cost about a byte each to write, are more than twice its bytes -
    // writing the rows is not tried. Otherwise the rows are written as they
    // are until that is longer than the scroll, which wins only if shorter.
    const size_t enough = scrolled_.size() * 2;
    size_t differing = 0;
    for (size_t i = 0; i < rows.size() && differing <= enough; ++i) {
        const int y = rows[i];
        differing +=
            shown_.backupStale(y)
                ? static_cast<size_t>(width_)
                : static_cast<size_t>(differingCells(frame.row(y), shown_.backupRow(y), width_));
    }
    bool scroll = enough < differing;
    TermState plain = shown_.state;
    if (!scroll) {
        shown_.swapBackup();
        plain_.clear();
        scroll = !paint(frame, rows, wantCursor, plain, plain_, scrolled_.size()) ||
                 scrolled_.size() < plain_.size();
        if (scroll) shown_.swapBackup();
    }
    if (scroll) {
        out += scrolled_;
        shown_.state = scrolled;
        rows.swap(rowsAfterScroll_);
    } else {
        out += plain_;
        shown_.state = plain;
    }
    return true;
}

int ScreenWriter::blankAttrFor(const ui::ScreenBuffer& frame, int from, int to) const {
    // The attribute of the most blanks; the lowest of several.
    int count[256] = {};
    int best = -1, most = 0;
    for (int y = from; y <= to; ++y) {
        const ui::Cell* row = frame.row(y);
        for (int x = 0; x < width_; ++x) {
            if (row[x].ch != ' ') continue;
            const int a = row[x].attr;
            const int n = ++count[a];
            if (n > most || (n == most && a < best)) {
                best = a;
                most = n;
            }
        }
    }
    return best;
}

void ScreenWriter::emitScroll(const ui::ScreenBuffer& frame, const Scroll& sc, TermState& st,
                              Bytes& out) {
    const int n = std::abs(sc.shift);
    assert(n >= 1 && sc.bottom - sc.top + 1 > n);
    const int uncoveredFrom = sc.shift > 0 ? sc.bottom - n + 1 : sc.top;
    const int uncoveredTo = uncoveredFrom + n - 1;

    // With back colour erase the uncovered rows take the current colours:
    // choose the ones their blanks need, and the writer then knows them.
    int blank = -1;
    if (caps_.backColorErase) {
        int want = blankAttrFor(frame, uncoveredFrom, uncoveredTo);
        if (want >= 0) motion_.setAttr(static_cast<uint8_t>(want), st, out);
        if (st.attr >= 0 && !codes_.pen(st.attr).reverse) blank = st.attr;
    }

    codes_.appendScroll(sc.top, sc.bottom, sc.shift, out);
    // Setting the region homes the cursor on most terminals, and inserting
    // or deleting lines may move it to the left margin: it is unknown now.
    st.x = -1;
    st.y = -1;
    st.pendingWrap = false;
    shown_.moveBand(sc.top, sc.bottom, sc.shift, blank);
}

} // namespace term

#pragma once
// The frame-difference writer: turns frames into the bytes that make a
// terminal show them. It remembers what the terminal shows (cells, current
// attribute, cursor position, cursor visibility and shape) and, for each new
// frame, sends only the cells that changed with the cheapest cursor motion
// and the fewest attribute changes it finds. Rows that moved up or down
// together (a window that scrolled) are moved on the terminal with its
// scrolling region or line insertion and deletion where that is cheaper. It writes into a byte
// string and never touches a file descriptor. The bytes assume a tty without output processing (no
// OPOST: a line feed only moves down), as Terminal sets it.

#include "platform/term/TermCaps.h"
#include "platform/ui/ScreenBuffer.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace term {

// How code page 437 glyphs reach the terminal: as UTF-8, or as 7-bit ASCII
// with the alternate character set for line drawing.
enum class Charset : uint8_t { Utf8, Ascii };

class ScreenWriter {
public:
    ScreenWriter(const TermCaps& caps, Charset charset);

    // Sets the terminal's size in cells (at least 1 x 1 is assumed for
    // painting; 0 paints nothing) and forgets what it shows.
    void setScreenSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Forgets what the terminal shows, so that the next flush paints every
    // cell and sets the attribute and the cursor afresh. The caller sends
    // startSequence() before that flush.
    void invalidate();

    // Appends to `out` the bytes that make the terminal show `frame`, its
    // text cursor included. Cells beyond the screen are ignored; screen cells
    // beyond the frame are left as they are.
    void flush(const ui::ScreenBuffer& frame, std::string& out);

    // Bytes that prepare the terminal for painting: the alternate character
    // set enabled and off, where it is used.
    std::string startSequence() const;

    // Bytes that give the terminal back: attributes reset, the cursor shown
    // in the terminal's default shape (DECSCUSR 0 where the terminal takes
    // cursor shapes), on the last row, and a newline below the picture.
    std::string leaveSequence() const;

private:
    // The bytes being put together: appending the short pieces of a frame
    // (escape sequences, glyphs) costs a few instructions, without calls.
    class Bytes {
    public:
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        const char* data() const { return data_.get(); }
        void clear() { size_ = 0; }
        // Room for `n` more bytes at the end, to be filled and committed
        // with grown().
        char* room(size_t n) {
            if (n > capacity_ - size_) reserve(size_ + n);
            return data_.get() + size_;
        }
        void grown(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
        void append(const char* p, size_t n) {
            char* d = room(n);
            if (n >= 4 && n <= 8) {
                std::memcpy(d, p, 4);
                std::memcpy(d + n - 4, p + n - 4, 4);
            } else if (n >= 2 && n < 4) {
                std::memcpy(d, p, 2);
                std::memcpy(d + n - 2, p + n - 2, 2);
            } else if (n == 1) {
                *d = *p;
            } else if (n > 8) {
                std::memcpy(d, p, n);
            }
            size_ += n;
        }
        Bytes& operator+=(const std::string& s) {
            append(s.data(), s.size());
            return *this;
        }
        Bytes& operator+=(const Bytes& b) {
            append(b.data(), b.size());
            return *this;
        }
        template <size_t N> Bytes& operator+=(const char (&s)[N]) {
            append(s, N - 1);
            return *this;
        }
        Bytes& operator+=(char c) {
            *room(1) = c;
            ++size_;
            return *this;
        }
        void assign(const Bytes& b) {
            clear();
            append(b.data(), b.size());
        }
        void swap(Bytes& b) noexcept {
            data_.swap(b.data_);
            std::swap(size_, b.size_);
            std::swap(capacity_, b.capacity_);
        }
        void reserve(size_t n);

    private:
        std::unique_ptr<char[]> data_;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };

    // How one code page 437 byte is written.
    struct alignas(8) Glyph {
        char bytes[4] = {};
        uint8_t length = 0;
        bool alternate = false; // needs the alternate character set
    };

    // The terminal's state as far as it is known.
    struct State {
        int x = -1; // cursor column; -1: unknown
        int y = -1;
        bool pendingWrap = false;  // wrote the last column; the next glyph wraps
        int attr = -1;             // PC attribute in effect; -1: unknown
        bool alternate = false;    // alternate character set on
        unsigned styleChanges = 0; // attribute and character set changes sent
    };

    // A parameterised capability and, where it has the plain ANSI form, the
    // parts that let the writer produce and measure it without terminfo.
    struct ParamCap {
        std::string raw;
        bool ansi = false;
        bool oneBased = false;
        char final = 0;
        bool available() const { return !raw.empty(); }
    };

    // A band of whole rows [top, bottom] whose contents move up by `shift`
    // rows (negative: down); the rows it uncovers become blank.
    struct Scroll {
        int top = 0;
        int bottom = -1;
        int shift = 0;
    };

    // A motion of a kind by a number of cells or to a place, as the tables
    // of buildMotionCosts keep it.
    struct StepCost {
        int cost;
        bool param = false;  // the parameterised form
        uint8_t length = 0;  // of `bytes`; 0: too long to keep, or none
        char bytes[16] = {}; // the motion
    };

    // A cursor motion to a target, as chosen by planMotion.
    struct Motion {
        enum Vertical : uint8_t { vNone, vSteps, vParam, vAbsolute };
        enum Horizontal : uint8_t { hNone, hSteps, hParam, hAbsolute, hRewrite };
        int cost = 0;
        bool absolute = false;        // cup
        bool carriageReturn = false;  // cr first
        bool fromPendingWrap = false; // the next glyph continues on the next row
        Vertical vertical = vNone;
        Horizontal horizontal = hNone;
    };

    // Frame-independent setup.
    void buildGlyphs();
    void buildPens();
    // The costs of the relative and absolute motions for the screen size.
    void buildMotionCosts();
    static ParamCap makeParamCap(const std::string& raw, const char* ansiForm, char final,
                                 bool oneBased);

    // The rows of `frame` that differ from what the terminal shows.
    // The rows of the frame that differ from what the terminal shows. With
    // `trustVersions`, a row whose version is the one last sent is taken as
    // unchanged without comparing it (only while `shown_` has not moved).
    void changedRows(const ui::ScreenBuffer& frame, std::vector<int>& rows,
                     bool trustVersions) const;
    // Writes `rows` of `frame` and the cursor motion, in the cheaper order.
    // Gives up and returns false once that is more than `limit` bytes.
    bool paint(const ui::ScreenBuffer& frame, std::vector<int>& rows, bool wantCursor, State& st,
               Bytes& out, size_t limit = static_cast<size_t>(-1));

    // Scrolling (ScreenWriterScroll.cpp).
    void setupScrolling();
    // Paints `frame` with a scroll first where one is found and is cheaper
    // than writing the rows; `rows` becomes the rows written. Returns false
    // when it painted nothing.
    bool paintWithScroll(const ui::ScreenBuffer& frame, std::vector<int>& rows, bool wantCursor,
                         Bytes& out);
    bool findScroll(const ui::ScreenBuffer& frame, const std::vector<int>& rows, Scroll& sc);
    // The hash of a row of `shown_`, measured once after each change.
    uint64_t shownHash(int y);
    // Sends the scroll and moves `shown_` and `stale_` along with it.
    void emitScroll(const ui::ScreenBuffer& frame, const Scroll& sc, State& st, Bytes& out);
    void appendScrollOp(const Scroll& sc, Bytes& out);
    void appendLines(const std::string& one, const ParamCap& many, int n, Bytes& out) const;
    int blankAttrFor(const ui::ScreenBuffer& frame, int from, int to) const;

    // Emitting parts; each keeps `st` up to date. emitRows gives up and
    // returns false once it wrote more than `limit` bytes.
    bool emitRows(const ui::ScreenBuffer& frame, const std::vector<int>& rows, State& st,
                  Bytes& out, size_t limit = static_cast<size_t>(-1));
    void emitCursorMotion(const ui::ScreenBuffer& frame, State& st, Bytes& out);
    void emitRow(int y, const ui::Cell* row, int first, int last, bool fullWidth, State& st,
                 Bytes& out);
    // The shifted trials of a row, kept where shorter than the best so far
    // (scratchBest_, haveShift_, bestState): k cells deleted at `first` and
    // opened at `lo` or `hi` (tryDeletion; with `lead` the cell at `first`
    // is written after the deletion), or k cells deleted at `lo` or
    // `hi` and inserted at `first` (tryInsertion; tryShift builds one such
    // trial with emitRowShifted).
    // A shift emitRow tries: k cells inserted at `first` (shift k), or
    // deleted there (shift -k), and the places lo and hi of the other end.
    struct Candidate {
        int shift;
        int lo, hi;
        bool lead = false; // the deletion's first cell is written after it
    };
    // The shifts that bring the rest of the row (from `first`) back, in the
    // order they are tried, into `candidates` (room for eight); answers
    // their count. With `wide`, those that would cut a wide character are
    // left out.
    template <bool wide>
    int shiftCandidates(const ui::Cell* row, const ui::Cell* old, int first, int last,
                        Candidate* candidates) const;
    void tryDeletion(int y, const ui::Cell* row, int first, int k, int lo, int hi, bool lead,
                     const State& st, State& bestState);
    void tryInsertion(int y, const ui::Cell* row, int first, int last, int k, int lo, int hi,
                      const State& st, State& bestState);
    void tryShift(int y, const ui::Cell* row, int first, int last, int shift, int pos,
                  const State& st, State& bestState);
    // The bytes of an insertion trial after its motion to the deletion at
    // `pos` from `st`, where that is simple enough to know without writing
    // it; -1 otherwise (and where the trial needs no deletion).
    int closingCost(int y, const ui::Cell* row, int first, int k, int pos, const State& st) const;
    // Writes that closing.
    void emitClosing(int y, const ui::Cell* row, int first, int k, int pos, State& st, Bytes& out);
    // The motion along row `y` from `from` back to x < from without rewriting.
    Motion backMotion(int y, int from, int x) const;
    // The bytes that open k cells at `pos` and write them after a deletion
    // left the cursor at `first` in state `st`, where that is simple enough
    // to know without writing it; -1 otherwise.
    int openingCost(int y, const ui::Cell* row, int first, int k, int pos, const State& st) const;
    // Writes that opening.
    void emitOpening(int y, const ui::Cell* row, int first, int k, int pos, State& st, Bytes& out);
    // Writes the changed cells of a row as they are; gives up and returns
    // false once `out` holds more than `limit` bytes.
    bool emitRowPlain(int y, const ui::Cell* row, int first, int last, State& st, Bytes& out,
                      size_t limit = static_cast<size_t>(-1));
    // The fewest bytes plain writing of the changed cells of a known row
    // can take.
    size_t plainLowerBound(int y, const ui::Cell* row, const ui::Cell* old, int first,
                           int last) const;
    // Whether that is more than `limit` bytes.
    bool plainLongerThan(int y, const ui::Cell* row, const ui::Cell* old, int first, int last,
                         size_t limit) const;
    // Moves the cursor from the left on row `y` to `x` by writing the
    // unchanged cells between again, where that is the motion moveTo would
    // choose; returns false otherwise.
    bool rewriteGap(int y, const ui::Cell* row, int x, State& st, Bytes& out) const;
    // Which blanks of a row may be erased rather than written.
    struct RowErase {
        const ui::Cell* row;
        int last;
        bool erase;  // erasing can be used at all
        int minimum; // the shortest run that can be cheaper erased
        bool mayErase(int x) const {
            if (!erase || x + minimum - 1 > last) return false;
            for (int i = x + 1; i < x + minimum; ++i)
                if (!(row[i] == row[x])) return false;
            return row[x].ch == ' ';
        }
    };
    RowErase rowErase(const ui::Cell* row, int last) const {
        // The ANSI erase costs three bytes or more, so that only a run of
        // four blanks or more can be cheaper erased than written.
        return RowErase{row, last, ech_.available() && caps_.backColorErase, ech_.ansi ? 4 : 1};
    }
    // Writes the run of cells from `x` (the cursor there, in `attr` and that
    // character set) that need nothing but their glyphs, up to `runEnd`;
    // returns the cell after it.
    int writeRun(int y, const ui::Cell* row, const ui::Cell* old, int x, int runEnd,
                 const RowErase& erase, int attr, bool alternate, Bytes& out) const;
    // writeRun for a row whose shown cells are `known` (`old`) or not, on a
    // terminal where glyphs may need the alternate character set or not.
    template <bool known, bool sets>
    int writeRunOf(int y, const ui::Cell* row, const ui::Cell* old, int x, int runEnd,
                   const RowErase& erase, int attr, bool alternate, Bytes& out) const;
    // The bytes of writing the unchanged cells [from, to) of row `y` again
    // with the cursor at `from` in `attr` and that character set, where
    // moveTo would choose that over a motion to `to`; -1 otherwise.
    int rewriteLength(int y, const ui::Cell* row, int from, int to, int attr, bool alternate) const;
    int eraseRun(int x, int y, const ui::Cell* row, int last, State& st, Bytes& out);
    bool emitRowShifted(int y, const ui::Cell* row, int first, int last, int shift, int pos,
                        State& st, Bytes& out);
    void moveTo(int x, int y, const ui::Cell* row, bool thenWrite, State& st, Bytes& out);
    // Appends the motion `m` that planMotion chose for (x, y).
    void applyMotion(const Motion& m, int x, int y, const ui::Cell* row, State& st, Bytes& out);
    // moveTo on the cursor's row, no wrap pending.
    void moveAlongRow(int x, int y, const ui::Cell* row, State& st, Bytes& out);
    // Appends the motion along the cursor's row to `x` of the kind chosen.
    void emitHorizontal(Motion::Horizontal how, int x, const ui::Cell* row, State& st, Bytes& out);
    void writeCell(int x, int y, const ui::Cell* row, State& st, Bytes& out);
    // Writes the cell at `x` whose glyph is no code page 437 byte (a Unicode
    // character, a cluster or a wide tail), with the cursor there; answers
    // the columns it covered: 2 for a wide character with its tail.
    int writeUnicodeCell(int x, int y, const ui::Cell* row, State& st, Bytes& out);
    // Moves the cursor state past a glyph written up to column `x`.
    void advancePast(int x, int y, State& st) const;
    // The bytes of Unicode glyph `g` as the terminal shows it in one column
    // (narrow), or, with `wide`, in two; answers their length (at most
    // maxGlyphBytes) and whether they need the alternate set.
    static constexpr int maxGlyphBytes = 64;
    int unicodeBytes(uint32_t g, char* to, bool& alternate) const;
    // The bytes of cell `c` shown in one column: a wide character's half is
    // a blank there ("?" on a terminal without Unicode).
    int narrowBytes(const ui::Cell& c, char* to, bool& alternate) const;
    // Whether the cells x and x + 1 of row `y` are a wide character that
    // the terminal is sent as one.
    bool widePairAt(const ui::Cell* row, int x, int y) const;
    // A wide character in the bottom-right corner of a terminal that wraps
    // at once cannot be written without scrolling the screen; it stays
    // blank.
    bool cornerKeepsBlank(int x, int y) const {
        return y == height_ - 1 && x + 2 == width_ && caps_.autoMargins && !caps_.newlineGlitch;
    }
    // The columns writeCell covers at `x`: 2 for such a wide character.
    int cellColumns(const ui::Cell* row, int x, int y) const {
        return row[x].ch >= 256 && widePairAt(row, x, y) ? 2 : 1;
    }
    // Whether the first n cells of `row` hold a wide character or a tail.
    enum class RowGlyphs : uint8_t { Unknown, NoWide, WideToo };
    static RowGlyphs rowGlyphs(const ui::Cell* row, int n);
    // rowGlyphs of row y of the frame being flushed, measured once a flush.
    RowGlyphs frameRowGlyphs(const ui::ScreenBuffer& frame, int y) const {
        RowGlyphs& known = frameGlyphs_[static_cast<size_t>(y)];
        if (known == RowGlyphs::Unknown) known = rowGlyphs(frame.row(y), frameWidth_);
        return known;
    }
    // Turns the cells of a row that the terminal shows as blanks - a wide
    // character's half without the other - into blanks, so that `shown_`
    // holds what the terminal shows.
    void blankOrphans(ui::Cell* row, int y) const;
    // Of the first n (at most 8) cells, bit x set for each that holds a
    // wide tail, or a wide character.
    struct PairCells {
        unsigned tail = 0, wide = 0;
    };
    static PairCells pairCells(const ui::Cell* cells, int n);
    void setAttr(uint8_t attr, State& st, Bytes& out);
    void setAlternate(bool on, State& st, Bytes& out);

    // Measuring and producing motion.
    Motion planMotion(int x, int y, const ui::Cell* row, bool thenWrite, const State& st) const;
    int horizontalCost(int from, int to, int y, const ui::Cell* row, const State& st,
                       Motion::Horizontal& how) const;
    int verticalCost(int from, int to, Motion::Vertical& how) const;
    int rewriteCost(int from, int to, int y, const ui::Cell* row, const State& st, int limit) const;
    int paramLength(const ParamCap& cap, int n) const;
    void appendParam(const ParamCap& cap, int n, Bytes& out) const;
    static void appendNumber(int n, Bytes& out);
    int cupLength(int x, int y) const;
    void appendCup(int x, int y, Bytes& out) const;
    void appendRepeated(const std::string& s, int n, Bytes& out) const;
    // Appends the motion of a table entry; false where it is not kept.
    static bool appendKept(const StepCost& c, Bytes& out) {
        if (c.length == 0) return false;
        char* at = out.room(sizeof(c.bytes));
        std::memcpy(at, c.bytes, sizeof(c.bytes));
        out.grown(at + c.length);
        return true;
    }
    void appendInsert(int n, Bytes& out) const;
    void appendDelete(int n, Bytes& out) const;
    // The bytes appendInsert and appendDelete would append.
    size_t insertLength(int n) const {
        return n <= maxShiftCells ? insertLengths_[n] : measureInsert(n);
    }
    size_t deleteLength(int n) const {
        return n <= maxShiftCells ? deleteLengths_[n] : measureDelete(n);
    }
    size_t measureInsert(int n) const;
    size_t measureDelete(int n) const;
    bool canInsert() const { return canInsert_; }
    bool canDelete() const { return canDelete_; }

    // How many of the first (leadingSame) or last (trailingSame) of `n`
    // cells of `a` and `b` are equal; compared four at a time.
    static int leadingSame(const ui::Cell* a, const ui::Cell* b, int n);
    static int trailingSame(const ui::Cell* a, const ui::Cell* b, int n);

    TermCaps caps_;
    Charset charset_;

    ParamCap cup_, hpa_, vpa_, cuf_, cub_, cuu_, cud_, ich_, dch_;
    // The cheaper of steps and the parameterised form for a motion by n
    // cells (index n), and the absolute motion to a column or row; built for
    // the screen size, so that choosing and writing a motion does not
    // measure or format strings.
    std::vector<StepCost> downCost_, upCost_, rightCost_, leftCost_, vpaCost_, hpaCost_;
    int crLength_ = 0; // 0: no carriage return
    // No motion along a row is shorter than this (0: not known).
    int shortestMotion_ = 0;
    // Character insertion and deletion: available, and the lengths for the
    // shifts the rows try.
    static constexpr int maxShiftCells = 4;
    bool canInsert_ = false, canDelete_ = false;
    size_t insertLengths_[maxShiftCells + 1] = {}, deleteLengths_[maxShiftCells + 1] = {};
    // cup lengths where cup is not the ANSI form, measured when first
    // needed; -1: not yet.
    mutable std::vector<int> cupCost_;
    ParamCap indn_, rin_, il_, dl_, ech_;
    bool csrAnsi_ = false;     // the scrolling region has the ANSI form
    bool canScrollUp_ = false; // rows can be moved up inside a band
    bool canScrollDown_ = false;
    bool ansiSgr_ = false; // attributes can be combined into one ESC [ ... m
    bool sgr0ResetsAlternate_ = false;

    Glyph glyphs_[256];
    bool alternateGlyphs_ = false; // some glyph is in the alternate set
    // The terminal's rendition of each PC attribute.
    struct Pen {
        int8_t fg = -1; // terminal colour 0-15, -1: none
        int8_t bg = -1;
        bool bold = false;
        bool reverse = false;
        bool operator==(const Pen&) const = default;
    };
    Pen pens_[256];

    int width_ = 0;
    int height_ = 0;
    int frameWidth_ = 0;          // the cells of the rows being written: min(width_, frame width)
    ui::CellVector shown_; // what the terminal shows, width_ x height_
    // Per row: the rowGlyphs of `shown_` there (WideToo: may hold them).
    std::vector<RowGlyphs> shownGlyphs_;
    // Per row of the frame being flushed: its rowGlyphs, once measured.
    mutable std::vector<RowGlyphs> frameGlyphs_;
    const ui::ScreenBuffer* flushedFrame_ = nullptr; // during flush: its frame
    std::vector<uint8_t> stale_;                     // per row: contents unknown
    // Per row: the frame row version that `shown_` holds, 0 if unknown.
    std::vector<uint64_t> sentVersion_;
    State state_;
    int cursorVisible_ = -1; // -1: unknown
    int cursorShape_ = -1;   // -1: unknown
    // Motion may rewrite unchanged cells only while `shown_` describes the
    // row the terminal has; inserting or deleting characters ends that.
    bool allowRewrite_ = true;

    Bytes scratchA_, scratchB_, scratchBest_, scratchShift_, scratchPrefix_, scratchRow_;
    bool haveShift_ = false; // scratchBest_ holds a shifted trial of the row
    std::vector<int> rows_;  // the frame's changed rows
    // Scroll detection and its trial against plain writing. The hashes of
    // the shown rows follow `shown_` (hashKnown_: shownHash_ is up to date);
    // newHash_ holds the frame's rows where framesHashed_.
    std::vector<uint64_t> shownHash_, newHash_, oldHash_;
    std::vector<uint8_t> hashKnown_, changed_;
    bool framesHashed_ = false;
    std::vector<int> shiftMatches_; // per shift: changed rows it brings back
    std::vector<int> hashSlot_, sameHashNext_;
    std::vector<int> shifts_; // the shifts some changed row matches
    Bytes scrollBest_, scrollCandidate_, scrollInner_, scrollOption_;
    ui::CellVector shownBackup_;
    std::vector<uint8_t> staleBackup_, hashKnownBackup_;
    std::vector<RowGlyphs> shownGlyphsBackup_;
    std::vector<uint64_t> shownHashBackup_;
    std::vector<int> rowsAfterScroll_;
    Bytes scratchPlain_, scratchScroll_;
    Bytes frameBytes_; // the bytes of the frame being flushed
};

} // namespace term

#pragma once
// How the terminal's controls are written and what each costs in bytes:
// cursor motions (relative, absolute, cup), character insertion and
// deletion, erasing, scrolling, and the renditions of the PC attributes.
// Built from the capabilities once, and the motion tables for the screen
// size by setScreenSize(); nothing here changes during a flush, so choosing
// and writing a motion measures or formats no strings where the ANSI forms
// are in use.
//
// Invariants: every table entry's cost is the length of the bytes that
// append* writes for it (or `unreachable`); a kept entry's bytes are those
// bytes; the pens of two attributes are equal only where the terminal shows
// them alike.

#include "platform/term/TermCaps.h"
#include "platform/term/WriterBytes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace term {

// A parameterised capability and, where it has the plain ANSI form, the
// parts that let the writer produce and measure it without terminfo.
struct ParamCap {
    std::string raw;
    bool ansi = false;
    bool oneBased = false;
    char final = 0;
    bool available() const { return !raw.empty(); }
};

// A motion of a kind by a number of cells or to a place, as the tables keep
// it.
struct StepCost {
    int cost;
    bool param = false;  // the parameterised form
    uint8_t length = 0;  // of `bytes`; 0: too long to keep, or none
    char bytes[16] = {}; // the motion
};

// The cost of what cannot be done.
inline constexpr int unreachable = 1 << 20;

// The terminal's rendition of a PC attribute.
struct Pen {
    int8_t fg = -1; // terminal colour 0-15, -1: none
    int8_t bg = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

class TermCodes {
public:
    // `caps` must outlive the object.
    explicit TermCodes(const TermCaps& caps);
    // Builds the motion tables for a screen of width x height cells.
    void setScreenSize(int width, int height);

    const TermCaps& caps() const { return caps_; }

    // Motions by n cells (1 <= n <= max(width, height)), and to column x or
    // row y: the cheaper of steps and the parameterised form.
    const StepCost& down(int n) const { return downCost_[n]; }
    const StepCost& up(int n) const { return upCost_[n]; }
    const StepCost& right(int n) const { return rightCost_[n]; }
    const StepCost& left(int n) const { return leftCost_[n]; }
    const StepCost& column(int x) const { return hpaCost_[x]; }
    const StepCost& line(int y) const { return vpaCost_[y]; }
    // Appends the vertical (horizontal) motion by n cells down (right) or
    // up (left), as steps or in the parameterised form.
    void appendVertical(bool down, int n, bool param, Bytes& out) const;
    void appendHorizontal(bool right, int n, bool param, Bytes& out) const;
    // Appends the absolute motion to column x (row y).
    void appendColumn(int x, Bytes& out) const {
        if (!appendKept(hpaCost_[x], out)) appendParam(hpa_, x, out);
    }
    void appendLine(int y, Bytes& out) const {
        if (!appendKept(vpaCost_[y], out)) appendParam(vpa_, y, out);
    }
    // The carriage return's length (0: there is none) and bytes.
    int crLength() const { return crLength_; }
    const std::string& cr() const { return caps_.cr; }
    // No motion along a row is shorter than this (0: not known).
    int shortestMotion() const { return shortestMotion_; }

    // cup to (x, y): its length, and its bytes.
    int cupLength(int x, int y) const {
        if (!cup_.ansi) return measuredCup(x, y);
        if (x == 0) return y == 0 ? 3 : 3 + decimalDigits(y + 1);
        return 4 + decimalDigits(y + 1) + decimalDigits(x + 1);
    }
    void appendCup(int x, int y, Bytes& out) const;

    // A parameterised capability with parameter n: its length and bytes.
    int paramLength(const ParamCap& cap, int n) const {
        if (!cap.ansi) return static_cast<int>(TermCaps::expand(cap.raw, n).size());
        int value = cap.oneBased ? n + 1 : n;
        return value == 1 ? 3 : 3 + decimalDigits(value);
    }
    void appendParam(const ParamCap& cap, int n, Bytes& out) const;
    void appendRepeated(const std::string& s, int n, Bytes& out) const;
    const ParamCap& cuf() const { return cuf_; }
    const ParamCap& ech() const { return ech_; }

    // Character insertion and deletion of n cells: whether the terminal has
    // them, their lengths and their bytes.
    bool canInsert() const { return canInsert_; }
    bool canDelete() const { return canDelete_; }
    static constexpr int maxShiftCells = 4;
    size_t insertLength(int n) const {
        return n <= maxShiftCells ? insertLengths_[n] : measureInsert(n);
    }
    size_t deleteLength(int n) const {
        return n <= maxShiftCells ? deleteLengths_[n] : measureDelete(n);
    }
    void appendInsert(int n, Bytes& out) const;
    void appendDelete(int n, Bytes& out) const;

    // The rendition of attribute `attr`.
    const Pen& pen(int attr) const { return pens_[attr]; }
    // Appends the change from attribute `from` (-1: unknown) to `to`, whose
    // pens differ; answers whether it turned the alternate character set off.
    bool appendAttr(int from, uint8_t to, Bytes& out) const;

    // Whether rows can be moved up (down) inside a band of the screen.
    bool canScrollUp() const { return canScrollUp_; }
    bool canScrollDown() const { return canScrollDown_; }
    // Appends the shortest way to move the rows [top, bottom] up by `shift`
    // (negative: down); the cursor is unknown after it.
    void appendScroll(int top, int bottom, int shift, Bytes& out);

private:
    static ParamCap makeParamCap(const std::string& raw, const char* ansiForm, char final,
                                 bool oneBased);
    void buildPens();
    int measuredCup(int x, int y) const;
    size_t measureInsert(int n) const;
    size_t measureDelete(int n) const;
    void appendLines(const std::string& one, const ParamCap& many, int n, Bytes& out) const;
    // Appends the motion of a table entry; false where it is not kept.
    static bool appendKept(const StepCost& c, Bytes& out) {
        if (c.length == 0) return false;
        char* at = out.room(sizeof(c.bytes));
        std::memcpy(at, c.bytes, sizeof(c.bytes));
        out.grown(at + c.length);
        return true;
    }

    const TermCaps& caps_;
    int width_ = 0, height_ = 0;
    ParamCap cup_, hpa_, vpa_, cuf_, cub_, cuu_, cud_, ich_, dch_;
    ParamCap indn_, rin_, il_, dl_, ech_;
    std::vector<StepCost> downCost_, upCost_, rightCost_, leftCost_, vpaCost_, hpaCost_;
    int crLength_ = 0;
    int shortestMotion_ = 0;
    bool canInsert_ = false, canDelete_ = false;
    size_t insertLengths_[maxShiftCells + 1] = {}, deleteLengths_[maxShiftCells + 1] = {};
    // cup lengths where cup is not the ANSI form, measured when first
    // needed; -1: not yet.
    mutable std::vector<int> cupCost_;
    bool csrAnsi_ = false; // the scrolling region has the ANSI form
    bool canScrollUp_ = false, canScrollDown_ = false;
    bool ansiSgr_ = false; // attributes can be combined into one ESC [ ... m
    bool sgr0ResetsAlternate_ = false;
    Pen pens_[256];
    // appendScroll's trials.
    Bytes scrollBest_, scrollCandidate_, scrollInner_, scrollOption_;
};

} // namespace term

/*
 * Builds the byte sequences that move the cursor, set attributes, shift characters and scroll
 * bands, and measures them so that the cheaper form can be chosen. The constructor classifies the
 * capability strings: those equal to the ANSI form are later written directly, the others go
 * through terminfo's expansion. It also derives what the terminal can do and a table of pens, one
 * per PC attribute. The size-dependent cost tables come from setScreenSize(), which has to run
 * before the relative motions, which index them, and before scrolling, which needs the height.
 */
#include "platform/term/TermCodes.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace term {

namespace {

// The ANSI colour number of each PC colour (PC: blue 1, green 2, cyan 3,
// red 4, magenta 5, brown 6; ANSI: red 1, green 2, yellow 3, blue 4 ...).
constexpr int8_t ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

} // namespace

// The strings are classified first, since the flags and lengths below ask the resulting ParamCaps
// whether they are available. Nothing here depends on the screen size.
TermCodes::TermCodes(const TermCaps& caps) : caps_(caps) {
    cup_ = makeParamCap(caps_.cup, "\033[%i%p1%d;%p2%dH", 'H', true);
    hpa_ = makeParamCap(caps_.hpa, "\033[%i%p1%dG", 'G', true);
    vpa_ = makeParamCap(caps_.vpa, "\033[%i%p1%dd", 'd', true);
    cuf_ = makeParamCap(caps_.cuf, "\033[%p1%dC", 'C', false);
    cub_ = makeParamCap(caps_.cub, "\033[%p1%dD", 'D', false);
    cuu_ = makeParamCap(caps_.cuu, "\033[%p1%dA", 'A', false);
    cud_ = makeParamCap(caps_.cud, "\033[%p1%dB", 'B', false);
    ich_ = makeParamCap(caps_.ich, "\033[%p1%d@", '@', false);
    dch_ = makeParamCap(caps_.dch, "\033[%p1%dP", 'P', false);
    if (caps_.colors >= 8 && !caps_.setaf.empty() && !caps_.setab.empty()) {
        // Samples decide whether colours are plain SGR numbers: colour 1 for the first eight and,
        // with 16 colours or more, colour 9 for the bright ones. One mismatch sends appendAttr()
        // through terminfo instead.
        ansiSgr_ = TermCaps::expand(caps_.setaf, 1) == "\033[31m" &&
                   TermCaps::expand(caps_.setab, 1) == "\033[41m";
        if (caps_.colors >= 16)
            ansiSgr_ = ansiSgr_ && TermCaps::expand(caps_.setaf, 9) == "\033[91m" &&
                       TermCaps::expand(caps_.setab, 9) == "\033[101m";
    }
    // Where sgr0 contains the string that ends the alternate character set, resetting attributes
    // ends that set too; appendAttr() reports this to its caller.
    sgr0ResetsAlternate_ =
        !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos;
    canInsert_ = !caps_.ich1.empty() || ich_.available();
    canDelete_ = !caps_.dch1.empty() || dch_.available();
    for (int k = 1; k <= maxShiftCells; ++k) {
        insertLengths_[k] = measureInsert(k);
        deleteLengths_[k] = measureDelete(k);
    }
    buildPens();

    indn_ = makeParamCap(caps_.indn, "\033[%p1%dS", 'S', false);
    rin_ = makeParamCap(caps_.rin, "\033[%p1%dT", 'T', false);
    il_ = makeParamCap(caps_.il, "\033[%p1%dL", 'L', false);
    dl_ = makeParamCap(caps_.dl, "\033[%p1%dM", 'M', false);
    ech_ = makeParamCap(caps_.ech, "\033[%p1%dX", 'X', false);
    csrAnsi_ = caps_.csr == "\033[%i%p1%d;%p2%dr";
    const bool region = !caps_.csr.empty();
    const bool insertLine = !caps_.il1.empty() || il_.available();
    const bool deleteLine = !caps_.dl1.empty() || dl_.available();
    // Without a scrolling region, deleting lines above the band and
    // inserting them below it (or the reverse) moves the band alone.
    canScrollUp_ = (region && (!caps_.ind.empty() || indn_.available() || deleteLine)) ||
                   (insertLine && deleteLine);
    // Both flags follow the choices in appendScroll(): where one is true, at least one way to
    // scroll in that direction exists there, which its final assertion relies on.
    canScrollDown_ = (region && (!caps_.ri.empty() || rin_.available() || insertLine)) ||
                     (insertLine && deleteLine);
}

ParamCap TermCodes::makeParamCap(const std::string& raw, const char* ansiForm, char final,
                                 bool oneBased) {
    ParamCap cap;
    cap.raw = raw;
    // Only an exact match counts as ANSI; a string that differs in any byte is expanded by
    // terminfo, even if it would produce the same output.
    cap.ansi = raw == ansiForm;
    cap.final = final;
    cap.oneBased = oneBased;
    return cap;
}

// Precomputes how each of the 256 attributes is rendered. Attribute 0x1E, foreground 14 on
// background 1, becomes colours 11 on 4 with 16 colours, bold 3 on 4 with eight, and bold reverse
// without colour, provided the terminal has those strings.
void TermCodes::buildPens() {
    bool colour = caps_.colors >= 8 && !caps_.setaf.empty() && !caps_.setab.empty();
    for (int attr = 0; attr < 256; ++attr) {
        Pen& p = pens_[attr];
        int fg = attr & 0x0F;
        int bg = (attr >> 4) & 0x07;
        bool brightBg = (attr & 0x80) != 0;
        if (colour && caps_.colors >= 16) {
            p.fg = static_cast<int8_t>(ansiColour[fg & 7] + (fg & 8));
            p.bg = static_cast<int8_t>(ansiColour[bg] + (brightBg ? 8 : 0));
        } else if (colour) {
            // Eight colours: bold stands for the bright foregrounds; a bright
            // background has no rendition and shows as the normal one.
            p.fg = ansiColour[fg & 7];
            p.bg = ansiColour[bg];
            p.bold = (fg & 8) != 0 && !caps_.bold.empty();
        } else {
            p.bold = (fg & 8) != 0 && !caps_.bold.empty();
            // Without colours, a background other than plain black is shown as reverse video, so
            // different backgrounds look alike.
            p.reverse = (bg != 0 || brightBg) && !caps_.rev.empty();
        }
    }
}

void TermCodes::setScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
    // The four relative tables share one size, indexed by distance; the larger side plus one
    // covers the distances in both directions. Entry 0 stays unreachable, as a move by nothing has
    // no sequence.
    const int n = std::max(width_, height_) + 1;
    Bytes bytes;
    auto keep = [&](StepCost& c) {
        c.length = 0;
        // Sequences too long for the entry keep length 0 while their cost stays correct; the
        // append methods can then build them anew.
        if (bytes.size() > sizeof(c.bytes)) return;
        std::memcpy(c.bytes, bytes.data(), bytes.size());
        c.length = static_cast<uint8_t>(bytes.size());
    };
    // Steps are used up to eight cells; the parameterised form wins only
    // where it is shorter, as steps win a tie.
    auto steps = [&](std::vector<StepCost>& table, const std::string& step, const ParamCap& param) {
        table.assign(static_cast<size_t>(n), StepCost{unreachable});
        for (int i = 1; i < n; ++i) {
            StepCost& c = table[i];
            if (!step.empty() && i <= 8) c.cost = i * static_cast<int>(step.size());
            if (param.available()) {
                int p = paramLength(param, i);
                // With a one-byte cud1 and the ANSI cud, four rows cost 4 bytes either way and the
                // steps are kept; five rows cost 5 against 4, so the parameterised form takes
                // over.
                if (p < c.cost) {
                    c.cost = p;
                    c.param = true;
                }
            }
            // Neither form covers this distance, for example nine cells with steps alone, so there
            // are no bytes to keep.
            if (c.cost == unreachable) continue;
            bytes.clear();
            if (c.param)
                appendParam(param, i, bytes);
            else
                appendRepeated(step, i, bytes);
            keep(c);
        }
    };
    steps(downCost_, caps_.cud1, cud_);
    steps(upCost_, caps_.cuu1, cuu_);
    steps(rightCost_, caps_.cuf1, cuf_);
    steps(leftCost_, caps_.cub1, cub_);
    auto absolute = [&](std::vector<StepCost>& table, const ParamCap& cap, int size) {
        table.assign(static_cast<size_t>(size), StepCost{unreachable});
        if (!cap.available()) return;
        for (int i = 0; i < size; ++i) {
            // Absolute costs vary with the position because the number's digits count: the ANSI
            // hpa takes 3 bytes for column 0, 4 for column 8 and 5 for column 9.
            bytes.clear();
            appendParam(cap, i, bytes);
            table[i].cost = static_cast<int>(bytes.size());
            table[i].param = true;
            keep(table[i]);
        }
    };
    absolute(vpaCost_, vpa_, height_);
    absolute(hpaCost_, hpa_, width_);
    // -1 marks a position not yet measured. The table is filled on demand by measuredCup() and
    // starts afresh with each new size; an ANSI cup needs no table.
    cupCost_.assign(cup_.ansi ? 0 : static_cast<size_t>(width_) * height_, -1);
    crLength_ = static_cast<int>(caps_.cr.size());
    // The ANSI cup is three bytes at least; other forms are not measured.
    shortestMotion_ = cup_.ansi ? 3 : 0;
    // A short cuf1 can lower the bound below 3. Where cup is not ANSI the bound is 0 already, and
    // this leaves it there.
    for (const auto* table : {&rightCost_, &hpaCost_})
        for (const StepCost& c : *table)
            shortestMotion_ = std::min(shortestMotion_, c.cost);
}

// Takes the bytes kept by setScreenSize() if it can; `param` matters only for building them again,
// and should be the choice recorded in the table. `n` has to lie within the table.
void TermCodes::appendVertical(bool down, int n, bool param, Bytes& out) const {
    if (appendKept(down ? downCost_[n] : upCost_[n], out)) return;
    if (!param)
        appendRepeated(down ? caps_.cud1 : caps_.cuu1, n, out);
    else
        appendParam(down ? cud_ : cuu_, n, out);
}

void TermCodes::appendHorizontal(bool right, int n, bool param, Bytes& out) const {
    if (appendKept(right ? rightCost_[n] : leftCost_[n], out)) return;
    if (!param)
        appendRepeated(right ? caps_.cuf1 : caps_.cub1, n, out);
    else
        appendParam(right ? cuf_ : cub_, n, out);
}

void TermCodes::appendParam(const ParamCap& cap, int n, Bytes& out) const {
    if (!cap.ansi) {
        out += TermCaps::expand(cap.raw, n);
        return;
    }
    // The ANSI form bypasses terminfo, so the increment that %i stands for is done here for
    // positions; counts go out unchanged.
    int value = cap.oneBased ? n + 1 : n;
    char* end = out.room(16);
    *end++ = '\033';
    *end++ = '[';
    // A parameter of 1 is the ANSI default and is dropped: one cell right is ESC [ C, two are ESC
    // [ 2 C.
    if (value != 1) end = putNumber(value, end);
    *end++ = cap.final;
    out.grown(end);
}

int TermCodes::measuredCup(int x, int y) const {
    int& known = cupCost_[static_cast<size_t>(y) * width_ + x];
    // Expanded once per position and remembered. The row goes first, as cup expects, although the
    // arguments here are column, row.
    if (known < 0) known = static_cast<int>(TermCaps::expand(cup_.raw, y, x).size());
    return known;
}

void TermCodes::appendCup(int x, int y, Bytes& out) const {
    if (!cup_.ansi) {
        out += TermCaps::expand(cup_.raw, y, x);
        return;
    }
    char* end = out.room(32);
    *end++ = '\033';
    *end++ = '[';
    // Parameters equal to 1 are dropped where they can be: the top left corner is ESC [ H and row
    // 4, column 0 is ESC [ 5 H. With a column the row is written even when it is 1.
    if (x == 0) {
        if (y != 0) end = putNumber(y + 1, end);
    } else {
        end = putNumber(y + 1, end);
        *end++ = ';';
        end = putNumber(x + 1, end);
    }
    *end++ = 'H';
    out.grown(end);
}

void TermCodes::appendRepeated(const std::string& s, int n, Bytes& out) const {
    for (int i = 0; i < n; ++i)
        out += s;
}

// Must choose among the forms in the same order as appendInsert(), or the precomputed length would
// not match what is sent. With no insert string the result is 0, which means impossible rather
// than free; canInsert_ tells the two apart.
size_t TermCodes::measureInsert(int n) const {
    if (n == 1 && !caps_.ich1.empty()) return caps_.ich1.size();
    if (ich_.available()) return static_cast<size_t>(paramLength(ich_, n));
    return caps_.ich1.size() * static_cast<size_t>(n);
}

// The counterpart for deleting: its order of choices has to stay that of appendDelete(), and 0
// again means there is no such string.
size_t TermCodes::measureDelete(int n) const {
    if (n == 1 && !caps_.dch1.empty()) return caps_.dch1.size();
    if (dch_.available()) return static_cast<size_t>(paramLength(dch_, n));
    return caps_.dch1.size() * static_cast<size_t>(n);
}

void TermCodes::appendInsert(int n, Bytes& out) const {
    if (n == 1 && !caps_.ich1.empty())
        out += caps_.ich1;
    else if (ich_.available())
        appendParam(ich_, n, out);
    else
        appendRepeated(caps_.ich1, n, out);
}

void TermCodes::appendDelete(int n, Bytes& out) const {
    if (n == 1 && !caps_.dch1.empty())
        out += caps_.dch1;
    else if (dch_.available())
        appendParam(dch_, n, out);
    else
        appendRepeated(caps_.dch1, n, out);
}

// Writes the change from attribute `from` (negative: unknown) to `attr`. True means that the
// alternate character set was switched off along the way, so a caller that tracks it has to note
// that.
bool TermCodes::appendAttr(int from, uint8_t attr, Bytes& out) const {
    const Pen to = pens_[attr];
    bool alternateOff = false;
    if (ansiSgr_) {
        // At most five parts of up to three digits with four separators, 19 bytes, go in here.
        char buf[32];
        int len = 0;
        auto part = [&](int n) {
            if (len > 0) buf[len++] = ';';
            if (n >= 100) buf[len++] = static_cast<char>('0' + n / 100);
            if (n >= 10) buf[len++] = static_cast<char>('0' + n / 10 % 10);
            buf[len++] = static_cast<char>('0' + n % 10);
        };
        Pen was;
        // With an unknown starting attribute, a leading 0 resets everything, and the differences
        // are then taken from a default pen.
        if (from < 0) {
            part(0);
        } else {
            was = pens_[from];
        }
        if (to.bold != was.bold) part(to.bold ? 1 : 22);
        if (to.reverse != was.reverse) part(to.reverse ? 7 : 27);
        // From attribute 0x07 to 0x1E with 16 colours, foreground 11 gives 93 and background 4
        // gives 44, so ESC [ 93 ; 44 m is sent; with eight colours it is 1 ; 33 ; 44.
        if (to.fg != was.fg && to.fg >= 0) part(to.fg < 8 ? 30 + to.fg : 90 + to.fg - 8);
        if (to.bg != was.bg && to.bg >= 0) part(to.bg < 8 ? 40 + to.bg : 100 + to.bg - 8);
        out += "\033[";
        out.append(buf, len);
        out += 'm';
    } else {
        Pen was;
        if (from >= 0) was = pens_[from];
        // Bold and reverse have no separate off string here, so dropping either takes sgr0. That
        // loses the colours as well, hence the empty `was`, which makes them be written again
        // below.
        if (from < 0 || (was.bold && !to.bold) || (was.reverse && !to.reverse)) {
            out += caps_.sgr0;
            alternateOff = sgr0ResetsAlternate_;
            was = Pen{};
        }
        if (to.bold && !was.bold) out += caps_.bold;
        if (to.reverse && !was.reverse) out += caps_.rev;
        if (to.fg >= 0 && to.fg != was.fg) out += TermCaps::expand(caps_.setaf, to.fg);
        if (to.bg >= 0 && to.bg != was.bg) out += TermCaps::expand(caps_.setab, to.bg);
    }
    return alternateOff;
}

// Builds the possible sequences for moving the band and appends the shortest. The scratch buffers
// are members, so calls on one object must not overlap.
void TermCodes::appendScroll(int top, int bottom, int shift, Bytes& out) {
    const int n = std::abs(shift);
    const bool up = shift > 0;
    Bytes& best = scrollBest_;
    Bytes& candidate = scrollCandidate_;
    best.clear();
    candidate.clear();
    auto consider = [&] {
        // Strictly shorter wins, so on a tie the earlier candidate, the scrolling region, is kept.
        if (!candidate.empty() && (best.empty() || candidate.size() < best.size()))
            best.swap(candidate);
        candidate.clear();
    };
    const bool insertLine = !caps_.il1.empty() || il_.available();
    const bool deleteLine = !caps_.dl1.empty() || dl_.available();

    if (!caps_.csr.empty()) {
        // Inside the region: index at its bottom row, reverse index at its
        // top row, or lines deleted or inserted at its top row.
        Bytes& inner = scrollInner_;
        Bytes& option = scrollOption_;
        inner.clear();
        auto innerOption = [&](bool available, int y, auto&& append) {
            if (!available) return;
            option.clear();
            // Each option begins with its own cup, because index and reverse index scroll only
            // from the region's edge rows, and setting the region moves the cursor.
            appendCup(0, y, option);
            append(option);
            if (inner.empty() || option.size() < inner.size()) inner.assign(option);
        };
        if (up) {
            innerOption(!caps_.ind.empty(), bottom,
                        [&](Bytes& s) { appendRepeated(caps_.ind, n, s); });
            innerOption(indn_.available(), bottom, [&](Bytes& s) { appendParam(indn_, n, s); });
            innerOption(deleteLine, top, [&](Bytes& s) { appendLines(caps_.dl1, dl_, n, s); });
        } else {
            innerOption(!caps_.ri.empty(), top, [&](Bytes& s) { appendRepeated(caps_.ri, n, s); });
            innerOption(rin_.available(), top, [&](Bytes& s) { appendParam(rin_, n, s); });
            innerOption(insertLine, top, [&](Bytes& s) { appendLines(caps_.il1, il_, n, s); });
        }
        if (!inner.empty()) {
            // The ANSI form is written without terminfo; its parameters
            // default to the whole screen.
            if (csrAnsi_) {
                // For rows 2 to 9 this gives ESC [ 3 ; 10 r, the inner sequence, then ESC [ r, so
                // the region does not outlast the scroll.
                candidate.clear();
                candidate += "\033[";
                appendNumber(top + 1, candidate);
                candidate += ';';
                appendNumber(bottom + 1, candidate);
                candidate += 'r';
                candidate += inner;
                candidate += "\033[r";
            } else {
                candidate.clear();
                candidate += TermCaps::expand(caps_.csr, top, bottom);
                candidate += inner;
                candidate += TermCaps::expand(caps_.csr, 0, height_ - 1);
            }
            consider();
        }
    }
    // Lines deleted and inserted move the rows below the band for a moment;
    // that is used only where there is no region, or nothing is below.
    if (insertLine && deleteLine && (caps_.csr.empty() || bottom == height_ - 1)) {
        // Rows below the band have to return to their place. Moving rows 3 to 10 up by 2 deletes
        // two lines at row 3, then inserts two at row 9; a band ending on the last row needs just
        // the first half.
        const bool below = bottom < height_ - 1;
        if (up) {
            appendCup(0, top, candidate);
            appendLines(caps_.dl1, dl_, n, candidate);
            if (below) {
                appendCup(0, bottom - n + 1, candidate);
                appendLines(caps_.il1, il_, n, candidate);
            }
        } else {
            // Moving down, the lines at the band's end are deleted first; inserting first would
            // push them out of the band, and the delete would hit other rows.
            if (below) {
                appendCup(0, bottom - n + 1, candidate);
                appendLines(caps_.dl1, dl_, n, candidate);
            }
            appendCup(0, top, candidate);
            appendLines(caps_.il1, il_, n, candidate);
        }
        consider();
    }
    // Holds as long as the caller asks for a direction that canScrollUp_ or canScrollDown_ allows.
    assert(!best.empty());
    out += best;
}

// The single-line string is preferred for one line, then the parameterised form, then repetition;
// one of the two strings has to exist.
void TermCodes::appendLines(const std::string& one, const ParamCap& many, int n, Bytes& out) const {
    if (n == 1 && !one.empty())
        out += one;
    else if (many.available())
        appendParam(many, n, out);
    else
        appendRepeated(one, n, out);
}

} // namespace term

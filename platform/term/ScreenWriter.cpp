#include "platform/term/ScreenWriter.h"

#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"
#include "platform/ui/Glyphs.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace term {

namespace {

// The ANSI colour number of each PC colour (PC: blue 1, green 2, cyan 3,
// red 4, magenta 5, brown 6; ANSI: red 1, green 2, yellow 3, blue 4 ...).
constexpr int8_t ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int unreachable = 1 << 20;

int digits(int n) {
    if (n < 10) return 1;
    if (n < 100) return 2;
    if (n < 1000) return 3;
    int d = 4;
    for (n /= 10000; n > 0; n /= 10)
        ++d;
    return d;
}

// Writes the decimal digits of `n` (at least 0) at `at`; returns the end.
char* putNumber(int n, char* at) {
    if (n < 10) {
        *at++ = static_cast<char>('0' + n);
        return at;
    }
    if (n < 100) {
        at[0] = static_cast<char>('0' + n / 10);
        at[1] = static_cast<char>('0' + n % 10);
        return at + 2;
    }
    char buf[12];
    int len = 0;
    do {
        buf[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0)
        *at++ = buf[--len];
    return at;
}

} // namespace

ScreenWriter::ScreenWriter(const TermCaps& caps, Charset charset) : caps_(caps), charset_(charset) {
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
        ansiSgr_ = TermCaps::expand(caps_.setaf, 1) == "\033[31m" &&
                   TermCaps::expand(caps_.setab, 1) == "\033[41m";
        if (caps_.colors >= 16)
            ansiSgr_ = ansiSgr_ && TermCaps::expand(caps_.setaf, 9) == "\033[91m" &&
                       TermCaps::expand(caps_.setab, 9) == "\033[101m";
    }
    sgr0ResetsAlternate_ =
        !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos;
    canInsert_ = !caps_.ich1.empty() || ich_.available();
    canDelete_ = !caps_.dch1.empty() || dch_.available();
    for (int k = 1; k <= maxShiftCells; ++k) {
        insertLengths_[k] = measureInsert(k);
        deleteLengths_[k] = measureDelete(k);
    }
    buildGlyphs();
    buildPens();
    setupScrolling();
}

ScreenWriter::ParamCap ScreenWriter::makeParamCap(const std::string& raw, const char* ansiForm,
                                                  char final, bool oneBased) {
    ParamCap cap;
    cap.raw = raw;
    cap.ansi = raw == ansiForm;
    cap.final = final;
    cap.oneBased = oneBased;
    return cap;
}

void ScreenWriter::buildGlyphs() {
    // The alternate set's map: VT100 character -> the terminal's character.
    char acsMap[128] = {};
    if (!caps_.smacs.empty() && !caps_.rmacs.empty())
        for (size_t i = 0; i + 1 < caps_.acsc.size(); i += 2) {
            auto from = static_cast<unsigned char>(caps_.acsc[i]);
            if (from < 128) acsMap[from] = caps_.acsc[i + 1];
        }
    for (int b = 0; b < 256; ++b) {
        Glyph& g = glyphs_[b];
        auto byte = static_cast<uint8_t>(b);
        if (charset_ == Charset::Utf8) {
            g.length = static_cast<uint8_t>(host::encodeUtf8(host::cp437ToUnicode(byte), g.bytes));
            continue;
        }
        char acs = host::cp437AcsChar(byte);
        if (acs != 0 && acsMap[static_cast<unsigned char>(acs)] != 0) {
            g.bytes[0] = acsMap[static_cast<unsigned char>(acs)];
            g.alternate = true;
        } else {
            g.bytes[0] = host::cp437AsciiFallback(byte);
        }
        g.length = 1;
    }
    alternateGlyphs_ = std::any_of(std::begin(glyphs_), std::end(glyphs_),
                                   [](const Glyph& g) { return g.alternate; });
}

void ScreenWriter::buildPens() {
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
            p.reverse = (bg != 0 || brightBg) && !caps_.rev.empty();
        }
    }
}

void ScreenWriter::setScreenSize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // The allocator leaves new cells unset; fillCells sets them four at a time.
    shown_.resize(static_cast<size_t>(width_) * height_);
    ui::fillCells(shown_.data(), static_cast<long>(shown_.size()), ui::Cell{});
    shownGlyphs_.assign(static_cast<size_t>(height_), RowGlyphs::NoWide);
    frameGlyphs_.assign(static_cast<size_t>(height_), RowGlyphs::Unknown);
    stale_.assign(static_cast<size_t>(height_), 1);
    sentVersion_.assign(static_cast<size_t>(height_), 0);
    shownHash_.assign(static_cast<size_t>(height_), 0);
    hashKnown_.assign(static_cast<size_t>(height_), 0);
    buildMotionCosts();
    invalidate();
}

void ScreenWriter::buildMotionCosts() {
    const int n = std::max(width_, height_) + 1;
    Bytes bytes;
    auto keep = [&](StepCost& c) {
        c.length = 0;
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
                if (p < c.cost) {
                    c.cost = p;
                    c.param = true;
                }
            }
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
            bytes.clear();
            appendParam(cap, i, bytes);
            table[i].cost = static_cast<int>(bytes.size());
            table[i].param = true;
            keep(table[i]);
        }
    };
    absolute(vpaCost_, vpa_, height_);
    absolute(hpaCost_, hpa_, width_);
    cupCost_.assign(cup_.ansi ? 0 : static_cast<size_t>(width_) * height_, -1);
    crLength_ = static_cast<int>(caps_.cr.size());
    // The ANSI cup is three bytes at least; other forms are not measured.
    shortestMotion_ = cup_.ansi ? 3 : 0;
    for (const auto* table : {&rightCost_, &hpaCost_})
        for (const StepCost& c : *table)
            shortestMotion_ = std::min(shortestMotion_, c.cost);
}

void ScreenWriter::invalidate() {
    std::fill(stale_.begin(), stale_.end(), 1);
    std::fill(sentVersion_.begin(), sentVersion_.end(), 0);
    state_ = State{};
    cursorVisible_ = -1;
    cursorShape_ = -1;
}

std::string ScreenWriter::startSequence() const {
    std::string s;
    if (charset_ == Charset::Ascii && !caps_.smacs.empty() && !caps_.rmacs.empty()) {
        s += caps_.enacs;
        s += caps_.rmacs;
    }
    return s;
}

std::string ScreenWriter::leaveSequence() const {
    std::string s;
    if (charset_ == Charset::Ascii) s += caps_.rmacs;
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
        appendCup(0, height_ - 1, cup);
        s.append(cup.data(), cup.size());
    }
    s += "\r\n";
    return s;
}

int ScreenWriter::leadingSame(const ui::Cell* a, const ui::Cell* b, int n) {
    static_assert(sizeof(ui::Cell) == 4);
    int i = 0;
#if defined(__SSE2__)
    // Eight cells at a time: bit k of a mask is set where byte k of four
    // cells agrees.
    for (; i + 8 <= n; i += 8) {
        const __m128i* p = reinterpret_cast<const __m128i*>(a + i);
        const __m128i* q = reinterpret_cast<const __m128i*>(b + i);
        const unsigned lo = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(p), _mm_loadu_si128(q))));
        const unsigned hi = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(p + 1), _mm_loadu_si128(q + 1))));
        const unsigned same = lo | hi << 16;
        if (same != 0xFFFFFFFFu) return i + std::countr_zero(~same) / 4;
    }
#endif
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

int ScreenWriter::trailingSame(const ui::Cell* a, const ui::Cell* b, int n) {
    int i = n; // cells [i, n) are equal
#if defined(__SSE2__)
    for (; i >= 8; i -= 8) {
        const __m128i* p = reinterpret_cast<const __m128i*>(a + i - 8);
        const __m128i* q = reinterpret_cast<const __m128i*>(b + i - 8);
        const unsigned lo = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(p), _mm_loadu_si128(q))));
        const unsigned hi = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(p + 1), _mm_loadu_si128(q + 1))));
        const unsigned same = lo | hi << 16;
        if (same != 0xFFFFFFFFu) return n - i + std::countl_zero(~same) / 4;
    }
#endif
    while (i > 0 && a[i - 1] == b[i - 1])
        --i;
    return n - i;
}

void ScreenWriter::Bytes::reserve(size_t n) {
    if (n <= capacity_) return;
    const size_t capacity = std::max({n, capacity_ * 2, size_t{256}});
    auto data = std::make_unique<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

void ScreenWriter::flush(const ui::ScreenBuffer& frame, std::string& frameOut) {
    if (width_ <= 0 || height_ <= 0) return;
    Bytes& out = frameBytes_;
    out.clear();
    const int w = std::min(width_, frame.width());
    frameWidth_ = w;
    flushedFrame_ = &frame;
    std::fill(frameGlyphs_.begin(), frameGlyphs_.end(), RowGlyphs::Unknown);
    const int h = std::min(height_, frame.height());
    const bool wantCursor = frame.cursorVisible && frame.cursor.x >= 0 && frame.cursor.x < w &&
                            frame.cursor.y >= 0 && frame.cursor.y < h;
    if (!wantCursor && cursorVisible_ != 0) {
        out += caps_.civis;
        cursorVisible_ = 0;
    }

    std::vector<int>& rows = rows_;
    changedRows(frame, rows, true);
    framesHashed_ = false;
    if (!paintWithScroll(frame, rows, wantCursor, out)) paint(frame, rows, wantCursor, state_, out);

    for (int y : rows) {
        ui::Cell* shown = &shown_[static_cast<size_t>(y) * width_];
        std::memcpy(shown, frame.row(y), sizeof(ui::Cell) * w);
        const RowGlyphs glyphs = frameRowGlyphs(frame, y);
        shownGlyphs_[y] = glyphs;
        if (glyphs == RowGlyphs::WideToo) blankOrphans(shown, y);
        if (w == width_) stale_[y] = 0;
        // The row's hash, where scroll detection measured the frame's row.
        hashKnown_[y] = framesHashed_ && w == width_;
        if (hashKnown_[y]) shownHash_[y] = newHash_[y];
    }
    // Every row the frame covers is on the terminal now.
    for (int y = 0; y < h; ++y)
        sentVersion_[y] = stale_[y] ? 0 : frame.rowVersion(y);

    if (wantCursor) {
        int shape = static_cast<int>(frame.cursorShape);
        bool block = frame.cursorShape == ui::CursorShape::Block;
        if (!caps_.cursorStyle.empty()) {
            if (cursorShape_ != shape) out += TermCaps::expand(caps_.cursorStyle, block ? 2 : 4);
            if (cursorVisible_ != 1) out += caps_.cnorm;
        } else {
            // cnorm shows the cursor in its normal shape; cvvis, where the
            // entry has it, makes it a block (it need not show it).
            if (cursorVisible_ != 1 || (cursorShape_ != shape && !block)) out += caps_.cnorm;
            if (block && (cursorVisible_ != 1 || cursorShape_ != shape)) out += caps_.cvvis;
        }
        cursorVisible_ = 1;
        cursorShape_ = shape;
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
    const uint64_t* sent = sentVersion_.data();
    for (int y = 0; y < h; ++y) {
        if (trustVersions && sent[y] == versions[y]) continue;
        if (stale_[y] || std::memcmp(&shown_[static_cast<size_t>(y) * width_], frame.row(y),
                                     sizeof(ui::Cell) * w) != 0)
            rows.push_back(y);
    }
}

bool ScreenWriter::paint(const ui::ScreenBuffer& frame, std::vector<int>& rows, bool wantCursor,
                         State& st, Bytes& out, size_t limit) {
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
        scratchA_.clear();
        State a = st;
        bool aDone = emitRows(frame, rows, a, scratchA_, limit);
        bool nothingToSave = false;
        if (aDone && wantCursor) {
            const size_t before = scratchA_.size();
            emitCursorMotion(frame, a, scratchA_);
            nothingToSave = scratchA_.size() == before && a.styleChanges == st.styleChanges;
        }
        if (nothingToSave) {
            out += scratchA_;
            st = a;
            return true;
        }
        std::reverse(rows.begin(), rows.end());
        scratchB_.clear();
        State b = st;
        bool bDone = emitRows(frame, rows, b, scratchB_, limit);
        if (bDone && wantCursor) emitCursorMotion(frame, b, scratchB_);
        if (!aDone && !bDone) return false;
        if (bDone && (!aDone || scratchB_.size() < scratchA_.size())) {
            out += scratchB_;
            st = b;
        } else {
            out += scratchA_;
            st = a;
        }
        return true;
    }
    if (!emitRows(frame, rows, st, out, limit)) return false;
    if (wantCursor) emitCursorMotion(frame, st, out);
    return true;
}

bool ScreenWriter::emitRows(const ui::ScreenBuffer& frame, const std::vector<int>& rows, State& st,
                            Bytes& out, size_t limit) {
    const int w = std::min(width_, frame.width());
    const size_t start = out.size();
    for (int y : rows) {
        if (out.size() - start > limit) return false;
        const ui::Cell* row = frame.row(y);
        int first = 0;
        int last = w - 1;
        if (!stale_[y]) {
            const ui::Cell* old = &shown_[static_cast<size_t>(y) * width_];
            first = leadingSame(old, row, w);
            if (first >= w) continue;
            last = w - 1 - trailingSame(old + first + 1, row + first + 1, w - 1 - first);
            // A tail after the last changed cell may have lost its head.
            if (last + 1 < w && row[last + 1].ch == ui::wideTail) ++last;
        }
        emitRow(y, row, first, last, w == width_, st, out);
    }
    return true;
}

void ScreenWriter::emitCursorMotion(const ui::ScreenBuffer& frame, State& st, Bytes& out) {
    moveTo(frame.cursor.x, frame.cursor.y, frame.row(frame.cursor.y), false, st, out);
}

void ScreenWriter::setAttr(uint8_t attr, State& st, Bytes& out) {
    if (st.attr == attr) return;
    if (st.attr >= 0 && pens_[st.attr] == pens_[attr]) {
        st.attr = attr;
        return;
    }
    ++st.styleChanges;
    const Pen to = pens_[attr];
    if (ansiSgr_) {
        char buf[32];
        int len = 0;
        auto part = [&](int n) {
            if (len > 0) buf[len++] = ';';
            if (n >= 100) buf[len++] = static_cast<char>('0' + n / 100);
            if (n >= 10) buf[len++] = static_cast<char>('0' + n / 10 % 10);
            buf[len++] = static_cast<char>('0' + n % 10);
        };
        Pen from;
        if (st.attr < 0) {
            part(0);
        } else {
            from = pens_[st.attr];
        }
        if (to.bold != from.bold) part(to.bold ? 1 : 22);
        if (to.reverse != from.reverse) part(to.reverse ? 7 : 27);
        if (to.fg != from.fg && to.fg >= 0) part(to.fg < 8 ? 30 + to.fg : 90 + to.fg - 8);
        if (to.bg != from.bg && to.bg >= 0) part(to.bg < 8 ? 40 + to.bg : 100 + to.bg - 8);
        out += "\033[";
        out.append(buf, len);
        out += 'm';
    } else {
        Pen from;
        if (st.attr >= 0) from = pens_[st.attr];
        if (st.attr < 0 || (from.bold && !to.bold) || (from.reverse && !to.reverse)) {
            out += caps_.sgr0;
            if (sgr0ResetsAlternate_) st.alternate = false;
            from = Pen{};
        }
        if (to.bold && !from.bold) out += caps_.bold;
        if (to.reverse && !from.reverse) out += caps_.rev;
        if (to.fg >= 0 && to.fg != from.fg) out += TermCaps::expand(caps_.setaf, to.fg);
        if (to.bg >= 0 && to.bg != from.bg) out += TermCaps::expand(caps_.setab, to.bg);
    }
    st.attr = attr;
}

void ScreenWriter::setAlternate(bool on, State& st, Bytes& out) {
    if (st.alternate == on) return;
    ++st.styleChanges;
    out += on ? caps_.smacs : caps_.rmacs;
    st.alternate = on;
}

void ScreenWriter::writeCell(int x, int y, const ui::Cell* row, State& st, Bytes& out) {
    if (x == width_ - 1 && y == height_ - 1 && caps_.autoMargins && !caps_.newlineGlitch) {
        // Writing the bottom-right cell would scroll the screen. Write its
        // glyph one cell to the left and push it into place by inserting
        // the left neighbour in front of it (a wide one: both its cells).
        const int k = x >= 2 && widePairAt(row, x - 2, y) ? 2 : 1;
        if (width_ < 2 || (caps_.ich1.empty() && !ich_.available())) return;
        moveTo(x - k, y, row, true, st, out);
        char bytes[maxGlyphBytes];
        bool alternate = false;
        int length = narrowBytes(row[x], bytes, alternate);
        setAttr(row[x].attr, st, out);
        setAlternate(alternate, st, out);
        out.append(bytes, static_cast<size_t>(length));
        if (!caps_.cub1.empty())
            out += caps_.cub1;
        else
            appendCup(x - k, y, out);
        appendInsert(k, out);
        if (k == 2)
            length = unicodeBytes(row[x - 2].ch, bytes, alternate);
        else
            length = narrowBytes(row[x - 1], bytes, alternate);
        setAttr(row[x - k].attr, st, out);
        setAlternate(alternate, st, out);
        out.append(bytes, static_cast<size_t>(length));
        st.x = x;
        st.y = y;
        st.pendingWrap = false;
        return;
    }
    const ui::Cell& c = row[x];
    if (c.ch >= 256) {
        writeUnicodeCell(x, y, row, st, out);
        return;
    }
    const Glyph& g = glyphs_[c.ch];
    setAttr(c.attr, st, out);
    setAlternate(g.alternate, st, out);
    out.append(g.bytes, g.length);
    advancePast(x, y, st);
}

void ScreenWriter::advancePast(int x, int y, State& st) const {
    st.pendingWrap = false;
    if (x < width_ - 1) {
        st.x = x + 1;
        st.y = y;
    } else if (caps_.autoMargins && caps_.newlineGlitch) {
        st.x = x;
        st.y = y;
        st.pendingWrap = true;
    } else if (caps_.autoMargins) {
        st.x = 0;
        st.y = y + 1;
    } else {
        st.x = -1;
        st.y = -1;
    }
}

bool ScreenWriter::widePairAt(const ui::Cell* row, int x, int y) const {
    // A narrow glyph before a tail is taken as it is: the terminal moves on
    // by the width it knows.
    if (charset_ != Charset::Utf8 || x + 1 >= frameWidth_ || row[x + 1].ch != ui::wideTail ||
        !ui::isUnicodeGlyph(row[x].ch) || cornerKeepsBlank(x, y))
        return false;
    return ui::isWideGlyph(row[x].ch);
}

int ScreenWriter::unicodeBytes(uint32_t g, char* to, bool& alternate) const {
    alternate = false;
    char32_t single;
    const std::u32string_view points = ui::glyphCodePoints(g, single);
    if (points.empty()) {
        to[0] = '?';
        return 1;
    }
    if (charset_ == Charset::Ascii) {
        // The code page 437 glyph that looks the same, where there is one.
        const int byte = host::unicodeToCp437(points[0]);
        if (byte < 0) {
            to[0] = '?';
            return 1;
        }
        const Glyph& same = glyphs_[byte];
        alternate = same.alternate;
        std::memcpy(to, same.bytes, same.length);
        return same.length;
    }
    int n = 0;
    // A zero-width code point alone would join the character to its left
    // on the terminal; it is shown on a blank of its own.
    if (host::charWidth(points[0]) == 0) to[n++] = ' ';
    for (char32_t cp : points) {
        if (n + 4 > maxGlyphBytes) break;
        n += host::encodeUtf8(cp, to + n);
    }
    return n;
}

int ScreenWriter::narrowBytes(const ui::Cell& c, char* to, bool& alternate) const {
    if (c.ch < 256) {
        const Glyph& g = glyphs_[c.ch];
        alternate = g.alternate;
        std::memcpy(to, g.bytes, g.length);
        return g.length;
    }
    alternate = false;
    to[0] = charset_ == Charset::Ascii ? '?' : ' ';
    if (c.ch == ui::wideTail) return 1;
    if (charset_ == Charset::Utf8 && ui::isWideGlyph(c.ch)) return 1;
    return unicodeBytes(c.ch, to, alternate);
}

int ScreenWriter::writeUnicodeCell(int x, int y, const ui::Cell* row, State& st, Bytes& out) {
    const ui::Cell& c = row[x];
    char bytes[maxGlyphBytes];
    bool alternate = false;
    int columns = 1;
    int length;
    if (widePairAt(row, x, y)) {
        length = unicodeBytes(c.ch, bytes, alternate);
        columns = 2;
    } else {
        length = narrowBytes(c, bytes, alternate);
    }
    setAttr(c.attr, st, out);
    setAlternate(alternate, st, out);
    out.append(bytes, static_cast<size_t>(length));
    advancePast(x + columns - 1, y, st);
    return columns;
}

ScreenWriter::RowGlyphs ScreenWriter::rowGlyphs(const ui::Cell* row, int n) {
    // The bits of every cell gathered in one word, sixteen cells at a time
    // where SSE2 is there (then eight).
    static_assert(std::endian::native == std::endian::little,
                  "cells are read as little-endian words");
    int x = 0;
    uint32_t any = 0;
#if defined(__SSE2__)
    const auto* p = reinterpret_cast<const __m128i*>(row);
    __m128i acc = _mm_setzero_si128();
    for (; x + 16 <= n; x += 16, p += 4)
        acc = _mm_or_si128(
            acc, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                              _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3))));
    for (; x + 8 <= n; x += 8, p += 2)
        acc = _mm_or_si128(acc, _mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)));
    acc = _mm_or_si128(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
    acc = _mm_or_si128(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(2, 3, 0, 1)));
    any = static_cast<uint32_t>(_mm_cvtsi128_si32(acc));
#endif
    for (; x < n; ++x) {
        uint32_t u;
        std::memcpy(&u, row + x, 4);
        any |= u;
    }
    // Wide characters and tails are the glyph numbers from wideTail on,
    // which no other glyph number reaches bit 22 or 23 below.
    static_assert(ui::wideTail >> 22 == 1 && ui::clusterGlyphBase < 1u << 22);
    return (any & 0x00C00000u) != 0 ? RowGlyphs::WideToo : RowGlyphs::NoWide;
}

void ScreenWriter::blankOrphans(ui::Cell* row, int y) const {
    // On a terminal without Unicode every cell is shown by itself.
    if (charset_ != Charset::Utf8) return;
    // Those are the cells narrowBytes shows as a blank: a tail, and a wide
    // character, without the other half (what widePairAt pairs), found
    // eight cells at a time. `carried`: the first cell of the group is the
    // tail of a pair that the group before ends with.
    const int n = frameWidth_;
    const int corner = cornerKeepsBlank(width_ - 2, y) ? width_ - 2 : -1;
    unsigned carried = 0;
    for (int base = 0; base < n; base += 8) {
        const int count = std::min(8, n - base);
        const PairCells k = pairCells(row + base, count);
        if ((k.wide | k.tail) == 0) {
            carried = 0;
            continue;
        }
        const bool tailNext = base + 8 < n && row[base + 8].ch == ui::wideTail;
        unsigned heads = k.wide & (k.tail >> 1 | (tailNext ? 0x80u : 0u));
        if (corner >= base && corner < base + 8) heads &= ~(1u << (corner - base));
        const unsigned orphans = (k.wide & ~heads) | (k.tail & ~((heads << 1) | carried));
        for (unsigned m = orphans; m != 0; m &= m - 1)
            row[base + std::countr_zero(m)].ch = ' ';
        carried = heads >> 7;
    }
}

ScreenWriter::PairCells ScreenWriter::pairCells(const ui::Cell* cells, int n) {
    static_assert(ui::wideGlyphBit > ui::wideTail && ui::wideTail >= ui::clusterGlyphBase,
                  "the glyph numbers from wideTail on are the tail and the wide characters");
    PairCells k;
#if defined(__SSE2__)
    if (n == 8) {
        // Four cells at a time; a sign bit per cell gathers each answer.
        // Glyph numbers have 24 bits, so signed comparisons order them.
        const __m128i glyphBits = _mm_set1_epi32(0x00FFFFFF);
        const auto* p = reinterpret_cast<const __m128i*>(cells);
        const __m128i lo = _mm_and_si128(_mm_loadu_si128(p), glyphBits);
        const __m128i hi = _mm_and_si128(_mm_loadu_si128(p + 1), glyphBits);
        auto bits = [](__m128i lanes) {
            return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(lanes)));
        };
        const __m128i beforeTail = _mm_set1_epi32(static_cast<int>(ui::wideTail - 1));
        const unsigned either = bits(_mm_cmpgt_epi32(lo, beforeTail)) |
                                bits(_mm_cmpgt_epi32(hi, beforeTail)) << 4;
        if (either == 0) return k;
        const __m128i tail = _mm_set1_epi32(static_cast<int>(ui::wideTail));
        k.tail = bits(_mm_cmpeq_epi32(lo, tail)) | bits(_mm_cmpeq_epi32(hi, tail)) << 4;
        k.wide = either & ~k.tail;
        return k;
    }
#endif
    for (int x = 0; x < n; ++x) {
        k.tail |= static_cast<unsigned>(cells[x].ch == ui::wideTail) << x;
        k.wide |= static_cast<unsigned>(ui::isWideGlyph(cells[x].ch)) << x;
    }
    return k;
}

void ScreenWriter::moveTo(int x, int y, const ui::Cell* row, bool thenWrite, State& st,
                          Bytes& out) {
    if (st.x == x && st.y == y && !st.pendingWrap) return;
    if (st.y == y && st.x >= 0 && !st.pendingWrap) {
        moveAlongRow(x, y, row, st, out);
        return;
    }
    applyMotion(planMotion(x, y, row, thenWrite, st), x, y, row, st, out);
}

void ScreenWriter::applyMotion(const Motion& m, int x, int y, const ui::Cell* row, State& st,
                               Bytes& out) {
    if (m.absolute) {
        appendCup(x, y, out);
        st.x = x;
        st.y = y;
        st.pendingWrap = false;
        return;
    }
    if (m.fromPendingWrap) {
        // The glyphs written next continue at the start of the next row.
        for (int i = 0; i < x; ++i)
            writeCell(i, y, row, st, out);
        return;
    }
    if (m.carriageReturn) {
        out += caps_.cr;
        st.x = 0;
        st.pendingWrap = false;
    }
    int n = std::abs(y - st.y);
    bool down = y > st.y;
    switch (m.vertical) {
    case Motion::vNone:
        break;
    case Motion::vSteps:
    case Motion::vParam:
        if (!appendKept(down ? downCost_[n] : upCost_[n], out)) {
            if (m.vertical == Motion::vSteps)
                appendRepeated(down ? caps_.cud1 : caps_.cuu1, n, out);
            else
                appendParam(down ? cud_ : cuu_, n, out);
        }
        break;
    case Motion::vAbsolute:
        if (!appendKept(vpaCost_[y], out)) appendParam(vpa_, y, out);
        break;
    }
    st.y = y;
    emitHorizontal(m.horizontal, x, row, st, out);
}

void ScreenWriter::emitHorizontal(Motion::Horizontal how, int x, const ui::Cell* row, State& st,
                                  Bytes& out) {
    const int n = std::abs(x - st.x);
    const bool right = x > st.x;
    switch (how) {
    case Motion::hNone:
        break;
    case Motion::hSteps:
    case Motion::hParam:
        if (!appendKept(right ? rightCost_[n] : leftCost_[n], out)) {
            if (how == Motion::hSteps)
                appendRepeated(right ? caps_.cuf1 : caps_.cub1, n, out);
            else
                appendParam(right ? cuf_ : cub_, n, out);
        }
        break;
    case Motion::hAbsolute:
        if (!appendKept(hpaCost_[x], out)) appendParam(hpa_, x, out);
        break;
    case Motion::hRewrite:
        for (int i = st.x; i < x; ++i)
            writeCell(i, st.y, row, st, out);
        break;
    }
    st.x = x;
}

void ScreenWriter::moveAlongRow(int x, int y, const ui::Cell* row, State& st, Bytes& out) {
    // On the same row with no wrap pending, planMotion's choice is the
    // first of these that is shorter than those before: cup, the motion
    // along the row (or rewriting the cells between, to the right), and a
    // carriage return with the motion from the left margin (to the left).
    int best = cupLength(x, y);
    bool absolute = true, carriageReturn = false;
    Motion::Horizontal how = Motion::hNone;
    auto along = [&](int from, int limit, Motion::Horizontal& kind) {
        kind = Motion::hNone;
        if (from == x) return 0;
        const StepCost& rel = x > from ? rightCost_[x - from] : leftCost_[from - x];
        int cost = rel.cost;
        if (cost < unreachable) kind = rel.param ? Motion::hParam : Motion::hSteps;
        if (hpaCost_[x].cost < cost) {
            cost = hpaCost_[x].cost;
            kind = Motion::hAbsolute;
        }
        const int below = std::min(cost, limit);
        if (x > from && x - from < below && row != nullptr && allowRewrite_) {
            int c = rewriteCost(from, x, y, row, st, below);
            if (c < below) {
                cost = c;
                kind = Motion::hRewrite;
            }
        }
        return cost;
    };
    Motion::Horizontal kind;
    int cost = along(st.x, best, kind);
    if (cost < best) {
        best = cost;
        absolute = false;
        how = kind;
    }
    if (x < st.x && crLength_ > 0 && crLength_ < best) {
        cost = crLength_ + along(0, best - crLength_, kind);
        if (cost < best) {
            absolute = false;
            carriageReturn = true;
            how = kind;
        }
    }
    if (absolute) {
        appendCup(x, y, out);
        st.x = x;
        return;
    }
    if (carriageReturn) {
        out += caps_.cr;
        st.x = 0;
    }
    emitHorizontal(how, x, row, st, out);
}

// The cost functions are inlined into planMotion, their only caller, which
// runs for every motion.
[[gnu::always_inline]] inline int ScreenWriter::verticalCost(int from, int to,
                                                             Motion::Vertical& how) const {
    how = Motion::vNone;
    if (from == to) return 0;
    const StepCost& rel = to > from ? downCost_[to - from] : upCost_[from - to];
    int best = rel.cost;
    if (best < unreachable) how = rel.param ? Motion::vParam : Motion::vSteps;
    if (vpaCost_[to].cost < best) {
        best = vpaCost_[to].cost;
        how = Motion::vAbsolute;
    }
    return best;
}

[[gnu::always_inline]] inline int ScreenWriter::horizontalCost(int from, int to, int y,
                                                               const ui::Cell* row, const State& st,
                                                               Motion::Horizontal& how) const {
    how = Motion::hNone;
    if (from == to) return 0;
    const StepCost& rel = to > from ? rightCost_[to - from] : leftCost_[from - to];
    int best = rel.cost;
    if (best < unreachable) how = rel.param ? Motion::hParam : Motion::hSteps;
    if (hpaCost_[to].cost < best) {
        best = hpaCost_[to].cost;
        how = Motion::hAbsolute;
    }
    // Each cell rewritten costs a byte or more.
    if (to > from && to - from < best && row != nullptr && allowRewrite_) {
        int c = rewriteCost(from, to, y, row, st, best);
        if (c < best) {
            best = c;
            how = Motion::hRewrite;
        }
    }
    return best;
}

ScreenWriter::Motion ScreenWriter::planMotion(int x, int y, const ui::Cell* row, bool thenWrite,
                                              const State& st) const {
    Motion best;
    best.absolute = true;
    best.cost = cupLength(x, y);
    if (st.x < 0 || st.y < 0) return best;
    // The vertical part is the same for the motion from the cursor and for
    // the one from the left margin.
    Motion::Vertical v;
    const int vertical = verticalCost(st.y, y, v);
    Motion::Horizontal hz;
    if (st.pendingWrap) {
        if (thenWrite && row != nullptr && y == st.y + 1 && y < height_) {
            int cost = x == 0 ? 0 : rewriteCost(0, x, y, row, st, best.cost);
            if (cost < best.cost) {
                best = Motion{};
                best.cost = cost;
                best.fromPendingWrap = true;
            }
        }
    } else if (vertical < best.cost) {
        const int cost = vertical + horizontalCost(st.x, x, y, row, st, hz);
        if (cost < best.cost) {
            best = Motion{};
            best.cost = cost;
            best.vertical = v;
            best.horizontal = hz;
        }
    }
    // A carriage return first, then down or up and to the right; rewriting
    // from the margin needs the same attribute as from the cursor.
    if (crLength_ > 0 && (x < st.x || st.pendingWrap) && crLength_ + vertical < best.cost) {
        const int cost = crLength_ + vertical + horizontalCost(0, x, y, row, st, hz);
        if (cost < best.cost) {
            best = Motion{};
            best.cost = cost;
            best.carriageReturn = true;
            best.vertical = v;
            best.horizontal = hz;
        }
    }
    return best;
}

int ScreenWriter::rewriteCost(int from, int to, int y, const ui::Cell* row, const State& st,
                              int limit) const {
    assert(from < to);
    if (st.attr < 0 || !allowRewrite_ || stale_[y]) return unreachable;
    const ui::Cell* old = &shown_[static_cast<size_t>(y) * width_];
    const Pen& pen = pens_[st.attr];
    int cost = 0;
    for (int i = from; i < to; ++i) {
        const ui::Cell& c = row[i];
        // Unicode glyphs are not written again: a wide one covers two cells.
        if (c.ch >= 256) return unreachable;
        const Glyph& g = glyphs_[c.ch];
        if (!(old[i] == c) || (c.attr != st.attr && !(pens_[c.attr] == pen)) ||
            g.alternate != st.alternate)
            return unreachable;
        cost += g.length;
        if (cost >= limit) return unreachable;
    }
    return cost;
}

int ScreenWriter::paramLength(const ParamCap& cap, int n) const {
    if (!cap.ansi) return static_cast<int>(TermCaps::expand(cap.raw, n).size());
    int value = cap.oneBased ? n + 1 : n;
    return value == 1 ? 3 : 3 + digits(value);
}

void ScreenWriter::appendParam(const ParamCap& cap, int n, Bytes& out) const {
    if (!cap.ansi) {
        out += TermCaps::expand(cap.raw, n);
        return;
    }
    int value = cap.oneBased ? n + 1 : n;
    char* end = out.room(16);
    *end++ = '\033';
    *end++ = '[';
    if (value != 1) end = putNumber(value, end);
    *end++ = cap.final;
    out.grown(end);
}

void ScreenWriter::appendNumber(int n, Bytes& out) {
    char* end = out.room(12);
    out.grown(putNumber(n, end));
}

int ScreenWriter::cupLength(int x, int y) const {
    if (!cup_.ansi) {
        int& known = cupCost_[static_cast<size_t>(y) * width_ + x];
        if (known < 0) known = static_cast<int>(TermCaps::expand(cup_.raw, y, x).size());
        return known;
    }
    if (x == 0) return y == 0 ? 3 : 3 + digits(y + 1);
    return 4 + digits(y + 1) + digits(x + 1);
}

void ScreenWriter::appendCup(int x, int y, Bytes& out) const {
    if (!cup_.ansi) {
        out += TermCaps::expand(cup_.raw, y, x);
        return;
    }
    char* end = out.room(32);
    *end++ = '\033';
    *end++ = '[';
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

void ScreenWriter::appendRepeated(const std::string& s, int n, Bytes& out) const {
    for (int i = 0; i < n; ++i)
        out += s;
}

} // namespace term

#include "platform/term/CellLayout.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace term {

int leadingSame(const ui::Cell* a, const ui::Cell* b, int n) {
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

int trailingSame(const ui::Cell* a, const ui::Cell* b, int n) {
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

int differingCells(const ui::Cell* a, const ui::Cell* b, int w) {
    // Compared as 32-bit words, which vectorises.
    unsigned n = 0;
    for (int x = 0; x < w; ++x)
        n += static_cast<unsigned>(cellWord(a[x]) != cellWord(b[x]));
    return static_cast<int>(n);
}

uint64_t rowHash(const ui::Cell* row, int w) {
    // Four lanes of two cells at a time.
    const auto* bytes = reinterpret_cast<const unsigned char*>(row);
    const size_t size = sizeof(ui::Cell) * static_cast<size_t>(w);
    uint64_t a = 0x9e3779b97f4a7c15ull, b = 0xc2b2ae3d27d4eb4full;
    uint64_t c = 0x165667b19e3779f9ull, d = 0x27d4eb2f165667c5ull;
    size_t i = 0;
    // Each word is loaded by itself: copied as one block of 32 bytes, the
    // words went through the stack (19 instructions a block instead of 12).
    auto word = [&](size_t at) {
        uint64_t u;
        std::memcpy(&u, bytes + at, 8);
        return u;
    };
    for (; i + 32 <= size; i += 32) {
        a = (a ^ word(i)) * 0xff51afd7ed558ccdull;
        b = (b ^ word(i + 8)) * 0xc4ceb9fe1a85ec53ull;
        c = (c ^ word(i + 16)) * 0xff51afd7ed558ccdull;
        d = (d ^ word(i + 24)) * 0xc4ceb9fe1a85ec53ull;
    }
    for (; i < size; i += 4) {
        uint32_t u;
        std::memcpy(&u, bytes + i, 4);
        a = (a ^ u) * 0x100000001b3ull;
    }
    uint64_t h =
        (a ^ std::rotl(b, 31) ^ std::rotl(c, 17) ^ std::rotl(d, 47)) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

RowGlyphs rowGlyphs(const ui::Cell* row, int n) {
    // The bits of every cell gathered in one word, sixteen cells at a time
    // where SSE2 is there (then eight).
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
    for (; x < n; ++x)
        any |= cellWord(row[x]);
    return (any & cellLayout::wideOrTailBits) != 0 ? RowGlyphs::WideToo : RowGlyphs::NoWide;
}

PairCells pairCells(const ui::Cell* cells, int n) {
    PairCells k;
#if defined(__SSE2__)
    if (n == 8) {
        // Four cells at a time; a sign bit per cell gathers each answer.
        // Glyph numbers have 24 bits, so signed comparisons order them.
        const __m128i glyphBits = _mm_set1_epi32(static_cast<int>(cellLayout::glyphMask));
        const auto* p = reinterpret_cast<const __m128i*>(cells);
        const __m128i lo = _mm_and_si128(_mm_loadu_si128(p), glyphBits);
        const __m128i hi = _mm_and_si128(_mm_loadu_si128(p + 1), glyphBits);
        auto bits = [](__m128i lanes) {
            return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(lanes)));
        };
        const __m128i beforeTail = _mm_set1_epi32(static_cast<int>(ui::wideTail - 1));
        const unsigned either =
            bits(_mm_cmpgt_epi32(lo, beforeTail)) | bits(_mm_cmpgt_epi32(hi, beforeTail)) << 4;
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

} // namespace term

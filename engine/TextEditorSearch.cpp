// Find, replace and the byte scans behind them.

#include "engine/TextEditor.h"

#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"

#include <cstring>
#include <iterator>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// Folds the ASCII letters a-z to A-Z; every other byte stays.
inline uint8_t fold(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

// Whether the n bytes at `text` match the folded pattern `pat`.
inline bool matchesFolded(const uint8_t* text, const uint8_t* pat, size_t n) {
    for (size_t j = 0; j < n; ++j)
        if (fold(text[j]) != pat[j]) return false;
    return true;
}

} // namespace

uint16_t scanExact(const uint8_t* bytes, uint16_t count, std::string_view pattern) {
    const size_t n = pattern.size();
    if (count == 0 || n == 0 || n > count) return notFound;
    const auto* pat = reinterpret_cast<const uint8_t*>(pattern.data());
    const size_t last = count - n; // the last candidate offset
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen candidates at a time: a candidate needs the pattern's first
    // byte at its offset and the pattern's last byte n - 1 further on; only
    // those are compared in full.
    const __m128i first = _mm_set1_epi8(static_cast<char>(pat[0]));
    const __m128i lastByte = _mm_set1_epi8(static_cast<char>(pat[n - 1]));
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + n - 1));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastByte))));
        while (mask) {
            const size_t k = i + static_cast<size_t>(__builtin_ctz(mask));
            if (n <= 2 || std::memcmp(bytes + k + 1, pat + 1, n - 2) == 0)
                return static_cast<uint16_t>(k);
            mask &= mask - 1;
        }
    }
#endif
    // The rest: find each place of the first byte with a byte scan.
    while (i <= last) {
        const void* hit = std::memchr(bytes + i, pat[0], last - i + 1);
        if (!hit) return notFound;
        i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - bytes);
        if (std::memcmp(bytes + i, pat, n) == 0) return static_cast<uint16_t>(i);
        ++i;
    }
    return notFound;
}

uint16_t scanFolded(const uint8_t* bytes, uint16_t count, std::string_view pattern) {
    const size_t n = pattern.size();
    if (count == 0 || n == 0 || n > count) return notFound;
    uint8_t pat[256];
    if (n > sizeof pat) return notFound; // search texts hold at most 80 bytes
    for (size_t j = 0; j < n; ++j)
        pat[j] = fold(static_cast<uint8_t>(pattern[j]));
    const size_t last = count - n;
    size_t i = 0;
    // The pre-test compares with bit 5 cleared on both sides: it never
    // rejects a true match; the full comparison then applies the folding.
#if defined(__SSE2__)
    const __m128i caseBit = _mm_set1_epi8(static_cast<char>(0xDF));
    const __m128i first = _mm_set1_epi8(static_cast<char>(pat[0] & 0xDF));
    const __m128i lastByte = _mm_set1_epi8(static_cast<char>(pat[n - 1] & 0xDF));
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i a =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), caseBit);
        const __m128i b = _mm_and_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + n - 1)), caseBit);
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastByte))));
        while (mask) {
            const size_t k = i + static_cast<size_t>(__builtin_ctz(mask));
            if (matchesFolded(bytes + k, pat, n)) return static_cast<uint16_t>(k);
            mask &= mask - 1;
        }
    }
#endif
    const uint8_t firstMasked = pat[0] & 0xDF;
    for (; i <= last; ++i) {
        if ((bytes[i] & 0xDF) != firstMasked) continue;
        if (matchesFolded(bytes + i, pat, n)) return static_cast<uint16_t>(i);
    }
    return notFound;
}

std::string_view TextEditor::textBytes(std::string_view s, std::string& storage) const {
    if (kind != TextKind::Bytes || !host::utf8Locale() || !host::isValidUtf8(s)) return s;
    std::string bytes;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t at = 0; at < s.size();) {
        char32_t cp;
        const int len = host::decodeUtf8(p + at, s.size() - at, cp);
        const int b = cp < 0x80 ? static_cast<int>(cp) : host::unicodeToCp437(cp);
        if (b < 0) return s; // a character the byte text cannot hold: the bytes as they are
        bytes.push_back(static_cast<char>(b));
        at += static_cast<size_t>(len);
    }
    storage = std::move(bytes);
    return storage;
}

namespace {

// A code point folded for matching, or a byte that is not part of valid
// UTF-8 (above every code point, so that it matches only itself).
char32_t foldedUnitAt(const uint8_t* p, size_t n, int& length) {
    if (p[0] < 0x80) {
        length = 1;
        return host::foldCase(p[0]);
    }
    char32_t cp;
    length = host::decodeUtf8(p, n, cp);
    if (length == 0) {
        length = 1;
        return 0x110000 + p[0];
    }
    return host::foldCase(cp);
}

} // namespace

uint16_t TextEditor::scanFoldedChars(uint16_t p, std::string_view pattern,
                                     uint16_t& matched) const {
    // The pattern's code points, folded once.
    char32_t pat[256];
    size_t n = 0;
    const auto* pp = reinterpret_cast<const uint8_t*>(pattern.data());
    for (size_t at = 0; at < pattern.size() && n < std::size(pat);) {
        int len;
        pat[n++] = foldedUnitAt(pp + at, pattern.size() - at, len);
        at += static_cast<size_t>(len);
    }
    if (n == 0) return notFound;
    // The text from p on lies in one piece after the gap.
    const uint8_t* text = buffer + gapSize + p;
    const size_t count = length - p;
    // A candidate begins with a byte from 0x80 (a character folds to an
    // ASCII letter now and then) or, for an ASCII first character, with
    // that character in either case.
    const char32_t first = pat[0];
    const int lower = first < 0x80 ? static_cast<int>(first) : -1;
    const int upper = lower >= 'a' && lower <= 'z' ? lower - 32 : lower;
    auto matchAt = [&](size_t x) -> bool {
        size_t y = x;
        for (size_t j = 0; j < n; ++j) {
            if (y >= count) return false;
            int len;
            if (foldedUnitAt(text + y, count - y, len) != pat[j]) return false;
            y += static_cast<size_t>(len);
        }
        // Whole characters only: the match neither begins nor ends inside one.
        if (!isCharBoundary(static_cast<uint16_t>(p + x)) ||
            !isCharBoundary(static_cast<uint16_t>(p + y)))
            return false;
        matched = static_cast<uint16_t>(y - x);
        return true;
    };
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i lo = _mm_set1_epi8(static_cast<char>(lower));
    const __m128i up = _mm_set1_epi8(static_cast<char>(upper));
    for (; x + 16 <= count; x += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + x));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(b));
        if (lower >= 0)
            mask |= static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, lo), _mm_cmpeq_epi8(b, up))));
        while (mask) {
            const size_t k = x + static_cast<size_t>(__builtin_ctz(mask));
            if (matchAt(k)) return static_cast<uint16_t>(k);
            mask &= mask - 1;
        }
    }
#endif
    for (; x < count; ++x) {
        const int b = text[x];
        if ((b >= 0x80 || b == lower || b == upper) && matchAt(x)) return static_cast<uint16_t>(x);
    }
    return notFound;
}

bool TextEditor::search(std::string_view pattern, uint16_t options) {
    std::string converted;
    pattern = textBytes(pattern, converted);
    // The search starts at the cursor whatever is selected and never wraps:
    // the text from the cursor on lies in one piece after the gap.
    uint16_t p = cursor;
    const bool utf8 = kind == TextKind::Utf8;
    const bool folded = !(options & optMatchCase);
    uint16_t n = static_cast<uint16_t>(pattern.size());
    uint16_t m = 0;
    for (;;) {
        const uint8_t* text = buffer + p + gapSize;
        const uint16_t count = length - p;
        uint16_t found;
        if (utf8 && folded)
            found = scanFoldedChars(p, pattern, n);
        else
            found = folded ? scanFolded(text, count, pattern) : scanExact(text, count, pattern);
        if (found == notFound) return false;
        m = p + found;
        // In a UTF-8 text a match is made of whole characters.
        bool accepted = !utf8 || folded || (isCharBoundary(m) && isCharBoundary(m + n));
        if (accepted && (options & optWholeWords)) {
            const bool startsWord = m == 0 || !isWordCharAt(stepBack(m));
            const bool endsWord = m + n == length || !isWordCharAt(m + n);
            accepted = startsWord && endsWord;
        }
        if (accepted) break;
        p = m + 1;
    }
    lockUpdates();
    selectSpan(m, m + n, false);
    keepCursorVisible(!cursorOnScreen());
    unlockUpdates();
    return true;
}

void TextEditor::searchAndReplace() {
    uint16_t answer;
    do {
        answer = ui::cmdCancel;
        if (!search(findText.str(), editorOptions)) {
            // A Replace All ends silently, also when there was no match at all.
            if ((editorOptions & (optReplaceMode | optReplaceAll)) !=
                (optReplaceMode | optReplaceAll))
                EditorDialogHook(dcNotFound, nullptr);
        } else if (editorOptions & optReplaceMode) {
            answer = ui::cmdYes;
            if (editorOptions & optAskBeforeReplace) {
                // The redraw at the end of search() has placed the view's
                // cursor at the end of the match; the question avoids it.
                answer = EditorDialogHook(dcAskReplace,
                                          packScreenPosition(makeGlobal(ui::View::cursor)));
            }
            if (answer == ui::cmdYes) {
                std::string converted;
                const std::string_view bytes = textBytes(replaceText.str(), converted);
                lockUpdates();
                insertBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<uint16_t>(bytes.size()), false);
                keepCursorVisible(false);
                unlockUpdates();
            }
        }
    } while (answer != ui::cmdCancel && (editorOptions & optReplaceAll));
}

void TextEditor::find() {
    FindDialogData data;
    data.findText = findText;
    data.options = editorOptions;
    if (EditorDialogHook(dcFindDialog, &data) == ui::cmdCancel) return;
    findText = data.findText;
    editorOptions = data.options & ~optReplaceMode;
    searchAndReplace();
}

void TextEditor::replace() {
    ReplaceDialogData data;
    data.findText = findText;
    data.replaceText = replaceText;
    data.options = editorOptions;
    if (EditorDialogHook(dcReplaceDialog, &data) == ui::cmdCancel) return;
    findText = data.findText;
    replaceText = data.replaceText;
    editorOptions = data.options | optReplaceMode;
    searchAndReplace();
}

} // namespace engine

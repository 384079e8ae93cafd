// Find, replace and the byte scans behind them.

#include "engine/TextEditor.h"

#include <cstring>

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

bool TextEditor::search(std::string_view pattern, uint16_t options) {
    // The search starts at the cursor whatever is selected and never wraps:
    // the text from the cursor on lies in one piece after the gap.
    uint16_t p = cursor;
    const uint16_t n = static_cast<uint16_t>(pattern.size());
    uint16_t m = 0;
    for (;;) {
        const uint8_t* text = buffer + p + gapSize;
        const uint16_t count = length - p;
        const uint16_t found = (options & optMatchCase) ? scanExact(text, count, pattern)
                                                        : scanFolded(text, count, pattern);
        if (found == notFound) return false;
        m = p + found;
        if (!(options & optWholeWords)) break;
        const bool startsWord = m == 0 || !isWordChar(byteAt(m - 1));
        const bool endsWord = m + n == length || !isWordChar(byteAt(m + n));
        if (startsWord && endsWord) break;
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
                lockUpdates();
                insertBytes(reinterpret_cast<const uint8_t*>(replaceText.text), replaceText.length,
                            false);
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

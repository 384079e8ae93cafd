/*
 * Defines the global search texts and options, and computes the word-character bitmap from
 * character ranges instead of a handwritten table.
 */
#include "engine/SearchSettings.h"

#include <algorithm>
#include <cstring>

namespace engine {

void SearchText::assign(std::string_view s) {
    // Clamping comes before the narrowing cast: 300 bytes give 80, where casting first would give
    // 44.
    length = static_cast<uint8_t>(std::min<size_t>(s.size(), maxLength));
    std::memcpy(text, s.data(), length);
}

SearchText findText;
SearchText replaceText;
uint16_t editorOptions = initialEditorOptions;

namespace {
constexpr CharacterSet makeWordCharacters() {
    CharacterSet set{};
    for (int c = 0; c < 256; ++c) {
        bool word =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        // The underscore, 95, sets bit 7 of byte 11.
        if (word) set.bits[c >> 3] = static_cast<uint8_t>(set.bits[c >> 3] | (1u << (c & 7)));
    }
    return set;
}
} // namespace

const CharacterSet wordCharacters = makeWordCharacters();

} // namespace engine

#pragma once
// The program-wide search settings and the word-character set, shared by
// every editor for the life of the program.

#include <cstdint>
#include <string_view>

namespace engine {

// A search or replacement text: a length byte and up to 80 characters, the
// layout the Find and Replace dialogs exchange.
struct SearchText {
    static constexpr uint8_t maxLength = 80;
    uint8_t length = 0;
    char text[maxLength] = {};

    // The characters as a view.
    std::string_view str() const { return {text, length}; }
    // Takes `s`, cut to 80 characters.
    void assign(std::string_view s);
    bool operator==(const SearchText& o) const { return str() == o.str(); }
};

// Bits of editorOptions.
enum : uint16_t {
    optMatchCase = 0x0001,        // letter case is significant
    optWholeWords = 0x0002,       // a match must be a whole word
    optAskBeforeReplace = 0x0004, // ask before each replacement
    optReplaceAll = 0x0008,       // after a match, go on with the next one
    optReplaceMode = 0x0010,      // the search replaces (set by Replace, cleared by Find)
    optKeepBackup = 0x0100,       // keep a .BAK of the previous version when saving
};

// What Find, Replace and Search Again look for; initially empty.
extern SearchText findText;
// What Replace puts in place of each match; initially empty.
extern SearchText replaceText;
// The option bits above; initially optAskBeforeReplace | optKeepBackup.
extern uint16_t editorOptions;
inline constexpr uint16_t initialEditorOptions = 0x0104;

// A set of byte values, one bit each (32 bytes).
struct CharacterSet {
    uint8_t bits[32];
    bool contains(uint8_t c) const { return bits[c >> 3] & (1u << (c & 7)); }
};

// The word characters: 0-9, A-Z, a-z and the underscore. Every other byte,
// 128 to 255 included, separates words.
extern const CharacterSet wordCharacters;

} // namespace engine

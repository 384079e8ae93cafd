#pragma once
// Reading the characters of a text kept in a gap buffer.
//
// Contract: a TextReader is a view of a block laid out as the editor keeps
// it (the text before the gap at buffer[0 .. cursor), the gap of gapSize
// bytes, the rest of the text after it), made for one read and dropped
// after it; any edit or move of the gap makes it stale. Positions are
// logical offsets 0 .. length that ignore the gap.
//
// Invariants it relies on:
//   - cursor <= length, and the block holds cursor + gapSize + (length -
//     cursor) bytes;
//   - a character begins at every ASCII byte and none of its bytes after
//     the first is ASCII;
//   - reading one character looks at no more than gapReach bytes past its
//     end (the next code point, to learn whether it joins): a character
//     read in one piece that ends closer than that to the gap may have been
//     cut short by it, and only such a one is read again across the gap.

#include "platform/host/Unicode.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// The longest UTF-8 sequence of one code point, in bytes.
inline constexpr size_t longestUtf8Sequence = 4;
// How close to the gap the end of a character read in one piece must come
// for the gap to matter: reading it looked at one code point past its end.
inline constexpr size_t gapReach = longestUtf8Sequence;
static_assert(gapReach >= longestUtf8Sequence,
              "a code point looked at past a character must fit inside the reach");

class TextReader {
public:
    // A view of the text of `length` bytes in `buffer` whose gap of
    // `gapSize` bytes begins at `cursor`.
    TextReader(const uint8_t* buffer, uint16_t cursor, uint16_t gapSize, uint16_t length)
        : buffer_(buffer), cursor_(cursor), gapSize_(gapSize), length_(length) {}

    // Whether a character read in one piece of `inPiece` bytes, taking
    // `bytes` of them, ends close enough to the piece's end to have been cut
    // short by a gap there.
    static bool nearGap(size_t inPiece, size_t bytes) { return inPiece - bytes < gapReach; }

    // The text byte at p (p < length).
    uint8_t byteAt(uint16_t p) const {
        return buffer_[p < cursor_ ? p : static_cast<size_t>(p) + gapSize_];
    }

    // The character of a UTF-8 text at p (p < length), read across the gap.
    // With `where`, *where is set to its bytes in one piece: in the block,
    // or in `spill` when the gap divides them.
    host::Utf8Char charAt(uint16_t p, const uint8_t** where = nullptr,
                          std::string* spill = nullptr) const {
        // The bytes from p on lie in one piece up to the gap or the end of
        // the text.
        const bool beforeGap = p < cursor_;
        const uint8_t* at = buffer_ + (beforeGap ? 0 : gapSize_) + p;
        const size_t inPiece = (beforeGap ? cursor_ : length_) - p;
        const host::Utf8Char c = host::nextUtf8Char(at, inPiece);
        if (beforeGap && nearGap(inPiece, c.bytes) && !gapStartsCharacter())
            return charAcrossGap(p, where, spill);
        if (where) *where = at;
        return c;
    }

    // The character of a UTF-8 text at p (p < cursor) that the gap may
    // divide, read whole; `where` and `spill` as for charAt().
    host::Utf8Char charAcrossGap(uint16_t p, const uint8_t** where, std::string* spill) const;
    // The same, with the glyph that shows it (a blank for one wider than
    // two columns, which is drawn as its parts).
    host::Utf8Char charAcrossGap(uint16_t p, uint32_t& glyph) const;
    // Whether the gap lies between two characters for certain: what follows
    // it starts a character whatever precedes it.
    bool gapStartsCharacter() const;
    // The length of the character of a UTF-8 text that ends at p (p > 0),
    // the text read as if it ended at p.
    uint16_t prevCharLength(uint16_t p) const;

private:
    const uint8_t* buffer_;
    uint16_t cursor_;
    uint16_t gapSize_;
    uint16_t length_;
};

} // namespace engine

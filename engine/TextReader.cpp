// The gap-aware reads of the characters of a text.

#include "engine/TextReader.h"

#include "platform/ui/Glyphs.h"

#include <algorithm>
#include <cstring>

namespace engine {

bool TextReader::gapStartsCharacter() const {
    if (cursor_ >= length_) return true;
    const uint8_t* after = buffer_ + cursor_ + gapSize_;
    if (after[0] < 0x80) return true;
    // A continuation byte may belong to a sequence begun before the gap, a
    // zero-width code point to the character before it; a lead byte that
    // starts no valid sequence, or a character with a width, starts one.
    if (after[0] < 0xC0) return false;
    // Whether the code point after the gap joins the one before it: the
    // bytes around the gap in one piece answer, one code point on each side.
    uint8_t around[2 * gapReach];
    const size_t before = std::min<size_t>(cursor_, gapReach);
    const size_t behind = std::min<size_t>(length_ - cursor_, gapReach);
    std::memcpy(around, buffer_ + cursor_ - before, before);
    std::memcpy(around + before, after, behind);
    return host::beginsCharacter(around, before + behind, before);
}

host::Utf8Char TextReader::charAcrossGap(uint16_t p, const uint8_t** where,
                                         std::string* spill) const {
    // The character reaches the gap and may go on after it: read it from a
    // copy of its bytes in one piece. Bytes after its first are never
    // ASCII, so the copy ends at the first ASCII byte after the gap.
    std::string local;
    std::string& bytes = spill ? *spill : local;
    bytes.assign(reinterpret_cast<const char*>(buffer_ + p), cursor_ - p);
    for (uint16_t q = cursor_; q < length_ && buffer_[q + gapSize_] >= 0x80; ++q)
        bytes.push_back(static_cast<char>(buffer_[q + gapSize_]));
    const auto* copy = reinterpret_cast<const uint8_t*>(bytes.data());
    if (where) *where = copy;
    return host::nextUtf8Char(copy, bytes.size());
}

host::Utf8Char TextReader::charAcrossGap(uint16_t p, uint32_t& glyph) const {
    std::string spill;
    const uint8_t* at = nullptr;
    const host::Utf8Char c = charAcrossGap(p, &at, &spill);
    glyph = c.width <= 2 ? ui::glyphOfChar(at, c) : ' ';
    return c;
}

uint16_t TextReader::prevCharLength(uint16_t p) const {
    if (p <= cursor_) return static_cast<uint16_t>(host::prevUtf8CharLength(buffer_, p));
    if (gapStartsCharacter())
        return static_cast<uint16_t>(
            host::prevUtf8CharLength(buffer_ + cursor_ + gapSize_, p - cursor_));
    // The character may have begun before the gap: read the bytes from the
    // last ASCII byte before it (where a character always begins) in one
    // piece.
    uint16_t from = cursor_;
    while (from > 0 && buffer_[from - 1] >= 0x80)
        --from;
    if (from > 0) --from;
    std::string bytes(reinterpret_cast<const char*>(buffer_ + from), cursor_ - from);
    bytes.append(reinterpret_cast<const char*>(buffer_ + cursor_ + gapSize_), p - cursor_);
    return static_cast<uint16_t>(
        host::prevUtf8CharLength(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace engine

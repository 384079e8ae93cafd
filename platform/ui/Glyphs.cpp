// The cluster table and the mapping of characters to glyphs.

#include "platform/ui/Glyphs.h"

#include <string>
#include <unordered_map>
#include <utf8proc.h>
#include <vector>

namespace ui {

namespace {
struct ClusterTable {
    std::vector<std::u32string> clusters;
    std::unordered_map<std::u32string, uint32_t> index;
};

ClusterTable& table() {
    static ClusterTable t;
    return t;
}
} // namespace

uint32_t glyphOfCluster(const uint8_t* p, const host::Utf8Char& c) {
    const size_t baseLength = c.base < 0x80 ? 1 : c.base < 0x800 ? 2 : c.base < 0x10000 ? 3 : 4;
    char32_t cp;
    int len = static_cast<int>(baseLength);
    const uint32_t baseGlyph = glyphOfCodePoint(c.base, c.width);
    std::u32string cluster(
        1, baseGlyph < unicodeGlyphBase ? c.base : (baseGlyph & ~wideGlyphBit) - unicodeGlyphBase);
    for (size_t at = static_cast<size_t>(len); at < c.bytes; at += static_cast<size_t>(len)) {
        len = host::decodeUtf8(p + at, c.bytes - at, cp);
        if (len == 0) break;
        cluster.push_back(cp);
    }
    ClusterTable& t = table();
    auto found = t.index.find(cluster);
    if (found != t.index.end()) return found->second;
    if (clusterGlyphBase + t.clusters.size() >= wideTail) return baseGlyph;
    // The cluster is as wide as its base.
    const uint32_t g =
        (clusterGlyphBase + static_cast<uint32_t>(t.clusters.size())) | (baseGlyph & wideGlyphBit);
    t.clusters.push_back(cluster);
    t.index.emplace(std::move(cluster), g);
    return g;
}

std::u32string_view glyphCodePoints(uint32_t g, char32_t& single) {
    g &= ~wideGlyphBit;
    if (g >= clusterGlyphBase) {
        const ClusterTable& t = table();
        const size_t i = g - clusterGlyphBase;
        if (i < t.clusters.size()) return t.clusters[i];
        return {};
    }
    single = g - unicodeGlyphBase;
    return {&single, 1};
}

void mendWideEdgesSlow(Cell* row, int width, int x1, int x2) {
    // A tail first in the write lost its head, which was not written; a
    // wide character before the write lost its tail to it.
    if (row[x1].ch == wideTail) row[x1].ch = ' ';
    if (x1 > 0 && isWideGlyph(row[x1 - 1].ch)) row[x1 - 1].ch = ' ';
    // Likewise a wide character last in the write, and a tail after it.
    if (isWideGlyph(row[x2 - 1].ch)) row[x2 - 1].ch = ' ';
    if (x2 < width && row[x2].ch == wideTail) row[x2].ch = ' ';
}

} // namespace ui

// The cluster table and the mapping of characters to glyphs.

#include "platform/ui/Glyphs.h"

#include <algorithm>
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

namespace {
// The glyph of the code points `cluster`, `wide` or not, from the table.
uint32_t clusterGlyph(std::u32string& cluster, bool wide, uint32_t fallback) {
    // The table tells the two widths of one cluster apart by a last code
    // point beyond Unicode, which glyphCodePoints leaves out.
    cluster.push_back(wide ? 0x110002 : 0x110001);
    ClusterTable& t = table();
    auto found = t.index.find(cluster);
    if (found != t.index.end()) return found->second;
    if (clusterGlyphBase + t.clusters.size() >= wideTail) return fallback;
    const uint32_t g =
        (clusterGlyphBase + static_cast<uint32_t>(t.clusters.size())) | (wide ? wideGlyphBit : 0);
    t.clusters.push_back(cluster);
    t.index.emplace(std::move(cluster), g);
    return g;
}

// The code points of the bytes p[from, to), the first through the glyph
// that shows it (a code point a terminal must not receive is U+FFFD).
std::u32string codePointsOf(const uint8_t* p, size_t from, size_t to) {
    std::u32string cluster;
    for (size_t at = from; at < to;) {
        char32_t cp;
        const int len = host::decodeUtf8(p + at, to - at, cp);
        if (len == 0) break;
        if (cluster.empty() && !host::isShownCodePoint(cp)) cp = 0xFFFD;
        cluster.push_back(cp);
        at += static_cast<size_t>(len);
    }
    // A joiner at the end joins nothing on the screen, but a terminal
    // would join whatever it writes next to the character (tmux does, even
    // after a cursor motion): it is left out.
    while (cluster.size() > 1 && cluster.back() == 0x200D)
        cluster.pop_back();
    return cluster;
}
} // namespace

uint32_t glyphOfCluster(const uint8_t* p, const host::Utf8Char& c) {
    std::u32string cluster = codePointsOf(p, 0, c.bytes);
    const bool wide = c.width == 2;
    const uint32_t fallback = glyphOfCodePoint(c.base, wide ? 2 : 1);
    if (cluster.size() <= 1) return fallback;
    return clusterGlyph(cluster, wide, fallback);
}

void widePartGlyphs(const uint8_t* p, const host::Utf8Char& c, std::vector<uint32_t>& out) {
    out.clear();
    // Each part: a code point with a width and the zero-width code points
    // after it (the first code point starts one whatever its width).
    size_t from = 0;
    int partWidth = 0;
    auto endPart = [&](size_t to) {
        if (to == from) return;
        std::u32string cluster = codePointsOf(p, from, to);
        const int w = std::clamp(partWidth, 1, 2);
        const uint32_t single = glyphOfCodePoint(cluster[0], w);
        out.push_back(cluster.size() == 1 ? single : clusterGlyph(cluster, w == 2, single));
        if (w == 2) out.push_back(wideTail);
    };
    for (size_t at = 0; at < c.bytes;) {
        char32_t cp;
        const int len = host::decodeUtf8(p + at, c.bytes - at, cp);
        if (len == 0) break;
        const int w = host::charWidth(cp);
        if (at > 0 && w > 0) {
            endPart(at);
            from = at;
        }
        if (at == 0 || w > 0) partWidth = w;
        at += static_cast<size_t>(len);
    }
    endPart(c.bytes);
    // The parts make up the character's width (they do, as it is their
    // sum); should they not, the cells still do.
    out.resize(c.width, wideTail);
}

std::u32string_view glyphCodePoints(uint32_t g, char32_t& single) {
    g &= ~wideGlyphBit;
    if (g >= clusterGlyphBase) {
        const ClusterTable& t = table();
        const size_t i = g - clusterGlyphBase;
        // Without the width mark at its end.
        if (i < t.clusters.size())
            return std::u32string_view(t.clusters[i]).substr(0, t.clusters[i].size() - 1);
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

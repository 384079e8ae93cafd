/*
 * Turns captured terminal text into rows of styled cells and answers questions about them. One
 * pass over the text keeps a running style, which each SGR sequence changes and each character
 * copies into its cell. Lookups by position go through a bounds check that yields null or an empty
 * glyph outside the picture, so the searches for text and frames can probe any position. Columns
 * count characters, not bytes.
 */
#include "StyledScreen.h"

#include <cstdlib>

namespace {

// The number of bytes of the UTF-8 character that starts with `lead`.
size_t utf8Length(unsigned char lead) {
    // The high bits of the lead byte give the length: "╔" starts with 0xE2, and 0xE2 & 0xF0 is
    // 0xE0, so it has 3 bytes. A byte that cannot lead a character counts as 1, so a scan always
    // moves on.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Applies one SGR sequence's parameters to `style`, as a terminal does.
void applySgr(const std::vector<int>& params, StyledScreen::Style& style) {
    // A sequence without parameters, ESC [ m, is a full reset like parameter 0.
    if (params.empty()) {
        style = {};
        return;
    }
    // Parameters take effect from left to right: "0;1;31" first resets, then sets bold, then red.
    for (size_t i = 0; i < params.size(); ++i) {
        int p = params[i];
        if (p == 0) {
            style = {};
        } else if (p >= 1 && p <= 9) {
            // Attribute p is kept in bit p, so bold (1) is the value 2 and underline (4) the value
            // 16.
            style.attributes |= 1u << p;
        } else if (p >= 21 && p <= 29) {
            // 22 ends both bold and faint; the others end their own attribute.
            if (p == 22)
                style.attributes &= ~((1u << 1) | (1u << 2));
            else
                style.attributes &= ~(1u << (p - 20));
        } else if (p >= 30 && p <= 37) {
            style.foreground = p - 30;
        } else if (p >= 90 && p <= 97) {
            // The bright colours follow the eight normal ones: 91 becomes 9.
            style.foreground = p - 90 + 8;
        } else if (p >= 40 && p <= 47) {
            style.background = p - 40;
        } else if (p >= 100 && p <= 107) {
            style.background = p - 100 + 8;
        } else if (p == 39) {
            style.foreground = -1;
        } else if (p == 49) {
            style.background = -1;
        } else if (p == 38 || p == 48) {
            // Extended colours take further parameters: 5 and an index, or 2 and red, green, blue.
            // If they are cut short the colour falls back to the default.
            int colour = -1;
            if (i + 2 < params.size() && params[i + 1] == 5) {
                colour = params[i + 2];
                // Steps over the parameters used, or the index in "38;5;1" would be read again as
                // bold.
                i += 2;
            } else if (i + 4 < params.size() && params[i + 1] == 2) {
                // The offset of 256 keeps direct colours apart from the indexed ones: 0,0,5
                // becomes 261, not index 5.
                colour = 256 + (params[i + 2] << 16 | params[i + 3] << 8 | params[i + 4]);
                i += 4;
            }
            (p == 38 ? style.foreground : style.background) = colour;
        }
    }
}

} // namespace

StyledScreen StyledScreen::parse(const std::string& text) {
    StyledScreen screen;
    // Lives outside the rows, because a style stays in force across line ends until a sequence
    // changes it.
    Style style;
    std::vector<Cell> row;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            screen.rows_.push_back(std::move(row));
            row.clear();
            ++i;
        } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            // A control sequence: parameters, then one final byte.
            size_t end = i + 2;
            // Digits and separators lie below 0x40, so the first byte from 0x40 to 0x7E ends the
            // sequence. If none comes, end reaches the end of the text and the outer loop stops.
            while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E))
                ++end;
            // Sequences with another final byte are skipped and leave the style alone.
            if (end < text.size() && text[end] == 'm') {
                std::vector<int> params;
                std::string body = text.substr(i + 2, end - i - 2);
                size_t start = 0;
                while (!body.empty()) {
                    size_t semi = body.find_first_of(";:", start);
                    // An empty field counts as 0, as atoi gives for an empty string: "1;" yields 1
                    // and 0. For the last field semi is npos, and substr stops at the end of the
                    // body.
                    params.push_back(std::atoi(body.substr(start, semi - start).c_str()));
                    if (semi == std::string::npos) break;
                    start = semi + 1;
                }
                applySgr(params, style);
            }
            i = end + 1;
        } else if (c == 0x1B) {
            // Any other escape (a character set switch, say) names no cell.
            i += 2;
        } else {
            size_t n = utf8Length(c);
            row.push_back({text.substr(i, n), style});
            i += n;
        }
    }
    // Keeps a last line that has no line end; after a final line end there is no extra row.
    if (!row.empty()) screen.rows_.push_back(std::move(row));
    return screen;
}

int StyledScreen::width(int row) const {
    // A row outside the picture has width 0, which lets cell() reject bad rows with its column
    // check alone.
    if (row < 0 || row >= height()) return 0;
    return static_cast<int>(rows_[static_cast<size_t>(row)].size());
}

// The pointer leads into the screen's own rows, so it must not outlive the screen.
const StyledScreen::Cell* StyledScreen::cell(int column, int row) const {
    if (column < 0 || column >= width(row)) return nullptr;
    return &rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

std::string StyledScreen::glyph(int column, int row) const {
    const Cell* c = cell(column, row);
    return c ? c->glyph : std::string();
}

// Takes the row first, while cell() and glyph() take the column first. A count reaching past the
// row is cut at its end.
std::string StyledScreen::text(int row, int column, int count) const {
    std::string result;
    int end = count < 0 ? width(row) : column + count;
    for (int x = column; x < end && x < width(row); ++x)
        result += glyph(x, row);
    return result;
}

int StyledScreen::find(int row, const std::string& needle, int from) const {
    // Compare glyph by glyph so that the answer is a column, not a byte offset.
    std::vector<std::string> wanted;
    for (size_t i = 0; i < needle.size();) {
        size_t n = utf8Length(static_cast<unsigned char>(needle[i]));
        wanted.push_back(needle.substr(i, n));
        i += n;
    }
    int w = width(row);
    // Starts only where the whole needle still fits. In the row "║ab" the needle "ab" is found at
    // 1, though its byte offset is 3.
    for (int x = from < 0 ? 0 : from; x + static_cast<int>(wanted.size()) <= w; ++x) {
        bool match = true;
        for (size_t k = 0; k < wanted.size() && match; ++k)
            match = glyph(x + static_cast<int>(k), row) == wanted[k];
        if (match) return x;
    }
    return -1;
}

bool StyledScreen::sameStyle(int c1, int r1, int c2, int r2) const {
    const Cell* a = cell(c1, r1);
    const Cell* b = cell(c2, r2);
    // Two missing cells do not count as alike.
    return a && b && a->style == b->style;
}

// Looks from the top for a row with the title, then from there left for the nearest "╔", right for
// "╗", and down the left edge for "╚". In "╔═ Log ═╗" the title is found at 2, left is 0 and right
// is 8. A row where a corner is missing, such as plain text holding the title, is passed over.
StyledScreen::Rect StyledScreen::frame(const std::string& title) const {
    for (int row = 0; row < height(); ++row) {
        int at = find(row, " " + title + " ");
        if (at < 0) continue;
        Rect r;
        r.top = row;
        for (int x = at; x >= 0 && r.left < 0; --x)
            if (glyph(x, row) == "╔") r.left = x;
        r.right = find(row, "╗", at);
        for (int y = row + 1; y < height() && r.bottom < 0 && r.left >= 0; ++y)
            if (glyph(r.left, y) == "╚") r.bottom = y;
        if (r.left >= 0 && r.right >= 0 && r.bottom >= 0) return r;
    }
    return {};
}

std::ostream& operator<<(std::ostream& out, const StyledScreen::Rect& r) {
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

#include "VtModel.h"

#include <algorithm>

namespace termtest {

VtModel::VtModel(int width, int height, bool newlineGlitch)
    : width_(width), height_(height), newlineGlitch_(newlineGlitch),
      cells_(static_cast<size_t>(width) * height) {}

void VtModel::fail(const std::string& what) {
    if (error_.empty()) error_ = what;
}

void VtModel::put(char32_t ch) {
    if (pendingWrap_) {
        pendingWrap_ = false;
        x_ = 0;
        if (y_ == height_ - 1) {
            fail("scrolled by auto-wrap");
            return;
        }
        ++y_;
    }
    Cell c = pen_;
    c.ch = ch;
    c.alternate = shiftOut_ || g0Graphics_;
    cells_[static_cast<size_t>(y_) * width_ + x_] = c;
    if (x_ < width_ - 1) {
        ++x_;
    } else if (newlineGlitch_) {
        pendingWrap_ = true;
    } else {
        // Without the glitch the cursor wraps at once.
        x_ = 0;
        if (y_ == height_ - 1)
            fail("scrolled by auto-wrap");
        else
            ++y_;
    }
}

void VtModel::feed(const std::string& bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B) {
            if (i + 1 >= n) {
                fail("lone ESC");
                return;
            }
            const char k = bytes[i + 1];
            if (k == '(' || k == ')') {
                // Character set designation: G0 as DEC graphics or ASCII.
                if (k == '(' && i + 2 < n) g0Graphics_ = bytes[i + 2] == '0';
                i += 3;
                continue;
            }
            if (k == 'M') {
                // Reverse index: up one row (a scroll at the top).
                pendingWrap_ = false;
                if (y_ == 0)
                    fail("scrolled by reverse index");
                else
                    --y_;
                i += 2;
                continue;
            }
            if (k != '[') {
                fail(std::string("ESC ") + k);
                return;
            }
            size_t j = i + 2;
            char prefix = 0;
            if (j < n && bytes[j] >= 0x3C && bytes[j] <= 0x3F) prefix = bytes[j++];
            std::vector<int> params;
            int value = -1;
            bool any = false;
            while (j < n && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
                any = true;
                if (bytes[j] == ';') {
                    params.push_back(value);
                    value = -1;
                } else {
                    value = (value < 0 ? 0 : value) * 10 + (bytes[j] - '0');
                }
                ++j;
            }
            if (any) params.push_back(value);
            char intermediate = 0;
            if (j < n && bytes[j] >= 0x20 && bytes[j] <= 0x2F) intermediate = bytes[j++];
            if (j >= n) {
                fail("incomplete CSI");
                return;
            }
            csi(prefix, params, intermediate, bytes[j]);
            i = j + 1;
            continue;
        }
        if (c == '\r') {
            x_ = 0;
            pendingWrap_ = false;
        } else if (c == '\n') {
            pendingWrap_ = false;
            if (y_ == height_ - 1)
                fail("scrolled by LF");
            else
                ++y_;
        } else if (c == '\b') {
            pendingWrap_ = false;
            if (x_ > 0) --x_;
        } else if (c == 0x0E) {
            shiftOut_ = true;
        } else if (c == 0x0F) {
            shiftOut_ = false;
        } else if (c < 0x20 || c == 0x7F) {
            fail("control byte " + std::to_string(c));
        } else if (c < 0x80) {
            put(c);
        } else {
            int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            for (int k = 1; k < len && i + k < n; ++k)
                cp = cp << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            put(cp);
            i += len;
            continue;
        }
        ++i;
    }
}

void VtModel::csi(char prefix, const std::vector<int>& params, char intermediate, char final) {
    auto p = [&](size_t k, int def) {
        return k < params.size() && params[k] > 0 ? params[k] : def;
    };
    if (prefix == '?') {
        for (int m : params)
            if (m == 25) cursorVisible_ = final == 'h';
        return;
    }
    if (intermediate == ' ' && final == 'q') {
        cursorStyle_ = p(0, 0);
        return;
    }
    if (prefix == 0 && intermediate == 0 && (final == 'h' || final == 'l')) return; // modes
    if (prefix != 0 || intermediate != 0) {
        fail(std::string("CSI with ") + (prefix ? prefix : intermediate));
        return;
    }
    const bool moves = final != 'm' && final != '@' && final != 'P';
    if (moves) pendingWrap_ = false;
    switch (final) {
    case 'H':
        y_ = std::min(p(0, 1), height_) - 1;
        x_ = std::min(p(1, 1), width_) - 1;
        break;
    case 'A':
        y_ = std::max(0, y_ - p(0, 1));
        break;
    case 'B':
        y_ = std::min(height_ - 1, y_ + p(0, 1));
        break;
    case 'C':
        x_ = std::min(width_ - 1, x_ + p(0, 1));
        break;
    case 'D':
        x_ = std::max(0, x_ - p(0, 1));
        break;
    case 'G':
        x_ = std::min(p(0, 1), width_) - 1;
        break;
    case 'd':
        y_ = std::min(p(0, 1), height_) - 1;
        break;
    case '@': {
        pendingWrap_ = false;
        int k = std::min(p(0, 1), width_ - x_);
        Cell* row = &cells_[static_cast<size_t>(y_) * width_];
        std::move_backward(row + x_, row + width_ - k, row + width_);
        std::fill(row + x_, row + x_ + k, Cell{});
        break;
    }
    case 'P': {
        pendingWrap_ = false;
        int k = std::min(p(0, 1), width_ - x_);
        Cell* row = &cells_[static_cast<size_t>(y_) * width_];
        std::move(row + x_ + k, row + width_, row + x_);
        std::fill(row + width_ - k, row + width_, Cell{});
        break;
    }
    case 'm': {
        std::vector<int> ps = params.empty() ? std::vector<int>{0} : params;
        for (int v : ps) {
            if (v <= 0)
                pen_ = Cell{};
            else if (v == 1)
                pen_.bold = true;
            else if (v == 22)
                pen_.bold = false;
            else if (v == 7)
                pen_.reverse = true;
            else if (v == 27)
                pen_.reverse = false;
            else if (v >= 30 && v <= 37)
                pen_.fg = v - 30;
            else if (v == 39)
                pen_.fg = -1;
            else if (v >= 40 && v <= 47)
                pen_.bg = v - 40;
            else if (v == 49)
                pen_.bg = -1;
            else if (v >= 90 && v <= 97)
                pen_.fg = v - 90 + 8;
            else if (v >= 100 && v <= 107)
                pen_.bg = v - 100 + 8;
            else
                fail("SGR " + std::to_string(v));
        }
        break;
    }
    default:
        fail(std::string("CSI ") + final);
    }
}

} // namespace termtest

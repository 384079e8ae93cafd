// Benchmarks of the terminal layer under TERM=xterm-256color in a UTF-8
// locale: comparing an unchanged 200 x 60 frame, the bytes one typed key
// costs on an editor screen, the bytes and time of a window that scrolls by
// one line and of one whose text moves sideways by a column, a full 80 x 25
// repaint, and decoding input.
//
// The typed key: an 80 x 25 editor screen (menu bar, a framed window with
// text, a scroll bar on the right frame column, a position indicator
// " 12:31 " on the bottom frame row in the frame's attribute, the status
// line); a character typed in the middle of a text line moves the rest of
// the line right by one, one digit of the indicator changes, and the cursor
// moves one right. The same key on a screen of UTF-8 text lines shows what
// Unicode rows cost.

#include "platform/term/InputDecoder.h"
#include "platform/term/ScreenWriter.h"
#include "platform/ui/Glyphs.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

term::TermCaps xtermCaps() {
    term::TermCaps caps;
    std::string why;
    if (!term::TermCaps::load("xterm-256color", caps, why)) std::abort();
    return caps;
}

void putText(ui::ScreenBuffer& f, int x, int y, const std::string& s, uint8_t attr) {
    for (size_t i = 0; i < s.size() && x + static_cast<int>(i) < f.width(); ++i)
        f.at(x + static_cast<int>(i), y) = ui::Cell{static_cast<uint8_t>(s[i]), attr};
}

ui::ScreenBuffer editorScreen(int w, int h) {
    ui::ScreenBuffer f(w, h);
    for (int x = 0; x < w; ++x) {
        f.at(x, 0) = {' ', 0x70};
        f.at(x, h - 1) = {' ', 0x70};
    }
    putText(f, 1, 0, " File  Edit  Search  Window", 0x70);
    putText(f, 1, h - 1, "F2 Save  F3 Open  Alt-X Exit", 0x70);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 0; x < w; ++x)
            f.at(x, y) = {' ', 0x1E};
    for (int x = 1; x < w - 1; ++x) {
        f.at(x, 1) = {0xCD, 0x1F};
        f.at(x, h - 2) = {0xCD, 0x1F};
    }
    f.at(0, 1) = {0xC9, 0x1F};
    f.at(w - 1, 1) = {0xBB, 0x1F};
    f.at(0, h - 2) = {0xC8, 0x1F};
    f.at(w - 1, h - 2) = {0xBC, 0x1F};
    for (int y = 2; y < h - 2; ++y) {
        f.at(0, y) = {0xBA, 0x1F};
        f.at(w - 1, y) = {0xB1, 0x31};
    }
    static const char* lines[] = {
        "The quick brown fox jumps over the lazy dog, then naps.",
        "Pack my box with five dozen liquor jugs before noon today.",
        "How vexingly quick daft zebras jump across the field!",
        "Sphinx of black quartz, judge my vow and keep it well.",
    };
    for (int y = 2; y < h - 3; ++y)
        putText(f, 1, y, lines[y % 4], 0x1E);
    putText(f, 3, h - 2, " 12:31 ", 0x1F);
    f.cursor = {31, h / 2};
    f.cursorVisible = true;
    return f;
}

// Types `ch` at the cursor; cells up to `lastColumn` move right by one.
void typeAt(ui::ScreenBuffer& f, uint8_t ch, int lastColumn) {
    const int y = f.cursor.y;
    for (int x = lastColumn; x > f.cursor.x; --x)
        f.at(x, y) = f.at(x - 1, y);
    f.at(f.cursor.x, y) = {ch, 0x1E};
    f.cursor.x += 1;
    ui::Cell& digit = f.at(8, f.height() - 2);
    digit.ch = digit.ch == '9' ? '0' : static_cast<uint8_t>(digit.ch + 1);
}

void BM_UnchangedFrame200x60(benchmark::State& state) {
    term::ScreenWriter w(xtermCaps(), term::Charset::Utf8);
    w.setScreenSize(200, 60);
    ui::ScreenBuffer f = editorScreen(200, 60);
    std::string out;
    w.flush(f, out);
    for (auto _ : state) {
        out.clear();
        w.flush(f, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_UnchangedFrame200x60);

// Ten keys typed into one line, then the line starts again (outside the
// measurement); the counters are over the measured keys. Cases: 0, in the
// middle of a line of the framed window (the right frame column stays);
// 1, the same with the rest of the screen row moving (the literal case);
// 2, at the end of a line.
void BM_TypedKeyBytes(benchmark::State& state) {
    const int variant = static_cast<int>(state.range(0));
    term::ScreenWriter w(xtermCaps(), term::Charset::Utf8);
    w.setScreenSize(80, 25);
    ui::ScreenBuffer base = editorScreen(80, 25);
    if (variant == 2) base.cursor.x = 57;
    const int lastColumn = variant == 1 ? 79 : 78;
    ui::ScreenBuffer f = base;
    std::string out;
    w.flush(f, out);
    size_t bytes = 0, keys = 0, minBytes = ~size_t{0}, maxBytes = 0;
    int typed = 0;
    for (auto _ : state) {
        if (typed == 10) {
            state.PauseTiming();
            f = base;
            out.clear();
            w.flush(f, out);
            typed = 0;
            state.ResumeTiming();
        }
        typeAt(f, static_cast<uint8_t>('a' + typed), lastColumn);
        out.clear();
        w.flush(f, out);
        // The first key after a reset also leaves the reset's attribute.
        if (typed > 0) {
            bytes += out.size();
            ++keys;
            minBytes = std::min(minBytes, out.size());
            maxBytes = std::max(maxBytes, out.size());
        }
        ++typed;
    }
    state.counters["bytes_per_key"] = keys ? static_cast<double>(bytes) / keys : 0;
    state.counters["min_bytes"] = static_cast<double>(minBytes);
    state.counters["max_bytes"] = static_cast<double>(maxBytes);
}
BENCHMARK(BM_TypedKeyBytes)->Arg(0)->Arg(1)->Arg(2);

// The typed key of BM_TypedKeyBytes (case 0) on a screen whose text lines
// are UTF-8: Latin with accents, Greek, CJK (wide) and emoji (wide).
void putUtf8(ui::ScreenBuffer& f, int x, int y, std::string_view s, uint8_t attr) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t at = 0; at < s.size() && x < f.width() - 1;) {
        const host::Utf8Char c = host::nextUtf8Char(p + at, s.size() - at);
        if (c.width == 2 && x + 2 > f.width() - 1) break;
        ui::Cell cell;
        cell.ch = ui::glyphOfChar(p + at, c);
        cell.attr = attr;
        f.at(x++, y) = cell;
        if (c.width == 2) f.at(x++, y) = {ui::wideTail, attr};
        at += c.bytes;
    }
}

void BM_TypedKeyBytesUtf8(benchmark::State& state) {
    term::ScreenWriter w(xtermCaps(), term::Charset::Utf8);
    w.setScreenSize(80, 25);
    ui::ScreenBuffer base = editorScreen(80, 25);
    static const char* lines[] = {
        "Grüße aus Köln: Straße, Bäcker, Öl und Übermut für alle.",
        "Ελληνικά γράμματα: αβγδε ζηθικ λμνξο πρστυ φχψω, τέλος.",
        "中文文本：天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。",
        "Emoji 😀 🎉 👍 ☕ 🚀 mixed with text 🌍 and more 🙂 here.",
    };
    for (int y = 2; y < 22; ++y) {
        for (int x = 1; x < 79; ++x)
            base.at(x, y) = {' ', 0x1E};
        putUtf8(base, 1, y, lines[y % 4], 0x1E);
    }
    ui::ScreenBuffer f = base;
    std::string out;
    w.flush(f, out);
    size_t bytes = 0, keys = 0;
    int typed = 0;
    for (auto _ : state) {
        if (typed == 10) {
            state.PauseTiming();
            f = base;
            out.clear();
            w.flush(f, out);
            typed = 0;
            state.ResumeTiming();
        }
        typeAt(f, static_cast<uint8_t>('a' + typed), 78);
        // A wide character pushed to the frame column loses its tail.
        if (f.at(78, f.cursor.y).ch != ui::wideTail && ui::isWideGlyph(f.at(77, f.cursor.y).ch))
            f.at(77, f.cursor.y).ch = ' ';
        if (f.at(78, f.cursor.y).ch != ' ' && ui::isWideGlyph(f.at(78, f.cursor.y).ch))
            f.at(78, f.cursor.y).ch = ' ';
        out.clear();
        w.flush(f, out);
        if (typed > 0) {
            bytes += out.size();
            ++keys;
        }
        ++typed;
    }
    state.counters["bytes_per_key"] = keys ? static_cast<double>(bytes) / keys : 0;
}
BENCHMARK(BM_TypedKeyBytesUtf8);

// The text rows of the editor screen's window showing the text from line
// `first` on, with the scroll bar's thumb and the position indicator.
void showLines(ui::ScreenBuffer& f, int first) {
    static const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
    const int w = f.width(), h = f.height();
    for (int y = 2; y < h - 2; ++y) {
        const int n = first + y - 2;
        std::string s = std::to_string(n) + ":";
        for (int i = 0; i < n % 11 + 2; ++i)
            s += std::string(" ") + words[(n + i) % 6];
        for (int x = 1; x < w - 1; ++x)
            f.at(x, y) = {' ', 0x1F};
        putText(f, 1, y, s.substr(0, static_cast<size_t>(w - 2)), 0x1F);
        if (y > 2 && y < h - 3) f.at(w - 1, y) = {0xB1, 0x31};
    }
    f.at(w - 1, 3 + first / 20 % (h - 6)) = {0xFE, 0x31};
    std::string position = " ";
    position += std::to_string(first + 10);
    position += ":1 ÍÍ";
    putText(f, 3, h - 2, position, 0x1F);
}

// The window scrolls by one line per flush (Down at the window's bottom);
// argument: the screen's width (the height is 25 or 60).
void BM_ScrolledLine(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = w > 80 ? 60 : 25;
    term::ScreenWriter writer(xtermCaps(), term::Charset::Utf8);
    writer.setScreenSize(w, h);
    ui::ScreenBuffer f = editorScreen(w, h);
    int first = 1;
    showLines(f, first);
    std::string out;
    writer.flush(f, out);
    size_t bytes = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        showLines(f, ++first);
        state.ResumeTiming();
        out.clear();
        writer.flush(f, out);
        bytes += out.size();
        ++frames;
    }
    state.counters["bytes_per_line"] = frames ? static_cast<double>(bytes) / frames : 0;
}
BENCHMARK(BM_ScrolledLine)->Arg(80)->Arg(200);

// The window's text moves left by one column per flush, as when typing past
// the window's right edge: every text row is shifted by deleting a character
// at its start and opening one before the scroll bar. Some lines are blank,
// some end before the window's edge.
void BM_TextMovedSideways(benchmark::State& state) {
    static const char* lines[] = {
        "  The GNU General Public License is a free, copyleft license for software and other "
        "kinds of works, and so on to the end of a long line.",
        "  The licenses for most software and other practical works are designed to take away "
        "your freedom to share and change the works.",
        "",
        "Preamble",
    };
    auto frameAt = [](int column) {
        ui::ScreenBuffer f = editorScreen(80, 25);
        for (int y = 2; y < 22; ++y) {
            for (int x = 1; x < 79; ++x)
                f.at(x, y) = {' ', 0x1E};
            const std::string line = lines[y % 4];
            if (static_cast<int>(line.size()) > column)
                putText(f, 1, y, line.substr(static_cast<size_t>(column), 78), 0x1E);
        }
        f.cursor = {78, 12};
        return f;
    };
    term::ScreenWriter w(xtermCaps(), term::Charset::Utf8);
    w.setScreenSize(80, 25);
    std::vector<ui::ScreenBuffer> frames;
    for (int column = 0; column < 32; ++column)
        frames.push_back(frameAt(column));
    std::string out;
    w.flush(frames[0], out);
    size_t bytes = 0, flushed = 0, next = 1;
    for (auto _ : state) {
        if (next == frames.size()) {
            state.PauseTiming();
            w.invalidate();
            out.clear();
            w.flush(frames[0], out);
            next = 1;
            state.ResumeTiming();
        }
        out.clear();
        w.flush(frames[next++], out);
        bytes += out.size();
        ++flushed;
    }
    state.counters["bytes_per_frame"] = flushed ? static_cast<double>(bytes) / flushed : 0;
}
BENCHMARK(BM_TextMovedSideways);

void BM_FullRepaint80x25(benchmark::State& state) {
    term::ScreenWriter w(xtermCaps(), term::Charset::Utf8);
    w.setScreenSize(80, 25);
    ui::ScreenBuffer f = editorScreen(80, 25);
    std::string out;
    for (auto _ : state) {
        w.invalidate();
        out.clear();
        w.flush(f, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FullRepaint80x25);

void BM_DecodeKeys(benchmark::State& state) {
    term::InputDecoder d;
    const std::string input = "Hello, world\r\033[A\033[1;5D\033OP\033[15;2~\033x\xc3\xbc"
                              "\033[<0;10;5M\033[<0;10;5m\033[3~\x11"
                              "f";
    ui::Event ev;
    int64_t now = 0;
    for (auto _ : state) {
        d.feed(input, ++now);
        while (d.next(ev))
            benchmark::DoNotOptimize(ev.keyDown.keyCode);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_DecodeKeys);

} // namespace

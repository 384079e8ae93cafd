// Benchmarks of the editor engine:
//  - typing 65,000 characters, one key event each, into an editor on the
//    virtual screen, each keystroke with its update and drawing (the median
//    cost per keystroke is reported as the counter median_us);
//  - scanExact and scanFolded over a 65,520-byte text whose only match is at
//    its end, next to glibc's memmem on the same bytes, and the editor's
//    search() over the same text;
//  - replace all (no asking) of "a" by "bb" for 10,000 and 20,000 matches;
//  - typing and moving in UTF-8 texts (in a UTF-8 locale): the same ASCII
//    prose, and lines of Latin, Greek, CJK and emoji, next to the same keys
//    in a byte text.

#include "engine/TextEditor.h"
#include "platform/host/Cp437.h"
#include "platform/host/Unicode.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using engine::TextEditor;

// An editor whose block follows the file editor's policy: 4096-byte steps,
// 65520 at most.
class SteppedEditor : public TextEditor {
public:
    explicit SteppedEditor(const ui::Rect& r)
        : TextEditor(r, nullptr, nullptr, nullptr, 0, DeferBufferSetup{}) {
        setUpBuffer();
    }
    void allocateBuffer() override { allocateBlock(4096); }
    bool resizeBuffer(uint16_t n) override {
        uint32_t size = n == 0 ? 4096 : n > 61440 ? 65520 : (uint32_t(n) + 4095) / 4096 * 4096;
        return resizeBlock(static_cast<uint16_t>(size));
    }
    void load(const std::string& text) {
        resetText(0);
        resizeBuffer(static_cast<uint16_t>(text.size()));
        std::memcpy(buffer + capacity - text.size(), text.data(), text.size());
        resetText(static_cast<uint16_t>(text.size()));
    }
};

class WindowStandIn : public ui::Group {
public:
    using ui::Group::Group;
    std::string_view getPalette() const override { return ui::blueWindowPalette(); }
};

// An 80 x 25 virtual screen with one editor window of 78 x 23 text cells.
struct Desk {
    ui::ScriptedBackend screen{80, 25};
    ui::Program program{screen};
    WindowStandIn* window = new WindowStandIn(ui::Rect(0, 0, 80, 25));
    SteppedEditor* ed = new SteppedEditor(ui::Rect(1, 1, 79, 24));
    Desk() {
        window->options |= ui::ofSelectable;
        program.insert(window);
        window->insert(ed);
        window->setState(ui::sfActive, true);
    }
};

// Prose-like bytes: words of a small vocabulary, line breaks now and then.
std::string prose(size_t n, bool mixedCase) {
    static const char* words[] = {"the",    "editor", "keeps", "its", "text", "in",
                                  "one",    "block",  "and",   "a",   "gap",  "at",
                                  "cursor", "Lines",  "end",   "CR"};
    std::string s;
    uint32_t x = 12345;
    size_t column = 0;
    while (s.size() < n) {
        x = x * 1103515245 + 12345;
        std::string w = words[(x >> 16) % 16];
        if (mixedCase && ((x >> 8) & 1)) w[0] = static_cast<char>(toupper(w[0]));
        s += w;
        column += w.size();
        if (column > 60) {
            s += "\r\n";
            column = 0;
        } else {
            s += ' ';
            ++column;
        }
    }
    s.resize(n);
    return s;
}

// The keys to type: prose whose line breaks are Enter presses. 65,000 key
// events give at most 65,520 bytes, since each Enter inserts two.
std::vector<uint16_t> typingKeys() {
    std::vector<uint16_t> keys;
    size_t bytes = 0, column = 0;
    const std::string text = prose(70000, true);
    for (char c : text) {
        if (keys.size() == 65000) break;
        if (c == '\n') continue;
        if (c == '\r') {
            // Long lines keep the byte count within the limit.
            if (column < 110) continue;
            keys.push_back(ui::kbEnter);
            bytes += 2;
            column = 0;
            continue;
        }
        keys.push_back(ui::keyCodeOfChar(static_cast<uint8_t>(c)));
        ++bytes;
        ++column;
    }
    if (bytes > engine::maxBufferSize) std::abort();
    return keys;
}

void BM_TypingKeystroke(benchmark::State& state) {
    const std::vector<uint16_t> keys = typingKeys();
    std::vector<double> perKey;
    perKey.reserve(keys.size());
    for (auto _ : state) {
        state.PauseTiming();
        Desk desk;
        perKey.clear();
        state.ResumeTiming();
        for (uint16_t k : keys) {
            auto t0 = std::chrono::steady_clock::now();
            ui::Event ev = ui::Event::key(k);
            desk.program.handleEvent(ev);
            auto t1 = std::chrono::steady_clock::now();
            perKey.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        state.PauseTiming();
        if (desk.ed->length < 65000) state.SkipWithError("the text did not grow as typed");
        std::nth_element(perKey.begin(), perKey.begin() + perKey.size() / 2, perKey.end());
        state.counters["median_us"] = perKey[perKey.size() / 2];
        std::nth_element(perKey.begin(), perKey.begin() + perKey.size() * 99 / 100, perKey.end());
        state.counters["p99_us"] = perKey[perKey.size() * 99 / 100];
        state.ResumeTiming();
    }
    state.counters["keys"] = static_cast<double>(keys.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_TypingKeystroke)->Unit(benchmark::kMillisecond)->Iterations(5);

// 65,520 bytes with the only occurrence of the pattern at the end.
const std::string& haystack(bool mixedCase) {
    static std::string exact, folded;
    std::string& s = mixedCase ? folded : exact;
    if (s.empty()) {
        const std::string needle = mixedCase ? "Gap Buffer Cursor" : "gap buffer cursor";
        s = prose(engine::maxBufferSize - needle.size(), mixedCase) + needle;
    }
    return s;
}

void BM_ScanExact(benchmark::State& state) {
    const std::string& h = haystack(false);
    const auto* bytes = reinterpret_cast<const uint8_t*>(h.data());
    for (auto _ : state) {
        uint16_t at =
            engine::scanExact(bytes, static_cast<uint16_t>(h.size()), "gap buffer cursor");
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.size()));
}
BENCHMARK(BM_ScanExact);

void BM_MemmemExact(benchmark::State& state) {
    const std::string& h = haystack(false);
    for (auto _ : state) {
        const void* at = memmem(h.data(), h.size(), "gap buffer cursor", 17);
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.size()));
}
BENCHMARK(BM_MemmemExact);

void BM_ScanFolded(benchmark::State& state) {
    const std::string& h = haystack(true);
    const auto* bytes = reinterpret_cast<const uint8_t*>(h.data());
    for (auto _ : state) {
        uint16_t at =
            engine::scanFolded(bytes, static_cast<uint16_t>(h.size()), "gap buffer cursor");
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.size()));
}
BENCHMARK(BM_ScanFolded);

// memmem on the same mixed-case bytes, looking for the exact spelling: the
// speed a case-sensitive library search reaches on that text.
void BM_MemmemOnFoldedText(benchmark::State& state) {
    const std::string& h = haystack(true);
    for (auto _ : state) {
        const void* at = memmem(h.data(), h.size(), "Gap Buffer Cursor", 17);
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.size()));
}
BENCHMARK(BM_MemmemOnFoldedText);

// The editor's search from offset 0: the scan behind the gap, then the
// selection and the redraw. The gap goes back to 0 outside the timing.
void BM_EditorSearch(benchmark::State& state) {
    Desk desk;
    const bool folded = state.range(0) != 0;
    desk.ed->load(haystack(folded));
    for (auto _ : state) {
        bool found = desk.ed->search("gap buffer cursor", folded ? 0 : engine::optMatchCase);
        benchmark::DoNotOptimize(found);
        state.PauseTiming();
        desk.ed->moveCursor(0, 0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(engine::maxBufferSize));
}
BENCHMARK(BM_EditorSearch)->Arg(0)->Arg(1);

// A text with `matches` letters a among other letters, in lines of 40.
std::string replaceText(int matches) {
    std::string s;
    int column = 0;
    for (int i = 0; i < matches; ++i) {
        s += 'a';
        s += "xyz"[i % 3];
        column += 2;
        if (column >= 40) {
            s += "\r\n";
            column = 0;
        }
    }
    return s;
}

void BM_ReplaceAll(benchmark::State& state) {
    const int matches = static_cast<int>(state.range(0));
    const std::string text = replaceText(matches);
    Desk desk;
    for (auto _ : state) {
        state.PauseTiming();
        desk.ed->load(text);
        engine::findText.assign("a");
        engine::replaceText.assign("bb");
        engine::editorOptions =
            engine::optReplaceMode | engine::optReplaceAll | engine::optMatchCase;
        state.ResumeTiming();
        desk.ed->searchAndReplace();
        state.PauseTiming();
        if (desk.ed->length != text.size() + matches)
            state.SkipWithError("not every a was replaced");
        state.ResumeTiming();
    }
    state.counters["matches"] = matches;
}
BENCHMARK(BM_ReplaceAll)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// --- UTF-8 texts -----------------------------------------------------------

// Sets whether the locale counts as UTF-8 for one benchmark.
struct LocaleScope {
    bool previous = host::utf8Locale();
    explicit LocaleScope(bool on) { host::setUtf8Locale(on); }
    ~LocaleScope() { host::setUtf8Locale(previous); }
};

// A typed character as the input decoder delivers it: its code page 437
// byte where it has one, else kbUnicodeChar, and the character.
ui::Event typedEvent(char32_t cp) {
    if (cp == '\r') return ui::Event::key(ui::kbEnter);
    const int b = cp < 0x80 ? static_cast<int>(cp) : host::unicodeToCp437(cp);
    ui::Event ev = ui::Event::key(b >= 0 ? ui::keyCodeOfChar(static_cast<uint8_t>(b))
                                         : static_cast<uint16_t>(ui::kbUnicodeChar));
    ev.keyDown.text = cp;
    return ev;
}

// The characters of `utf8` as key events, as many as fit into the block
// (each Enter inserts CR LF).
std::vector<ui::Event> typedEvents(const std::string& utf8) {
    std::vector<ui::Event> events;
    size_t bytes = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    for (size_t at = 0; at < utf8.size();) {
        char32_t cp;
        const int len = host::decodeUtf8(p + at, utf8.size() - at, cp);
        at += static_cast<size_t>(len);
        if (cp == '\n') continue;
        const size_t add = cp == '\r' ? 2 : static_cast<size_t>(len);
        if (bytes + add > 65000) break;
        bytes += add;
        events.push_back(typedEvent(cp));
    }
    return events;
}

// Lines of Latin with accents, Greek, CJK and emoji, about 60 columns each.
std::string mixedScripts(size_t n) {
    static const char* words[] = {
        "caf\xC3\xA9",
        "na\xC3\xAFve",
        "M\xC3\xBCller",
        "stra\xC3\x9F"
        "e",
        "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",
        "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1",
        "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",
        "\xE4\xB8\xAD\xE6\x96\x87",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
        "\xE6\xBC\xA2\xE5\xAD\x97",
        "\xF0\x9F\x98\x80",
        "\xF0\x9F\x9A\x80\xF0\x9F\x8C\x8D",
        "text",
        "the",
        "editor",
        "gap",
    };
    std::string s;
    uint32_t x = 12345;
    size_t column = 0;
    while (s.size() < n) {
        x = x * 1103515245 + 12345;
        const std::string w = words[(x >> 16) % std::size(words)];
        s += w;
        column += w.size();
        if (column > 90) {
            s += "\r\n";
            column = 0;
        } else {
            s += ' ';
            ++column;
        }
    }
    return s;
}

// The same prose as BM_TypingKeystroke, each character also carrying its
// code point, in a byte text (0), as a UTF-8 text (1), and lines of mixed
// scripts as a UTF-8 text (2).
void BM_TypingUtf8(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    LocaleScope locale(kind != 0);
    std::string source = kind == 2 ? mixedScripts(90000) : prose(70000, true);
    // Long lines, as BM_TypingKeystroke types them.
    std::string text;
    size_t column = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\n') continue;
        if (source[i] == '\r') {
            if (kind != 2 && column < 110) continue;
            column = 0;
        }
        text += source[i];
        ++column;
    }
    const std::vector<ui::Event> events = typedEvents(text);
    std::vector<double> perKey;
    perKey.reserve(events.size());
    for (auto _ : state) {
        state.PauseTiming();
        Desk desk;
        perKey.clear();
        state.ResumeTiming();
        for (const ui::Event& e : events) {
            auto t0 = std::chrono::steady_clock::now();
            ui::Event ev = e;
            desk.program.handleEvent(ev);
            auto t1 = std::chrono::steady_clock::now();
            perKey.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        state.PauseTiming();
        if (desk.ed->length < 60000) state.SkipWithError("the text did not grow as typed");
        std::nth_element(perKey.begin(), perKey.begin() + perKey.size() / 2, perKey.end());
        state.counters["median_us"] = perKey[perKey.size() / 2];
        state.ResumeTiming();
    }
    state.counters["keys"] = static_cast<double>(events.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events.size()));
}
BENCHMARK(BM_TypingUtf8)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

// Moving through a loaded text with drawing: Down to the end, then a run of
// Right, Left, Ctrl-Right and End/Home on each line, back up with Up. The
// kinds of text as for BM_TypingUtf8.
void BM_MovingUtf8(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    LocaleScope locale(kind != 0);
    const std::string text = kind == 2 ? mixedScripts(60000) : prose(60000, true);
    std::vector<uint16_t> keys;
    for (int line = 0; line < 600; ++line) {
        keys.push_back(ui::kbDown);
        for (int i = 0; i < 12; ++i)
            keys.push_back(ui::kbRight);
        keys.push_back(ui::kbCtrlRight);
        keys.push_back(ui::kbCtrlRight);
        for (int i = 0; i < 6; ++i)
            keys.push_back(ui::kbLeft);
        keys.push_back(ui::kbEnd);
        keys.push_back(ui::kbHome);
    }
    for (int line = 0; line < 600; ++line)
        keys.push_back(ui::kbUp);
    std::vector<double> perKey;
    perKey.reserve(keys.size());
    for (auto _ : state) {
        state.PauseTiming();
        Desk desk;
        desk.ed->load(text);
        perKey.clear();
        state.ResumeTiming();
        for (uint16_t k : keys) {
            auto t0 = std::chrono::steady_clock::now();
            ui::Event ev = ui::Event::key(k);
            desk.program.handleEvent(ev);
            auto t1 = std::chrono::steady_clock::now();
            perKey.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        state.PauseTiming();
        if (desk.ed->cursor != 0) state.SkipWithError("the moves did not come back");
        std::nth_element(perKey.begin(), perKey.begin() + perKey.size() / 2, perKey.end());
        state.counters["median_us"] = perKey[perKey.size() / 2];
        state.ResumeTiming();
    }
    state.counters["keys"] = static_cast<double>(keys.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_MovingUtf8)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

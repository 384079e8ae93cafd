// What Fenrox reads: the lines of the source file, the typed answers and
// the first field of an answer.
//
// Line reading: the input is the file, read through a buffer only a little
// larger than the longest line, so that every refill and every CR at a
// buffer's end occurs; the lines must be those of a plain reading of the
// bytes (CR ends a line and takes one LF after it, the data ends at the
// first Ctrl-Z or at a known length, a longer line is refused).
//
// Typing: a session of typed characters, Backspace and Esc on the line
// editor. The text never passes its limit and holds no control byte but
// TAB; where the terminal sends whole characters (as terminals do), what
// the echoes leave on the screen is the text, character for character.
//
// Also: the first field of an answer, and the upper-case rule and the cut
// at a character boundary that the names go through.
//
// Input: byte 0 selects the part and its settings (see the cases below).

#include "FuzzCheck.h"

#include "Charset.h"
#include "FirstField.h"
#include "LineEditor.h"
#include "LineReader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr Charset charsets[4] = {Charset::Utf8, Charset::Latin1, Charset::Cp437, Charset::Ascii};

// The lines of `data` by the plain rule; `tooLong` tells that the reading
// ends at a line longer than `maxLength`. `length` is where the data ends.
std::vector<std::string> plainLines(std::string_view data, size_t maxLength, bool& tooLong,
                                    size_t& length) {
    std::vector<std::string> lines;
    tooLong = false;
    length = data.size();
    size_t pos = 0;
    while (pos < data.size()) {
        size_t cr = data.find('\r', pos);
        size_t end = cr == std::string_view::npos ? data.size() : cr;
        if (end - pos > maxLength) {
            tooLong = true;
            return lines;
        }
        lines.emplace_back(data.substr(pos, end - pos));
        pos = cr == std::string_view::npos ? data.size() : cr + 1;
        if (pos < data.size() && data[pos] == '\n') ++pos;
    }
    return lines;
}

void checkLineReader(uint8_t settings, fuzz::Input& in) {
    const size_t maxLength = 1 + in.below(64);
    const size_t capacity = maxLength + 2 + in.below(64);
    const bool knownLength = (settings & 1) != 0;
    const std::string_view file = in.rest();

    const int fd = ::memfd_create("fenrox-source", 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()));
    FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0);

    // The first pass ends the data at the first Ctrl-Z. With a known
    // length (the second pass: where the first one ended, or the whole
    // file) the data is that long and a Ctrl-Z is an ordinary byte.
    const size_t z = std::min(file.find('\x1A'), file.size());
    const size_t known = (settings & 2) ? file.size() : z;
    const std::string_view data = file.substr(0, knownLength ? known : z);
    bool tooLong = false;
    size_t dataLength = 0;
    const std::vector<std::string> expected = plainLines(data, maxLength, tooLong, dataLength);

    // The model reads lines as CR texts do; LF texts are the product tests' part.
    LineReader reader(fd, LineEnd::Cr, maxLength, capacity);
    FUZZ_CHECK(reader.isValid());
    if (knownLength) reader.setDataLength(known);
    size_t n = 0;
    for (;;) {
        std::string_view line;
        const LineReader::Result r = reader.next(line);
        if (r == LineReader::Result::Line) {
            FUZZ_CHECK(n < expected.size(), "line " + std::to_string(n) + " too many");
            FUZZ_CHECK(line == expected[n], "line " + std::to_string(n) + " '" + std::string(line) +
                                                "' vs '" + expected[n] + "'");
            ++n;
            continue;
        }
        FUZZ_CHECK(r != LineReader::Result::ReadError);
        FUZZ_CHECK(n == expected.size(),
                   std::to_string(n) + " of " + std::to_string(expected.size()) + " lines");
        FUZZ_CHECK((r == LineReader::Result::TooLong) == tooLong);
        if (r == LineReader::Result::End)
            FUZZ_CHECK(reader.dataRead() == dataLength, std::to_string(reader.dataRead()));
        break;
    }
    ::close(fd);
}

void checkFirstField(std::string_view line) {
    const std::string_view field = firstField(line);
    if (field.empty()) return;
    FUZZ_CHECK(field.data() >= line.data() &&
               field.data() + field.size() <= line.data() + line.size());
    const size_t start = static_cast<size_t>(field.data() - line.data());
    const size_t blanks = line.find_first_not_of(" \t\n");
    if (line[blanks] == '"') {
        FUZZ_CHECK(start == blanks + 1);
        FUZZ_CHECK(field.find('"') == std::string_view::npos);
        const size_t after = start + field.size();
        FUZZ_CHECK(after == line.size() || line[after] == '"');
    } else {
        FUZZ_CHECK(start == blanks);
        FUZZ_CHECK(field.find(',') == std::string_view::npos);
        const size_t after = start + field.size();
        FUZZ_CHECK(after == line.size() || line[after] == ',');
    }
}

std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// A terminal line as the echoes leave it: one string a cell (a wide
// character's second cell empty, a zero-width code point with the character
// before it) and the cursor's column. Widths are the C library's, as the
// terminal's would be.
struct EchoLine {
    std::vector<std::string> cells;
    size_t cursor = 0;

    void put(const std::string& character, int width) {
        if (width == 0) {
            for (size_t at = cursor; at-- > 0;)
                if (!cells[at].empty()) {
                    cells[at] += character;
                    return;
                }
            return;
        }
        for (int k = 0; k < width; ++k) {
            if (cursor + k >= cells.size()) cells.resize(cursor + k + 1, " ");
            cells[cursor + k] = k == 0 ? character : std::string();
        }
        cursor += static_cast<size_t>(width);
    }

    // Writes `echo`: a backspace steps left, every character takes its
    // columns.
    void write(const std::string& echo, bool utf8) {
        for (size_t i = 0; i < echo.size();) {
            if (echo[i] == '\b') {
                FUZZ_CHECK(cursor > 0, "a backspace at the start of the line");
                --cursor;
                ++i;
                continue;
            }
            size_t length = 1;
            char32_t c = static_cast<uint8_t>(echo[i]);
            if (utf8 && c >= 0x80) {
                length = utf8SequenceAt(echo.substr(i), c);
                if (length == 0) length = 1;
            }
            // C1 controls are characters only in UTF-8 (in code page 437
            // those bytes are glyphs).
            const bool control = c < 0x20 || c == 0x7F || (utf8 && c >= 0x80 && c < 0xA0);
            FUZZ_CHECK(!control, "a control echoed");
            const int width = utf8 || c < 0x80 ? ::wcwidth(static_cast<wchar_t>(c)) : 1;
            put(echo.substr(i, length), width < 0 ? 1 : width);
            i += length;
        }
    }

    // The cells left of the cursor; everything right of it must be blank.
    std::vector<std::string> shown() const {
        for (size_t at = cursor; at < cells.size(); ++at)
            FUZZ_CHECK(cells[at] == " " || cells[at].empty(), "a cell left behind");
        return std::vector<std::string>(cells.begin(), cells.begin() + cursor);
    }
};

// The line `text` as it shows when typed at once: TABs as blanks, each
// name byte as escapedName shows it.
std::vector<std::string> shownText(const std::string& text, Charset charset) {
    std::string blanked = text;
    for (char& c : blanked)
        if (c == '\t') c = ' ';
    EchoLine line;
    line.write(escapedName(blanked, charset), charset == Charset::Utf8);
    return line.shown();
}

void checkLineEditor(uint8_t settings, fuzz::Input& in) {
    const Charset charset = charsets[settings & 3];
    const bool utf8 = charset == Charset::Utf8;
    // Whole characters, as a terminal sends them, or any bytes at all.
    const bool wholeCharacters = (settings & 4) != 0;
    const size_t limit = (settings & 8) ? 255 : 1 + in.below(12);
    LineEditor editor(charset, limit);
    EchoLine screen;
    while (!in.empty()) {
        const uint8_t op = in.byte();
        std::string echo;
        if (op < 16) {
            echo = editor.deleteLast();
        } else if (op < 20) {
            echo = editor.deleteAll();
            FUZZ_CHECK(editor.text().empty());
        } else if (!wholeCharacters) {
            echo = editor.type(in.byte());
        } else if (!utf8) {
            echo = editor.type(op);
        } else {
            // A character of one to four bytes, TAB or a control key.
            char32_t c = op < 24 ? op - 20 + 7 : op < 128 ? op : 0;
            if (op >= 128 && op < 192) c = 0x80 + (op - 128) * 30 + in.below(30);
            if (op >= 192 && op < 240) c = 0x800 + in.below(0xD800 - 0x800);
            if (op >= 240) c = 0x10000 + in.below(0x100000);
            for (char b : utf8Of(c))
                echo += editor.type(static_cast<uint8_t>(b));
        }
        screen.write(echo, utf8);
        const std::string& text = editor.text();
        FUZZ_CHECK(text.size() <= limit, std::to_string(text.size()));
        for (char c : text)
            FUZZ_CHECK(c == '\t' || (static_cast<uint8_t>(c) >= 0x20 && c != 0x7F), "control byte");
        if (wholeCharacters)
            FUZZ_CHECK(screen.shown() == shownText(text, charset),
                       "the screen does not show the text");
    }
}

void checkNames(uint8_t settings, fuzz::Input& in) {
    const Charset charset = charsets[settings & 3];
    const size_t maxBytes = in.below(300);
    const std::string_view text = in.rest();
    const std::string_view cut = cutAtCharacter(text, maxBytes, charset);
    FUZZ_CHECK(cut.data() == text.data() && cut.size() <= maxBytes);
    if (text.size() <= maxBytes) FUZZ_CHECK(cut.size() == text.size());
    if (charset == Charset::Utf8 && cut.size() < text.size()) {
        FUZZ_CHECK(cut.size() == 0 || (static_cast<uint8_t>(text[cut.size()]) & 0xC0) != 0x80,
                   "the cut splits a character");
    } else if (text.size() > maxBytes) {
        FUZZ_CHECK(cut.size() == maxBytes);
    }

    const std::string upper = upperCase(text, charset);
    FUZZ_CHECK(upper.size() == text.size());
    FUZZ_CHECK(upperCase(upper, charset) == upper, "upper case is not stable");
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            const uint8_t expected = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
            FUZZ_CHECK(static_cast<uint8_t>(upper[i]) == expected,
                       "ASCII byte " + std::to_string(i));
        } else if (charset == Charset::Utf8) {
            // Lead bytes stay; continuation bytes stay continuation bytes.
            FUZZ_CHECK(((static_cast<uint8_t>(upper[i]) ^ c) & 0xC0) == 0,
                       "byte " + std::to_string(i));
        }
    }
}

} // namespace

// Widths as in a UTF-8 terminal, where wide characters take two columns.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    switch (mode >> 6) {
    case 0:
        checkLineReader(mode, in);
        break;
    case 1:
        checkLineEditor(mode, in);
        break;
    case 2:
        checkFirstField(in.rest());
        break;
    default:
        checkNames(mode, in);
        break;
    }
    return 0;
}

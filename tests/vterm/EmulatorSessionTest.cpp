// Scripted sessions of the whole editor, shown on libvterm through the
// real screen writer under several terminal types: after every flush the
// emulator's screen must be the frame, cell by cell.

#include "app/ChannelPrinterPort.h"
#include "app/EditorApplication.h"
#include "platform/host/Printer.h"
#include "platform/host/Unicode.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Keys.h"
#include "tests/support/TempDir.h"
#include "tests/vterm/EmulatorBackend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vtermtest;

namespace {

// Only capitals work: 'Y' (0x59) minus '@' (0x40) is 0x19, the control code of Ctrl-Y, while a
// small 'y' would give 0x39, the digit 9.
uint16_t ctrl(char letter) {
    return ui::keyCodeOfChar(static_cast<uint8_t>(letter - '@'));
}

// Lines of a text, joined with CR LF.
std::string lines(const std::vector<std::string>& all) {
    std::string s;
    // The last line gets its CR LF too, so a text made here always ends in a line end, and two
    // such texts can be joined with + without running two lines together.
    for (const std::string& l : all)
        s += l + "\r\n";
    return s;
}

// The count is of copies, not of columns, and zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Rows of wide characters that begin at every parity, so that each edge
// of a window cuts some of them in two.
std::string wideText(int count) {
    std::vector<std::string> all;
    // Rows 0, 1 and 2 put their first wide character in columns 0, 1 and 2, then the pattern
    // starts again. Ten wide characters six times over take 120 columns, so every row runs past
    // the right edge of an 80 column screen.
    for (int i = 0; i < count; ++i)
        all.push_back(std::string(static_cast<size_t>(i % 3), 'x') +
                      repeat("中文漢字かなカナ한글", 6) + " end " + std::to_string(i));
    return lines(all);
}

const std::string mixedText = lines({
    "Plain ASCII first: the quick brown fox jumps over the lazy dog.",
    "Ärger über Öl, naïve café, “quotes”, ½ ± § — and € signs",
    "Ελληνικά: καλημέρα κόσμε, Русский: съешь же ещё этих булок",
    "中文：你好，世界。日本語のテキスト、全角ＡＢＣ１２３",
    "a中b文c字d 한국어: 안녕하세요 x",
    "\tTabbed\tcolumns\tof\ttext",
    "Box drawing from the file: ┌─┐ │ └─┘ ░▒▓█",
});

// What a session script can do.
class SessionTest;
// The script is a std::function so that it can be a plain lambda or one that carries data of its
// own, as the disputed characters do. It takes the fixture by reference, for which the forward
// declaration is enough.
struct Session {
    std::string name;
    std::function<void(SessionTest&)> script;
};

// Holds its session by value, so each test parameter keeps its own copy of the script. The
// terminal name is a bare pointer and must outlive the parameter; string literals do.
struct Param {
    Session session;
    const char* term;
    // Utf8: a UTF-8 locale; Ascii: a locale without it, where texts are
    // code page 437 and the terminal gets 7-bit characters.
    term::Charset charset = term::Charset::Utf8;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Param.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const Param& p, std::ostream* os) {
    *os << p.session.name << " on " << p.term
        << (p.charset == term::Charset::Ascii ? " without UTF-8" : "");
}

// One test makes one fixture. A script writes its files into dir, calls start(), then queues
// labels and keys; the application sees them only when run() plays the queue, and each flush on
// the way is compared by the backend. The members a script needs are public because the scripts
// are lambdas outside the class.
class SessionTest : public ::testing::TestWithParam<Param> {
public:
    TempDir dir;
    // Made by start(), not by SetUp(), so it stays null for a script that never starts the editor.
    std::unique_ptr<EmulatorBackend> screen;

    // Builds the application on a terminal of the parameter's type, with
    // the About box closed, and opens `files` as the command line would.
    void start(const std::vector<std::string>& files) {
        screen = std::make_unique<EmulatorBackend>(GetParam().term, 80, 25, GetParam().charset);
        ASSERT_TRUE(screen->loaded()) << screen->loadError();
        // Queued ahead of everything a script adds, so this Enter is the first event the
        // application reads. Moving it after the construction of the application would put it
        // behind whatever had been queued by then.
        screen->pushKey(ui::kbEnter);
        // The application is given references to the screen and the port, so both must exist by
        // now and the screen must outlive it. TearDown() keeps to that order.
        app = std::make_unique<app::EditorApplication>(*screen, *port);
        std::vector<app::StartFile> start;
        for (const std::string& f : files)
            start.push_back(app::StartFile{f, 0});
        if (!start.empty()) app->openStartFiles(start);
    }
    // The name travels through the event queue as a marker command and takes effect when the
    // backend reaches it. It therefore has to be queued before the keys it describes, and it lasts
    // until the next label or resize.
    void label(const std::string& what) { screen->pushLabel(what); }
    void key(uint16_t code, uint8_t mods = 0, int times = 1) {
        for (int i = 0; i < times; ++i)
            screen->pushKey(code, mods);
    }
    void type(const std::string& utf8) { screen->pushUtf8Text(utf8); }
    void command(uint16_t cmd) { screen->pushCommand(cmd); }
    void run() { app->run(); }
    // Unlike keys, the size changes at once. Anything still in the queue would be played at the
    // new size, so a script calls run() before it resizes. The run() here lets the application
    // wait once more, which is where it learns the size and redraws.
    void resize(int width, int height) {
        screen->resizeTerminal(width, height);
        run();
    }
    // Ctrl-F5 and the keys of a keyboard move or resize, then Enter.
    void dragWindow(const std::vector<std::pair<uint16_t, uint8_t>>& keys) {
        // The whole drag is one mode: each pair is a single step, an arrow alone moving the window
        // by one cell and an arrow with Shift changing its size by one. A frame is compared
        // wherever the application flushes between steps.
        key(ui::kbCtrlF5);
        for (const auto& [code, mods] : keys)
            key(code, mods);
        key(ui::kbEnter);
    }

protected:
    void SetUp() override {
        char buf[4096];
        // If the current directory can't be read, the root stands in for it, so that TearDown()
        // still has a directory to change to.
        oldCwd_ = ::getcwd(buf, sizeof buf) ? buf : "/";
        // The scripts name their files without a path, so the directory of the test must be
        // current before start() opens them.
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        // As the program starts in the locale.
        const bool utf8 = GetParam().charset == term::Charset::Utf8;
        oldLocale_ = host::utf8Locale();
        host::setUtf8Locale(utf8);
        // The string setlocale returns may be overwritten by the next call, which follows on the
        // line below, so it is copied into a std::string first.
        oldCType_ = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C");
        printer_.open(dir.path("printer.prn"));
        port = std::make_unique<app::ChannelPrinterPort>(printer_);
    }
    void TearDown() override {
        // The application goes first because it refers to the screen. GoogleTest calls TearDown()
        // after a failed assertion in the test as well, so the locale and directory, which belong
        // to the whole process, are put back for the next test either way.
        app.reset();
        screen.reset();
        host::setUtf8Locale(oldLocale_);
        std::setlocale(LC_CTYPE, oldCType_.c_str());
        // Leaves the temporary directory before dir is destroyed, which happens only after
        // TearDown(). The result is taken just to keep the compiler from warning about an ignored
        // return value.
        [[maybe_unused]] int rc = ::chdir(oldCwd_.c_str());
    }

    std::unique_ptr<app::ChannelPrinterPort> port;
    std::unique_ptr<app::EditorApplication> app;

private:
    host::PrinterChannel printer_;
    std::string oldCwd_;
    bool oldLocale_ = false;
    std::string oldCType_;
};

// Each entry runs on three terminal types and in two charsets, so one more session means six more
// tests. The name becomes part of a test name: it must be unique here and made of letters, digits
// and underscores.
const std::vector<Session> sessions = {
    {"AsciiEditing",
     [](SessionTest& t) {
         std::vector<std::string> text;
         for (int i = 0; i < 120; ++i)
             text.push_back("Line " + std::to_string(i) + ": " +
                            repeat("the quick brown fox ", 1 + i % 5) + (i % 7 == 0 ? "\tx" : ""));
         t.dir.write("a.txt", lines(text));
         t.start({"a.txt"});
         t.label("type at the start");
         t.type("Hello, world. ");
         t.label("move and type inside a line");
         t.key(ui::kbDown, 0, 3);
         t.key(ui::kbRight, 0, 10);
         t.type("inserted ");
         t.label("delete and backspace");
         t.key(ui::kbDel, 0, 4);
         t.key(ui::kbBack, 0, 4);
         t.label("new lines and a deleted line");
         t.key(ui::kbEnter, 0, 2);
         t.key(ctrl('Y'));
         t.label("page down and up");
         t.key(ui::kbPgDn, 0, 3);
         t.key(ui::kbPgUp);
         t.label("end of the text");
         t.key(ui::kbCtrlPgDn);
         t.type("last");
         t.run();
     }},
    {"Utf8Editing",
     [](SessionTest& t) {
         t.dir.write("m.txt", mixedText);
         t.start({"m.txt"});
         t.label("type accented letters, Greek and CJK");
         t.type("é ü ß Ω 中文 ");
         t.label("insert before wide characters");
         t.key(ui::kbDown, 0, 3);
         t.key(ui::kbHome);
         t.key(ui::kbRight, 0, 3);
         // Two columns plus one: the rest of the row moves by three, so the wide characters behind
         // change from even to odd columns or back, and none of their old halves may stay on the
         // screen.
         t.type("字x");
         t.label("delete wide characters");
         t.key(ui::kbDel, 0, 3);
         t.key(ui::kbBack, 0, 2);
         t.label("Hangul line");
         t.key(ui::kbDown);
         t.key(ui::kbEnd);
         t.type("한");
         t.key(ui::kbLeft, 0, 4);
         t.key(ui::kbBack);
         t.label("box drawing line");
         t.key(ui::kbDown, 0, 2);
         t.key(ui::kbHome);
         t.type("╔═╗");
         t.run();
     }},
    {"WideAtWindowEdges",
     [](SessionTest& t) {
         t.dir.write("w.txt", wideText(30));
         t.start({"w.txt"});
         // Narrowing the window a column at a time: its right frame cuts
         // the wide characters at either half.
         std::vector<std::pair<uint16_t, uint8_t>> narrower;
         for (int i = 0; i < 9; ++i)
             narrower.push_back({ui::kbLeft, ui::kbShift});
         t.label("narrow the window column by column");
         t.dragWindow(narrower);
         t.label("move the window right column by column");
         t.dragWindow({{ui::kbRight, 0}, {ui::kbRight, 0}, {ui::kbRight, 0}});
         t.label("lower and shorten it");
         t.dragWindow({{ui::kbDown, 0}, {ui::kbUp, ui::kbShift}, {ui::kbUp, ui::kbShift}});
         t.label("cursor to the right edge of the view");
         t.key(ui::kbRight, 0, 40);
         t.key(ui::kbDown, 0, 4);
         t.run();
     }},
    {"WideUnderWindowInFront",
     [](SessionTest& t) {
         t.dir.write("back.txt", wideText(30));
         t.dir.write("front.txt", lines({"front window", "ASCII and ü", "中文 in front"}));
         // The order matters: the script counts on the file named last being the window in front,
         // and on the wide rows of the first lying behind it.
         t.start({"back.txt", "front.txt"});
         t.label("shrink the front window");
         std::vector<std::pair<uint16_t, uint8_t>> shrink;
         for (int i = 0; i < 45; ++i)
             shrink.push_back({ui::kbLeft, ui::kbShift});
         for (int i = 0; i < 12; ++i)
             shrink.push_back({ui::kbUp, ui::kbShift});
         t.dragWindow(shrink);
         t.label("move it over the wide characters column by column");
         std::vector<std::pair<uint16_t, uint8_t>> across;
         // Single steps on purpose. A wide character takes two columns, so each step sideways
         // makes the frame cut the other half of it, and a step down meets rows that begin at
         // another offset.
         for (int i = 0; i < 7; ++i)
             across.push_back({ui::kbRight, 0});
         for (int i = 0; i < 3; ++i)
             across.push_back({ui::kbDown, 0});
         for (int i = 0; i < 4; ++i)
             across.push_back({ui::kbLeft, 0});
         t.dragWindow(across);
         t.label("switch to the back window and back");
         t.key(ui::kbF6);
         t.key(ui::kbF6);
         t.label("zoom and unzoom");
         t.key(ui::kbF5);
         t.key(ui::kbF5);
         t.run();
     }},
    {"CombiningMarks",
     [](SessionTest& t) {
         // The literal is split after some marks because a hex escape takes in every hex digit
         // that follows: joined, the "a" after \xA4 would be read as part of the escape.
         t.dir.write("c.txt", lines({
                                  "e\xCC\x81 a\xCC\x88\xCC\xA3 n\xCC\x83 plain after the marks",
                                  "\xCC\x81 a mark alone at the start",
                                  "Z\xCC\xB7\xCC\xBA\xCC\xA4"
                                  "a\xCC\xB5"
                                  "lgo stacked marks",
                                  "wide with a mark: 中\xCC\x81文 then text",
                              }));
         t.start({"c.txt"});
         t.label("type a mark after a letter");
         t.key(ui::kbEnd);
         t.type("o\xCC\x88");
         t.label("delete over marks");
         t.key(ui::kbHome);
         t.key(ui::kbDel, 0, 2);
         t.label("insert before the marks");
         t.key(ui::kbDown, 0, 2);
         t.key(ui::kbRight, 0, 2);
         t.type("ab");
         t.key(ui::kbDown, 0, 2);
         t.run();
     }},
    {"ControlsInText",
     [](SessionTest& t) {
         // Nothing in a text may reach the terminal as a control: C0
         // controls and DEL have glyphs of their own, C1 controls (U+009B
         // is a CSI of its own) and a lone escape must not act.
         t.dir.write("\x1B[2J\xC2\x9B"
                     "31m.txt",
                     "named with controls\r\n");
         // Only this file is opened. The one with controls in its name is there to be listed by
         // the Open dialog further down. Were a sequence such as the one for red text to act, the
         // cells after it would differ from the frame in colour.
         t.dir.write("k.txt", lines({
                                  "C0: \x01\x02\x07\x08\x0B\x0C\x0E\x0F\x1B[31m red? \x7F end",
                                  "C1: \xC2\x85 \xC2\x8D \xC2\x9B"
                                  "2J \xC2\x9D"
                                  "0;x\x07 end",
                                  "format: a\xE2\x80\xAE"
                                  "bc\xE2\x80\xAC d\xE2\x80\x8B"
                                  "e end",
                              }));
         t.start({"k.txt"});
         t.label("type after the controls");
         t.key(ui::kbEnd);
         t.type(" typed");
         t.key(ui::kbDown);
         t.key(ui::kbEnd);
         t.label("the Open dialog lists a name with controls");
         t.key(ui::kbF3);
         t.key(ui::kbTab);
         t.key(ui::kbDown, 0, 3);
         t.key(ui::kbEsc);
         t.run();
     }},
    {"Scrolling",
     [](SessionTest& t) {
         std::vector<std::string> text;
         // Wide, ASCII and accented rows take turns, so scrolling by one line puts another kind of
         // row in every place and a cell left over from before shows up as a difference.
         for (int i = 0; i < 300; ++i)
             text.push_back(i % 3 == 0   ? "row " + std::to_string(i) + " 中文漢字 wide row"
                            : i % 3 == 1 ? "row " + std::to_string(i) + " plain ASCII row"
                                         : "row " + std::to_string(i) + " café naïve ü");
         t.dir.write("s.txt", lines(text));
         t.start({"s.txt"});
         t.label("down past the bottom");
         t.key(ui::kbDown, 0, 30);
         t.label("scroll by lines (Ctrl-W, Ctrl-Z)");
         t.key(ctrl('Z'), 0, 5);
         t.key(ctrl('W'), 0, 3);
         t.label("page down and up");
         t.key(ui::kbPgDn, 0, 4);
         t.key(ui::kbPgUp, 0, 2);
         t.label("up past the top of the view");
         t.key(ui::kbUp, 0, 25);
         t.label("delete and insert lines in the view");
         t.key(ctrl('Y'), 0, 3);
         t.key(ui::kbEnter, 0, 3);
         t.label("end and start of the text");
         t.key(ui::kbCtrlPgDn);
         t.key(ui::kbCtrlPgUp);
         t.run();
     }},
    {"SidewaysScrolling",
     [](SessionTest& t) {
         // Every line is longer than 80 columns, from 180 to 360, so reaching its end has to
         // scroll sideways. The period of "x中" is three columns, which puts its wide characters on
         // even and odd columns in turn.
         t.dir.write("l.txt", lines({repeat("long ASCII line ", 20), repeat("中文漢字かな", 30),
                                     repeat("x中", 60), repeat("e\xCC\x81 café ", 30),
                                     repeat("ab한글", 40)}));
         t.start({"l.txt"});
         t.label("to the end of a line");
         t.key(ui::kbEnd);
         t.label("down the lines at the far right");
         t.key(ui::kbDown, 0, 4);
         t.label("back to the start");
         t.key(ui::kbHome);
         t.label("right step by step across the edge");
         t.key(ui::kbUp);
         t.key(ui::kbRight, 0, 90);
         t.key(ui::kbUp);
         t.key(ui::kbRight, 0, 20);
         t.label("word by word");
         t.key(ui::kbCtrlRight, 0, 12);
         t.key(ui::kbCtrlLeft, 0, 12);
         t.run();
     }},
    {"Dialogs",
     [](SessionTest& t) {
         t.dir.write("日本語.txt", "wide name 世界 here\r\n");
         t.dir.write("Ärger.txt", "accented name\r\n");
         t.dir.write("plain.txt", mixedText);
         t.start({"plain.txt"});
         t.label("the Open dialog with UTF-8 names");
         t.key(ui::kbF3);
         t.key(ui::kbTab);
         t.key(ui::kbDown, 0, 3);
         t.key(ui::kbUp);
         t.label("open a file of a wide name");
         t.key(ui::kbShiftTab);
         t.type("日本語.txt");
         t.key(ui::kbEnter);
         t.label("the Find dialog with a wide search");
         t.command(ui::cmdFind);
         // The file opened just before contains these two characters, so the search has something
         // to find.
         t.type("世界");
         t.key(ui::kbEnter);
         t.label("a menu");
         t.key(ui::kbF10);
         t.key(ui::kbRight);
         t.key(ui::kbDown, 0, 2);
         t.label("close the menu");
         t.key(ui::kbEsc, 0, 2);
         t.label("the message box of a modified close");
         // The text has to be modified first, or closing the window would have no reason to ask.
         t.type("changed ");
         t.key(ui::kbAltF3);
         t.label("cancel the close");
         t.key(ui::kbEsc);
         t.run();
     }},
    {"Resizes",
     [](SessionTest& t) {
         t.dir.write("m.txt", mixedText + wideText(10));
         t.dir.write("n.txt", wideText(20));
         t.start({"m.txt", "n.txt"});
         // Plays the start at 80 by 25 first, since the resize below doesn't wait for queued
         // events.
         t.run();
         t.resize(100, 30);
         t.resize(61, 21);
         t.label("type in the smaller screen");
         t.type("中文 ");
         // Needed before the next resize: without it the label and the typed text would be played
         // on the 132 by 40 screen instead of the small one.
         t.run();
         t.resize(132, 40);
         t.resize(41, 12);
         t.label("a dialog on the small screen");
         t.key(ui::kbF3);
         t.key(ui::kbEsc);
         t.run();
         t.resize(80, 25);
     }},
};

std::vector<Param> everySessionOnEveryTerminal(term::Charset charset) {
    std::vector<Param> all;
    for (const char* term : {"xterm-256color", "screen-256color", "tmux-256color"})
        for (const Session& s : sessions)
            all.push_back(Param{s, term, charset});
    return all;
}

// Every frame must be shown as it is: where the emulator gives a character
// another width, only that character's own cells may differ.
void expectTheFrames(const EmulatorBackend& screen) {
    // A session too short to show anything checks nothing.
    EXPECT_GT(screen.framesCompared(), 10);
    // What the emulator does not know the writer must not send.
    EXPECT_TRUE(screen.emulator().unrecognised().empty()) << screen.report();
    // Cells of a disputed character are skipped by the comparison and can't fail this. A
    // difference to the right of one still counts; the report merely marks it.
    EXPECT_EQ(screen.differingFrames(), 0) << screen.report();
}

// GoogleTest takes only letters, digits and underscores, so "Resizes" on "tmux-256color" becomes
// "Resizes_tmux256color". The charset is left out: the two charsets are told apart by the prefix
// of their instantiation, and in a single one their names would clash.
std::string paramName(const ::testing::TestParamInfo<Param>& info) {
    std::string name = info.param.session.name + "_";
    for (const char* p = info.param.term; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

TEST_P(SessionTest, EmulatorShowsEveryFrame) {
    GetParam().session.script(*this);
    // A script that never called start() has no screen, and the lines below would follow a null
    // pointer.
    ASSERT_NE(screen, nullptr);
    RecordProperty("frames", screen->framesCompared());
    RecordProperty("bytes", static_cast<int>(screen->bytesSent()));
    expectTheFrames(*screen);
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionTest,
                         ::testing::ValuesIn(everySessionOnEveryTerminal(term::Charset::Utf8)),
                         paramName);
// The same sessions in a locale without UTF-8: the texts' bytes are code
// page 437 glyphs, the frames and lines come through the alternate
// character set.
INSTANTIATE_TEST_SUITE_P(WithoutUtf8, SessionTest,
                         ::testing::ValuesIn(everySessionOnEveryTerminal(term::Charset::Ascii)),
                         paramName);

// Characters whose width terminals dispute, each in a session of its own:
// after the character, the row and the cursor must stay right whatever
// width the emulator gives it.
struct DisputedCharacter {
    const char* name;
    const char* text;
};

// A test doesn't need the emulator to disagree. Where it counts the same columns in one cell, the
// character is compared like the others; where it doesn't, only its own cells are left out.
const DisputedCharacter disputedCharacters[] = {
    {"HangulJamo", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8"}, // U+1100 U+1161 U+11A8
    {"MeltingFace", "\xF0\x9F\xAB\xA0"},                    // U+1FAE0, Unicode 14
    {"SmilingFaceWithTear", "\xF0\x9F\xA5\xB2"},            // U+1F972, Unicode 13
    {"Watch", "\xE2\x8C\x9A"},                              // U+231A, wide since Unicode 9
    {"DevanagariSpacingMark", "\xE0\xA4\x95\xE0\xA4\xBF"},  // U+0915 U+093F
    {"FlagOfGermany", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"},  // U+1F1E9 U+1F1EA
    {"FamilyJoined", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
    {"HeartWithEmojiSelector", "\xE2\x9D\xA4\xEF\xB8\x8F"}, // U+2764 U+FE0F
};

std::vector<Param> everyDisputedCharacterOnEveryTerminal() {
    std::vector<Param> all;
    for (const char* term : {"xterm-256color", "screen-256color", "tmux-256color"})
        for (const DisputedCharacter& d : disputedCharacters) {
            const std::string c = d.text;
            Session s;
            s.name = d.name;
            // The bytes are captured by value because the script runs long after this function has
            // returned and its locals are gone.
            s.script = [c](SessionTest& t) {
                // The character stands once inside a row, twice side by side at column 0, and
                // forty times in a row whose "ab" alone fills 80 columns, so that some copies meet
                // the edge. The plain row below shows whether anything spilled over.
                t.dir.write("d.txt", lines({"before " + c + " after the character",
                                            c + c + " twice at the start", repeat("ab" + c, 40),
                                            "plain row below"}));
                t.start({"d.txt"});
                t.label("type after the character");
                t.key(ui::kbEnd);
                t.type(" typed");
                t.label("step across it");
                t.key(ui::kbHome);
                // "before " takes seven steps, which leaves five for the character, enough even
                // for one of five code points if each should take a step.
                t.key(ui::kbRight, 0, 12);
                t.key(ui::kbDown);
                t.key(ui::kbRight, 0, 4);
                t.type("x");
                t.label("sideways along the long row");
                t.key(ui::kbDown);
                t.key(ui::kbRight, 0, 90);
                t.key(ui::kbHome);
                t.run();
            };
            // The charset stays at its default, UTF-8. Without UTF-8 the comparison treats every
            // cell by itself and never asks the emulator for a width, so nothing could be disputed
            // there.
            all.push_back(Param{s, term});
        }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Disputed, SessionTest,
                         ::testing::ValuesIn(everyDisputedCharacterOnEveryTerminal()), paramName);

} // namespace

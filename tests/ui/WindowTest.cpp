// Windows, frames and the desktop through the virtual screen: the frame's
// looks, moving, resizing and zooming by mouse and keyboard, closing, the
// window commands, Alt+digit selection, insertion, the cascade and screen
// resizes down to 1 x 1.

#include "platform/ui/Window.h"
#include "platform/host/Unicode.h"
#include "platform/ui/Background.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"
#include "platform/ui/StaticText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// A window as the editor uses it: tileable, at least 23 x 6, with a title
// that is asked for at each draw and a close that may be refused.
class TestWindow : public Window {
public:
    TestWindow(const Rect& r, std::string t, int16_t n) : Window(r, "", n), name(std::move(t)) {
        options |= ofTileable;
    }
    std::string title(int) const override {
        ++asked;
        return name;
    }
    void sizeLimits(Point& min, Point& max) override {
        Window::sizeLimits(min, max);
        min.x = 23;
    }
    bool validate(uint16_t cmd) override {
        if (cmd == cmValid) return valid;
        if (cmd == cmdClose) return mayClose;
        if (cmd == cmdReleasedFocus) return mayLeave;
        return Window::validate(cmd);
    }
    std::string name;
    mutable int asked = 0;
    bool valid = true, mayClose = true, mayLeave = true;
};

// Records the dragging state its window passes on to it.
class DragProbe : public View {
public:
    explicit DragProbe(std::vector<bool>* log) : View(Rect(1, 1, 2, 2)), log(log) {}
    void setState(uint16_t flag, bool enable) override {
        View::setState(flag, enable);
        if (flag == sfDragging) log->push_back(enable);
    }
    std::vector<bool>* log;
};

class TestProgram : public Program {
public:
    explicit TestProgram(Backend& b) : Program(b) { initViews(); }
    Group* createDesktop(const Rect& r) override { return new Desktop(r); }
};

// Box characters as readable letters: double lines '=' 'H' '#', single
// lines '-' '|' '+', the close box '*', zoom '^', unzoom '%'.
std::string readable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
        case 0xC9:
        case 0xBB:
        case 0xC8:
        case 0xBC:
            out += '#';
            break;
        case 0xCD:
            out += '=';
            break;
        case 0xBA:
            out += 'H';
            break;
        case 0xDA:
        case 0xBF:
        case 0xC0:
        case 0xD9:
            out += '+';
            break;
        case 0xC4:
            out += '-';
            break;
        case 0xB3:
            out += '|';
            break;
        case 0xFE:
            out += '*';
            break;
        case 0x18:
            out += '^';
            break;
        case 0x12:
            out += '%';
            break;
        default:
            out += static_cast<char>(c);
        }
    }
    return out;
}

struct WindowTest : ::testing::Test {
    ScriptedBackend screen{80, 25};
    TestProgram program{screen};
    Desktop* desk = Desktop::of();

    TestWindow* add(Rect r, std::string title = "Notes", int16_t n = 0) {
        return static_cast<TestWindow*>(desk->insertWindow(new TestWindow(r, title, n)));
    }
    std::string row(int y, int x1 = 0, int x2 = 80) {
        program.updateCursor();
        screen.flush(program.frame());
        return readable(screen.row(y).substr(x1, x2 - x1));
    }
    Event mouse(uint16_t what, int x, int y, bool dbl = false) {
        return Event::mouseEvent(what, Point(x, y), what == evMouseUp ? 0 : mbLeftButton, dbl);
    }
    // Presses at (x1, y1), drags to (x2, y2) and releases there.
    void drag(int x1, int y1, int x2, int y2) {
        screen.push(mouse(evMouseDown, x1, y1));
        screen.push(mouse(evMouseMove, x2, y2));
        screen.push(mouse(evMouseUp, x2, y2));
        program.run();
    }
    size_t windowCount() {
        size_t n = 0;
        for (View* v : desk->children())
            n += dynamic_cast<Window*>(v) != nullptr;
        return n;
    }
};

TEST_F(WindowTest, FrameLooksActiveInactiveAndDragging) {
    TestWindow* back = add(Rect(0, 0, 30, 8), "Notes", 3);
    // Active: double lines, the boxes, the number, the resize corner.
    EXPECT_EQ(row(1, 0, 30), "#=[*]====== Notes =====3=[^]=#");
    EXPECT_EQ(row(2, 0, 30), "H" + std::string(28, ' ') + "H");
    EXPECT_EQ(row(8, 0, 30), "#" + std::string(27, '=') + "-+");
    EXPECT_EQ(screen.attrAt(1, 1), 0x1F); // active frame
    EXPECT_EQ(screen.attrAt(3, 1), 0x1A); // icon
    EXPECT_EQ(screen.attrAt(29, 8), 0x1A);

    // Dragging: single lines in the icon colour.
    back->setState(sfDragging, true);
    EXPECT_EQ(row(1, 0, 30), "+-[*]------ Notes -----3-[^]-+");
    EXPECT_EQ(row(8, 0, 30), "+" + std::string(28, '-') + "+");
    EXPECT_EQ(screen.attrAt(1, 1), 0x1A);
    back->setState(sfDragging, false);

    // Inactive behind another window: single lines, no boxes, number kept.
    add(Rect(40, 0, 70, 8), "Other", 12);
    EXPECT_EQ(row(1, 0, 30), "+---------- Notes -----3-----+");
    EXPECT_EQ(screen.attrAt(1, 1), 0x17);
    // Numbers above 9 are not shown.
    EXPECT_EQ(row(1, 40, 70), "#=[*]====== Other =======[^]=#");
}

TEST_F(WindowTest, TitleIsAskedAtEachDrawAndCutToFit) {
    TestWindow* w = add(Rect(0, 0, 23, 6), "Untitled", 1);
    int before = w->asked;
    w->name = "/home/user/a-rather-long-name.txt";
    w->frame()->drawView();
    EXPECT_GT(w->asked, before);
    // 23 columns leave 7 characters between the close box and the number.
    EXPECT_EQ(row(1, 0, 23), "#=[*]= /home/u =1=[^]=#");
    // Very narrow frames still draw.
    w->flags = 0;
    w->setBounds(Rect(0, 0, 3, 2));
    w->frame()->setBounds(Rect(0, 0, 3, 2));
    program.redrawAll();
    EXPECT_EQ(row(1, 0, 3), "#=#");
}

TEST_F(WindowTest, WideCharactersCutByAnEdgeOrAWindowInFrontShowAsBlanks) {
    const bool oldLocale = host::utf8Locale();
    host::setUtf8Locale(true);
    // A text with a wide character cut by its window's right edge, and a
    // window in front that covers the tail of another; the window in
    // front has a title with wide characters, cut to fit.
    TestWindow* back = add(Rect(0, 0, 20, 5), "back");
    for (int y = 1; y <= 2; ++y) {
        auto* text = new StaticText(Rect(1, y, 19, y + 1), "abc中中中中中中中中");
        text->setKind(StaticText::Kind::Host);
        back->insert(text);
    }
    add(Rect(9, 2, 33, 5), "Grüße 中中中中.txt");
    program.updateCursor();
    screen.flush(program.frame());
    EXPECT_EQ(screen.utf8Text(Rect(0, 2, 34, 5)),
              (std::vector<std::string>{"│abc中中中中中中中 │              ",
                                        "│abc中中 ╔═[■]═ Grüße 中中 ═[↑]═╗ ",
                                        "│        ║                      ║ "}));
    // The frame holds no half without its other half.
    const ScreenBuffer& f = screen.screen();
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            const bool head = isWideGlyph(f.at(x, y).ch);
            const bool tail = f.at(x, y).ch == wideTail;
            if (head) {
                EXPECT_TRUE(x + 1 < f.width() && f.at(x + 1, y).ch == wideTail) << x << "," << y;
            }
            if (tail) {
                EXPECT_TRUE(x > 0 && isWideGlyph(f.at(x - 1, y).ch)) << x << "," << y;
            }
        }
    host::setUtf8Locale(oldLocale);
}

// A title of a host name: the characters a terminal would act on (a
// right-to-left override, a C1 control, a byte order mark) show as U+FFFD,
// one column each; C0 controls as their code page 437 glyphs; a
// consonant with its vowel sign is one character of 2 columns, a family
// joined by U+200D (no terminal measured) its parts, 6 columns.
TEST_F(WindowTest, TitlesShowStandInsAndWholeClusters) {
    const bool oldLocale = host::utf8Locale();
    host::setUtf8Locale(true);
    add(Rect(0, 0, 40, 4),
        "a\xE2\x80\xAE"
        "b\xC2\x85"
        "c\xEF\xBB\xBF\x01\xE0\xA4\x95\xE0\xA4\xBF|"
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7|");
    program.updateCursor();
    screen.flush(program.frame());
    EXPECT_EQ(screen.utf8Text(Rect(0, 1, 40, 2))[0],
              "╔═[■]═════ a\uFFFDb\uFFFDc\uFFFD\u263A\xE0\xA4\x95\xE0\xA4\xBF|"
              "\xF0\x9F\x91\xA8\xF0\x9F\x91\xA9\xF0\x9F\x91\xA7| ══════[↑]═╗");
    host::setUtf8Locale(oldLocale);
}

TEST_F(WindowTest, MouseMovesAndResizesWithinLimitsAndDesktop) {
    std::vector<bool> dragLog;
    TestWindow* w = add(Rect(0, 0, 30, 8));
    w->insert(new DragProbe(&dragLog));
    struct Row {
        const char* name;
        int x1, y1, x2, y2; // screen points of the drag
        Rect expect;        // desktop coordinates
    } rows[] = {
        {"move by the top line", 10, 1, 20, 5, Rect(10, 4, 40, 12)},
        {"move stops at the right and bottom", 20, 5, 79, 24, Rect(50, 15, 80, 23)},
        {"move stops at the left and top", 60, 16, 0, 0, Rect(0, 0, 30, 8)},
        {"resize by the corner", 29, 8, 39, 12, Rect(0, 0, 40, 12)},
        {"resize stops at the minimum", 39, 12, 1, 2, Rect(0, 0, 23, 6)},
        {"resize stops at the desktop", 22, 6, 79, 24, Rect(0, 0, 80, 23)},
    };
    for (const Row& r : rows) {
        drag(r.x1, r.y1, r.x2, r.y2);
        EXPECT_EQ(w->getBounds(), r.expect) << r.name;
    }
    EXPECT_EQ(dragLog, (std::vector<bool>{true, false, true, false, true, false, true, false, true,
                                          false, true, false}));
    // The picture follows: the frame's top-left corner is where the window is.
    w->locate(Rect(0, 0, 30, 8));
    drag(10, 1, 15, 3);
    EXPECT_EQ(row(3, 5, 7), "#=");
    EXPECT_EQ(desk->background()->getBounds(), desk->getExtent());
}

TEST_F(WindowTest, KeyboardMovesAndResizesEnterKeepsEscUndoes) {
    std::vector<bool> dragLog;
    TestWindow* w = add(Rect(10, 5, 40, 15));
    w->insert(new DragProbe(&dragLog));
    screen.pushCommand(cmdMoveResize);
    for (uint16_t k : {kbRight, kbRight, kbRight, kbDown, kbDown})
        screen.pushKey(k);
    screen.pushKey(kbRight, kbLeftShift);
    screen.pushKey(kbRight, kbLeftShift);
    screen.pushKey(kbUp, kbRightShift);
    screen.pushKey(kbEnter);
    program.run();
    EXPECT_EQ(w->getBounds(), Rect(13, 7, 45, 16));
    EXPECT_EQ(dragLog, (std::vector<bool>{true, false}));

    screen.pushCommand(cmdMoveResize);
    screen.pushKey(kbLeft);
    screen.pushKey(kbDown, kbLeftShift);
    screen.pushKey(kbEsc);
    program.run();
    EXPECT_EQ(w->getBounds(), Rect(13, 7, 45, 16));

    // Limits: the minimum size and the desktop's edges.
    screen.pushCommand(cmdMoveResize);
    for (int i = 0; i < 20; ++i)
        screen.pushKey(kbLeft, kbLeftShift);
    for (int i = 0; i < 30; ++i)
        screen.pushKey(kbDown);
    screen.pushKey(kbEnd);
    screen.pushKey(kbEnter);
    program.run();
    EXPECT_EQ(w->getBounds(), Rect(57, 14, 80, 23));
}

TEST_F(WindowTest, ZoomTogglesAndAZoomedWindowFollowsTheScreen) {
    TestWindow* w = add(Rect(5, 3, 40, 15));
    screen.pushCommand(cmdZoom);
    program.run();
    EXPECT_TRUE(w->isZoomed());
    EXPECT_EQ(w->getBounds(), Rect(0, 0, 80, 23));
    EXPECT_EQ(row(1, 74, 80), "=[%]=#");
    // The zoom box zooms back.
    screen.pushClick(Point(76, 1));
    program.run();
    EXPECT_EQ(w->getBounds(), Rect(5, 3, 40, 15));
    // A double click on the top line zooms too.
    screen.push(mouse(evMouseDown, 20, 4, true));
    screen.push(mouse(evMouseUp, 20, 4));
    program.run();
    EXPECT_TRUE(w->isZoomed());

    screen.resize(100, 30);
    program.run();
    EXPECT_EQ(w->getBounds(), Rect(0, 0, 100, 28));
    screen.resize(60, 12);
    program.run();
    EXPECT_EQ(w->getBounds(), Rect(0, 0, 60, 10));
    EXPECT_EQ(desk->getBounds(), Rect(0, 1, 60, 11));
}

TEST_F(WindowTest, ScreenResizeKeepsWindowsInsideAndSurvivesOneByOne) {
    TestWindow* w = add(Rect(50, 10, 80, 20));
    TestWindow* big = add(Rect(0, 0, 80, 23));
    big->zoomRect = Rect(10, 10, 70, 20);
    screen.resize(60, 20);
    program.run();
    EXPECT_EQ(w->getBounds(), Rect(30, 8, 60, 18));
    for (auto [x, y] : {std::pair{1, 1}, {0, 0}, {2, 3}, {20, 4}, {1, 25}, {80, 25}}) {
        screen.resize(x, y);
        program.run();
        screen.pushCommand(cmdZoom);
        screen.pushCommand(cmdMoveResize);
        screen.pushKey(kbRight, kbLeftShift);
        screen.pushKey(kbEnter);
        screen.pushClick(Point(0, 0));
        program.run();
        EXPECT_EQ(desk->getBounds().a.y, std::min(1, y)) << x << "x" << y;
    }
    EXPECT_EQ(desk->getBounds(), Rect(0, 1, 80, 24));
    EXPECT_EQ(desk->background()->getBounds(), Rect(0, 0, 80, 23));
    EXPECT_LE(w->getBounds().b.x, 80);
    EXPECT_LE(w->getBounds().b.y, 23);
}

// A screen too small for a window squeezes the window and its views; once
// the screen grows back, every view has the place it had before.
TEST_F(WindowTest, TinyScreenSqueezesWindowsOnlyWhileItLasts) {
    TestWindow* zoomed = add(Rect(0, 0, 80, 23), "Zoomed");
    View* inside = new View(Rect(1, 1, 79, 22));
    inside->growMode = gfGrowHiX | gfGrowHiY;
    zoomed->insert(inside);
    View* rightBar = new View(Rect(79, 1, 80, 22));
    rightBar->growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
    zoomed->insert(rightBar);
    TestWindow* small = add(Rect(21, 6, 59, 18), "Small");
    std::vector<std::string> before;
    for (int y = 0; y < 25; ++y)
        before.push_back(row(y));
    for (auto [x, y] : {std::pair{1, 1}, {20, 5}, {30, 8}, {1, 1}}) {
        screen.resize(x, y);
        program.run();
    }
    screen.resize(80, 25);
    program.run();
    EXPECT_EQ(zoomed->getBounds(), Rect(0, 0, 80, 23));
    EXPECT_EQ(zoomed->frame()->getBounds(), Rect(0, 0, 80, 23));
    EXPECT_EQ(inside->getBounds(), Rect(1, 1, 79, 22));
    EXPECT_EQ(rightBar->getBounds(), Rect(79, 1, 80, 22));
    EXPECT_EQ(small->getBounds(), Rect(21, 6, 59, 18));
    for (int y = 0; y < 25; ++y)
        EXPECT_EQ(row(y), before[static_cast<size_t>(y)]) << "row " << y;

    // A window the user moves while the screen is small stays where it was
    // put once the screen grows.
    screen.resize(40, 12);
    program.run();
    EXPECT_EQ(small->getBounds(), Rect(2, 0, 40, 10)) << "kept inside";
    small->locate(Rect(0, 0, 38, 10));
    screen.resize(80, 25);
    program.run();
    EXPECT_EQ(small->getBounds(), Rect(0, 0, 38, 10));
}

TEST_F(WindowTest, CloseAsksTheViewsAndTheWindowCommandsFollowTheActiveWindow) {
    EXPECT_FALSE(View::commandEnabled(cmdClose));
    EXPECT_FALSE(View::commandEnabled(cmdZoom));
    EXPECT_FALSE(View::commandEnabled(cmdMoveResize));
    TestWindow* a = add(Rect(0, 0, 30, 10));
    TestWindow* b = add(Rect(5, 5, 40, 15));
    EXPECT_TRUE(View::commandEnabled(cmdClose));
    EXPECT_TRUE(View::commandEnabled(cmdMoveResize));

    b->mayClose = false;
    screen.pushCommand(cmdClose);
    program.run();
    EXPECT_EQ(windowCount(), 2u);

    b->mayClose = true;
    screen.pushCommand(cmdClose);
    program.run();
    EXPECT_EQ(windowCount(), 1u);
    EXPECT_EQ(desk->current(), a);
    EXPECT_TRUE(View::commandEnabled(cmdZoom));

    // The close box: a press taken back by moving away does nothing.
    screen.push(mouse(evMouseDown, 3, 1));
    screen.push(mouse(evMouseMove, 10, 10));
    screen.push(mouse(evMouseUp, 10, 10));
    program.run();
    EXPECT_EQ(windowCount(), 1u);
    screen.pushClick(Point(3, 1));
    program.run();
    EXPECT_EQ(windowCount(), 0u);
    EXPECT_FALSE(View::commandEnabled(cmdClose));
    EXPECT_FALSE(View::commandEnabled(cmdZoom));
    EXPECT_FALSE(View::commandEnabled(cmdMoveResize));
    EXPECT_FALSE(View::commandEnabled(cmdNext));

    // A modal window's close ends it as cancelled and keeps the commands of
    // the window it returns to.
    TestWindow* c = add(Rect(0, 0, 30, 10));
    auto* modal = new Window(Rect(10, 5, 40, 12), "Modal", 0);
    modal->flags = wfClose | wfMove;
    screen.pushCommand(cmdClose);
    EXPECT_EQ(desk->execView(modal), cmdCancel);
    delete modal;
    EXPECT_EQ(desk->current(), c);
    EXPECT_TRUE(View::commandEnabled(cmdZoom));
    EXPECT_TRUE(View::commandEnabled(cmdClose));
}

TEST_F(WindowTest, AltDigitSelectsTheWindowWithThatNumber) {
    TestWindow* one = add(Rect(0, 0, 30, 10), "One", 1);
    TestWindow* two = add(Rect(5, 5, 40, 15), "Two", 2);
    TestWindow* hidden = add(Rect(5, 5, 40, 15), "Hidden", 3);
    hidden->hide();
    EXPECT_EQ(desk->current(), two);
    screen.pushKey(kbAlt1);
    program.run();
    EXPECT_EQ(desk->current(), one);
    EXPECT_EQ(desk->first(), one);
    for (uint16_t k : {uint16_t(kbAlt1 + 0x0200), uint16_t(kbAlt1 + 0x0400)}) {
        screen.pushKey(k); // Alt+3 (hidden) and Alt+5 (nobody)
        program.run();
        EXPECT_EQ(desk->current(), one);
    }
    screen.pushKey(kbAlt1 + 0x0100);
    program.run();
    EXPECT_EQ(desk->current(), two);

    // Next brings the backmost visible window to the front; Prev sends the
    // active one to the back.
    screen.pushCommand(cmdNext);
    program.run();
    EXPECT_EQ(desk->current(), one);
    EXPECT_EQ(desk->first(), one);
    screen.pushCommand(cmdPrev);
    program.run();
    EXPECT_EQ(desk->current(), two);
}

TEST_F(WindowTest, InsertWindowChecksValidityAndTheFocusConsent) {
    auto* bad = new TestWindow(Rect(0, 0, 30, 10), "Bad", 1);
    bad->valid = false;
    EXPECT_EQ(desk->insertWindow(bad), nullptr);
    EXPECT_EQ(windowCount(), 0u);

    TestWindow* first = add(Rect(0, 0, 30, 10));
    EXPECT_EQ(desk->current(), first);
    first->mayLeave = false;
    EXPECT_EQ(add(Rect(0, 0, 30, 10)), nullptr);
    EXPECT_EQ(windowCount(), 1u);
    first->mayLeave = true;
    TestWindow* second = add(Rect(0, 0, 30, 10));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(desk->current(), second);
    EXPECT_TRUE(second->getState(sfActive));
    EXPECT_FALSE(first->getState(sfActive));

    // A hidden window is inserted but does not take the focus.
    auto* clip = new TestWindow(desk->getExtent(), "Clipboard", 0);
    clip->hide();
    EXPECT_EQ(desk->insertWindow(clip), clip);
    EXPECT_EQ(desk->current(), second);
}

TEST_F(WindowTest, CascadeOnEightyByTwentyFive) {
    struct Row {
        const char* name;
        int windows;
        bool moves;
    } rows[] = {
        {"one", 1, true}, {"three", 3, true}, {"seventeen", 17, true}, {"eighteen", 18, false}};
    for (const Row& r : rows) {
        for (View* v : std::vector<View*>(desk->children()))
            if (dynamic_cast<Window*>(v)) View::destroy(v);
        std::vector<TestWindow*> ws;
        for (int i = 0; i < r.windows; ++i)
            ws.push_back(add(Rect(3, 2, 40, 12)));
        auto* hidden = add(Rect(0, 0, 80, 23));
        hidden->hide();
        desk->cascade(desk->getExtent());
        for (int i = 0; i < r.windows; ++i) {
            // ws.back() is the frontmost and gets the largest offset.
            int k = i;
            Rect expect = r.moves ? Rect(k, k, 80, 23) : Rect(3, 2, 40, 12);
            EXPECT_EQ(ws[i]->getBounds(), expect) << r.name << " window " << i;
        }
        EXPECT_EQ(hidden->getBounds(), Rect(0, 0, 80, 23)) << r.name;
    }
    // Nothing to arrange, or an area too small: nothing happens.
    desk->cascade(Rect(0, 0, 10, 3));
}

} // namespace

// Scroll bars through the virtual screen: the thumb's place, clamping, the
// moved broadcast, and the mouse on arrows, page areas and the thumb.

#include "platform/ui/ScrollBar.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Palette.h"
#include "platform/ui/Program.h"
#include "platform/ui/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// A window-like owner that counts the bar's moved broadcasts.
class Owner : public Group {
public:
    using Group::Group;
    std::string_view getPalette() const override { return blueWindowPalette(); }
    void handleEvent(Event& ev) override {
        if (ev.what == evBroadcast && ev.message.command == cmdScrollBarMoved)
            moved.push_back(static_cast<ScrollBar*>(ev.message.info)->value());
        Group::handleEvent(ev);
    }
    std::vector<int> moved;
};

struct ScrollBarTest : ::testing::Test {
    ScriptedBackend screen{20, 12};
    Program program{screen};
    Owner* owner = nullptr;
    ScrollBar* vbar = nullptr;
    ScrollBar* hbar = nullptr;

    void SetUp() override {
        owner = new Owner(Rect(0, 0, 20, 12));
        program.insert(owner);
        vbar = new ScrollBar(Rect(19, 0, 20, 10)); // 10 rows: track rows 1..8
        hbar = new ScrollBar(Rect(0, 11, 12, 12)); // 12 columns: track 1..10
        owner->insert(vbar);
        owner->insert(hbar);
    }
    std::string column(int x, int y1, int y2) {
        program.updateCursor();
        screen.flush(program.frame());
        std::string s;
        for (int y = y1; y < y2; ++y)
            s.push_back(static_cast<char>(screen.charAt(x, y)));
        return s;
    }
    std::string rowText(int y, int x1, int x2) {
        program.updateCursor();
        screen.flush(program.frame());
        return screen.row(y).substr(x1, x2 - x1);
    }
};

const std::string B = "\xB1", T = "\xFE";

TEST_F(ScrollBarTest, ThumbAtBothEndsAndInTheMiddle) {
    struct Row {
        const char* name;
        int value, min, max;
        int thumbRow; // 1..8 in the vertical bar
    } rows[] = {
        {"at minimum", 0, 0, 70, 1},
        {"at maximum", 70, 0, 70, 8},
        {"middle", 35, 0, 70, 5},
        {"empty range", 0, 0, 0, 1},
        {"value clamped above", 500, 0, 70, 8},
        {"max raised to min", 9, 10, 3, 1},
    };
    for (const Row& r : rows) {
        vbar->setParams(r.value, r.min, r.max, 5, 1);
        std::string expect = "\x1E" + std::string(8, '\xB1') + "\x1F";
        expect[r.thumbRow] = '\xFE';
        EXPECT_EQ(column(19, 0, 10), expect) << r.name;
    }
    hbar->setParams(100, 0, 100, 10, 1);
    EXPECT_EQ(rowText(11, 0, 12), "\x11" + std::string(9, '\xB1') + T + "\x10");
    EXPECT_EQ(screen.attrAt(1, 11), 0x31);  // page colour of the blue window
    EXPECT_EQ(screen.attrAt(10, 11), 0x31); // controls
}

// A new value redraws only the thumb's old and new cell; what covers the
// bar and a lock of its owner must still be respected.
TEST_F(ScrollBarTest, AMovedThumbRespectsCoveringViewsAndLocks) {
    vbar->setParams(0, 0, 70, 5, 1);
    owner->insert(new View(Rect(18, 3, 20, 6))); // blanks over track rows 3..5
    EXPECT_EQ(column(19, 0, 10), "\x1E\xFE\xB1   \xB1\xB1\xB1\x1F");
    vbar->setValue(35); // to row 5, under the cover
    EXPECT_EQ(column(19, 0, 10), "\x1E\xB1\xB1   \xB1\xB1\xB1\x1F");
    vbar->setValue(70);
    EXPECT_EQ(column(19, 0, 10), "\x1E\xB1\xB1   \xB1\xB1\xFE\x1F");

    owner->lock();
    vbar->setValue(0);
    hbar->setParams(5, 0, 10, 5, 1);
    EXPECT_EQ(column(19, 0, 10), "\x1E\xB1\xB1   \xB1\xB1\xFE\x1F");
    EXPECT_EQ(rowText(11, 0, 12), "\x11" + T + std::string(9, '\xB1') + "\x10");
    owner->unlock();
    EXPECT_EQ(column(19, 0, 10), "\x1E\xFE\xB1   \xB1\xB1\xB1\x1F");
    EXPECT_EQ(rowText(11, 0, 12),
              "\x11" + std::string(5, '\xB1') + T + std::string(4, '\xB1') + "\x10");
}

TEST_F(ScrollBarTest, ClampsAndBroadcastsOnlyWhenTheValueChanged) {
    vbar->setParams(50, 0, 20, 5, 1);
    EXPECT_EQ(vbar->value(), 20);
    EXPECT_EQ(owner->moved, std::vector<int>{20});
    vbar->setParams(20, 0, 20, 5, 1); // nothing changed
    vbar->setParams(20, 0, 30, 5, 1); // range only
    EXPECT_EQ(owner->moved, std::vector<int>{20});
    vbar->setRange(0, 10); // value follows the new maximum
    EXPECT_EQ(owner->moved, (std::vector<int>{20, 10}));
    EXPECT_EQ(vbar->maxValue(), 10);
    vbar->setParams(3, 5, 1, 5, 1);
    EXPECT_EQ(vbar->minValue(), 5);
    EXPECT_EQ(vbar->maxValue(), 5);
    EXPECT_EQ(vbar->value(), 5);
}

TEST_F(ScrollBarTest, ArrowsAndPagesStepAndRepeatWhileHeld) {
    vbar->setParams(10, 0, 70, 7, 1);
    // A press on the down arrow steps once, two auto-repeats twice more.
    screen.push(Event::mouseEvent(evMouseDown, Point(19, 9)));
    screen.push(Event::mouseEvent(evMouseAuto, Point(19, 9)));
    screen.push(Event::mouseEvent(evMouseAuto, Point(19, 9)));
    // Off the bar the repeats do nothing.
    screen.push(Event::mouseEvent(evMouseAuto, Point(5, 5)));
    screen.push(Event::mouseEvent(evMouseUp, Point(19, 9), 0));
    program.run();
    EXPECT_EQ(vbar->value(), 13);
    // The page area above the thumb pages up; the repeats stop when the
    // thumb has reached the pointer.
    vbar->setValue(70); // thumb on row 8
    screen.push(Event::mouseEvent(evMouseDown, Point(19, 2)));
    for (int i = 0; i < 20; ++i)
        screen.push(Event::mouseEvent(evMouseAuto, Point(19, 2)));
    screen.push(Event::mouseEvent(evMouseUp, Point(19, 2), 0));
    program.run();
    EXPECT_EQ(vbar->value(), 14);
    EXPECT_EQ(column(19, 0, 10).find(T), 2u);
}

TEST_F(ScrollBarTest, ThumbDragFollowsThePointer) {
    hbar->setParams(0, 0, 90, 10, 1);
    screen.push(Event::mouseEvent(evMouseDown, Point(1, 11)));
    screen.push(Event::mouseEvent(evMouseMove, Point(10, 11)));
    program.run();
    EXPECT_EQ(hbar->value(), 90);
    screen.push(Event::mouseEvent(evMouseDown, Point(10, 11)));
    screen.push(Event::mouseEvent(evMouseMove, Point(5, 11)));
    screen.push(Event::mouseEvent(evMouseMove, Point(-3, 11))); // beyond the end
    screen.push(Event::mouseEvent(evMouseUp, Point(-3, 11), 0));
    program.run();
    EXPECT_EQ(hbar->value(), 0);
    EXPECT_EQ(owner->moved, (std::vector<int>{90, 40, 0}));
}

TEST_F(ScrollBarTest, TinyBarsDrawAndTakeClicksWithoutAThumb) {
    auto* tiny = new ScrollBar(Rect(0, 0, 1, 1));
    owner->insert(tiny);
    tiny->setParams(5, 0, 10, 2, 1);
    screen.pushClick(Point(0, 0));
    program.run();
    EXPECT_EQ(tiny->value(), 4);
    EXPECT_EQ(column(0, 0, 1), "\x1E");
    auto* none = new ScrollBar(Rect(2, 0, 2, 0));
    owner->insert(none);
    none->setParams(1, 0, 3, 1, 1);
    none->drawView();
}

} // namespace

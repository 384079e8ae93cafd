// The mouse's timing: double clicks, the auto-repeat while a button is
// held, and the buttons still held after each report.

#include "platform/term/MouseTracker.h"

#include <gtest/gtest.h>

namespace {

using term::MouseTracker;

// The tests pass this event to complete(), which fills in its double-click flag and the buttons
// held, and then read both from the same event.
ui::Event report(uint16_t what, int x, int y, uint8_t button) {
    return ui::Event::mouseEvent(what, ui::Point(x, y), button);
}

TEST(MouseTracker, DoubleClickNeedsTheSameButtonAndCellInTime) {
    struct Row {
        const char* name;
        // Counted from the first press at 1000, not from its release at 1050, so the limit itself
        // still makes a double click and one millisecond more does not.
        int secondAtMs;
        int x;
        uint8_t button;
        bool doubleClick;
    } rows[] = {
        {"quick second press", 300, 5, ui::mbLeftButton, true},
        {"at the limit", MouseTracker::doubleClickMs, 5, ui::mbLeftButton, true},
        {"too late", MouseTracker::doubleClickMs + 1, 5, ui::mbLeftButton, false},
        {"other cell", 100, 6, ui::mbLeftButton, false},
        {"other button", 100, 5, ui::mbRightButton, false},
    };
    for (const Row& r : rows) {
        // A new tracker for each row, or the last press of one row could pair with the first press
        // of the next.
        MouseTracker m;
        ui::Event a = report(ui::evMouseDown, 5, 3, ui::mbLeftButton);
        m.complete(a, 1000);
        EXPECT_FALSE(a.mouse.doubleClick) << r.name;
        ui::Event up = report(ui::evMouseUp, 5, 3, ui::mbLeftButton);
        m.complete(up, 1050);
        ui::Event b = report(ui::evMouseDown, r.x, 3, r.button);
        m.complete(b, 1000 + r.secondAtMs);
        EXPECT_EQ(b.mouse.doubleClick, r.doubleClick) << r.name;
    }
}

TEST(MouseTracker, ThirdPressStartsAgain) {
    MouseTracker m;
    bool dbl[4];
    for (int i = 0; i < 4; ++i) {
        ui::Event e = report(ui::evMouseDown, 1, 1, ui::mbLeftButton);
        // Presses come at 0, 100, 200 and 300. The one at 200 is close enough to the one at 100,
        // but that press already ended a pair, so 200 starts a new pair and 300 completes it.
        m.complete(e, 100 * i);
        dbl[i] = e.mouse.doubleClick;
        ui::Event up = report(ui::evMouseUp, 1, 1, ui::mbLeftButton);
        m.complete(up, 100 * i + 10);
    }
    EXPECT_FALSE(dbl[0]);
    EXPECT_TRUE(dbl[1]);
    EXPECT_FALSE(dbl[2]);
    EXPECT_TRUE(dbl[3]);
}

TEST(MouseTracker, AutoRepeatWhileHeld) {
    MouseTracker m;
    ui::Event e = report(ui::evMouseDown, 2, 2, ui::mbLeftButton);
    m.complete(e, 0);
    ui::Event a;
    // The timeout is the time left until the next repeat is due: the long delay after the press,
    // then the shorter interval once a repeat was given.
    EXPECT_EQ(m.timeoutMs(0), MouseTracker::autoDelayMs);
    EXPECT_FALSE(m.autoRepeat(MouseTracker::autoDelayMs - 1, a));
    ASSERT_TRUE(m.autoRepeat(MouseTracker::autoDelayMs, a));
    EXPECT_EQ(a.what, ui::evMouseAuto);
    EXPECT_EQ(a.mouse.buttons, ui::mbLeftButton);
    EXPECT_EQ(a.mouse.where, ui::Point(2, 2));
    EXPECT_EQ(m.timeoutMs(MouseTracker::autoDelayMs), MouseTracker::autoIntervalMs);
    EXPECT_FALSE(m.autoRepeat(MouseTracker::autoDelayMs + 49, a));
    EXPECT_TRUE(m.autoRepeat(MouseTracker::autoDelayMs + 50, a));

    // The repeat follows the pointer.
    ui::Event move = report(ui::evMouseMove, 7, 4, ui::mbLeftButton);
    // The move must not restart the wait: 50 ms counted from 470 would make the next repeat due at
    // 520, and the call at 500 would fail.
    m.complete(move, 470);
    EXPECT_EQ(move.mouse.buttons, ui::mbLeftButton);
    ASSERT_TRUE(m.autoRepeat(500, a));
    EXPECT_EQ(a.mouse.where, ui::Point(7, 4));

    // After a long pause one event, then the steady rate again.
    EXPECT_TRUE(m.autoRepeat(3000, a));
    // Repeats missed during the pause are dropped, not queued; the next is due 50 ms after the
    // late one, at 3050.
    EXPECT_FALSE(m.autoRepeat(3000, a));
    EXPECT_TRUE(m.autoRepeat(3050, a));

    ui::Event up = report(ui::evMouseUp, 7, 4, ui::mbLeftButton);
    m.complete(up, 3060);
    EXPECT_EQ(up.mouse.buttons, 0);
    EXPECT_FALSE(m.autoRepeat(5000, a));
    // With no button held no repeat is pending, and -1 says so.
    EXPECT_EQ(m.timeoutMs(5000), -1);
}

TEST(MouseTracker, ButtonsStillHeld) {
    MouseTracker m;
    ui::Event l = report(ui::evMouseDown, 0, 0, ui::mbLeftButton);
    m.complete(l, 0);
    ui::Event r = report(ui::evMouseDown, 0, 0, ui::mbRightButton);
    m.complete(r, 10);
    // The report names only the right button; the left one comes from the earlier press.
    EXPECT_EQ(r.mouse.buttons, ui::mbLeftButton | ui::mbRightButton);
    ui::Event upR = report(ui::evMouseUp, 0, 0, ui::mbRightButton);
    m.complete(upR, 20);
    EXPECT_EQ(upR.mouse.buttons, ui::mbLeftButton);
    // A release that does not say which button ends them all.
    ui::Event upAll = report(ui::evMouseUp, 0, 0, 0);
    m.complete(upAll, 30);
    EXPECT_EQ(upAll.mouse.buttons, 0);
    EXPECT_EQ(m.buttons(), 0);
}

} // namespace

#pragma once
// The desktop: the group between the menu bar and the status line that
// holds the windows in front of its background. It inserts new windows,
// arranges them in a cascade, switches between them, and keeps them inside
// itself when the screen changes size.

#include "Group.h"

namespace ui {

class Background;
class Program;
class Window;

class Desktop : public Group {
public:
    explicit Desktop(const Rect& bounds);

    // Makes the background view; derived desktops replace it. Called once,
    // when the desktop is first inserted or first used.
    virtual Background* createBackground(const Rect& bounds);
    // The background, built on first use (nullptr when createBackground
    // answered nullptr).
    Background* background();

    // Inserts a new window and makes it the active one when it passes the
    // program's validity check and the active window agrees to give up the
    // focus (validate(cmdReleasedFocus)); otherwise destroys it. Answers the
    // window, or nullptr.
    Window* insertWindow(Window* window);

    // Arranges the visible tileable views in a cascade over `area`: the
    // frontmost furthest down and right, each reaching the area's
    // bottom-right corner. Moves nothing when n views would not fit with
    // the backmost one's minimum size (minimum width > area width - n, or
    // minimum height > area height - n).
    void cascade(const Rect& area);

    // The desktop of `app` (default: the running program), or nullptr.
    static Desktop* of(const Program* app = nullptr);

    void handleEvent(Event& ev) override;
    void setState(uint16_t flag, bool enable) override;
    // As the program's desktop it keeps to the rows between the menu bar
    // and the status line whatever size the screen passes through.
    void calcBounds(Rect& bounds, Point delta) override;

protected:
    Background* background_ = nullptr;

private:
    void makeBackground();
    bool backgroundMade_ = false;
};

} // namespace ui

#pragma once
// A framed, numbered window: a group with a Frame as its backmost child. It
// can be moved, resized, zoomed and closed (each allowed by a flag), by the
// mouse on its frame, by the keyboard (cmdMoveResize) and by the commands
// cmdClose and cmdZoom, which the active window carries out.

#include "Group.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

class Frame;

// Window flags: what the user may do with the window.
enum : uint8_t {
    wfMove = 0x01,
    wfGrow = 0x02,
    wfClose = 0x04,
    wfZoom = 0x08,
};

// The colour scheme a window draws with.
enum class WindowPalette : uint8_t { Blue, Cyan, Gray, Dialog };

enum class DragMode : uint8_t { Move, Grow };

class Window : public Group {
public:
    // The smallest size the platform allows for a window.
    static constexpr Point minWindowSize{16, 6};

    // A window with the bounds (owner coordinates), the title the frame
    // shows (see title()) and the number shown in the frame when it is 1..9.
    Window(const Rect& bounds, std::string_view title, int16_t number);

    uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
    // Shown in the frame and selectable with Alt+digit when 1..9.
    int16_t number;
    WindowPalette palette = WindowPalette::Blue;
    // The bounds to go back to when a zoomed window is zoomed again.
    Rect zoomRect;

    Frame* frame() const { return frame_; }

    // The title the frame shows, asked each time it draws; the frame shows
    // as much of it as fits in maxSize characters. The default answers the
    // stored title.
    virtual std::string title(int maxSize) const;
    void setTitle(std::string_view title);

    // Asks every view with validate(cmdClose) and destroys the window when
    // all agree. The window must not be used after a close that agreed.
    virtual void close();
    // Toggles between the window's own bounds and its owner's whole extent.
    virtual void zoom();
    // True while the window covers its owner's whole extent.
    bool isZoomed() const;

    // Moves (Move) or resizes (Grow) the window while the mouse button that
    // made `ev` stays down; the window stays inside its owner and within
    // sizeLimits().
    void dragWithMouse(Event& ev, DragMode mode);
    // Lets the keyboard move (arrows) and resize (Shift+arrows) the window
    // until Enter keeps or Esc undoes the change.
    void dragWithKeyboard();

    void handleEvent(Event& ev) override;
    // Selection makes the window active and switches the window commands.
    void setState(uint16_t flag, bool enable) override;
    // Smallest minWindowSize, largest the owner's size.
    void sizeLimits(Point& min, Point& max) override;
    // A zoomed window follows its owner's size; any other keeps its place
    // and size as far as the owner's new extent allows, and gets them back
    // when the owner grows again.
    void calcBounds(Rect& bounds, Point delta) override;
    std::string_view getPalette() const override;

protected:
    Frame* frame_ = nullptr;
    std::string title_;

private:
    // Clamps r to the size limits and moves it inside the owner's extent.
    Rect keptInside(Rect r);
    void enableWindowCommands(bool enable);
};

} // namespace ui

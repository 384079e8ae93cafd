#pragma once
// The basic view: a rectangle of cells inside its owner group, with state
// flags, options, an event mask, a text cursor and a palette. Views never
// write to the terminal: they write rows of cells that the owner chain clips
// to what is visible and puts into the frame.

#include "Cell.h"
#include "DrawBuffer.h"
#include "Event.h"
#include "Geometry.h"

#include <cstdint>
#include <string_view>

namespace ui {

class Group;
class Program;

// State flags.
enum : uint16_t {
    sfVisible = 0x0001,
    sfCursorVis = 0x0002,
    sfCursorIns = 0x0004, // block cursor instead of the underline
    sfActive = 0x0010,
    sfSelected = 0x0020,
    sfFocused = 0x0040,
    sfDragging = 0x0080,
    sfDisabled = 0x0100,
    sfModal = 0x0200,
    sfExposed = 0x0800,
};

// Options.
enum : uint16_t {
    ofSelectable = 0x0001,
    ofTopSelect = 0x0002,  // selecting the view also brings it to the front
    ofFirstClick = 0x0004, // the click that selects the view is also handled by it
    ofFramed = 0x0008,
    ofPreProcess = 0x0010,  // sees focused events before the focused view
    ofPostProcess = 0x0020, // sees focused events after the focused view
    ofTileable = 0x0080,
    ofCenterX = 0x0100,
    ofCenterY = 0x0200,
    ofCentered = ofCenterX | ofCenterY,
};

// Grow modes: which edges follow the owner's bottom-right corner when the
// owner changes size.
enum : uint8_t {
    gfGrowLoX = 0x01,
    gfGrowLoY = 0x02,
    gfGrowHiX = 0x04,
    gfGrowHiY = 0x08,
    gfGrowAll = 0x0F,
};

class View {
public:
    explicit View(const Rect& bounds);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // --- geometry -------------------------------------------------------
    Group* owner() const { return owner_; }
    Point origin() const { return origin_; }
    Point size() const { return size_; }
    int width() const { return size_.x; }
    int height() const { return size_.y; }
    // Bounds in the owner's coordinates.
    Rect getBounds() const { return Rect(origin_, origin_ + size_); }
    // Bounds in the view's own coordinates: (0, 0) to its size.
    Rect getExtent() const { return Rect(0, 0, size_.x, size_.y); }
    // Sets the bounds without drawing anything.
    void setBounds(const Rect& bounds);
    // Gives the view new bounds and redraws it; groups also move their views.
    virtual void changeBounds(const Rect& bounds);
    // Clamps the bounds to sizeLimits(), changes them and redraws the owner.
    void locate(Rect bounds);
    // The rectangle this view takes after its owner's size changed by delta.
    virtual void calcBounds(Rect& bounds, Point delta);
    // The smallest and largest size the view accepts.
    virtual void sizeLimits(Point& min, Point& max);
    // The rectangle the owner's resizes last asked of the view, before it
    // was fitted into the size limits; the bounds themselves once the view
    // has been placed in any other way since. A view squeezed by a tiny
    // owner thus gets its old place back when the owner grows again.
    Rect layoutBounds() const;
    // The view as a group, or nullptr: lets the focus chain be walked
    // without a type query per level.
    virtual Group* asGroup() { return nullptr; }
    virtual const Group* asGroup() const { return nullptr; }
    // Converts between screen and view coordinates.
    Point makeGlobal(Point p) const;
    Point makeLocal(Point p) const;
    // True when the screen point lies inside the view.
    bool containsMouse(const Event& ev) const;

    // --- state ----------------------------------------------------------
    uint16_t state = sfVisible;
    uint16_t options = 0;
    uint16_t eventMask = evMouseDown | evKeyDown | evCommand | evMouseWheel;
    uint8_t growMode = 0;
    uint16_t helpCtx = 0;

    bool getState(uint16_t flags) const { return (state & flags) == flags; }
    // Sets or clears state flags and does what each change implies.
    virtual void setState(uint16_t flag, bool enable);
    bool isVisible() const { return state & sfVisible; }
    bool isExposed() const { return state & sfExposed; }
    void show();
    void hide();
    // Makes the view the current one of its owner (and brings it to the
    // front when it has ofTopSelect).
    void select();
    // Moves the view in front of all its siblings.
    void makeFirst();
    // Moves the view just in front of `target` (nullptr: to the back).
    void putInFrontOf(View* target);

    // --- the text cursor (view-relative) --------------------------------
    Point cursor;
    void setCursor(int x, int y) { cursor = Point(x, y); }
    void showCursor() { setState(sfCursorVis, true); }
    void hideCursor() { setState(sfCursorVis, false); }
    void normalCursor() { setState(sfCursorIns, false); }
    void blockCursor() { setState(sfCursorIns, true); }

    // --- drawing --------------------------------------------------------
    // Paints the whole view. The default fills it with blanks of colour 1.
    virtual void draw();
    // Paints the view when it is exposed.
    void drawView();
    // Whether a drawView() now would only be remembered for the unlock of
    // the view or of an owner.
    bool drawDeferred() const;
    // The palette: byte i (0-based) maps colour index i + 1 of this view to a
    // colour index of the owner. An empty palette passes indices unchanged.
    virtual std::string_view getPalette() const;
    // The screen attribute of a colour index, resolved through the owners.
    uint8_t mapColor(uint8_t index) const;
    // Two attributes at once: low byte of `pair` is the first index, high
    // byte the second; the result holds the attributes in the same places.
    uint16_t getColor(uint16_t pair) const;
    // Writes w x h cells (row-major) at the view-relative position.
    void writeBuf(int x, int y, int w, int h, const Cell* cells);
    // writeBuf() of one row, for views that write many.
    void writeRow(int x, int y, int w, const Cell* cells);
    // Writes the first w cells of `b` to each of h rows.
    void writeLine(int x, int y, int w, int h, const DrawBuffer& b);
    void writeChar(int x, int y, uint8_t ch, uint8_t colorIndex, int count);
    void writeStr(int x, int y, std::string_view s, uint8_t colorIndex);

    // Counts the changes that can alter what covers a view: bounds,
    // visibility and exposure of any view, and insertions, removals and
    // reordering of children. Anything that changes these without going
    // through setBounds(), setState(), insert(), remove() or putInFrontOf()
    // must call treeChanged().
    static void treeChanged() { ++treeEpoch_; }
    static uint32_t treeEpoch() { return treeEpoch_; }
    // True when the whole view reaches the program's frame with nothing in
    // front of it and nothing cut off by its owners; `frameOrigin()` is then
    // its top-left cell in the frame. The answer is remembered until the
    // tree changes.
    bool reachesFrameWhole() const {
        if (clipEpoch_ != treeEpoch_) updateClip();
        return unclipped_;
    }
    Point frameOrigin() const { return frameOrigin_; }

    // --- events ---------------------------------------------------------
    // The view's dispatch point. The default selects a selectable view that
    // is clicked while not selected.
    virtual void handleEvent(Event& ev);
    // Marks the event handled by this view.
    void clearEvent(Event& ev);
    // The next event, from the program's event source.
    virtual void getEvent(Event& ev);
    // Queues an event that getEvent will deliver next.
    virtual void putEvent(const Event& ev);
    // After a mouse press: waits for the next event of `mask` and returns
    // false when the button was released instead.
    bool mouseEvent(Event& ev, uint16_t mask);
    // Whether the view agrees to `command` (cmdClose, cmdQuit...); command
    // 0 asks whether construction succeeded.
    virtual bool validate(uint16_t command);
    // Ends the modal view that holds this view with `command`.
    virtual void endModal(uint16_t command);
    // Runs the view modally; plain views end at once with cmdCancel.
    virtual uint16_t execute();

    // --- the application's command set -----------------------------------
    static bool commandEnabled(uint16_t command);
    static void enableCommand(uint16_t command);
    static void disableCommand(uint16_t command);
    static void setCommandEnabled(uint16_t command, bool enable);

    // Sends an event straight to `receiver`; answers the view that handled
    // it, or nullptr.
    static View* message(View* receiver, uint16_t what, uint16_t command, void* info);

    // Removes the view from its owner (if any) and deletes it.
    static void destroy(View* view);

protected:
    friend class Group;
    friend class Program;
    Group* owner_ = nullptr;
    Point origin_;
    Point size_;
    // Redraw deferral (used by groups): while lockCount_ > 0 a drawView()
    // of the view or of anything inside it only marks drawPending_.
    int lockCount_ = 0;
    bool drawPending_ = false;

    // Records that an owner's resize asked for `wanted` and gave `given`
    // (both in owner coordinates); calcBounds() calls it with its answer.
    void setLayout(const Rect& wanted, const Rect& given);

private:
    // Works out reachesFrameWhole() afresh.
    void updateClip() const;

    static uint32_t treeEpoch_;
    // The tree epoch that unclipped_ and frameOrigin_ were computed at.
    mutable uint32_t clipEpoch_ = 0;
    mutable bool unclipped_ = false;
    mutable Point frameOrigin_;
    Rect layoutWanted_;
    Rect layoutGiven_;
    bool hasLayout_ = false;
};

} // namespace ui

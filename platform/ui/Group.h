#pragma once
// A view made of views. A group owns its children and destroys them with
// itself; it keeps them in order front to back, draws them back to front,
// routes events to them and moves the focus among them.

#include "View.h"

#include <functional>
#include <vector>

namespace ui {

enum class SelectMode { Normal, Enter, Leave };

class Group : public View {
public:
    explicit Group(const Rect& bounds);
    ~Group() override;

    // Inserts `p` in front of all children; a visible selectable view
    // becomes the current one.
    void insert(View* p);
    // Inserts `p` just in front of `target` (nullptr: behind all others).
    void insertBefore(View* p, View* target);
    // Takes `p` out of the group without deleting it.
    void remove(View* p);

    // Children from the frontmost to the backmost.
    const std::vector<View*>& children() const { return children_; }
    View* first() const { return children_.empty() ? nullptr : children_.front(); }
    // The first child, front to back, for which `test` holds.
    View* firstThat(const std::function<bool(View*)>& test) const;
    void forEach(const std::function<void(View*)>& action) const;
    // Position of `p` in the front-to-back order, or -1.
    int indexOf(const View* p) const;

    // The selected child, which receives the focused events.
    View* current() const { return current_; }
    void setCurrent(View* p, SelectMode mode);
    // Makes the frontmost visible selectable child current.
    void resetCurrent();
    // Moves the focus to the next (or previous) selectable child in insertion
    // order, wrapping around.
    void selectNext(bool backwards);
    // Focuses the selectable child inserted first.
    void focusFirst();

    Group* asGroup() override { return this; }
    const Group* asGroup() const override { return this; }

    void changeBounds(const Rect& bounds) override;
    void draw() override;
    void setState(uint16_t flag, bool enable) override;
    void handleEvent(Event& ev) override;
    // Asks every child; all must agree.
    bool validate(uint16_t command) override;
    void endModal(uint16_t command) override;
    // Runs this group's event loop until endModal() gives a command that
    // validate() accepts; answers that command.
    uint16_t execute() override;
    // Runs `p` modally inside this group (inserting it for the time when it
    // has no owner) and answers the command it ended with.
    uint16_t execView(View* p);

    // Writes one clipped row span of `child` (group coordinates) onwards to
    // the frame, leaving out what the views in front of it cover.
    void writeChild(const View* child, int y, int x1, int x2, const Cell* cells);

    // Redraws are deferred while locked; unlock() redraws once if a redraw
    // was asked for meanwhile.
    void lock() { ++lockCount_; }
    void unlock();

protected:
    friend class View;
    // Deletes every child, front to back, without redrawing anything.
    void destroyChildren();
    // Hands the part of a span that no child in front of index `front`
    // covers to the owner, splitting it around the views in front.
    void writeSpan(int front, int y, int x1, int x2, const Cell* cells);
    uint16_t endState_ = 0;
    std::vector<View*> children_;
    View* current_ = nullptr;
    bool destroying_ = false;

private:
    // Which phase a focused event is in while the group routes it.
    enum class Phase { Focused, PreProcess, PostProcess };
    void routeTo(View* p, Event& ev, Phase phase);
};

} // namespace ui

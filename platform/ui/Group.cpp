/*
 * Keeps child views in a list ordered front to back, index 0 being the frontmost, and does the
 * work that needs the whole list: ownership, focus, event routing, modal loops and clipped output.
 * Events travel down through handleEvent() and routeTo(), while drawn cells travel up through
 * writeChild() and writeSpan(), one owner at a time, until they reach the application. Handlers
 * may change the list while it is being walked, so event, state and validation walks run over a
 * copy and check each view first. That check relies on treeChanged() being called whenever the
 * list changes.
 */
#include "Group.h"

#include "Commands.h"
#include "Program.h"

#include <algorithm>

namespace ui {

namespace {

// A copy of a group's children to walk while handlers may insert, remove or
// reorder views. Small groups are copied onto the stack.
class ChildSnapshot {
public:
    // data_ may point into the object's own inline_ array, so a snapshot must be used where it was
    // built and not copied.
    explicit ChildSnapshot(const Group& g) : group_(g), epoch_(View::treeEpoch()) {
        const std::vector<View*>& c = g.children();
        size_ = c.size();
        if (size_ <= inlineCount) {
            std::copy(c.begin(), c.end(), inline_);
            data_ = inline_;
        } else {
            heap_ = c;
            data_ = heap_.data();
        }
    }
    View* const* begin() const { return data_; }
    View* const* end() const { return data_ + size_; }
    // Whether `v` still belongs to the group. While the tree is unchanged
    // every view of the copy does, and no search is needed.
    bool stillChild(const View* v) const {
        // The search compares addresses only, so it can be asked about a view that a handler has
        // already deleted.
        return View::treeEpoch() == epoch_ || group_.indexOf(v) >= 0;
    }

private:
    static constexpr size_t inlineCount = 16;
    const Group& group_;
    uint32_t epoch_;
    size_t size_;
    View* inline_[inlineCount];
    std::vector<View*> heap_;
    View* const* data_;
};

} // namespace

Group::Group(const Rect& bounds) : View(bounds) {
    options |= ofSelectable;
    eventMask = 0xFFFF;
}

Group::~Group() {
    destroyChildren();
}

void Group::destroyChildren() {
    // The list is emptied and each owner_ cleared before the delete, so a child's destructor finds
    // no group to leave. destroying_ keeps remove() from choosing a new current view or redrawing
    // meanwhile.
    destroying_ = true;
    current_ = nullptr;
    treeChanged();
    std::vector<View*> doomed;
    doomed.swap(children_);
    for (View* v : doomed) {
        v->owner_ = nullptr;
        delete v;
    }
}

void Group::insert(View* p) {
    insertBefore(p, first());
}

// A null view or one that already has an owner is ignored. A null target, or one that is not a
// child here, puts the view at the back.
void Group::insertBefore(View* p, View* target) {
    if (!p || p->owner_) return;
    // In a group 80 wide, a view 30 wide gets x = (80 - 30) / 2 = 25.
    if (p->options & ofCenterX) p->origin_.x = static_cast<int16_t>((size_.x - p->size_.x) / 2);
    if (p->options & ofCenterY) p->origin_.y = static_cast<int16_t>((size_.y - p->size_.y) / 2);
    bool visible = p->state & sfVisible;
    // The bits are cleared directly and visibility is restored through setState() at the end, so
    // the view is shown only once it is in the list and has its owner.
    p->state &= ~(sfVisible | sfExposed);
    int at = target ? indexOf(target) : -1;
    if (at < 0)
        children_.push_back(p);
    else
        children_.insert(children_.begin() + at, p);
    p->owner_ = this;
    treeChanged();
    if (state & sfActive) p->setState(sfActive, true);
    if (visible) p->setState(sfVisible, true);
}

// Takes the view out without deleting it; the caller owns it afterwards.
void Group::remove(View* p) {
    int i = indexOf(p);
    if (i < 0) return;
    bool visible = p->isVisible();
    if (p->isExposed()) p->setState(sfExposed, false);
    if (current_ == p) setCurrent(nullptr, SelectMode::Normal);
    // The state changes above run view code that may reorder the list, so the index is looked up
    // again.
    i = indexOf(p);
    if (i >= 0) children_.erase(children_.begin() + i);
    p->owner_ = nullptr;
    treeChanged();
    if (visible && !destroying_) {
        if (p->options & ofSelectable) resetCurrent();
        drawView();
    }
}

View* Group::firstThat(const std::function<bool(View*)>& test) const {
    for (View* v : children_)
        if (test(v)) return v;
    return nullptr;
}

void Group::forEach(const std::function<void(View*)>& action) const {
    ChildSnapshot copy(*this);
    for (View* v : copy)
        if (copy.stillChild(v)) action(v);
}

int Group::indexOf(const View* p) const {
    auto it = std::find(children_.begin(), children_.end(), p);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

// Enter leaves the old view selected beneath a modal one, and Leave relies on that by not
// selecting it again. Focus moves only if the group itself has it.
void Group::setCurrent(View* p, SelectMode mode) {
    if (current_ == p) return;
    lock();
    View* old = current_;
    current_ = p;
    if (old) {
        if (state & sfFocused) old->setState(sfFocused, false);
        if (mode != SelectMode::Enter) old->setState(sfSelected, false);
    }
    if (p) {
        if (mode != SelectMode::Leave) p->setState(sfSelected, true);
        if (state & sfFocused) p->setState(sfFocused, true);
    }
    unlock();
}

void Group::resetCurrent() {
    View* p = firstThat([](View* v) {
        return (v->state & sfVisible) && (v->options & ofSelectable) && !(v->state & sfDisabled);
    });
    // A modal view keeps the focus while it runs.
    if (current_ && (current_->state & sfModal)) return;
    setCurrent(p, SelectMode::Normal);
}

void Group::selectNext(bool backwards) {
    if (children_.empty()) return;
    // Insertion order is back to front, so "next" means one step towards
    // the front of the list.
    int n = static_cast<int>(children_.size());
    // With no current view the first step lands on n - 1 going forwards and on 0 going backwards.
    // With three children and index 0 current, forwards wraps to ((0 - 1) % 3 + 3) % 3 = 2.
    int start = current_ ? indexOf(current_) : (backwards ? -1 : n);
    for (int step = 1; step <= n; ++step) {
        int i = backwards ? (start + step) % n : ((start - step) % n + n) % n;
        View* v = children_[i];
        if ((v->state & sfVisible) && (v->options & ofSelectable) && !(v->state & sfDisabled)) {
            v->select();
            return;
        }
    }
}

void Group::focusFirst() {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        View* v = *it;
        if ((v->state & sfVisible) && (v->options & ofSelectable) && !(v->state & sfDisabled)) {
            setCurrent(v, SelectMode::Normal);
            return;
        }
    }
}

void Group::changeBounds(const Rect& bounds) {
    Point oldSize = size_;
    setBounds(bounds);
    Point delta = size_ - oldSize;
    lock();
    // Children's origins are relative to the group, so a plain move leaves them alone.
    if (delta.x != 0 || delta.y != 0) {
        std::vector<View*> copy = children_;
        for (View* v : copy) {
            Rect r;
            v->calcBounds(r, delta);
            v->changeBounds(r);
        }
    }
    // Forces one redraw at the outermost unlock(), even if no child asked for it.
    drawPending_ = true;
    unlock();
}

void Group::draw() {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->isVisible()) (*it)->drawView();
}

void Group::unlock() {
    if (lockCount_ > 0 && --lockCount_ == 0 && drawPending_) {
        drawPending_ = false;
        drawView();
    }
}

void Group::setState(uint16_t flag, bool enable) {
    View::setState(flag, enable);
    if (flag & (sfActive | sfDragging)) {
        lock();
        forEach([&](View* v) { v->setState(flag & (sfActive | sfDragging), enable); });
        unlock();
    }
    // Focus and exposure are compared with ==, so they reach the children only when changed on
    // their own, not combined with other flags.
    if (flag == sfFocused && current_) current_->setState(sfFocused, enable);
    if (flag == sfExposed) {
        forEach([&](View* v) {
            if (v->isVisible() && v->isExposed() != enable) v->setState(sfExposed, enable);
        });
    }
}

// A disabled view is refused positional and focused events but still receives broadcasts.
void Group::routeTo(View* p, Event& ev, Phase phase) {
    if (!p || ev.what == evNothing) return;
    if ((p->state & sfDisabled) && (ev.what & (evPositional | evFocused))) return;
    if (phase == Phase::PreProcess && !(p->options & ofPreProcess)) return;
    if (phase == Phase::PostProcess && !(p->options & ofPostProcess)) return;
    if (ev.what & p->eventMask) p->handleEvent(ev);
}

void Group::handleEvent(Event& ev) {
    View::handleEvent(ev);
    if (ev.what == evNothing) return;
    if (ev.what & evFocused) {
        ChildSnapshot copy(*this);
        for (View* v : copy)
            if (copy.stillChild(v)) routeTo(v, ev, Phase::PreProcess);
        // current_ is read only now, so a focus change made in the first pass takes effect. Once a
        // handler clears the event, routeTo() ignores the remaining views.
        if (current_) routeTo(current_, ev, Phase::Focused);
        for (View* v : copy)
            if (copy.stillChild(v)) routeTo(v, ev, Phase::PostProcess);
    } else if (ev.what & evPositional) {
        Point p = makeLocal(ev.mouse.where);
        // The search runs front to back, so only the topmost view under the mouse gets the event,
        // even if it ignores it.
        View* target =
            firstThat([&](View* v) { return v->isVisible() && v->getBounds().contains(p); });
        routeTo(target, ev, Phase::Focused);
    } else {
        ChildSnapshot copy(*this);
        for (View* v : copy)
            if (copy.stillChild(v)) routeTo(v, ev, Phase::Focused);
    }
}

bool Group::validate(uint16_t command) {
    ChildSnapshot copy(*this);
    for (View* v : copy)
        if (copy.stillChild(v) && !v->validate(command)) return false;
    return true;
}

void Group::endModal(uint16_t command) {
    if (state & sfModal)
        endState_ = command;
    else
        View::endModal(command);
}

// Runs until a non-zero command is stored by endModal() and every child accepts it; a refusal
// resets endState_ and resumes the loop. Exhausted input returns cmdCancel without validation.
uint16_t Group::execute() {
    Program* app = Program::application;
    do {
        endState_ = 0;
        do {
            Event ev;
            getEvent(ev);
            if (app && app->inputExhausted()) return cmdCancel;
            handleEvent(ev);
        } while (endState_ == 0);
    } while (!validate(endState_));
    return endState_;
}

uint16_t Group::execView(View* p) {
    if (!p) return cmdCancel;
    Group* savedOwner = p->owner();
    View* savedCurrent = current_;
    p->setState(sfModal, true);
    if (!savedOwner) {
        // Inserted hidden, so that the insertion itself does not take the
        // selection away from the current view: the modal view is entered
        // on top of it.
        bool visible = p->state & sfVisible;
        p->state &= ~sfVisible;
        treeChanged();
        insert(p);
        setCurrent(p, SelectMode::Enter);
        if (visible) p->setState(sfVisible, true);
    } else {
        setCurrent(p, SelectMode::Enter);
    }
    uint16_t result = p->execute();
    if (!savedOwner) remove(p);
    // The earlier current view may have been removed during the modal loop, and a null one is not
    // found either; both cases choose a new current view.
    if (indexOf(savedCurrent) >= 0)
        setCurrent(savedCurrent, SelectMode::Leave);
    else
        resetCurrent();
    p->setState(sfModal, false);
    return result;
}

void Group::writeChild(const View* child, int y, int x1, int x2, const Cell* cells) {
    if (!isExposed() || y < 0 || y >= size_.y) return;
    int c1 = std::max(x1, 0), c2 = std::min(x2, static_cast<int>(size_.x));
    if (c1 >= c2) return;
    int front = indexOf(child);
    if (front < 0) return;
    // cells[0] belongs to column x1, so clipping on the left must advance the pointer: x1 = -2
    // gives c1 = 0 and cells + 2.
    writeSpan(front, y, c1, c2, cells + (c1 - x1));
}

// Cuts the span around the nearest overlapping view in front and recurses on what remains. For a
// span 0..20 covered at 5..10, the pieces are 0..5 with cells and 10..20 with cells + 10. Each
// piece continues from index i, since the views already passed did not touch the span. A piece
// nothing covers goes to the owner, which clips it against this group's own siblings.
void Group::writeSpan(int front, int y, int x1, int x2, const Cell* cells) {
    for (int i = front - 1; i >= 0; --i) {
        const View* v = children_[i];
        if (!v->isVisible()) continue;
        Rect r = v->getBounds();
        if (y < r.a.y || y >= r.b.y || r.b.x <= x1 || r.a.x >= x2) continue;
        // The view in front covers part of the span: what lies left and
        // right of it may still be visible.
        if (r.a.x > x1) writeSpan(i, y, x1, r.a.x, cells);
        if (r.b.x < x2) writeSpan(i, y, r.b.x, x2, cells + (r.b.x - x1));
        return;
    }
    if (owner_)
        owner_->writeChild(this, y + origin_.y, x1 + origin_.x, x2 + origin_.x, cells);
    else if (this == Program::application)
        static_cast<Program*>(this)->writeToFrame(y, x1, x2, cells);
}

} // namespace ui

#include "View.h"

#include "Commands.h"
#include "Glyphs.h"
#include "Group.h"
#include "Program.h"

#include <climits>
#include <cstring>

namespace ui {

// Starts above the clip epoch of a new view, which therefore computes its
// clip on first use.
uint32_t View::treeEpoch_ = 1;

View::View(const Rect& bounds) {
    setBounds(bounds);
}

View::~View() = default;

void View::setBounds(const Rect& bounds) {
    treeChanged();
    origin_ = bounds.a;
    // A view is never given a negative size, whatever its owner does.
    size_ = Point(std::max(0, bounds.width()), std::max(0, bounds.height()));
    // Bounds other than the ones a resize gave end the remembered layout.
    if (hasLayout_ && getBounds() != layoutGiven_) hasLayout_ = false;
}

Rect View::layoutBounds() const {
    return hasLayout_ ? layoutWanted_ : getBounds();
}

void View::setLayout(const Rect& wanted, const Rect& given) {
    layoutWanted_ = wanted;
    layoutGiven_ = given;
    hasLayout_ = true;
}

void View::changeBounds(const Rect& bounds) {
    setBounds(bounds);
    drawView();
}

void View::sizeLimits(Point& min, Point& max) {
    min = Point(0, 0);
    if (owner_)
        max = owner_->size();
    else
        max = Point(INT16_MAX, INT16_MAX);
}

void View::locate(Rect bounds) {
    Point min, max;
    sizeLimits(min, max);
    int w = std::clamp(bounds.width(), static_cast<int>(min.x), std::max<int>(min.x, max.x));
    int h = std::clamp(bounds.height(), static_cast<int>(min.y), std::max<int>(min.y, max.y));
    bounds.b = Point(bounds.a.x + w, bounds.a.y + h);
    if (bounds == getBounds()) return;
    bool wasVisible = isVisible() && owner_;
    changeBounds(bounds);
    // What the view left uncovered belongs to the views behind it.
    if (wasVisible) owner_->drawView();
}

void View::calcBounds(Rect& bounds, Point delta) {
    // The edges move from where the last resize wanted them, not from where
    // the size limits put them: after an owner shrank below what its views
    // need and grew back, each view has its old place again.
    bounds = layoutBounds();
    if (growMode & gfGrowLoX) bounds.a.x += delta.x;
    if (growMode & gfGrowHiX) bounds.b.x += delta.x;
    if (growMode & gfGrowLoY) bounds.a.y += delta.y;
    if (growMode & gfGrowHiY) bounds.b.y += delta.y;
    const Rect wanted = bounds;
    Point min, max;
    sizeLimits(min, max);
    int w = std::clamp(bounds.width(), static_cast<int>(min.x), std::max<int>(min.x, max.x));
    int h = std::clamp(bounds.height(), static_cast<int>(min.y), std::max<int>(min.y, max.y));
    bounds.b = Point(bounds.a.x + w, bounds.a.y + h);
    setLayout(wanted, bounds);
}

Point View::makeGlobal(Point p) const {
    for (const View* v = this; v; v = v->owner_)
        p = p + v->origin_;
    return p;
}

Point View::makeLocal(Point p) const {
    for (const View* v = this; v; v = v->owner_)
        p = p - v->origin_;
    return p;
}

bool View::containsMouse(const Event& ev) const {
    return isVisible() && getExtent().contains(makeLocal(ev.mouse.where));
}

void View::setState(uint16_t flag, bool enable) {
    if (enable)
        state |= flag;
    else
        state &= ~flag;
    if (flag & (sfVisible | sfExposed)) treeChanged();
    if (!owner_) return;
    if (flag == sfVisible) {
        if (owner_->isExposed()) setState(sfExposed, enable);
        if (enable)
            drawView();
        else
            owner_->drawView();
        if (options & ofSelectable) owner_->resetCurrent();
    }
}

void View::show() {
    if (!isVisible()) setState(sfVisible, true);
}

void View::hide() {
    if (isVisible()) setState(sfVisible, false);
}

void View::select() {
    if (!(options & ofSelectable) || !owner_) return;
    if (options & ofTopSelect) makeFirst();
    owner_->setCurrent(this, SelectMode::Normal);
}

void View::makeFirst() {
    putInFrontOf(owner_ ? owner_->first() : nullptr);
}

void View::putInFrontOf(View* target) {
    if (!owner_ || target == this) return;
    Group* g = owner_;
    auto& c = g->children_;
    int from = g->indexOf(this);
    if (from < 0) return;
    c.erase(c.begin() + from);
    int to = target ? g->indexOf(target) : static_cast<int>(c.size());
    if (to < 0) to = static_cast<int>(c.size());
    c.insert(c.begin() + to, this);
    treeChanged();
    if (isVisible()) g->drawView();
}

void View::draw() {
    DrawBuffer b;
    b.moveChar(0, ' ', mapColor(1), width());
    writeLine(0, 0, width(), height(), b);
}

void View::drawView() {
    if (!isExposed()) return;
    // A locked view or owner draws everything once it is unlocked.
    for (View* v = this; v; v = v->owner_) {
        if (v->lockCount_ > 0) {
            v->drawPending_ = true;
            return;
        }
    }
    draw();
}

bool View::drawDeferred() const {
    for (const View* v = this; v; v = v->owner_)
        if (v->lockCount_ > 0) return true;
    return false;
}

std::string_view View::getPalette() const {
    return {};
}

uint8_t View::mapColor(uint8_t index) const {
    if (index == 0) return 0xCF;
    for (const View* v = this; v; v = v->owner_) {
        std::string_view pal = v->getPalette();
        if (pal.empty()) continue;
        if (index > pal.size()) return 0xCF;
        index = static_cast<uint8_t>(pal[index - 1]);
        // At the top the entry is an attribute, where 0 is a real colour.
        if (index == 0 && v->owner_) return 0xCF;
    }
    return index;
}

uint16_t View::getColor(uint16_t pair) const {
    uint16_t lo = mapColor(pair & 0xFF);
    uint16_t hi = (pair >> 8) ? mapColor(pair >> 8) : 0;
    return static_cast<uint16_t>(lo | (hi << 8));
}

namespace {
bool overlaps(const Rect& r, const Rect& s) {
    return r.a.x < s.b.x && s.a.x < r.b.x && r.a.y < s.b.y && s.a.y < r.b.y;
}
} // namespace

void View::updateClip() const {
    clipEpoch_ = treeEpoch_;
    unclipped_ = false;
    // The same tests as the owners' writeChild() and writeSpan() make for
    // each span, made once for the view's whole rectangle: every owner
    // exposed and holding the rectangle whole, no visible view in front of
    // it overlapping it, and the program at the top.
    Rect r = getBounds();
    const View* v = this;
    while (const Group* g = v->owner_) {
        if (!g->isExposed()) return;
        if (r.a.x < 0 || r.a.y < 0 || r.b.x > g->size_.x || r.b.y > g->size_.y) return;
        const auto& c = g->children_;
        size_t i = 0;
        for (; i < c.size() && c[i] != v; ++i)
            if (c[i]->isVisible() && overlaps(c[i]->getBounds(), r)) return;
        if (i == c.size()) return;
        // The top group's own coordinates are the frame's.
        if (g->owner_) r.move(g->origin_.x, g->origin_.y);
        v = g;
    }
    if (v != Program::application) return;
    frameOrigin_ = r.a;
    unclipped_ = true;
}

void View::writeBuf(int x, int y, int w, int h, const Cell* cells) {
    if (w <= 0) return;
    for (int row = 0; row < h; ++row)
        writeRow(x, y + row, w, cells + static_cast<size_t>(row) * w);
}

void View::writeRow(int x, int y, int w, const Cell* cells) {
    if (!isExposed() || !owner_ || y < 0 || y >= size_.y) return;
    // An uncovered view writes straight into the frame; any other goes
    // through its owners, which cut out what lies outside them or behind
    // the views in front.
    const int x1 = std::max(x, 0);
    const int x2 = std::min(x + w, static_cast<int>(size_.x));
    if (x1 >= x2) return;
    cells += x1 - x;
    if (!reachesFrameWhole()) {
        owner_->writeChild(this, y + origin_.y, x1 + origin_.x, x2 + origin_.x, cells);
        return;
    }
    ScreenBuffer& frame = Program::application->frame();
    const int fy = y + frameOrigin_.y;
    const int fx = x1 + frameOrigin_.x;
    // The view lies inside the program, which the frame covers unless it
    // was resized just now.
    if (fy >= frame.height() || x2 + frameOrigin_.x > frame.width()) {
        Program::application->writeToFrame(fy, fx, x2 + frameOrigin_.x, cells);
        return;
    }
    // Cells that are there already are left alone, which keeps the row's
    // version: the terminal layer then need not compare it.
    const size_t bytes = static_cast<size_t>(x2 - x1) * sizeof(Cell);
    const ScreenBuffer& shown = frame;
    if (std::memcmp(shown.row(fy) + fx, cells, bytes) != 0) {
        Cell* row = frame.row(fy);
        std::memcpy(row + fx, cells, bytes);
        mendWideEdges(row, frame.width(), fx, fx + (x2 - x1));
    }
}

void View::writeLine(int x, int y, int w, int h, const DrawBuffer& b) {
    w = std::min(w, DrawBuffer::maxWidth);
    if (w <= 0) return;
    const Cell* cells = b.cells(w);
    for (int row = 0; row < h; ++row)
        writeRow(x, y + row, w, cells);
}

void View::writeChar(int x, int y, uint8_t ch, uint8_t colorIndex, int count) {
    if (count <= 0) return;
    DrawBuffer b;
    b.moveChar(0, ch, mapColor(colorIndex), count);
    count = std::min(count, DrawBuffer::maxWidth);
    writeRow(x, y, count, b.cells(count));
}

void View::writeStr(int x, int y, std::string_view s, uint8_t colorIndex) {
    if (s.empty()) return;
    DrawBuffer b;
    int n = std::min(b.moveStr(0, s, mapColor(colorIndex)), DrawBuffer::maxWidth);
    writeRow(x, y, n, b.cells(n));
}

void View::handleEvent(Event& ev) {
    if (ev.what == evMouseDown && (options & ofSelectable) && !(state & sfSelected) &&
        !(state & sfDisabled)) {
        select();
        if (!(options & ofFirstClick)) clearEvent(ev);
    }
}

void View::clearEvent(Event& ev) {
    ev.what = evNothing;
    ev.message.info = this;
}

void View::getEvent(Event& ev) {
    if (owner_)
        owner_->getEvent(ev);
    else
        ev.clear();
}

void View::putEvent(const Event& ev) {
    if (owner_) owner_->putEvent(ev);
}

bool View::mouseEvent(Event& ev, uint16_t mask) {
    do {
        getEvent(ev);
        if (Program::application && Program::application->inputExhausted()) return false;
    } while (!(ev.what & (mask | evMouseUp)));
    return ev.what != evMouseUp;
}

bool View::validate(uint16_t) {
    return true;
}

void View::endModal(uint16_t command) {
    if (owner_) owner_->endModal(command);
}

uint16_t View::execute() {
    return cmdCancel;
}

bool View::commandEnabled(uint16_t command) {
    return Program::commands.has(command);
}

void View::enableCommand(uint16_t command) {
    setCommandEnabled(command, true);
}

void View::disableCommand(uint16_t command) {
    setCommandEnabled(command, false);
}

void View::setCommandEnabled(uint16_t command, bool enable) {
    if (command > 255 || Program::commands.has(command) == enable) return;
    if (enable)
        Program::commands.enable(command);
    else
        Program::commands.disable(command);
    Program::commandSetChanged = true;
}

View* View::message(View* receiver, uint16_t what, uint16_t command, void* info) {
    if (!receiver) return nullptr;
    Event ev;
    ev.what = what;
    ev.message = {command, info};
    receiver->handleEvent(ev);
    return ev.what == evNothing ? static_cast<View*>(ev.message.info) : nullptr;
}

void View::destroy(View* view) {
    if (!view) return;
    if (view->owner_) view->owner_->remove(view);
    delete view;
}

} // namespace ui

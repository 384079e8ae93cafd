/*
 * Runs menus as nested modal loops. execute reads events until something is chosen or the menu
 * closes; to open a submenu it calls runSubmenu, which creates a box and calls execute on that in
 * turn. The result comes back as a command plus an Exit value. A menu that leaves an event to its
 * parent puts it back and exits with ToParent, so the parent's loop can read the same event next.
 */
#include "MenuView.h"

#include "Commands.h"
#include "Group.h"
#include "Keys.h"
#include "MenuBox.h"
#include "Program.h"

namespace ui {

// The innermost running menu. execute saves the previous value in outerExecuting_, which forms a
// stack through the menus themselves.
MenuView* MenuView::executing_ = nullptr;

namespace {
constexpr char menuPalette[] = {2, 3, 4, 5, 6, 7};
} // namespace

MenuView::MenuView(const Rect& bounds, const std::vector<MenuItem>* items, MenuView* parent)
    : View(bounds), items_(items), parent_(parent) {
    eventMask |= evBroadcast;
}

MenuView::~MenuView() {
    // Keeps executing_ from pointing at a destroyed menu.
    if (executing_ == this) executing_ = outerExecuting_;
}

std::string_view MenuView::getPalette() const {
    return {menuPalette, sizeof menuPalette};
}

void MenuView::setCurrentItem(int index) {
    if (index == current_) return;
    current_ = index;
    drawView();
}

uint16_t MenuView::currentHelpCtx() const {
    if (items_ && current_ >= 0 && current_ < static_cast<int>(items_->size()))
        return (*items_)[current_].helpCtx;
    return helpCtx;
}

uint16_t MenuView::itemColors(const MenuItem& item, bool selected) const {
    bool enabled = item.isEnabled();
    if (selected) return enabled ? getColor(0x0604) : getColor(0x0505);
    return enabled ? getColor(0x0301) : getColor(0x0202);
}

// Wraps around and skips separators, but stops on disabled items too. Without a highlight, 5
// entries give (4 + 1) % 5 = 0 as the first try forwards and (0 - 1 + 5) % 5 = 4 backwards. The
// limit of n tries ends the loop, with nothing changed, when there are just separators.
void MenuView::step(bool backwards) {
    int n = items_ ? static_cast<int>(items_->size()) : 0;
    if (n == 0) return;
    int i = current_;
    if (i < 0 || i >= n) i = backwards ? 0 : n - 1;
    for (int s = 0; s < n; ++s) {
        i = backwards ? (i - 1 + n) % n : (i + 1) % n;
        if ((*items_)[i].isSelectable()) {
            setCurrentItem(i);
            return;
        }
    }
}

bool MenuView::inAncestor(const Event& ev) const {
    for (const MenuView* p = parent_; p; p = p->parent_)
        if (p->containsMouse(ev)) return true;
    return false;
}

const std::vector<MenuItem>& MenuView::rootItems() const {
    const MenuView* v = this;
    while (v->parent_)
        v = v->parent_;
    return *v->items_;
}

uint16_t MenuView::runSubmenu(int index, Exit& how) {
    how = Exit::CloseAll;
    Group* top = owner();
    while (top && top->owner())
        top = top->owner();
    if (!top) return 0;
    const MenuItem& item = (*items_)[index];
    // The box keeps a pointer to the item's entries, so the menu definition must not change while
    // the box runs.
    auto* box = new MenuBox(top->makeLocal(submenuOrigin(index)), &item.items, this);
    // The box stays on the screen as far as it fits.
    Rect r = box->getBounds();
    Point s = top->size();
    // On an 80-column screen a 20-wide box placed at 70 moves to 60. For a box wider than the
    // screen the outer max wins, and its left edge stays visible.
    int x = std::max(0, std::min<int>(r.a.x, s.x - r.width()));
    int y = std::max(0, std::min<int>(r.a.y, s.y - r.height()));
    box->setBounds(Rect(x, y, x + r.width(), y + r.height()));
    top->insert(box);
    uint16_t cmd = box->execute();
    // Read before destroy, since the box holds the value.
    how = box->exit();
    destroy(box);
    return cmd;
}

uint16_t MenuView::execute() {
    outerExecuting_ = executing_;
    executing_ = this;
    auto finish = [this](Exit how, uint16_t cmd) {
        executing_ = outerExecuting_;
        exit_ = how;
        return cmd;
    };
    if (!items_) return finish(Exit::CloseAll, 0);
    const std::vector<MenuItem>& items = *items_;
    bool horizontal = isHorizontal();
    if (!horizontal && current_ < 0) step(false);
    // On the bar: once a box was open, moving along the bar opens the next.
    bool autoOpen = false;
    Program* app = Program::application;
    for (;;) {
        int open = -1;
        bool choose = false;
        Event e;
        // A preset item is handled before any event and then reset, so it counts once.
        if (openAtStart_ >= 0) {
            setCurrentItem(openAtStart_);
            openAtStart_ = -1;
            choose = true;
        } else if (haveFirstEvent_) {
            e = firstEvent_;
            haveFirstEvent_ = false;
        } else {
            getEvent(e);
            if (app && app->inputExhausted()) return finish(Exit::CloseAll, 0);
        }

        if (e.what & (evMouseDown | evMouseMove | evMouseAuto | evMouseUp)) {
            bool held = e.what == evMouseDown || (e.what != evMouseUp && e.mouse.buttons);
            if (containsMouse(e)) {
                int i = itemAt(makeLocal(e.mouse.where));
                // A release on a separator or the frame leaves a box open; on an empty part of the
                // bar it closes the menu.
                if (e.what == evMouseUp) {
                    if (i >= 0) {
                        setCurrentItem(i);
                        choose = true;
                    } else if (horizontal) {
                        return finish(Exit::CloseAll, 0);
                    }
                } else if (held) {
                    setCurrentItem(i);
                    if (i >= 0 && items[i].kind == MenuItemKind::Submenu) open = i;
                }
            } else if (inAncestor(e)) {
                // A click on a bar title shows the hand-over: the press opens the box, the release
                // over the title goes back to the bar, and the bar takes it as a choice and opens
                // the box again.
                putEvent(e);
                return finish(Exit::ToParent, 0);
            } else if (e.what == evMouseDown || e.what == evMouseUp) {
                return finish(Exit::CloseAll, 0);
            }
        } else if (e.what == evKeyDown) {
            uint16_t k = e.keyDown.keyCode;
            bool parentIsBar = parent_ && parent_->isHorizontal();
            switch (k) {
            case kbEsc:
                return finish(Exit::Cancelled, 0);
            case kbEnter:
                choose = true;
                break;
            case kbUp:
                if (!horizontal) step(true);
                break;
            case kbDown:
                if (horizontal)
                    choose = true;
                else
                    step(false);
                break;
            case kbHome:
            case kbEnd:
                if (!horizontal) {
                    // Clearing the highlight first makes step begin from the matching end of the
                    // list.
                    current_ = -1;
                    step(k == kbEnd);
                }
                break;
            case kbLeft:
            case kbRight:
                if (horizontal) {
                    step(k == kbLeft);
                    if (autoOpen && current_ >= 0 && items[current_].kind == MenuItemKind::Submenu)
                        open = current_;
                } else if (k == kbRight && current_ >= 0 &&
                           items[current_].kind == MenuItemKind::Submenu) {
                    open = current_;
                } else if (parentIsBar) {
                    // With a box open under the bar, Right is put back, the bar sets autoOpen
                    // because of ToParent, reads Right again, steps to the next title and opens
                    // its submenu.
                    putEvent(e);
                    return finish(Exit::ToParent, 0);
                } else if (k == kbLeft) {
                    // A box opened from another box closes alone and leaves its parent running.
                    return finish(Exit::Cancelled, 0);
                }
                break;
            default: {
                char alt = altCodeLetter(k);
                uint8_t ch = e.keyDown.charCode();
                char letter = alt ? alt : (ch > ' ' && ch < 0x7F ? static_cast<char>(ch) : 0);
                // Boxes take plain letters; Alt+letter belongs to the bar.
                int i = (letter && (horizontal || !alt)) ? findMenuHotLetter(items, letter) : -1;
                if (i >= 0) {
                    setCurrentItem(i);
                    choose = true;
                } else if (alt && parent_) {
                    // Handed up one menu at a time, so that the bar can look the letter up among
                    // its titles.
                    putEvent(e);
                    return finish(Exit::ToParent, 0);
                } else if (const MenuItem* it = findMenuKey(rootItems(), k)) {
                    // The key code is searched from the root of the chain, so it works whichever
                    // box is open.
                    return finish(Exit::Chosen, it->command);
                }
                break;
            }
            }
        }

        if (choose && current_ >= 0) {
            const MenuItem& it = items[current_];
            if (it.kind == MenuItemKind::Command) {
                // Choosing a disabled command does nothing, and the loop goes on.
                if (it.isEnabled()) return finish(Exit::Chosen, it.command);
            } else if (it.kind == MenuItemKind::Submenu) {
                open = current_;
            }
        }
        if (open >= 0) {
            Exit how;
            uint16_t cmd = runSubmenu(open, how);
            if (how == Exit::Chosen) return finish(Exit::Chosen, cmd);
            if (how == Exit::CloseAll) return finish(Exit::CloseAll, 0);
            // After Cancelled the loop goes on with the item still highlighted and autoOpen off,
            // so Left and Right on the bar then move without opening.
            autoOpen = how == Exit::ToParent;
        }
    }
}

void MenuView::handleEvent(Event& ev) {
    View::handleEvent(ev);
    // Item colours depend on which commands are enabled.
    if (ev.what == evBroadcast && ev.message.command == cmdCommandSetChanged) drawView();
}

} // namespace ui

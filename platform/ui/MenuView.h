#pragma once
// What the menu bar and the drop-down boxes share: a list of menu items with
// a highlighted one, and the modal loop that lets the keyboard and the mouse
// move through the bar and the boxes it opens until an item is chosen or
// the menu is left.

#include "Menu.h"
#include "View.h"

namespace ui {

class MenuView : public View {
public:
    // How a run of a menu view ended.
    enum class Exit : uint8_t {
        Chosen,    // an enabled item was chosen: execute() answered its command
        Cancelled, // Esc: back to the menu that opened this one
        ToParent,  // an event for the parent menu was put back for it to read
        CloseAll,  // the whole menu closes (click outside, end of input)
    };

    // `items` must outlive the view; `parent` is the menu that opened this
    // one (nullptr for the bar).
    MenuView(const Rect& bounds, const std::vector<MenuItem>* items, MenuView* parent);
    ~MenuView() override;

    // Runs the menu modally until an item is chosen (answers its command)
    // or the menu is left (answers 0); exit() tells how it ended.
    uint16_t execute() override;
    Exit exit() const { return exit_; }

    // The highlighted item's index, or -1.
    int current() const { return current_; }
    void setCurrentItem(int index);
    // Highlights the first selectable item.
    void startAtFirstItem() {
        current_ = -1;
        step(false);
    }
    // The help context of the highlighted item, else the view's own.
    uint16_t currentHelpCtx() const;

    // The innermost menu view that is running, or nullptr.
    static MenuView* executing() { return executing_; }

    // Entries 1..6: normal, disabled, shortcut, selected, selected
    // disabled, selected shortcut (the application's menu colours).
    std::string_view getPalette() const override;
    // Redraws when the command set changed (items may have become enabled).
    void handleEvent(Event& ev) override;

protected:
    // The item under a view-relative point, or -1.
    virtual int itemAt(Point p) const = 0;
    // Where the box for the submenu of item `index` goes, in screen
    // coordinates; it is then kept on the screen.
    virtual Point submenuOrigin(int index) const = 0;
    virtual bool isHorizontal() const = 0;

    // The colour pair (plain in the low byte, shortcut in the high byte) of
    // an item drawn highlighted or not.
    uint16_t itemColors(const MenuItem& item, bool selected) const;

    const std::vector<MenuItem>* items_;
    MenuView* parent_;
    int current_ = -1;
    // An event to handle before reading any (the press that opened the bar).
    bool haveFirstEvent_ = false;
    Event firstEvent_;
    // An item to open (or choose) at once when the run starts.
    int openAtStart_ = -1;

private:
    // Steps the highlight to the next selectable item (backwards: previous).
    void step(bool backwards);
    // Opens the submenu of item `index` and runs it; answers its command.
    uint16_t runSubmenu(int index, Exit& how);
    bool inAncestor(const Event& ev) const;
    const std::vector<MenuItem>& rootItems() const;

    Exit exit_ = Exit::CloseAll;
    MenuView* outerExecuting_ = nullptr;
    static MenuView* executing_;
};

} // namespace ui

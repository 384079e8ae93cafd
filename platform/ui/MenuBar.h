#pragma once
// The menu bar on the top row: the submenu titles of a menu definition with
// their hot letters. F10 and cmdActivateMenu open it for the keyboard,
// Alt with a hot letter or a click opens a submenu. Being a pre-process
// view, it sees every key press before the focused view and issues the
// command of an enabled item that carries the key's code.

#include "Menu.h"
#include "MenuView.h"

namespace ui {

class MenuBar : public MenuView {
public:
    MenuBar(const Rect& bounds, Menu menu);

    const Menu& menu() const { return menu_; }

    void draw() override;
    void handleEvent(Event& ev) override;
    // As the program's menu bar it keeps to the top row.
    void calcBounds(Rect& bounds, Point delta) override;

    // The bar-relative column where item `index` starts (its blank before
    // the text).
    int itemX(int index) const;

protected:
    int itemAt(Point p) const override;
    Point submenuOrigin(int index) const override;
    bool isHorizontal() const override { return true; }

private:
    // Runs the bar modally and issues the chosen command.
    void run();

    Menu menu_;
    // The key codes of the menu's commands, sorted: most keys are none of
    // them and need no search through the menus.
    std::vector<uint16_t> keyCodes_;
    bool active_ = false; // the highlight shows only while the bar runs
};

} // namespace ui

#pragma once
// The status line on the bottom row: the keys of the definition that covers
// the focused view's help context. A key with a text is drawn (its ~hot~
// part highlighted) and can be clicked; a key without text is invisible but
// works by its key code alike. Keys whose command is disabled are drawn
// disabled and do nothing. Being a pre-process view, it sees every key
// press before the focused view.
//
//     new StatusLine(r, {StatusDef{0, 0xFFFF}
//                            .key("~Alt-X~ Exit", kbAltX, cmdQuit)
//                            .key("", kbF10, cmdActivateMenu)});

#include "View.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct StatusItem {
    std::string text; // empty: invisible
    uint16_t keyCode = 0;
    uint16_t command = 0;
};

// The keys shown while the help context lies in min..max (inclusive).
struct StatusDef {
    StatusDef() = default;
    StatusDef(uint16_t min, uint16_t max) : min(min), max(max) {}

    uint16_t min = 0;
    uint16_t max = 0xFFFF;
    std::vector<StatusItem> items;

    // Appends a key.
    StatusDef& key(std::string_view text, uint16_t keyCode, uint16_t command) {
        items.push_back({std::string(text), keyCode, command});
        return *this;
    }
};

class StatusLine : public View {
public:
    StatusLine(const Rect& bounds, std::vector<StatusDef> defs);

    // Chooses the definition for the help context in force (the running
    // menu's highlighted item, else the deepest non-zero help context along
    // the focused views) and redraws when it changed.
    void update();
    // The definition in use, or nullptr when none covers the context.
    const StatusDef* currentDef() const { return def_; }
    // The visible key under a view-relative column, or -1.
    int itemAt(int x) const;

    void draw() override;
    void handleEvent(Event& ev) override;
    std::string_view getPalette() const override;
    // As the program's status line it keeps to the bottom row.
    void calcBounds(Rect& bounds, Point delta) override;

private:
    uint16_t helpContext() const;
    // Calls `visit(index, column, width)` for each key of the definition in
    // use that is drawn, left to right: the keys with a text, up to the
    // first that does not fit whole. Drawing and clicking both walk it.
    template <typename Visit> void forEachShownItem(Visit visit) const;

    std::vector<StatusDef> defs_;
    const StatusDef* def_ = nullptr;
    int pressed_ = -1; // the key the mouse holds down
};

} // namespace ui

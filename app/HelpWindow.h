#pragma once
// The Help window: the keys and the menus (HelpText) in a framed window on
// the desktop that scrolls, moves, zooms and closes like an editor's window
// but whose text cannot be changed. It has no window number, so it counts
// for none of the windows' numbering; Esc closes it as well as Alt-F3.

#include "platform/ui/Window.h"

namespace engine {
class TextEditor;
}

namespace app {

class HelpWindow : public ui::Window {
public:
    static constexpr const char* helpTitle = "Help";

    // A window on `bounds` (desktop coordinates) holding helpLines().
    explicit HelpWindow(const ui::Rect& bounds);

    // The view that shows the text: an editor that refuses every change.
    engine::TextEditor* viewer = nullptr;

    // Esc closes the window; everything else as for any window.
    void handleEvent(ui::Event& ev) override;
};

} // namespace app

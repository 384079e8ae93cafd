#pragma once
// The desktop window that holds one FileEditor: framed, numbered, movable,
// resizable and zoomable, with a horizontal scroll bar and a
// PositionIndicator in its bottom frame line and a vertical scroll bar in
// its right frame line. The bars and the indicator show only while the
// window is active (the editor shows and hides them). The clipboard's
// window is an EditorWindow too; closing it only hides it.

#include "platform/ui/Window.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {
class ScrollBar;
}

namespace filewin {

class FileEditor;
class PositionIndicator;

// The parts an editor's window keeps in its frame for the editor.
struct EditorFrameParts {
    ui::ScrollBar* hBar = nullptr;          // the bottom frame line from column 18
    ui::ScrollBar* vBar = nullptr;          // the right frame line without its corners
    PositionIndicator* indicator = nullptr; // 14 cells of the bottom frame line from column 2
};

// Inserts the scroll bars and the position indicator into `window` where an
// editor's window has them, hidden until its editor shows them; they grow
// with the window. The window owns them.
EditorFrameParts insertEditorFrameParts(ui::Window& window);

class EditorWindow : public ui::Window {
public:
    // The smallest window: room for the indicator and a 3-cell scroll bar.
    static constexpr int minWidth = 23;

    // A window on `bounds` (desktop coordinates) with window number
    // `number`, whose editor loads `fileName` (empty: an untitled text).
    // Whether it may be inserted depends on the editor's validity
    // (validate(cmValid)).
    EditorWindow(const ui::Rect& bounds, std::string_view fileName, int16_t number);

    // The editor the window holds; it is a child view, destroyed with the
    // window.
    FileEditor* editor = nullptr;

    // "Clipboard" for the clipboard, "Untitled" without a name, else the
    // file's full path; the frame shows as much as fits.
    std::string title(int maxSize) const override;
    // Hides the clipboard's window; any other asks its editor and closes
    // (the window must not be used after a close that agreed).
    void close() override;
    // The window's events; a cmdTitleChanged broadcast redraws the frame.
    void handleEvent(ui::Event& ev) override;
    // The window's limits with the smallest width raised to 23.
    void sizeLimits(ui::Point& min, ui::Point& max) override;
};

} // namespace filewin

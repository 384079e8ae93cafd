#include "filewin/EditorWindow.h"

#include "filewin/FileEditor.h"
#include "filewin/PositionIndicator.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ScrollBar.h"

#include <algorithm>

namespace filewin {

EditorFrameParts insertEditorFrameParts(ui::Window& window) {
    const int w = window.width();
    const int h = window.height();
    EditorFrameParts parts;
    // In the bottom frame line from column 18 to two columns before the
    // right edge; the right end follows the window's width.
    parts.hBar = new ui::ScrollBar(ui::Rect(18, h - 1, w - 2, h));
    parts.hBar->growMode = ui::gfGrowLoY | ui::gfGrowHiX | ui::gfGrowHiY;
    parts.hBar->hide();
    window.insert(parts.hBar);
    // The right frame line without its corners, growing with the height.
    parts.vBar = new ui::ScrollBar(ui::Rect(w - 1, 1, w, h - 1));
    parts.vBar->growMode = ui::gfGrowLoX | ui::gfGrowHiX | ui::gfGrowHiY;
    parts.vBar->hide();
    window.insert(parts.vBar);
    // 14 cells of the bottom frame line from column 2; only its row moves.
    parts.indicator = new PositionIndicator(ui::Rect(2, h - 1, 16, h));
    parts.indicator->hide();
    window.insert(parts.indicator);
    return parts;
}

EditorWindow::EditorWindow(const ui::Rect& bounds, std::string_view fileName, int16_t number)
    : ui::Window(bounds, "", number) {
    options |= ui::ofTileable;
    const EditorFrameParts parts = insertEditorFrameParts(*this);
    // Inserted last, so that it is the window's focused view.
    editor = new FileEditor(ui::Rect(1, 1, width() - 1, height() - 1), parts.hBar, parts.vBar,
                            parts.indicator, fileName);
    insert(editor);
}

std::string EditorWindow::title(int) const {
    if (editor->isClipboardEditor()) return "Clipboard";
    if (editor->fileName.empty()) return "Untitled";
    return editor->fileName;
}

void EditorWindow::close() {
    // The clipboard keeps its text: its window only goes out of sight.
    if (editor->isClipboardEditor()) {
        hide();
        return;
    }
    ui::Window::close();
}

void EditorWindow::handleEvent(ui::Event& ev) {
    ui::Window::handleEvent(ev);
    // A close that agreed has destroyed the window by now; it also cleared
    // the event, so nothing below touches the window then.
    if (ev.what == ui::evBroadcast && ev.message.command == ui::cmdTitleChanged) {
        if (frame()) frame()->drawView();
        clearEvent(ev);
    }
}

void EditorWindow::sizeLimits(ui::Point& min, ui::Point& max) {
    ui::Window::sizeLimits(min, max);
    min.x = std::max<int16_t>(min.x, minWidth);
}

} // namespace filewin

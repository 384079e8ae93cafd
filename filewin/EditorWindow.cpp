#include "filewin/EditorWindow.h"

#include "filewin/FileEditor.h"
#include "filewin/PositionIndicator.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ScrollBar.h"

#include <algorithm>

namespace filewin {

EditorWindow::EditorWindow(const ui::Rect& bounds, std::string_view fileName, int16_t number)
    : ui::Window(bounds, "", number) {
    options |= ui::ofTileable;
    const int w = width();
    const int h = height();

    // In the bottom frame line from column 18 to two columns before the
    // right edge; the right end follows the window's width.
    auto* hBar = new ui::ScrollBar(ui::Rect(18, h - 1, w - 2, h));
    hBar->growMode = ui::gfGrowLoY | ui::gfGrowHiX | ui::gfGrowHiY;
    hBar->hide();
    insert(hBar);

    // The right frame line without its corners, growing with the height.
    auto* vBar = new ui::ScrollBar(ui::Rect(w - 1, 1, w, h - 1));
    vBar->growMode = ui::gfGrowLoX | ui::gfGrowHiX | ui::gfGrowHiY;
    vBar->hide();
    insert(vBar);

    // 14 cells of the bottom frame line from column 2; only its row moves.
    auto* indicator = new PositionIndicator(ui::Rect(2, h - 1, 16, h));
    indicator->hide();
    insert(indicator);

    // Inserted last, so that it is the window's focused view.
    editor = new FileEditor(ui::Rect(1, 1, w - 1, h - 1), hBar, vBar, indicator, fileName);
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

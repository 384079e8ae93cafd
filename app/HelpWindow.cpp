#include "app/HelpWindow.h"

#include "app/HelpText.h"
#include "engine/TextEditor.h"
#include "filewin/EditorWindow.h"
#include "filewin/PositionIndicator.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScrollBar.h"

#include <cstring>
#include <string>

namespace app {

namespace {

// Whether `command` would change an editor's text or its modes.
bool changesText(uint16_t command) {
    switch (command) {
    case engine::cmdBreakLine:
    case engine::cmdDeleteBack:
    case engine::cmdDeleteForward:
    case engine::cmdDeleteWord:
    case engine::cmdDeleteToLineStart:
    case engine::cmdDeleteToLineEnd:
    case engine::cmdDeleteLine:
    case engine::cmdToggleOverwrite:
    case engine::cmdToggleIndent:
    case ui::cmdCut:
    case ui::cmdPaste:
    case ui::cmdClear:
    case ui::cmdUndo:
    case ui::cmdReplace:
        return true;
    default:
        return false;
    }
}

// An editor holding a fixed text: every way of moving, selecting, copying
// and finding works as in any editor, every change is refused.
class HelpViewer : public engine::TextEditor {
public:
    HelpViewer(const ui::Rect& bounds, ui::ScrollBar* h, ui::ScrollBar* v,
               engine::PositionDisplay* indicator, const std::string& text)
        : engine::TextEditor(bounds, h, v, indicator, static_cast<uint16_t>(text.size())) {
        if (!valid || !resizeBuffer(static_cast<uint16_t>(text.size()))) return;
        std::memcpy(buffer + capacity - text.size(), text.data(), text.size());
        resetText(static_cast<uint16_t>(text.size()));
    }

    void handleEvent(ui::Event& ev) override {
        if (ev.what == ui::evKeyDown) {
            translateKey(ev);
            // A key without an editor command that would be typed into the
            // text is taken here; Esc, the function keys and the Alt keys go
            // on to the window and the program.
            if (ev.what == ui::evKeyDown) {
                const uint16_t code = ev.keyDown.keyCode;
                const uint8_t ch = code & 0xFF;
                if (code == ui::kbUnicodeChar || code == ui::kbTab || ch >= 0x20) clearEvent(ev);
            }
        }
        if (ev.what == ui::evCommand && changesText(ev.message.command)) clearEvent(ev);
        engine::TextEditor::handleEvent(ev);
    }

    void refreshCommands() override {
        engine::TextEditor::refreshCommands();
        for (uint16_t command :
             {ui::cmdCut, ui::cmdPaste, ui::cmdClear, ui::cmdUndo, ui::cmdReplace})
            setCommandEnabled(command, false);
    }
};

std::string helpText() {
    std::string text;
    for (const std::string& line : helpLines())
        text += (text.empty() ? "" : "\r\n") + line;
    return text;
}

} // namespace

HelpWindow::HelpWindow(const ui::Rect& bounds) : ui::Window(bounds, helpTitle, 0) {
    palette = ui::WindowPalette::Cyan;
    // The bars and the indicator where an editor's window has them.
    const filewin::EditorFrameParts parts = filewin::insertEditorFrameParts(*this);
    viewer = new HelpViewer(ui::Rect(1, 1, width() - 1, height() - 1), parts.hBar, parts.vBar,
                            parts.indicator, helpText());
    insert(viewer);
}

void HelpWindow::handleEvent(ui::Event& ev) {
    ui::Window::handleEvent(ev);
    if (ev.what == ui::evKeyDown && ev.keyDown.keyCode == ui::kbEsc) {
        clearEvent(ev);
        close(); // the window is gone after this
    }
}

} // namespace app

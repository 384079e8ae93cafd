/*
 * Builds the menu bar and status line as plain data that ties keys and labels to commands. F3 and
 * Alt-X stand in both, so a change of key or command belongs in both places.
 */
#include "app/EditorMenus.h"

#include "platform/ui/Commands.h"
#include "platform/ui/Keys.h"

namespace app {

using namespace ui;

Menu editorMenu() {
    Menu file;
    // The key text is only what the user reads; the kb constant beside it has to name the same
    // key.
    file.item("~O~pen", "F3", kbF3, cmdOpen)
        .item("~N~ew", cmdNew)
        .item("~S~ave", "F2", kbF2, cmdSave)
        .item("Save ~A~s", cmdSaveAs)
        .separator()
        .item("~C~hange Dir", cmdChangeDir)
        .item("~P~rint", "Ctrl-F9", kbCtrlF9, cmdPrint)
        .item("~D~os Shell", cmdDosShell)
        .item("~Q~uit", "Alt-X", kbAltX, cmdQuit);
    Menu edit;
    edit.standardEditItems().separator().item("~S~how clipboard", cmdShowClipboard);
    Menu bar;
    // Both submenus are moved from here, so they must be complete before this line.
    bar.submenu("~F~ile", std::move(file)).submenu("~E~dit", std::move(edit));
    return bar;
}

std::vector<StatusDef> editorStatusDefs() {
    return {StatusDef{0, 0xFFFF}
                .key("~Alt-X~ Exit", kbAltX, cmdQuit)
                .key("~F3~ Open", kbF3, cmdOpen)
                .key("~Alt-F3~ Close", kbAltF3, cmdClose)
                .key("~F5~ Zoom", kbF5, cmdZoom)
                .key("", kbF10, cmdActivateMenu)
                .key("", kbCtrlF5, cmdMoveResize)};
}

} // namespace app

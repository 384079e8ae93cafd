#pragma once
// Command codes shared by the platform and the programs. Codes 0 to 255 can
// be disabled in the application's command set; codes above are always on.

#include <cstdint>

namespace ui {

enum : uint16_t {
    cmValid = 0,
    cmdQuit = 1,
    cmdError = 2,
    cmdActivateMenu = 3,
    cmdClose = 4,
    cmdZoom = 5,
    cmdMoveResize = 6,
    cmdNext = 7,
    cmdPrev = 8,
    cmdOk = 10,
    cmdCancel = 11,
    cmdYes = 12,
    cmdNo = 13,
    cmdDefault = 14,
    cmdCut = 20,
    cmdCopy = 21,
    cmdPaste = 22,
    cmdUndo = 23,
    cmdClear = 24,
    cmdNew = 30,
    cmdOpen = 31,
    cmdSave = 32,
    cmdSaveAs = 33,
    cmdChangeDir = 35,
    cmdDosShell = 36,
    // Broadcasts of the platform.
    cmdReceivedFocus = 50,
    cmdReleasedFocus = 51,
    cmdCommandSetChanged = 52,
    cmdScrollBarChanged = 54,
    cmdScrollBarMoved = 53,
    cmdSelectWindowNum = 55,
    cmdRecordHistory = 56,
    cmdListItemSelected = 57,
    cmdFind = 82,
    cmdReplace = 83,
    cmdFindNext = 84,
    cmdTitleChanged = 523,
    cmdShowClipboard = 1003,
    cmdPrint = 1006,
};

} // namespace ui

#pragma once
// The one channel through which editors report errors and ask questions.
// Editors call EditorDialogHook with a code and a parameter and act on the
// command code they get back; which user interface answers is the
// application's choice (it installs its own function at start-up).

#include "engine/SearchSettings.h"
#include "platform/ui/Geometry.h"

#include <cstdint>

namespace engine {

// The requests an editor raises, with their parameters.
enum EditorDialogCode : uint16_t {
    dcNoMemory = 0,          // nullptr
    dcReadFailed = 1,        // the file name (the FileEditor's fileName field)
    dcWriteFailed = 2,       // the file name
    dcCreateFailed = 3,      // the file name
    dcAskSaveNamed = 4,      // the file name
    dcAskSaveUnnamed = 5,    // the (empty) file name
    dcAskFileName = 6,       // the file name, read and written
    dcFindDialog = 7,        // FindDialogData*, read and written
    dcNotFound = 8,          // nullptr
    dcReplaceDialog = 9,     // ReplaceDialogData*, read and written
    dcAskReplace = 10,       // a packed screen position, see packScreenPosition
    dcAskChangedOnDisk = 11, // the file name: another program changed it, save anyway?
};

// The dialog function: a code and one pointer-sized parameter, answering a
// command code (cmdOk, cmdCancel, cmdYes, cmdNo). The parameter is a
// pointer to the data the code names, or for dcAskReplace a screen position
// packed into the pointer's bits (column in the low, row in the high 16 of
// the low 32 bits), so the original 32-bit value travels unchanged.
using EditorDialogFunction = uint16_t (*)(uint16_t code, void* param);

// The function editors call; starts as cancelEditorDialog.
extern EditorDialogFunction EditorDialogHook;

// Answers cmdCancel to every request and shows nothing.
uint16_t cancelEditorDialog(uint16_t code, void* param);

// Packs a screen position for dcAskReplace: column in the low 16 bits, row
// in the next 16.
inline void* packScreenPosition(ui::Point p) {
    uintptr_t v =
        static_cast<uint16_t>(p.x) | (static_cast<uintptr_t>(static_cast<uint16_t>(p.y)) << 16);
    return reinterpret_cast<void*>(v);
}

// The screen position that packScreenPosition packed.
inline ui::Point unpackScreenPosition(void* param) {
    auto v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(param));
    return ui::Point(static_cast<int16_t>(v & 0xFFFF), static_cast<int16_t>(v >> 16));
}

// The record of the Find dialog: filled from the settings, written back
// when the dialog is confirmed.
struct FindDialogData {
    SearchText findText;
    uint16_t options = 0; // a copy of editorOptions
};

// The record of the Replace dialog.
struct ReplaceDialogData {
    SearchText findText;
    SearchText replaceText;
    uint16_t options = 0; // a copy of editorOptions
};

} // namespace engine

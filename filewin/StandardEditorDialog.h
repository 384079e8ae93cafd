#pragma once
// The dialog function the application installs in engine::EditorDialogHook:
// the message boxes, questions and dialogs through which the editors talk
// to the user, and the Find and Replace dialogs themselves.

#include "platform/ui/Geometry.h"

#include <cstdint>

namespace ui {
class Dialog;
}

namespace filewin {

// History lists of the search dialogs: search texts (shared by Find and
// Replace) and replacement texts; and the file dialog's names.
inline constexpr uint8_t searchTextHistory = 10;
inline constexpr uint8_t replaceTextHistory = 11;
inline constexpr uint8_t saveAsHistory = 101;

// Shows what `code` asks for and answers the command the user chose
// (cmdCancel for Esc or when nothing could be shown). `param` is what the
// code's table entry names (see engine::EditorDialogCode): a std::string
// file name, a FindDialogData or ReplaceDialogData record filled in on
// confirmation, or a packed screen position.
uint16_t standardEditorDialog(uint16_t code, void* param);

// The Find dialog (38 x 12, centred), its record an engine::FindDialogData.
ui::Dialog* createFindDialog();
// The Replace dialog (40 x 16, centred), its record an
// engine::ReplaceDialogData.
ui::Dialog* createReplaceDialog();

// The desktop-relative bounds of the replace question on a desktop of
// `deskSize` whose top lies on screen row `deskTop`, for a cursor on screen
// row `cursorRow`: at the top, centred, unless the cursor is near it; then
// at the bottom.
ui::Rect replaceQuestionBounds(ui::Point deskSize, int deskTop, int cursorRow);

} // namespace filewin

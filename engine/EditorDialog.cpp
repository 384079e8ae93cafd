/*
 * Points the dialog hook at a cancelling default, so it starts non-null.
 */
#include "engine/EditorDialog.h"

#include "platform/ui/Commands.h"

namespace engine {

uint16_t cancelEditorDialog(uint16_t, void*) {
    return ui::cmdCancel;
}

EditorDialogFunction EditorDialogHook = cancelEditorDialog;

} // namespace engine

#pragma once
// The menu bar and status line definitions of Tolmek.

#include "platform/ui/Menu.h"
#include "platform/ui/StatusLine.h"

#include <vector>

namespace app {

// The menu bar: "~F~ile" and "~E~dit".
ui::Menu editorMenu();

// The status line: one definition for every help context.
std::vector<ui::StatusDef> editorStatusDefs();

} // namespace app

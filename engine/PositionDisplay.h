#pragma once
// The view that an editor tells where its cursor is. The engine knows only
// this interface; the edit window's line:column indicator implements it.

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace engine {

class PositionDisplay : public ui::View {
public:
    using ui::View::View;

    // Shows the cursor position (column and line, both counted from 0) and
    // whether the text is modified; redraws only when something changed.
    virtual void showPosition(ui::Point pos, bool modified) = 0;
};

} // namespace engine

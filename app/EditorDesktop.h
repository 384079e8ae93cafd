#pragma once
// The desktop of Tolmek: the platform's desktop with the pattern
// background.

#include "platform/ui/Desktop.h"

namespace app {

// The text the background repeats: a blank, the maker's name, an
// exclamation mark and two blanks.
inline constexpr const char* backgroundPattern = " Tessavorlin!  ";

class EditorDesktop : public ui::Desktop {
public:
    explicit EditorDesktop(const ui::Rect& bounds) : ui::Desktop(bounds) {}

    // A PatternBackground over the whole desktop.
    ui::Background* createBackground(const ui::Rect& bounds) override;
};

} // namespace app

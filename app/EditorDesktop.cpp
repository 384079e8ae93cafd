/*
 * Gives the desktop a background that repeats the text in backgroundPattern.
 */
#include "app/EditorDesktop.h"

#include "app/PatternBackground.h"

namespace app {

ui::Background* EditorDesktop::createBackground(const ui::Rect& bounds) {
    return new PatternBackground(bounds, backgroundPattern);
}

} // namespace app

#pragma once
// The desktop background of Tolmek: a line made of a short text repeated
// to 80 characters, drawn in the desktop colour on every row from the left
// edge.

#include "platform/ui/Background.h"

#include <string>
#include <string_view>

namespace app {

class PatternBackground : public ui::Background {
public:
    // The longest line.
    static constexpr size_t maxPatternLength = 80;

    // A background on `bounds` whose line repeats `text` (cut to 80
    // characters, not empty) until it is 80 characters long.
    PatternBackground(const ui::Rect& bounds, std::string_view text);

    // The line drawn on every row.
    std::string patternText;

    void draw() override;

private:
    // The length of the repeated text, so that a row wider than the line
    // goes on with the same rhythm.
    size_t unitLength_;
};

} // namespace app

#pragma once
// The dot commands of a printed text: a line that begins with "." is never
// printed; its second character selects a printer control sequence (Epson
// ESC/P).

#include <string_view>

namespace app {

// The bytes that the dot command with `letter` sends (letter case counts);
// empty for every other character.
std::string_view dotCommandSequence(char letter);

} // namespace app

#include "app/DotCommands.h"

namespace app {

namespace {

struct DotCommand {
    char letter;
    std::string_view bytes;
};

using namespace std::string_view_literals;

constexpr DotCommand dotCommands[] = {
    {'F', "\x0C"sv},         // form feed
    {'D', "\x1B\x72\x02"sv}, // printing colour 2
    {'A', "\x1B\x72\x00"sv}, // printing colour 0 (black)
    {'e', "\x1B\x4D"sv},     // 12 characters per inch (elite)
    {'p', "\x1B\x50"sv},     // 10 characters per inch (pica)
    {'d', "\x1B\x47"sv},     // double-strike on
    {'n', "\x1B\x48"sv},     // double-strike off
    {'I', "\x1B\x34"sv},     // italics on
    {'i', "\x1B\x35"sv},     // italics off
};

} // namespace

std::string_view dotCommandSequence(char letter) {
    for (const DotCommand& c : dotCommands)
        if (c.letter == letter) return c.bytes;
    return {};
}

} // namespace app

// The editor engine against its string model: the fuzz input is the list
// of choices that the differential test otherwise draws at random (which
// step, where, what text), so the fuzzer steers the same typing, deletions,
// cursor moves, selections, undo and clipboard transfers towards what the
// random sequences miss. After every step the editor and the clipboard
// editor must agree with their models (text, cursor, selection, cursorPos,
// line count, undo record, block size, text kind), and the editor's own
// steps, word starts and line moves with the model's, as long as the line
// numbers fit their 16 bits.
//
// Input: the first byte sets up the run. Bit 0 makes it climb towards the
// 65520-byte limit (each step doubles the text until the limit refuses it);
// bit 1 makes the texts UTF-8, with the locale counting as UTF-8 and the
// model stepping by characters. The rest is the choices, one or two bytes
// each.

#include "FuzzCheck.h"

#include "tests/engine/EditorModel.h"

#include "engine/EditorDialog.h"

#include <string>

namespace {

struct InputChoices {
    fuzz::Input& in;
    size_t below(size_t n) { return in.below(n); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t setup = in.byte();
    const bool climb = (setup & 1) != 0;
    const bool utf8 = (setup & 2) != 0;
    // Set before the editors exist: their empty texts take their kind from
    // the locale.
    enginetest::ScopedUtf8Locale locale(utf8);
    InputChoices choices{in};
    enginetest::ModelPair<InputChoices> p(choices, utf8);
    engine::clipboardEditor = &p.clipEd;
    p.climbing = climb;
    for (int step = 0; !in.empty(); ++step) {
        // A climb ends where the limit first refuses an insertion.
        if (p.climbing && p.m.failures + p.clip.failures > 0) p.climbing = false;
        const char* name = p.step();
        const std::string diff = p.differences();
        FUZZ_CHECK(diff.empty(), "step " + std::to_string(step) + " (" + name + "): " + diff);
    }
    FUZZ_CHECK(!p.m.linesDrifted(), "model line count");
    engine::clipboardEditor = nullptr;
    return 0;
}

// The editor engine against its string model: the fuzz input is the list
// of choices that the differential test otherwise draws at random (which
// step, where, what text), so the fuzzer steers the same typing, deletions,
// cursor moves, selections, undo and clipboard transfers towards what the
// random sequences miss. After every step the editor and the clipboard
// editor must agree with their models (text, cursor, selection, cursorPos,
// line count, undo record, block size), as long as the line numbers fit
// their 16 bits.
//
// Input: the first byte makes the run climb towards the 65520-byte limit
// (bit 0: each step doubles the text until the limit refuses it); the rest
// is the choices, one or two bytes each.

#include "FuzzCheck.h"

#include "tests/engine/EditorModel.h"

#include "engine/EditorDialog.h"

#include <string>

namespace {

constexpr size_t maxLines = 32767;

struct InputChoices {
    fuzz::Input& in;
    size_t below(size_t n) { return in.below(n); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const bool climb = (in.byte() & 1) != 0;
    InputChoices choices{in};
    enginetest::ModelPair<InputChoices> p(choices);
    engine::clipboardEditor = &p.clipEd;
    p.climbing = climb;
    for (int step = 0; !in.empty(); ++step) {
        // A climb ends where the limit first refuses an insertion.
        if (p.climbing && p.m.failures + p.clip.failures > 0) p.climbing = false;
        const char* name = p.step();
        // Line numbers are signed 16-bit: a text of more than 32767 lines
        // (a long run of lone CRs) is past what the editor can count, and
        // the model's unbounded counts no longer apply.
        if (p.m.lines >= maxLines || p.clip.lines >= maxLines) break;
        const std::string diff = p.differences();
        FUZZ_CHECK(diff.empty(), "step " + std::to_string(step) + " (" + name + "): " + diff);
    }
    FUZZ_CHECK(p.m.lines == enginetest::countCR(p.m.t, 0, p.m.len()), "model line count");
    engine::clipboardEditor = nullptr;
    return 0;
}

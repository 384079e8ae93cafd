/*
 * Puts known text into editors for the tests and swaps program-wide state for the length of a
 * scope. A text is loaded by clearing the editor, sizing its block, copying the bytes to the
 * block's end and then declaring their length, in that order. The dialog hook is a plain function
 * without an object, so activeRecorder names the innermost recorder and outer_ links to the one
 * around it; recorders must therefore end in the reverse order of their creation.
 */
#include "EditorTestSupport.h"

#include "platform/host/Unicode.h"

#include "platform/ui/Commands.h"

#include <cassert>
#include <cstring>

namespace enginetest {

using engine::TextEditor;

uint16_t roundedBlockSize(uint32_t needed) {
    if (needed == 0) return 4096;
    // Rounding 61441 up would give 65536, which wraps to 0 in uint16_t, so the last step ends at
    // 65520.
    if (needed > 61440) return 65520;
    return static_cast<uint16_t>((needed + 4095) / 4096 * 4096);
}

PolicyEditor::PolicyEditor(const ui::Rect& bounds, ui::ScrollBar* h, ui::ScrollBar* v,
                           engine::PositionDisplay* indicator)
    : TextEditor(bounds, h, v, indicator, 0, DeferBufferSetup{}) {
    // Runs here because virtual calls made while TextEditor is being constructed would not reach
    // this class's overrides.
    setUpBuffer();
}

void PolicyEditor::allocateBuffer() {
    allocateBlock(4096);
}

bool PolicyEditor::resizeBuffer(uint16_t needed) {
    // Counted before the refusal, so failed calls are included.
    ++resizeCalls;
    const uint16_t size = roundedBlockSize(needed);
    if (refuseGrowth && size > capacity) return false;
    return resizeBlock(size);
}

void setText(TextEditor& ed, const std::string& text) {
    assert(text.size() <= engine::maxBufferSize);
    ed.resetText(0);
    ed.resizeBuffer(static_cast<uint16_t>(text.size()));
    assert(ed.capacity >= text.size());
    // The bytes end where the block ends: 4 bytes in a block of 4096 start at 4092, with the gap
    // before them.
    std::memcpy(ed.buffer + ed.capacity - text.size(), text.data(), text.size());
    ed.resetText(static_cast<uint16_t>(text.size()));
}

void setUtf8Text(TextEditor& ed, const std::string& text) {
    setText(ed, "");
    assert(ed.textKind() == engine::TextKind::Utf8);
    ed.insertBytes(reinterpret_cast<const uint8_t*>(text.data()),
                   static_cast<uint16_t>(text.size()), false);
    ed.moveCursor(0, 0);
    ed.modified = false;
}

std::string textOf(const TextEditor& ed) {
    return ed.text();
}

std::string selectionOf(const TextEditor& ed) {
    return textOf(ed).substr(ed.selectionStart, ed.selectionEnd - ed.selectionStart);
}

namespace {
HookRecorder* activeRecorder = nullptr;
}

HookRecorder::HookRecorder() : previous_(engine::EditorDialogHook), outer_(activeRecorder) {
    activeRecorder = this;
    engine::EditorDialogHook = &HookRecorder::hook;
}

HookRecorder::~HookRecorder() {
    activeRecorder = outer_;
    engine::EditorDialogHook = previous_;
}

int HookRecorder::count(uint16_t code) const {
    int n = 0;
    for (const Call& c : calls)
        n += c.code == code;
    return n;
}

uint16_t HookRecorder::hook(uint16_t code, void* param) {
    HookRecorder* r = activeRecorder;
    r->calls.push_back({code, param});
    return r->answer ? r->answer(code, param) : uint16_t{ui::cmdCancel};
}

void resetSearchSettings() {
    engine::findText.assign("");
    engine::replaceText.assign("");
    engine::editorOptions = engine::initialEditorOptions;
}

ScopedUtf8Locale::ScopedUtf8Locale(bool on) : previous_(host::utf8Locale()) {
    host::setUtf8Locale(on);
}

ScopedUtf8Locale::~ScopedUtf8Locale() {
    host::setUtf8Locale(previous_);
}

} // namespace enginetest

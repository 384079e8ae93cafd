#pragma once
// Shared fixtures of the engine tests: an editor whose block follows the
// file editor's 4096-byte rounding policy, helpers to put a text in and
// read it back, and a dialog hook that records what was raised.

#include "engine/TextEditor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace enginetest {

// The block size the file editor's policy gives for `needed` content bytes:
// 0 -> 4096, above 61440 -> 65520, otherwise the next multiple of 4096.
uint16_t roundedBlockSize(uint32_t needed);

// A TextEditor whose allocateBuffer and resizeBuffer follow the file
// editor's policy: a first block of 4096 bytes with capacity 0, then blocks
// rounded to 4096-byte steps that grow and shrink with the content.
class PolicyEditor : public engine::TextEditor {
public:
    explicit PolicyEditor(const ui::Rect& bounds = ui::Rect(0, 0, 20, 5),
                          ui::ScrollBar* h = nullptr, ui::ScrollBar* v = nullptr,
                          engine::PositionDisplay* indicator = nullptr);

    void allocateBuffer() override;
    bool resizeBuffer(uint16_t needed) override;

    int resizeCalls = 0;
    // When set, every resize that would grow the block fails.
    bool refuseGrowth = false;
};

// Replaces the whole text of `ed` with `text` (as loading a file does).
void setText(engine::TextEditor& ed, const std::string& text);
// Makes `ed` a UTF-8 text (the locale must count as UTF-8) holding `text`,
// invalid bytes included, as pasting into an empty text does; the cursor
// at 0 and nothing to undo.
void setUtf8Text(engine::TextEditor& ed, const std::string& text);
// The whole text of `ed`, the gap left out.
std::string textOf(const engine::TextEditor& ed);
// The selected bytes of `ed`.
std::string selectionOf(const engine::TextEditor& ed);

// Records every request raised through EditorDialogHook while it lives and
// answers with `answer` (cmdCancel when unset); puts the previous hook back
// at the end.
class HookRecorder {
public:
    HookRecorder();
    ~HookRecorder();
    HookRecorder(const HookRecorder&) = delete;
    HookRecorder& operator=(const HookRecorder&) = delete;

    struct Call {
        uint16_t code;
        void* param;
    };
    std::vector<Call> calls;
    std::function<uint16_t(uint16_t code, void* param)> answer;

    // How many times `code` was raised.
    int count(uint16_t code) const;

private:
    static uint16_t hook(uint16_t code, void* param);
    engine::EditorDialogFunction previous_;
    HookRecorder* outer_;
};

// Puts the program-wide search settings back to their initial values.
void resetSearchSettings();

// Sets whether the locale counts as UTF-8 while it lives (texts declared
// meanwhile get their kind from it), and puts the previous setting back.
class ScopedUtf8Locale {
public:
    explicit ScopedUtf8Locale(bool on = true);
    ~ScopedUtf8Locale();
    ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
    ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

private:
    bool previous_;
};

} // namespace enginetest

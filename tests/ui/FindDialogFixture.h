/*
 * Builds a search dialog and keeps pointers to its controls, so a test can drive them directly. It
 * also converts between a std::string and the fixed-size record with counted text. makeFindDialog
 * creates the input line first, because the label and the history button are both constructed with
 * it. The dialog is returned without being run or placed on the desktop.
 */
#pragma once
// A dialog laid out like the editor's Find dialog (38 x 12, centred on the
// 80 x 23 desktop, so its origin is at screen (21, 6)), and its record.

#include "DialogTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/CheckBoxes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/History.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Label.h"

#include <cstdint>

namespace uitest {

struct FindRecord {
    uint8_t length;
    char text[80];
    uint16_t options;
};

// Screen origin of the centred Find dialog.
inline constexpr ui::Point findOrigin{21, 6};

struct FindDialog {
    ui::Dialog* dialog;
    ui::InputLine* line;
    ui::Label* label;
    ui::History* history;
    ui::CheckBoxes* boxes;
    ui::Button* ok;
    ui::Button* cancel;
};

inline FindDialog makeFindDialog(uint8_t historyId = 10) {
    using namespace ui;
    FindDialog f;
    f.dialog = new Dialog(Rect(0, 0, 38, 12), "Find");
    // The zero corner above only carries the size. Centring gives column (80 - 38) / 2 = 21 and
    // desktop row (23 - 12) / 2 = 5, which is screen row 6.
    f.dialog->options |= ofCentered;
    f.line = new InputLine(Rect(3, 3, 32, 4), 80);
    f.dialog->insert(f.line);
    f.label = new Label(Rect(2, 2, 15, 3), "~T~ext to find", f.line);
    f.dialog->insert(f.label);
    f.history = new History(Rect(32, 3, 35, 4), f.line, historyId);
    f.dialog->insert(f.history);
    f.boxes = new CheckBoxes(Rect(3, 5, 35, 7), {"~C~ase sensitive", "~W~hole words only"});
    f.dialog->insert(f.boxes);
    f.ok = new Button(Rect(14, 9, 24, 11), "O~K~", cmdOk, bfDefault);
    f.dialog->insert(f.ok);
    f.cancel = new Button(Rect(26, 9, 36, 11), "Cancel", cmdCancel, bfNormal);
    f.dialog->insert(f.cancel);
    return f;
}

// Text must fit in 80 bytes, so that length agrees with what is copied. The unused bytes stay
// zero.
inline FindRecord findRecord(const std::string& text, uint16_t options) {
    FindRecord r{};
    r.length = static_cast<uint8_t>(text.size());
    text.copy(r.text, sizeof r.text);
    r.options = options;
    return r;
}

// Reads by length, so no terminating zero is needed in the record.
inline std::string recordText(const FindRecord& r) {
    return std::string(r.text, r.length);
}

} // namespace uitest

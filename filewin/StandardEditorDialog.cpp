#include "filewin/StandardEditorDialog.h"

#include "engine/EditorDialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBoxes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/History.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Program.h"
#include "platform/ui/StaticText.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace filewin {

namespace {

// Option words of the message boxes: errors show "Error" and O~K~, the
// questions "Information" and ~Y~es, ~N~o, Cancel.
constexpr uint16_t errorBox = ui::mfError | ui::mfOKButton;             // 0x0401
constexpr uint16_t questionBox = ui::mfInformation | ui::mfYesNoCancel; // 0x0B02
// Titled "Warning", with Yes and No only: Esc answers as No does.
constexpr uint16_t changedQuestionBox = ui::mfWarning | ui::mfYesButton | ui::mfNoButton;

// The rows a message box keeps around its text: the frame, a blank row
// above the text and the buttons with the rows around them.
constexpr int boxRowsBesideText = 5;
constexpr int boxColumnsBesideText = 5;

ui::Group* desktop() {
    ui::Program* app = ui::Program::application;
    if (!app) return nullptr;
    return app->desktop() ? app->desktop() : app;
}

// Shows `text` in the standard 40 x 9 box. A text that does not fit its
// four rows (a long path) gets a taller box, and then a wider one, so that
// the whole file name can be read.
uint16_t showMessage(const ui::MessageText& text, uint16_t options) {
    const ui::Group* desk = desktop();
    const ui::Point limit = desk ? desk->size() : ui::messageBoxSize;
    int w = ui::messageBoxSize.x;
    auto rowsNeeded = [&](int width) {
        return static_cast<int>(ui::StaticText::layout(text, width - boxColumnsBesideText).size());
    };
    int h = std::max<int>(ui::messageBoxSize.y, rowsNeeded(w) + boxRowsBesideText);
    if (h <= ui::messageBoxSize.y) return ui::messageBox(text, options);
    if (h > limit.y && limit.x > w) {
        w = limit.x;
        h = std::max<int>(ui::messageBoxSize.y, rowsNeeded(w) + boxRowsBesideText);
    }
    h = std::min<int>(h, std::max<int>(limit.y, ui::messageBoxSize.y));
    const int x = (limit.x - w) / 2;
    const int y = (limit.y - h) / 2;
    return ui::messageBoxRect(ui::Rect(x, y, x + w, y + h), text, options);
}

// A message about the file named by `param`, %s standing for its full path;
// the path is shown as a host string, as in the window's title.
uint16_t fileMessage(const char* format, void* param, uint16_t options) {
    const auto* name = static_cast<const std::string*>(param);
    return showMessage(ui::formatHostMessage(format, {name ? *name : std::string()}), options);
}

ui::Dialog* createSaveAsDialog() {
    return new ui::FileDialog("*.*", "Save file as", "~N~ame", ui::fdOKButton, saveAsHistory);
}

// Adds an input line for a search or replacement text with its label and
// history button, in that order; answers the line.
ui::InputLine* addTextLine(ui::Dialog* d, int y, int lineRight, int labelRight, const char* label,
                           uint8_t historyId) {
    auto* line = new ui::InputLine(ui::Rect(3, y, lineRight, y + 1), engine::SearchText::maxLength);
    d->insert(line);
    d->insert(new ui::Label(ui::Rect(2, y - 1, labelRight, y), label, line));
    d->insert(new ui::History(ui::Rect(lineRight, y, lineRight + 3, y + 1), line, historyId));
    return line;
}

void addButtons(ui::Dialog* d, int okX, int cancelX, int y) {
    d->insert(new ui::Button(ui::Rect(okX, y, okX + 10, y + 2), "O~K~", ui::cmdOk, ui::bfDefault));
    d->insert(new ui::Button(ui::Rect(cancelX, y, cancelX + 10, y + 2), "Cancel", ui::cmdCancel,
                             ui::bfNormal));
}

} // namespace

ui::Dialog* createFindDialog() {
    auto* d = new ui::Dialog(ui::Rect(0, 0, 38, 12), "Find");
    d->options |= ui::ofCentered;
    ui::InputLine* line = addTextLine(d, 3, 32, 15, "~T~ext to find", searchTextHistory);
    d->insert(
        new ui::CheckBoxes(ui::Rect(3, 5, 35, 7), {"~C~ase sensitive", "~W~hole words only"}));
    addButtons(d, 14, 26, 9);
    d->setInitialFocus(line);
    // The controls' values line up with the fields of the record.
    assert(d->dataSize() == sizeof(engine::FindDialogData));
    return d;
}

ui::Dialog* createReplaceDialog() {
    auto* d = new ui::Dialog(ui::Rect(0, 0, 40, 16), "Replace");
    d->options |= ui::ofCentered;
    ui::InputLine* line = addTextLine(d, 3, 34, 15, "~T~ext to find", searchTextHistory);
    addTextLine(d, 6, 34, 12, "~N~ew text", replaceTextHistory);
    d->insert(new ui::CheckBoxes(ui::Rect(3, 8, 37, 12), {"~C~ase sensitive", "~W~hole words only",
                                                          "~P~rompt on replace", "~R~eplace all"}));
    addButtons(d, 17, 28, 13);
    d->setInitialFocus(line);
    assert(d->dataSize() == sizeof(engine::ReplaceDialogData));
    return d;
}

ui::Rect replaceQuestionBounds(ui::Point deskSize, int deskTop, int cursorRow) {
    ui::Rect r(0, 1, 40, 8);
    r.move((deskSize.x - 40) / 2, 0);
    // The box's last row is desktop row 7; a cursor on it, on the rows above
    // or on the two rows below would be hidden or crowded.
    const int threshold = deskTop + 9;
    if (cursorRow <= threshold) r.move(0, deskSize.y - 10);
    return r;
}

uint16_t standardEditorDialog(uint16_t code, void* param) {
    switch (code) {
    case engine::dcNoMemory:
        return showMessage(ui::MessageText("Not enough memory for this operation."), errorBox);
    case engine::dcReadFailed:
        return fileMessage("Error reading file %s.", param, errorBox);
    case engine::dcWriteFailed:
        return fileMessage("Error writing file %s.", param, errorBox);
    case engine::dcCreateFailed:
        return fileMessage("Error creating file %s.", param, errorBox);
    case engine::dcAskSaveNamed:
        return fileMessage("%s has been modified. Save?", param, questionBox);
    case engine::dcAskChangedOnDisk:
        return fileMessage("%s has been changed by another program. Save anyway?", param,
                           changedQuestionBox);
    case engine::dcAskSaveUnnamed:
        return showMessage(ui::MessageText("Save untitled file?"), questionBox);
    case engine::dcAskFileName:
        return ui::executeDialog(createSaveAsDialog(), param);
    case engine::dcFindDialog:
        return ui::executeDialog(createFindDialog(), param);
    case engine::dcNotFound:
        return showMessage(ui::MessageText("Search string not found."), errorBox);
    case engine::dcReplaceDialog:
        return ui::executeDialog(createReplaceDialog(), param);
    case engine::dcAskReplace: {
        const ui::Group* desk = desktop();
        if (!desk) return ui::cmdCancel;
        const ui::Point cursor = engine::unpackScreenPosition(param);
        const ui::Rect r =
            replaceQuestionBounds(desk->size(), desk->makeGlobal(ui::Point()).y, cursor.y);
        return ui::messageBoxRect(r, "Replace this occurence?", questionBox);
    }
    default:
        return ui::cmdCancel;
    }
}

} // namespace filewin

#pragma once
// A modal window of controls on the grey dialog palette, with a title, no
// number, and a frame that moves it and closes it (as cancelled).
//
// Keys: Tab and Shift-Tab move the focus through the selectable controls in
// the order of insertion; Enter presses the default button (the dialog
// broadcasts cmdDefault) when the focused control leaves it alone; Esc ends
// the dialog with cmdCancel. The commands cmdOk, cmdCancel, cmdYes and cmdNo
// end a modal dialog with that command. When it runs, the focus starts on
// the first selectable control inserted unless setInitialFocus() chose one.
//
// The data record (see DataControl) holds the values of the controls that
// are DataControls, in insertion order.

#include "DataControl.h"
#include "Window.h"

#include <cstdint>
#include <string_view>

namespace ui {

class Dialog : public Window, public DataControl {
public:
    Dialog(const Rect& bounds, std::string_view title);

    // The control that has the focus when the dialog starts to run.
    void setInitialFocus(View* control);

    size_t dataSize() const override;
    size_t dataAlign() const override;
    void getData(void* rec) const override;
    void setData(const void* rec) override;

    // Runs the dialog's event loop; when it ends with a command other than
    // cmdCancel the dialog broadcasts cmdRecordHistory first, so that
    // history buttons record what their lines hold.
    uint16_t execute() override;
    void handleEvent(Event& ev) override;

private:
    // Calls `action` for each data control in insertion order, with the
    // offset of its value in the record.
    template <typename F> void forEachData(F action) const;

    View* initialFocus_ = nullptr;
};

// Runs `d` modally on the desktop with the record `data` (may be null):
// checks that the dialog exists and is valid (otherwise the answer is
// cmdCancel), fills the controls from the record, runs the dialog, writes
// the controls back unless the answer is cmdCancel, destroys the dialog
// and answers the command it ended with.
uint16_t executeDialog(Dialog* d, void* data);

} // namespace ui

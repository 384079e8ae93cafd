#pragma once
// A control that exchanges a value with a dialog's data record.
//
// A data record is laid out as an ordinary (not packed) C++ struct whose
// members are the controls' values in the order the controls were inserted
// into the dialog: each control's value starts at the next offset that is a
// multiple of its dataAlign(). So a record such as
//     struct { uint8_t length; char text[80]; uint16_t options; }
// matches an input line of 80 characters followed by check boxes.

#include <cstddef>

namespace ui {

class DataControl {
public:
    virtual ~DataControl() = default;
    // Number of bytes the control's value takes in a record.
    virtual size_t dataSize() const = 0;
    // Alignment of the value in a record (a power of two).
    virtual size_t dataAlign() const { return 1; }
    // Writes the control's value to `rec` (dataSize() bytes).
    virtual void getData(void* rec) const = 0;
    // Takes the control's value from `rec` (dataSize() bytes).
    virtual void setData(const void* rec) = 0;
};

} // namespace ui

#pragma once
// One line of editable text with a maximum length. The text scrolls when it
// is wider than the line; arrows at the ends show that more text lies
// beyond. On getting the focus the whole text is selected, so that typing
// replaces it. In a UTF-8 locale the text is a host string: typed characters
// go in as UTF-8, the cursor, Backspace, Del and the selection step by
// character and the line scrolls by cells. A pasted text (evPaste) goes in
// up to its first line break, without control characters.
//
// Data formats (see DataControl):
// - DataFormat::ShortString (the default): a length byte followed by
//   maxLength() character bytes; maxLength() is at most 255. Bytes after the
//   text are written as zeros.
// - DataFormat::String: one std::string object, for texts without a small
//   limit such as host path names. dataSize() is sizeof(std::string).

#include "DataControl.h"
#include "View.h"

#include <string>
#include <string_view>

namespace ui {

class InputLine : public View, public DataControl {
public:
    enum class DataFormat { ShortString, String };

    // A line holding at most `maxLength` bytes.
    InputLine(const Rect& bounds, int maxLength, DataFormat format = DataFormat::ShortString);

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the maximum length), puts the cursor at its
    // end, selects it all when the line has the focus, and redraws.
    void setText(std::string_view text);
    int maxLength() const { return maxLen_; }
    DataFormat dataFormat() const { return format_; }

    // Cursor position (a byte index, 0 .. length, between characters) and the selection
    // [selStart, selEnd), both in the text.
    int cursorPos() const { return curPos_; }
    int selStart() const { return selStart_; }
    int selEnd() const { return selEnd_; }
    // The index of the first byte shown.
    int firstPos() const { return firstPos_; }
    // Overwrite mode (toggled by Ins) replaces the character under the cursor.
    bool isOverwrite() const { return overwrite_; }

    // Selects the whole text (cursor at its end) or nothing.
    void selectAll(bool enable);

    size_t dataSize() const override;
    size_t dataAlign() const override;
    void getData(void* rec) const override;
    void setData(const void* rec) override;

    void draw() override;
    void handleEvent(Event& ev) override;
    void setState(uint16_t flag, bool enable) override;
    std::string_view getPalette() const override;

private:
    bool hasSelection() const { return selStart_ < selEnd_; }
    void deleteSelection();
    // Moves the cursor; with `extend` the selection follows from its anchor.
    void moveCursor(int pos, bool extend);
    // Scrolls so that the cursor cell is visible.
    void makeCursorVisible();
    // Number of text cells between the two arrow columns.
    int visibleWidth() const { return std::max(1, width() - 2); }
    // The text index under a view column.
    int posAt(int x) const;
    // Characters: in a UTF-8 locale the text is UTF-8 and edited by
    // character, shown by cells; elsewhere each byte is one of each. The
    // positions are byte indexes at character boundaries.
    int nextPos(int pos) const;
    int prevPos(int pos) const;
    // The cells the text [from, to) takes.
    int columns(int from, int to) const;
    // The bytes a typed key puts into the text, or false where it types none.
    bool typedBytes(const KeyDownEvent& key, std::string& bytes) const;
    // Puts a pasted text in place of the selection: its first line, without
    // control characters, as much of it as fits.
    void paste(const PastedText& pasted);

    std::string text_;
    int maxLen_;
    DataFormat format_;
    int curPos_ = 0;
    int firstPos_ = 0;
    int selStart_ = 0;
    int selEnd_ = 0;
    int anchor_ = 0;
    bool overwrite_ = false;
};

} // namespace ui

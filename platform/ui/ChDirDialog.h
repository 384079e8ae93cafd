#pragma once
// The change-directory dialog: a directory-name line with its history and
// the directory tree, which shows the path from "/" down to the directory
// shown and that directory's subdirectories. Moving in the tree copies the
// focused directory into the line; a double click (or Space) on it, or
// "~C~hdir", shows the tree of the directory named in the line; "~R~evert"
// goes back to the directory the dialog started in. None of these changes
// the process's working directory.
//
// O~K~ (or Enter) makes the directory named in the line (taken in the
// directory shown) the process's working directory and ends the dialog; a
// directory that cannot be entered is reported in a message box and the
// dialog stays open. Cancel changes nothing. The dialog has no data record.

#include "Dialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class InputLine;
class ListBox;

// Change-directory dialog options.
enum : uint16_t {
    cdNormal = 0x0000,
    cdNoLoadDir = 0x0001,  // the tree is not read when the dialog is created
    cdHelpButton = 0x0002, // a "Help" button (command cmdDialogHelp)
};

// Commands of the dialog's own buttons.
inline constexpr uint16_t cmdDirChange = 2003;
inline constexpr uint16_t cmdDirRevert = 2004;

class ChDirDialog : public Dialog {
public:
    ChDirDialog(uint16_t options, uint8_t historyId);

    // The directory whose tree is shown (absolute).
    const std::string& directory() const { return directory_; }
    InputLine* dirLine() const { return dirLine_; }
    ListBox* dirList() const { return dirList_; }
    // The full path of each tree row.
    const std::vector<std::string>& treePaths() const { return paths_; }

    // Shows the tree of `dir` (absolute) and puts it into the line; when it
    // cannot be read nothing changes and the answer is false.
    bool showDirectory(const std::string& dir);

    size_t dataSize() const override { return 0; }
    void getData(void*) const override {}
    void setData(const void*) override {}

    void handleEvent(Event& ev) override;
    bool validate(uint16_t command) override;

private:
    // The absolute form of the line's text, taken in the directory shown.
    std::string lineTarget() const;
    // Shows the tree of `dir`, or reports why it cannot.
    void changeShown(const std::string& dir);

    InputLine* dirLine_ = nullptr;
    ListBox* dirList_ = nullptr;
    std::string directory_;
    std::string original_;
    std::vector<std::string> paths_;
};

} // namespace ui

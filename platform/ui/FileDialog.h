#pragma once
// The file-selection dialog: a name line with its history, a list of the
// files of the listed directory that match the wildcard (hidden names left
// out) followed by "../" and the subdirectories (each with a trailing "/"),
// the listed directory and wildcard on the bottom line, and the buttons the
// option word asks for besides "Cancel".
//
// Confirming (Enter, O~K~ or ~O~pen, a double click or Space on the list):
// - a name whose last part holds a wildcard ("*", "?") lists that
//   directory with the new wildcard;
// - the name of a directory ("sub", "sub/", "..", "/usr") lists it;
// - any other name ends the dialog and answers its full path
//   (host::expandPath of the name taken in the listed directory, with no
//   extension added and no upper-casing); its directory must exist.
// Moving in the list copies the focused entry into the name line.
//
// The data record is one std::string: going in, the name the line shows at
// first (for example "*.*" or the current file name; a directory part or
// a wildcard in it also chooses what is listed); coming out, the chosen
// file's full path.

#include "Dialog.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class InputLine;
class ListBox;
class StaticText;

// File dialog options.
enum : uint16_t {
    fdOKButton = 0x0001,   // an "O~K~" button
    fdOpenButton = 0x0002, // an "~O~pen" button
    fdHelpButton = 0x0010, // a "Help" button
};

// The command of a dialog's "Help" button; the dialogs do not act on it.
inline constexpr uint16_t cmdDialogHelp = 2002;

class FileDialog : public Dialog {
public:
    // Lists the current directory with `wildcard`. `nameLabel` captions the
    // name line; `historyId` is the name line's history list.
    FileDialog(std::string_view wildcard, std::string_view title, std::string_view nameLabel,
               uint16_t options, uint8_t historyId);

    // The directory listed (absolute) and the wildcard its files match.
    const std::string& directory() const { return directory_; }
    const std::string& wildcard() const { return wildcard_; }
    // The full path of the file chosen when the dialog was confirmed.
    const std::string& fileName() const { return fileName_; }
    InputLine* nameLine() const { return nameLine_; }
    ListBox* fileList() const { return fileList_; }

    // Lists `dir` (absolute) with `wildcard`. When the directory cannot be
    // read, nothing changes and the answer is false.
    bool readDirectory(const std::string& dir, const std::string& wildcard);

    size_t dataSize() const override { return sizeof(std::string); }
    size_t dataAlign() const override { return alignof(std::string); }
    void getData(void* rec) const override;
    void setData(const void* rec) override;

    void handleEvent(Event& ev) override;
    bool validate(uint16_t command) override;

private:
    // readDirectory() answering the host's error number (0 on success).
    int listDirectory(const std::string& dir, const std::string& wildcard);
    // The absolute form of `name` taken in the listed directory.
    std::string absolute(const std::string& name) const;
    // After a new listing: the name line shows the focused entry when the
    // list has the focus, the wildcard otherwise.
    void afterListing();
    void updateInfo();

    InputLine* nameLine_ = nullptr;
    ListBox* fileList_ = nullptr;
    StaticText* info_ = nullptr;
    std::string directory_;
    std::string wildcard_;
    std::string fileName_;
};

} // namespace ui

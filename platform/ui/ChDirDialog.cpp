/*
 * Keeps the name line, the tree rows and paths_ in step; paths_ holds the full path of the row
 * with the same index. showDirectory() is the one place that replaces the tree, and it does so
 * only after the listing has succeeded. Buttons and list selections reach it through
 * changeShown(), which adds the error message. Only validate() changes the process's working
 * directory, when the dialog is about to end with cmdOk.
 */
#include "ChDirDialog.h"

#include "Button.h"
#include "Commands.h"
#include "FileDialog.h"
#include "History.h"
#include "InputLine.h"
#include "Label.h"
#include "ListBox.h"
#include "MessageBox.h"
#include "ScrollBar.h"
#include "platform/host/IoResult.h"
#include "platform/host/Paths.h"

namespace ui {

namespace {

constexpr int dialogWidth = 52;
constexpr int dialogHeight = 19;
constexpr int maxPathLength = 4096;

// Tree connectors of code page 437.
const std::string lastBranch = "\xC0\xC4"; // └─
const std::string midBranch = "\xC3\xC4";  // ├─

} // namespace

ChDirDialog::ChDirDialog(uint16_t options, uint8_t historyId)
    : Dialog(Rect(0, 0, dialogWidth, dialogHeight), "Change Directory") {
    // The plain name is the constructor's parameter with the cd flags, so the view's own options
    // need this->.
    this->options |= ofCentered;
    dirLine_ = new InputLine(Rect(3, 3, 37, 4), maxPathLength, InputLine::DataFormat::String);
    insert(dirLine_);
    insert(new Label(Rect(2, 2, 19, 3), "Directory ~n~ame", dirLine_));
    insert(new History(Rect(37, 3, 40, 4), dirLine_, historyId));
    auto* bar = new ScrollBar(Rect(37, 6, 38, 17));
    insert(bar);
    dirList_ = new ListBox(Rect(3, 6, 37, 17), bar);
    insert(dirList_);
    insert(new Label(Rect(2, 5, 19, 6), "Directory ~t~ree", dirList_));
    insert(new Button(Rect(40, 3, 50, 5), "O~K~", cmdOk, bfDefault));
    insert(new Button(Rect(40, 6, 50, 8), "~C~hdir", cmdDirChange, bfNormal));
    insert(new Button(Rect(40, 9, 50, 11), "~R~evert", cmdDirRevert, bfNormal));
    insert(new Button(Rect(40, 12, 50, 14), "Cancel", cmdCancel, bfNormal));
    if (options & cdHelpButton)
        insert(new Button(Rect(40, 15, 50, 17), "Help", cmdDialogHelp, bfNormal));

    original_ = host::currentDirectory();
    if (original_.empty()) {
        // The working directory is gone; the tree starts at the root.
        host::ioResult();
        original_ = "/";
    }
    // Set even when the tree is not read, because lineTarget() joins relative names to directory_.
    directory_ = original_;
    dirLine_->setText(original_);
    if (!(options & cdNoLoadDir)) showDirectory(original_);
}

bool ChDirDialog::showDirectory(const std::string& dir) {
    std::vector<std::string> files, subdirs;
    if (!host::listDirectory(dir, files, subdirs)) {
        host::ioResult();
        return false;
    }
    // Row 0 is the root. rows, paths and nameStarts share their index, so a push to one needs a
    // push to the others.
    std::vector<std::string> rows{"/"};
    std::vector<std::string> paths{"/"};
    // The names after the tree's lines are host strings.
    std::vector<size_t> nameStarts{0};
    // The path from the root down to `dir`, one level per row.
    size_t level = 0;
    size_t i = 1;
    // For "/usr/lib" the first pass adds "usr" with the path "/usr" at level 0, the second adds
    // "lib" with the path "/usr/lib" at level 1, indented by 2 blanks. For "/" the loop does not
    // run.
    while (i < dir.size()) {
        size_t j = dir.find('/', i);
        if (j == std::string::npos) j = dir.size();
        rows.push_back(std::string(2 * level, ' ') + lastBranch + dir.substr(i, j - i));
        // The byte offset of the name in its row: at level 1, two blanks and two connector bytes
        // make 4.
        nameStarts.push_back(2 * level + lastBranch.size());
        paths.push_back(dir.substr(0, j));
        ++level;
        i = j + 1;
    }
    // Taken before the subdirectories are added, so it is the row of dir itself: 2 for "/usr/lib".
    int current = static_cast<int>(rows.size()) - 1;
    // Empty for the root, so that a child becomes "/etc" and not "//etc".
    std::string base = dir == "/" ? "" : dir;
    for (size_t k = 0; k < subdirs.size(); ++k) {
        const std::string& branch = k + 1 == subdirs.size() ? lastBranch : midBranch;
        rows.push_back(std::string(2 * level, ' ') + branch + subdirs[k]);
        nameStarts.push_back(2 * level + branch.size());
        paths.push_back(base + "/" + subdirs[k]);
    }
    directory_ = dir;
    // In place before the list changes, so that a focus broadcast sent from setFocused() would
    // find the new paths in handleEvent().
    paths_ = std::move(paths);
    dirList_->setHostStarts(std::move(nameStarts));
    dirList_->setItems(std::move(rows));
    dirList_->setFocused(current);
    dirLine_->setText(dir);
    return true;
}

// A relative name is joined to the directory shown, not to the process's working directory: with
// "/usr" shown, "lib" becomes "/usr/lib" before expandPath() sees it.
std::string ChDirDialog::lineTarget() const {
    const std::string& name = dirLine_->text();
    if (!name.empty() && name.front() == '/') return host::expandPath(name);
    return host::expandPath(directory_ == "/" ? "/" + name : directory_ + "/" + name);
}

void ChDirDialog::changeShown(const std::string& dir) {
    if (!showDirectory(dir)) messageBox("Cannot open directory %s.", dir, mfError | mfOKButton);
}

void ChDirDialog::handleEvent(Event& ev) {
    Dialog::handleEvent(ev);
    if (ev.what == evCommand) {
        switch (ev.message.command) {
        case cmdDirChange:
            changeShown(lineTarget());
            clearEvent(ev);
            break;
        case cmdDirRevert:
            changeShown(original_);
            clearEvent(ev);
            break;
        default:
            break;
        }
        return;
    }
    if (ev.what != evBroadcast || ev.message.info != dirList_) return;
    int item = dirList_->focused();
    // The list's focus may have no path behind it: with cdNoLoadDir, paths_ is empty until a
    // directory has been shown.
    if (item < 0 || item >= static_cast<int>(paths_.size())) return;
    switch (ev.message.command) {
    case cmdListItemFocused:
        dirLine_->setText(paths_[static_cast<size_t>(item)]);
        break;
    case cmdListItemSelected:
        // A copy: showing the directory replaces paths_.
        changeShown(std::string(paths_[static_cast<size_t>(item)]));
        clearEvent(ev);
        break;
    default:
        break;
    }
}

// The directory is changed here and not after the dialog has closed, because only a false answer
// at this point can keep it open.
bool ChDirDialog::validate(uint16_t command) {
    if (command != cmdOk) return Dialog::validate(command);
    std::string target = lineTarget();
    if (!host::changeDirectory(target)) {
        host::ioResult();
        messageBox("Cannot change to directory %s.", target, mfError | mfOKButton);
        return false;
    }
    return true;
}

} // namespace ui

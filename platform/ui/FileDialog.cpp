/*
 * Lets the user pick a file by typing a name or choosing from a list, with the name line as the
 * point where both meet. The list's broadcasts copy its focused entry into that line, and
 * validate() decides from the line whether to list another directory, show an error or accept a
 * file. Once the dialog is built, directory_ and wildcard_ change only in listDirectory(), after
 * the host has read the directory. fileName_ is set on acceptance and is what getData() then hands
 * out.
 */
#include "FileDialog.h"

#include "DrawBuffer.h"

#include "Button.h"
#include "Commands.h"
#include "History.h"
#include "InputLine.h"
#include "Label.h"
#include "ListBox.h"
#include "MessageBox.h"
#include "ScrollBar.h"
#include "StaticText.h"
#include "platform/host/IoResult.h"
#include "platform/host/Paths.h"

#include <cerrno>

namespace ui {

namespace {

constexpr int dialogWidth = 56;
constexpr int dialogHeight = 19;
// Host path names are far longer than DOS names; this bounds what a user
// can type, not what the host allows.
constexpr int maxNameLength = 4096;

bool hasWildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

// Splits at the last "/": the directory part keeps its slash.
void splitLast(const std::string& name, std::string& dir, std::string& last) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        dir.clear();
        last = name;
    } else {
        dir = name.substr(0, slash + 1);
        last = name.substr(slash + 1);
    }
}

std::string joined(const std::string& dir, const std::string& name) {
    // The root already ends in a slash, so "/" and "etc" give "/etc".
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

} // namespace

FileDialog::FileDialog(std::string_view wildcard, std::string_view title,
                       std::string_view nameLabel, uint16_t options, uint8_t historyId)
    : Dialog(Rect(0, 0, dialogWidth, dialogHeight), title), wildcard_(wildcard) {
    this->options |= ofCentered;
    // Insertion order is also the Tab order: the name line comes first and has the focus at the
    // start unless setInitialFocus() chose another control.
    nameLine_ = new InputLine(Rect(3, 3, 41, 4), maxNameLength, InputLine::DataFormat::String);
    insert(nameLine_);
    insert(new Label(Rect(2, 2, 4 + cstrLen(nameLabel), 3), nameLabel, nameLine_));
    insert(new History(Rect(41, 3, 44, 4), nameLine_, historyId));
    auto* bar = new ScrollBar(Rect(41, 6, 42, 16));
    insert(bar);
    fileList_ = new ListBox(Rect(3, 6, 41, 16), bar);
    insert(fileList_);
    insert(new Label(Rect(2, 5, 10, 6), "~F~iles", fileList_));

    int y = 3;
    bool needDefault = true;
    // Only the first button that may be the default becomes it: with both options set, OK is the
    // default at row 3 and Open a normal button at row 6, and both send cmdOk.
    auto addButton = [&](std::string_view text, uint16_t command, bool canDefault) {
        uint8_t flags = (canDefault && needDefault) ? bfDefault : bfNormal;
        if (flags == bfDefault) needDefault = false;
        insert(new Button(Rect(44, y, 54, y + 2), text, command, flags));
        y += 3;
    };
    if (options & fdOKButton) addButton("O~K~", cmdOk, true);
    if (options & fdOpenButton) addButton("~O~pen", cmdOk, true);
    addButton("Cancel", cmdCancel, false);
    if (options & fdHelpButton) addButton("Help", cmdDialogHelp, false);

    info_ = new StaticText(Rect(3, 17, dialogWidth - 2, 18), "");
    insert(info_);

    std::string cwd = host::currentDirectory();
    if (cwd.empty()) {
        host::ioResult();
        cwd = "/";
    }
    if (!readDirectory(cwd, wildcard_)) readDirectory("/", wildcard_);
    nameLine_->setText(wildcard_);
}

bool FileDialog::readDirectory(const std::string& dir, const std::string& wildcard) {
    return listDirectory(dir, wildcard) == 0;
}

int FileDialog::listDirectory(const std::string& dir, const std::string& wildcard) {
    std::vector<std::string> files, subdirs;
    // The pending error is taken at once: a later caller must not find it.
    if (!host::listDirectory(dir, files, subdirs)) return host::ioResult();
    std::vector<std::string> entries;
    // The wildcard filters files only; subdirectories are all listed, marked by their slash, so
    // that the user can still move through them.
    for (const std::string& f : files)
        if (host::matchWildcard(wildcard, f)) entries.push_back(f);
    if (dir != "/") entries.push_back("../");
    for (const std::string& d : subdirs)
        entries.push_back(d + "/");
    // Nothing has changed up to here, so a failed read keeps the old listing. Callers may pass
    // wildcard_ itself, which makes the next line a self-assignment.
    directory_ = dir;
    wildcard_ = wildcard;
    // Every entry is a file name.
    fileList_->setHostStarts(std::vector<size_t>(entries.size(), 0));
    fileList_->setItems(std::move(entries));
    updateInfo();
    return 0;
}

void FileDialog::updateInfo() {
    std::string text = joined(directory_, wildcard_);
    // A long path shows its end, where the names that matter are.
    int room = info_->width();
    if (room > 3 && hostStrWidth(text) > room) {
        size_t from = 0;
        int cells = hostStrWidth(text);
        // Cuts whole characters from the front until the rest and the three dots fit: in 51
        // columns at most 48 cells remain, or 47 where a wide character straddles the limit.
        while (from < text.size() && cells > room - 3) {
            int w;
            from += hostCharAt(text, from, w);
            cells -= w;
        }
        text = "..." + text.substr(from);
    }
    info_->setKind(StaticText::Kind::Host);
    info_->setText(text);
}

void FileDialog::afterListing() {
    if ((fileList_->state & sfFocused) && fileList_->range() > 0)
        nameLine_->setText(fileList_->items()[static_cast<size_t>(fileList_->focused())]);
    else
        nameLine_->setText(wildcard_);
}

std::string FileDialog::absolute(const std::string& name) const {
    return host::expandPath(!name.empty() && name.front() == '/' ? name : joined(directory_, name));
}

// `rec` must point to a live std::string, as it is assigned to. Until a name has been accepted,
// the text of the name line is made absolute instead.
void FileDialog::getData(void* rec) const {
    *static_cast<std::string*>(rec) = fileName_.empty() ? absolute(nameLine_->text()) : fileName_;
}

void FileDialog::setData(const void* rec) {
    const std::string& name = *static_cast<const std::string*>(rec);
    std::string dir, last;
    splitLast(name, dir, last);
    std::string listDir = dir.empty() ? directory_ : absolute(dir);
    std::string wild = hasWildcard(last) ? last : wildcard_;
    if (listDir != directory_ || wild != wildcard_) readDirectory(listDir, wild);
    nameLine_->setText(name);
}

void FileDialog::handleEvent(Event& ev) {
    Dialog::handleEvent(ev);
    if (ev.what != evBroadcast || ev.message.info != fileList_) return;
    switch (ev.message.command) {
    case cmdListItemFocused:
    case cmdReceivedFocus:
        if (fileList_->range() > 0)
            nameLine_->setText(fileList_->items()[static_cast<size_t>(fileList_->focused())]);
        break;
    case cmdListItemSelected:
        if (fileList_->range() > 0) {
            nameLine_->setText(fileList_->items()[static_cast<size_t>(fileList_->focused())]);
            // The entry may be a directory such as "docs/", not a file; validate() tells them
            // apart, lists the directory and answers false.
            endModal(cmdOk);
        }
        clearEvent(ev);
        break;
    default:
        break;
    }
}

bool FileDialog::validate(uint16_t command) {
    // Opening and cancelling must work whatever the name line holds.
    if (command == cmValid || command == cmdCancel) return Dialog::validate(command);
    const std::string& name = nameLine_->text();
    if (name.empty()) return false;
    std::string dir, last;
    splitLast(name, dir, last);
    if (hasWildcard(last)) {
        std::string listDir = dir.empty() ? directory_ : absolute(dir);
        if (readDirectory(listDir, last))
            afterListing();
        else
            messageBox("Cannot open directory %s.", listDir, mfError | mfOKButton);
        return false;
    }
    std::string full = absolute(name);
    // Listing is the test for a directory: "docs" succeeds, becomes the directory on show and
    // answers false, as no file is chosen yet. ENOTDIR and ENOENT may still mean a file, existing
    // or new, so those two go on to the check of the parent.
    int error = listDirectory(full, wildcard_);
    if (error == 0) {
        afterListing();
        return false;
    }
    // Not a directory that can be listed: the reason decides whether it
    // names a file.
    if (error != ENOTDIR && error != ENOENT) {
        messageBox("Cannot open directory %s.", full, mfError | mfOKButton);
        return false;
    }
    // "/a/b.txt" gives "/a/" and then "/a"; for "/b.txt" the lone "/" is kept, as removing it
    // would leave an empty path.
    std::string parent = full.substr(0, full.rfind('/') + 1);
    if (parent.size() > 1) parent.pop_back();
    std::vector<std::string> files, subdirs;
    // Read only to learn whether the parent can be listed; the names are not used.
    if (!host::listDirectory(parent, files, subdirs)) {
        host::ioResult();
        messageBox("There is no directory %s.", parent, mfError | mfOKButton);
        return false;
    }
    fileName_ = full;
    return true;
}

} // namespace ui

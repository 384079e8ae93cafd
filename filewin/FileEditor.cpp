// Loading, saving with backup, the block policy and the close question of
// the file editor.

#include "filewin/FileEditor.h"

#include "platform/host/BlockAllocator.h"
#include "platform/host/HostFile.h"
#include "platform/host/IoResult.h"
#include "platform/host/Paths.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Group.h"

#include <sys/stat.h>

namespace filewin {

using engine::EditorDialogHook;

namespace {

// Whether `path` names an existing directory. A save must never move a
// directory aside as the backup of a file of the same name.
bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

FileEditor::FileEditor(const ui::Rect& bounds, ui::ScrollBar* hScrollBar, ui::ScrollBar* vScrollBar,
                       engine::PositionDisplay* indicator, std::string_view name)
    : engine::TextEditor(bounds, hScrollBar, vScrollBar, indicator, 0, DeferBufferSetup{}) {
    // The block is set up here, so that this class's allocateBuffer() runs.
    setUpBuffer();
    if (!name.empty()) {
        fileName = host::expandPath(name);
        if (valid) valid = loadText();
    }
}

FileEditor::~FileEditor() {
    releaseBuffer();
}

// --- the block ------------------------------------------------------------------

uint16_t FileEditor::roundedCapacity(uint32_t needed) {
    if (needed == 0) return blockStep;
    if (needed > largestStep) return engine::maxBufferSize;
    return static_cast<uint16_t>((needed + blockStep - 1) / blockStep * blockStep);
}

void FileEditor::allocateBuffer() {
    if (!host::blockAllocator().allocate(buffer, blockStep)) buffer = nullptr;
}

void FileEditor::releaseBuffer() {
    if (buffer) host::blockAllocator().release(buffer);
    buffer = nullptr;
}

bool FileEditor::resizeBuffer(uint16_t needed) {
    const uint16_t size = roundedCapacity(needed);
    // A block smaller than what it holds would cut the text.
    if (size < length + undoDeleted) return false;
    return resizeBlock(size);
}

// --- loading --------------------------------------------------------------------

bool FileEditor::loadText() {
    bool result = false;
    uint16_t loaded = 0;
    host::File file;
    if (!file.openReadWrite(fileName)) {
        host::ioResult();
        EditorDialogHook(engine::dcReadFailed, &fileName);
    } else {
        const int64_t size = file.size();
        if (size < 0) {
            host::ioResult();
            EditorDialogHook(engine::dcReadFailed, &fileName);
        } else if (size > engine::maxBufferSize || !resizeBuffer(static_cast<uint16_t>(size))) {
            EditorDialogHook(engine::dcNoMemory, nullptr);
        } else {
            // The whole text goes after the gap, which then starts at 0.
            const auto n = static_cast<uint16_t>(size);
            if (!file.readBlock(buffer + capacity - n, n)) {
                host::ioResult();
                EditorDialogHook(engine::dcReadFailed, &fileName);
            } else {
                result = true;
                loaded = n;
            }
        }
        // Nothing was written, so an error of the close changes nothing.
        file.close();
        host::ioResult();
    }
    resetText(loaded);
    return result;
}

// --- saving ---------------------------------------------------------------------

bool FileEditor::save() {
    return fileName.empty() ? saveAs() : saveText();
}

bool FileEditor::saveAs() {
    if (EditorDialogHook(engine::dcAskFileName, &fileName) == ui::cmdCancel) return false;
    fileName = host::expandPath(fileName);
    // The window shows the new name before the write, also when it fails.
    if (owner()) message(owner(), ui::evBroadcast, ui::cmdTitleChanged, nullptr);
    const bool result = saveText();
    // The clipboard's text can be written to a file, but it stays nameless.
    if (isClipboardEditor()) fileName.clear();
    return result;
}

bool FileEditor::saveText() {
    // The permission bits of the version on disk, read before it is moved
    // aside, so that the new file keeps them.
    const std::optional<mode_t> mode = host::fileMode(fileName);
    if (engine::editorOptions & engine::optKeepBackup) {
        const std::string backup = host::backupName(fileName);
        // A file named NAME.BAK is its own backup name: moving the old
        // version aside would have to delete the file itself first, so it is
        // written as with backups off. Without a file on disk there is
        // nothing to keep, and the old backup is left alone; and when the
        // name is a directory, nothing is moved (the create then fails).
        if (backup != fileName && mode && !isDirectory(fileName)) {
            host::deleteFile(backup);
            host::renameFile(fileName, backup);
        }
        // A missing old backup or a refused rename are no reason to stop.
        host::ioResult();
    }

    host::File file;
    if (!file.create(fileName, mode)) {
        host::ioResult();
        EditorDialogHook(engine::dcCreateFailed, &fileName);
        return false;
    }
    // The text before the gap, then the text after it.
    const uint16_t tail = length - cursor;
    bool written =
        file.write(buffer, cursor) == cursor && file.write(buffer + cursor + gapSize, tail) == tail;
    // The text counts as saved only once it is on the disk.
    written = written && file.flush();
    written = file.close() && written;
    host::ioResult();
    if (!written) {
        EditorDialogHook(engine::dcWriteFailed, &fileName);
        return false;
    }
    modified = false;
    requestUpdate(engine::refreshStatus);
    return true;
}

// --- closing and commands -----------------------------------------------------

bool FileEditor::validate(uint16_t command) {
    if (command == ui::cmValid) return valid;
    // Giving up the focus to another window is no reason to ask.
    if (command == ui::cmdReleasedFocus) return true;
    if (!modified) return true;
    const uint16_t code = fileName.empty() ? engine::dcAskSaveUnnamed : engine::dcAskSaveNamed;
    switch (EditorDialogHook(code, &fileName)) {
    case ui::cmdYes:
        return save();
    case ui::cmdNo:
        // The changes go with the editor.
        modified = false;
        return true;
    case ui::cmdCancel:
        return false;
    default:
        return true;
    }
}

void FileEditor::refreshCommands() {
    engine::TextEditor::refreshCommands();
    setCommandEnabled(ui::cmdSave, true);
    setCommandEnabled(ui::cmdSaveAs, true);
}

void FileEditor::handleEvent(ui::Event& ev) {
    engine::TextEditor::handleEvent(ev);
    if (ev.what != ui::evCommand) return;
    switch (ev.message.command) {
    case ui::cmdSave:
        save();
        clearEvent(ev);
        break;
    case ui::cmdSaveAs:
        saveAs();
        clearEvent(ev);
        break;
    default:
        break;
    }
}

} // namespace filewin

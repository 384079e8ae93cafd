// Loading, saving with backup, the block policy and the close question of
// the file editor.

#include "filewin/FileEditor.h"

#include "platform/host/BlockAllocator.h"
#include "platform/host/HostFile.h"
#include "platform/host/IoResult.h"
#include "platform/host/Paths.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Group.h"

#include <algorithm>
#include <cstring>

namespace filewin {

using engine::EditorDialogHook;

namespace {

// How the written new version takes the file's place.
enum class Replacement : uint8_t {
    done,     // the new version has the name, the old one is the backup
    failed,   // nothing changed: file and backup are as they were
    noBackup, // no backup could be made; file and backup are as they were
};

// The backup step and the rename that puts `temp` (the new version, on the
// disk) in place of `target`, which exists. The old backup is first moved
// aside, not deleted, so that every failure can be undone: file, backup and
// the rest of the directory then stay as they were. Errors are cleared
// here; the caller reports only the outcome.
Replacement replaceKeepingBackup(const std::string& temp, const std::string& target) {
    const std::string backup = host::backupName(target);
    std::string aside;
    host::FileInfo old;
    if (host::examineFile(backup, old)) {
        // A directory, FIFO or device that happens to carry the backup's
        // name is none of the editor's business.
        if (old.kind != host::FileKind::regular && old.kind != host::FileKind::symbolicLink)
            return Replacement::noBackup;
        if (!host::renameToUnique(backup, aside)) {
            host::ioResult();
            return Replacement::noBackup;
        }
    }
    host::ioResult();
    if (!host::renameFile(target, backup)) {
        if (!aside.empty()) host::renameFile(aside, backup);
        host::ioResult();
        return Replacement::noBackup;
    }
    if (!host::renameFile(temp, target)) {
        host::renameFile(backup, target);
        if (!aside.empty()) host::renameFile(aside, backup);
        host::ioResult();
        return Replacement::failed;
    }
    // The previous backup is the one thing a save gives up.
    if (!aside.empty()) host::deleteFile(aside);
    host::ioResult();
    return Replacement::done;
}

// The bytes of an LF text on their way to the file: each CR LF, and any lone
// CR, goes out as one LF. The text's two pieces around the gap pass through
// one after the other (a CR LF may be split between them), collected into
// blocks so that a file takes a few writes rather than one per line.
class LfTextWriter {
public:
    explicit LfTextWriter(host::File& file) : file_(file) {}

    // Passes on `n` text bytes; false once a write has failed.
    bool put(const uint8_t* bytes, size_t n) {
        const uint8_t* p = bytes;
        const uint8_t* const end = bytes + n;
        if (p == end) return ok_;
        // The LF of a CR LF whose CR ended the previous piece.
        if (afterCr_ && *p == '\n') ++p;
        afterCr_ = false;
        while (p < end && ok_) {
            const void* found = std::memchr(p, '\r', static_cast<size_t>(end - p));
            const uint8_t* cr = found ? static_cast<const uint8_t*>(found) : end;
            append(p, static_cast<size_t>(cr - p));
            if (cr == end) break;
            append(&lf, 1);
            p = cr + 1;
            if (p == end)
                afterCr_ = true;
            else if (*p == '\n')
                ++p;
        }
        return ok_;
    }

    // Writes what is still collected; false when any write failed.
    bool finish() {
        if (ok_ && used_ > 0) ok_ = file_.write(chunk_, used_) == used_;
        used_ = 0;
        return ok_;
    }

private:
    static constexpr uint8_t lf = '\n';
    static constexpr size_t chunkSize = 16384;

    void append(const uint8_t* bytes, size_t n) {
        while (n > 0 && ok_) {
            const size_t room = std::min(n, chunkSize - used_);
            std::memcpy(chunk_ + used_, bytes, room);
            used_ += room;
            bytes += room;
            n -= room;
            if (used_ == chunkSize) finish();
        }
    }

    host::File& file_;
    uint8_t chunk_[chunkSize];
    size_t used_ = 0;
    bool afterCr_ = false;
    bool ok_ = true;
};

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
    lineEnds = LineEnds::Lf;
    // The old text goes first, so that the block holds nothing but what is
    // read (and can take the file's size whatever it held).
    resetText(0);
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
            // The whole file goes to the end of the block, after the gap,
            // which then starts at 0.
            const auto n = static_cast<uint16_t>(size);
            if (!file.readBlock(buffer + capacity - n, n)) {
                host::ioResult();
                EditorDialogHook(engine::dcReadFailed, &fileName);
            } else if (!takeLoadedBytes(n, loaded)) {
                EditorDialogHook(engine::dcNoMemory, nullptr);
            } else {
                result = true;
            }
        }
        // Nothing was written, so an error of the close changes nothing.
        file.close();
        host::ioResult();
    }
    if (!result) {
        loaded = 0;
        lineEnds = LineEnds::Lf;
    }
    resetText(loaded);
    return result;
}

bool FileEditor::takeLoadedBytes(uint16_t n, uint16_t& loaded) {
    const uint8_t* raw = buffer + capacity - n;
    if (std::memchr(raw, '\r', n) != nullptr) {
        lineEnds = LineEnds::Cr;
        loaded = n;
        return true;
    }
    lineEnds = LineEnds::Lf;
    const size_t lfs = static_cast<size_t>(std::count(raw, raw + n, '\n'));
    const size_t total = n + lfs;
    if (total > engine::maxBufferSize) return false;
    const uint16_t oldCapacity = capacity;
    if (!resizeBuffer(static_cast<uint16_t>(total))) return false;
    // The block holds no text yet, so a larger one keeps the bytes where
    // they were; they move to its end.
    if (capacity != oldCapacity) std::memmove(buffer + capacity - n, buffer + oldCapacity - n, n);
    // Each LF becomes CR LF, working forwards: the text grows towards the
    // front of the block from where the file's bytes start, so every byte
    // is written only where one has already been read.
    uint8_t* to = buffer + capacity - total;
    const uint8_t* from = buffer + capacity - n;
    const uint8_t* const end = buffer + capacity;
    while (from < end) {
        const void* found = std::memchr(from, '\n', static_cast<size_t>(end - from));
        const uint8_t* line = found ? static_cast<const uint8_t*>(found) : end;
        const auto run = static_cast<size_t>(line - from);
        std::memmove(to, from, run);
        to += run;
        if (line == end) break;
        *to++ = '\r';
        *to++ = '\n';
        from = line + 1;
    }
    loaded = static_cast<uint16_t>(total);
    return true;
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
    // The file the name reaches now, also through a link made since the
    // name was expanded, so that a link stays a link and its target gets
    // the text.
    const std::string target = host::expandPath(fileName);
    host::FileInfo old;
    // A missing file is the usual case for a new text, not an error.
    const bool exists = host::examineFile(target, old);
    host::ioResult();
    // Only regular files are written: a device, FIFO, socket or directory
    // of that name is neither moved aside nor replaced nor opened.
    if (exists && old.kind != host::FileKind::regular) {
        EditorDialogHook(engine::dcCreateFailed, &fileName);
        return false;
    }

    // The new version goes to a file of its own beside the old one and onto
    // the disk before anything else changes, so the last complete version
    // is on disk at every moment. Until it takes the old one's attributes,
    // only its owner may read it.
    host::File file;
    std::string temp;
    if (!file.createUnique(target, temp, exists ? 0600 : 0666)) {
        host::ioResult();
        EditorDialogHook(engine::dcCreateFailed, &fileName);
        return false;
    }
    bool written = writeText(file);
    if (written && exists) {
        // Where the attributes cannot be kept, the file is still the text.
        file.takeAttributes(old);
        host::ioResult();
    }
    written = written && file.flush();
    written = file.close() && written;
    host::ioResult();

    if (written) {
        Replacement outcome = Replacement::noBackup;
        if (exists && (engine::editorOptions & engine::optKeepBackup))
            outcome = replaceKeepingBackup(temp, target);
        if (outcome == Replacement::noBackup) {
            // Without a file there, the new one must not replace one made
            // meanwhile; in place of an old version, it takes the name in
            // one step.
            const bool ok =
                exists ? host::replaceFile(temp, target) : host::renameFile(temp, target);
            outcome = ok ? Replacement::done : Replacement::failed;
        }
        host::ioResult();
        written = outcome == Replacement::done;
    }
    if (!written) {
        host::deleteFile(temp);
        host::ioResult();
        EditorDialogHook(engine::dcWriteFailed, &fileName);
        return false;
    }
    modified = false;
    requestUpdate(engine::refreshStatus);
    return true;
}

bool FileEditor::writeText(host::File& file) {
    // The text before the gap, then the text after it.
    const uint8_t* const after = buffer + cursor + gapSize;
    const uint16_t tail = length - cursor;
    if (lineEnds == LineEnds::Cr)
        return file.write(buffer, cursor) == cursor && file.write(after, tail) == tail;
    LfTextWriter writer(file);
    return writer.put(buffer, cursor) && writer.put(after, tail) && writer.finish();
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

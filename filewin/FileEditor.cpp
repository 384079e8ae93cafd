// Loading, saving with backup, the block policy and the close question of
// the file editor.

#include "filewin/FileEditor.h"

#include "platform/host/HostFile.h"
#include "platform/host/IoResult.h"
#include "platform/host/Paths.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Group.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace filewin {

using engine::EditorDialogHook;

namespace {

// How a save went.
enum class SaveOutcome : uint8_t {
    done,         // the file holds the new text
    createFailed, // the file could not be made or written; nothing changed
    writeFailed,  // the text could not be written; the file is as it was
    inPlace,      // a new file cannot take the old one's place: rewrite it
};

// Errors with which a directory refuses a new file.
bool refusedByDirectory(int error) {
    return error == EACCES || error == EPERM;
}

// Errors with which a file system refuses a hard link.
bool linkImpossible(int error) {
    return error == EPERM || error == EMLINK || error == EOPNOTSUPP || error == ENOTSUP;
}

// Whether the name of the backup of `target` may take a new backup: free,
// or a regular file or symbolic link (a directory, FIFO or device of that
// name is none of the editor's business).
bool backupNameUsable(const std::string& target) {
    host::FileInfo info;
    const bool usable = !host::examineFile(host::backupName(target), info) ||
                        info.kind == host::FileKind::regular ||
                        info.kind == host::FileKind::symbolicLink;
    host::ioResult();
    return usable;
}

// Copies the whole open file `from` to a new temporary file beside
// `target`, with the attributes `info` as far as they can be kept, and
// flushes it; `copyPath` gets its name. On failure nothing is left and the
// pending error is cleared.
bool copyBeside(host::File& from, const std::string& target, const host::FileInfo& info,
                std::string& copyPath) {
    host::File copy;
    if (!copy.createUnique(target, copyPath, 0600)) {
        host::ioResult();
        return false;
    }
    bool ok = from.rewind();
    static char block[16384];
    while (ok) {
        const size_t n = from.read(block, sizeof block);
        if (n > 0 && copy.write(block, n) != n) ok = false;
        if (n < sizeof block) {
            if (host::ioResult() != 0) ok = false;
            break;
        }
    }
    if (ok) {
        copy.takeAttributes(info);
        host::ioResult();
    }
    ok = ok && copy.flush();
    ok = copy.close() && ok;
    host::ioResult();
    if (!ok) {
        host::deleteFile(copyPath);
        host::ioResult();
    }
    return ok;
}

// The backup of `target` for a save by rename: a hard link to the old file
// under a temporary name (a copy where the file system has no links),
// which takes the backup's name once the new version has the file's.
// Empty when no backup can be made.
std::string prepareBackup(const std::string& target, host::File& current,
                          const host::FileInfo& old) {
    if (!backupNameUsable(target)) return {};
    std::string path;
    if (host::linkToUnique(target, path)) return path;
    if (!linkImpossible(host::ioResult())) return {};
    return copyBeside(current, target, old, path) ? path : std::string();
}

// Whether the file at `path` has the owner and group in `old`.
bool keepsOwnership(const std::string& path, const host::FileInfo& old) {
    host::FileInfo info;
    const bool kept =
        host::examineFile(path, info) && info.owner == old.owner && info.group == old.group;
    host::ioResult();
    return kept;
}

// The save by a new file: `bytes` go to a temporary file beside `target`
// and onto the disk, the backup (when asked for) is made without taking
// the old version off the name, and one rename puts the new file in the
// old one's place, so that the name holds a complete version at every
// moment. `current` is the old file, open, when `exists`. Answers inPlace,
// having changed nothing, where the new file cannot be what the old one
// is: the directory takes no new file, or owner, group or extended
// attributes cannot be kept. `saved` gets the identity of the new file.
SaveOutcome saveByRename(const std::string& target, bool exists, const host::FileInfo& old,
                         host::File& current, const std::string& bytes, host::FileIdentity& saved) {
    host::File file;
    std::string temp;
    // Until it takes the old file's attributes, only its owner may read it.
    if (!file.createUnique(target, temp, exists ? 0600 : 0666)) {
        const int error = host::ioResult();
        return exists && refusedByDirectory(error) ? SaveOutcome::inPlace
                                                   : SaveOutcome::createFailed;
    }
    bool ok = file.write(bytes.data(), bytes.size()) == bytes.size();
    if (ok && exists) {
        // After the last write, which would clear set-ID bits again.
        const bool same = file.takeAttributes(old) && keepsOwnership(temp, old) &&
                          file.copyExtendedAttributes(current);
        host::ioResult();
        if (!same) {
            file.close();
            host::deleteFile(temp);
            host::ioResult();
            return SaveOutcome::inPlace;
        }
    }
    ok = ok && file.flush() && file.identity(saved);
    ok = file.close() && ok;
    host::ioResult();
    if (!ok) {
        host::deleteFile(temp);
        host::ioResult();
        return SaveOutcome::writeFailed;
    }
    const std::string link = exists && (engine::editorOptions & engine::optKeepBackup)
                                 ? prepareBackup(target, current, old)
                                 : std::string();
    // In place of an old version, the new one takes the name in one step;
    // without one, it must not replace a file made meanwhile.
    if (!(exists ? host::replaceFile(temp, target) : host::renameFile(temp, target))) {
        host::ioResult();
        host::deleteFile(temp);
        if (!link.empty()) host::deleteFile(link);
        host::ioResult();
        return SaveOutcome::writeFailed;
    }
    // The previous backup is the one thing a save gives up; where the new
    // one cannot take its name, the previous one stays.
    if (!link.empty() && !host::replaceFile(link, host::backupName(target))) {
        host::ioResult();
        host::deleteFile(link);
    }
    host::ioResult();
    return SaveOutcome::done;
}

// The save in place: the old file `current` (open for reading and writing)
// is rewritten, so that it stays the same file, with its links, owner,
// group, permissions and extended attributes. The backup is a copy, where
// the directory takes one. The room for the text is reserved before the
// first byte changes, so that a full disk changes nothing.
SaveOutcome saveInPlace(const std::string& target, const host::FileInfo& old, host::File& current,
                        const std::string& bytes, host::FileIdentity& saved) {
    if ((engine::editorOptions & engine::optKeepBackup) && backupNameUsable(target)) {
        std::string copy;
        if (copyBeside(current, target, old, copy) &&
            !host::replaceFile(copy, host::backupName(target))) {
            host::ioResult();
            host::deleteFile(copy);
        }
        host::ioResult();
    }
    const auto size = static_cast<int64_t>(bytes.size());
    if (!current.reserve(size)) {
        host::ioResult();
        return SaveOutcome::writeFailed;
    }
    const bool ok = current.rewind() && current.write(bytes.data(), bytes.size()) == bytes.size() &&
                    current.truncate(size) && current.flush() && current.identity(saved);
    host::ioResult();
    return ok ? SaveOutcome::done : SaveOutcome::writeFailed;
}

// The bytes of an LF text on their way to the file: each CR LF, and any
// lone CR, goes out as one LF. The text's two pieces around the gap pass
// through one after the other (a CR LF may be split between them).
class LfTextWriter {
public:
    explicit LfTextWriter(std::string& out) : out_(out) {}

    // Passes on the text bytes of `piece`.
    void put(std::string_view piece) {
        const auto* p = reinterpret_cast<const uint8_t*>(piece.data());
        const uint8_t* const end = p + piece.size();
        if (p == end) return;
        // The LF of a CR LF whose CR ended the previous piece.
        if (afterCr_ && *p == '\n') ++p;
        afterCr_ = false;
        while (p < end) {
            const void* found = std::memchr(p, '\r', static_cast<size_t>(end - p));
            const uint8_t* cr = found ? static_cast<const uint8_t*>(found) : end;
            out_.append(reinterpret_cast<const char*>(p), static_cast<size_t>(cr - p));
            if (cr == end) break;
            out_ += '\n';
            p = cr + 1;
            if (p == end)
                afterCr_ = true;
            else if (*p == '\n')
                ++p;
        }
    }

private:
    std::string& out_;
    bool afterCr_ = false;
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

// --- the block ------------------------------------------------------------------

uint16_t FileEditor::roundedCapacity(uint32_t needed) {
    if (needed == 0) return blockStep;
    if (needed > largestStep) return engine::maxBufferSize;
    return static_cast<uint16_t>((needed + blockStep - 1) / blockStep * blockStep);
}

void FileEditor::allocateBuffer() {
    allocateBlock(blockStep);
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
    diskKnown_ = false;
    diskAbsent_ = false;
    host::File file;
    // Reading only: a file the user may read but not write loads.
    if (!file.openReadOnly(fileName)) {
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
                diskKnown_ = file.identity(disk_);
                diskName_ = host::expandPath(fileName);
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

void FileEditor::noteMissingFile() {
    diskName_ = host::expandPath(fileName);
    diskKnown_ = true;
    diskAbsent_ = true;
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
    // What saves that never ended left beside the file goes first (a
    // leftover link would also count as one of the file's links).
    host::removeLeftovers(target);

    host::File current;
    host::FileIdentity found;
    if (exists) {
        // Permission to write the directory is not permission to replace
        // the file: only a file the user may write is written.
        if (!current.openReadWrite(target) || !current.identity(found)) {
            host::ioResult();
            EditorDialogHook(engine::dcCreateFailed, &fileName);
            return false;
        }
        // Another program's work is not overwritten unasked.
        if (diskKnown_ && diskName_ == target && (diskAbsent_ || !disk_.sameState(found)) &&
            EditorDialogHook(engine::dcAskChangedOnDisk, &fileName) != ui::cmdYes)
            return false;
    }

    const std::string bytes = diskBytes();
    host::FileIdentity saved;
    SaveOutcome outcome = exists && found.links > 1
                              ? SaveOutcome::inPlace
                              : saveByRename(target, exists, old, current, bytes, saved);
    if (outcome == SaveOutcome::inPlace) outcome = saveInPlace(target, old, current, bytes, saved);
    // Whatever the close reports, the outcome is decided by the flush.
    if (current.isOpen()) current.close();
    host::ioResult();
    if (outcome != SaveOutcome::done) {
        EditorDialogHook(outcome == SaveOutcome::createFailed ? engine::dcCreateFailed
                                                              : engine::dcWriteFailed,
                         &fileName);
        return false;
    }
    disk_ = saved;
    diskName_ = target;
    diskKnown_ = true;
    diskAbsent_ = false;
    modified = false;
    requestUpdate(engine::refreshStatus);
    return true;
}

std::string FileEditor::diskBytes() const {
    if (lineEnds == LineEnds::Cr) return text();
    const TextPieces pieces = textPieces();
    std::string out;
    out.reserve(length);
    LfTextWriter writer(out);
    writer.put(pieces.before);
    writer.put(pieces.after);
    return out;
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

#pragma once
// The text editor bound to a disk file. It reads the file into its gap
// buffer when it is built, writes it back on Save and Save As (keeping the
// version that was on disk as NAME.BAK), sizes its block in 4096-byte steps
// and refuses to close with unsaved changes unless the user agrees. Every
// question and error report goes through engine::EditorDialogHook; the
// editor never draws a message itself.
//
// The text in the buffer always ends its lines at CR (CR LF from the
// keyboard). A file without any CR byte, the host's convention, is an LF
// text: it is loaded with each LF turned into CR LF and saved with each
// CR LF, and any lone CR, turned back into one LF, so that it round-trips
// unchanged. A file with a CR is a CR text, loaded and saved byte for
// byte. Either way there is no TAB or character-set conversion and no
// end-of-file mark, and the text in the buffer is at most 65520 bytes.

#include "engine/TextEditor.h"
#include "platform/host/HostFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace filewin {

// How the lines of a file end on disk.
enum class LineEnds : uint8_t {
    Lf, // no CR at all: each LF is a line end (also an empty file and a new text)
    Cr, // any CR: the bytes are the text as they are
};

class FileEditor : public engine::TextEditor {
public:
    using LineEnds = filewin::LineEnds;

    // The first block an editor gets, and the step the block grows and
    // shrinks by.
    static constexpr uint16_t blockStep = 4096;
    // Requests above this take the largest block, maxBufferSize.
    static constexpr uint16_t largestStep = 61440;

    // Builds the editor with the given (optional) bars and indicator. A
    // non-empty `name` is expanded to its absolute path and loaded; `valid`
    // is false when no block could be had or the file could not be read.
    FileEditor(const ui::Rect& bounds, ui::ScrollBar* hScrollBar, ui::ScrollBar* vScrollBar,
               engine::PositionDisplay* indicator, std::string_view name);

    // The absolute path of the file (see host::expandPath); empty for an
    // untitled text and for the clipboard.
    std::string fileName;

    // The kind of the file the text came from, and how Save writes it; set
    // by loading, kept by Save As. An untitled text is an LF text.
    LineEnds lineEnds = LineEnds::Lf;

    // The bytes a save writes: the text as held in a CR text; in an LF text
    // each CR LF, and any lone CR, as one LF. An emergency copy writes the
    // same bytes.
    std::string diskBytes() const;

    // The block size for `needed` content bytes: 0 -> 4096, above 61440 ->
    // 65520, otherwise the next multiple of 4096.
    static uint16_t roundedCapacity(uint32_t needed);

    // Reads the file `fileName` into the buffer, replacing the text (an
    // empty text after any failure, which is reported through the hook),
    // and sets `lineEnds` by what it holds. An LF text of n bytes with k
    // LFs needs n + k bytes of buffer.
    bool loadText();
    // Saves under `fileName`, asking for a name first when there is none.
    bool save();
    // Notes that `fileName` named no file when this text was started for
    // it, so that a save asks before it overwrites a file that another
    // program made there meanwhile.
    void noteMissingFile();
    // Asks for a name, takes it (expanded) and writes the text there. The
    // clipboard stays nameless.
    bool saveAs();
    // Writes the text to `fileName`, keeping the old file as the backup
    // when editorOptions has optKeepBackup. The text goes to a new file
    // beside the old one first and onto the disk; the backup is a link to
    // the old file (a copy where links are impossible), and one rename puts
    // the new file in the old one's place, so the name holds a complete
    // version at every moment. Where a new file cannot be what the old one
    // is (its directory takes no new file, it has more than one hard link,
    // owner, group or extended attributes cannot be kept), the old file is
    // rewritten in place after the room for the text was reserved. A file
    // the user may not write is not written (dcCreateFailed), and one that
    // another program changed since it was loaded or saved here is written
    // only when dcAskChangedOnDisk answers cmdYes. A failure leaves the
    // file and its backup as they were. Only regular files are written.
    // False after a reported failure or a No; the text and `modified` then
    // stay as they were.
    bool saveText();

    // cmValid answers `valid`; a close or quit of a modified text asks
    // whether to save it first.
    bool validate(uint16_t command) override;
    // The editor's own events, then cmdSave and cmdSaveAs.
    void handleEvent(ui::Event& ev) override;

    // A first block of 4096 bytes; `capacity` stays 0, so the gap stays
    // empty until the first resizeBuffer() sets the real capacity.
    void allocateBuffer() override;
    // Makes the block roundedCapacity(needed) bytes, growing or shrinking.
    bool resizeBuffer(uint16_t needed) override;
    // The editor's commands, then cmdSave and cmdSaveAs.
    void refreshCommands() override;

private:
    // Takes the n bytes that loading read to the end of the block as the
    // text: decides `lineEnds` and turns an LF text's LFs into CR LF in
    // place. `loaded` gets the text's length. False when the text would
    // not fit the largest block, or the block cannot grow to it.
    bool takeLoadedBytes(uint16_t n, uint16_t& loaded);

    // The state of the file as it was loaded or last saved here, and the
    // path it was found under; the save asks before it overwrites another.
    host::FileIdentity disk_;
    std::string diskName_;
    bool diskKnown_ = false;
    bool diskAbsent_ = false; // known: there was no file of that name
};

} // namespace filewin

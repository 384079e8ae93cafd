#pragma once
// The text-editing view. The whole text lives in one block of at most 65520
// bytes, organised as a gap buffer whose gap always sits at the cursor:
//
//   block[0 .. cursor)                    the text before the cursor
//   block[cursor .. cursor + gapSize)     the gap; its last undoDeleted bytes
//                                         hold deleted text kept for undo
//   block[cursor + gapSize .. capacity)   the text from the cursor to the end
//
// Positions are logical offsets (0 .. length, unsigned 16-bit) that do not
// depend on where the gap is. Display columns and line numbers are counted
// from 0 and are ints: a text of lone CRs has up to 65,521 lines, and a line
// of TABs up to 524,160 columns. A line ends at CR; CR LF is one two-byte line
// break; a lone LF is an ordinary character. TAB stops are every 8 columns.
//
// Editing code never draws: operations collect update requests in
// pendingUpdates, each user action is bracketed by lockUpdates() ...
// unlockUpdates(), and flushUpdates() carries the requests out once.
//
// Note: the field `cursor` (a logical offset) hides ui::View::cursor (the
// view-relative text cursor); inside the editor the latter is reached as
// ui::View::cursor or through setCursor().

#include "engine/EditorCommands.h"
#include "engine/EditorDialog.h"
#include "engine/KeyMaps.h"
#include "engine/PositionDisplay.h"
#include "engine/RowCache.h"
#include "engine/SearchSettings.h"
#include "engine/TextReader.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextEditor;

// The editor that serves as the clipboard (its selection is the clip), or
// nullptr when there is none.
extern TextEditor* clipboardEditor;

// The largest text block, in bytes; the text plus the bytes held for undo
// never exceed it.
inline constexpr uint16_t maxBufferSize = 65520;

// Update requests (bits of pendingUpdates).
enum : uint8_t {
    refreshStatus = 1, // view cursor, scroll bars, position indicator, commands
    redrawLine = 2,    // also repaint the cursor's line
    redrawView = 4,    // also repaint the whole view
};

// Move modes of moveCursor (bits).
enum : uint8_t {
    extendMode = 1, // keep the anchor and extend the selection to the new position
    lineMode = 2,   // widen the selection to whole lines
};

// The not-found value of scanExact and scanFolded (no offset reaches it).
inline constexpr uint16_t notFound = 0xFFFF;

// The offset of the first occurrence of `pattern` in the `count` bytes at
// `bytes`, comparing bytes exactly; notFound when there is none, when the
// pattern is empty or longer than count.
uint16_t scanExact(const uint8_t* bytes, uint16_t count, std::string_view pattern);
// As scanExact, but the ASCII letters a-z match A-Z (and only those).
uint16_t scanFolded(const uint8_t* bytes, uint16_t count, std::string_view pattern);

// Whether `c` is a word character.
inline bool isWordChar(uint8_t c) {
    return wordCharacters.contains(c);
}

// What one character of an editor's text is. The kind is decided whenever a
// text is declared (resetText): in a UTF-8 locale a text whose bytes are
// valid UTF-8, and every empty text, is a UTF-8 text; any other text, and
// every text in other locales, a byte text. A UTF-8 text stays one while it
// is edited, whatever bytes arrive.
enum class TextKind : uint8_t {
    Bytes, // every byte is a character of one column, its code page 437 glyph
    Utf8,  // a code point with the zero-width ones after it, 1 or 2 columns;
           // a byte that is not part of valid UTF-8 is a character of its own
};

template <TextKind> class RowFormatter;

class TextEditor : public ui::View {
public:
    // Builds an editor on `bounds` with the given (optional) bars and
    // indicator and a requested block size, allocates the block through
    // allocateBuffer() and starts with an empty text. Without a block
    // `valid` stays false and dcNoMemory is raised.
    TextEditor(const ui::Rect& bounds, ui::ScrollBar* hScrollBar, ui::ScrollBar* vScrollBar,
               PositionDisplay* indicator, uint16_t bufSize);
    // Gives the block back through releaseBuffer().
    ~TextEditor() override;

    // --- fields, in their fixed order ------------------------------------
    ui::ScrollBar* horizontalBar = nullptr;       // may be absent
    ui::ScrollBar* verticalBar = nullptr;         // may be absent
    PositionDisplay* positionIndicator = nullptr; // may be absent
    uint8_t* buffer = nullptr;                    // the text block; absent when memory was short
    uint16_t capacity = 0;                        // block size in bytes
    uint16_t length = 0;                          // text bytes
    uint16_t gapSize = 0;                         // always capacity - length
    uint16_t selectionStart = 0;                  // logical offset
    uint16_t selectionEnd = 0;                    // logical offset, exclusive
    uint16_t cursor = 0;                          // logical offset; the gap begins here
    TextPoint cursorPos;                          // the cursor's display column and line
    TextPoint scrollPos;        // text column and line in the view's top-left cell
    TextPoint extent;           // width limit (always 256) and number of lines
    int topLine = 0;            // line number of a remembered line start
    uint16_t topPtr = 0;        // logical offset where line topLine begins
    uint16_t undoDeleted = 0;   // deleted bytes held at the end of the gap
    uint16_t undoInserted = 0;  // bytes before the cursor the current run inserted
    bool valid = false;         // the block could be obtained
    bool undoEnabled = true;    // edits keep undo information
    bool modified = false;      // changed since loaded, saved or reset
    bool selecting = false;     // block mode: movements extend the selection
    bool overwrite = false;     // typing replaces the character under the cursor
    bool autoIndent = false;    // a line break copies the indentation
    uint8_t lockDepth = 0;      // nesting of update deferral
    uint8_t pendingUpdates = 0; // refreshStatus | redrawLine | redrawView
    int16_t prefixState = 0;    // 0 none, 1 after Ctrl-Q, 2 after Ctrl-K

    // The text with the gap left out, as its two pieces in order: the bytes
    // before the cursor, then those after the gap (either may be empty).
    // They point into the block: valid until the next edit or gap move.
    struct TextPieces {
        std::string_view before;
        std::string_view after;
    };
    TextPieces textPieces() const {
        const char* const text = reinterpret_cast<const char*>(buffer);
        if (text == nullptr) return {};
        return {{text, cursor}, {text + cursor + gapSize, static_cast<size_t>(length - cursor)}};
    }
    // The whole text, copied out of the block.
    std::string text() const {
        const TextPieces pieces = textPieces();
        std::string all;
        all.reserve(length);
        all.append(pieces.before).append(pieces.after);
        return all;
    }

    // --- overridable operations, in slot order -----------------------------
    // Turns key presses into editor commands through the key maps, in place.
    virtual void translateKey(ui::Event& ev);
    // Gives the block back (if any) and leaves `buffer` absent.
    virtual void releaseBuffer();
    // Sets `buffer` to a block of `capacity` bytes, or leaves it absent.
    virtual void allocateBuffer();
    // Replaces the selection with `other`'s selection (undo as this editor
    // allows; the new text stays selected only in the clipboard).
    virtual bool insertFromEditor(TextEditor* other);
    // Makes the block hold at least `needed` content bytes (the text plus
    // the held undo bytes), keeping the bytes before the gap in place and
    // the tail (held bytes, then the text after the gap) at the block's end.
    // The plain editor grows to exactly what is asked and never shrinks.
    virtual bool resizeBuffer(uint16_t needed);
    // Enables or disables the editor's commands for its current state.
    virtual void refreshCommands();

    // --- view overrides --------------------------------------------------------
    void changeBounds(const ui::Rect& bounds) override;
    void draw() override;
    std::string_view getPalette() const override;
    void handleEvent(ui::Event& ev) override;
    void setState(uint16_t flag, bool enable) override;

    // --- positions (offsets are expected in 0 .. length; none is checked) -------
    // The text byte at logical offset p.
    uint8_t byteAt(uint16_t p) const;
    // The block index of logical offset p.
    uint16_t physicalOffset(uint16_t p) const;
    // The number of CR bytes among the n bytes at `memory`.
    static uint16_t countCRs(const uint8_t* memory, uint16_t n);
    // Where the line holding p begins.
    uint16_t startOfLine(uint16_t p) const;
    // The CR ending the line holding p, or length on the last line.
    uint16_t endOfLine(uint16_t p) const;
    // One character after p (CR LF is one character).
    uint16_t stepForward(uint16_t p) const;
    // One character before p (CR LF is one character).
    uint16_t stepBack(uint16_t p) const;
    // stepForward(endOfLine(p)).
    uint16_t nextLineStart(uint16_t p) const;
    // startOfLine(stepBack(p)).
    uint16_t prevLineStart(uint16_t p) const;
    // The start of the next word, or length.
    uint16_t nextWordStart(uint16_t p) const;
    // The start of the word before p, or 0.
    uint16_t prevWordStart(uint16_t p) const;
    // The offset n lines below (n > 0) or above (n < 0) p at p's column; past
    // the first line 0, past the last line length. Where `column` is given it
    // gets the column of the offset, or -1 where that was not counted.
    uint16_t moveByLines(uint16_t p, int n, int* column = nullptr) const;
    // The display column of p counted from the line start s; from a
    // character start s at column `column`, the column of p counted on.
    int columnOf(uint16_t s, uint16_t p, int column = 0) const;
    // The offset in the line starting at p whose character covers `column`;
    // `reached`, where given, gets that offset's own column.
    uint16_t offsetAtColumn(uint16_t p, int column, int* reached = nullptr) const;
    // Declares the last n bytes of the block to be the whole text and resets
    // cursor, selection, scrolling, undo and `modified`; decides the text's
    // kind.
    void resetText(uint16_t n);
    // Whether the text is a byte text or a UTF-8 text.
    TextKind textKind() const { return kind; }
    // Whether the character at p is a word character: a byte of
    // wordCharacters, or in a UTF-8 text also a letter or digit of any script.
    bool isWordCharAt(uint16_t p) const;

    // --- editing -----------------------------------------------------------
    // Replaces the selection with `count` bytes read from `*source` at
    // `offset` (the block pointer is read only after any resize, since a
    // resize may move blocks). Returns false (after raising dcNoMemory) when
    // the result would not fit.
    bool replaceSelection(uint8_t* const* source, uint16_t offset, uint16_t count, bool allowUndo,
                          bool keepSelected);
    // Replaces the selection with `count` bytes (undo as undoEnabled says).
    bool insertBytes(const uint8_t* bytes, uint16_t count, bool keepSelected);
    // Deletes the selection.
    void eraseSelection();
    // Deletes start .. end around the cursor (start <= cursor <= end), or only
    // the selection when selectionFirst and there is one.
    void deleteSpan(uint16_t start, uint16_t end, bool selectionFirst);
    // Inserts CR LF and, with autoIndent, the line's leading blanks and TABs.
    void breakLine();
    // Sets the selection newStart .. newEnd and puts the cursor (and the gap)
    // at one of its ends. `column`, where not -1, is the column of that end,
    // already known to the caller.
    void selectSpan(uint16_t newStart, uint16_t newEnd, bool cursorAtStart, int column = -1);
    // Moves the cursor to p with the move mode (extendMode, lineMode); `column`
    // as for selectSpan.
    void moveCursor(uint16_t p, uint8_t mode, int column = -1);
    // Takes back the current run of edits; the restored bytes end up selected.
    void undoLastEdit();
    // Copies the selection into the clipboard, and then offers it to the
    // system's clipboard through the program's backend; false when there is
    // no clipboard or it had no room.
    bool copyToClipboard();
    // The selection as UTF-8 with LF line breaks, for other programs: a byte
    // text's bytes 128-255 as their code page 437 characters, a byte of a
    // UTF-8 text that is not part of valid UTF-8 as U+FFFD.
    std::string selectionAsUtf8() const;
    // Copies the selection to the clipboard and deletes it when that worked.
    void cutToClipboard();
    // Replaces the selection with the clipboard's selection.
    void pasteFromClipboard();
    // Replaces the selection with a text pasted into the terminal (as
    // ui::PastedText has it), in one edit that starts a run of its own (so
    // that Undo takes back the paste alone): each line break becomes CR LF,
    // characters become this text's bytes as typed ones do, nothing is
    // indented or overwritten. A text that would not fit (or was cut)
    // inserts nothing, keeps the undo record and raises dcNoMemory; false
    // then.
    bool insertPasted(const ui::PastedText& pasted);
    // Drops the selection and starts block mode.
    void beginBlock();
    // Ends block mode and empties the selection at the cursor.
    void dropSelection();
    // Switches overwrite mode and the cursor shape.
    void toggleOverwrite();
    bool selectionNonEmpty() const { return selectionStart != selectionEnd; }
    bool isClipboardEditor() const { return clipboardEditor == this; }

    // --- update deferral ------------------------------------------------------
    void lockUpdates();
    // Releases one lock; the last one carries out the pending requests.
    void unlockUpdates();
    // Collects update bits; carried out at once when no lock is held.
    void requestUpdate(uint8_t bits);
    // Enables `command` when `on` and the editor is active; else disables it.
    void setCommandEnabled(uint16_t command, bool on);

    // --- display and scrolling -------------------------------------------------
    // Carries out the pending update requests.
    void flushUpdates();
    // Clamps (x, y) to the scroll limits and scrolls there.
    void scrollView(int x, int y);
    // Scrolls so that the cursor is inside the view (its line in the middle
    // row when `centre`).
    void keepCursorVisible(bool centre);
    // Whether the cursor's line is one of the visible rows.
    bool cursorOnScreen() const;
    // Paints `count` text lines from the line starting at p, from view row `row`.
    void paintRows(int16_t row, int16_t count, uint16_t p);
    // Formats the line starting at p into w cells of `cells` (at most
    // rowCells); `colours` holds the normal attribute in the low byte and the
    // selected one in the high byte.
    void buildRow(ui::Cell* cells, uint16_t p, int w, uint16_t colours) const;
    // Adopts the value of `bar` into `component` when `source` is that bar
    // and the value differs.
    void syncFromScrollBar(ui::ScrollBar* bar, int& component, const void* source);

    // --- keys and mouse ---------------------------------------------------------
    // The offset under a screen point, clamped into the view.
    uint16_t offsetAtPoint(ui::Point where);

    // --- search and replace --------------------------------------------------------
    // Find: asks for the settings, then searches.
    void find();
    // Replace: asks for the settings, then replaces.
    void replace();
    // Search Again: one search (or replace step, or replace loop) with the
    // current settings.
    void searchAndReplace();
    // Finds `pattern` from the cursor on and selects it; false when absent.
    // In a UTF-8 locale patterns are UTF-8: a byte text looks for their code
    // page 437 bytes (see textBytes()).
    bool search(std::string_view pattern, uint16_t options);
    // The bytes that stand for the typed text `s` in this editor's text: in a
    // byte text of a UTF-8 locale, the code page 437 bytes of a valid UTF-8
    // text whose characters all have one (kept in `storage`); else `s`.
    std::string_view textBytes(std::string_view s, std::string& storage) const;

    // The row buffer holds this many cells; text columns from here on are
    // never shown.
    static constexpr int rowCells = RowCache::cellsPerRow;

protected:
    struct DeferBufferSetup {};
    // For derived editors whose buffer operations differ: builds everything
    // but the block. The derived constructor then calls setUpBuffer(), so
    // that its own allocateBuffer() is the one that runs.
    TextEditor(const ui::Rect& bounds, ui::ScrollBar* hScrollBar, ui::ScrollBar* vScrollBar,
               PositionDisplay* indicator, uint16_t bufSize, DeferBufferSetup);
    // Allocates the block through allocateBuffer(), sets `valid` (raising
    // dcNoMemory without a block) and empties the text.
    void setUpBuffer();
    // Sets `buffer` to a new block of `size` bytes from host::blockAllocator(),
    // or leaves it absent; `capacity` is left as it is. The one place blocks
    // are obtained: an allocateBuffer() of a derived editor only chooses the
    // size.
    void allocateBlock(uint16_t size);
    // Resizes the block to exactly `newCapacity` bytes (at least the content
    // size) with the allocator of host::blockAllocator(): grows the block
    // first (false on failure, nothing changed), moves the tail to the new
    // end, shrinks after (a failed shrink is ignored), then sets capacity and
    // gapSize. A derived resizeBuffer() only chooses the size.
    bool resizeBlock(uint16_t newCapacity);

private:
    TextKind kind = TextKind::Bytes;

    // The gap-aware reader of this text as it is now (see TextReader.h).
    TextReader reader() const { return TextReader(buffer, cursor, gapSize, length); }
    // TextReader's reads of this text.
    host::Utf8Char charAt(uint16_t p, const uint8_t** where = nullptr,
                          std::string* spill = nullptr) const {
        return reader().charAt(p, where, spill);
    }
    host::Utf8Char charAcrossGap(uint16_t p, uint32_t& glyph) const {
        return reader().charAcrossGap(p, glyph);
    }
    uint16_t prevCharLength(uint16_t p) const { return reader().prevCharLength(p); }
    bool gapStartsCharacter() const { return reader().gapStartsCharacter(); }
    // Stores the cells of the character `c` at p, wider than two columns,
    // in the colour `attr`: its parts (ui::widePartGlyphs), its first cell
    // at cells[from], those of cells [0, end) alone; half a part is blank.
    void putWideParts(ui::Cell* cells, uint16_t p, const host::Utf8Char& c, uint8_t attr, int from,
                      int end) const;
    // Whether a character of the text begins (or the text ends) at p.
    bool isCharBoundary(uint16_t p) const;
    // For an insertion at the cursor into a UTF-8 text, about to be made: a
    // character start `from` in the cursor's line that no insertion there
    // without a CR can change, and its column; false where there is none
    // that saves counting the line.
    bool columnAnchor(uint16_t& from, int& column) const;
    // Find in a UTF-8 text with case ignored: the first match of `pattern`
    // at or after p by characters, letters folded; its length in `matched`.
    uint16_t scanFoldedChars(uint16_t p, std::string_view pattern, uint16_t& matched) const;

    // A row's four runs, each drawn in one colour: the offsets where they
    // end and their attributes; `colours` as for buildRow().
    struct RowRuns {
        uint16_t ends[4];
        uint8_t attrs[4];
    };
    RowRuns rowRuns(uint16_t colours) const;
    // buildRow() for the columns from `skip` on: cell i of `cells` gets
    // column skip + i, and the columns left of `skip` are only counted.
    // `cells` holds `room` cells (at least w - skip); of those past w - skip
    // only the ones a TAB reaches are formatted, any others may be changed.
    // Answers the offset of the CR that ended the line (`length` for the
    // text's last line), or lineEndNotReached when the row was full first.
    // With `startColumn` the row is formatted on from a character at p that
    // begins at that column of its line (p then is no line start).
    uint16_t formatRow(ui::Cell* cells, int room, uint16_t p, int skip, int w, const RowRuns& runs,
                       int startColumn = 0) const;
    // The formatter of formatRow(), in steps (TextEditorDisplay.cpp).
    template <TextKind> friend class RowFormatter;
    static constexpr uint16_t lineEndNotReached = 0xFFFF;

    // The first shown line as the last draw found it (its number and where
    // it starts), for the next draw to move from when it is nearer than
    // topLine, which follows the cursor. It holds while every edit since
    // began after it: editedFrom is the lowest offset edited since that
    // draw (0 after a reset, when nothing holds).
    int shownTopLine = 0;
    uint16_t shownTopPtr = 0;
    uint16_t editedFrom = 0;

    // The rows painted while nothing is selected (see RowCache.h).
    RowCache rowCache;
    uint32_t widthsLaidOut = 0; // host::widthGeneration() the kept rows were made at
    // Paints `count` rows from view row `row`, showing text lines from
    // `line`, which starts at p; through the row cache when nothing is
    // selected, else as paintRows().
    void paintLines(int16_t row, int16_t count, uint16_t p, int line);
    // The start of line `to`, found from p, the start of line `from`.
    uint16_t lineStartFrom(uint16_t p, int from, int to) const;
    // Asserts what holds between user actions: the gap fills the block
    // but for the text and holds the undo bytes, the cursor is one end of
    // the selection (or, after an insertion that did not fit, after the
    // emptied selection), the remembered positions lie in the text. Debug builds
    // call it at the end of each action (NDEBUG makes it a no-op).
    void checkInvariants() const;
    // The shared part of the constructors.
    void initView(ui::ScrollBar* hScrollBar, ui::ScrollBar* vScrollBar, PositionDisplay* indicator,
                  uint16_t bufSize);
    // Runs one editor command (500 to 522 and the clipboard/undo ones) with
    // the move mode for cursor movements; false when `command` is none of
    // them.
    bool runCommand(uint16_t command, uint8_t mode);
    // The mouse: positioning, dragging with auto-scroll, Shift and double click.
    void trackMouse(ui::Event& ev, uint8_t mode);
};

} // namespace engine

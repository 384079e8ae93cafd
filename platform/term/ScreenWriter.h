#pragma once
// The frame-difference writer: turns frames into the bytes that make a
// terminal show them. It remembers what the terminal shows and, for each
// new frame, sends only the cells that changed with the cheapest cursor
// motion and the fewest attribute changes it finds. Rows that moved up or
// down together (a window that scrolled) are moved on the terminal with its
// scrolling region or line insertion and deletion where that is cheaper.
// It writes into a byte string and never touches a file descriptor. The
// bytes assume a tty without output processing (no OPOST: a line feed only
// moves down), as Terminal sets it.
//
// The work is shared by parts that each own their state:
//   ShownScreen    the model of what the terminal shows (cells, cursor, pen)
//   TermCodes      how each control is written and what it costs
//   GlyphCodes     the bytes of each glyph
//   MotionPlanner  cursor motions and attribute changes by byte cost
//   RowPainter     plain writing of a row's changed cells, erasing
//   RowShifter     character insertion and deletion against plain writing
//   ScrollFinder   the band of rows that moved together
// This class orders the rows, tries a scroll against plain writing, and
// keeps the model in step with each flush.

#include "platform/term/CellLayout.h"
#include "platform/term/GlyphCodes.h"
#include "platform/term/MotionPlanner.h"
#include "platform/term/RowPainter.h"
#include "platform/term/RowShifter.h"
#include "platform/term/ScrollFinder.h"
#include "platform/term/ShownScreen.h"
#include "platform/term/TermCaps.h"
#include "platform/term/TermCodes.h"
#include "platform/term/WriterBytes.h"
#include "platform/ui/ScreenBuffer.h"

#include <cstddef>
#include <string>
#include <vector>

namespace term {

class ScreenWriter {
public:
    ScreenWriter(const TermCaps& caps, Charset charset);
    // The parts refer to each other: a writer stays where it was made.
    ScreenWriter(const ScreenWriter&) = delete;
    ScreenWriter& operator=(const ScreenWriter&) = delete;

    // Sets the terminal's size in cells (at least 1 x 1 is assumed for
    // painting; 0 paints nothing) and forgets what it shows.
    void setScreenSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Forgets what the terminal shows, so that the next flush paints every
    // cell and sets the attribute and the cursor afresh. The caller sends
    // startSequence() before that flush.
    void invalidate();

    // Appends to `out` the bytes that make the terminal show `frame`, its
    // text cursor included. Cells beyond the screen are ignored; screen cells
    // beyond the frame are left as they are.
    void flush(const ui::ScreenBuffer& frame, std::string& out);

    // Bytes that prepare the terminal for painting: the alternate character
    // set enabled and off, where it is used.
    std::string startSequence() const;

    // Bytes that give the terminal back: attributes reset, the cursor shown
    // in the terminal's default shape (DECSCUSR 0 where the terminal takes
    // cursor shapes), on the last row, and a newline below the picture.
    std::string leaveSequence() const;

private:
    // The rows of the frame that differ from what the terminal shows. With
    // `trustVersions`, a row whose version is the one last sent is taken as
    // unchanged without comparing it (only while the model has not moved).
    void changedRows(const ui::ScreenBuffer& frame, std::vector<int>& rows,
                     bool trustVersions) const;
    // Writes `rows` of `frame` and the cursor motion, in the cheaper order.
    // Gives up and returns false once that is more than `limit` bytes.
    bool paint(const ui::ScreenBuffer& frame, std::vector<int>& rows, bool wantCursor,
               TermState& st, Bytes& out, size_t limit = static_cast<size_t>(-1));
    // Writes the changed cells of each of `rows`; gives up and returns false
    // once it wrote more than `limit` bytes.
    bool emitRows(const ui::ScreenBuffer& frame, const std::vector<int>& rows, TermState& st,
                  Bytes& out, size_t limit = static_cast<size_t>(-1));
    void emitCursorMotion(const ui::ScreenBuffer& frame, TermState& st, Bytes& out);
    // Paints `frame` with a scroll first where one is found and is cheaper
    // than writing the rows; `rows` becomes the rows written. Returns false
    // when it painted nothing.
    bool paintWithScroll(const ui::ScreenBuffer& frame, std::vector<int>& rows, bool wantCursor,
                         Bytes& out);
    // Sends the scroll and moves the model along with it.
    void emitScroll(const ui::ScreenBuffer& frame, const Scroll& sc, TermState& st, Bytes& out);
    // The attribute of the most blanks of the frame's rows [from, to].
    int blankAttrFor(const ui::ScreenBuffer& frame, int from, int to) const;

    TermCaps caps_;
    int width_ = 0;
    int height_ = 0;
    TermCodes codes_;
    GlyphCodes glyphs_;
    ShownScreen shown_;
    FlushedFrame frame_;
    MotionPlanner motion_;
    RowPainter painter_;
    RowShifter shifter_;
    ScrollFinder finder_;

    // The bytes of the frame being flushed, the two orders paint() tries,
    // and the scroll's trial against plain writing.
    Bytes frameBytes_, orderA_, orderB_, scrolled_, plain_;
    std::vector<int> rows_;            // the frame's changed rows
    std::vector<int> rowsAfterScroll_; // those that still differ after the scroll
};

} // namespace term

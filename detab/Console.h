#pragma once

#include "Charset.h"

#include <string>
#include <string_view>

// The program's console on standard input and output. It knows whether they
// are a terminal, reads the typed lines (in raw mode with echo on a
// terminal, one line at a time otherwise) and keeps track of Ctrl-Break,
// which is Ctrl-C or SIGINT here and only takes effect when the next text is
// about to be written or the next key is about to be read.
class Console {
public:
    /// Takes over standard input and output and installs the Ctrl-Break handling.
    explicit Console(Charset charset);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    /// Leaves the terminal in the mode it had at the start.
    ~Console();

    /// Returns the encoding of names and texts on this console.
    Charset charset() const { return charset_; }
    /// True when standard output is a terminal (names shown there are escaped).
    bool outputIsTerminal() const { return outputIsTerminal_; }
    /// Clears the screen and homes the cursor, when standard output is a terminal.
    void clearScreen();
    /// Writes text and moves to the next line; false when a Ctrl-Break ends the run instead.
    bool print(std::string_view text);
    /// Writes text and stays on its line; false when a Ctrl-Break ends the run instead.
    bool write(std::string_view text);
    /// Moves to the start of the next line; a bare line end never stops for Ctrl-Break.
    void newline();
    /// Reads one typed line with echo and ends it with a line end; false on Ctrl-Break.
    bool readLine(std::string& line);
    /// Sets the text colours back to the normal ones, when standard output is a terminal.
    void resetColours();
    /// Keeps a Ctrl-Break from arriving until holdBreaks or releaseBreaks, so that a file
    /// operation in between can be told apart from one that came before or after it.
    void deferBreaks();
    /// Holds back Ctrl-Break from now on; only one that came before, deferred ones included,
    /// still acts at the next text.
    void holdBreaks();
    /// Lets Ctrl-Break act at the next text again.
    void releaseBreaks();

private:
    // Special results of readByte besides a byte value 0..255.
    static constexpr int readTimeout = -1;
    static constexpr int readEnd = -2;
    static constexpr int readBreak = -3;

    bool breakRequested() const;
    bool readTerminalLine(std::string& line);
    bool readPipedLine(std::string& line);
    // Waits up to timeoutMs (negative: for ever) for a byte of standard input.
    int readByte(int timeoutMs);
    void writeRaw(std::string_view bytes);
    // Lets a deferred Ctrl-Break arrive.
    void stopDeferring();

    Charset charset_;
    bool inputIsTerminal_ = false;
    bool outputIsTerminal_ = false;
    bool breaksDeferred_ = false;
    bool breaksHeld_ = false;
    bool heldBreakPending_ = false;
};

#pragma once
// What a terminal type can do, as its terminfo entry says: the capability
// strings the screen writer uses, a few flags, and the strings its keys send.

#include <string>
#include <utility>
#include <vector>

namespace term {

struct TermCaps {
    // Reads the terminfo entry of `termName` into `caps`. Returns false, with
    // `why` saying so, when there is no usable entry.
    static bool load(const std::string& termName, TermCaps& caps, std::string& why);

    // Expands a parameterised capability string with up to two parameters
    // (empty when `cap` is empty).
    static std::string expand(const std::string& cap, int p1, int p2 = 0);

    std::string name;

    // Cursor motion. Parameterised strings take terminfo's parameters
    // (cup: row, column; all zero-based).
    std::string cup, hpa, vpa, cuf, cub, cuu, cud, cuf1, cub1, cuu1, cud1, cr, home;
    // Inserting and deleting characters within a row.
    std::string ich, ich1, dch, dch1;
    // Scrolling: the scrolling region (csr: top row, bottom row), scrolling
    // it up or down by one or by n rows, inserting and deleting whole lines.
    std::string csr, ind, ri, indn, rin, il, il1, dl, dl1;
    // Erasing n characters from the cursor on (the cursor stays).
    std::string ech;
    // Attributes.
    std::string sgr0, setaf, setab, bold, rev;
    // The alternate character set: start, end, enable, and its map (pairs of
    // the VT100 character and the character this terminal uses for it).
    std::string smacs, rmacs, enacs, acsc;
    // The text cursor: hide, normal, very visible; DECSCUSR-style shape
    // selection (terminfo's Ss, taking the style number) and its reset (Se).
    std::string civis, cnorm, cvvis, cursorStyle, cursorStyleReset;
    // Asks the terminal where its cursor is (u7); it answers ESC [ row ; column R.
    std::string cursorReport;
    // Setting the clipboard with OSC 52 (the extended capability Ms): only
    // whether the entry has it counts.
    std::string clipboardSet;

    bool autoMargins = false;    // am: writing the last column moves to the next row
    bool newlineGlitch = false;  // xenl: ... but only when the next character comes
    bool backColorErase = false; // bce: erased and scrolled-in cells take the current background
    int colors = 0;              // 0 when the terminal has no colour
    int defaultLines = 0;        // the entry's size (0: none)
    int defaultColumns = 0;

    // The key strings of the entry: terminfo capability name and the bytes.
    std::vector<std::pair<std::string, std::string>> keys;
};

} // namespace term

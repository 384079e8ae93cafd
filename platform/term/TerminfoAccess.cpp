/*
 * The lookups read ncurses' process-wide current terminal, so load() has to succeed before
 * stringCap(), flagCap() or numberCap() is called, and each load() or unload() frees the entry
 * that was current before.
 */
#include "platform/term/TerminfoAccess.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace terminfo {

bool load(const char* name) {
    int err = 0;
    TERMINAL* previous = set_curterm(nullptr);
    if (previous != nullptr) del_curterm(previous);
    // The descriptor only serves ncurses' size query, which is not used.
    return setupterm(name, STDOUT_FILENO, &err) == OK;
}

std::string stringCap(const char* name) {
    char* s = tigetstr(name);
    // tigetstr() answers -1 cast to a pointer for a name that is no string capability, and null
    // for one the entry lacks.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

bool flagCap(const char* name) {
    return tigetflag(name) > 0;
}

int numberCap(const char* name) {
    int n = tigetnum(name);
    return n >= 0 ? n : -1;
}

void unload() {
    TERMINAL* t = set_curterm(nullptr);
    if (t != nullptr) del_curterm(t);
}

std::string expand(const char* cap, int p1, int p2) {
    const char* s = tiparm(cap, p1, p2);
    return s != nullptr ? std::string(s) : std::string();
}

} // namespace terminfo

/*
 * Turns a terminfo entry into plain strings, flags and numbers, and expands the parameterised
 * strings later on. Loading opens the entry, copies out what the writer and the key reader need,
 * and closes the entry again before it judges the result, so nothing in the filled structure
 * depends on the entry staying open. String capabilities pass through one helper that strips
 * delays, so their stored sizes can serve as byte counts. Expansion works from a stored string
 * alone.
 */
#include "platform/term/TermCaps.h"

#include "platform/term/TerminfoAccess.h"

#include <algorithm>

namespace term {

namespace {

// A capability string without its padding delays ("$<5>"): they are meant
// for tputs on slow serial lines, and the writer sends bytes directly.
std::string stringCap(const char* name) {
    std::string s = terminfo::stringCap(name);
    size_t at;
    // Each pass removes one delay and searches again from the front: in "a$<5>b" `at` is 1 and
    // `end` is 4, so four characters go and "ab" is left.
    while ((at = s.find("$<")) != std::string::npos) {
        size_t end = s.find('>', at);
        // An unclosed "$<" stays in the string; without this exit the loop would find it again
        // forever.
        if (end == std::string::npos) break;
        s.erase(at, end + 1 - at);
    }
    return s;
}

void addKey(TermCaps& caps, const std::string& name) {
    std::string bytes = stringCap(name.c_str());
    // A key with an empty string is left out, so no entry in `keys` stands for zero bytes.
    if (!bytes.empty()) caps.keys.emplace_back(name, bytes);
}

} // namespace

bool TermCaps::load(const std::string& termName, TermCaps& caps, std::string& why) {
    // Clearing first keeps values of an earlier terminal from surviving a load that fails early.
    caps = TermCaps{};
    if (termName.empty()) {
        why = "TERM is not set";
        return false;
    }
    if (!terminfo::load(termName.c_str())) {
        why = "the terminal type \"" + termName + "\" has no terminfo entry";
        return false;
    }
    caps.name = termName;
    caps.cup = stringCap("cup");
    caps.hpa = stringCap("hpa");
    caps.vpa = stringCap("vpa");
    caps.cuf = stringCap("cuf");
    caps.cub = stringCap("cub");
    caps.cuu = stringCap("cuu");
    caps.cud = stringCap("cud");
    caps.cuf1 = stringCap("cuf1");
    caps.cub1 = stringCap("cub1");
    caps.cuu1 = stringCap("cuu1");
    caps.cud1 = stringCap("cud1");
    caps.cr = stringCap("cr");
    caps.home = stringCap("home");
    caps.ich = stringCap("ich");
    caps.ich1 = stringCap("ich1");
    caps.dch = stringCap("dch");
    caps.dch1 = stringCap("dch1");
    caps.csr = stringCap("csr");
    caps.ind = stringCap("ind");
    caps.ri = stringCap("ri");
    caps.indn = stringCap("indn");
    caps.rin = stringCap("rin");
    caps.il = stringCap("il");
    caps.il1 = stringCap("il1");
    caps.dl = stringCap("dl");
    caps.dl1 = stringCap("dl1");
    caps.ech = stringCap("ech");
    caps.sgr0 = stringCap("sgr0");
    caps.setaf = stringCap("setaf");
    caps.setab = stringCap("setab");
    caps.bold = stringCap("bold");
    caps.rev = stringCap("rev");
    caps.smacs = stringCap("smacs");
    caps.rmacs = stringCap("rmacs");
    caps.enacs = stringCap("enacs");
    caps.acsc = stringCap("acsc");
    caps.civis = stringCap("civis");
    caps.cnorm = stringCap("cnorm");
    caps.cvvis = stringCap("cvvis");
    caps.cursorStyle = stringCap("Ss");
    caps.cursorStyleReset = stringCap("Se");
    caps.cursorReport = stringCap("u7");
    caps.clipboardSet = stringCap("Ms");
    caps.autoMargins = terminfo::flagCap("am");
    caps.newlineGlitch = terminfo::flagCap("xenl");
    caps.backColorErase = terminfo::flagCap("bce");
    // Negative answers become 0, the value these three fields use for "none".
    caps.colors = std::max(0, terminfo::numberCap("colors"));
    caps.defaultLines = std::max(0, terminfo::numberCap("lines"));
    caps.defaultColumns = std::max(0, terminfo::numberCap("cols"));

    for (const char* name : {"kcuu1", "kcud1", "kcub1", "kcuf1", "khome", "kend", "kich1", "kdch1",
                             "kpp",   "knp",   "kbs",   "kcbt",  "kent",  "kb2",  "kLFT",  "kRIT",
                             "kHOM",  "kEND",  "kIC",   "kDC",   "kPRV",  "kNXT", "kri",   "kind"})
        addKey(caps, name);
    for (int i = 1; i <= 63; ++i)
        addKey(caps, "kf" + std::to_string(i));
    // xterm's extended names: kUP3 is Alt-Up, kUP5 Ctrl-Up and so on.
    for (const char* base :
         {"kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kIC", "kDC", "kPRV", "kNXT"}) {
        // The other eight base names are in the first list already; adding them here too would
        // enter them twice.
        if (std::string(base) == "kUP" || std::string(base) == "kDN") addKey(caps, base);
        for (int m = 2; m <= 8; ++m)
            addKey(caps, std::string(base) + std::to_string(m));
    }

    // Closed before the last check, so that success and a missing cup both leave no entry open.
    terminfo::unload();
    // Without cup the load fails although `caps` is filled by now, so a caller has to go by the
    // result, not by the contents.
    if (caps.cup.empty()) {
        why = "the terminal type \"" + termName + "\" cannot move the cursor";
        return false;
    }
    return true;
}

std::string TermCaps::expand(const std::string& cap, int p1, int p2) {
    if (cap.empty()) return {};
    return terminfo::expand(cap.c_str(), p1, p2);
}

} // namespace term

// Fenrox: replaces every TAB of one text file by eight spaces and keeps the
// source under the extension QUL.

#include "Charset.h"
#include "Console.h"
#include "FenroxRun.h"

#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The usage, in code page 437 like the program's other texts.
constexpr std::string_view usageText =
    "Aufruf: fenrox [DATEI]\n"
    "\n"
    "Ersetzt jeden TAB der Textdatei DATEI im aktuellen Verzeichnis durch acht\n"
    "Leerzeichen. Die Quelldatei wird in die Sicherung mit der Endung .QUL\n"
    "umbenannt (lies.txt -> LIES.QUL; eine alte Sicherung nur nach Nachfrage\n"
    "\x81"
    "berschrieben), die neue Datei erh\x84lt den Namen der Quelldatei. Ohne DATEI\n"
    "fragt das Programm nach dem Namen.\n"
    "\n"
    "Eine Datei ohne CR ist ein LF-Text: ihre Zeilen enden mit LF und werden mit\n"
    "LF geschrieben. In jeder anderen Datei beendet CR oder CR LF eine Zeile, und\n"
    "jede Zeile wird mit CR LF geschrieben. Ab dem ersten Strg-Z wird nichts mehr\n"
    "gelesen.\n"
    "\n"
    "Exit-Code: 0 fertig, 1 nichts ge\x84ndert (abgebrochen oder nicht gefunden),\n"
    "130 nach Strg-C zwischen Umbenennen und fertiger Kopie, sonst die Nummer des\n"
    "Laufzeitfehlers.\n"
    "\n"
    "  --help     zeigt diese Hilfe\n"
    "  --version  zeigt Name und Version\n";

// Writes text to standard output; returns the exit code for it.
int show(const std::string& text) {
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    // The command tail: everything after the program name, as one text.
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    // Only a tail that is exactly one of the two options is one; anything
    // else, " --help" included, is the name of the file to process.
    if (tail == "--help") return show(fromCp437(usageText, localeCharset()));
    if (tail == "--version") return show("Fenrox " FENROX_VERSION "\n");

    Console console(localeCharset());
    return FenroxRun(console).run(tail);
}

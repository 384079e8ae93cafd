// Fenrox: replaces every TAB of one text file by eight spaces and keeps the
// source under the extension QUL.

#include "Charset.h"
#include "Console.h"
#include "FenroxRun.h"

#include <clocale>
#include <string>

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    // The command tail: everything after the program name, as one text.
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    Console console(localeCharset());
    return FenroxRun(console).run(tail);
}

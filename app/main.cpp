// The Tolmek program: a multi-window text editor for the terminal.
//
// It runs only on a terminal. At the end it leaves the launcher's command
// line in the keyboard buffer, which goes to the terminal's input, so that
// the shell runs KORMALEX.EXE next.

#include "app/ChannelPrinterPort.h"
#include "app/EditorApplication.h"
#include "app/EmergencySave.h"
#include "app/StuffKeyboard.h"
#include "app/TerminationAwareBackend.h"
#include "platform/host/BiosDataArea.h"
#include "platform/host/Printer.h"
#include "platform/term/Terminal.h"
#include "platform/term/TerminalRestore.h"

#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The launcher the command interpreter is to run next.
constexpr const char* launcherCommand = "KORMALEX.EXE";

// Ends the program with the default action of `signal`, after the terminal
// has been given back.
[[noreturn]] void endBySignal(int signal) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signal, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// A second termination signal before the first was carried out: give the
// terminal back at once (only async-signal-safe calls).
void restoreInHandler(int) {
    term::TerminalRestore::restoreNow();
}

} // namespace

int main() {
    std::string why;
    if (!term::Terminal::standardStreamsAreTerminals(why)) {
        std::fprintf(stderr, "tolmek: %s\ntolmek runs only on a terminal.\n", why.c_str());
        return 2;
    }
    // The terminal's character set comes from the locale.
    std::setlocale(LC_ALL, "");

    // A printer that cannot be opened makes each Print show the error box.
    host::PrinterChannel printer;
    printer.openConfigured();
    app::ChannelPrinterPort printerPort(printer);

    std::unique_ptr<term::Terminal> terminal = term::Terminal::open(why);
    if (!terminal) {
        std::fprintf(stderr, "tolmek: %s\n", why.c_str());
        return 2;
    }
    // Termination signals are carried out between events, after the
    // modified texts were saved.
    app::EmergencySave::install(restoreInHandler);
    app::TerminationAwareBackend backend(*terminal,
                                         [&printer] { return printer.hasRunningJobs(); });
    {
        app::EditorApplication application(backend, printerPort, [&terminal](int signal) {
            terminal.reset();
            const std::string& report = app::EmergencySave::reportText();
            [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, report.data(), report.size());
            endBySignal(signal);
        });
        application.run();
    }
    app::stuffKeyboard(launcherCommand);
    // The last picture stays on the screen; the prompt comes below it.
    terminal.reset();
    app::handKeysToShell(launcherCommand, STDIN_FILENO);
    return 0;
}

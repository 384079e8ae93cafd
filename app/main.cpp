// The Tolmek program: a multi-window text editor for the terminal.
//
// `tolmek [+LINE] [FILE]...` opens the files named; --help and --version
// answer without a terminal. The editor itself runs only on a terminal. At the end it leaves the
// launcher's command line in the keyboard buffer, which goes to the terminal's input, so that the
// shell runs KORMALEX.EXE next.

#include "app/ChannelPrinterPort.h"
#include "app/CommandLine.h"
#include "app/EditorApplication.h"
#include "app/EmergencySave.h"
#include "app/StuffKeyboard.h"
#include "app/TerminationAwareBackend.h"
#include "platform/host/BiosDataArea.h"
#include "platform/host/ChildProcess.h"
#include "platform/host/Printer.h"
#include "platform/host/Unicode.h"
#include "platform/term/Terminal.h"
#include "platform/term/TerminalRestore.h"

#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The launcher the command interpreter is to run next.
constexpr const char* launcherCommand = "KORMALEX.EXE";

// A second termination signal before the first was carried out: give the
// terminal back at once (only async-signal-safe calls).
void restoreInHandler(int) {
    term::TerminalRestore::restoreNow();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const app::CommandLine commandLine = app::parseCommandLine(args);
    switch (commandLine.action) {
    case app::CommandLine::Action::help:
        std::fputs(app::usageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case app::CommandLine::Action::version:
        std::fputs("Tolmek " TOLMEK_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case app::CommandLine::Action::unknownOption:
        // Escaped: what was typed must not drive the terminal it goes to.
        std::fprintf(stderr, "tolmek: unknown option '%s'\n",
                     host::escapeForTerminal(commandLine.badOption).c_str());
        std::fputs(app::usageText().c_str(), stderr);
        return 2;
    case app::CommandLine::Action::edit:
        break;
    }

    std::string why;
    if (!term::Terminal::standardStreamsAreTerminals(why)) {
        std::fprintf(stderr, "tolmek: %s\ntolmek runs only on a terminal.\n", why.c_str());
        return 2;
    }
    // The terminal's character set comes from the locale, and with it
    // whether texts and file names are read as UTF-8.
    std::setlocale(LC_ALL, "");
    host::setUtf8Locale(host::environmentLocaleIsUtf8());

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
        // Files to edit take the place of the About box.
        const auto about = commandLine.files.empty() ? app::EditorApplication::AboutBox::show
                                                     : app::EditorApplication::AboutBox::skip;
        app::EditorApplication application(
            backend, printerPort,
            [&terminal](int signal) {
                terminal.reset();
                const std::string& report = app::EmergencySave::reportText();
                [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, report.data(), report.size());
                host::endBySignal(signal);
            },
            about);
        if (!commandLine.files.empty()) application.openStartFiles(commandLine.files);
        application.run();
    }
    app::stuffKeyboard(launcherCommand);
    // The last picture stays on the screen; the prompt comes below it.
    terminal.reset();
    app::handKeysToShell(launcherCommand, STDIN_FILENO);
    return 0;
}

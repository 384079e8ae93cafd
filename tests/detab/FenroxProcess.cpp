#include "FenroxProcess.h"

#include <cstdlib>

namespace {

// fenrox and its arguments.
std::vector<std::string> fenroxCommand(const std::vector<std::string>& args) {
    std::vector<std::string> argv{e2e::fenroxPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// The locale and terminal type of every run, with the environment added.
std::map<std::string, std::string> fenroxEnvironment(const char* locale,
                                                     std::map<std::string, std::string> added) {
    added["LC_ALL"] = locale;
    added["TERM"] = "xterm";
    return added;
}

} // namespace

FenroxProcess::FenroxProcess(const std::string& directory, const std::vector<std::string>& args,
                             Console console, std::string_view pipedInput, const char* locale,
                             const std::map<std::string, std::string>& environment)
    : e2e::ConsoleProcess(fenroxCommand(args), directory, fenroxEnvironment(locale, environment),
                          console, pipedInput) {}

std::map<std::string, std::string> breakAtRename(const char* moment) {
    const char* dir = std::getenv("TOLMEK_BUILD_DIR");
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    return {{"LD_PRELOAD", std::string(dir ? dir : ".") + "/tests/fenrox_break_at_rename.so"},
            {"FENROX_BREAK_AT_RENAME", moment},
            // A sanitizer build wants its run-time first among the preloaded
            // libraries; the order does not matter to this one.
            {"ASAN_OPTIONS",
             std::string(asanOptions ? asanOptions : "") + ":verify_asan_link_order=0"}};
}

std::string runFenrox(const std::string& directory, const std::vector<std::string>& args,
                      std::string_view input, int& exitCode, const char* locale) {
    FenroxProcess process(directory, args, FenroxProcess::Console::Piped, input, locale);
    exitCode = process.finish();
    return process.output();
}

#include "FenroxProcess.h"

namespace {

// fenrox and its arguments.
std::vector<std::string> fenroxCommand(const std::vector<std::string>& args) {
    std::vector<std::string> argv{e2e::fenroxPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace

FenroxProcess::FenroxProcess(const std::string& directory, const std::vector<std::string>& args,
                             Console console, std::string_view pipedInput, const char* locale)
    : e2e::ConsoleProcess(fenroxCommand(args), directory, {{"LC_ALL", locale}, {"TERM", "xterm"}},
                          console, pipedInput) {}

std::string runFenrox(const std::string& directory, const std::vector<std::string>& args,
                      std::string_view input, int& exitCode, const char* locale) {
    FenroxProcess process(directory, args, FenroxProcess::Console::Piped, input, locale);
    exitCode = process.finish();
    return process.output();
}

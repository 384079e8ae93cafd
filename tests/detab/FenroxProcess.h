#pragma once

#include "Harness.h"

#include <csignal>

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The fenrox executable of the build tree running in a directory of the
// test, either with piped standard input and output or on a pseudo-terminal
// (TERM=xterm, the given locale).
class FenroxProcess : public e2e::ConsoleProcess {
public:
    /// Starts fenrox in directory with args; piped input is written at once and closed.
    /// environment adds entries to the program's environment.
    FenroxProcess(const std::string& directory, const std::vector<std::string>& args,
                  Console console, std::string_view pipedInput = {}, const char* locale = "C.UTF-8",
                  const std::map<std::string, std::string>& environment = {});

    /// Sends SIGINT to the program.
    void interrupt() { signal(SIGINT); }
};

/// Returns the environment entries that make fenrox get a SIGINT "before" or "after" it
/// renames the source.
std::map<std::string, std::string> breakAtRename(const char* moment);

/// Runs fenrox with piped input to the end; returns its output and sets exitCode.
std::string runFenrox(const std::string& directory, const std::vector<std::string>& args,
                      std::string_view input, int& exitCode, const char* locale = "C.UTF-8");

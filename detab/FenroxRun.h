#pragma once

#include "Console.h"
#include "ErrorNumbers.h"
#include "LineReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The exit codes of a run besides the run-time error numbers.
constexpr int exitComplete = 0;      // the new file is complete
constexpr int exitUnchanged = 1;     // the run ended before it changed anything
constexpr int exitInterrupted = 130; // a Ctrl-Break ended the run between the rename and the copy

// One run of Fenrox from the banner to "Fertig!": the name, the tests of the
// source and the backup, the rename, the counting pass and the copy pass.
// Every way out leaves the files closed and the disk in the state reached.
class FenroxRun {
public:
    /// Prepares a run that talks to the user through console.
    explicit FenroxRun(Console& console);

    /// Carries out the whole run for the command tail given (the arguments joined by spaces);
    /// returns the exit code: exitComplete, exitUnchanged or the run-time error's number.
    int run(std::string_view commandTail);

private:
    // What the counting pass found out about the backup.
    struct Count {
        LineEnd lineEnd;
        int16_t lines;
        uint64_t dataLength; // where the data ends, at the end of the file or a Ctrl-Z
    };

    // Turns one of the program's code page 437 texts into the console's encoding.
    std::string text(std::string_view cp437) const;
    // Turns a host name into text that cannot drive the terminal.
    std::string shown(std::string_view name) const;
    // Shows the general run-time error message; returns the error number.
    int fail(int errorNumber, ProgramPoint point);
    // Shows the message for a failed file call with the errno it left; returns the number.
    int failFileCall(int errnoValue, FileCall call, ProgramPoint point);
    // Shows an empty line and "Abgebrochen!"; returns exitUnchanged.
    int cancel();
    // Shows an empty line, why the file is not processed, and "Abgebrochen!"; returns
    // exitUnchanged.
    int refuse(std::string_view reason);
    // Asks before the existing old backup is deleted; returns the exit code when the run
    // ends here, nothing when it goes on.
    std::optional<int> clearOldBackup(const std::string& backupEntry);
    // The counting pass over the renamed source; returns the exit code when it fails.
    std::optional<int> countLines(Count& count);
    // The counting pass, the copy pass and the end of the run, once the source has been
    // renamed and Ctrl-Break is held; sourceEntry is the name to write the new file under.
    // Returns the exit code.
    int processRenamedSource(const std::string& sourceEntry);

    Console& console_;
    std::string backupName_;
};

#pragma once

#include "Console.h"
#include "ErrorNumbers.h"

#include <string>
#include <string_view>

// One run of Fenrox from the banner to "Fertig!": the name, the tests of the
// source and the backup, the rename, the counting pass and the copy pass.
// Every way out leaves the files closed and the disk in the state reached.
class FenroxRun {
public:
    /// Prepares a run that talks to the user through console.
    explicit FenroxRun(Console& console);

    /// Carries out the whole run for the command tail given (the arguments joined by spaces).
    void run(std::string_view commandTail);

private:
    // Turns one of the program's code page 437 texts into the console's encoding.
    std::string text(std::string_view cp437) const;
    // Shows the general run-time error message.
    void fail(int errorNumber, ProgramPoint point);
    // Shows the message for a failed file call with the errno it left.
    void failFileCall(int errnoValue, FileCall call, ProgramPoint point);
    // Shows an empty line and "Abgebrochen!".
    void cancel();
    // Shows an empty line, why the file is not processed, and "Abgebrochen!".
    void refuse(std::string_view reason);
    // Asks before the existing old backup is deleted; false when the run is over.
    bool clearOldBackup(const std::string& backupEntry);
    // The counting pass, the copy pass and the end of the run, once the source has been
    // renamed; sourceEntry is the name to write the new file under.
    void processRenamedSource(const std::string& sourceEntry);

    Console& console_;
    std::string backupName_;
};

#pragma once
// How a print job talks to the user: the retry question of a printer that
// is not ready, the printer error box, and the reasons why nothing could be
// printed. The application answers with its dialogs; tests record.

#include <string>

namespace app {

class PrintFeedback {
public:
    virtual ~PrintFeedback() = default;

    // The printer is not ready; true to try the rest again (Enter), false
    // to give up on this write (Esc).
    virtual bool askRetry() = 0;

    // A write to the printer failed.
    virtual void showPrintError() = 0;

    // No file has been opened yet, so there is no file to print.
    virtual void showNoFileToPrint() = 0;

    // The file `name` could not be opened or read; `error` is the errno value.
    virtual void showCannotRead(const std::string& name, int error) = 0;

    // True when printing must stop at once, without asking or showing
    // anything more: the program has been asked to end.
    virtual bool stopRequested() { return false; }
};

} // namespace app

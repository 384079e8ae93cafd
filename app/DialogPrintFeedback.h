#pragma once
// The print job's feedback through the application's dialogs: the
// system-error prompt on the status line, the printer error box and
// message boxes.

#include "app/PrintFeedback.h"

namespace app {

class DialogPrintFeedback : public PrintFeedback {
public:
    // The message the retry prompt shows.
    static constexpr const char* notReadyMessage = "Printer not ready";

    bool askRetry() override;
    void showPrintError() override;
    void showNoFileToPrint() override;
    void showCannotRead(const std::string& name, int error) override;
    // True once the program has been asked to end (EmergencySave).
    bool stopRequested() override;
};

} // namespace app

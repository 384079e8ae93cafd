/*
 * Puts the failures of a print job on screen through dialogs and keeps no state of its own;
 * whether to retry is the user's answer, whether to stop comes from the termination flag of
 * EmergencySave.
 */
#include "app/DialogPrintFeedback.h"

#include "app/EmergencySave.h"
#include "app/NoticeBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemError.h"

#include <cstring>

namespace app {

bool DialogPrintFeedback::askRetry() {
    // Any answer but Retry gives false.
    return ui::SystemError::ask(notReadyMessage) == ui::SystemErrorAnswer::Retry;
}

void DialogPrintFeedback::showPrintError() {
    showNoticeBox(printErrorTitle, printErrorLines());
}

void DialogPrintFeedback::showNoFileToPrint() {
    ui::messageBox("Nothing to print: no file has been opened yet.", ui::mfError | ui::mfOKButton);
}

bool DialogPrintFeedback::stopRequested() {
    return EmergencySave::requested();
}

// `error` is an errno value, which strerror puts into words.
void DialogPrintFeedback::showCannotRead(const std::string& name, int error) {
    ui::MessageText text;
    text.program("Cannot print ")
        .host(name)
        .program(": ")
        .program(std::strerror(error))
        .program(".");
    ui::messageBox(text, ui::mfError | ui::mfOKButton);
}

} // namespace app

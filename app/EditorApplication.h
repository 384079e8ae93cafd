#pragma once
// The Tolmek application: the desktop with its editor windows, the menu
// bar and the status line; the application commands New, Open, Change Dir,
// Show Clipboard and Print; the numbering and cascading of the windows; the
// hidden clipboard window; the About box at start-up; the DOS shell; and
// the emergency save when the program is told to end; the Help window on
// F1.

#include "app/CommandLine.h"
#include "app/PrinterPort.h"
#include "platform/ui/Program.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace filewin {
class EditorWindow;
}

namespace app {

class EditorApplication : public ui::Program {
public:
    // The general-heap limit in 16-byte paragraphs. On the host the heap
    // is not limited; the editors' text blocks come from the block
    // allocator, whose budget is generous.
    static constexpr uint16_t heapLimit = 2048;

    // History lists of the file dialogs.
    static constexpr uint8_t openHistory = 100;
    static constexpr uint8_t directoryHistory = 101;

    // Sent to the application when a printer command that ran on ended
    // badly: the printer error box follows.
    static constexpr uint16_t cmdPrintJobFailed = 1100;
    // How long a printer command runs on before the status line says so, in
    // ms.
    static constexpr int printNoticeDelayMs = 3000;

    // What ends the program after the emergency save of a termination
    // request; it gets the signal number. The program's entry restores the
    // terminal there and ends by the signal.
    using TerminationAction = std::function<void(int signal)>;

    // Whether the construction shows the About box: a program started with
    // files to edit goes straight to them.
    enum class AboutBox { show, skip };

    // Builds the application on `backend`: installs the standard editor
    // dialogs, makes the desktop, status line and menu bar, the hidden
    // clipboard window, and shows the About box until the user closes it.
    // Printing goes to `printer`, which must outlive the application.
    // Without a termination action the program ends by the signal's
    // default action after the emergency save.
    EditorApplication(ui::Backend& backend, PrinterPort& printer,
                      TerminationAction onTermination = {}, AboutBox about = AboutBox::show);
    // Leaves the screen as it is: the last picture stays.
    ~EditorApplication() override;

    // The number the next opened window gets (see openEditorWindow and
    // cmdNew).
    int16_t windowCount = 0;
    // The hidden window whose editor is the clipboard; may be absent.
    filewin::EditorWindow* clipboardWindow = nullptr;
    // The file last passed to openEditorWindow: the one Print prints.
    std::string lastFileName;

    // The platform's handling first; then the application commands. Every
    // command event that gets that far is marked handled.
    void handleEvent(ui::Event& ev) override;
    ui::Group* createDesktop(const ui::Rect& bounds) override;
    ui::View* createStatusLine(const ui::Rect& bounds) override;
    ui::View* createMenuBar(const ui::Rect& bounds) override;
    // Also carries out a termination request (EmergencySave), and looks
    // after printer commands that run on.
    void idle() override;
    // The platform's shell, and a message box when it cannot be started.
    bool dosShell() override;

    // Opens `fileName` in a new window over the whole desktop with number
    // windowCount; the window is kept only when the file could be loaded.
    // windowCount goes up and lastFileName takes the name either way.
    filewin::EditorWindow* openEditorWindow(std::string_view fileName);
    // Opens the files of the command line in order, each as File | Open
    // opens the full path (the same messages and window numbers), except
    // that a file that does not exist opens as an empty text under that
    // path, which Save creates; then cascades the windows once and puts
    // each cursor at the start of its file's line (see StartFile::line).
    void openStartFiles(const std::vector<StartFile>& files);
    // Asks for a file with the Open dialog and opens it.
    void chooseAndOpenFile(std::string_view wildcard);
    // The change-directory dialog.
    void changeDirectory();
    // A new untitled window numbered windowCount.
    void newUntitledWindow();
    // Brings the clipboard window to the front and shows it.
    void showClipboard();
    // Brings the Help window to the front, opening it over the whole
    // desktop where there is none. No number and no file name change.
    void showHelp();
    // Prints the file lastFileName from disk.
    void printFile();

    // Writes every modified text beside its file (see EmergencySave) and
    // adds a line for each to the report; answers how many copies were
    // written.
    int saveModifiedTexts();
    // Carried out after the emergency save of a termination request.
    TerminationAction onTermination;

private:
    // Cascades the visible editor windows over the whole desktop.
    void cascadeWindows();
    // openEditorWindow for a file that does not exist: an empty text that
    // carries the name `path` (absolute), so that Save creates the file.
    filewin::EditorWindow* openMissingFile(const std::string& path);
    // Shows and removes the notice of a printer command that runs on, and
    // reports one that ended badly.
    void watchPrintJobs();

    PrinterPort& printer_;
    bool terminating_ = false;
    ui::View* printNotice_ = nullptr; // shown while a printer command runs on
    bool printJobFailed_ = false;     // to be reported once no dialog runs
};

} // namespace app

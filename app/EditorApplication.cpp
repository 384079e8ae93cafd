#include "app/EditorApplication.h"

#include "app/DialogPrintFeedback.h"
#include "app/EditorDesktop.h"
#include "app/EditorMenus.h"
#include "app/EmergencySave.h"
#include "app/FilePrinter.h"
#include "app/HelpWindow.h"
#include "app/NoticeBox.h"
#include "app/PrintJobNotice.h"
#include "filewin/EditorWindow.h"
#include "filewin/FileEditor.h"
#include "filewin/StandardEditorDialog.h"
#include "platform/host/ChildProcess.h"
#include "platform/host/HostFile.h"
#include "platform/host/IoResult.h"
#include "platform/host/Paths.h"
#include "platform/host/Shell.h"
#include "platform/ui/ChDirDialog.h"
#include "platform/ui/Commands.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StatusLine.h"

#include <unistd.h>

#include <cerrno>

namespace app {

using filewin::EditorWindow;

namespace {

// Whether nothing of the name `path` exists, so that a save would create
// it. Other failures (a directory on the way that is a file, no permission)
// are left to the load, which reports them.
bool isMissingFile(const std::string& path) {
    host::FileIdentity unused;
    return !host::fileIdentity(path, unused) && host::ioResult() == ENOENT;
}

// Puts the cursor of `editor` at the start of its line `line` (from 1), or
// of its last line when the text has fewer, with that line in view.
void moveToLine(filewin::FileEditor& editor, int line) {
    uint16_t p = 0;
    for (int n = 1; n < line && editor.endOfLine(p) != editor.length; ++n)
        p = editor.nextLineStart(p);
    editor.lockUpdates();
    editor.moveCursor(p, 0);
    editor.keepCursorVisible(true);
    editor.unlockUpdates();
}

} // namespace

EditorApplication::EditorApplication(ui::Backend& backend, PrinterPort& printer,
                                     TerminationAction onTermination, AboutBox about)
    : ui::Program(backend), onTermination(std::move(onTermination)), printer_(printer) {
    // The heap limit needs nothing on the host (see heapLimit).
    engine::EditorDialogHook = filewin::standardEditorDialog;
    initViews();

    ui::Desktop* desk = ui::Desktop::of(this);
    if (desk) {
        auto* window =
            static_cast<EditorWindow*>(validView(new EditorWindow(desk->getExtent(), "", 0)));
        if (window) {
            window->hide();
            // No window is active yet, so the desktop always takes it.
            clipboardWindow = static_cast<EditorWindow*>(desk->insertWindow(window));
        }
        if (clipboardWindow) {
            engine::clipboardEditor = clipboardWindow->editor;
            clipboardWindow->editor->undoEnabled = false;
        }
    }
    if (about == AboutBox::show) showNoticeBox(aboutTitle, aboutLines());
}

EditorApplication::~EditorApplication() {
    // The windows go with the program's views; the clipboard goes first so
    // that no editor copies into a window being destroyed.
    engine::clipboardEditor = nullptr;
}

ui::Group* EditorApplication::createDesktop(const ui::Rect& bounds) {
    return new EditorDesktop(bounds);
}

ui::View* EditorApplication::createStatusLine(const ui::Rect& bounds) {
    return new ui::StatusLine(bounds, editorStatusDefs());
}

ui::View* EditorApplication::createMenuBar(const ui::Rect& bounds) {
    return new ui::MenuBar(bounds, editorMenu());
}

void EditorApplication::handleEvent(ui::Event& ev) {
    ui::Program::handleEvent(ev);
    // F1 reaches the program only where no dialog or menu runs: they take
    // their events themselves.
    if (ev.what == ui::evKeyDown && ev.keyDown.keyCode == ui::kbF1) {
        showHelp();
        clearEvent(ev);
        return;
    }
    if (ev.what != ui::evCommand) return;
    switch (ev.message.command) {
    case ui::cmdNew:
        windowCount = static_cast<int16_t>(windowCount + 1);
        newUntitledWindow();
        cascadeWindows();
        break;
    case ui::cmdOpen:
        chooseAndOpenFile("*.*");
        cascadeWindows();
        break;
    case ui::cmdClose:
        // Only a close that no window took gets here.
        windowCount = static_cast<int16_t>(windowCount - 1);
        break;
    case ui::cmdChangeDir:
        changeDirectory();
        break;
    case ui::cmdShowClipboard:
        showClipboard();
        break;
    case ui::cmdPrint:
        printFile();
        break;
    case cmdPrintJobFailed:
        DialogPrintFeedback().showPrintError();
        break;
    default:
        break;
    }
    clearEvent(ev);
}

void EditorApplication::idle() {
    ui::Program::idle();
    if (!EmergencySave::requested()) watchPrintJobs();
    if (terminating_ || !EmergencySave::requested()) return;
    terminating_ = true;
    // A second request must not cut the save short.
    EmergencySave::holdRequests();
    saveModifiedTexts();
    const int signal = EmergencySave::signalNumber();
    if (onTermination) {
        onTermination(signal);
        return;
    }
    // Nobody else ends the program: the signal's own action does.
    host::endBySignal(signal);
}

bool EditorApplication::dosShell() {
    if (ui::Program::dosShell()) return true;
    host::ioResult(); // the reason is not shown: the name says enough
    ui::messageBox("Cannot run the command interpreter %s.", host::commandInterpreter(),
                   ui::mfError | ui::mfOKButton);
    return false;
}

EditorWindow* EditorApplication::openEditorWindow(std::string_view fileName) {
    // Names are kept whole: a shortened path would name another file.
    std::string name(fileName);
    ui::Group* desk = desktop();
    EditorWindow* window = nullptr;
    if (desk) {
        window = static_cast<EditorWindow*>(
            validView(new EditorWindow(desk->getExtent(), name, windowCount)));
        if (window) desk->insert(window);
    }
    windowCount = static_cast<int16_t>(windowCount + 1);
    lastFileName = name;
    return window;
}

EditorWindow* EditorApplication::openMissingFile(const std::string& path) {
    ui::Group* desk = desktop();
    EditorWindow* window = nullptr;
    if (desk) {
        // An untitled text that takes the name: its title and its first
        // Save then use the path, as for a file that was loaded empty.
        window = static_cast<EditorWindow*>(
            validView(new EditorWindow(desk->getExtent(), "", windowCount)));
        if (window) {
            window->editor->fileName = path;
            window->editor->noteMissingFile();
            desk->insert(window);
        }
    }
    windowCount = static_cast<int16_t>(windowCount + 1);
    lastFileName = path;
    return window;
}

void EditorApplication::openStartFiles(const std::vector<StartFile>& files) {
    std::vector<std::pair<EditorWindow*, int>> lines;
    for (const StartFile& file : files) {
        // The Open dialog hands over the full path, so Print and the title
        // keep naming the same file after a change of directory.
        const std::string path = host::expandPath(file.name);
        EditorWindow* window = isMissingFile(path) ? openMissingFile(path) : openEditorWindow(path);
        if (window && file.line > 0) lines.emplace_back(window, file.line);
    }
    cascadeWindows();
    // After the cascade, so that the line is centred in the window's final
    // size.
    for (const auto& [window, line] : lines)
        moveToLine(*window->editor, line);
}

void EditorApplication::chooseAndOpenFile(std::string_view wildcard) {
    std::string name = "*.*";
    auto* dialog = new ui::FileDialog(wildcard, "Open File", "~N~ame",
                                      ui::fdOpenButton | ui::fdHelpButton, openHistory);
    if (ui::executeDialog(dialog, &name) != ui::cmdCancel) openEditorWindow(name);
}

void EditorApplication::changeDirectory() {
    ui::executeDialog(new ui::ChDirDialog(ui::cdNormal, directoryHistory), nullptr);
}

void EditorApplication::newUntitledWindow() {
    ui::Desktop* desk = ui::Desktop::of(this);
    if (!desk) return;
    // An 80 x 23 window, as far as the desktop is that large.
    ui::Rect r(0, 0, 80, 23);
    ui::Point size = desk->size();
    r.b.x = std::min<int>(r.b.x, size.x);
    r.b.y = std::min<int>(r.b.y, size.y);
    desk->insertWindow(new EditorWindow(r, "", windowCount));
}

void EditorApplication::showClipboard() {
    if (!clipboardWindow) return;
    clipboardWindow->select();
    if (!clipboardWindow->isVisible()) clipboardWindow->show();
}

void EditorApplication::showHelp() {
    ui::Desktop* desk = ui::Desktop::of(this);
    if (!desk) return;
    for (ui::View* v : desk->children()) {
        if (auto* help = dynamic_cast<HelpWindow*>(v)) {
            help->select();
            return;
        }
    }
    desk->insertWindow(new HelpWindow(desk->getExtent()));
}

void EditorApplication::printFile() {
    DialogPrintFeedback feedback;
    FilePrinter(printer_, feedback).print(lastFileName);
}

int EditorApplication::saveModifiedTexts() {
    int saved = 0;
    ui::Group* desk = desktop();
    if (!desk) return 0;
    const std::vector<std::string> fallbackDirs = EmergencySave::fallbackDirectories();
    for (ui::View* v : desk->children()) {
        auto* window = dynamic_cast<EditorWindow*>(v);
        if (!window || !window->editor) continue;
        filewin::FileEditor* editor = window->editor;
        // The clipboard is no one's document.
        if (editor->isClipboardEditor() || !editor->modified) continue;
        // The bytes a save would write, LF line ends and all.
        EmergencySave::Copy copy =
            EmergencySave::saveCopy(editor->diskBytes(), editor->fileName, fallbackDirs);
        EmergencySave::report(editor->fileName, copy);
        if (!copy.name.empty()) ++saved;
    }
    return saved;
}

void EditorApplication::watchPrintJobs() {
    if (!printer_.hasRunningJobs() && !printNotice_ && !printJobFailed_) return;
    host::RunningJobs jobs = printer_.pollRunningJobs();
    if (jobs.failed > 0) printJobFailed_ = true;
    if (jobs.running == 0 && printNotice_) {
        destroy(printNotice_);
        printNotice_ = nullptr;
    } else if (jobs.running > 0 && !printNotice_ && printer_.runningOnMs() >= printNoticeDelayMs) {
        ui::Rect r = statusLine() ? statusLine()->getBounds()
                                  : ui::Rect(0, std::max(0, height() - 1), width(), height());
        printNotice_ = new PrintJobNotice(r, printer_);
        insert(printNotice_);
    }
    // The box waits until no dialog runs, which would not pass the command on.
    if (printJobFailed_ && topView() == this) {
        printJobFailed_ = false;
        putEvent(ui::Event::command(cmdPrintJobFailed));
    }
}

void EditorApplication::cascadeWindows() {
    if (ui::Desktop* desk = ui::Desktop::of(this)) desk->cascade(desk->getExtent());
}

} // namespace app

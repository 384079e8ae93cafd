#pragma once
// The emergency save: when the program is asked to end by a signal (SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
// SIGPWR), every modified text is first copied beside its file, so that
// nothing typed is lost.
//
// The signal handlers only note the request; the program notices it between
// events (EmergencySave::requested()) and saves there, in normal context,
// where every editor is in a consistent state. Nothing in the program waits
// or loops long without looking, so the request is carried out within a
// second. Further requests wait while the save runs: they cannot cut it
// short.
//
// Names: the file's own name followed by ".SAV" (letter.txt gives
// letter.txt.SAV); an untitled text is saved as UNTITLED.SAV in the current
// directory. When that name is taken, a number is added: letter.txt.SAV1,
// letter.txt.SAV2 and so on. A name too long for the host with the suffix
// is cut, with a checksum of the whole name before the suffix. An existing
// file is never replaced, and no special file is ever opened (the copy is
// created new, without following a symbolic link). Where the file's
// directory takes no copy, the copy goes to the current directory, then
// $HOME, then /tmp. A copy is readable by its owner only.

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class TextEditor;
}

namespace app {

class EmergencySave {
public:
    // The name an untitled text's copy is made from (UNTITLED.SAV).
    static constexpr const char* untitledName = "UNTITLED";
    // How many numbered names are tried in one directory before the next.
    static constexpr int maxNumber = 999;
    // A further request this long after the first, while the save has not
    // begun, ends the program at once through the fallback: the program is
    // stuck, and ending it beats waiting for ever.
    static constexpr int stuckAfterMs = 3000;

    // Installs the handlers of the requests to end, which note the request
    // and wake whoever waits on wakeFd() (the host's waits for children and
    // devices among them). `fallback` (async-signal-safe) gives the terminal
    // back when a stuck program has to end at once.
    static void install(void (*fallback)(int signal) = nullptr);

    // True once a request to end arrived.
    static bool requested();
    // The signal that asked, 0 when none.
    static int signalNumber();
    // Notes a request as a signal would (for tests).
    static void request(int signal);
    // Forgets a noted request and the report (for tests).
    static void clear();

    // Holds further requests back until the program ends: called before
    // the save begins.
    static void holdRequests();

    // The read end of a pipe that becomes readable when a request arrives;
    // -1 before install().
    static int wakeFd();

    // The path of the copy of the file named `name` (no directory) in `dir`:
    // the name, ".SAV" and `number` (0: none). A name too long for the host
    // with that suffix is cut and given a checksum (see host::fitName).
    static std::string copyName(std::string_view dir, std::string_view name, int number);

    // The directories tried after the file's own: the current directory,
    // $HOME, /tmp.
    static std::vector<std::string> fallbackDirectories();

    // What became of one text's copy.
    struct Copy {
        std::string name; // the copy written; empty when none could be
        int error = 0;    // the errno value of the last failure when none
    };

    // Writes the text of `editor` (the file `fileName`, empty for an
    // untitled text) under the first free copy name: beside its file, else
    // in each of `fallbackDirs` in turn. Each copy is created exclusively
    // and flushed to the disk. The copy of an LF text (`lineEnds`) has its
    // line ends written as LF, as a save would write them.
    enum class LineEnds { AsHeld, Lf };
    static Copy saveCopy(const engine::TextEditor& editor, std::string_view fileName,
                         const std::vector<std::string>& fallbackDirs,
                         LineEnds lineEnds = LineEnds::AsHeld);

    // Adds the line saying what became of the text `fileName` to the report.
    // Names are escaped (host::escapeForTerminal): the report goes to a
    // terminal, which a control character in a name must not drive.
    static void report(std::string_view fileName, const Copy& copy);
    // The report: one line for each text, to be shown once the terminal is
    // given back.
    static const std::string& reportText();
};

} // namespace app

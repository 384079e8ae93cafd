#pragma once
// The emergency save: when the program is told to end (SIGHUP, SIGTERM),
// every modified text is first written beside its file, so that nothing
// typed is lost.
//
// The signal handlers only note the request; the program notices it between
// events (EmergencySave::requested()) and saves there, in normal context,
// where every editor is in a consistent state.
//
// Names: the file's own name followed by ".SAV" (letter.txt gives
// letter.txt.SAV); an untitled text is saved as UNTITLED.SAV in the current
// directory. When that name is taken, a number is added: letter.txt.SAV1,
// letter.txt.SAV2 and so on. An existing file is never replaced.

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class TextEditor;
}

namespace app {

class EmergencySave {
public:
    // The name of the copy of an untitled text.
    static constexpr const char* untitledName = "UNTITLED.SAV";
    // How many numbered names are tried before giving up.
    static constexpr int maxNumber = 999;

    // Installs the handlers of SIGHUP and SIGTERM, which note the request
    // and wake whoever waits on wakeFd(). A second signal while a request
    // is still open ends the program at once through `fallback` (which
    // must be async-signal-safe), or with the signal's default action.
    static void install(void (*fallback)(int signal) = nullptr);

    // True once a termination signal arrived.
    static bool requested();
    // The signal that asked, 0 when none.
    static int signalNumber();
    // Notes a request as a signal would (for tests).
    static void request(int signal);
    // Forgets a noted request (for tests).
    static void clear();

    // The read end of a pipe that becomes readable when a request arrives;
    // -1 before install().
    static int wakeFd();

    // The name of the copy of `fileName` with `number` added (0: none);
    // `fileName` empty stands for an untitled text.
    static std::string copyName(std::string_view fileName, int number);

    // Writes the text of `editor` under the first free copy name of
    // `fileName` (created exclusively, never over an existing file, flushed
    // to the disk). Answers the name written, or empty when no copy could be
    // written.
    static std::string saveCopy(const engine::TextEditor& editor, std::string_view fileName);
};

} // namespace app

/*
 * Turns a termination signal into a flag that the program polls, and writes texts to new files
 * beside their originals or in a fallback directory. The signal handler records the first signal
 * and its time and puts a byte into a pipe to wake a waiting loop; the file work stays outside the
 * handler. The calls follow an order: install first, then, once requested answers true,
 * holdRequests, a saveCopy and report per text, and reportText last. The flags and the pipe are
 * shared with the handler, the report lines are not.
 */
#include "app/EmergencySave.h"

#include "engine/TextEditor.h"
#include "platform/host/ChildProcess.h"
#include "platform/host/Paths.h"
#include "platform/host/Unicode.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace app {

namespace {

// Keeps the first signal until clear; 0 stands for no request, as no signal has that number.
volatile sig_atomic_t requestedSignal = 0;
volatile sig_atomic_t saving = 0;
// When the first request arrived, in ms of the monotonic clock.
volatile long requestTimeMs = 0;
void (*fallbackHandler)(int) = nullptr;
// Read end, then write end; both are -1 while there is no pipe.
int wakePipe[2] = {-1, -1};
std::string reportLines;

long monotonicMs() {
    struct timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    // 5 s and 250000000 ns give 5250.
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void onTermination(int signal) {
    // The handler may interrupt code that is about to read errno, so its value is put back at the
    // end.
    const int savedErrno = errno;
    if (requestedSignal == 0) {
        requestTimeMs = monotonicMs();
        requestedSignal = signal;
        // The pipe does not block, so a full one cannot hang the handler.
        if (wakePipe[1] >= 0) {
            char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(wakePipe[1], &byte, 1);
        }
    } else if (!saving && monotonicMs() - requestTimeMs >= EmergencySave::stuckAfterMs) {
        // The request has not been taken up for seconds: end now.
        if (fallbackHandler) fallbackHandler(signal);
        // Without the default action back in place, raise would only run this handler again.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        ::sigaction(signal, &dfl, nullptr);
        // Delivered with the default action once the handler returns.
        ::raise(signal);
    }
    errno = savedErrno;
}

sigset_t requestSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : host::terminationRequestSignals)
        sigaddset(&set, sig);
    return set;
}

// Writes all `count` bytes; false with errno set on failure.
bool writeAll(int fd, const uint8_t* data, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write that takes nothing counts as an I/O error, or the loop might never end.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Writes the editor's text to the new file `fd`; false with errno set.
// With `lf`, each CR LF and each lone CR is written as one LF.
bool writeText(int fd, const engine::TextEditor& editor, bool lf) {
    // Without a buffer the copy is an empty file, which still counts as saved.
    if (editor.buffer == nullptr) return ::fsync(fd) == 0;
    // The gap buffer: the text before the cursor, then the text after the
    // gap.
    const uint8_t* before = editor.buffer;
    // With cursor 3, gapSize 10 and length 8, the second part starts at offset 13 and has 5 bytes.
    const uint8_t* after = editor.buffer + editor.cursor + editor.gapSize;
    const size_t afterCount = static_cast<size_t>(editor.length - editor.cursor);
    if (!lf) {
        if (!writeAll(fd, before, editor.cursor) || !writeAll(fd, after, afterCount)) return false;
        return ::fsync(fd) == 0;
    }
    std::vector<uint8_t> text;
    text.reserve(editor.length);
    // Lives outside the lambda so that a CR just before the gap and an LF just after it still make
    // one line end. "a\r\nb\rc" becomes "a\nb\nc".
    bool afterCr = false;
    auto convert = [&](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const uint8_t c = p[i];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            text.push_back(afterCr ? '\n' : c);
        }
    };
    convert(before, editor.cursor);
    convert(after, afterCount);
    return writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
}

std::string currentDirectory() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string(".");
}

} // namespace

void EmergencySave::install(void (*fallback)(int)) {
    fallbackHandler = fallback;
    // A second install keeps the pipe it finds.
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    host::setTerminationFd(wakePipe[0]);
    struct sigaction sa {};
    sa.sa_handler = onTermination;
    // One request signal cannot interrupt the handling of another.
    sa.sa_mask = requestSet();
    sa.sa_flags = SA_RESTART;
    for (int sig : host::terminationRequestSignals)
        ::sigaction(sig, &sa, nullptr);
}

bool EmergencySave::requested() {
    return requestedSignal != 0;
}
int EmergencySave::signalNumber() {
    return requestedSignal;
}
void EmergencySave::request(int signal) {
    onTermination(signal);
}

void EmergencySave::clear() {
    requestedSignal = 0;
    saving = 0;
    reportLines.clear();
    if (wakePipe[0] >= 0) {
        char buf[16];
        // Ends when the pipe is empty, since a read then fails instead of waiting.
        while (::read(wakePipe[0], buf, sizeof buf) > 0) {
        }
    }
}

void EmergencySave::holdRequests() {
    // Set before the signals are blocked: one that arrives in between then finds the save under
    // way and does not end the program.
    saving = 1;
    sigset_t set = requestSet();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

int EmergencySave::wakeFd() {
    return wakePipe[0];
}

// Directory "/home/u", name "a.txt" and number 2 give "/home/u/a.txt.SAV2", if fitName leaves the
// name whole; number 0 adds no digits.
std::string EmergencySave::copyName(std::string_view dir, std::string_view name, int number) {
    std::string suffix = ".SAV";
    if (number > 0) suffix += std::to_string(number);
    std::string path(dir);
    if (path.empty() || path.back() != '/') path += '/';
    path += host::fitName(name, suffix.size());
    path += suffix;
    return path;
}

std::vector<std::string> EmergencySave::fallbackDirectories() {
    std::vector<std::string> dirs{currentDirectory()};
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') dirs.push_back(home);
    dirs.push_back("/tmp");
    return dirs;
}

EmergencySave::Copy EmergencySave::saveCopy(const engine::TextEditor& editor,
                                            std::string_view fileName,
                                            const std::vector<std::string>& fallbackDirs,
                                            LineEnds lineEnds) {
    std::string baseName = untitledName;
    std::vector<std::string> dirs;
    if (fileName.empty()) {
        dirs.push_back(currentDirectory());
    } else {
        const size_t slash = fileName.rfind('/');
        baseName = std::string(fileName.substr(slash == std::string_view::npos ? 0 : slash + 1));
        // "/a.txt" needs its own case, as the part before the slash is empty.
        dirs.push_back(slash == std::string_view::npos ? currentDirectory()
                       : slash == 0                    ? std::string("/")
                                                       : std::string(fileName.substr(0, slash)));
    }
    // Skips a directory only when it equals the one just before it, such as the current directory
    // for an untitled text.
    for (const std::string& d : fallbackDirs)
        if (d != dirs.back()) dirs.push_back(d);

    Copy copy;
    for (const std::string& dir : dirs) {
        copy.error = 0;
        for (int number = 0; number <= maxNumber; ++number) {
            std::string name = copyName(dir, baseName, number);
            int fd;
            // O_EXCL makes open fail on a name that exists, so no earlier copy is overwritten; the
            // next number is tried instead. Mode 0600 keeps the copy readable by its owner only.
            do
                fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                            0600);
            while (fd < 0 && errno == EINTR);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                copy.error = errno;
                break; // this directory takes no copy
            }
            bool ok = writeText(fd, editor, lineEnds == LineEnds::Lf);
            // Taken before close, which may change errno. A failing close also spoils the copy, as
            // it can report a late write error.
            int error = errno;
            if (::close(fd) != 0 && ok) {
                ok = false;
                error = errno;
            }
            if (ok) {
                copy.name = name;
                copy.error = 0;
                return copy;
            }
            // A half-written copy would pass for a complete one.
            ::unlink(name.c_str());
            copy.error = error;
            break;
        }
        // The error that reaches the caller is that of the last directory tried.
        if (copy.error == 0) copy.error = EEXIST; // every numbered name was taken
    }
    return copy;
}

// An empty copy.name marks the failure. Names are escaped because they may hold control
// characters.
void EmergencySave::report(std::string_view fileName, const Copy& copy) {
    std::string text =
        fileName.empty() ? std::string("an untitled text") : host::escapeForTerminal(fileName);
    if (!copy.name.empty())
        reportLines +=
            "tolmek: " + text + " was saved as " + host::escapeForTerminal(copy.name) + "\n";
    else
        reportLines +=
            "tolmek: " + text + " could not be saved: " + std::strerror(copy.error) + "\n";
}

const std::string& EmergencySave::reportText() {
    return reportLines;
}

} // namespace app

#include "app/EmergencySave.h"

#include "engine/TextEditor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace app {

namespace {

volatile sig_atomic_t requestedSignal = 0;
void (*fallbackHandler)(int) = nullptr;
int wakePipe[2] = {-1, -1};

void onTermination(int signal) {
    if (requestedSignal != 0) {
        // The program did not get round to saving: end now.
        if (fallbackHandler) fallbackHandler(signal);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        ::sigaction(signal, &dfl, nullptr);
        ::raise(signal);
        return;
    }
    requestedSignal = signal;
    if (wakePipe[1] >= 0) {
        int saved = errno;
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(wakePipe[1], &byte, 1);
        errno = saved;
    }
}

// Writes all `count` bytes; false on failure.
bool writeAll(int fd, const uint8_t* data, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void EmergencySave::install(void (*fallback)(int)) {
    fallbackHandler = fallback;
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = onTermination;
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGHUP);
    sigaddset(&sa.sa_mask, SIGTERM);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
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
    if (wakePipe[0] >= 0) {
        char buf[16];
        while (::read(wakePipe[0], buf, sizeof buf) > 0) {
        }
    }
}

int EmergencySave::wakeFd() {
    return wakePipe[0];
}

std::string EmergencySave::copyName(std::string_view fileName, int number) {
    std::string name =
        fileName.empty() ? std::string(untitledName) : std::string(fileName) + ".SAV";
    if (number > 0) name += std::to_string(number);
    return name;
}

std::string EmergencySave::saveCopy(const engine::TextEditor& editor, std::string_view fileName) {
    for (int number = 0; number <= maxNumber; ++number) {
        std::string name = copyName(fileName, number);
        int fd;
        do
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        // The gap buffer: the text before the cursor, then the text after
        // the gap.
        bool ok = editor.buffer == nullptr ||
                  (writeAll(fd, editor.buffer, editor.cursor) &&
                   writeAll(fd, editor.buffer + editor.cursor + editor.gapSize,
                            static_cast<size_t>(editor.length - editor.cursor)));
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            // A half-written copy would pass for a complete one.
            ::unlink(name.c_str());
            return {};
        }
        return name;
    }
    return {};
}

} // namespace app

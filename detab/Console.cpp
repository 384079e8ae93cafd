#include "Console.h"

#include "LineEditor.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int inputFd = STDIN_FILENO;
constexpr int outputFd = STDOUT_FILENO;
constexpr int escapeWaitMs = 40;
constexpr size_t typedLineLimit = 255;

// State shared with the signal handlers.
volatile sig_atomic_t breakPending = 0;
volatile sig_atomic_t rawModeActive = 0;
int wakePipe[2] = {-1, -1};
termios originalMode;

void onBreak(int) {
    int savedErrno = errno;
    breakPending = 1;
    if (wakePipe[1] >= 0) {
        ssize_t ignored = ::write(wakePipe[1], "", 1);
        (void)ignored;
    }
    errno = savedErrno;
}

// Signals that end the program: the terminal gets its mode back first.
void onFatalSignal(int sig) {
    if (rawModeActive) tcsetattr(inputFd, TCSANOW, &originalMode);
    signal(sig, SIG_DFL);
    raise(sig);
}

void installHandler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a Ctrl-Break must wake a read that waits for a key.
    action.sa_flags = 0;
    sigaction(sig, &action, nullptr);
}

void leaveRawMode() {
    if (rawModeActive) {
        tcsetattr(inputFd, TCSADRAIN, &originalMode);
        rawModeActive = 0;
    }
}

} // namespace

Console::Console(Charset charset) : charset_(charset) {
    inputIsTerminal_ = isatty(inputFd) && tcgetattr(inputFd, &originalMode) == 0;
    outputIsTerminal_ = isatty(outputFd);
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
    installHandler(SIGINT, onBreak);
    signal(SIGPIPE, SIG_IGN);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT})
        installHandler(sig, onFatalSignal);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers report crashes through handlers of their own.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        installHandler(sig, onFatalSignal);
#endif
}

Console::~Console() {
    stopDeferring();
    leaveRawMode();
    for (int& fd : wakePipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void Console::clearScreen() {
    if (outputIsTerminal_) writeRaw("\033[H\033[2J");
}

bool Console::print(std::string_view text) {
    if (!write(text)) return false;
    newline();
    return true;
}

bool Console::write(std::string_view text) {
    if (breakRequested()) return false;
    writeRaw(text);
    return true;
}

void Console::newline() {
    writeRaw("\n");
}

void Console::resetColours() {
    if (outputIsTerminal_) writeRaw("\033[0m");
}

void Console::deferBreaks() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    breaksDeferred_ = sigprocmask(SIG_BLOCK, &interrupt, nullptr) == 0;
}

void Console::stopDeferring() {
    if (!breaksDeferred_) return;
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    breaksDeferred_ = false;
}

void Console::holdBreaks() {
    breaksHeld_ = true;
    sigset_t waiting;
    bool deferredBreak =
        breaksDeferred_ && sigpending(&waiting) == 0 && sigismember(&waiting, SIGINT) == 1;
    heldBreakPending_ = breakPending != 0 || deferredBreak;
    stopDeferring();
}

void Console::releaseBreaks() {
    breaksHeld_ = false;
    stopDeferring();
}

bool Console::breakRequested() const {
    return breaksHeld_ ? heldBreakPending_ : breakPending != 0;
}

bool Console::readLine(std::string& line) {
    line.clear();
    bool complete =
        !breakRequested() && (inputIsTerminal_ ? readTerminalLine(line) : readPipedLine(line));
    // Nothing more is shown after a Ctrl-Break; on a terminal the bare line
    // end only keeps the shell's prompt off the question's line.
    if (!complete && inputIsTerminal_ && outputIsTerminal_) newline();
    return complete;
}

bool Console::readTerminalLine(std::string& line) {
    termios raw = originalMode;
    // Keys arrive one by one and unechoed; Ctrl-C, Ctrl-S and Ctrl-Q are
    // keys. Output processing stays on, so a line end still returns the
    // cursor to the left edge.
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(inputFd, TCSADRAIN, &raw) != 0) return readPipedLine(line);
    rawModeActive = 1;

    LineEditor editor(charset_, typedLineLimit);
    bool ended = false;
    bool broken = false;
    int pending = readTimeout; // a byte read ahead while decoding an Esc sequence
    while (!ended && !broken) {
        int byte = pending != readTimeout ? pending : readByte(-1);
        pending = readTimeout;
        switch (byte) {
        case readBreak:
        case 0x03:
            broken = true;
            break;
        case readEnd:
        case '\r':
        case '\n':
            ended = true;
            break;
        case 0x08:
        case 0x7F:
            writeRaw(editor.deleteLast());
            break;
        case 0x1B: {
            int second = readByte(escapeWaitMs);
            if (second == readTimeout || second == readEnd || second == 0x1B) {
                writeRaw(editor.deleteAll());
                if (second == 0x1B) pending = second;
                ended = second == readEnd;
            } else if (second == readBreak) {
                broken = true;
            } else if (second == '[' || second == 'O') {
                // Cursor and function keys: CSI parameters up to a final
                // byte, or SS3 and one byte. Only Left arrow has a meaning.
                int final = readByte(escapeWaitMs);
                while (second == '[' && final >= 0x20 && final < 0x40)
                    final = readByte(escapeWaitMs);
                if (final == 'D')
                    writeRaw(editor.deleteLast());
                else if (final == readBreak)
                    broken = true;
            }
            // Esc followed by another key is an Alt key, which is ignored.
            break;
        }
        default:
            writeRaw(editor.type(static_cast<unsigned char>(byte)));
            break;
        }
    }
    if (!broken) writeRaw(editor.finish());
    leaveRawMode();
    if (broken) return false;
    newline();
    line = editor.text();
    return true;
}

bool Console::readPipedLine(std::string& line) {
    std::string raw;
    bool complete = true; // whether raw holds the whole line
    for (;;) {
        int byte = readByte(-1);
        if (byte == readBreak) return false;
        if (byte == readEnd || byte == '\n') break;
        if (raw.size() <= typedLineLimit)
            raw += static_cast<char>(byte);
        else
            complete = false;
    }
    if (complete && !raw.empty() && raw.back() == '\r') raw.pop_back();
    line = std::string(cutAtCharacter(raw, typedLineLimit, charset_));
    // The line is echoed as a terminal would have shown it while typed: a
    // TAB as a space, and on a terminal a control character or a stray byte
    // as an escape.
    std::string shown = line;
    for (char& c : shown)
        if (c == '\t') c = ' ';
    writeRaw(outputIsTerminal_ ? escapedName(shown, charset_) : shown);
    newline();
    return true;
}

int Console::readByte(int timeoutMs) {
    for (;;) {
        if (breakRequested()) return readBreak;
        pollfd fds[2] = {{inputFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        int ready = poll(fds, wakePipe[0] >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return readEnd;
        if (ready == 0) return readTimeout;
        if (fds[1].revents & POLLIN) {
            char drained[16];
            while (::read(wakePipe[0], drained, sizeof drained) > 0) {
            }
            continue;
        }
        unsigned char byte;
        ssize_t got = ::read(inputFd, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return readEnd;
        return byte;
    }
}

void Console::writeRaw(std::string_view bytes) {
    // The console cannot refuse text on the PC; a closed or failing output
    // here does not stop the work either.
    while (!bytes.empty()) {
        ssize_t wrote = ::write(outputFd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
}

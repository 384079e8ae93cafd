#include "platform/term/Terminal.h"

#include "platform/host/ChildProcess.h"
#include "platform/host/Unicode.h"
#include "platform/term/Osc52.h"
#include "platform/term/TerminalRestore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace term {

namespace {

// Button-event mouse tracking (1000 for terminals that know only presses)
// with SGR coordinates, and bracketed paste.
constexpr char enterModeBytes[] = "\033[?1000h\033[?1002h\033[?1006h\033[?2004h";
constexpr char leaveModeBytes[] = "\033[?2004l\033[?1006l\033[?1002l\033[?1000l";

// What the width probe writes: one character of each disputed kind. The
// cursor starts at column 1 of probeRow (1-based), so the answer's column
// less one is the character's width.
struct WidthSample {
    host::Disputed kind;
    const char* bytes;
};
constexpr WidthSample widthSamples[] = {
    {host::Disputed::ZwjSequence, "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                  "\xF0\x9F\x91\xA7"},              // man, woman, girl
    {host::Disputed::Emoji, "\xE2\x9D\xA4\xEF\xB8\x8F"},            // heart, U+FE0F
    {host::Disputed::Flag, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"},     // DE
    {host::Disputed::SkinTone, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}, // thumb, medium
    {host::Disputed::SpacingMark, "\xE0\xA4\x95\xE0\xA4\xBF"},      // ka, vowel sign i
};
constexpr int widthSampleCount = static_cast<int>(sizeof widthSamples / sizeof widthSamples[0]);
constexpr int probeRow = 2;
// The cells the probe blanks again: more than any sample can cover.
constexpr int probeCells = 16;

// The steady clock keeps timeouts and key or mouse timing unaffected when the wall clock is set.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Asks the environment's locale through a temporary object, so the answer does not depend on the
// program's global locale, nor change it. A locale that cannot be created counts as not UTF-8,
// which makes setUp() choose ASCII.
bool localeIsUtf8() {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return false;
    const char* codeset = nl_langinfo_l(CODESET, loc);
    bool utf8 = codeset != nullptr &&
                (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    freelocale(loc);
    return utf8;
}

} // namespace

std::unique_ptr<Terminal> Terminal::open(std::string& why) {
    std::unique_ptr<Terminal> t(new Terminal());
    if (!t->setUp(why)) return nullptr;
    return t;
}

bool Terminal::standardStreamsAreTerminals(std::string& why) {
    if (!isatty(STDIN_FILENO)) {
        why = "standard input is not a terminal";
        return false;
    }
    if (!isatty(STDOUT_FILENO)) {
        why = "standard output is not a terminal";
        return false;
    }
    return true;
}

bool Terminal::setUp(std::string& why) {
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 && isatty(STDIN_FILENO)) fd_ = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0 || tcgetattr(fd_, &saved_) != 0) {
        why = "there is no terminal to work in";
        return false;
    }
    const char* termName = std::getenv("TERM");
    if (!TermCaps::load(termName != nullptr ? termName : "", caps_, why)) return false;
    utf8_ = localeIsUtf8();
    osc52_ = osc52Wanted(std::getenv("TOLMEK_CLIPBOARD"), !caps_.clipboardSet.empty());
    writer_ = std::make_unique<ScreenWriter>(caps_, utf8_ ? Charset::Utf8 : Charset::Ascii);
    InputDecoder::Options options;
    options.utf8 = utf8_;
    options.rxvtFunctionKeys = caps_.name.compare(0, 4, "rxvt") == 0;
    options.terminfoKeys = caps_.keys;
    decoder_ = InputDecoder(std::move(options));
    querySize();
    writer_->setScreenSize(size_.x, size_.y);
    TerminalRestore::setLeaveBytes(leaveBytes());
    TerminalRestore::arm(fd_, saved_);
    enterModes();
    if (utf8_ && !caps_.cursorReport.empty() && !caps_.cup.empty() && size_.y >= probeRow &&
        size_.x >= probeCells)
        probeWidths();
    return true;
}

void Terminal::probeWidths() {
    // Raw mode is on: the answers are not echoed. The first frame follows
    // at once and does not wait for them.
    const std::string start = TermCaps::expand(caps_.cup, probeRow - 1, 0);
    std::string probe;
    for (const WidthSample& s : widthSamples)
        probe += start + s.bytes + caps_.cursorReport;
    probe += start + std::string(probeCells, ' ') + start;
    decoder_.awaitCursorReports(probeRow, widthSampleCount);
    writeAll(probe);
}

bool Terminal::takeWidthAnswers() {
    const uint32_t before = host::widthGeneration();
    int column;
    while (widthAnswers_ < widthSampleCount && decoder_.takeCursorReport(column)) {
        const WidthSample& s = widthSamples[widthAnswers_++];
        int sum;
        host::disputedKind(reinterpret_cast<const uint8_t*>(s.bytes), std::strlen(s.bytes), sum);
        const int measured = column - 1;
        host::setDisputedWidth(s.kind, measured == sum ? 0 : measured);
    }
    if (host::widthGeneration() == before) return false;
    // Every row is written afresh: what the terminal shows of the rows
    // with such characters is not what the writer took it for.
    ++generation_;
    writer_->setScreenSize(size_.x, size_.y);
    return true;
}

// Also runs after a failed setUp(): without a writer the modes were never entered, and while
// suspended they are already undone, so nothing is written in either case.
Terminal::~Terminal() {
    if (fd_ < 0) return;
    if (writer_ && !suspended_) leaveModes();
    TerminalRestore::disarm();
    ::close(fd_);
}

std::string Terminal::leaveBytes() const {
    return leaveModeBytes + writer_->leaveSequence();
}

void Terminal::enterModes() {
    termios raw = saved_;
    // No signal keys, no flow control, no CR translation: every key reaches
    // the program. No output processing: the writer's LF moves down only.
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // Reads return at once; poll() does the waiting.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps input typed ahead, which TCSAFLUSH would discard.
    tcsetattr(fd_, TCSANOW, &raw);
    writeAll(writer_->startSequence() + enterModeBytes);
}

void Terminal::leaveModes() {
    // Sent before the saved settings return, while output processing is still off, so the bytes go
    // out as the writer made them.
    writeAll(leaveBytes());
    tcsetattr(fd_, TCSANOW, &saved_);
}

void Terminal::querySize() {
    winsize ws;
    std::memset(&ws, 0, sizeof ws);
    int w = 0, h = 0;
    if (ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
        w = ws.ws_col;
        h = ws.ws_row;
    }
    if (w <= 0) w = caps_.defaultColumns > 0 ? caps_.defaultColumns : 80;
    if (h <= 0) h = caps_.defaultLines > 0 ? caps_.defaultLines : 24;
    // The cap keeps the last coordinate, 32766 at most, within the int16_t range that deliver()
    // clamps to.
    size_ = ui::Point(std::min(w, 32767), std::min(h, 32767));
}

void Terminal::sizeChanged() {
    ++generation_;
    querySize();
    writer_->setScreenSize(size_.x, size_.y);
    // The writer has forgotten the character set in use as well: the last
    // frame may have left the alternate set on, in which the next frame's
    // letters would come out as line graphics.
    writeAll(writer_->startSequence());
    TerminalRestore::setLeaveBytes(leaveBytes());
}

void Terminal::flush(const ui::ScreenBuffer& frame) {
    if (suspended_) return;
    // The clipboard goes first, in the same write: the frame that shows
    // the copy's result follows it.
    out_.swap(clipboardOut_);
    clipboardOut_.clear();
    writer_->flush(frame, out_);
    writeAll(out_);
}

void Terminal::setClipboard(std::string_view text) {
    if (!osc52_) return;
    // Only the last copy before a frame matters to the clipboard.
    clipboardOut_ = osc52Sequence(text);
}

void Terminal::writeAll(const std::string& bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd pfd{fd_, POLLOUT, 0};
                poll(&pfd, 1, 100);
                continue;
            }
            return; // The terminal is gone; the hang-up ends the program.
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void Terminal::clampToScreen(ui::Event& ev) const {
    if (ev.what & ui::evMouse) {
        ev.mouse.where.x = std::clamp<int16_t>(ev.mouse.where.x, 0, std::max(0, size_.x - 1));
        ev.mouse.where.y = std::clamp<int16_t>(ev.mouse.where.y, 0, std::max(0, size_.y - 1));
    }
}

void Terminal::collectEvents(int64_t now) {
    ui::Event ev;
    while (decoder_.next(ev)) {
        if (ev.what & ui::evMouse) mouse_.complete(ev, now);
        queue_.push_back(ev);
    }
}

void Terminal::collectTimedEvents(int64_t now) {
    decoder_.expire(now);
    collectEvents(now);
    ui::Event ev;
    // A repeat is made only when no real event waits, so it cannot get in behind newer input.
    if (queue_.empty() && mouse_.autoRepeat(now, ev)) queue_.push_back(ev);
}

bool Terminal::readInput() {
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            decoder_.feed(buf, static_cast<size_t>(n), nowMs());
            // A short read means the input is drained for now. With VMIN at 0, a read that finds
            // nothing returns 0, so 0 alone is not taken as a hang-up.
            if (static_cast<size_t>(n) < sizeof buf) return true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n == 0 || errno == EAGAIN;
    }
}

bool Terminal::waitEvent(ui::Event& ev, int timeoutMs) {
    ev = ui::Event{};
    if (suspended_) {
        // The terminal belongs to someone else meanwhile.
        poll(nullptr, 0, timeoutMs < 0 ? 100 : timeoutMs);
        return false;
    }
    const int64_t start = nowMs();
    bool polled = false;
    for (;;) {
        if (TerminalRestore::takeContinued()) {
            // Stopped and continued: the shell had the terminal meanwhile.
            resume();
            return false;
        }
        if (TerminalRestore::takeResize()) {
            sizeChanged();
            return false;
        }
        const int64_t now = nowMs();
        collectEvents(now);
        // New widths: the caller lays out and draws everything again.
        if (takeWidthAnswers()) return false;
        if (!queue_.empty()) {
            ev = queue_.front();
            queue_.pop_front();
            clampToScreen(ev);
            return true;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            // Even without time left, input that is there already counts.
            const int64_t left = start + timeoutMs - now;
            if (left <= 0 && polled) return false;
            wait = static_cast<int>(std::max<int64_t>(0, left));
        }
        for (int t : {decoder_.timeoutMs(now), mouse_.timeoutMs(now)})
            if (t >= 0) wait = wait < 0 ? t : std::min(wait, t);
        // A request to end is carried out by the caller: the wait ends.
        pollfd fds[3] = {{fd_, POLLIN, 0},
                         {TerminalRestore::wakeFd(), POLLIN, 0},
                         {host::terminationFd(), POLLIN, 0}};
        int r = poll(fds, 3, wait);
        polled = true;
        if (r < 0 && errno != EINTR) return false;
        if (r > 0 && (fds[2].revents & POLLIN)) return false;
        if (r > 0 && fds[0].revents != 0) {
            bool alive = readInput();
            if (!alive || (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
                // The terminal hung up: end as the hang-up signal ends.
                raise(SIGHUP);
                return false;
            }
            continue;
        }
        // Nothing more to read: a lone Esc may now count as Esc, and a held
        // button repeats. Waiting for input first keeps a sequence whole
        // when the program was slow to come back for its second half.
        collectTimedEvents(nowMs());
    }
}

bool Terminal::inputPending() {
    if (suspended_) return false;
    if (!queue_.empty()) return true;
    pollfd pfd{fd_, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0 || !(pfd.revents & POLLIN)) return false;
    // A hang-up is left to waitEvent(), whose poll sees it again and ends
    // the program. Bytes that make no event yet (a lone Esc, half a
    // sequence) keep their wait there too.
    readInput();
    collectEvents(nowMs());
    return !queue_.empty();
}

// The mouse state and queued events are dropped so that a button held before the pause does not
// repeat, nor old input arrive, after resume().
void Terminal::suspend() {
    if (suspended_) return;
    leaveModes();
    TerminalRestore::disarm();
    mouse_.reset();
    queue_.clear();
    suspended_ = true;
}

// Does not ask whether suspend() came first, because waitEvent() also calls it after a stop and
// continue. The size is renewed before enterModes(), so the start sequence comes from a writer
// that knows the current screen.
void Terminal::resume() {
    suspended_ = false;
    TerminalRestore::arm(fd_, saved_);
    sizeChanged();
    enterModes();
}

} // namespace term

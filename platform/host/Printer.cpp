#include "platform/host/Printer.h"

#include "platform/host/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// How long a command asked to end may take before it is killed, in ms.
constexpr int endGraceMs = 1000;

void sleepMilliseconds(long ms) {
    struct timespec t {
        ms / 1000, (ms % 1000) * 1000000L
    };
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

int elapsedMilliseconds(Clock::time_point since) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Keeps SIGPIPE from the program while it exists: a pipe whose reader has
// gone makes the write fail with EPIPE, and the signal that the kernel
// raises with it is taken back unless it was pending before.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipeSet_);
        sigaddset(&pipeSet_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSet_, &oldMask_);
        sigset_t pending;
        ::sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeBlock() {
        if (!wasPending_) {
            sigset_t pending;
            ::sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                struct timespec zero {};
                while (::sigtimedwait(&pipeSet_, nullptr, &zero) < 0 && errno == EINTR) {
                }
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipeSet_;
    sigset_t oldMask_;
    bool wasPending_ = false;
};

// Signals the job's process group, or the command alone when it has not yet
// made its own session.
void signalJob(pid_t pid, int sig) {
    if (::kill(-pid, sig) != 0) ::kill(pid, sig);
}

} // namespace

PrinterChannel::~PrinterChannel() {
    close();
}

std::string PrinterChannel::configuredPrinter() {
    const char* value = std::getenv("TOLMEK_PRINTER");
    return value != nullptr && *value != '\0' ? value : defaultPrinter;
}

WriteStatus PrinterChannel::classifyError(int error, bool device) {
    switch (error) {
    case 0:
        return WriteStatus::ok;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
        return WriteStatus::retryable;
    case EIO:
    case ENOSPC:
    case EBUSY:
        return device ? WriteStatus::retryable : WriteStatus::failed;
    default:
        return WriteStatus::failed;
    }
}

bool PrinterChannel::open(std::string_view target) {
    close();
    if (!target.empty() && target.front() == '|') {
        kind_ = Kind::command;
        command_ = std::string(target.substr(1));
        return true;
    }
    kind_ = Kind::path;
    std::string path(target);
    // A device node that is missing means there is no such printer; a
    // regular file of that name in /dev would only hide that.
    bool underDev = path.rfind("/dev/", 0) == 0;
    int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (underDev ? 0 : O_CREAT);
    int fd;
    do
        fd = ::open(path.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        openError_ = errno;
        return false;
    }
    struct stat st;
    device_ = ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
    fd_ = fd;
    return true;
}

bool PrinterChannel::isOpen() const {
    return kind_ == Kind::command || (kind_ == Kind::path && fd_ >= 0);
}

bool PrinterChannel::beginJob() {
    if (kind_ != Kind::command) return isOpen();
    if (jobPid_ > 0) endJob();
    jobError_ = 0;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        jobError_ = errno;
        return false;
    }
    const char* command = command_.c_str();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (fds[0] == STDIN_FILENO)
            ::fcntl(STDIN_FILENO, F_SETFD, 0);
        else
            ::dup2(fds[0], STDIN_FILENO);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::setsid();
        resetSignalsForExec();
        ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        jobError_ = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    ::close(fds[0]);
    // Non-blocking, so that a command that stops reading shows as a stalled
    // printer instead of freezing the program.
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    jobPid_ = pid;
    jobFd_ = fds[1];
    return true;
}

WriteResult PrinterChannel::write(const void* data, size_t count) {
    switch (kind_) {
    case Kind::none:
        return {WriteStatus::failed, 0, EBADF};
    case Kind::path:
        if (fd_ < 0) return {WriteStatus::failed, 0, openError_ != 0 ? openError_ : EBADF};
        return writeTo(fd_, static_cast<const uint8_t*>(data), count);
    case Kind::command:
        if (jobFd_ < 0) return {WriteStatus::failed, 0, jobError_ != 0 ? jobError_ : EBADF};
        return writeTo(jobFd_, static_cast<const uint8_t*>(data), count);
    }
    return {WriteStatus::failed, 0, EBADF};
}

WriteResult PrinterChannel::writeTo(int fd, const uint8_t* data, size_t count) {
    SigpipeBlock noSigpipe;
    WriteResult result;
    Clock::time_point lastProgress = Clock::now();
    bool pollSaidReady = false;
    while (result.written < count) {
        ssize_t n = ::write(fd, data + result.written, count - result.written);
        if (n > 0) {
            result.written += static_cast<size_t>(n);
            lastProgress = Clock::now();
            pollSaidReady = false;
            continue;
        }
        int error = n == 0 ? EAGAIN : errno;
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) {
            result.status = classifyError(error, device_);
            result.error = error;
            return result;
        }
        if (terminationRequested()) {
            result.status = WriteStatus::failed;
            result.error = EINTR;
            return result;
        }
        int waited = elapsedMilliseconds(lastProgress);
        if (waited >= stallTimeoutMs_) {
            result.status = WriteStatus::retryable;
            result.error = error;
            return result;
        }
        // Some devices report themselves ready while they still refuse
        // bytes; a short sleep keeps that from spinning.
        if (pollSaidReady) sleepMilliseconds(10);
        struct pollfd p {
            fd, POLLOUT, 0
        };
        int wait = stallTimeoutMs_ - waited < 50 ? stallTimeoutMs_ - waited : 50;
        pollSaidReady = ::poll(&p, 1, wait) > 0;
    }
    return result;
}

JobEnd PrinterChannel::endJob() {
    if (kind_ != Kind::command) return isOpen() ? JobEnd::succeeded : JobEnd::failed;
    if (jobPid_ <= 0) return JobEnd::failed;
    ::close(jobFd_);
    jobFd_ = -1;
    pid_t pid = jobPid_;
    jobPid_ = -1;
    int status = 0;
    if (waitForChildUntil(pid, status, jobGraceMs_))
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? JobEnd::succeeded : JobEnd::failed;
    // It has its whole job; waiting longer would freeze the program.
    runningOn_.push_back({pid, Clock::now(), {}, false});
    return JobEnd::runningOn;
}

RunningJobs PrinterChannel::pollRunningJobs() {
    RunningJobs jobs;
    for (size_t i = 0; i < runningOn_.size();) {
        RunningJob& job = runningOn_[i];
        int status = 0;
        pid_t waited = ::waitpid(job.pid, &status, WNOHANG);
        if (waited == 0 || (waited < 0 && errno == EINTR)) {
            if (job.ending && elapsedMilliseconds(job.endAsked) >= endGraceMs)
                signalJob(job.pid, SIGKILL);
            ++jobs.running;
            ++i;
            continue;
        }
        if (waited == job.pid && !job.ending && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            ++jobs.failed;
        runningOn_.erase(runningOn_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return jobs;
}

int PrinterChannel::runningOnMs() const {
    int longest = 0;
    for (const RunningJob& job : runningOn_)
        longest = std::max(longest, elapsedMilliseconds(job.since));
    return longest;
}

void PrinterChannel::endRunningJobs() {
    for (RunningJob& job : runningOn_) {
        if (job.ending) continue;
        // The command runs in a session of its own, whose process group
        // bears its number: everything it started ends with it.
        signalJob(job.pid, SIGTERM);
        job.ending = true;
        job.endAsked = Clock::now();
    }
}

void PrinterChannel::close() {
    if (kind_ == Kind::command && jobPid_ > 0) endJob();
    // Commands that ran on are left running and stay looked after: they
    // have their whole job.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    kind_ = Kind::none;
    device_ = false;
    openError_ = 0;
    jobError_ = 0;
    command_.clear();
}

} // namespace host

#pragma once
// The printer device. The printer is named by a target string, normally the
// environment variable TOLMEK_PRINTER:
// - a path (the default is "/dev/lp0") is opened for writing once, when the
//   channel is opened; a regular file is appended to. A path that does not
//   exist is created as a regular file ("print to file"), except under
//   "/dev/", where a missing device stays missing. Devices are opened
//   non-blocking, so a printer that is absent or off never hangs the program.
// - a value that begins with "|" is a command, run with /bin/sh -c once per
//   print job, which receives the job on its standard input. Its standard
//   output and error go to /dev/null and it runs in a session of its own
//   without a terminal, so it can neither draw over the screen nor wait for
//   the user. A command that goes on running after it took the whole job is
//   not waited for: it runs on, the program looks after it now and then
//   (pollRunningJobs) and may end it with everything it started
//   (endRunningJobs).
// No wait here outlasts a termination request (host::terminationRequested).
// Bytes pass unchanged. Nothing here writes to the console, and a broken
// pipe never raises SIGPIPE in the program. Failures are reported in the
// results; the file layer's pending error is not touched.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// How a printer write ended.
enum class WriteStatus : uint8_t {
    ok,        // every byte was taken
    retryable, // the printer may take the rest later (busy, offline, out of paper)
    failed,    // the printer cannot take it (no printer, the command ended, ...)
};

// How a print job ended.
enum class JobEnd : uint8_t {
    succeeded, // the printer took the job (a command ended with status 0)
    failed,    // the printer lost the job (a command ended otherwise, or never ran)
    runningOn, // the command took the whole job and is still running
};

// What became of the commands that ran on.
struct RunningJobs {
    int running = 0; // still running
    int failed = 0;  // ended since the last look with a status other than 0
};

struct WriteResult {
    WriteStatus status = WriteStatus::ok;
    size_t written = 0; // bytes the printer took; a retry sends only the rest
    int error = 0;      // the errno value of a failure, 0 when ok

    bool ok() const { return status == WriteStatus::ok; }
};

class PrinterChannel {
public:
    static constexpr const char* defaultPrinter = "/dev/lp0";

    PrinterChannel() = default;
    // Ends a running job and closes the device.
    ~PrinterChannel();
    PrinterChannel(const PrinterChannel&) = delete;
    PrinterChannel& operator=(const PrinterChannel&) = delete;

    // The printer the environment names: TOLMEK_PRINTER, or "/dev/lp0"
    // when it is unset or empty.
    static std::string configuredPrinter();

    // Classifies the errno value of a failed write: EAGAIN and EINTR, and on
    // a device also EIO, ENOSPC (out of paper) and EBUSY, may pass; every
    // other error is final.
    static WriteStatus classifyError(int error, bool device);

    // Sets the channel up for `target` (see above), closing whatever it had
    // before. For a path, false when it cannot be opened: every write then
    // fails with the reason, which openError() keeps. A command is checked
    // only when a job starts.
    bool open(std::string_view target);

    // Opens the printer the environment names.
    bool openConfigured() { return open(configuredPrinter()); }

    // True when the channel can take jobs: an opened path or a command.
    bool isOpen() const;

    // The reason the path could not be opened; 0 otherwise.
    int openError() const { return openError_; }

    // True when the opened path is a character device.
    bool isDevice() const { return device_; }

    // Starts a print job. For a command, starts it; false (and every write
    // of the job fails) when it cannot be started. For a path, nothing to
    // do: true when the path is open.
    bool beginJob();

    // Sends `count` bytes. Retries interrupted calls inside; a printer that
    // takes no byte for the stall timeout gives a retryable result. A
    // termination request ends the wait at once with a failed result (EINTR).
    WriteResult write(const void* data, size_t count);

    // Ends the print job. For a command: closes its input and waits a short
    // while (the job grace) for it to end; a command still running then runs
    // on, and is not waited for here. For a path: succeeded when the path is
    // open.
    JobEnd endJob();

    // Reaps the commands that ran on and ended; counts those still running
    // and those that failed since the last call. Never waits. A command that
    // endRunningJobs asked to end and that has not ended a second later is
    // killed.
    RunningJobs pollRunningJobs();

    // True while a command that ran on may still be running.
    bool hasRunningJobs() const { return !runningOn_.empty(); }

    // How long the oldest command still running has run on, in ms; 0 when
    // none.
    int runningOnMs() const;

    // Asks every command that runs on to end, with all the processes it
    // started (its process group). Their ends do not count as failures.
    void endRunningJobs();

    // Ends the job being fed and closes the device; the channel is then
    // unset. Commands that run on are left to finish (they have their job)
    // and are still reaped by pollRunningJobs.
    void close();

    // How long a write waits for a printer that takes nothing, in ms.
    void setStallTimeout(int milliseconds) { stallTimeoutMs_ = milliseconds; }

    // How long endJob waits for a command to end before it runs on, in ms.
    void setJobGrace(int milliseconds) { jobGraceMs_ = milliseconds; }

private:
    enum class Kind : uint8_t { none, path, command };

    WriteResult writeTo(int fd, const uint8_t* data, size_t count);

    Kind kind_ = Kind::none;
    int fd_ = -1; // the opened path
    bool device_ = false;
    int openError_ = 0;
    std::string command_;
    pid_t jobPid_ = -1; // the running command, -1 when none
    int jobFd_ = -1;    // the write end of its input pipe
    int jobError_ = 0;  // why the job's command could not be started
    int stallTimeoutMs_ = 5000;
    int jobGraceMs_ = 500;

    // A command that took its job and runs on.
    struct RunningJob {
        pid_t pid;
        std::chrono::steady_clock::time_point since;    // when its input was closed
        std::chrono::steady_clock::time_point endAsked; // when it was asked to end
        bool ending = false;                            // endRunningJobs asked it
    };
    std::vector<RunningJob> runningOn_;
};

} // namespace host

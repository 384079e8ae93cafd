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
//   the user.
// Bytes pass unchanged. Nothing here writes to the console, and a broken
// pipe never raises SIGPIPE in the program. Failures are reported in the
// results; the file layer's pending error is not touched.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// How a printer write ended.
enum class WriteStatus : uint8_t {
    ok,        // every byte was taken
    retryable, // the printer may take the rest later (busy, offline, out of paper)
    failed,    // the printer cannot take it (no printer, the command ended, ...)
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
    // takes no byte for the stall timeout gives a retryable result.
    WriteResult write(const void* data, size_t count);

    // Ends the print job. For a command: closes its input and waits for it
    // to end (after the job timeout it is terminated); true when it ended
    // with status 0. For a path: true when the path is open.
    bool endJob();

    // Ends a running job and closes the device; the channel is then unset.
    void close();

    // How long a write waits for a printer that takes nothing, in ms.
    void setStallTimeout(int milliseconds) { stallTimeoutMs_ = milliseconds; }

    // How long endJob waits for a command to end, in ms.
    void setJobTimeout(int milliseconds) { jobTimeoutMs_ = milliseconds; }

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
    int jobTimeoutMs_ = 30000;
};

} // namespace host

#pragma once
// Where a print job goes: the printer device of the host, or in tests a
// recording stand-in. A port takes one job at a time, framed by beginJob
// and endJob, and reports each write's outcome the way the host printer
// does (taken, may pass, failed).

#include "platform/host/Printer.h"

#include <cstddef>

namespace app {

class PrinterPort {
public:
    virtual ~PrinterPort() = default;

    // Starts a job; false when the printer cannot take one (the writes of
    // the job then fail).
    virtual bool beginJob() = 0;

    // Sends `count` bytes; a retry sends only what was not taken.
    virtual host::WriteResult write(const void* data, size_t count) = 0;

    // Ends the job: whether the printer took it, lost it, or (a command)
    // runs on with it.
    virtual host::JobEnd endJob() = 0;

    // Commands that ran on after their job: whether any may still run, what
    // became of them (never waits), how long the oldest has run on in ms,
    // and asking them all to end.
    virtual bool hasRunningJobs() const { return false; }
    virtual host::RunningJobs pollRunningJobs() { return {}; }
    virtual int runningOnMs() const { return 0; }
    virtual void endRunningJobs() {}
};

} // namespace app

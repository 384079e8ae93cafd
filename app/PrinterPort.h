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

    // Ends the job; false when the printer reports that it failed.
    virtual bool endJob() = 0;
};

} // namespace app

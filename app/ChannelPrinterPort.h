#pragma once
// The printer port over the host's printer channel (TOLMEK_PRINTER).

#include "app/PrinterPort.h"

namespace app {

class ChannelPrinterPort : public PrinterPort {
public:
    // The channel must outlive the port.
    explicit ChannelPrinterPort(host::PrinterChannel& channel) : channel_(channel) {}

    bool beginJob() override { return channel_.beginJob(); }
    host::WriteResult write(const void* data, size_t count) override {
        return channel_.write(data, count);
    }
    host::JobEnd endJob() override { return channel_.endJob(); }
    bool hasRunningJobs() const override { return channel_.hasRunningJobs(); }
    host::RunningJobs pollRunningJobs() override { return channel_.pollRunningJobs(); }
    int runningOnMs() const override { return channel_.runningOnMs(); }
    void endRunningJobs() override { channel_.endRunningJobs(); }

private:
    host::PrinterChannel& channel_;
};

} // namespace app

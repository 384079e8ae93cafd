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
    bool endJob() override { return channel_.endJob(); }

private:
    host::PrinterChannel& channel_;
};

} // namespace app

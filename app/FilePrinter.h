#pragma once
// Prints a text file from disk: the byte 0x02, then every line of at most
// 80 characters followed by CR LF, with dot lines turned into printer
// control sequences instead of being printed.

#include "app/PrintFeedback.h"
#include "app/PrinterPort.h"

#include <cstddef>
#include <string>

namespace app {

class FilePrinter {
public:
    // Lines longer than this are cut.
    static constexpr size_t maxLineLength = 80;
    // The byte every print starts with.
    static constexpr char startByte = 0x02;

    // What one print did.
    struct Outcome {
        int linesPrinted = 0;                       // lines the printer took
        int failedWrites = 0;                       // writes that ended in the error box
        bool fileRead = false;                      // the file was opened and read to its end
        host::JobEnd jobEnd = host::JobEnd::failed; // how the job ended, when it was sent
    };

    // Both must outlive the printer.
    FilePrinter(PrinterPort& port, PrintFeedback& feedback) : port_(port), feedback_(feedback) {}

    // Prints the file `fileName` as one job. The start byte goes first even
    // when there is no file; when it cannot be sent, the error box is shown
    // and nothing more is sent. A failing line or control sequence shows
    // the error box and printing goes on with the next line. An empty name,
    // or a file that cannot be opened or read, is reported and ends the
    // print; only a regular file is printed, up to the size it had when the
    // print began. A file without any CR byte is an LF text: an LF ends its
    // lines. When the program is asked to end, printing stops at once.
    Outcome print(const std::string& fileName);

private:
    // Sends the bytes, asking whether to retry while the printer may take
    // them later; false when they could not all be sent.
    bool send(const char* data, size_t count);
    // send(), and the error box when it fails.
    bool sendOrReport(const char* data, size_t count, Outcome& outcome);

    PrinterPort& port_;
    PrintFeedback& feedback_;
};

} // namespace app

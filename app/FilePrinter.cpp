#include "app/FilePrinter.h"

#include "app/DotCommands.h"
#include "app/TextLineReader.h"
#include "platform/host/HostFile.h"

namespace app {

bool FilePrinter::send(const char* data, size_t count) {
    size_t sent = 0;
    while (sent < count) {
        host::WriteResult r = port_.write(data + sent, count - sent);
        sent += r.written;
        if (r.ok()) return true;
        if (r.status != host::WriteStatus::retryable || !feedback_.askRetry()) return false;
    }
    return true;
}

bool FilePrinter::sendOrReport(const char* data, size_t count, Outcome& outcome) {
    if (send(data, count)) return true;
    ++outcome.failedWrites;
    feedback_.showPrintError();
    return false;
}

FilePrinter::Outcome FilePrinter::print(const std::string& fileName) {
    Outcome outcome;
    // A job that cannot start shows in its first write.
    port_.beginJob();
    const char start = startByte;
    if (!sendOrReport(&start, 1, outcome)) {
        port_.endJob();
        return outcome;
    }
    if (fileName.empty()) {
        feedback_.showNoFileToPrint();
        port_.endJob();
        return outcome;
    }
    host::File file;
    if (!file.openReadOnly(fileName)) {
        feedback_.showCannotRead(fileName, host::ioResult());
        port_.endJob();
        return outcome;
    }
    TextLineReader reader(file, maxLineLength);
    std::string line;
    while (reader.readLine(line)) {
        if (!line.empty() && line[0] == '.') {
            std::string_view sequence = dotCommandSequence(line.size() > 1 ? line[1] : '\0');
            if (!sequence.empty()) sendOrReport(sequence.data(), sequence.size(), outcome);
            continue;
        }
        line += "\r\n";
        if (sendOrReport(line.data(), line.size(), outcome)) ++outcome.linesPrinted;
    }
    if (reader.failed())
        feedback_.showCannotRead(fileName, reader.error());
    else
        outcome.fileRead = true;
    // A read-only file has nothing to lose at its close.
    if (!file.close()) host::ioResult();
    // A printer command that ended badly lost the job; say so unless the
    // user has already heard of a failure.
    if (!port_.endJob() && outcome.failedWrites == 0) {
        ++outcome.failedWrites;
        feedback_.showPrintError();
    }
    return outcome;
}

} // namespace app

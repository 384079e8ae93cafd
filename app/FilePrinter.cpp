#include "app/FilePrinter.h"

#include "app/DotCommands.h"
#include "app/TextLineReader.h"

#include "platform/host/HostFile.h"
#include "platform/host/IoResult.h"

#include <cerrno>

namespace app {

namespace {

// Opens `name` for printing into `file`: a regular file only, found
// without ever blocking (a FIFO without a writer would block a plain open);
// any other kind fails like a missing one. Answers the file's size now, or
// -1 with `error` set.
int64_t openForPrinting(const std::string& name, host::File& file, int& error) {
    int64_t size = file.openReadOnly(name) ? file.size() : -1;
    if (size < 0) {
        error = host::ioResult();
        // A directory, like a device, is no file to print.
        if (error == EISDIR) error = ENOENT;
    }
    return size;
}

} // namespace

bool FilePrinter::send(const char* data, size_t count) {
    size_t sent = 0;
    while (sent < count) {
        host::WriteResult r = port_.write(data + sent, count - sent);
        sent += r.written;
        if (r.ok()) return true;
        if (feedback_.stopRequested()) return false;
        if (r.status != host::WriteStatus::retryable || !feedback_.askRetry()) return false;
    }
    return true;
}

bool FilePrinter::sendOrReport(const char* data, size_t count, Outcome& outcome) {
    if (send(data, count)) return true;
    ++outcome.failedWrites;
    // The program is about to end: nobody is left to read the box.
    if (!feedback_.stopRequested()) feedback_.showPrintError();
    return false;
}

FilePrinter::Outcome FilePrinter::print(const std::string& fileName) {
    Outcome outcome;
    // Only what the file holds now, before the job's first byte, is
    // printed: a file that grows while it is read, like the printer's own
    // output file, would never end.
    host::File file;
    int error = 0;
    const int64_t opened = fileName.empty() ? -1 : openForPrinting(fileName, file, error);
    const uint64_t size = opened < 0 ? 0 : static_cast<uint64_t>(opened);
    int fd = opened < 0 ? -1 : file.descriptor();
    LineEnds ends = LineEnds::cr;
    if (fd >= 0 && !TextLineReader::lineEndsOf(fd, size, ends, error)) fd = -1;
    // A job that cannot start shows in its first write.
    port_.beginJob();
    const char start = startByte;
    if (!sendOrReport(&start, 1, outcome)) {
        port_.endJob();
        return outcome;
    }
    if (fd < 0) {
        if (fileName.empty())
            feedback_.showNoFileToPrint();
        else
            feedback_.showCannotRead(fileName, error);
        port_.endJob();
        return outcome;
    }
    TextLineReader reader(fd, size, maxLineLength, ends);
    std::string line;
    while (!feedback_.stopRequested() && reader.readLine(line)) {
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
        outcome.fileRead = reader.atEnd();
    // A printer command that ended badly lost the job; say so unless the
    // user has already heard of a failure. One that runs on is looked after
    // while the program goes on.
    outcome.jobEnd = port_.endJob();
    if (outcome.jobEnd == host::JobEnd::failed && outcome.failedWrites == 0 &&
        !feedback_.stopRequested()) {
        ++outcome.failedWrites;
        feedback_.showPrintError();
    }
    return outcome;
}

} // namespace app

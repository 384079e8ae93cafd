#include "app/FilePrinter.h"

#include "app/DotCommands.h"
#include "app/TextLineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace app {

namespace {

// Opens `name` for printing: a regular file only, found without ever
// blocking (a FIFO without a writer would block a plain open). Answers the
// descriptor and the file's size now, or -1 with `error` set; any other
// kind of file fails like a missing one.
int openForPrinting(const std::string& name, uint64_t& size, int& error) {
    int fd;
    do
        fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = ENOENT;
        ::close(fd);
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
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
    uint64_t size = 0;
    int error = 0;
    int fd = fileName.empty() ? -1 : openForPrinting(fileName, size, error);
    LineEnds ends = LineEnds::cr;
    if (fd >= 0 && !TextLineReader::lineEndsOf(fd, size, ends, error)) {
        ::close(fd);
        fd = -1;
    }
    // A job that cannot start shows in its first write.
    port_.beginJob();
    const char start = startByte;
    if (!sendOrReport(&start, 1, outcome)) {
        if (fd >= 0) ::close(fd);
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
    ::close(fd);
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

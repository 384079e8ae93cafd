// Printing a file with dot commands, from the file on disk to the bytes
// the printer takes, against a model of the printing rules: the byte 0x02,
// then each line (CR ends it and takes one LF after it, a lone LF is an
// ordinary byte, the data ends at the first Ctrl-Z, a line is cut to 80
// characters) followed by CR LF, where a line that begins with "." sends
// the control sequence of its second character instead (or nothing).
//
// The printer is scripted by the input too: a write may take only part of
// what it was given and ask to be retried, or fail; the user's answer to
// the retry question comes from the input. Every piece must be offered
// whole, then its rest after each retry; after a failure printing goes on
// with the next piece, except after the first byte; the outcome must count
// the printed lines and the error boxes as they happened.
//
// The file always holds a CR (one is added where it has none), so that it
// is read as a CR text: the rules for texts without CR are not modelled.
//
// Input: byte 0 the printer's behaviour (bit 0 partial writes, bit 1
// failures); then the file's length as two bytes, the file, and the
// printer's script.

#include "FuzzCheck.h"

#include "app/FilePrinter.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string sandbox;

void removeSandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
}

std::string_view dotSequence(char letter) {
    using namespace std::string_view_literals;
    switch (letter) {
    case 'F':
        return "\x0C"sv;
    case 'D':
        return "\x1B\x72\x02"sv;
    case 'A':
        return "\x1B\x72\x00"sv;
    case 'e':
        return "\x1B\x4D"sv;
    case 'p':
        return "\x1B\x50"sv;
    case 'd':
        return "\x1B\x47"sv;
    case 'n':
        return "\x1B\x48"sv;
    case 'I':
        return "\x1B\x34"sv;
    case 'i':
        return "\x1B\x35"sv;
    default:
        return {};
    }
}

struct Piece {
    std::string bytes;
    bool isLine;
};

// What printing `file` sends, piece by piece, when every write succeeds.
std::vector<Piece> modelPieces(std::string_view file) {
    std::vector<Piece> pieces{{"\x02", false}};
    const std::string_view data = file.substr(0, file.find('\x1A'));
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t cr = std::min(data.find('\r', pos), data.size());
        const std::string_view line = data.substr(pos, std::min<size_t>(cr - pos, 80));
        pos = cr + 1;
        if (pos < data.size() && data[pos] == '\n') ++pos;
        if (!line.empty() && line[0] == '.') {
            const std::string_view seq = dotSequence(line.size() > 1 ? line[1] : '\0');
            if (!seq.empty()) pieces.push_back({std::string(seq), false});
            continue;
        }
        pieces.push_back({std::string(line) + "\r\n", true});
    }
    return pieces;
}

struct Call {
    std::string offered;
    size_t taken;
    host::WriteStatus status;
    bool retry; // the answer to the retry question that follows, if asked
};

class ScriptedPrinter : public app::PrinterPort, public app::PrintFeedback {
public:
    ScriptedPrinter(fuzz::Input& in, bool partial, bool failures)
        : in_(in), partial_(partial), failures_(failures) {}

    std::vector<Call> calls;
    int retryQuestions = 0;
    int errorBoxes = 0;
    int otherMessages = 0;

    bool beginJob() override { return true; }
    host::WriteResult write(const void* data, size_t count) override {
        FUZZ_CHECK(calls.size() < 100000, "endless writes");
        Call c{std::string(static_cast<const char*>(data), count), count, host::WriteStatus::ok,
               true};
        // Once the script is used up, the printer takes everything.
        const uint8_t b = (partial_ || failures_) && !in_.empty() ? in_.byte() : 0;
        if (partial_ && (b & 3) == 1 && count > 0) {
            c.taken = in_.below(count);
            c.status = host::WriteStatus::retryable;
            // Mostly yes, so that long retry runs occur.
            c.retry = !failures_ || (b & 0x1C) != 0;
        }
        if (failures_ && (b & 0xE0) == 0xE0) {
            c.taken = in_.below(count + 1);
            c.status = host::WriteStatus::failed;
        }
        calls.push_back(c);
        return {c.status, c.taken, c.status == host::WriteStatus::ok ? 0 : EIO};
    }
    host::JobEnd endJob() override { return host::JobEnd::succeeded; }

    bool askRetry() override {
        ++retryQuestions;
        FUZZ_CHECK(!calls.empty() && calls.back().status == host::WriteStatus::retryable,
                   "a retry question without a retryable write");
        return calls.back().retry;
    }
    void showPrintError() override { ++errorBoxes; }
    void showNoFileToPrint() override { ++otherMessages; }
    void showCannotRead(const std::string&, int) override { ++otherMessages; }

private:
    fuzz::Input& in_;
    bool partial_;
    bool failures_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolmek-fuzz-print-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("sandbox");
        std::exit(1);
    }
    sandbox = pattern;
    std::atexit(removeSandbox);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t behaviour = in.byte();
    const size_t length = in.byte() << 8 | in.byte();
    std::string file(in.bytes(length));
    if (file.find('\r') == std::string::npos) file += '\r';

    const std::string name = sandbox + "/print.txt";
    FILE* f = std::fopen(name.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(file.data(), 1, file.size(), f) == file.size());
    FUZZ_CHECK(std::fclose(f) == 0);

    ScriptedPrinter printer(in, (behaviour & 1) != 0, (behaviour & 2) != 0);
    app::FilePrinter filePrinter(printer, printer);
    const app::FilePrinter::Outcome outcome = filePrinter.print(name);

    // Walk the writes along the pieces of the model.
    const std::vector<Piece> pieces = modelPieces(file);
    size_t k = 0;
    int printed = 0, failed = 0, retries = 0;
    bool firstFailed = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i].bytes;
        size_t sent = 0;
        bool ok = false;
        for (;;) {
            FUZZ_CHECK(k < printer.calls.size(), "piece " + std::to_string(i) + " never sent");
            const Call& c = printer.calls[k++];
            FUZZ_CHECK(c.offered == piece.substr(sent),
                       "piece " + std::to_string(i) + " offered as '" + c.offered + "'");
            sent += c.taken;
            if (c.status == host::WriteStatus::ok) {
                ok = true;
                break;
            }
            if (c.status == host::WriteStatus::failed) break;
            ++retries;
            if (!c.retry) break;
        }
        if (ok) {
            printed += pieces[i].isLine;
        } else {
            ++failed;
            // Without the first byte nothing more is sent.
            firstFailed = i == 0;
            if (firstFailed) break;
        }
    }
    FUZZ_CHECK(k == printer.calls.size(), "writes after the last piece");
    FUZZ_CHECK(outcome.linesPrinted == printed,
               std::to_string(outcome.linesPrinted) + " vs " + std::to_string(printed));
    FUZZ_CHECK(outcome.failedWrites == failed && printer.errorBoxes == failed);
    FUZZ_CHECK(printer.retryQuestions == retries);
    FUZZ_CHECK(printer.otherMessages == 0);
    FUZZ_CHECK(outcome.fileRead == !firstFailed);
    return 0;
}

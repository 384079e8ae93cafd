#pragma once
// Reads a file line by line the way a text channel does: a line ends at CR,
// one LF right after the CR belongs to the line end, a lone LF is an
// ordinary character, and the file ends at its physical end or at the first
// Ctrl-Z. Lines are cut to a maximum length; the rest of a longer line is
// skipped.

#include "platform/host/HostFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace app {

class TextLineReader {
public:
    static constexpr uint8_t lineEnd = 13;   // CR
    static constexpr uint8_t lineFeed = 10;  // LF
    static constexpr uint8_t endOfFile = 26; // Ctrl-Z

    // Reads from `file`, which must stay open while the reader is used;
    // lines longer than `maxLength` characters are cut.
    TextLineReader(host::File& file, size_t maxLength);

    // True when no line is left: the physical end or a Ctrl-Z is next, or a
    // read failed.
    bool atEnd();

    // Reads the next line (without its line end) into `line`. False when no
    // line was left or the host failed; failed() tells which.
    bool readLine(std::string& line);

    // True after a read of the file failed; error() is its errno value.
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    // The next byte without taking it; -1 at the physical end or on failure.
    int peek();
    void take() { ++pos_; }

    host::File& file_;
    size_t maxLength_;
    uint8_t block_[4096];
    size_t pos_ = 0;
    size_t filled_ = 0;
    bool physicalEnd_ = false;
    int error_ = 0;
};

} // namespace app

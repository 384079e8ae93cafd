#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a run of fenrox on a source must leave behind, computed byte by byte
// without any of the program's code.
struct DetabExpectation {
    int errorNumber = 0;             // 0 for "Fertig!", else the run-time error
    bool failsWhileCounting = false; // the error stops the run before the new file exists
    std::string newFile;             // what the new file holds (when it exists)
};

/// Computes the expected outcome for the given source bytes. A source with a CR anywhere is
/// read with CR line ends and copied with CR LF; one without any CR with LF for both.
DetabExpectation referenceDetab(std::string_view source);

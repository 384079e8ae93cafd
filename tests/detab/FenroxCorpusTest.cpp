// fenrox on real text files of this machine, as they are (LF texts) and with
// CR LF line ends, compared with an expectation computed independently.

#include "../support/TempDir.h"
#include "FenroxProcess.h"
#include "ReferenceDetab.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

const char* const corpus[] = {
    "/usr/share/common-licenses/GPL-3",
    "/usr/share/common-licenses/Apache-2.0",
    "/usr/share/common-licenses/BSD",
    "/usr/include/stdio.h",
    "/usr/include/unistd.h",
    "/usr/include/pthread.h",
};

// Puts a CR before every LF without looking at what precedes it: "a\nb" becomes "a\r\nb", and a
// text that already has CR LF would get CR CR LF.
std::string withCrLf(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result.push_back('\r');
        result.push_back(c);
    }
    return result;
}

TEST(FenroxCorpus, realFilesComeOutAsTheReferenceSays) {
    int checked = 0;
    for (const char* path : corpus) {
        std::ifstream in(path, std::ios::binary);
        // A path that can't be opened is passed over, so the test runs with whichever of the files
        // exist.
        if (!in) continue;
        std::stringstream content;
        content << in.rdbuf();
        std::string found = content.str();
        // Keeps what follows the last slash: "/usr/include/stdio.h" gives "stdio.h".
        std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
        for (const std::string& text : {found, withCrLf(found)}) {
            SCOPED_TRACE(std::string(path) + (&text == &found ? "" : " with CR LF"));
            // A new directory for each text keeps the count of names below exact, with nothing
            // left over from the run before.
            TempDir dir;
            dir.write(name, text);
            int exitCode = -1;
            std::string output = runFenrox(dir.path(), {name}, "", exitCode);
            DetabExpectation expected = referenceDetab(text);
            EXPECT_EQ(exitCode, expected.errorNumber);
            std::vector<std::string> names = dir.names();
            // Beside the file itself, a run that gets past counting leaves the source under a
            // second name, which is found by elimination, not by a naming rule. A mismatch here
            // ends the whole test, not just this text.
            ASSERT_EQ(names.size(), expected.failsWhileCounting ? 1u : 2u) << output;
            std::string backup = names[0] == name ? names[1] : names[0];
            EXPECT_EQ(dir.read(backup), text);
            if (expected.errorNumber == 0) {
                EXPECT_TRUE(output.ends_with("\nFertig!\n")) << output;
                EXPECT_EQ(dir.read(name), expected.newFile);
            } else {
                // For an expected error, the number must appear in the message as well as in the
                // exit code; what the new file holds by then is not compared.
                EXPECT_NE(output.find("\nError " + std::to_string(expected.errorNumber) + " at"),
                          std::string::npos)
                    << output;
            }
            ++checked;
        }
    }
    // With no file found nothing was compared, so the test reports a skip instead of a pass.
    if (checked == 0) GTEST_SKIP() << "none of the corpus files is on this machine";
}

} // namespace

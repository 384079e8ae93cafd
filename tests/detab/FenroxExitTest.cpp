// The exit code of fenrox for each way a run can end, and the two options
// that a command tail can be instead of a file name.

#include "../support/TempDir.h"
#include "FenroxProcess.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

const std::string source = "a\tb\r\n";

struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;      // piped standard input: the typed name and answers
    bool withOldBackup;     // LIES.QUL exists before the run
    std::string sourceText; // what lies.txt holds
    int exitCode;
    const char* lastLine; // the last line the run shows
};

class ExitCode : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitCode, tellsHowTheRunEnded) {
    const ExitCase& row = GetParam();
    TempDir dir;
    dir.write("lies.txt", row.sourceText);
    if (row.withOldBackup) dir.write("LIES.QUL", "alt");
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), row.args, row.input, exitCode);
    EXPECT_EQ(exitCode, row.exitCode);
    EXPECT_TRUE(output.ends_with(std::string("\n") + row.lastLine + "\n")) << output;
    // Exit code 1 promises that nothing on the disk changed.
    if (row.exitCode == 1) {
        EXPECT_EQ(dir.read("lies.txt"), row.sourceText);
        EXPECT_EQ(dir.exists("LIES.QUL"), row.withOldBackup);
        if (row.withOldBackup) {
            EXPECT_EQ(dir.read("LIES.QUL"), "alt");
        }
    }
}

const std::string tooLongLine = std::string(32751, 'x');

INSTANTIATE_TEST_SUITE_P(
    Fenrox, ExitCode,
    testing::Values(
        ExitCase{"complete", {"lies.txt"}, "", false, source, 0, "Fertig!"},
        ExitCase{"completeAfterJ", {"lies.txt"}, "j\n", true, source, 0, "Fertig!"},
        ExitCase{"completeTypedName", {}, "lies.txt\n", false, source, 0, "Fertig!"},
        ExitCase{"emptyName", {}, "\n", false, source, 1, "Abgebrochen!"},
        ExitCase{"endOfInputForTheName", {}, "", false, source, 1, "Abgebrochen!"},
        ExitCase{"answerN", {"lies.txt"}, "n\n", true, source, 1, "Abgebrochen!"},
        ExitCase{"emptyAnswer", {"lies.txt"}, "\n", true, source, 1, "Abgebrochen!"},
        ExitCase{"sourceIsItsOwnBackup", {"LIES.QUL"}, "j\n", true, source, 1, "Abgebrochen!"},
        ExitCase{"notFound", {"fehlt.txt"}, "", false, source, 1, "FEHLT.TXT nicht gefunden!"},
        ExitCase{"lineTooLongWhileCounting",
                 {"lies.txt"},
                 "",
                 false,
                 tooLongLine,
                 15,
                 "Error 15 at pgm-ctr: 1240"},
        ExitCase{"lineTooLongAfterTabs",
                 {"lies.txt"},
                 "",
                 false,
                 std::string(32744, 'x') + "\t",
                 15,
                 "Error 15 at pgm-ctr: 1520"}),
    [](const testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    bool isOption;           // false: the tail is taken as a file name
    const char* outputMatch; // a pattern the whole output must match, for an option
};

class CommandTail : public testing::TestWithParam<OptionCase> {};

TEST_P(CommandTail, isAnOptionOnlyWhenItIsExactlyOne) {
    const OptionCase& row = GetParam();
    TempDir dir;
    // A file of the option's name must not change what an option does.
    dir.write("--help", source);
    dir.write("--version", source);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), row.args, "", exitCode);
    if (row.isOption) {
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(std::regex_match(output, std::regex(row.outputMatch))) << output;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"--help", "--version"}));
    } else {
        EXPECT_NE(output.find("\nBearbeite: "), std::string::npos) << output;
    }
}

// The usage names what the program does and what a script can rely on.
const char* const usagePattern = "Aufruf: fenrox \\[DATEI\\]\n"
                                 "[\\s\\S]*TAB[\\s\\S]*acht\\s+Leerzeichen[\\s\\S]*\\.QUL"
                                 "[\\s\\S]*LF-Text[\\s\\S]*Exit-Code: 0[\\s\\S]*1[\\s\\S]*"
                                 "--help[\\s\\S]*--version[\\s\\S]*\n";

INSTANTIATE_TEST_SUITE_P(
    Fenrox, CommandTail,
    testing::Values(OptionCase{"help", {"--help"}, true, usagePattern},
                    OptionCase{"version", {"--version"}, true, "Fenrox \\d+\\.\\d+\\.\\d+\n"},
                    OptionCase{"helpAfterABlankIsAName", {" --help"}, false, nullptr},
                    OptionCase{"helpWithMoreIsAName", {"--help", "x"}, false, nullptr},
                    OptionCase{"shortFormIsAName", {"-h"}, false, nullptr},
                    OptionCase{"upperCaseIsAName", {"--HELP"}, false, nullptr}),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

} // namespace

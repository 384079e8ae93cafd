/*
 * Checks how a text file becomes the bytes sent to a printer: a start byte, then lines cut to 80
 * characters and ended by CR LF, with lines that begin with a dot acting as printer commands.
 * FilePrinter writes through a PrinterPort and turns to PrintFeedback for retry questions,
 * messages and the wish to stop. Some tests use a scripted port and compare the bytes it received;
 * others send through a real channel to a file or a shell command. The start byte goes out before
 * the text file is opened, so it is expected even where nothing can be printed.
 */
#include "app/FilePrinter.h"
#include "app/ChannelPrinterPort.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

using namespace app;
using namespace std::string_literals;

namespace {

// Records what the user would have been shown, and answers the retry
// question from a list (Esc when it runs out).
class RecordingFeedback : public PrintFeedback {
public:
    std::deque<bool> retryAnswers;
    int retryQuestions = 0;
    int errorBoxes = 0;
    int noFileMessages = 0;
    std::vector<std::string> cannotRead;

    bool askRetry() override {
        ++retryQuestions;
        // With no answer left the question counts as cancelled, so a test that forgets an answer
        // cannot loop in retries.
        if (retryAnswers.empty()) return false;
        bool answer = retryAnswers.front();
        retryAnswers.pop_front();
        return answer;
    }
    void showPrintError() override { ++errorBoxes; }
    void showNoFileToPrint() override { ++noFileMessages; }
    void showCannotRead(const std::string& name, int) override { cannotRead.push_back(name); }
    bool stopRequested() override {
        // With stopAfterChecks at 1 the first look compares 0 with 1 and goes on, and the second
        // compares 1 with 1 and stops. At -1 the left side is false, so the looks are not even
        // counted.
        return stopAfterChecks >= 0 && stopChecks++ >= stopAfterChecks;
    }

    // The number of looks after which printing is to stop; -1: never.
    int stopAfterChecks = -1;
    int stopChecks = 0;
};

// A printer that takes bytes as a script of results says: each entry is how
// many bytes the next write takes and how it ends; after the script every
// write is taken whole.
class ScriptedPort : public PrinterPort {
public:
    struct Step {
        size_t take;
        host::WriteStatus status;
    };
    std::deque<Step> script;
    std::string received;
    int jobs = 0;
    int writes = 0;
    host::JobEnd jobEnd = host::JobEnd::succeeded;

    bool beginJob() override {
        ++jobs;
        return true;
    }
    host::WriteResult write(const void* data, size_t count) override {
        ++writes;
        // The default step takes the whole write and reports success; it applies once the script
        // is used up.
        Step step{count, host::WriteStatus::ok};
        if (!script.empty()) {
            step = script.front();
            script.pop_front();
        }
        // A step can take part of a write and still report a problem, which is how a printer that
        // stops in mid-line is played. The minimum keeps it from reading past the data offered.
        size_t n = std::min(step.take, count);
        received.append(static_cast<const char*>(data), n);
        return {step.status, n, step.status == host::WriteStatus::ok ? 0 : EIO};
    }
    host::JobEnd endJob() override { return jobEnd; }
};

class FilePrinterTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordingFeedback feedback;
    ScriptedPort port;

    // Writes letter.txt anew and prints it with a fresh FilePrinter. The port and the feedback
    // stay the same, so received bytes and counters add up over several calls unless the test
    // clears them.
    FilePrinter::Outcome print(const std::string& text) {
        dir.write("letter.txt", text);
        return FilePrinter(port, feedback).print(dir.path("letter.txt"));
    }
};

// The text has CR LF ends, so a lone LF is an ordinary character within a line. In a text with LF
// ends alone, as in LfTextPrintsEachLineWithCrLf, the LF does end the line.
TEST_F(FilePrinterTest, EveryDotCommandLongLinesLfEndsAndCtrlZInThePrinterFile) {
    const std::string text = "Dear reader,\r\n"
                             ".F\r\n.D\r\n.A\r\n.e\r\n.p\r\n.d\r\n.n\r\n.I\r\n.i\r\n"
                             ".\r\n"               // a lone dot sends nothing
                             ".f and the rest\r\n" // unknown letter: nothing
                             "...an ellipsis\r\n"  // never printed
                             "\r\n" +              // an empty line
                             std::string(100, 'x') +
                             "\r\n" + // cut to 80
                             "one\ntwo\nthree\n" + std::string(80, 'y') + "\r\n" +
                             "last line\x1A"
                             "after the end\r\nnever\r\n";
    dir.write("letter.txt", text);
    const std::string printer = dir.path("printer.prn");
    host::PrinterChannel channel;
    ASSERT_TRUE(channel.open(printer));
    ChannelPrinterPort channelPort(channel);
    FilePrinter::Outcome outcome = FilePrinter(channelPort, feedback).print(dir.path("letter.txt"));
    channel.close();

    // LF-only ends do not end a line: the three short parts and the y's form
    // one long line, cut at 80 characters.
    std::string lfLine = "one\ntwo\nthree\n" + std::string(80, 'y');
    // The three short parts take 4 + 4 + 6 = 14 characters, so 66 of the 80 y's still fit.
    lfLine.resize(80);
    // The bytes follow the order of the dot lines, and case matters: .D sends 1B 72 02, while .d
    // sends 1B 47. The s suffix is needed where the sequence of .A ends in a zero byte, since a
    // plain literal would be cut off there.
    const std::string expected = "\x02"s + "Dear reader,\r\n" +
                                 "\x0C"
                                 "\x1B\x72\x02"
                                 "\x1B\x72\x00"s +
                                 "\x1B\x4D"
                                 "\x1B\x50" +
                                 "\x1B\x47"
                                 "\x1B\x48"
                                 "\x1B\x34"
                                 "\x1B\x35" +
                                 "\r\n" + std::string(80, 'x') + "\r\n" + lfLine + "\r\n" +
                                 "last line\r\n";
    EXPECT_EQ(dir.read("printer.prn"), expected);
    // The five are the greeting, the empty line, the x's, the long LF line and the last line. Dot
    // lines are not counted, whether or not they send anything.
    EXPECT_EQ(outcome.linesPrinted, 5);
    EXPECT_TRUE(outcome.fileRead);
    EXPECT_EQ(feedback.errorBoxes, 0);
}

TEST_F(FilePrinterTest, LastLineWithoutEndGetsCrLfAndEmptyFilePrintsOnlyTheStartByte) {
    print("first\r\nsecond");
    EXPECT_EQ(port.received, "\x02"
                             "first\r\nsecond\r\n");
    port.received.clear();
    print("");
    EXPECT_EQ(port.received, "\x02");
    port.received.clear();
    // Ctrl-Z ends the text, so with it as the first byte the file prints like an empty one.
    print("\x1A"
          "hidden\r\n");
    EXPECT_EQ(port.received, "\x02");
}

TEST_F(FilePrinterTest, RetryableWriteAskedAgainSendsOnlyTheRest) {
    // The first step covers the start byte. The second takes "ab" and then stalls, so after the
    // retry the printer must get the text from "cdef" on; sending the line again from its start
    // would give "ababcdef".
    port.script = {{1, host::WriteStatus::ok}, {2, host::WriteStatus::retryable}};
    feedback.retryAnswers = {true};
    print("abcdef\r\n");
    EXPECT_EQ(port.received, "\x02"
                             "abcdef\r\n");
    EXPECT_EQ(feedback.retryQuestions, 1);
    EXPECT_EQ(feedback.errorBoxes, 0);
}

TEST_F(FilePrinterTest, CancelledRetryShowsTheErrorBoxAndPrintingGoesOn) {
    port.script = {{1, host::WriteStatus::ok}, {0, host::WriteStatus::retryable}};
    feedback.retryAnswers = {false};
    FilePrinter::Outcome outcome = print("lost\r\nkept\r\n");
    EXPECT_EQ(port.received, "\x02"
                             "kept\r\n");
    EXPECT_EQ(feedback.errorBoxes, 1);
    // A line that was given up counts as a failed write and not as a printed line, so the two
    // numbers together account for both lines.
    EXPECT_EQ(outcome.linesPrinted, 1);
    EXPECT_EQ(outcome.failedWrites, 1);
}

TEST_F(FilePrinterTest, FailedLineShowsTheErrorBoxWithoutAskingAndPrintingGoesOn) {
    // A failed write, unlike a retryable one, is not worth asking about. The lines "one" and "two"
    // are each lost with an error box of their own, and "three" still goes out.
    port.script = {
        {1, host::WriteStatus::ok}, {0, host::WriteStatus::failed}, {0, host::WriteStatus::failed}};
    print("one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(port.received, "\x02"
                             "three\r\n");
    EXPECT_EQ(feedback.errorBoxes, 2);
    EXPECT_EQ(feedback.retryQuestions, 0);
}

TEST_F(FilePrinterTest, MissingPrinterShowsOneErrorBoxAndSendsNothingMore) {
    dir.write("letter.txt", "one\r\ntwo\r\n");
    host::PrinterChannel channel;
    ASSERT_FALSE(channel.open(dir.path("no-such-dir/lp0")));
    ChannelPrinterPort channelPort(channel);
    FilePrinter::Outcome outcome = FilePrinter(channelPort, feedback).print(dir.path("letter.txt"));
    // With no printer at all the print ends before the first line, so there is one box and not one
    // for each of the two lines. The file is not reported as unreadable either.
    EXPECT_EQ(feedback.errorBoxes, 1);
    EXPECT_EQ(outcome.linesPrinted, 0);
    EXPECT_TRUE(feedback.cannotRead.empty());
}

TEST_F(FilePrinterTest, NoFileNameOrUnreadableFileIsReportedAfterTheStartByte) {
    // An empty name has a message of its own, separate from the one for a file that cannot be
    // read.
    FilePrinter(port, feedback).print("");
    EXPECT_EQ(port.received, "\x02");
    EXPECT_EQ(feedback.noFileMessages, 1);

    port.received.clear();
    FilePrinter(port, feedback).print(dir.path("missing.txt"));
    EXPECT_EQ(port.received, "\x02");
    ASSERT_EQ(feedback.cannotRead.size(), 1u);
    EXPECT_EQ(feedback.cannotRead[0], dir.path("missing.txt"));

    // A directory opens but cannot be read.
    port.received.clear();
    FilePrinter::Outcome outcome = FilePrinter(port, feedback).print(dir.path());
    EXPECT_EQ(port.received, "\x02");
    EXPECT_FALSE(outcome.fileRead);
    // The list was not cleared in between, so it holds missing.txt and now the directory.
    EXPECT_EQ(feedback.cannotRead.size(), 2u);
    EXPECT_EQ(feedback.errorBoxes, 0);
}

TEST_F(FilePrinterTest, PrinterCommandGetsOneRunPerPrintAndAFailedRunIsReported) {
    dir.write("letter.txt", "hello\r\n");
    host::PrinterChannel channel;
    // The leading | makes the rest a shell command. It appends with >> so that the output of both
    // runs stays visible; with > the second run would wipe out the first.
    ASSERT_TRUE(channel.open("|cat >> '" + dir.path("spool") + "'"));
    ChannelPrinterPort channelPort(channel);
    FilePrinter(channelPort, feedback).print(dir.path("letter.txt"));
    FilePrinter(channelPort, feedback).print(dir.path("letter.txt"));
    EXPECT_EQ(dir.read("spool"), "\x02"
                                 "hello\r\n"
                                 "\x02"
                                 "hello\r\n");
    EXPECT_EQ(feedback.errorBoxes, 0);

    // cat reads all its input before the shell exits with 3, so the writes themselves succeed. The
    // failure is visible just in the exit status, which is known once the job has ended.
    ASSERT_TRUE(channel.open("|cat > /dev/null; exit 3"));
    FilePrinter(channelPort, feedback).print(dir.path("letter.txt"));
    EXPECT_EQ(feedback.errorBoxes, 1);
}

TEST_F(FilePrinterTest, OnlyARegularFileIsPrintedAndNothingBlocksOrLoops) {
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
    };
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches
    // an end. Both must be refused quickly, just like the directory.
    const Case cases[] = {
        {"fifo without a writer", dir.path("fifo")},
        {"endless device", "/dev/zero"},
        {"directory", dir.path()},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message, since the three share the same checks.
        SCOPED_TRACE(c.name);
        port.received.clear();
        feedback.cannotRead.clear();
        auto start = std::chrono::steady_clock::now();
        FilePrinter::Outcome outcome = FilePrinter(port, feedback).print(c.path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(port.received, "\x02");
        EXPECT_EQ(feedback.cannotRead, std::vector<std::string>{c.path});
        EXPECT_FALSE(outcome.fileRead);
    }
}

TEST_F(FilePrinterTest, ThePrintersOwnFileIsPrintedAsItWasWhenPrintBegan) {
    // The same file is source and printer output, and output is appended to it. A print that read
    // on to the current end would meet its own bytes and feed itself, so reading has to keep to
    // the two lines that were there at the start.
    dir.write("printer.prn", "one\r\ntwo\r\n");
    host::PrinterChannel channel;
    ASSERT_TRUE(channel.open(dir.path("printer.prn")));
    ChannelPrinterPort channelPort(channel);
    FilePrinter::Outcome outcome =
        FilePrinter(channelPort, feedback).print(dir.path("printer.prn"));
    EXPECT_EQ(dir.read("printer.prn"), "one\r\ntwo\r\n\x02one\r\ntwo\r\n");
    EXPECT_EQ(outcome.linesPrinted, 2);
    EXPECT_TRUE(outcome.fileRead);
}

TEST_F(FilePrinterTest, LfTextPrintsEachLineWithCrLf) {
    const std::string text = "Dear reader,\n.F\n\n" + std::string(100, 'x') + "\nlast";
    dir.write("letter.txt", text);
    host::PrinterChannel channel;
    ASSERT_TRUE(channel.open(dir.path("printer.prn")));
    ChannelPrinterPort channelPort(channel);
    FilePrinter::Outcome outcome = FilePrinter(channelPort, feedback).print(dir.path("letter.txt"));
    EXPECT_EQ(dir.read("printer.prn"), "\x02"
                                       "Dear reader,\r\n"
                                       "\x0C"
                                       "\r\n" +
                                           std::string(80, 'x') + "\r\nlast\r\n");
    // The greeting, the empty line, the 80 x's and "last" are counted; the .F line is not.
    EXPECT_EQ(outcome.linesPrinted, 4);
}

TEST_F(FilePrinterTest, PrintingStopsAtOnceWhenTheProgramIsToEnd) {
    // The first look lets printing go on and the second reports the stop, which comes while the
    // first line is still unsent.
    feedback.stopAfterChecks = 1;
    port.script = {{1, host::WriteStatus::ok}, {0, host::WriteStatus::retryable}};
    FilePrinter::Outcome outcome = print("one\r\ntwo\r\nthree\r\nfour\r\n");
    // The retryable write is neither asked about nor shown: the stop came.
    EXPECT_EQ(port.received, "\x02");
    EXPECT_EQ(feedback.retryQuestions, 0);
    EXPECT_EQ(feedback.errorBoxes, 0);
    // A print that was stopped reports fileRead as false although the file was readable, so false
    // alone does not mean a read error.
    EXPECT_FALSE(outcome.fileRead);
    EXPECT_EQ(outcome.linesPrinted, 0);
}

} // namespace

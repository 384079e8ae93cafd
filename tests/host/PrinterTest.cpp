/*
 * Drives a printer channel whose target is a file, a device or, after a leading "|", a shell
 * command. Output for a command goes between beginJob and endJob, and each job is one run of the
 * command. Writes tell passing trouble from final failure, and a command that outlasts its job is
 * left running and followed by polling. The tests with slow commands set short limits and measure
 * the time, since the point is that no call waits for the command to finish. The helpers
 * processRuns and eventually watch processes that end in their own time.
 */
#include "platform/host/Printer.h"
#include "platform/host/ChildProcess.h"

#include "ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

using namespace host;

namespace {

class PrinterTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(PrinterTest, ConfiguredFromTheEnvironment) {
    {
        ScopedEnv env("TOLMEK_PRINTER", nullptr);
        EXPECT_EQ(PrinterChannel::configuredPrinter(), "/dev/lp0");
    }
    {
        ScopedEnv env("TOLMEK_PRINTER", "|lp -o raw");
        EXPECT_EQ(PrinterChannel::configuredPrinter(), "|lp -o raw");
    }
}

TEST_F(PrinterTest, PathIsAppendedTo) {
    // This text must still be there at the end, as opening a file adds to it and does not truncate
    // it.
    dir.write("out.prn", "earlier\r\n");
    {
        PrinterChannel p;
        ASSERT_TRUE(p.open(dir.path("out.prn")));
        EXPECT_FALSE(p.isDevice());
        ASSERT_TRUE(p.beginJob());
        WriteResult r = p.write("\x02line\r\n", 7);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.written, 7u);
        EXPECT_EQ(p.endJob(), JobEnd::succeeded);
    }
    PrinterChannel again;
    ASSERT_TRUE(again.open(dir.path("out.prn")));
    // A file takes output without a job, whereas a command refuses it, as a later test shows.
    EXPECT_TRUE(again.write("\x0C", 1).ok());
    EXPECT_EQ(dir.read("out.prn"), "earlier\r\n\x02line\r\n\x0C");
}

TEST_F(PrinterTest, MissingFileIsCreatedButNoDeviceNode) {
    PrinterChannel p;
    EXPECT_TRUE(p.open(dir.path("new.prn")));
    EXPECT_TRUE(p.write("x", 1).ok());
    EXPECT_EQ(dir.read("new.prn"), "x");

    PrinterChannel device;
    // A missing file is created, but not under /dev: a mistyped device name would otherwise become
    // an ordinary file that swallows the output.
    EXPECT_FALSE(device.open("/dev/tolmek-no-such-printer"));
    EXPECT_EQ(device.openError(), ENOENT);
    struct stat st;
    EXPECT_NE(::stat("/dev/tolmek-no-such-printer", &st), 0) << "nothing created in /dev";
}

TEST_F(PrinterTest, UnopenablePrinterFailsEveryWriteAtOnce) {
    PrinterChannel p;
    EXPECT_FALSE(p.open(dir.path("no-dir/lp")));
    EXPECT_FALSE(p.isOpen());
    EXPECT_FALSE(p.beginJob());
    // The three writes share one limit of 100 ms, so none of them may wait or try to open the
    // printer again. Each repeats the error of the failed open.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        WriteResult r = p.write("line\r\n", 6);
        EXPECT_EQ(r.status, WriteStatus::failed);
        EXPECT_EQ(r.error, ENOENT);
        EXPECT_EQ(r.written, 0u);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    PrinterChannel unset;
    EXPECT_EQ(unset.write("x", 1).status, WriteStatus::failed);
}

TEST_F(PrinterTest, DeviceErrorsMayPass) {
    PrinterChannel full;
    if (!full.open("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_TRUE(full.isDevice());
    WriteResult r = full.write("x", 1);
    EXPECT_EQ(r.status, WriteStatus::retryable) << "a device that is out of room may recover";
    EXPECT_EQ(r.error, ENOSPC);

    PrinterChannel null;
    ASSERT_TRUE(null.open("/dev/null"));
    EXPECT_TRUE(null.write("x", 1).ok());
}

struct ClassifyCase {
    const char* name;
    int error;
    bool device;
    WriteStatus status;
};

TEST(PrinterClassifyTest, WhichFailuresMayPass) {
    // EIO and ENOSPC depend on the target: a device may recover, for instance once paper is put
    // in, while the same error from a file is final. EPIPE is final because the command has gone.
    const ClassifyCase cases[] = {
        {"busy", EAGAIN, false, WriteStatus::retryable},
        {"interrupted", EINTR, true, WriteStatus::retryable},
        {"device I/O error", EIO, true, WriteStatus::retryable},
        {"file I/O error", EIO, false, WriteStatus::failed},
        {"device out of paper", ENOSPC, true, WriteStatus::retryable},
        {"file system full", ENOSPC, false, WriteStatus::failed},
        {"command gone", EPIPE, false, WriteStatus::failed},
        {"no device", ENXIO, true, WriteStatus::failed},
        {"no channel", EBADF, false, WriteStatus::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrinterChannel::classifyError(c.error, c.device), c.status);
    }
}

TEST_F(PrinterTest, CommandGetsEachJobOnItsInput) {
    PrinterChannel p;
    ASSERT_TRUE(p.open("|cat > '" + dir.path("job.prn") + "'"));
    // The command is started by beginJob, so before that there is no pipe to take the bytes.
    EXPECT_EQ(p.write("early", 5).status, WriteStatus::failed) << "no job running";

    // The write can finish only while the command drains the pipe, so it has to go on after being
    // held up.
    std::string big(200000, 'x'); // more than a pipe holds
    ASSERT_TRUE(p.beginJob());
    EXPECT_TRUE(p.write("\x02", 1).ok());
    EXPECT_TRUE(p.write(big.data(), big.size()).ok());
    EXPECT_EQ(p.endJob(), JobEnd::succeeded);
    EXPECT_EQ(dir.read("job.prn"), "\x02" + big);

    ASSERT_TRUE(p.beginJob());
    EXPECT_TRUE(p.write("second\r\n", 8).ok());
    EXPECT_EQ(p.endJob(), JobEnd::succeeded);
    // The shell's ">" truncates the file at every start, so finding only the second job here
    // proves that the command ran anew.
    EXPECT_EQ(dir.read("job.prn"), "second\r\n") << "one run of the command per job";
}

TEST_F(PrinterTest, CommandThatEndsEarlyFailsTheWriteWithoutSigpipe) {
    PrinterChannel p;
    ASSERT_TRUE(p.open("|exit 3"));
    ASSERT_TRUE(p.beginJob());
    // The command never reads, and a megabyte is more than the pipe takes, so the write cannot
    // succeed even if it begins before the command has ended.
    std::string big(1 << 20, 'x');
    WriteResult r = p.write(big.data(), big.size());
    EXPECT_EQ(r.status, WriteStatus::failed);
    EXPECT_EQ(r.error, EPIPE);
    EXPECT_EQ(p.endJob(), JobEnd::failed) << "the command's failure is the job's";
    sigset_t pending;
    ::sigpending(&pending);
    // A signal that was merely blocked during the write would still be pending here and would
    // strike once unblocked.
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "no SIGPIPE left behind";
}

// True while `pid` is a process that has not ended (a zombie has ended).
bool processRuns(pid_t pid) {
    // The line has the form "42 (sleep) S ...", with the state two places after the closing
    // parenthesis. The last parenthesis is searched for because the program name may contain some
    // itself. For a process that is gone the file cannot be read, the text stays empty and the
    // answer is false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    size_t paren = text.rfind(')');
    if (paren == std::string::npos || paren + 2 >= text.size()) return false;
    char state = text[paren + 2];
    return state != 'Z' && state != 'X';
}

// Tries the test at once and then every 10 ms, for about 5 seconds at most. The test runs once per
// round and no more after it succeeds, so it may have side effects such as collecting finished
// jobs.
template <typename F> bool eventually(F test) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!test()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(PrinterTest, CommandThatStopsReadingStallsThenRunsOnUntilEndedWithItsGroup) {
    PrinterChannel p;
    // Both limits are in milliseconds. The two stalled writes and the grace at the end add up to
    // roughly 300 ms, well under the 2 seconds allowed below.
    p.setStallTimeout(100);
    p.setJobGrace(100);
    // The command's own child shows that the whole process group ends.
    ASSERT_TRUE(p.open("|sleep 30 & echo $! > '" + dir.path("child") + "'; wait"));
    ASSERT_TRUE(p.beginJob());
    std::string big(1 << 20, 'x');
    auto start = std::chrono::steady_clock::now();
    WriteResult r = p.write(big.data(), big.size());
    EXPECT_EQ(r.status, WriteStatus::retryable);
    EXPECT_LT(r.written, big.size());
    // The caller goes on behind the bytes already taken. The pipe is still full, so this attempt
    // stalls as well and takes none.
    WriteResult retry = p.write(big.data() + r.written, big.size() - r.written);
    EXPECT_EQ(retry.status, WriteStatus::retryable);
    EXPECT_EQ(retry.written, 0u);
    EXPECT_EQ(p.endJob(), JobEnd::runningOn);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
        << "nothing waits for the command";
    EXPECT_TRUE(p.hasRunningJobs());
    EXPECT_EQ(p.pollRunningJobs().running, 1);
    // The shell writes this number in its own time, and reading the file too early would turn an
    // empty text into process 0.
    ASSERT_TRUE(eventually([&] { return !dir.read("child").empty(); }));
    pid_t child = std::atoi(dir.read("child").c_str());
    ASSERT_TRUE(processRuns(child));

    p.endRunningJobs();
    // Declared outside the lambda so that the counts of the last poll can still be checked after
    // the wait.
    RunningJobs jobs;
    EXPECT_TRUE(eventually([&] {
        jobs = p.pollRunningJobs();
        return jobs.running == 0;
    }));
    EXPECT_EQ(jobs.failed, 0) << "a command the user ended did not fail";
    EXPECT_FALSE(p.hasRunningJobs());
    EXPECT_TRUE(eventually([&] { return !processRuns(child); })) << "its group ended with it";
}

TEST_F(PrinterTest, CommandThatRunsOnAndFailsIsCountedOnce) {
    PrinterChannel p;
    // The grace of 20 ms is far shorter than the 0.3 seconds the command sleeps, so endJob must
    // return while it still runs.
    p.setJobGrace(20);
    ASSERT_TRUE(p.open("|cat > /dev/null; sleep 0.3; exit 4"));
    ASSERT_TRUE(p.beginJob());
    EXPECT_TRUE(p.write("job", 3).ok());
    EXPECT_EQ(p.endJob(), JobEnd::runningOn);
    int failed = 0;
    EXPECT_TRUE(eventually([&] {
        // The counts of all polls are added up, since a failure may appear in any of them. A sum
        // of 1 means that it was reported once and not repeated.
        failed += p.pollRunningJobs().failed;
        return !p.hasRunningJobs();
    }));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(p.runningOnMs(), 0);
}

TEST_F(PrinterTest, TerminationRequestEndsEveryWaitAtOnce) {
    int request[2];
    ASSERT_EQ(::pipe(request), 0);
    // The byte is never read, so the descriptor stays readable and every later wait sees the
    // request too.
    ASSERT_EQ(::write(request[1], "x", 1), 1);
    setTerminationFd(request[0]);
    PrinterChannel p;
    ASSERT_TRUE(p.open("|sleep 30"));
    ASSERT_TRUE(p.beginJob());
    // The command does not read, so the write fills the pipe and then has to wait, which is where
    // the request must reach it.
    std::string big(1 << 20, 'x');
    auto start = std::chrono::steady_clock::now();
    WriteResult r = p.write(big.data(), big.size());
    EXPECT_EQ(r.status, WriteStatus::failed);
    EXPECT_EQ(r.error, EINTR);
    EXPECT_EQ(p.endJob(), JobEnd::runningOn);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // The setting is not tied to this channel, so it must be withdrawn before the pipe is closed.
    // Otherwise later waits would watch a descriptor number that may by then belong to something
    // else.
    setTerminationFd(-1);
    // The sleeping command was left running by endJob and is ended here, so that it does not
    // outlast the test.
    p.endRunningJobs();
    EXPECT_TRUE(eventually([&] { return p.pollRunningJobs().running == 0; }));
    ::close(request[0]);
    ::close(request[1]);
}

} // namespace

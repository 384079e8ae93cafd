#include "platform/host/Printer.h"

#include "ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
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
    dir.write("out.prn", "earlier\r\n");
    {
        PrinterChannel p;
        ASSERT_TRUE(p.open(dir.path("out.prn")));
        EXPECT_FALSE(p.isDevice());
        ASSERT_TRUE(p.beginJob());
        WriteResult r = p.write("\x02line\r\n", 7);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.written, 7u);
        EXPECT_TRUE(p.endJob());
    }
    PrinterChannel again;
    ASSERT_TRUE(again.open(dir.path("out.prn")));
    EXPECT_TRUE(again.write("\x0C", 1).ok());
    EXPECT_EQ(dir.read("out.prn"), "earlier\r\n\x02line\r\n\x0C");
}

TEST_F(PrinterTest, MissingFileIsCreatedButNoDeviceNode) {
    PrinterChannel p;
    EXPECT_TRUE(p.open(dir.path("new.prn")));
    EXPECT_TRUE(p.write("x", 1).ok());
    EXPECT_EQ(dir.read("new.prn"), "x");

    PrinterChannel device;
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
    EXPECT_EQ(p.write("early", 5).status, WriteStatus::failed) << "no job running";

    std::string big(200000, 'x'); // more than a pipe holds
    ASSERT_TRUE(p.beginJob());
    EXPECT_TRUE(p.write("\x02", 1).ok());
    EXPECT_TRUE(p.write(big.data(), big.size()).ok());
    EXPECT_TRUE(p.endJob());
    EXPECT_EQ(dir.read("job.prn"), "\x02" + big);

    ASSERT_TRUE(p.beginJob());
    EXPECT_TRUE(p.write("second\r\n", 8).ok());
    EXPECT_TRUE(p.endJob());
    EXPECT_EQ(dir.read("job.prn"), "second\r\n") << "one run of the command per job";
}

TEST_F(PrinterTest, CommandThatEndsEarlyFailsTheWriteWithoutSigpipe) {
    PrinterChannel p;
    ASSERT_TRUE(p.open("|exit 3"));
    ASSERT_TRUE(p.beginJob());
    std::string big(1 << 20, 'x');
    WriteResult r = p.write(big.data(), big.size());
    EXPECT_EQ(r.status, WriteStatus::failed);
    EXPECT_EQ(r.error, EPIPE);
    EXPECT_FALSE(p.endJob()) << "the command's failure is the job's";
    sigset_t pending;
    ::sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "no SIGPIPE left behind";
}

TEST_F(PrinterTest, CommandThatStopsReadingStallsAndIsEnded) {
    PrinterChannel p;
    p.setStallTimeout(100);
    p.setJobTimeout(100);
    ASSERT_TRUE(p.open("|sleep 30"));
    ASSERT_TRUE(p.beginJob());
    std::string big(1 << 20, 'x');
    auto start = std::chrono::steady_clock::now();
    WriteResult r = p.write(big.data(), big.size());
    EXPECT_EQ(r.status, WriteStatus::retryable);
    EXPECT_LT(r.written, big.size());
    WriteResult retry = p.write(big.data() + r.written, big.size() - r.written);
    EXPECT_EQ(retry.status, WriteStatus::retryable);
    EXPECT_EQ(retry.written, 0u);
    EXPECT_FALSE(p.endJob());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

} // namespace

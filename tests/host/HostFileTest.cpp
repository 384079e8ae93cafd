#include "platform/host/HostFile.h"
#include "platform/host/FileFaults.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

using namespace host;

namespace {

class HostFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The result is dropped on purpose: the call itself clears an error left over from earlier
        // code.
        ioResult();
        FileFaults::reset();
    }
    void TearDown() override {
        FileFaults::reset();
        ioResult();
    }

    // `name` is relative to the test directory. The mask drops the file type but keeps the setuid,
    // setgid and sticky bits along with the permissions.
    mode_t modeOf(const std::string& name) const {
        struct stat st;
        EXPECT_EQ(::stat(dir.path(name).c_str(), &st), 0);
        return st.st_mode & 07777;
    }

    TempDir dir;
};

TEST_F(HostFileTest, WrittenBytesReadBackExactly) {
    // The length is given because the text holds a zero byte: built from the literal alone, it
    // would stop after 14 of its 18 characters. The mixed line ends and the 0x1A, the old DOS
    // end-of-file mark, must pass through unchanged.
    const std::string text("line\r\nbare\nlf\x1a\0end", 18);
    File out;
    ASSERT_TRUE(out.create(dir.path("t.txt")));
    // Writing 7 and then 11 bytes shows that the second write carries on where the first stopped.
    EXPECT_EQ(out.write(text.data(), 7), 7u);
    EXPECT_EQ(out.write(text.data() + 7, text.size() - 7), text.size() - 7);
    EXPECT_TRUE(out.flush());
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.isOpen());

    File in;
    ASSERT_TRUE(in.openReadWrite(dir.path("t.txt")));
    ASSERT_EQ(in.size(), static_cast<int64_t>(text.size()));
    std::string back(text.size(), '?');
    EXPECT_TRUE(in.readBlock(back.data(), back.size()));
    EXPECT_EQ(back, text);
    EXPECT_TRUE(in.close());
    EXPECT_EQ(ioResult(), 0);
}

TEST_F(HostFileTest, CreateTruncatesAnExistingFile) {
    dir.write("t.txt", "old contents");
    File out;
    ASSERT_TRUE(out.create(dir.path("t.txt")));
    // The size is asked before anything is written, so 0 can only come from the truncation.
    EXPECT_EQ(out.size(), 0);
    out.write("new", 3);
    out.close();
    EXPECT_EQ(dir.read("t.txt"), "new");
}

struct OpenFailureCase {
    const char* name;
    std::string path; // relative to the test directory
    int error;
};

TEST_F(HostFileTest, OpeningFailsWithTheHostsReason) {
    dir.write("plain", "x");
    ::mkdir(dir.path("sub").c_str(), 0755);
    // The 300 characters of the last name exceed the 255 bytes that common Linux file systems
    // allow for one name.
    const OpenFailureCase cases[] = {
        {"missing file", "nothing.txt", ENOENT},
        {"missing directory", "nowhere/x.txt", ENOENT},
        {"directory", "sub", EISDIR},
        {"file used as a directory", "plain/x", ENOTDIR},
        {"over-long name", std::string(300, 'n'), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        File f;
        EXPECT_FALSE(f.openReadWrite(dir.path(c.path)));
        EXPECT_FALSE(f.isOpen());
        EXPECT_EQ(ioResult(), c.error);
        EXPECT_EQ(ioResult(), 0) << "the query clears the error";
    }
    File f;
    // Creating over a directory fails as well, and the same File can be tried again after a failed
    // call.
    EXPECT_FALSE(f.create(dir.path("sub")));
    EXPECT_EQ(ioResult(), EISDIR);
    EXPECT_FALSE(f.create(dir.path("nowhere/new.txt")));
    EXPECT_EQ(ioResult(), ENOENT);
}

TEST_F(HostFileTest, OnlyRegularFilesOpenForReadingAndWriting) {
    ::mkfifo(dir.path("fifo").c_str(), 0666);
    {
        // Binding creates the socket's entry in the directory, and the entry stays after the
        // descriptor is closed. That is all the test needs.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The address was zeroed above, so copying at most one byte less than the field leaves the
        // path terminated.
        std::strncpy(addr.sun_path, dir.path("socket").c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    // Making a device node usually needs privileges. Where it is refused, the table below repeats
    // the FIFO in that row instead of failing for an unrelated reason.
    const bool device = ::mknod(dir.path("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    ::symlink("fifo", dir.path("link-to-fifo").c_str());
    dir.write("plain", "x");
    ::symlink("plain", dir.path("link-to-plain").c_str());
    const OpenFailureCase cases[] = {
        {"FIFO", "fifo", ENOENT},
        {"socket", "socket", ENOENT},
        {"link to a FIFO", "link-to-fifo", ENOENT},
        {"device node", device ? "null" : "fifo", ENOENT},
        {"device outside", "/dev/null", ENOENT},
    };
    // In a child with a time limit: nothing of this may wait for a reader,
    // a writer or a device.
    const pid_t pid = ::fork();
    // If an open blocks, the alarm's signal kills the child, and the parent sees that it did not
    // exit normally. The child leaves through _exit, so it runs neither destructors nor exit
    // handlers on its copy of the fixture.
    if (pid == 0) {
        ::alarm(5);
        // Each kind of fault sets its own bit, so one exit code can report several: 5 would mean 1
        // and 4 together.
        int failed = 0;
        for (const auto& c : cases) {
            File f;
            const std::string path = c.path.front() == '/' ? c.path : dir.path(c.path);
            // ioResult() comes last, so it is reached only when the open was refused, and reading
            // it also clears the error for the next row.
            if (f.openReadWrite(path) || f.isOpen() || ioResult() != c.error) failed |= 1;
        }
        File f;
        if (!f.openReadWrite(dir.path("link-to-plain"))) failed |= 2;
        // A regular file must not come back with O_NONBLOCK set, whatever the open needed to avoid
        // waiting on a FIFO.
        if (f.isOpen() && (::fcntl(f.descriptor(), F_GETFL) & O_NONBLOCK)) failed |= 4;
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "an open blocked";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 other kind opened, 2 regular refused, 4 non-blocking";
}

TEST_F(HostFileTest, ExamineTellsTheKindAndKeptAttributes) {
    dir.write("plain", "x");
    ::chmod(dir.path("plain").c_str(), 04751);
    ::mkdir(dir.path("sub").c_str(), 0755);
    ::mkfifo(dir.path("fifo").c_str(), 0600);
    ::symlink("plain", dir.path("link").c_str());
    struct Case {
        const char* name;
        FileKind kind;
    };
    // The link points at a regular file but must be reported as a link: the examination does not
    // follow it.
    const Case cases[] = {{"plain", FileKind::regular},
                          {"sub", FileKind::directory},
                          {"fifo", FileKind::other},
                          {"link", FileKind::symbolicLink}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileInfo info;
        ASSERT_TRUE(examineFile(dir.path(c.name), info));
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(ioResult(), 0);
    }
    FileInfo info;
    ASSERT_TRUE(examineFile(dir.path("plain"), info));
    // The leading 4 is the setuid bit, so the mode has to carry more than the nine permission
    // bits.
    EXPECT_EQ(info.mode, 04751u);
    EXPECT_EQ(info.owner, ::geteuid());
    EXPECT_FALSE(examineFile(dir.path("missing"), info));
    EXPECT_EQ(ioResult(), ENOENT);
}

TEST_F(HostFileTest, TemporaryNamesAreKnownAgainAndOnlyThoseOfEndedSavesAreRemoved) {
    File f;
    std::string made;
    ASSERT_TRUE(f.createUnique(dir.path("letter.txt"), made, 0600));
    const std::string entry = made.substr(dir.path().size() + 1);
    EXPECT_TRUE(isTemporaryOf(entry, "letter.txt")) << entry;
    EXPECT_FALSE(isTemporaryOf(entry, "letter.tx"));
    EXPECT_FALSE(isTemporaryOf(entry, "etter.txt"));
    struct Case {
        const char* entry;
        bool temporary;
    };
    const Case cases[] = {
        {".letter.txt.tolmek-123-abcd1234", true},
        {".letter.txt.tolmek-123-abcd123", false},   // random part too short
        {".letter.txt.tolmek-123-abcd12345", false}, // too long
        {".letter.txt.tolmek-123-ABCD1234", false},  // not the alphabet used
        {".letter.txt.tolmek--abcd1234", false},     // no process id
        {".letter.txt.tolmek-12345678901-abcd1234", false},
        {".letter.txt.k3j9a8b2", false},
        {"letter.txt.tolmek-123-abcd1234", false}, // not hidden
        {".letter.txt.BAK", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTemporaryOf(c.entry, "letter.txt"), c.temporary) << c.entry;
    // A name too long to keep is shortened alike every time, so its
    // temporaries are known as well.
    const std::string longName(250, 'n');
    ASSERT_TRUE(f.createUnique(dir.path(longName), made, 0600));
    EXPECT_TRUE(isTemporaryOf(made.substr(dir.path().size() + 1), longName));
    f.close();
    // This process runs no save now: its own temporaries go, a directory
    // of such a name stays.
    EXPECT_EQ(removeLeftovers(dir.path(longName)), 1);
    EXPECT_EQ(removeLeftovers(dir.path("letter.txt")), 1);
    ASSERT_EQ(::mkdir(made.c_str(), 0755), 0);
    EXPECT_EQ(removeLeftovers(dir.path(longName)), 0);
    EXPECT_EQ(ioResult(), 0);
}

TEST_F(HostFileTest, ReservingRoomKeepsTheLengthAndTruncatingCuts) {
    dir.write("f", "0123456789");
    File f;
    ASSERT_TRUE(f.openReadWrite(dir.path("f")));
    ASSERT_TRUE(f.reserve(1 << 20));
    EXPECT_EQ(f.size(), 10);
    ASSERT_TRUE(f.truncate(4));
    EXPECT_EQ(f.size(), 4);
    ASSERT_TRUE(f.rewind());
    char buf[8] = {};
    EXPECT_EQ(f.read(buf, sizeof buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    FileIdentity a, b;
    ASSERT_TRUE(f.identity(a));
    ASSERT_TRUE(fileIdentity(dir.path("f"), b));
    EXPECT_TRUE(a.sameState(b));
    EXPECT_EQ(a.links, 1u);
    std::string link;
    ASSERT_TRUE(linkToUnique(dir.path("f"), link));
    ASSERT_TRUE(f.identity(b));
    EXPECT_EQ(b.links, 2u);
    EXPECT_TRUE(a.sameState(b)) << "a new link is no change of the file";
    ASSERT_TRUE(f.write("x", 1) == 1);
    ASSERT_TRUE(f.identity(b));
    EXPECT_FALSE(a.sameState(b));
}

TEST_F(HostFileTest, CreateUniqueMakesANewHiddenFileBesideTheName) {
    // Fixed so that the modes below do not depend on the caller's umask: 0666 without 022 gives
    // the expected 0644. The old mask is put back at the end because it belongs to the whole
    // process.
    const mode_t oldMask = ::umask(022);
    dir.write("letter.txt", "kept");
    std::set<std::string> made;
    for (int i = 0; i < 20; ++i) {
        File f;
        std::string name;
        ASSERT_TRUE(f.createUnique(dir.path("letter.txt"), name, 0666));
        // With a start position of 0, rfind can match only at the beginning, so a result of 0
        // means that the name starts with this prefix.
        EXPECT_EQ(name.rfind(dir.path(".letter.txt."), 0), 0u) << name;
        // modeOf wants a name relative to the directory, so the directory and the slash after it
        // are cut off.
        EXPECT_EQ(modeOf(name.substr(dir.path().size() + 1)), 0644u);
        made.insert(name);
    }
    // A set drops duplicates, so 20 entries mean that no name was given out twice.
    EXPECT_EQ(made.size(), 20u);
    EXPECT_EQ(dir.read("letter.txt"), "kept");
    // A name at the host's limit still leaves room for the suffix.
    const std::string longName(255, 'n');
    File f;
    std::string name;
    ASSERT_TRUE(f.createUnique(dir.path(longName), name, 0600));
    // The leading dot and the suffix would push a name of 255 bytes over the limit, so part of the
    // name must give way for them.
    EXPECT_LE(name.size() - dir.path().size() - 1, 255u);
    EXPECT_EQ(modeOf(name.substr(dir.path().size() + 1)), 0600u);
    EXPECT_FALSE(f.createUnique(dir.path("missing/x"), name, 0600));
    EXPECT_EQ(ioResult(), ENOENT);
    ::umask(oldMask);
}

TEST_F(HostFileTest, ReplaceAndRenameToUnique) {
    dir.write("new", "N");
    dir.write("old", "O");
    // Unlike renameFile, this call is meant to overwrite the target.
    EXPECT_TRUE(replaceFile(dir.path("new"), dir.path("old")));
    EXPECT_EQ(dir.read("old"), "N");
    EXPECT_FALSE(dir.exists("new"));

    std::string aside;
    ASSERT_TRUE(renameToUnique(dir.path("old"), aside));
    EXPECT_EQ(aside.rfind(dir.path(".old."), 0), 0u) << aside;
    EXPECT_FALSE(dir.exists("old"));
    EXPECT_EQ(dir.read(aside.substr(dir.path().size() + 1)), "N");
    // The first call has moved the file away, so there is nothing left under the old name to set
    // aside.
    EXPECT_FALSE(renameToUnique(dir.path("old"), aside));
    EXPECT_EQ(ioResult(), ENOENT);
    EXPECT_FALSE(replaceFile(dir.path("old"), dir.path("x")));
    EXPECT_EQ(ioResult(), ENOENT);
}

TEST_F(HostFileTest, ReadOnlyFileCannotBeOpenedForWriting) {
    dir.write("ro.txt", "locked");
    // Mode 0444 stops only an ordinary user, as root may write regardless. The check below
    // therefore runs with privileges dropped.
    ASSERT_EQ(::chmod(dir.path("ro.txt").c_str(), 0444), 0);
    std::string path = dir.path("ro.txt");
    // Exit code: 0 refused with EACCES and readable, 1 opened, 2 wrong error,
    // 3 not readable either.
    int outcome = runUnprivileged([&] {
        // The read-only open at the end shows that the refusal was about writing and not about
        // reaching the file.
        File f;
        if (f.openReadWrite(path)) return 1;
        if (ioResult() != EACCES) return 2;
        return f.openReadOnly(path) ? 0 : 3;
    });
    // A negative outcome is not one of the exit codes above but means that the check could not
    // run, so it counts as skipped.
    if (outcome < 0) GTEST_SKIP() << "privileges cannot be dropped here";
    EXPECT_EQ(outcome, 0);
}

TEST_F(HostFileTest, PendingErrorIsTheLatestFailureAndSurvivesSuccess) {
    dir.write("plain", "x");
    File f;
    EXPECT_FALSE(f.openReadWrite(dir.path("missing")));
    // The same File opens normally after its failed attempt, while the earlier error stays pending
    // until somebody asks.
    ASSERT_TRUE(f.create(dir.path("ok")));
    EXPECT_EQ(ioResult(), ENOENT) << "a success does not clear an unasked error";
    EXPECT_EQ(ioResult(), 0);

    EXPECT_FALSE(f.openReadWrite(dir.path("missing")));
    EXPECT_FALSE(f.openReadWrite(dir.path("plain/x")));
    EXPECT_EQ(ioResult(), ENOTDIR) << "the second failure replaces the first";
}

TEST_F(HostFileTest, ShortReadIsVisible) {
    dir.write("five", "12345");
    File f;
    ASSERT_TRUE(f.openReadOnly(dir.path("five")));
    char buffer[8];
    EXPECT_EQ(f.read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(ioResult(), 0) << "reaching the end is no error for read";
    EXPECT_EQ(f.read(buffer, sizeof buffer), 0u);

    File g;
    ASSERT_TRUE(g.openReadOnly(dir.path("five")));
    // read may return fewer bytes than asked, but readBlock wants all of them: 6 out of a file of
    // 5 is a failure with ENODATA.
    EXPECT_FALSE(g.readBlock(buffer, 6));
    EXPECT_EQ(ioResult(), ENODATA);
}

TEST_F(HostFileTest, ClosedFileRefusesEveryCall) {
    File f;
    char c = 0;
    EXPECT_EQ(f.read(&c, 1), 0u);
    EXPECT_EQ(ioResult(), EBADF);
    EXPECT_EQ(f.write(&c, 1), 0u);
    EXPECT_EQ(ioResult(), EBADF);
    // A size of 0 would look like an empty file, so failure is reported as -1.
    EXPECT_EQ(f.size(), -1);
    EXPECT_EQ(ioResult(), EBADF);
    EXPECT_FALSE(f.flush());
    EXPECT_FALSE(f.close());
    EXPECT_EQ(ioResult(), EBADF);
}

TEST_F(HostFileTest, RealFullDeviceGivesShortWrite) {
    File f;
    // Every write to this Linux device fails with ENOSPC, which gives a true host error without
    // any injection. It also shows that create accepts a device that openReadWrite would refuse.
    if (!f.create("/dev/full")) GTEST_SKIP() << "no /dev/full";
    char block[64] = {};
    EXPECT_LT(f.write(block, sizeof block), sizeof block);
    EXPECT_EQ(ioResult(), ENOSPC);
}

TEST_F(HostFileTest, CreateAppliesTheGivenModeAndOtherwiseTheUmask) {
    mode_t oldMask = ::umask(022);
    File f;
    // Without a mode, the new file gets 0666 less the umask of 022, which is 0644.
    ASSERT_TRUE(f.create(dir.path("plain")));
    f.close();
    EXPECT_EQ(modeOf("plain"), 0644u);
    ASSERT_TRUE(f.create(dir.path("kept"), 0600));
    f.close();
    EXPECT_EQ(modeOf("kept"), 0600u);
    // Cut by the umask this would be 0755, so 0777 shows that the mode is set explicitly.
    ASSERT_TRUE(f.create(dir.path("wide"), 0777));
    f.close();
    EXPECT_EQ(modeOf("wide"), 0777u) << "the given mode is not cut by the umask";
    ::umask(oldMask);
}

TEST_F(HostFileTest, SaveWithBackupKeepsTheModeOfTheReplacedFile) {
    dir.write("doc.txt", "version 1");
    ::chmod(dir.path("doc.txt").c_str(), 0640);
    std::string path = dir.path("doc.txt");

    // The mode has to be read before the rename, because afterwards nothing exists under this
    // path. The optional is then handed to create as it is.
    std::optional<mode_t> mode = fileMode(path);
    ASSERT_TRUE(mode);
    EXPECT_EQ(*mode, 0640u);
    ASSERT_TRUE(renameFile(path, dir.path("doc.BAK")));
    File f;
    ASSERT_TRUE(f.create(path, mode));
    f.write("version 2", 9);
    f.close();

    EXPECT_EQ(modeOf("doc.txt"), 0640u);
    EXPECT_EQ(dir.read("doc.txt"), "version 2");
    EXPECT_EQ(dir.read("doc.BAK"), "version 1");
}

TEST_F(HostFileTest, FileModeOfAMissingFileLeavesNoPendingError) {
    // A file that is saved for the first time has no mode to keep, so the empty result is an
    // ordinary answer and not an error.
    EXPECT_FALSE(fileMode(dir.path("new.txt")));
    EXPECT_EQ(ioResult(), 0);
}

TEST_F(HostFileTest, RenameNeverReplacesAnExistingTarget) {
    // Both ways of renaming must give the same guarantee. Linking the new name before unlinking
    // the old one keeps it, since link() fails with EEXIST when the target is there.
    for (bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "link and unlink" : "renameat2");
        FileFaults::setRenameNoReplaceUnsupported(fallback);
        dir.write("a", "A");
        dir.write("b", "B");
        EXPECT_FALSE(renameFile(dir.path("a"), dir.path("b")));
        EXPECT_EQ(ioResult(), EEXIST);
        EXPECT_EQ(dir.read("a"), "A");
        EXPECT_EQ(dir.read("b"), "B");

        EXPECT_TRUE(renameFile(dir.path("a"), dir.path("c")));
        EXPECT_FALSE(dir.exists("a"));
        EXPECT_EQ(dir.read("c"), "A");

        EXPECT_FALSE(renameFile(dir.path("a"), dir.path("d")));
        EXPECT_EQ(ioResult(), ENOENT);
        // The second pass renames to "c" again, which would fail with EEXIST if the file of the
        // first pass were still there.
        std::remove(dir.path("b").c_str());
        std::remove(dir.path("c").c_str());
    }
}

TEST_F(HostFileTest, DeleteRemovesAFileAndReportsAMissingOne) {
    dir.write("x", "1");
    EXPECT_TRUE(deleteFile(dir.path("x")));
    EXPECT_FALSE(dir.exists("x"));
    EXPECT_FALSE(deleteFile(dir.path("x")));
    EXPECT_EQ(ioResult(), ENOENT);
}

TEST_F(HostFileTest, InjectedFullDiskTakesSomeBytesThenStaysFull) {
    // The fault starts with the second write and lets 3 bytes of it through: 5 bytes go out, then
    // "sec", then none, which leaves the 8 bytes "firstsec".
    FileFaults::fail(FileOp::write, ENOSPC, 2, 3);
    File f;
    ASSERT_TRUE(f.create(dir.path("t")));
    EXPECT_EQ(f.write("first", 5), 5u);
    EXPECT_EQ(ioResult(), 0);
    EXPECT_EQ(f.write("second", 6), 3u);
    EXPECT_EQ(ioResult(), ENOSPC);
    EXPECT_EQ(f.write("third", 5), 0u);
    EXPECT_EQ(ioResult(), ENOSPC);
    f.close();
    EXPECT_EQ(dir.read("t"), "firstsec") << "what went out before the error stays on disk";

    FileFaults::reset();
    ASSERT_TRUE(f.create(dir.path("t")));
    EXPECT_EQ(f.write("again", 5), 5u);
    EXPECT_EQ(ioResult(), 0);
}

TEST_F(HostFileTest, InjectedFailuresOfTheOtherCalls) {
    dir.write("src", "0123456789");
    File f;

    FileFaults::fail(FileOp::create, EROFS);
    EXPECT_FALSE(f.create(dir.path("new")));
    EXPECT_EQ(ioResult(), EROFS);
    EXPECT_FALSE(dir.exists("new"));

    FileFaults::fail(FileOp::open, EIO);
    EXPECT_FALSE(f.openReadWrite(dir.path("src")));
    EXPECT_EQ(ioResult(), EIO);
    FileFaults::reset();

    // The first read delivers 4 bytes and then fails, so readBlock must report failure although
    // part of its 10 bytes arrived.
    FileFaults::fail(FileOp::read, EIO, 1, 4);
    ASSERT_TRUE(f.openReadOnly(dir.path("src")));
    char buffer[10];
    EXPECT_FALSE(f.readBlock(buffer, 10));
    EXPECT_EQ(ioResult(), EIO);
    FileFaults::reset();

    // The file is still open from the read test above: a failed read or flush does not close it,
    // and the close fault below needs it open.
    FileFaults::fail(FileOp::flush, EIO);
    EXPECT_FALSE(f.flush());
    EXPECT_EQ(ioResult(), EIO);

    FileFaults::fail(FileOp::close, EIO);
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.isOpen()) << "the descriptor is gone all the same";
    EXPECT_EQ(ioResult(), EIO);

    FileFaults::fail(FileOp::rename, EXDEV);
    EXPECT_FALSE(renameFile(dir.path("src"), dir.path("dst")));
    EXPECT_EQ(ioResult(), EXDEV);
    // After a failed rename the source must still be there, since the caller has no other copy.
    EXPECT_TRUE(dir.exists("src"));

    FileFaults::fail(FileOp::remove, EBUSY);
    EXPECT_FALSE(deleteFile(dir.path("src")));
    EXPECT_EQ(ioResult(), EBUSY);
    EXPECT_TRUE(dir.exists("src"));
    FileFaults::reset();

    // One failure that passes: only the second rename fails.
    FileFaults::failOnly(FileOp::rename, EIO, 2);
    std::string aside;
    // The three rename functions count against the same fault. The first moves "src" to "a", the
    // second fails and leaves "a" in place, and the third moves it to "b", which shows that the
    // fault was over.
    EXPECT_TRUE(renameFile(dir.path("src"), dir.path("a")));
    EXPECT_FALSE(renameToUnique(dir.path("a"), aside));
    EXPECT_EQ(ioResult(), EIO);
    EXPECT_TRUE(replaceFile(dir.path("a"), dir.path("b")));
    EXPECT_EQ(dir.read("b"), "0123456789");

    // The fault for create also reaches createUnique, which must pass on ENOSPC instead of trying
    // further names.
    FileFaults::fail(FileOp::create, ENOSPC);
    EXPECT_FALSE(f.createUnique(dir.path("b"), aside, 0600));
    EXPECT_EQ(ioResult(), ENOSPC);
}

TEST_F(HostFileTest, DescriptorsAreNotInherited) {
    File f;
    ASSERT_TRUE(f.create(dir.path("t")));
    // With this flag the descriptor closes itself when a child process starts another program.
    EXPECT_TRUE(::fcntl(f.descriptor(), F_GETFD) & FD_CLOEXEC);
}

} // namespace

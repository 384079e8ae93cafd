// The file editor and the files it may touch: only regular files are loaded
// and written, a save keeps the last complete version on disk at every
// moment, a failure at any step leaves the file and its backup as they
// were, and the saved file keeps the old one's owner, group and mode.

#include "FilewinTestSupport.h"

#include "filewin/FileEditor.h"
#include "platform/host/FileFaults.h"
#include "platform/host/HostFile.h"
#include "platform/host/Unicode.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iostream>

using namespace filewin;
using namespace filewintest;
using engine::editorOptions;

namespace {

// Helpers shared by the save and crash tests. Both stat helpers use lstat, so a symbolic link is
// seen as a link and never as the file behind it; the link tests depend on that.
class FileEditorSaveTest : public FileEditorFixture {
protected:
    // Makes a node of `kind` ("fifo", "socket", "device", "directory") named
    // `name` in the test directory; false where the host does not allow it
    // (a device node needs root).
    bool makeNode(const std::string& kind, const std::string& name) {
        const std::string path = dir.path(name);
        if (kind == "fifo") return ::mkfifo(path.c_str(), 0666) == 0;
        if (kind == "directory") return ::mkdir(path.c_str(), 0777) == 0;
        if (kind == "device") return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
        if (kind == "socket") {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // The path must fit sun_path together with its closing NUL, hence >= and not >. The
            // copy below takes size() + 1 bytes for the same reason.
            if (fd < 0 || path.size() >= sizeof addr.sun_path) return false;
            std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
            // It is bind that creates the node in the directory. Closing the descriptor afterwards
            // does not remove the name, so a socket without an owner stays behind for the test.
            const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(fd);
            return bound;
        }
        return false;
    }
    // Answers only the file type bits, or 0 when the name does not exist, so a vanished node never
    // compares equal to a real type.
    mode_t typeOf(const std::string& name) const {
        struct stat st;
        return ::lstat(dir.path(name).c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }
    // A missing file is recorded as a test failure but does not end the test: the caller goes on
    // with a struct of zeros.
    struct stat statOf(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(::lstat(dir.path(name).c_str(), &st), 0) << name;
        return st;
    }
};

// The kinds serve as file names too: a test makes the node "fifo" under the name fifo, and the
// link to it is called link-to-fifo.
const std::vector<std::string> nodeKinds = {"fifo", "socket", "device", "directory"};

// --- regular files only ------------------------------------------------------------

TEST_F(FileEditorSaveTest, OtherKindsOfFileLoadLikeAMissingFile) {
    for (const std::string& kind : nodeKinds) {
        SCOPED_TRACE(kind);
        if (!makeNode(kind, kind)) {
            std::cout << "no " << kind << " node here\n";
            continue;
        }
        // The link's target is the bare name, which the host resolves from the link's own
        // directory, so it reaches the node beside it.
        ASSERT_EQ(::symlink(kind.c_str(), dir.path("link-to-" + kind).c_str()), 0);
        for (const std::string& name : {kind, "link-to-" + kind}) {
            log.calls.clear();
            // A child with a time limit: opening a FIFO or device must not
            // wait for anybody.
            const int outcome = runInChild(
                [&] {
                    // What the child logs stays in the child's memory. The checks therefore run
                    // there, and their results come back packed into the exit value.
                    HookLog child;
                    auto ed = open(dir.path(name));
                    // The expected name is that of the node even when the link was opened: the
                    // error names the file the link leads to, not the link.
                    const bool reported =
                        child.codes() == std::vector<uint16_t>{engine::dcReadFailed} &&
                        child.calls[0].name == dir.path(kind);
                    // Each failed check sets a bit of its own, so one number tells them apart: 6
                    // would mean that text was loaded and that the expected message was missing. 0
                    // means all is well.
                    return (ed->valid ? 1 : 0) | (ed->length != 0 ? 2 : 0) | (reported ? 0 : 4);
                },
                5, false);
            EXPECT_EQ(outcome, 0) << name << ": 1 valid, 2 text, 4 not dcReadFailed, -2 blocked";
            EXPECT_EQ(typeOf(kind), statOf(kind).st_mode & S_IFMT);
        }
    }
}

// The name is put into an untitled editor by hand, since loading such a node fails. The save thus
// meets the node without any earlier load, once with and once without the backup step.
TEST_F(FileEditorSaveTest, OtherKindsOfFileAreNeverRenamedReplacedOrWritten) {
    for (const std::string& kind : nodeKinds) {
        for (const bool keepBackup : {true, false}) {
            SCOPED_TRACE(kind + (keepBackup ? " with backups" : " without backups"));
            if (!makeNode(kind, kind)) {
                std::cout << "no " << kind << " node here\n";
                // A node that cannot be made with backups on cannot be made with backups off
                // either, so this leaves the inner loop and goes on with the next kind.
                break;
            }
            // A file inside shows that the directory was neither emptied nor replaced. A directory
            // of the same name and type alone would not prove it.
            if (kind == "directory") dir.write("directory/inside.txt", "kept");
            const mode_t nodeType = typeOf(kind);
            log.calls.clear();
            const int outcome = runInChild(
                [&] {
                    // The option is changed in the child only; the parent's setting stays as it
                    // was for the next round.
                    if (!keepBackup) editorOptions &= ~engine::optKeepBackup;
                    HookLog child;
                    auto ed = open("");
                    ed->fileName = dir.path(kind);
                    type(*ed, "text");
                    const bool saved = ed->save();
                    const bool reported =
                        child.codes() == std::vector<uint16_t>{engine::dcCreateFailed};
                    // The text must still count as modified after a refused save, or the editor
                    // could be closed without a question and the text lost.
                    return (saved ? 1 : 0) | (reported ? 0 : 2) | (ed->modified ? 0 : 4);
                },
                5, false);
            EXPECT_EQ(outcome, 0) << "1 saved, 2 not dcCreateFailed, 4 not modified, -2 blocked";
            EXPECT_EQ(typeOf(kind), nodeType);
            const std::vector<std::string> expected = {kind};
            EXPECT_EQ(entries(), expected) << "no backup and no stray file";
            if (kind == "directory") {
                EXPECT_EQ(dir.read("directory/inside.txt"), "kept");
            }
            // The name must be free again, because making a node under a name that exists fails.
            // Here remove_all also takes the file inside the directory.
            std::filesystem::remove_all(dir.path(kind));
        }
    }
}

TEST_F(FileEditorSaveTest, SaveOnAFifoInADirectoryWithoutWriteAccessDoesNotBlock) {
    // The mode given to mkfifo is cut by the umask, so the chmod below sets the write bits for
    // everybody explicitly.
    ASSERT_TRUE(makeNode("fifo", "pipe"));
    // Writable by the saver, so that opening it would wait for a reader.
    ::chmod(dir.path("pipe").c_str(), 0666);
    ::chmod(dir.path().c_str(), 0555);
    const std::string path = dir.path("pipe");
    // The child has to run without privileges: for root the mode 0555 of the directory would be no
    // obstacle, and the save would take another way. The time limit turns a blocked open into the
    // outcome -2.
    const int outcome = runInChild(
        [&] {
            HookLog child;
            auto ed = open("");
            ed->fileName = path;
            type(*ed, "text");
            return ed->save() ? 1 : 0;
        },
        5, true);
    ::chmod(dir.path().c_str(), 0755);
    if (outcome == childNotRun) GTEST_SKIP() << "privileges could not be dropped";
    EXPECT_EQ(outcome, 0) << "-2: the save blocked";
    EXPECT_EQ(typeOf("pipe"), static_cast<mode_t>(S_IFIFO));
}

// --- a failure at any step changes nothing ----------------------------------------

TEST_F(FileEditorSaveTest, EveryFailingStepLeavesFileAndBackupAsTheyWere) {
    // One way a save can fail: arrange sets up the fault, and code is the message that both
    // attempts must give. A fault while creating the new file gives dcCreateFailed, a later one
    // dcWriteFailed.
    struct Case {
        const char* name;
        bool keepBackup;
        std::function<void()> arrange;
        uint16_t code;
    };
    using host::FileFaults;
    using host::FileOp;
    // With backups on, the renames are: the new version to the file's name,
    // the link to the old file to the backup's.
    const std::vector<Case> cases = {
        {"no room for a new file", true, [] { FileFaults::fail(FileOp::create, ENOSPC); },
         engine::dcCreateFailed},
        {"disk full part-way", true, [] { FileFaults::fail(FileOp::write, ENOSPC, 1, 3); },
         engine::dcWriteFailed},
        {"disk full at once", false, [] { FileFaults::fail(FileOp::write, ENOSPC); },
         engine::dcWriteFailed},
        {"file too large", true, [] { FileFaults::fail(FileOp::write, EFBIG, 1, 5); },
         engine::dcWriteFailed},
        {"flush fails", true, [] { FileFaults::fail(FileOp::flush, EIO); }, engine::dcWriteFailed},
        {"close reports a delayed error", true, [] { FileFaults::fail(FileOp::close, EIO); },
         engine::dcWriteFailed},
        {"new version cannot take the name", true,
         [] { FileFaults::failOnly(FileOp::rename, EIO, 1); }, engine::dcWriteFailed},
        {"new version cannot replace the file", false,
         [] { FileFaults::failOnly(FileOp::rename, EIO, 1); }, engine::dcWriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The directory is made anew for each case, so a stray temporary can only come from the
        // case that is running.
        std::filesystem::remove_all(dir.path("w"));
        std::filesystem::create_directory(dir.path("w"));
        dir.write("w/doc.txt", "previous\n");
        dir.write("w/doc.txt.BAK", "older\n");
        log.calls.clear();
        // The options are global and an earlier case may have switched backups off, so they go
        // back to their initial value before this case sets its own.
        editorOptions = engine::initialEditorOptions;
        if (!c.keepBackup) editorOptions &= ~engine::optKeepBackup;
        auto ed = open(dir.path("w/doc.txt"));
        type(*ed, "edited ");
        const std::string text = filewintest::textOf(*ed);
        // Twice in a row: the second failure must not make things worse.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The fault is armed again for each attempt and cleared right after the save, so that
            // it cannot reach the loading in the next case.
            c.arrange();
            EXPECT_FALSE(ed->save());
            host::FileFaults::reset();
        }
        // One message per attempt: a failure must not be reported twice, nor the second attempt
        // pass in silence.
        EXPECT_EQ(log.codes(), (std::vector<uint16_t>{c.code, c.code}));
        EXPECT_EQ(log.calls[0].name, dir.path("w/doc.txt"));
        EXPECT_TRUE(ed->modified);
        EXPECT_EQ(filewintest::textOf(*ed), text);
        EXPECT_EQ(dir.read("w/doc.txt"), "previous\n");
        EXPECT_EQ(dir.read("w/doc.txt.BAK"), "older\n");
        // The exact list also proves that the half-made new version was removed after each
        // failure.
        EXPECT_EQ(entries("w"), (std::vector<std::string>{"doc.txt", "doc.txt.BAK"}));
    }
}

TEST_F(FileEditorSaveTest, AFailedBackupStepStillSavesAndKeepsTheOldBackup) {
    // The backup step may fail without failing the save. The expected entries are the names in the
    // directory afterwards, whatever kind of node the backup's name belongs to.
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> arrange;
        std::vector<std::string> entries;
    };
    using host::FileFaults;
    using host::FileOp;
    const std::vector<Case> cases = {
        {"no link to the old file",
         [](const TempDir&) { FileFaults::failOnly(FileOp::link, EIO, 1); },
         {"doc.txt", "doc.txt.BAK"}},
        {"the link cannot take the backup's name",
         [](const TempDir&) { FileFaults::failOnly(FileOp::rename, EACCES, 2); },
         {"doc.txt", "doc.txt.BAK"}},
        {"backup name taken by a directory",
         [](const TempDir& t) {
             // A directory cannot be replaced by renaming a plain file onto it, so the host itself
             // refuses this step.
             std::filesystem::remove(t.path("w/doc.txt.BAK"));
             std::filesystem::create_directory(t.path("w/doc.txt.BAK"));
         },
         {"doc.txt", "doc.txt.BAK"}},
        {"backup name taken by a FIFO",
         [](const TempDir& t) {
             // Unlike a directory, a FIFO would give way to a rename. That it must still be there
             // after the save shows that the editor has to look at the kind of node first.
             std::filesystem::remove(t.path("w/doc.txt.BAK"));
             ::mkfifo(t.path("w/doc.txt.BAK").c_str(), 0666);
         },
         {"doc.txt", "doc.txt.BAK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path("w"));
        std::filesystem::create_directory(dir.path("w"));
        dir.write("w/doc.txt", "previous\n");
        dir.write("w/doc.txt.BAK", "older\n");
        auto ed = open(dir.path("w/doc.txt"));
        type(*ed, "edited ");
        // The fault comes after loading and typing, so that only the save meets it.
        c.arrange(dir);
        // Taken after arrange, which may have changed the node: the save must keep the type it
        // finds, be it file, directory or FIFO.
        const mode_t backupType = typeOf("w/doc.txt.BAK");
        EXPECT_TRUE(ed->save());
        host::FileFaults::reset();
        EXPECT_FALSE(ed->modified);
        EXPECT_EQ(dir.read("w/doc.txt"), "edited previous\n");
        EXPECT_EQ(typeOf("w/doc.txt.BAK"), backupType);
        // Only a regular backup is read back. Reading the FIFO would wait for a writer, and a
        // directory has no text.
        if (backupType == S_IFREG) {
            EXPECT_EQ(dir.read("w/doc.txt.BAK"), "older\n");
        }
        EXPECT_EQ(entries("w"), c.entries);
    }
    EXPECT_TRUE(log.calls.empty()) << "errors of the backup step are not reported";
}

TEST_F(FileEditorSaveTest, FullFileSystemTwiceInARowKeepsTheOriginal) {
    SmallFileSystem fs(dir.path("small"));
    if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    dir.write("small/big.txt", "previous\n");
    dir.write("small/big.txt.BAK", "older\n");
    auto ed = open(dir.path("small/big.txt"));
    // The new text has 65000 + 9 = 65009 bytes. The editor can still hold it, and an empty file
    // system of 64 KiB could too, but not beside the two files that are there already.
    type(*ed, std::string(65000, 'z'));
    EXPECT_FALSE(ed->save());
    EXPECT_FALSE(ed->save());
    EXPECT_EQ(log.codes(), (std::vector<uint16_t>{engine::dcWriteFailed, engine::dcWriteFailed}));
    EXPECT_EQ(log.calls[0].name, dir.path("small/big.txt"));
    EXPECT_TRUE(ed->modified);
    EXPECT_EQ(dir.read("small/big.txt"), "previous\n");
    EXPECT_EQ(dir.read("small/big.txt.BAK"), "older\n");
    EXPECT_EQ(entries("small"), (std::vector<std::string>{"big.txt", "big.txt.BAK"}));
}

TEST_F(FileEditorSaveTest, FileSizeLimitTwiceInARowKeepsTheOriginal) {
    dir.write("doc.txt", "previous\n");
    dir.write("doc.txt.BAK", "older\n");
    const std::string path = dir.path("doc.txt");
    // The limit holds in a child only, which ignores SIGXFSZ as the program
    // does, so that the write fails with EFBIG instead of ending it.
    const int outcome = runInChild(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1000, 1000};
            // 10 lies outside the values the three check bits can add up to (at most 7), so a
            // limit that could not be set is not mistaken for a failed check.
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
            HookLog child;
            auto ed = open(path);
            type(*ed, std::string(3000, 'z'));
            // The second save runs only when the first has failed. Two messages in the log
            // therefore prove that both attempts were made.
            const bool saved = ed->save() || ed->save();
            const bool reported = child.codes() == std::vector<uint16_t>{engine::dcWriteFailed,
                                                                         engine::dcWriteFailed};
            return (saved ? 1 : 0) | (reported ? 0 : 2) | (ed->modified ? 0 : 4);
        },
        10, false);
    EXPECT_EQ(outcome, 0) << "1 saved, 2 not two dcWriteFailed, 4 not modified, 10 no limit";
    EXPECT_EQ(dir.read("doc.txt"), "previous\n");
    EXPECT_EQ(dir.read("doc.txt.BAK"), "older\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"doc.txt", "doc.txt.BAK"}));
}

TEST_F(FileEditorSaveTest, ReadOnlyFileSystemGivesCreateErrorAndKeepsTheFile) {
    SmallFileSystem fs(dir.path("ro"));
    if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    dir.write("ro/doc.txt", "previous");
    auto ed = open(dir.path("ro/doc.txt"));
    // Loading needs read-write access, so the mount turns read-only after it.
    ASSERT_TRUE(ed->valid);
    if (!fs.makeReadOnly()) GTEST_SKIP() << "cannot remount read-only";
    type(*ed, "edited ");
    EXPECT_FALSE(ed->save());
    // On a read-only file system the new version cannot even be created, so the message is the
    // create error and not the write error.
    ASSERT_EQ(log.codes(), std::vector<uint16_t>{engine::dcCreateFailed});
    EXPECT_TRUE(ed->modified);
    EXPECT_EQ(dir.read("ro/doc.txt"), "previous");
    EXPECT_EQ(entries("ro"), std::vector<std::string>{"doc.txt"});
}

// --- owner, group and mode ------------------------------------------------------------

TEST_F(FileEditorSaveTest, RootKeepsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give files away";
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Case cases[] = {
        {"another user's 0640 file", 1234, 5678, 0640},
        {"set-user-ID file of nobody", 65534, 65534, 04755},
        {"set-group-ID file", 0, 4321, 02750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("f", "old\n");
        ASSERT_EQ(::chown(dir.path("f").c_str(), c.owner, c.group), 0);
        // The mode has to be set after the owner: a chown may clear the set-user-ID and
        // set-group-ID bits, and 04755 would then start out as 0755.
        ASSERT_EQ(::chmod(dir.path("f").c_str(), c.mode), 0);
        auto ed = open(dir.path("f"));
        type(*ed, "new ");
        ASSERT_TRUE(ed->save());
        const struct stat st = statOf("f");
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        // The mask 07777 takes in the set-user-ID, set-group-ID and sticky bits, which 0777 would
        // leave unchecked.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(dir.read("f"), "new old\n");
        EXPECT_EQ(dir.read("f.BAK"), "old\n");
    }
}

TEST_F(FileEditorSaveTest, WhereTheOwnerCannotBeKeptTheFileIsRewrittenInPlace) {
    // A world-writable file of root, in a directory everyone may write,
    // saved by nobody: a new file would be nobody's, so the old one is
    // rewritten and stays root's. The host drops the set-user-ID bit of a
    // file another user writes.
    std::filesystem::create_directory(dir.path("open"));
    ::chmod(dir.path("open").c_str(), 0777);
    dir.write("open/f", "old\n");
    ::chmod(dir.path("open/f").c_str(), 04666);
    // Taken before the save, to be compared with the state after it. A new file renamed into place
    // would show another inode.
    const struct stat before = statOf("open/f");
    const std::string path = dir.path("open/f");
    const int outcome = runInChild(
        [&] {
            HookLog child;
            auto ed = open(path);
            type(*ed, "new ");
            return ed->save() ? 0 : 1;
        },
        5, true);
    if (outcome == childNotRun) GTEST_SKIP() << "privileges could not be dropped";
    ASSERT_EQ(outcome, 0);
    const struct stat st = statOf("open/f");
    // When the tests themselves run as user 65534, the file already belongs to the saver. Keeping
    // the owner is then no problem, and the save need not go in place.
    if (before.st_uid == 65534) GTEST_SKIP() << "the saver owned the file already";
    EXPECT_EQ(st.st_ino, before.st_ino);
    EXPECT_EQ(st.st_uid, before.st_uid);
    EXPECT_EQ(st.st_gid, before.st_gid);
    // The mode was 04666. The permission bits stay, and only the set-user-ID bit is gone.
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(dir.read("open/f"), "new old\n");
    // The backup is a copy, the saver's own.
    EXPECT_EQ(dir.read("open/f.BAK"), "old\n");
    EXPECT_EQ(entries("open"), (std::vector<std::string>{"f", "f.BAK"}));
}

TEST_F(FileEditorSaveTest, NewFileGetsTheUmask) {
    // The umask belongs to the whole process, so the old one is put back before the checks;
    // otherwise later tests would make their files with this one.
    const mode_t oldMask = ::umask(027);
    auto ed = open("");
    ed->fileName = dir.path("new.txt");
    type(*ed, "x");
    EXPECT_TRUE(ed->save());
    ::umask(oldMask);
    // A new file is asked for with 0666, and the umask 027 takes away the group's write bit and
    // all bits of the others: 0666 & ~027 = 0640.
    EXPECT_EQ(statOf("new.txt").st_mode & 07777, 0640u);
    // There was no old version, so no backup appears although backups are on.
    EXPECT_EQ(entries(), std::vector<std::string>{"new.txt"});
}

// --- symbolic links ---------------------------------------------------------------------

TEST_F(FileEditorSaveTest, SaveThroughALinkWritesTheFileItPointsTo) {
    std::filesystem::create_directory(dir.path("real"));
    std::filesystem::create_directory(dir.path("links"));
    dir.write("real/target.txt", "old\n");
    // The relative target counts from the directory links, where the link lies, and so leads to
    // real/target.txt.
    ASSERT_EQ(::symlink("../real/target.txt", dir.path("links/link.txt").c_str()), 0);
    auto ed = open(dir.path("links/link.txt"));
    ASSERT_TRUE(ed->valid);
    // The link is resolved on loading: the editor keeps the name of the target. That is why the
    // backup lands beside the target and the directory links gets no new entry.
    EXPECT_EQ(ed->fileName, dir.path("real/target.txt"));
    type(*ed, "new ");
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(dir.read("links/link.txt"), "new old\n");
    EXPECT_EQ(typeOf("links/link.txt"), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(dir.read("real/target.txt.BAK"), "old\n");
    EXPECT_EQ(entries("links"), std::vector<std::string>{"link.txt"});
    EXPECT_EQ(entries("real"), (std::vector<std::string>{"target.txt", "target.txt.BAK"}));

    // A link put in the file's place after loading is followed as well: the
    // link stays, and its target gets the text.
    std::filesystem::remove(dir.path("real/target.txt"));
    dir.write("real/elsewhere.txt", "elsewhere\n");
    ASSERT_EQ(::symlink("elsewhere.txt", dir.path("real/target.txt").c_str()), 0);
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(typeOf("real/target.txt"), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(dir.read("real/elsewhere.txt"), "new old\n");
    // The backup takes its name from the file that was written, elsewhere.txt, and holds that
    // file's old text, not the text the editor had loaded.
    EXPECT_EQ(dir.read("real/elsewhere.txt.BAK"), "elsewhere\n");
}

} // namespace

namespace {

// --- crashes ---------------------------------------------------------------------------

// The ways a save goes, each stopped dead after every one of its steps.
struct CrashMode {
    const char* name;
    bool fileExists;
    bool keepBackup;
    bool secondLink; // a hard link beside the file: it is rewritten in place
};

const CrashMode crashModes[] = {
    {"new file", false, true, false},           {"rename without backup", true, false, false},
    {"rename with backup", true, true, false},  {"in place without backup", true, false, true},
    {"in place with backup", true, true, true},
};

// Each round is arrange, then saveEdited. The crash is simulated in this process: from the chosen
// step on the file operations stop, while the test goes on and looks at what is left on disk.
class FileEditorCrashTest : public FileEditorSaveTest {
protected:
    static constexpr const char* oldText = "previous\n";
    static constexpr const char* olderText = "older\n";

    // A fresh directory w with the file (and its backup and second link).
    void arrange(const CrashMode& m) {
        std::filesystem::remove_all(dir.path("w"));
        std::filesystem::create_directory(dir.path("w"));
        // The backup is put down only together with the file, so the mode without a file starts
        // from an empty directory.
        if (m.fileExists) {
            dir.write("w/doc.txt", oldText);
            dir.write("w/doc.txt.BAK", olderText);
        }
        if (m.secondLink) {
            ASSERT_EQ(::link(dir.path("w/doc.txt").c_str(), dir.path("w/other").c_str()), 0);
        }
        editorOptions = engine::initialEditorOptions;
        if (!m.keepBackup) editorOptions &= ~engine::optKeepBackup;
    }
    // The names are pushed in sorted order, as the result is compared with the directory's list
    // element by element. A first save makes no backup, so the backup depends on fileExists and
    // not on keepBackup.
    std::vector<std::string> expectedEntries(const CrashMode& m) const {
        std::vector<std::string> names{"doc.txt"};
        if (m.fileExists) names.push_back("doc.txt.BAK");
        if (m.secondLink) names.push_back("other");
        return names;
    }
    // Saves "edited " before the text, stopped after `steps` steps (-1:
    // not at all); answers the steps the save took.
    int saveEdited(int steps) {
        auto ed = open(dir.path("w/doc.txt"));
        type(*ed, "edited ");
        // Reset after loading and typing, so that the steps counted, and the crash point, belong
        // to the save alone.
        host::FileFaults::reset();
        if (steps >= 0) host::FileFaults::crashAfter(steps);
        // The result is ignored on purpose: a stopped save is expected to fail, and the caller
        // judges it by the files.
        ed->save();
        // The count has to be read before the reset that follows.
        const int taken = host::FileFaults::steps();
        host::FileFaults::reset();
        return taken;
    }
};

TEST_F(FileEditorCrashTest, ACrashAfterAnyStepLeavesACompleteVersionAndTheNextSaveCleansUp) {
    for (const CrashMode& m : crashModes) {
        arrange(m);
        // A complete save comes first. It checks the normal result and tells how many steps this
        // mode takes, which sets the range of crash points below.
        const int steps = saveEdited(-1);
        const std::string newText = std::string("edited ") + (m.fileExists ? oldText : "");
        ASSERT_EQ(dir.read("w/doc.txt"), newText) << m.name;
        ASSERT_EQ(entries("w"), expectedEntries(m)) << m.name;
        // With too few steps the loop below would hardly test anything, and a save that bypassed
        // the counted operations would go unnoticed.
        ASSERT_GT(steps, 2) << m.name;
        // k = 0 stops the save before its first step, and k = steps - 1 lets everything but the
        // last step happen.
        for (int k = 0; k < steps; ++k) {
            SCOPED_TRACE(std::string(m.name) + ", crash after step " + std::to_string(k));
            arrange(m);
            saveEdited(k);
            // What the crash left: the name holds the old or the new text
            // complete (a rewrite in place may be cut short only where the
            // backup already holds the old text), the backup a complete
            // version, and every other name is a temporary of the file.
            const bool named = dir.exists("w/doc.txt");
            const std::string now = named ? dir.read("w/doc.txt") : "";
            if (m.fileExists) {
                // A file that existed must be there under its name at every moment; there may be
                // no gap between removing the old version and naming the new one.
                ASSERT_TRUE(named);
                ASSERT_TRUE(dir.exists("w/doc.txt.BAK"));
                const std::string backup = dir.read("w/doc.txt.BAK");
                // Either the backup step has not happened yet and the older backup is still there,
                // or it has and the backup holds the text the file had before the save. A mixture
                // or an empty backup fails.
                EXPECT_TRUE(backup == olderText || backup == oldText) << backup;
                const bool complete = now == oldText || now == newText;
                if (!m.secondLink) {
                    EXPECT_TRUE(complete) << now;
                } else if (!complete && m.keepBackup) {
                    // A rewrite in place cut short: the copy is complete.
                    EXPECT_EQ(backup, oldText);
                }
                // In place without a backup, a rewrite cut short is the one
                // state that holds neither text: no copy exists to keep one.
            } else if (named) {
                // A new file may be missing after the crash, but once it has its name it must hold
                // the whole text.
                EXPECT_EQ(now, newText);
            }
            const std::vector<std::string> known = expectedEntries(m);
            for (const std::string& e : entries("w"))
                if (std::find(known.begin(), known.end(), e) == known.end()) {
                    EXPECT_TRUE(host::isTemporaryOf(e, "doc.txt")) << e;
                }
            if (m.secondLink) {
                // Equal inodes show that both names still belong to one file, even when the
                // rewrite was cut short.
                EXPECT_EQ(statOf("w/doc.txt").st_ino, statOf("w/other").st_ino);
            }

            // The next save, of what the name holds now, works and leaves
            // no leftover.
            const std::string backupBefore =
                dir.exists("w/doc.txt.BAK") ? dir.read("w/doc.txt.BAK") : "";
            // This save loads whatever the crash left. If the old text was still there, the result
            // is "edited previous"; if the new one was already in place, the word stands there
            // twice.
            saveEdited(-1);
            EXPECT_EQ(dir.read("w/doc.txt"), "edited " + now);
            std::vector<std::string> after{"doc.txt"};
            // When the crashed save of a new file had already given it its name, this save finds
            // an old version and makes the first backup of it.
            if (m.fileExists || (named && m.keepBackup)) after.push_back("doc.txt.BAK");
            if (m.secondLink) after.push_back("other");
            // No temporary may be left, although the process that made it, this one, is still
            // running.
            EXPECT_EQ(entries("w"), after);
            if (m.fileExists) {
                // With backups on, the backup now holds the text the crash left, even a partial
                // one. With backups off, it must not have been touched.
                EXPECT_EQ(dir.read("w/doc.txt.BAK"), m.keepBackup ? now : backupBefore);
            }
            if (m.secondLink) {
                EXPECT_EQ(dir.read("w/other"), "edited " + now);
            }
        }
    }
    EXPECT_TRUE(log.calls.size() > 0) << "the crashed saves report failures";
}

// --- the rewrite in place -----------------------------------------------------------

TEST_F(FileEditorSaveTest, AFileWithMoreLinksIsRewrittenInPlaceAndStaysOneFile) {
    // A file with a second link is saved twice, and each text is read through the other name.
    // After a replacement by rename, alias would still show the old text.
    dir.write("doc.txt", "old\n");
    ASSERT_EQ(::link(dir.path("doc.txt").c_str(), dir.path("alias").c_str()), 0);
    const struct stat before = statOf("doc.txt");
    auto ed = open(dir.path("doc.txt"));
    // Longer, then shorter than the file: the file is cut to the text.
    type(*ed, std::string(10000, 'x'));
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(dir.read("alias"), std::string(10000, 'x') + "old\n");
    // The text shrinks from 10004 to 4 bytes. Without cutting the file to the new length, the rest
    // of the longer text would stay behind it.
    ed->deleteSpan(0, 10000, false);
    ASSERT_TRUE(ed->save());
    const struct stat after = statOf("doc.txt");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(dir.read("alias"), "old\n");
    EXPECT_EQ(dir.read("doc.txt.BAK"), std::string(10000, 'x') + "old\n");
    // A backup that was only another link to the file would change together with it in the
    // rewrite, and the old text would be gone.
    EXPECT_EQ(statOf("doc.txt.BAK").st_nlink, 1u) << "the backup is a copy";
    EXPECT_EQ(entries(), (std::vector<std::string>{"alias", "doc.txt", "doc.txt.BAK"}));
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(FileEditorSaveTest, AFullDiskFailsTheRewriteInPlaceBeforeAByteChanges) {
    SmallFileSystem fs(dir.path("small"));
    if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    // Counted in pages of 4096 bytes, these 20001 bytes take 20 KiB, the filler 24 KiB and the
    // backup copy another 20 KiB: exactly the 64 KiB. The new text of 60001 bytes needs 40 KiB
    // more, for which nothing is left.
    const std::string old = std::string(20000, 'o') + "\n";
    dir.write("small/big.txt", old);
    ASSERT_EQ(::link(dir.path("small/big.txt").c_str(), dir.path("small/alias").c_str()), 0);
    // What is left of the 64 KiB after the filler is less than the text.
    dir.write("small/filler", std::string(24 * 1024, 'f'));
    auto ed = open(dir.path("small/big.txt"));
    type(*ed, std::string(40000, 'z'));
    EXPECT_FALSE(ed->save());
    EXPECT_FALSE(ed->save());
    EXPECT_EQ(log.codes(), (std::vector<uint16_t>{engine::dcWriteFailed, engine::dcWriteFailed}));
    EXPECT_TRUE(ed->modified);
    EXPECT_EQ(dir.read("small/big.txt"), old);
    // The size is checked apart from the text: a failed attempt to gain room must not leave the
    // file longer than it was.
    EXPECT_EQ(statOf("small/big.txt").st_size, static_cast<off_t>(old.size()));
    EXPECT_EQ(statOf("small/big.txt").st_nlink, 2u);
    // The old text fits once more, as the backup copy; nothing is stray.
    EXPECT_EQ(dir.read("small/big.txt.BAK"), old);
    EXPECT_EQ(entries("small"),
              (std::vector<std::string>{"alias", "big.txt", "big.txt.BAK", "filler"}));
}

TEST_F(FileEditorSaveTest, AFullDiskFailsTheRewriteInPlaceOfNobodyBeforeAByteChanges) {
    // nobody's file in a directory nobody may not write, on a full disk:
    // the save goes in place, and no copy can be made.
    if (::geteuid() != 0) GTEST_SKIP() << "the file cannot be given to nobody";
    SmallFileSystem fs(dir.path("small"));
    if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    std::filesystem::create_directory(dir.path("small/closed"));
    const std::string old = std::string(20000, 'o') + "\n";
    dir.write("small/closed/big.txt", old);
    // Only the file is given away, its directory stays with the tests' user. The saver can write
    // the file but cannot make a new one beside it.
    ASSERT_EQ(::chown(dir.path("small/closed/big.txt").c_str(), 65534, 65534), 0);
    // 40 KiB of filler and 20 KiB for the old text leave about 4 KiB, while the new text of 50001
    // bytes needs about 30 KiB more than the old one.
    dir.write("small/filler", std::string(40 * 1024, 'f'));
    const std::string path = dir.path("small/closed/big.txt");
    const int outcome = runInChild(
        [&] {
            HookLog child;
            auto ed = open(path);
            type(*ed, std::string(30000, 'z'));
            const bool saved = ed->save();
            return (saved ? 1 : 0) |
                   (child.codes() == std::vector<uint16_t>{engine::dcWriteFailed} ? 0 : 2);
        },
        5, true);
    if (outcome == childNotRun) GTEST_SKIP() << "privileges could not be dropped";
    EXPECT_EQ(outcome, 0) << "1 saved, 2 not one dcWriteFailed";
    EXPECT_EQ(dir.read("small/closed/big.txt"), old);
    EXPECT_EQ(entries("small/closed"), std::vector<std::string>{"big.txt"});
}

// A POSIX access ACL as the host stores it in system.posix_acl_access:
// the owner rw, user 1234 r, the group r, mask r, others nothing.
std::string sampleAcl() {
    std::string acl;
    // Writes the lowest byte first: 1234 is 0x4D2 and becomes D2 04 00 00.
    const auto put32 = [&acl](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            acl += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // An entry takes eight bytes: two for the tag, two for the permission bits and four for the
    // id. With the four bytes in front, five entries make an attribute of 44 bytes.
    const auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
        acl += static_cast<char>(tag & 0xFF);
        acl += static_cast<char>(tag >> 8);
        acl += static_cast<char>(perm & 0xFF);
        acl += static_cast<char>(perm >> 8);
        put32(id);
    };
    put32(2); // the format's version
    // Permission 6 is read and write, 4 is read. Only the entry for user 1234 names an id; the
    // others carry the value that stands for no id.
    entry(0x01, 6, 0xFFFFFFFF);
    entry(0x02, 4, 1234);
    entry(0x04, 4, 0xFFFFFFFF);
    entry(0x10, 4, 0xFFFFFFFF);
    entry(0x20, 0, 0xFFFFFFFF);
    return acl;
}

// Answers "(none)" when the attribute cannot be read, which includes a value longer than the 256
// bytes here. The values the tests store are far shorter.
std::string attributeOf(const std::string& path, const char* name) {
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(n));
}

TEST_F(FileEditorSaveTest, AclsAndExtendedAttributesSurviveEveryKindOfSave) {
    const std::string acl = sampleAcl();
    struct Case {
        const char* name;
        bool secondLink;
        bool asNobody; // the file and its directory nobody's, saved by nobody
    };
    const Case cases[] = {
        {"by rename, root", false, false},
        {"in place, root", true, false},
        {"by rename, nobody", false, true},
        {"in place, nobody", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without root the file cannot be given to nobody; the two other cases still run.
        if (c.asNobody && ::geteuid() != 0) continue;
        std::filesystem::remove_all(dir.path("w"));
        std::filesystem::create_directory(dir.path("w"));
        const std::string path = dir.path("w/doc.txt");
        dir.write("w/doc.txt", "old\n");
        ::chmod(path.c_str(), 0640);
        // The ACL is set after the chmod, because a chmod on a file with an ACL changes its mask
        // entry and the comparison byte for byte would fail.
        if (::setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0 ||
            ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
            GTEST_SKIP() << "no extended attributes or ACLs here";
        if (c.secondLink) {
            ASSERT_EQ(::link(path.c_str(), dir.path("w/alias").c_str()), 0);
        }
        if (c.asNobody) {
            // The directory goes to nobody as well. Otherwise nobody could make no new file in it,
            // and the case meant to go by rename would go in place.
            ASSERT_EQ(::chown(dir.path("w").c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        const ino_t inode = statOf("w/doc.txt").st_ino;
        const int outcome = runInChild(
            [&] {
                HookLog child;
                auto ed = open(path);
                type(*ed, "new ");
                return (ed->save() ? 0 : 1) | (child.calls.empty() ? 0 : 2);
            },
            5, c.asNobody);
        if (outcome == childNotRun) GTEST_SKIP() << "privileges could not be dropped";
        EXPECT_EQ(outcome, 0) << "1 not saved, 2 a message";
        EXPECT_EQ(dir.read("w/doc.txt"), "new old\n");
        EXPECT_EQ(attributeOf(path, "user.note"), "kept");
        EXPECT_EQ(attributeOf(path, "system.posix_acl_access"), acl);
        // With an ACL the group bits of the mode show the mask. Owner rw, mask r and others
        // nothing give 0640, the same mode as before the ACL was set.
        EXPECT_EQ(statOf("w/doc.txt").st_mode & 07777, 0640u);
        EXPECT_EQ(statOf("w/doc.txt").st_uid, c.asNobody ? 65534u : ::geteuid());
        if (c.secondLink) {
            EXPECT_EQ(statOf("w/doc.txt").st_ino, inode);
            EXPECT_EQ(statOf("w/alias").st_ino, inode);
        }
        EXPECT_EQ(dir.read("w/doc.txt.BAK"), "old\n");
    }
}

TEST_F(FileEditorSaveTest, ADirectoryTheUserMayNotWriteGetsTheFileRewrittenInPlace) {
    // nobody's file in root's directory that nobody may not write.
    std::filesystem::create_directory(dir.path("closed"));
    dir.write("closed/f", "old\n");
    dir.write("closed/f.BAK", "older\n");
    ::chown(dir.path("closed/f").c_str(), 65534, 65534);
    ::chmod(dir.path("closed").c_str(), 0755);
    // Without root the chown above has no effect, and the save would not meet the situation
    // described.
    if (::geteuid() != 0) GTEST_SKIP() << "the file cannot be given to nobody";
    const ino_t inode = statOf("closed/f").st_ino;
    const std::string path = dir.path("closed/f");
    const int outcome = runInChild(
        [&] {
            HookLog child;
            auto ed = open(path);
            type(*ed, "new ");
            return (ed->save() ? 0 : 1) | (child.calls.empty() ? 0 : 2);
        },
        5, true);
    if (outcome == childNotRun) GTEST_SKIP() << "privileges could not be dropped";
    EXPECT_EQ(outcome, 0) << "1 not saved, 2 a message";
    EXPECT_EQ(dir.read("closed/f"), "new old\n");
    EXPECT_EQ(statOf("closed/f").st_ino, inode);
    EXPECT_EQ(statOf("closed/f").st_uid, 65534u);
    // No copy can be made in that directory, so the old backup stays.
    EXPECT_EQ(dir.read("closed/f.BAK"), "older\n");
    EXPECT_EQ(entries("closed"), (std::vector<std::string>{"f", "f.BAK"}));
}

// --- changes made by another program ----------------------------------------------

TEST_F(FileEditorSaveTest, AFileChangedByAnotherProgramIsOverwrittenOnlyWhenTheUserAgrees) {
    // What another program does to the file between loading and saving; asks tells whether the
    // save must then put the question.
    struct Change {
        const char* name;
        std::function<void(const TempDir&)> make;
        bool asks;
    };
    const std::vector<Change> changes = {
        {"append",
         [](const TempDir& t) { std::ofstream(t.path("doc.txt"), std::ios::app) << "theirs\n"; },
         true},
        {"replace by rename",
         [](const TempDir& t) {
             // The new text arrives under another name and takes the place of the file, so the
             // name leads to a different inode.
             t.write("other.tmp", "theirs\n");
             std::filesystem::rename(t.path("other.tmp"), t.path("doc.txt"));
         },
         true},
        {"touch",
         [](const TempDir& t) {
             // The access time becomes now, and the modification time 12345 seconds after the
             // epoch, far in the past. The text stays the same, so a check for a newer time or for
             // other text would miss this change.
             const timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
             ::utimensat(AT_FDCWD, t.path("doc.txt").c_str(), times, 0);
         },
         true},
        {"delete", [](const TempDir& t) { std::filesystem::remove(t.path("doc.txt")); }, false},
    };
    for (const Change& c : changes) {
        for (const uint16_t answer :
             {uint16_t(ui::cmdYes), uint16_t(ui::cmdNo), uint16_t(ui::cmdCancel)}) {
            SCOPED_TRACE(std::string(c.name) + ", answer " + std::to_string(answer));
            // A backup left by the round before would spoil the check below that a refused save
            // makes none.
            std::filesystem::remove(dir.path("doc.txt.BAK"));
            dir.write("doc.txt", "mine\n");
            log.calls.clear();
            log.answer = [answer](uint16_t, void*) { return answer; };
            auto ed = open(dir.path("doc.txt"));
            type(*ed, "edited ");
            // The order matters: the file is changed only after the editor has loaded it and so
            // knows its earlier state.
            c.make(dir);
            const std::string theirs = dir.exists("doc.txt") ? dir.read("doc.txt") : "";
            const bool saved = ed->save();
            if (!c.asks) {
                EXPECT_TRUE(log.calls.empty());
                EXPECT_TRUE(saved);
                // With the file deleted there is nothing of the other program's to overwrite, so
                // the save simply makes the file again.
                EXPECT_EQ(dir.read("doc.txt"), "edited mine\n");
                continue;
            }
            ASSERT_EQ(log.codes(), std::vector<uint16_t>{engine::dcAskChangedOnDisk});
            EXPECT_EQ(log.calls[0].name, dir.path("doc.txt"));
            if (answer == ui::cmdYes) {
                EXPECT_TRUE(saved);
                EXPECT_EQ(dir.read("doc.txt"), "edited mine\n");
                // The backup holds the version that is being overwritten. After the append that is
                // "mine" and "theirs", not merely the text the editor once loaded.
                EXPECT_EQ(dir.read("doc.txt.BAK"), theirs);
            } else {
                EXPECT_FALSE(saved);
                EXPECT_TRUE(ed->modified);
                EXPECT_EQ(dir.read("doc.txt"), theirs);
                EXPECT_FALSE(dir.exists("doc.txt.BAK"));
                EXPECT_EQ(entries(), std::vector<std::string>{"doc.txt"});
            }
        }
    }
}

TEST_F(FileEditorSaveTest, AFileMadeByAnotherProgramWhereNoneWasIsOverwrittenOnlyAfterYes) {
    for (const uint16_t answer : {uint16_t(ui::cmdNo), uint16_t(ui::cmdYes)}) {
        SCOPED_TRACE(answer);
        std::filesystem::remove(dir.path("new.txt"));
        log.calls.clear();
        log.answer = [answer](uint16_t, void*) { return answer; };
        auto ed = open("");
        ed->fileName = dir.path("new.txt");
        // Tells the editor that there was no file under this name. Only then can the save see that
        // one has appeared since; an editor that knows nothing about the name does not ask.
        ed->noteMissingFile();
        type(*ed, "mine\n");
        dir.write("new.txt", "theirs\n");
        EXPECT_EQ(ed->save(), answer == ui::cmdYes);
        EXPECT_EQ(log.codes(), std::vector<uint16_t>{engine::dcAskChangedOnDisk});
        EXPECT_EQ(dir.read("new.txt"), answer == ui::cmdYes ? "mine\n" : "theirs\n");
    }
    // Where the name stays free, the first save asks nothing.
    log.calls.clear();
    auto ed = open("");
    ed->fileName = dir.path("other.txt");
    ed->noteMissingFile();
    type(*ed, "x");
    EXPECT_TRUE(ed->save());
    // By now the file exists, but through the editor's own save. The second save must see it as
    // known and not as somebody else's.
    type(*ed, "y");
    EXPECT_TRUE(ed->save());
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(FileEditorSaveTest, NoQuestionAfterTheProgramsOwnSaves) {
    struct Case {
        const char* name;
        bool secondLink;
    };
    for (const Case& c : {Case{"by rename", false}, Case{"in place", true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path("w"));
        std::filesystem::create_directory(dir.path("w"));
        dir.write("w/doc.txt", "x");
        if (c.secondLink) ::link(dir.path("w/doc.txt").c_str(), dir.path("w/alias").c_str());
        auto ed = open(dir.path("w/doc.txt"));
        // A save by rename brings a new inode and a save in place a new time. The editor must take
        // note of the new state after each save, or the next round would ask about its own work.
        for (int i = 0; i < 3; ++i) {
            type(*ed, "y");
            ASSERT_TRUE(ed->save());
        }
        // Save As to another name and back to this one.
        auto fresh = open("");
        // The name is set without loading and without noteMissingFile, so this editor has no
        // earlier state to compare the file with.
        fresh->fileName = dir.path("w/doc.txt");
        type(*fresh, "z");
        EXPECT_TRUE(fresh->save()) << "an editor that never saw the file does not ask";
        EXPECT_TRUE(log.calls.empty());
    }
}

// --- long names and leftovers -----------------------------------------------------

TEST_F(FileEditorSaveTest, LongNamesKeepBackupsOfTheirOwn) {
    // 253 bytes: the name, but not the name and ".BAK", fits the host's
    // limit. The second one differs in its last byte only; the third is
    // UTF-8 to its end, so that the cut must fall between characters.
    std::string e2;
    // Two bytes each, 126 times, make 252 bytes; the plain letter added below makes 253.
    for (int i = 0; i < 126; ++i)
        e2 += "\xc3\xa9";
    // With ".BAK" the names would have 257 bytes, two more than the limit of 255. If they were
    // merely cut, the first two would get the same backup name, as they differ only in byte 253.
    const std::string names[] = {std::string(253, 'a'), std::string(252, 'a') + "b", e2 + "e"};
    for (const std::string& name : names) {
        dir.write(name, "old");
        auto ed = open(dir.path(name));
        ASSERT_TRUE(ed->valid);
        type(*ed, "new ");
        ASSERT_TRUE(ed->save());
        EXPECT_TRUE(log.calls.empty());
        EXPECT_EQ(dir.read(name), "new old");
    }
    std::vector<std::string> backups;
    // The size is checked first, since e.size() - 4 would wrap around for a shorter name.
    for (const std::string& e : entries())
        if (e.size() > 4 && e.compare(e.size() - 4, 4, ".BAK") == 0) backups.push_back(e);
    // Three backups for three files: had two names shared one backup, the later save would have
    // replaced the earlier one.
    ASSERT_EQ(backups.size(), 3u);
    for (const std::string& b : backups) {
        EXPECT_LE(b.size(), size_t{NAME_MAX});
        EXPECT_EQ(dir.read(b), "old");
        // A cut through the middle of a two-byte character would leave a name that is not valid
        // UTF-8.
        EXPECT_TRUE(host::isValidUtf8(b)) << b;
    }
    EXPECT_EQ(entries().size(), 6u);
}

TEST_F(FileEditorSaveTest, TemporariesOfEndedSavesAreRemovedOthersStay) {
    dir.write("doc.txt", "old");
    // A process that has ended, and one that runs (this one's parent).
    const pid_t ended = ::fork();
    // The child leaves with _exit, so it runs none of the exit handlers it inherited. Waiting for
    // it below matters as well: until then its process id would still be in use.
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string gone = ".doc.txt.tolmek-" + std::to_string(ended) + "-abcd1234";
    const std::string running = ".doc.txt.tolmek-" + std::to_string(::getppid()) + "-abcd1234";
    const std::string unrelated = ".doc.txt.tolmek-1-notmine";
    for (const std::string& n : {gone, running, unrelated})
        dir.write(n, "half");
    auto ed = open(dir.path("doc.txt"));
    type(*ed, "new ");
    ASSERT_TRUE(ed->save());
    auto names = entries();
    std::vector<std::string> expected{running, unrelated, "doc.txt", "doc.txt.BAK"};
    // The process ids vary from run to run, and with them the order of the names, so the expected
    // list is sorted here and not written down in order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

} // namespace

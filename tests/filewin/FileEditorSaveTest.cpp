// The file editor and the files it may touch: only regular files are loaded
// and written, a save keeps the last complete version on disk at every
// moment, a failure at any step leaves the file and its backup as they
// were, and the saved file keeps the old one's owner, group and mode.

#include "FilewinTestSupport.h"

#include "filewin/FileEditor.h"
#include "platform/host/FileFaults.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <iostream>

using namespace filewin;
using namespace filewintest;
using engine::editorOptions;

namespace {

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
            if (fd < 0 || path.size() >= sizeof addr.sun_path) return false;
            std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
            const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(fd);
            return bound;
        }
        return false;
    }
    mode_t typeOf(const std::string& name) const {
        struct stat st;
        return ::lstat(dir.path(name).c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }
    struct stat statOf(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(::lstat(dir.path(name).c_str(), &st), 0) << name;
        return st;
    }
};

const std::vector<std::string> nodeKinds = {"fifo", "socket", "device", "directory"};

// --- regular files only ------------------------------------------------------------

TEST_F(FileEditorSaveTest, OtherKindsOfFileLoadLikeAMissingFile) {
    for (const std::string& kind : nodeKinds) {
        SCOPED_TRACE(kind);
        if (!makeNode(kind, kind)) {
            std::cout << "no " << kind << " node here\n";
            continue;
        }
        ASSERT_EQ(::symlink(kind.c_str(), dir.path("link-to-" + kind).c_str()), 0);
        for (const std::string& name : {kind, "link-to-" + kind}) {
            log.calls.clear();
            // A child with a time limit: opening a FIFO or device must not
            // wait for anybody.
            const int outcome = runInChild(
                [&] {
                    HookLog child;
                    auto ed = open(dir.path(name));
                    const bool reported =
                        child.codes() == std::vector<uint16_t>{engine::dcReadFailed} &&
                        child.calls[0].name == dir.path(kind);
                    return (ed->valid ? 1 : 0) | (ed->length != 0 ? 2 : 0) | (reported ? 0 : 4);
                },
                5, false);
            EXPECT_EQ(outcome, 0) << name << ": 1 valid, 2 text, 4 not dcReadFailed, -2 blocked";
            EXPECT_EQ(typeOf(kind), statOf(kind).st_mode & S_IFMT);
        }
    }
}

TEST_F(FileEditorSaveTest, OtherKindsOfFileAreNeverRenamedReplacedOrWritten) {
    for (const std::string& kind : nodeKinds) {
        for (const bool keepBackup : {true, false}) {
            SCOPED_TRACE(kind + (keepBackup ? " with backups" : " without backups"));
            if (!makeNode(kind, kind)) {
                std::cout << "no " << kind << " node here\n";
                break;
            }
            if (kind == "directory") dir.write("directory/inside.txt", "kept");
            const mode_t nodeType = typeOf(kind);
            log.calls.clear();
            const int outcome = runInChild(
                [&] {
                    if (!keepBackup) editorOptions &= ~engine::optKeepBackup;
                    HookLog child;
                    auto ed = open("");
                    ed->fileName = dir.path(kind);
                    type(*ed, "text");
                    const bool saved = ed->save();
                    const bool reported =
                        child.codes() == std::vector<uint16_t>{engine::dcCreateFailed};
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
            std::filesystem::remove_all(dir.path(kind));
        }
    }
}

TEST_F(FileEditorSaveTest, SaveOnAFifoInADirectoryWithoutWriteAccessDoesNotBlock) {
    ASSERT_TRUE(makeNode("fifo", "pipe"));
    // Writable by the saver, so that opening it would wait for a reader.
    ::chmod(dir.path("pipe").c_str(), 0666);
    ::chmod(dir.path().c_str(), 0555);
    const std::string path = dir.path("pipe");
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
        std::filesystem::remove_all(dir.path("w"));
        std::filesystem::create_directory(dir.path("w"));
        dir.write("w/doc.txt", "previous\n");
        dir.write("w/doc.txt.BAK", "older\n");
        log.calls.clear();
        editorOptions = engine::initialEditorOptions;
        if (!c.keepBackup) editorOptions &= ~engine::optKeepBackup;
        auto ed = open(dir.path("w/doc.txt"));
        type(*ed, "edited ");
        const std::string text = filewintest::textOf(*ed);
        // Twice in a row: the second failure must not make things worse.
        for (int attempt = 0; attempt < 2; ++attempt) {
            c.arrange();
            EXPECT_FALSE(ed->save());
            host::FileFaults::reset();
        }
        EXPECT_EQ(log.codes(), (std::vector<uint16_t>{c.code, c.code}));
        EXPECT_EQ(log.calls[0].name, dir.path("w/doc.txt"));
        EXPECT_TRUE(ed->modified);
        EXPECT_EQ(filewintest::textOf(*ed), text);
        EXPECT_EQ(dir.read("w/doc.txt"), "previous\n");
        EXPECT_EQ(dir.read("w/doc.txt.BAK"), "older\n");
        EXPECT_EQ(entries("w"), (std::vector<std::string>{"doc.txt", "doc.txt.BAK"}));
    }
}

TEST_F(FileEditorSaveTest, AFailedBackupStepStillSavesAndKeepsTheOldBackup) {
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
             std::filesystem::remove(t.path("w/doc.txt.BAK"));
             std::filesystem::create_directory(t.path("w/doc.txt.BAK"));
         },
         {"doc.txt", "doc.txt.BAK"}},
        {"backup name taken by a FIFO",
         [](const TempDir& t) {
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
        c.arrange(dir);
        const mode_t backupType = typeOf("w/doc.txt.BAK");
        EXPECT_TRUE(ed->save());
        host::FileFaults::reset();
        EXPECT_FALSE(ed->modified);
        EXPECT_EQ(dir.read("w/doc.txt"), "edited previous\n");
        EXPECT_EQ(typeOf("w/doc.txt.BAK"), backupType);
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
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
            HookLog child;
            auto ed = open(path);
            type(*ed, std::string(3000, 'z'));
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
        ASSERT_EQ(::chmod(dir.path("f").c_str(), c.mode), 0);
        auto ed = open(dir.path("f"));
        type(*ed, "new ");
        ASSERT_TRUE(ed->save());
        const struct stat st = statOf("f");
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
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
    if (before.st_uid == 65534) GTEST_SKIP() << "the saver owned the file already";
    EXPECT_EQ(st.st_ino, before.st_ino);
    EXPECT_EQ(st.st_uid, before.st_uid);
    EXPECT_EQ(st.st_gid, before.st_gid);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(dir.read("open/f"), "new old\n");
    // The backup is a copy, the saver's own.
    EXPECT_EQ(dir.read("open/f.BAK"), "old\n");
    EXPECT_EQ(entries("open"), (std::vector<std::string>{"f", "f.BAK"}));
}

TEST_F(FileEditorSaveTest, NewFileGetsTheUmask) {
    const mode_t oldMask = ::umask(027);
    auto ed = open("");
    ed->fileName = dir.path("new.txt");
    type(*ed, "x");
    EXPECT_TRUE(ed->save());
    ::umask(oldMask);
    EXPECT_EQ(statOf("new.txt").st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"new.txt"});
}

// --- symbolic links ---------------------------------------------------------------------

TEST_F(FileEditorSaveTest, SaveThroughALinkWritesTheFileItPointsTo) {
    std::filesystem::create_directory(dir.path("real"));
    std::filesystem::create_directory(dir.path("links"));
    dir.write("real/target.txt", "old\n");
    ASSERT_EQ(::symlink("../real/target.txt", dir.path("links/link.txt").c_str()), 0);
    auto ed = open(dir.path("links/link.txt"));
    ASSERT_TRUE(ed->valid);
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
    EXPECT_EQ(dir.read("real/elsewhere.txt.BAK"), "elsewhere\n");
}

} // namespace

// Runs of fenrox that end with a run-time error: the message, the exit code
// and what the disk holds after the stop.

#include "../support/TempDir.h"
#include "FenroxProcess.h"
#include "ReferenceDetab.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A CR LF text with one tab: a completed run has to change it, and a run refused before the rename
// has to leave these bytes in lies.txt.
const std::string source = "eins\tzwei\r\ndrei\r\n";
// Both names are shown upper-cased although the file is lies.txt. The line end is included, so an
// expected tail that starts with "\n" stands for a blank line after this one.
const std::string headLine = "Bearbeite: LIES.TXT (Quelldatei umbenennen in: LIES.QUL)\n";

std::string repeatedLines(size_t count, const std::string& line) {
    std::string text;
    text.reserve(count * line.size());
    for (size_t i = 0; i < count; ++i)
        text += line;
    return text;
}

// Tells whether output ends with tail.
bool endsWith(const std::string& output, const std::string& tail) {
    // The size test must come first: the subtraction is unsigned, so for an output shorter than
    // tail it would wrap to a huge position and compare would throw.
    return output.size() >= tail.size() &&
           output.compare(output.size() - tail.size(), tail.size(), tail) == 0;
}

// One text at or just beyond a limit. A row states only the message; the exit code and the files
// left behind come from referenceDetab.
struct LimitCase {
    // Becomes part of the test name, so it has to be unique in the table and made of letters and
    // digits.
    const char* name;
    std::string source;
    const char* tail; // the output after the "Bearbeite:" line
};

class LineLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(LineLimit, stopsAsTheReferenceSaysAndLeavesTheStateReached) {
    const LimitCase& row = GetParam();
    TempDir dir;
    dir.write("lies.txt", row.source);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {"lies.txt"}, "", exitCode);
    // The reference works on the same bytes that were written to disk. Its errorNumber doubles as
    // the expected exit code, with 0 for a run that completes.
    DetabExpectation expected = referenceDetab(row.source);
    EXPECT_EQ(exitCode, expected.errorNumber);
    EXPECT_TRUE(endsWith(output, headLine + row.tail)) << output.substr(output.size() - 80);

    // The rename comes before the counting, so the backup holds the untouched source however the
    // run ends.
    EXPECT_EQ(dir.read("LIES.QUL"), row.source);
    // The new file does not exist until counting has succeeded. A stop while counting therefore
    // leaves the backup alone in the directory, and lies.txt is gone.
    if (expected.failsWhileCounting) {
        EXPECT_EQ(dir.names(), std::vector<std::string>{"LIES.QUL"});
    } else {
        // Also covers a stop while writing: newFile must then equal what had reached the disk
        // before the line that failed.
        EXPECT_EQ(dir.read("lies.txt"), expected.newFile);
    }
}

// The rows sit on both sides of two limits: 32767 lines (error 6) and 32750 characters in a line
// (error 15). An unterminated last line counts, so 32766 lines plus "z" still pass. Counting takes
// a tab as one character, writing as eight: 32742 + 8 = 32750 fits, while 32744 + 8 = 32752 passes
// the count at 32745 and fails only after "Bearbeitung..." has been shown.
INSTANTIATE_TEST_SUITE_P(
    Fenrox, LineLimit,
    testing::Values(
        LimitCase{"lines32767", repeatedLines(32767, "\tz\r\n"), "\nBearbeitung...\n\nFertig!\n"},
        LimitCase{"lines32767LastWithoutCrLf", repeatedLines(32766, "z\r\n") + "z",
                  "\nBearbeitung...\n\nFertig!\n"},
        LimitCase{"lines32768", repeatedLines(32768, "z\r\n"), "\nError 6 at pgm-ctr: 1230\n"},
        LimitCase{"lineOf32750", std::string(32750, 'x') + "\r\n", "\nBearbeitung...\n\nFertig!\n"},
        LimitCase{"lineOf32751", "kurz\r\n" + std::string(32751, 'x') + "\r\n",
                  "\nError 15 at pgm-ctr: 1240\n"},
        LimitCase{"lastLineOf32751WithoutCr", std::string(32751, 'x'),
                  "\nError 15 at pgm-ctr: 1240\n"},
        LimitCase{"tabsFillTheLimit", std::string(32742, 'x') + "\t\r\n",
                  "\nBearbeitung...\n\nFertig!\n"},
        LimitCase{"tabsGrowBeyondTheLimit",
                  "erste\tZeile\r\n" + std::string(32744, 'x') + "\t\r\nz",
                  "\nBearbeitung...\n\nError 15 at pgm-ctr: 1520\n"},
        LimitCase{"lfLines32767", repeatedLines(32767, "\tz\n"), "\nBearbeitung...\n\nFertig!\n"},
        LimitCase{"lfLines32768", repeatedLines(32768, "z\n"), "\nError 6 at pgm-ctr: 1230\n"},
        LimitCase{"lfLineOf32751", "kurz\n" + std::string(32751, 'x') + "\n",
                  "\nError 15 at pgm-ctr: 1240\n"},
        LimitCase{"lfTabsGrowBeyondTheLimit", "erste\tZeile\n" + std::string(32744, 'x') + "\t\nz",
                  "\nBearbeitung...\n\nError 15 at pgm-ctr: 1520\n"},
        // A CR behind the line that would stop the run as an LF text, and
        // beyond the block read with that line, makes it a CR text, and only
        // the limits of that text count: its first line holds all the LFs.
        LimitCase{"crLongAfterTheLine32768", repeatedLines(32768 + 40000, "z\n") + "\r",
                  "\nError 15 at pgm-ctr: 1240\n"}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// Checks that a run that failed before the rename left the directory as it was.
void expectUnchanged(const TempDir& dir, const std::vector<std::string>& names) {
    // The comparison includes the order, so names must be listed as dir.names() returns them,
    // upper case before lower case.
    EXPECT_EQ(dir.names(), names);
    // Holds only for tests that wrote the shared source text to lies.txt.
    EXPECT_EQ(dir.read("lies.txt"), source);
}

// Entries that are not regular files. A file delete can remove the link and the FIFO but neither
// directory, whether empty or full.
enum class EntryKind { Directory, FullDirectory, DanglingLink, Fifo };

// One entry in the way of the backup, the answer typed to the question, and the end of the run
// that follows.
struct OldBackupCase {
    const char* name;
    EntryKind kind;
    const char* entryName; // upper-cased, the backup name of lies.txt
    // Sent with a line end added; an empty string is a bare ENTER, which counts as no.
    const char* answer;
    // Also selects the checks: 0 expects a finished conversion, any other value an unchanged
    // directory.
    int exitCode;
    const char* tail; // the output after the question and its answer
};

class OldBackupOfAnyKind : public testing::TestWithParam<OldBackupCase> {};

// Whatever kind of entry holds the backup name, the question comes before
// anything is changed, and J deletes only what a file delete can.
TEST_P(OldBackupOfAnyKind, isAskedAboutBeforeTheRename) {
    const OldBackupCase& row = GetParam();
    TempDir dir;
    dir.write("lies.txt", source);
    std::string entry = dir.path(row.entryName);
    switch (row.kind) {
    case EntryKind::Directory:
        // A failed setup has to end the test here, because without the entry fenrox would have
        // nothing to ask about.
        ASSERT_EQ(mkdir(entry.c_str(), 0755), 0);
        break;
    case EntryKind::FullDirectory:
        ASSERT_EQ(mkdir(entry.c_str(), 0755), 0);
        dir.write(std::string(row.entryName) + "/inhalt", "x");
        break;
    case EntryKind::DanglingLink:
        // The target does not exist, so a check that follows links would report the backup name as
        // free.
        ASSERT_EQ(symlink("nirgends", entry.c_str()), 0);
        break;
    case EntryKind::Fifo:
        ASSERT_EQ(mkfifo(entry.c_str(), 0644), 0);
        break;
    }
    int exitCode = -1;
    std::string output =
        runFenrox(dir.path(), {"lies.txt"}, std::string(row.answer) + "\n", exitCode);
    EXPECT_EQ(exitCode, row.exitCode);
    // The literal is split after \x9c because a hex escape takes in as many hex digits as follow,
    // and "be" would be read as part of it. The answer appears again because fenrox echoes piped
    // input.
    const std::string question = "\nDatei mit Endung *.QUL schon vorhanden. \xc3\x9c"
                                 "berschreiben (J/N)? " +
                                 std::string(row.answer) + "\n";
    EXPECT_TRUE(endsWith(output, headLine + question + row.tail)) << output;
    struct stat info;
    if (row.exitCode == 0) {
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"LIES.QUL", "lies.txt"}));
        // Reading a FIFO left in place would wait for ever.
        ASSERT_EQ(lstat(dir.path("LIES.QUL").c_str(), &info), 0);
        // Shows that the link or FIFO was replaced by the renamed source and not written through.
        ASSERT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(dir.read("LIES.QUL"), source);
        EXPECT_EQ(dir.read("lies.txt"), "eins        zwei\r\ndrei\r\n");
    } else {
        expectUnchanged(dir, {row.entryName, "lies.txt"});
        // lstat looks at the entry itself; stat would fail on the dangling link even though it is
        // still there.
        EXPECT_EQ(lstat(entry.c_str(), &info), 0);
    }
}

// Error 75 at 1020 is the failed delete of the old entry after a yes. The differing spellings of
// the entry name show that it is looked up without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Fenrox, OldBackupOfAnyKind,
    testing::Values(OldBackupCase{"directoryKeptOnN", EntryKind::Directory, "LIES.QUL", "n", 1,
                                  "\nAbgebrochen!\n"},
                    OldBackupCase{"directorySpeltOtherwise", EntryKind::Directory, "lies.QUL", "n",
                                  1, "\nAbgebrochen!\n"},
                    OldBackupCase{"directoryIsNoFileToDelete", EntryKind::Directory, "LIES.QUL",
                                  "j", 75, "\nError 75 at pgm-ctr: 1020\n"},
                    OldBackupCase{"fullDirectoryIsNoFileToDelete", EntryKind::FullDirectory,
                                  "Lies.qul", "J", 75, "\nError 75 at pgm-ctr: 1020\n"},
                    OldBackupCase{"danglingLinkKeptOnN", EntryKind::DanglingLink, "LIES.QUL", "", 1,
                                  "\nAbgebrochen!\n"},
                    OldBackupCase{"danglingLinkDeletedOnJ", EntryKind::DanglingLink, "lies.qul",
                                  "j", 0, "\nBearbeitung...\n\nFertig!\n"},
                    OldBackupCase{"fifoDeletedOnJ", EntryKind::Fifo, "LIES.QUL", "J", 0,
                                  "\nBearbeitung...\n\nFertig!\n"}),
    [](const testing::TestParamInfo<OldBackupCase>& info) { return info.param.name; });

// Linux lets a file be removed if its directory is writable, whatever the mode of the file. A
// plain unlink would thus succeed here, but fenrox must refuse with error 75 and keep both files.
TEST(FenroxError, readOnlyBackupIsNotDeleted) {
    TempDir dir;
    dir.write("lies.txt", source);
    dir.write("LIES.QUL", "alt");
    chmod(dir.path("LIES.QUL").c_str(), 0444);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {"lies.txt"}, "J\n", exitCode);
    EXPECT_EQ(exitCode, 75);
    EXPECT_TRUE(endsWith(output, "(J/N)? J\n\nError 75 at pgm-ctr: 1020\n")) << output;
    expectUnchanged(dir, {"LIES.QUL", "lies.txt"});
    EXPECT_EQ(dir.read("LIES.QUL"), "alt");
}

// Makes a directory refuse every change: the immutable flag for root (who
// ignores permission bits), no write permission for everybody else.
bool lockDirectory(const std::string& path, bool lock) {
    // Mode 0555 keeps read and search permission, so fenrox can still find the source and gets as
    // far as the change that is refused.
    if (geteuid() != 0) return chmod(path.c_str(), lock ? 0555 : 0755) == 0;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first so that setting or clearing the immutable bit keeps the
    // others. Either ioctl can fail, for lack of support in the file system or of the capability;
    // the caller then skips the test.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = lock ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

TEST(FenroxError, directoryThatRefusesChangesStopsBeforeAnyChange) {
    for (bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "old backup to delete" : "rename");
        TempDir dir;
        dir.write("lies.txt", source);
        if (withBackup) dir.write("LIES.QUL", "alt");
        if (!lockDirectory(dir.path(), true))
            GTEST_SKIP() << "cannot make a directory refuse changes here";
        int exitCode = -1;
        std::string output = runFenrox(dir.path(), {"lies.txt"}, "j\n", exitCode);
        // Unlocked before the checks, as nothing in an immutable directory can be removed, even by
        // root.
        lockDirectory(dir.path(), false);
        EXPECT_EQ(exitCode, 75);
        // With an old backup the first change is its deletion, which fails at 1020. Without one no
        // question is asked, the "j" stays unread and the rename fails at 1100.
        EXPECT_TRUE(endsWith(output, withBackup ? "(J/N)? j\n\nError 75 at pgm-ctr: 1020\n"
                                                : headLine + "\nError 75 at pgm-ctr: 1100\n"))
            << output;
        if (withBackup)
            expectUnchanged(dir, {"LIES.QUL", "lies.txt"});
        else
            expectUnchanged(dir, {"lies.txt"});
    }
}

// A small tmpfs mounted over a directory of the test, unmounted at the end.
class TmpfsMount {
public:
    // The directory must exist already. Mounting needs privileges, so a failure is only recorded,
    // and the caller has to ask isMounted() before relying on the mount.
    TmpfsMount(const std::string& path, const char* options) : path_(path) {
        mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
    }
    ~TmpfsMount() {
        // MNT_DETACH takes the mount out of the tree at once, even if something still uses it.
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    bool isMounted() const { return mounted_; }
    bool makeReadOnly() {
        // A remount keeps the files already there. It fails while a file is open for writing, so
        // writers must have closed theirs.
        return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string path_;
    bool mounted_ = false;
};

TEST(FenroxError, readOnlyFileSystemStopsAtTheRename) {
    TempDir dir;
    // Declared after dir so that it is destroyed first: the tmpfs is gone before TempDir ends.
    TmpfsMount fs(dir.path(), "size=1m");
    if (!fs.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    dir.write("lies.txt", source);
    ASSERT_TRUE(fs.makeReadOnly());
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {"lies.txt"}, "", exitCode);
    // A read-only file system gives error 70, not the 75 of a directory that refuses changes.
    EXPECT_EQ(exitCode, 70);
    EXPECT_TRUE(endsWith(output, headLine + "\nError 70 at pgm-ctr: 1100\n")) << output;
    expectUnchanged(dir, {"lies.txt"});
}

TEST(FenroxError, fullFileSystemStopsWhileWritingAndKeepsTheBackup) {
    TempDir dir;
    // The source takes 3000 * 8 = 24000 bytes and stays on the disk as the backup. The new file
    // would need 3000 * 43 = 129000 bytes, so 64 KB run out while it is being written.
    TmpfsMount fs(dir.path(), "size=64k");
    if (!fs.isMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    // About 20 KB that grow to about 120 KB.
    std::string full = repeatedLines(3000, "\t\t\t\t\tx\r\n");
    dir.write("lies.txt", full);
    // Makes sure the source itself fitted, so that the later error can only concern the new file.
    ASSERT_EQ(dir.read("lies.txt"), full);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {"lies.txt"}, "", exitCode);
    EXPECT_EQ(exitCode, 61);
    EXPECT_TRUE(endsWith(output, "Bearbeitung...\n\nError 61 at pgm-ctr: 1530\n")) << output;
    EXPECT_EQ(dir.read("LIES.QUL"), full);
    ASSERT_TRUE(dir.exists("lies.txt"));
    const std::string partial = dir.read("lies.txt");
    std::string complete = referenceDetab(full).newFile;
    EXPECT_LT(partial.size(), complete.size());
    // The part written must be a plain prefix of the full result, with nothing missing or garbled
    // before the stop.
    EXPECT_EQ(partial, complete.substr(0, partial.size()));
}

} // namespace

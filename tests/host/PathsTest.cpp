/*
 * Checks how path names are expanded, split, given a suffix, matched against wildcards and listed.
 * Tests that need the file system build real files and links in a fresh directory, which becomes
 * the working directory so that relative names resolve there; the rest work on strings alone. A
 * failing host function leaves its error code for ioResult(), so a test reads the code straight
 * after the call. The working directory belongs to the whole process, so these directory tests
 * can't share a process in parallel threads.
 */
#include "platform/host/Paths.h"
#include "platform/host/IoResult.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

using namespace host;

namespace {

// Runs each test inside a fresh directory and goes back afterwards.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char old[PATH_MAX];
        ASSERT_NE(::getcwd(old, sizeof old), nullptr);
        oldCwd = old;
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        // Reading the code also clears it, so an error left by earlier code can't show up as this
        // test's own.
        ioResult();
    }
    void TearDown() override {
        EXPECT_EQ(::chdir(oldCwd.c_str()), 0);
        ioResult();
    }

    TempDir dir;
    std::string oldCwd;
};

struct ExpandCase {
    const char* name;
    std::string input;
    std::string expected; // "@" stands for the test directory
};

// Replaced text is not scanned again, so a base that holds '@' itself comes through unchanged.
// With base /tmp/t, "@//dir" becomes /tmp/t//dir.
std::string substituteBase(const std::string& pattern, const std::string& base) {
    std::string out;
    for (char c : pattern) {
        if (c == '@')
            out += base;
        else
            out += c;
    }
    return out;
}

// The expected results start with dir.path() as it stands, so that path must hold no links itself,
// or resolving them would give another prefix.
TEST_F(PathsTest, ExpandPath) {
    const std::string& base = dir.path();
    ::mkdir("dir", 0755);
    ::mkdir("dir/sub", 0755);
    dir.write("dir/file.txt", "x");
    ASSERT_EQ(::symlink("dir/file.txt", "link.txt"), 0);
    // subLink/../f tells two readings of '..' apart: following the link gives dir/sub, then dir,
    // then dir/f, while dropping names as text would give f in the test directory.
    ASSERT_EQ(::symlink("dir/sub", "subLink"), 0);
    ASSERT_EQ(::symlink("missing.txt", "dangling"), 0);
    ASSERT_EQ(::symlink((base + "/dir/file.txt").c_str(), "absLink"), 0);
    ASSERT_EQ(::symlink("link.txt", "chain"), 0);
    const std::string longName(200, 'L');

    const ExpandCase cases[] = {
        {"relative name", "a.txt", "@/a.txt"},
        {"dot", "./a.txt", "@/a.txt"},
        {"dot-dot over a missing directory", "x/../y", "@/y"},
        {"dot-dot over an existing directory", "dir/../a", "@/a"},
        {"trailing slash", "dir/", "@/dir"},
        {"root", "/", "/"},
        {"above the root", "/../..", "/"},
        {"repeated slashes", "@//dir///file.txt", "@/dir/file.txt"},
        {"link to a file", "link.txt", "@/dir/file.txt"},
        {"absolute link", "absLink", "@/dir/file.txt"},
        {"chain of links", "chain", "@/dir/file.txt"},
        {"dot-dot after a linked directory", "subLink/../f", "@/dir/f"},
        {"dangling link names its target", "dangling", "@/missing.txt"},
        {"back out of a missing directory into a link", "nope/../link.txt", "@/dir/file.txt"},
        {"case is kept", "MiXeD.TxT", "@/MiXeD.TxT"},
        {"long name is not cut", longName + "/" + longName + ".txt",
         "@/" + longName + "/" + longName + ".txt"},
        {"empty name", "", "@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expandPath(substituteBase(c.input, base)), substituteBase(c.expected, base));
    }
    EXPECT_EQ(ioResult(), 0) << "expansion leaves no pending error";
}

TEST_F(PathsTest, ExpandPathSurvivesALoopOfLinks) {
    ASSERT_EQ(::symlink("loopB", "loopA"), 0);
    ASSERT_EQ(::symlink("loopA", "loopB"), 0);
    std::string result = expandPath("loopA/x");
    // What a loop expands to is left open, beyond being a path below the test directory. rfind
    // with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(result.rfind(dir.path() + "/", 0), 0u) << result;
}

struct SplitCase {
    const char* name;
    const char* path;
    const char* dir;
    const char* base;
    const char* ext;
    const char* backup;
};

// In each row dir, base and ext joined give the path again, and dir keeps its slash. The extension
// starts at the first dot after the name's first character, so a.b.c gives a and .b.c, while
// .profile has none; '..' is a name without an extension.
TEST(PathSplitTest, SplitAndBackupName) {
    const SplitCase cases[] = {
        {"plain", "/docs/letter.txt", "/docs/", "letter", ".txt", "/docs/letter.txt.BAK"},
        {"no extension", "/docs/notes", "/docs/", "notes", "", "/docs/notes.BAK"},
        {"dotfile", ".profile", "", ".profile", "", ".profile.BAK"},
        {"dotfile with extension", "/h/.config.old", "/h/", ".config", ".old",
         "/h/.config.old.BAK"},
        {"several dots", "a.b.c", "", "a", ".b.c", "a.b.c.BAK"},
        {"dot in the directory", "/x.d/file", "/x.d/", "file", "", "/x.d/file.BAK"},
        {"trailing dot", "name.", "", "name", ".", "name..BAK"},
        {"already a backup", "/d/x.BAK", "/d/", "x", ".BAK", "/d/x.BAK.BAK"},
        {"foo.c and foo.h differ", "/d/foo.h", "/d/", "foo", ".h", "/d/foo.h.BAK"},
        {"long name kept", "/d/averyverylongname.text", "/d/", "averyverylongname", ".text",
         "/d/averyverylongname.text.BAK"},
        {"root", "/", "/", "", "", "/.BAK"},
        {"trailing slash", "dir/", "dir/", "", "", "dir/.BAK"},
        {"dot-dot", "/a/..", "/a/", "..", "", "/a/...BAK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathParts parts = splitPath(c.path);
        EXPECT_EQ(parts.dir, c.dir);
        EXPECT_EQ(parts.base, c.base);
        EXPECT_EQ(parts.ext, c.ext);
        EXPECT_EQ(backupName(c.path), c.backup);
    }
}

TEST(Paths, NamesTooLongForASuffixAreCutWithAChecksum) {
    // 251 bytes and the 4 of .BAK make 255, which is NAME_MAX, so this is the longest name that
    // takes the suffix whole.
    const std::string fits(251, 'a');
    EXPECT_EQ(backupName("/d/" + fits), "/d/" + fits + ".BAK");
    // 252 to 255 bytes: cut, checksum, suffix, within the limit.
    std::vector<std::string> seen;
    // The eight names begin alike, and the part that is kept is the same run of 'a' in each, so
    // just the checksum can tell their backups apart.
    for (size_t n : {252u, 253u, 254u, 255u}) {
        for (char last : {'a', 'b'}) {
            const std::string name = std::string(n - 1, 'a') + last;
            const std::string b = backupName("/d/" + name);
            ASSERT_EQ(b.compare(0, 3, "/d/"), 0);
            EXPECT_EQ(b.size() - 3, size_t{NAME_MAX}) << b;
            EXPECT_EQ(b.compare(b.size() - 4, 4, ".BAK"), 0);
            // From the end: 4 bytes of .BAK, 8 of checksum, then the '~', 13 back. That leaves 255
            // - 13 = 242 bytes of the name.
            EXPECT_EQ(b[b.size() - 13], '~');
            EXPECT_EQ(std::count(seen.begin(), seen.end(), b), 0) << "two names share " << b;
            seen.push_back(b);
            // The same name gives the same backup every time.
            EXPECT_EQ(backupName("/d/" + name), b);
        }
    }
    // The cut falls between characters: no UTF-8 sequence is split.
    std::string wide;
    // 84 * 3 = 252 bytes, one too many for a 4-byte suffix. At most 242 can be kept, which is 80
    // euro signs and 2 bytes over, so the cut has to move back to a multiple of 3.
    for (int i = 0; i < 84; ++i)
        wide += "\xe2\x82\xac"; // the euro sign, 3 bytes
    const std::string fitted = fitName(wide, 4);
    EXPECT_LE(fitted.size() + 4, size_t{NAME_MAX});
    const std::string kept = fitted.substr(0, fitted.size() - 9);
    EXPECT_EQ(kept.size() % 3, 0u);
    EXPECT_EQ(wide.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(withSuffix("x", ".SAV"), "x.SAV");
}

struct WildcardCase {
    const char* name;
    const char* pattern;
    const char* text;
    bool matches;
};

// A trailing .* also matches a name without a dot, so x*.* takes xy, but the dot in *.txt is
// literal. *.c on x.tar.c has to give up the first dot, which is followed by t, and try the next.
TEST(WildcardTest, MatchesAsOnDos) {
    const WildcardCase cases[] = {
        {"star-dot-star, name without dot", "*.*", "README", true},
        {"star-dot-star, name with dot", "*.*", "a.txt", true},
        {"star-dot-star, hidden name", "*.*", ".profile", true},
        {"star", "*", "any.thing", true},
        {"extension", "*.txt", "a.txt", true},
        {"extension needs its dot", "*.txt", "atxt", false},
        {"letter case counts", "*.txt", "a.TXT", false},
        {"star over several dots", "*.c", "x.tar.c", true},
        {"prefix with star-dot-star", "x*.*", "xy", true},
        {"prefix with star-dot-star, wrong start", "x*.*", "yx", false},
        {"question mark is one character", "a?c", "abc", true},
        {"question mark is not zero", "a?c", "ac", false},
        {"question mark is not two", "a?c", "abbc", false},
        {"question mark matches a dot", "a?c", "a.c", true},
        {"question marks for the extension", "*.??", "a.cc", true},
        {"question marks, too short", "*.??", "a.c", false},
        {"stars backtrack", "a*b*c", "aXbYbZc", true},
        {"stars backtrack, no end", "a*b*c", "aXbYbZ", false},
        {"empty pattern", "", "", true},
        {"empty pattern, a name", "", "a", false},
        {"literal", "makefile", "makefile", true},
        {"literal, other name", "makefile", "makefile2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matchWildcard(c.pattern, c.text), c.matches);
    }
}

TEST_F(PathsTest, ListDirectorySortsAndHides) {
    for (const char* name : {"b.txt", "a.txt", "B", ".hidden", "dir2/x"}) {
        if (std::string(name) == "dir2/x") ::mkdir("dir2", 0755);
        dir.write(name, "x");
    }
    ::mkdir("dir1", 0755);
    ::mkdir(".hiddenDir", 0755);
    ASSERT_EQ(::symlink("dir1", "linkToDir"), 0);
    ASSERT_EQ(::symlink("a.txt", "linkToFile"), 0);
    ASSERT_EQ(::symlink("gone", "dangling"), 0);
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);

    std::vector<std::string> files{"stale"}, subdirs{"stale"};
    ASSERT_TRUE(listDirectory(dir.path(), files, subdirs));
    // Order is by byte value, so B (0x42) comes before a.txt (0x61). Links are sorted by what they
    // lead to; the dangling one and the fifo are neither file nor directory and appear in neither
    // list.
    EXPECT_EQ(files, (std::vector<std::string>{"B", "a.txt", "b.txt", "linkToFile"}));
    EXPECT_EQ(subdirs, (std::vector<std::string>{"dir1", "dir2", "linkToDir"}));

    EXPECT_FALSE(listDirectory(dir.path("missing"), files, subdirs));
    EXPECT_EQ(ioResult(), ENOENT);
    // Both vectors still held the first listing, so this shows that a failed call empties them
    // too.
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(subdirs.empty());
    EXPECT_FALSE(listDirectory(dir.path("a.txt"), files, subdirs));
    EXPECT_EQ(ioResult(), ENOTDIR);
}

TEST_F(PathsTest, ChangeDirectory) {
    ::mkdir("inner", 0755);
    EXPECT_EQ(currentDirectory(), dir.path());
    EXPECT_TRUE(changeDirectory("inner"));
    EXPECT_EQ(currentDirectory(), dir.path("inner"));
    EXPECT_EQ(expandPath("../f"), dir.path("f"));

    EXPECT_FALSE(changeDirectory("no-such-dir"));
    EXPECT_EQ(ioResult(), ENOENT);
    EXPECT_EQ(currentDirectory(), dir.path("inner"));
    // The code was handed over by the read above, and asking for the current directory adds none.
    EXPECT_EQ(ioResult(), 0);
}

} // namespace

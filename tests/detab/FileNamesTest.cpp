/*
 * Pins down how a source name becomes a backup name, how typed names are trimmed and judged plain,
 * and how a directory search picks a file. The name checks are pure string comparisons. The search
 * test fills a temporary directory and goes through findIn, which passes both the exact and the
 * upper-cased name to findRegularFile.
 */
#include "FileNames.h"
#include "../support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FileNames, backupNameTable) {
    struct Row {
        const char* source;
        const char* backup;
    };
    // The name is cut at the first dot that follows any leading dots: "A.B.C" gives "A.QUL",
    // "..A.B" gives "..A.QUL". "ALT.QUL" maps to itself.
    const Row rows[] = {
        {"LIES.TXT", "LIES.QUL"},
        {"README", "README.QUL"},
        {"A.B.C", "A.QUL"},
        {"X.", "X.QUL"},
        {".PROFILE", ".PROFILE.QUL"},
        {"..A.B", "..A.QUL"},
        {"ALT.QUL", "ALT.QUL"},
        {"", ".QUL"},
        {"\xc3\x9c"
         "BER.TXT",
         "\xc3\x9c"
         "BER.QUL"},
        {"ZWEI WORTE", "ZWEI WORTE.QUL"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(backupNameFor(row.source, Charset::Utf8), row.backup) << row.source;
}

TEST(FileNames, usableNameCutsToTheHostLimitAndDropsTrailingSpaces) {
    EXPECT_EQ(usableName("lies.txt   ", Charset::Utf8), "lies.txt");
    // Only spaces at the end go; the tab stops the trimming.
    EXPECT_EQ(usableName(" lies.txt \t ", Charset::Utf8), " lies.txt \t");
    EXPECT_EQ(usableName("   ", Charset::Utf8), "");
    EXPECT_EQ(usableName(std::string(300, 'a'), Charset::Utf8), std::string(255, 'a'));
    // The two-byte character would end at byte 256, so it is dropped whole, not split.
    EXPECT_EQ(usableName(std::string(254, 'a') + "\xc3\xa4", Charset::Utf8), std::string(254, 'a'));
    // Cutting to 255 bytes leaves a trailing space, which then goes too: the cut comes before the
    // trimming.
    EXPECT_EQ(usableName(std::string(254, 'a') + " b", Charset::Utf8), std::string(254, 'a'));
}

TEST(FileNames, plainNames) {
    EXPECT_TRUE(isPlainName("lies.txt"));
    EXPECT_TRUE(isPlainName("C:LIES.TXT"));
    EXPECT_FALSE(isPlainName(""));
    EXPECT_FALSE(isPlainName("text/lies.txt"));
    EXPECT_FALSE(isPlainName("*.txt"));
    EXPECT_FALSE(isPlainName("lies.tx?"));
}

// Runs the search inside dir.
std::optional<std::string> findIn(const TempDir& dir, const std::string& exact) {
    char old[4096];
    if (!getcwd(old, sizeof old) || chdir(dir.path().c_str()) != 0) return std::nullopt;
    std::optional<std::string> found =
        findRegularFile(exact, upperCase(exact, Charset::Utf8), Charset::Utf8);
    // The working directory belongs to the whole process, so it is restored before returning.
    if (chdir(old) != 0) return std::nullopt;
    return found;
}

TEST(FileNames, searchFindsRegularFilesWithoutRegardToCase) {
    TempDir dir;
    dir.write("Brief.txt", "");
    dir.write("zwei.txt", "");
    dir.write("ZWEI.TXT", "");
    dir.write("drei.TXT", "");
    dir.write("DREI.txt", "");
    dir.write(".versteckt", "");
    mkdir(dir.path("ordner").c_str(), 0755);
    ASSERT_EQ(symlink("Brief.txt", dir.path("verweis").c_str()), 0);

    EXPECT_EQ(findIn(dir, "BRIEF.TXT"), "Brief.txt");
    EXPECT_EQ(findIn(dir, "brief.txt"), "Brief.txt");
    // An exact spelling wins even though "ZWEI.TXT" sorts first.
    EXPECT_EQ(findIn(dir, "zwei.txt"), "zwei.txt");
    EXPECT_EQ(findIn(dir, "ZWEI.TXT"), "ZWEI.TXT");
    EXPECT_EQ(findIn(dir, "Drei.txt"), "DREI.txt"); // no exact match: the first in byte order
    EXPECT_EQ(findIn(dir, ".VERSTECKT"), ".versteckt");
    // A link to a regular file counts, and the result is the link's own name.
    EXPECT_EQ(findIn(dir, "verweis"), "verweis");
    EXPECT_EQ(findIn(dir, "ordner"), std::nullopt);
    EXPECT_EQ(findIn(dir, "fehlt"), std::nullopt);
    EXPECT_EQ(findIn(dir, "*.txt"), std::nullopt);
    EXPECT_EQ(findIn(dir, "brief.tx?"), std::nullopt);
    EXPECT_EQ(findIn(dir, "./Brief.txt"), std::nullopt);
}

} // namespace

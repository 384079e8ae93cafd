// The change-directory dialog: the tree it shows, changing the process's
// working directory, and refusing directories that cannot be entered.

#include "DialogTestSupport.h"
#include "TempTree.h"

#include "platform/host/IoResult.h"
#include "platform/host/Paths.h"
#include "platform/ui/ChDirDialog.h"
#include "platform/ui/Commands.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/ListBox.h"

#include <unistd.h>

#include <vector>

using namespace ui;
using namespace uitest;

namespace {

using Strings = std::vector<std::string>;

struct ChDirDialogs : DialogFixture {
    TempTree tree;
    std::string saved;

    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(tree.ok());
        saved = host::currentDirectory();
        tree.dir("sub");
        tree.dir("sub/deep1");
        tree.dir("sub/deep2");
        tree.dir("sub/.hidden");
        tree.file("a.txt");
        ASSERT_TRUE(host::changeDirectory(tree.root()));
    }
    void TearDown() override {
        host::changeDirectory(saved);
        host::ioResult();
    }
    uint16_t run() { return executeDialog(new ChDirDialog(cdNormal, 101), nullptr); }
};

TEST_F(ChDirDialogs, TreeRunsFromTheRootToTheDirectoryAndItsSubdirectories) {
    auto* d = new ChDirDialog(cdNormal, 101);
    ASSERT_TRUE(d->showDirectory(tree.path("sub")));
    // One row per level of the path, then the subdirectories one level in.
    Strings parts;
    std::string p = tree.path("sub");
    for (size_t i = 1; i < p.size();) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        parts.push_back(p.substr(i, j - i));
        i = j + 1;
    }
    Strings rows{"/"}, paths{"/"};
    for (size_t k = 0; k < parts.size(); ++k) {
        rows.push_back(std::string(2 * k, ' ') + "\xC0\xC4" + parts[k]);
        paths.push_back(paths.back() == "/" ? "/" + parts[k] : paths.back() + "/" + parts[k]);
    }
    std::string indent(2 * parts.size(), ' ');
    rows.push_back(indent + "\xC3\xC4" + "deep1");
    rows.push_back(indent + "\xC0\xC4" + "deep2");
    paths.push_back(tree.path("sub/deep1"));
    paths.push_back(tree.path("sub/deep2"));
    EXPECT_EQ(d->dirList()->items(), rows);
    EXPECT_EQ(d->treePaths(), paths);
    EXPECT_EQ(d->dirList()->focused(), static_cast<int>(parts.size()));
    EXPECT_EQ(d->dirLine()->text(), tree.path("sub"));
    EXPECT_FALSE(d->showDirectory(tree.path("a.txt")));
    EXPECT_EQ(d->directory(), tree.path("sub"));
    EXPECT_EQ(host::ioResult(), 0);
    View::destroy(d);
}

TEST_F(ChDirDialogs, ConfirmingChangesTheWorkingDirectory) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        std::string typed;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a name typed relative to the directory shown", {}, "sub", tree.path("sub")},
        {"an absolute path", {}, tree.path("sub/deep2"), tree.path("sub/deep2")},
        // The tree focuses the current directory; Down reaches "sub".
        {"a directory chosen in the tree", {kbTab, kbDown}, "", tree.path("sub")},
        {"Chdir shows a directory's tree, then its first subdirectory is chosen",
         {altLetterCode('C'), kbTab, kbDown},
         "sub",
         tree.path("sub/deep1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(host::changeDirectory(tree.root()));
        if (!c.typed.empty()) type(c.typed);
        for (uint16_t k : c.keys)
            key(k);
        key(kbEnter);
        ASSERT_EQ(run(), cmdOk);
        EXPECT_EQ(host::currentDirectory(), c.expected);
    }
}

TEST_F(ChDirDialogs, CancelChangesNothing) {
    type("sub");
    key(altLetterCode('C')); // Chdir: shows sub, changes nothing yet
    key(kbEsc);
    pushSentinel();
    EXPECT_EQ(run(), cmdCancel);
    EXPECT_TRUE(onlySentinelLeft());
    EXPECT_EQ(host::currentDirectory(), tree.root());
}

TEST_F(ChDirDialogs, DirectoryThatCannotBeEnteredIsReportedAndTheDialogStays) {
    // Permission bits do not stop root, so the refused targets are a file
    // and a directory that no longer exists.
    tree.dir("gone");
    ::rmdir(tree.path("gone").c_str());
    struct Case {
        const char* name;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"a file", tree.path("a.txt")},
        {"a deleted directory", tree.path("gone")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.pictures.clear();
        type(c.target);
        key(kbEnter); // refused: a message box
        key(kbEnter); // closes the message box
        key(kbEsc);   // the dialog was still open
        pushSentinel();
        EXPECT_EQ(run(), cmdCancel);
        EXPECT_TRUE(onlySentinelLeft());
        EXPECT_EQ(host::currentDirectory(), tree.root());
        // The centred message box's text starts at screen (23, 10).
        EXPECT_TRUE(screen.everShowed(23, 10, "Cannot change to directory"));
        EXPECT_EQ(host::ioResult(), 0);
    }
}

TEST_F(ChDirDialogs, RevertGoesBackToTheStartingDirectory) {
    auto* d = new ChDirDialog(cdNormal, 101);
    type("sub");
    key(altLetterCode('C'));
    program.desktop()->execView(d);
    EXPECT_EQ(d->directory(), tree.path("sub"));
    key(altLetterCode('R'));
    program.desktop()->execView(d);
    EXPECT_EQ(d->directory(), tree.root());
    EXPECT_EQ(d->dirLine()->text(), tree.root());
    View::destroy(d);
}

} // namespace

namespace {

TEST_F(ChDirDialogs, NamesAfterTheTreeLinesAreShownAsHostNames) {
    // A name that is not UTF-8 keeps its bytes' glyphs and never joins the
    // tree's line before it; a wide name takes two cells a character.
    ScopedUtf8Locale utf8;
    tree.dir("sub/\x80x");
    tree.dir("sub/中文");
    auto* d = new ChDirDialog(cdNormal, 101);
    ASSERT_TRUE(d->showDirectory(tree.path("sub")));
    program.desktop()->insert(d);
    program.updateCursor();
    screen.flush(program.frame());
    const std::vector<std::string> picture = screen.utf8Text(Rect(0, 0, 80, 25));
    auto shows = [&](const std::string& s) {
        for (const std::string& row : picture)
            if (row.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(shows("├─Çx ")) << "the byte 0x80 as its glyph";
    EXPECT_TRUE(shows("└─中文 "));
    View::destroy(d);
}

} // namespace

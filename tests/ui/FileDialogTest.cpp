// The file dialog on a temporary directory tree: what it lists, how typed
// names, wildcards and the list navigate, and the full path it answers.

#include "DialogTestSupport.h"
#include "TempTree.h"

#include "platform/ui/Button.h"
#include "platform/ui/Commands.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/ListBox.h"

#include <vector>

using namespace ui;
using namespace uitest;

namespace {

// The dialog is 56 x 19, centred on the 80 x 23 desktop: its origin is at
// screen (12, 3) and the list's first row at screen (15, 9).
constexpr Point dialogOrigin{12, 3};
constexpr Point firstListRow{15, 9};

using Strings = std::vector<std::string>;

struct FileDialogs : DialogFixture {
    TempTree tree;

    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(tree.ok());
        tree.file("a.txt");
        tree.file("b.c");
        tree.file("notes");
        tree.file(".hidden");
        tree.dir("sub");
        tree.file("sub/inner.txt");
        tree.dir("zdir");
        tree.dir(".secret");
    }
    FileDialog* make(uint16_t options = 0x0012) {
        return new FileDialog("*.*", "Open File", "~N~ame", options, 100);
    }
    // Runs a new dialog on `name` with the queued script; answers the
    // command, `name` holding what the dialog wrote back.
    uint16_t run(std::string& name, uint16_t options = 0x0012) {
        return executeDialog(make(options), &name);
    }
    // Runs `d` until the script is used up and leaves it alive.
    void runOn(FileDialog* d, std::string name) {
        d->setData(&name);
        program.desktop()->execView(d);
    }
};

TEST_F(FileDialogs, ListsMatchingFilesThenUpAndSubdirectoriesWithoutHiddenNames) {
    struct Case {
        const char* wildcard;
        Strings files;
    };
    const std::vector<Case> cases = {
        {"*.*", {"a.txt", "b.c", "notes"}},
        {"*", {"a.txt", "b.c", "notes"}},
        {"*.txt", {"a.txt"}},
        {"?.c", {"b.c"}},
        {"notes.*", {"notes"}},
        {"*.h", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wildcard);
        FileDialog* d = make();
        ASSERT_TRUE(d->readDirectory(tree.root(), c.wildcard));
        Strings expected = c.files;
        for (const char* s : {"../", "sub/", "zdir/"})
            expected.push_back(s);
        EXPECT_EQ(d->fileList()->items(), expected);
        View::destroy(d);
    }
    // The root has no way up.
    FileDialog* d = make();
    ASSERT_TRUE(d->readDirectory("/", "*.*"));
    for (const std::string& item : d->fileList()->items())
        EXPECT_NE(item, "../");
    View::destroy(d);
}

TEST_F(FileDialogs, InitialNameIsShownAndChoosesTheListing) {
    FileDialog* d = make();
    runOn(d, tree.root() + "/*.txt");
    EXPECT_EQ(d->nameLine()->text(), tree.root() + "/*.txt");
    EXPECT_EQ(d->directory(), tree.root());
    EXPECT_EQ(d->wildcard(), "*.txt");
    // The bottom line shows the directory and the wildcard.
    EXPECT_EQ(at(dialogOrigin.x + 3, dialogOrigin.y + 17, static_cast<int>(tree.root().size()) + 6),
              tree.root() + "/*.txt");
    View::destroy(d);

    d = make();
    runOn(d, tree.path("sub/inner.txt"));
    EXPECT_EQ(d->nameLine()->text(), tree.path("sub/inner.txt"));
    EXPECT_EQ(d->directory(), tree.path("sub"));
    EXPECT_EQ(d->wildcard(), "*.*");
    View::destroy(d);
}

TEST_F(FileDialogs, TypedDirectoriesAndWildcardsNavigateAndFilter) {
    FileDialog* d = make();
    type("sub");
    key(kbEnter);
    runOn(d, tree.root() + "/*.*");
    EXPECT_EQ(d->directory(), tree.path("sub"));
    EXPECT_EQ(d->fileList()->items(), (Strings{"inner.txt", "../"}));
    EXPECT_EQ(d->nameLine()->text(), "*.*");

    type("..");
    key(kbEnter);
    type("*.c");
    key(kbEnter);
    program.desktop()->execView(d);
    EXPECT_EQ(d->directory(), tree.root());
    EXPECT_EQ(d->wildcard(), "*.c");
    EXPECT_EQ(d->fileList()->items(), (Strings{"b.c", "../", "sub/", "zdir/"}));

    type(tree.path("zdir") + "/*");
    key(kbEnter);
    program.desktop()->execView(d);
    EXPECT_EQ(d->directory(), tree.path("zdir"));
    EXPECT_EQ(d->wildcard(), "*");
    View::destroy(d);
}

TEST_F(FileDialogs, AnswersTheFullPathOfTheChosenFile) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        std::string typed;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a name typed in the listed directory", {}, "a.txt", tree.path("a.txt")},
        {"a relative path with a dot-dot", {}, "sub/../b.c", tree.path("b.c")},
        {"a name without an extension is taken as typed", {}, "newfile", tree.path("newfile")},
        {"a hidden name typed still opens", {}, ".hidden", tree.path(".hidden")},
        {"an absolute path", {}, tree.path("sub/inner.txt"), tree.path("sub/inner.txt")},
        // The list: a.txt, b.c, notes, ../, sub/, zdir/.
        {"Enter on a file in the list", {kbTab, kbDown}, "", tree.path("b.c")},
        {"Enter on a directory in the list, then on its first file",
         {kbTab, kbDown, kbDown, kbDown, kbDown, kbEnter},
         "",
         tree.path("sub/inner.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t k : c.keys)
            key(k);
        if (!c.typed.empty()) type(c.typed);
        key(kbEnter);
        std::string name = tree.root() + "/*.*";
        ASSERT_EQ(run(name), cmdOk);
        EXPECT_EQ(name, c.expected);
    }
}

TEST_F(FileDialogs, Utf8NamesAreListedAsTheyReadAndOpenWhenTyped) {
    ScopedUtf8Locale utf8;
    tree.file("Übersicht.txt");
    tree.file("中文.txt");
    // The list shows the names as characters, a wide one over two cells.
    pushSentinel();
    std::string name = tree.root() + "/*.txt";
    FileDialog* d = make();
    d->setData(&name);
    program.desktop()->insert(d);
    program.updateCursor();
    screen.flush(program.frame());
    const std::vector<std::string> rows = screen.utf8Text(
        Rect(firstListRow.x, firstListRow.y, firstListRow.x + 16, firstListRow.y + 3));
    EXPECT_EQ(rows, (Strings{" a.txt          ", " Übersicht.txt  ", " 中文.txt       "}));
    View::destroy(d);
    onlySentinelLeft();

    // The name typed on a UTF-8 terminal names the file the list shows.
    screen.pushUtf8Text("Übersicht.txt");
    key(kbEnter);
    name = tree.root() + "/*.*";
    ASSERT_EQ(run(name), cmdOk);
    EXPECT_EQ(name, tree.path("Übersicht.txt"));
}

TEST_F(FileDialogs, DoubleClickAndTheOpenButtonChoose) {
    std::string name = tree.root() + "/*.*";
    click(firstListRow + Point(2, 1), true);
    ASSERT_EQ(run(name), cmdOk);
    EXPECT_EQ(name, tree.path("b.c"));

    // "notes" by the mouse, then the Open button (the first button).
    name = tree.root() + "/*.*";
    click(firstListRow + Point(2, 2));
    click(dialogOrigin + Point(46, 3));
    ASSERT_EQ(run(name), cmdOk);
    EXPECT_EQ(name, tree.path("notes"));
}

TEST_F(FileDialogs, MissingDirectoryIsReportedAndTheDialogStays) {
    std::string name = tree.root() + "/*.*";
    const std::string before = name;
    type("nodir/x.txt");
    key(kbEnter);
    key(kbEnter); // closes the message box
    key(kbEsc);   // then the dialog
    pushSentinel();
    EXPECT_EQ(run(name), cmdCancel);
    EXPECT_TRUE(onlySentinelLeft());
    EXPECT_EQ(name, before);
    // The message box's text area starts at screen (23, 10).
    EXPECT_TRUE(screen.everShowed(23, 10, "There is no directory "));
    EXPECT_TRUE(screen.everShowed(23, 11, tree.path("nodir") + "."));
}

TEST_F(FileDialogs, ButtonsFollowTheOptionWordAndHelpDoesNothing) {
    struct Case {
        uint16_t options;
        Strings titles;
    };
    const std::vector<Case> cases = {
        {0x0012, {"~O~pen", "Cancel", "Help"}},
        {0x0001, {"O~K~", "Cancel"}},
        {0x0003, {"O~K~", "~O~pen", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        FileDialog* d = make(c.options);
        Strings titles;
        bool firstIsDefault = false;
        for (auto it = d->children().rbegin(); it != d->children().rend(); ++it) {
            if (auto* b = dynamic_cast<Button*>(*it)) {
                if (titles.empty()) firstIsDefault = b->isDefault();
                titles.push_back(b->title());
            }
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_TRUE(firstIsDefault);
        View::destroy(d);
    }
    // Help (the third button of 0x0012) leaves the dialog running.
    click(dialogOrigin + Point(46, 9));
    key(altLetterCode('N'));
    type("a.txt");
    key(kbEnter);
    std::string name = tree.root() + "/*.*";
    EXPECT_EQ(run(name), cmdOk);
    EXPECT_EQ(name, tree.path("a.txt"));
}

} // namespace

// The real tolmek saving files in a real terminal (tmux): an LF text is
// edited and saved with LF line ends beside its backup, and a FIFO is
// neither loaded nor written, without the program waiting on it.

#include "Harness.h"
#include "TmuxSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using namespace e2e;

using namespace std::chrono_literals;

// Gives each test a fresh directory under /tmp and a tolmek running in it without a file, its
// opening message already dismissed. Tests create files directly in dir_, drive the editor through
// `tmux`, and check both the screen and the bytes on disk.
class SaveSessionTest : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        struct stat st;
        if (::stat(tolmekPath().c_str(), &st) != 0) GTEST_SKIP() << tolmekPath() << " missing";
        // mkdtemp replaces the X's in place, so the name has to be a writable array.
        char name[] = "/tmp/tolmek-save-e2e-XXXXXX";
        char real[PATH_MAX];
        const char* made = ::mkdtemp(name);
        ASSERT_TRUE(made && ::realpath(made, real));
        // The resolved path is kept because a test looks for path(name) on the screen, where a
        // symbolic link in the path could make the two differ.
        dir_ = real;
        ASSERT_TRUE(tmux.start("exec " + tolmekPath(), dir_,
                               {{"TOLMEK_PRINTER", "/dev/null"}, {"LANG", "C.UTF-8"}}));
        ASSERT_TRUE(tmux.waitForText("Made by Tessavorlin")) << tmux.screenText();
        tmux.keys({"Enter"});
        // Keys sent while the message is still open would go to it and not to the editor.
        ASSERT_TRUE(tmux.waitFor([](const std::string& s) {
            return s.find("Made by Tessavorlin") == std::string::npos;
        }));
    }
    void TearDown() override {
        std::error_code ignored;
        // dir_ is empty when SetUp stopped before making a directory. The error_code overload
        // reports failures without throwing.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // A file that is missing reads as empty, so the polling loops may call this before the editor
    // has created it.
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A fatal assertion ends only this helper, not the calling test, so callers go on to wait for
    // something that shows the file was opened.
    void openFile(const std::string& name) {
        tmux.keys({"F3"});
        ASSERT_TRUE(tmux.waitForText("Open File")) << tmux.screenText();
        tmux.type(name);
        tmux.keys({"Enter"});
    }

    std::string dir_;
    TmuxSession tmux;
};

TEST_F(SaveSessionTest, LfTextIsSavedWithLfAndItsBackup) {
    const std::string original = "alpha line\nbeta line\ngamma\n";
    std::ofstream(path("notes.txt"), std::ios::binary) << original;
    openFile("notes.txt");
    ASSERT_TRUE(tmux.waitForText("beta line")) << tmux.screenText();
    // The cursor goes to the end of "beta line". The typed " two" completes that line, and Enter
    // starts a new one for "inserted", ahead of "gamma".
    tmux.keys({"Down", "End"});
    tmux.type(" two");
    tmux.keys({"Enter"});
    tmux.type("inserted");
    ASSERT_TRUE(tmux.waitForText("inserted")) << tmux.screenText();
    tmux.keys({"F2"});
    const std::string saved = "alpha line\nbeta line two\ninserted\ngamma\n";
    // The save is watched on disk, not on the screen. If it does not come in time, the comparison
    // after the loop fails and shows what the file holds.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (read("notes.txt") != saved && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(read("notes.txt"), saved);
    EXPECT_EQ(read("notes.txt.BAK"), original);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "notes.txt.BAK"})) << "no stray file";
}

TEST_F(SaveSessionTest, AFileChangedByAnotherProgramIsOverwrittenOnlyAfterYes) {
    // All cases run one after another in the same editor session, each with a file of its own.
    struct Case {
        const char* name;
        const char* file;
        const char* change; // what the other program does, by shell
        const char* answer; // the key for the question; nullptr: none comes
        bool written;
    };
    // "append" and "replace by rename" change the content, the latter by putting a different file
    // under the name; "touch" changes the time alone and must still bring the question. After
    // "delete" there is nothing to overwrite, so F2 is expected to create the file again without
    // asking.
    const Case cases[] = {
        {"append", "a.txt", "echo theirs >> a.txt", "y", true},
        {"replace by rename", "b.txt", "echo theirs > b.new && mv b.new b.txt", "n", false},
        {"touch", "c.txt", "touch -d 2001-01-01 c.txt", "Escape", false},
        {"delete", "d.txt", "rm d.txt", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.file;
        std::ofstream(path(name), std::ios::binary) << "mine\n";
        openFile(name);
        ASSERT_TRUE(tmux.waitForText(path(name))) << tmux.screenText();
        tmux.type("edited ");
        ASSERT_TRUE(tmux.waitForText("edited mine")) << tmux.screenText();
        // system() returns after the shell has finished, so the change is complete before F2 is
        // sent.
        ASSERT_EQ(std::system(("cd '" + dir_ + "' && " + c.change).c_str()), 0);
        // What must survive a refused save: "theirs\n" after the rename, "mine\n" after the touch.
        // For the deleted file this is empty and is not compared.
        const std::string theirs = read(name);
        tmux.keys({"F2"});
        if (c.answer) {
            ASSERT_TRUE(tmux.waitForText("Save anyway?")) << tmux.screenText() << read(name);
            EXPECT_NE(tmux.screenText().find("Warning"), std::string::npos) << tmux.screenText();
            tmux.keys({c.answer});
            ASSERT_TRUE(tmux.waitFor([](const std::string& s) {
                return s.find("Save anyway?") == std::string::npos;
            })) << tmux.screenText();
        }
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // Waits only where a write is expected; for the refused cases the condition is false at
        // once.
        while (c.written && read(name) != "edited mine\n" &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        if (c.written) {
            EXPECT_EQ(read(name), "edited mine\n");
        } else {
            // No written text: the other program's work stays, and the
            // text stays modified (the window's star).
            std::this_thread::sleep_for(200ms);
            // A write that must not happen cannot be polled for, so the pause before this check
            // gives it time to show.
            EXPECT_EQ(read(name), theirs);
            EXPECT_FALSE(std::filesystem::exists(path(name + ".BAK")));
        }
        if (std::string(c.name) == "append") {
            // The backup holds the file as the other program left it, not the text the editor had
            // loaded.
            EXPECT_EQ(read(name + ".BAK"), "mine\ntheirs\n");
            // After the program's own save, no question.
            tmux.type("again ");
            // The cursor still stands behind "edited ", so the new word lands there and gives
            // "edited again mine".
            tmux.keys({"F2"});
            const auto again = std::chrono::steady_clock::now() + 5s;
            while (read(name) != "edited again mine\n" && std::chrono::steady_clock::now() < again)
                std::this_thread::sleep_for(20ms);
            EXPECT_EQ(read(name), "edited again mine\n");
            EXPECT_EQ(tmux.screenText().find("Save anyway?"), std::string::npos);
        }
    }
}

TEST_F(SaveSessionTest, AFileWithTwoLinksStaysOneFile) {
    std::ofstream(path("linked.txt"), std::ios::binary) << "shared\n";
    // A hard link: both names now lead to the same file.
    ASSERT_EQ(::link(path("linked.txt").c_str(), path("alias.txt").c_str()), 0);
    openFile("linked.txt");
    ASSERT_TRUE(tmux.waitForText("shared")) << tmux.screenText();
    tmux.type("both ");
    ASSERT_TRUE(tmux.waitForText("both shared")) << tmux.screenText();
    tmux.keys({"F2"});
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Polls the other name on purpose. A save that put a new file in place of linked.txt would
    // leave alias.txt with the old text.
    while (read("alias.txt") != "both shared\n" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(read("alias.txt"), "both shared\n");
    EXPECT_EQ(read("linked.txt.BAK"), "shared\n");
    struct stat st {};
    ASSERT_EQ(::stat(path("linked.txt").c_str(), &st), 0);
    // The two names and no more: a backup made as a further link to the file would raise the count
    // to 3.
    EXPECT_EQ(st.st_nlink, 2u);
}

TEST_F(SaveSessionTest, AReadOnlyFileOpensForAnotherUserAndIsNeverReplaced) {
    // Root is needed to own the file and to start the editor under another user id.
    if (::geteuid() != 0) GTEST_SKIP() << "the test runs the editor as nobody";
    if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv";
    // Anyone may create and rename entries in the directory, so the editor could replace the file
    // by a rename even though mode 0644 denies writing to it. The test shows that it does not.
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    std::ofstream(path("theirs.txt"), std::ios::binary) << "root's text\n";
    ASSERT_EQ(::chmod(path("theirs.txt").c_str(), 0644), 0);
    // A second session, as the one of the fixture already runs under the test's own user.
    TmuxSession other;
    ASSERT_TRUE(other.start("exec setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                tolmekPath() + " theirs.txt",
                            dir_, {{"TOLMEK_PRINTER", "/dev/null"}, {"LANG", "C.UTF-8"}}));
    ASSERT_TRUE(other.waitForText("root's text")) << other.screenText();
    other.type("x");
    other.keys({"F2"});
    ASSERT_TRUE(other.waitForText("Error creating file")) << other.screenText();
    EXPECT_EQ(read("theirs.txt"), "root's text\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        names.push_back(e.path().filename().string());
    // Neither a backup nor a temporary file may remain after the refused save. With a single name
    // expected, no sorting is needed.
    EXPECT_EQ(names, std::vector<std::string>{"theirs.txt"});
}

// In a UTF-8 locale a file's name reads in a message as in the window's
// title: "Ü", not the code page 437 glyphs of its two bytes.
TEST_F(SaveSessionTest, MessagesShowUtf8FileNames) {
    // Opening a FIFO brings up an error message, which serves here to show the file name in a
    // message.
    ASSERT_EQ(::mkfifo(path("n\xc3\xb6ne.txt").c_str(), 0666), 0);
    openFile("n\xc3\xb6ne.txt");
    ASSERT_TRUE(tmux.waitForText("Error reading file")) << tmux.screenText();
    EXPECT_NE(tmux.screenText().find("n\xc3\xb6ne"), std::string::npos) << tmux.screenText();
    // These bytes are "├", the code page 437 glyph for 0xC3, the first byte of "ö" in UTF-8. Its
    // presence would mean that the name was shown byte by byte.
    EXPECT_EQ(tmux.screenText().find("\xe2\x94\x9c"), std::string::npos) << tmux.screenText();
    tmux.keys({"Enter"});

    // The literal is split because a hex escape takes in all hex digits that follow, and the "b"
    // of the name would become part of it.
    std::ofstream(path("\xc3\x9c"
                       "bersicht.txt"),
                  std::ios::binary)
        << "text\n";
    openFile("\xc3\x9c"
             "bersicht.txt");
    ASSERT_TRUE(tmux.waitForText("text")) << tmux.screenText();
    tmux.type("more ");
    // The text has been modified, so closing its window brings the question that names the file.
    tmux.keys({"M-F3"});
    ASSERT_TRUE(tmux.waitForText("modified. Save?")) << tmux.screenText();
    const std::string shown = tmux.screenText();
    // The title and the message name the file alike (the message wraps
    // the long path inside the name).
    const size_t first = shown.find("\xc3\x9c"
                                    "bersicht.txt");
    ASSERT_NE(first, std::string::npos) << shown;
    // Starting one byte after the first match finds a second appearance of the name. The shorter
    // piece is used because the rest may stand on the next line.
    EXPECT_NE(shown.find("\xc3\x9c"
                         "bersic",
                         first + 1),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("\xe2\x94\x9c"), std::string::npos) << shown;
    tmux.keys({"n"});
}

TEST_F(SaveSessionTest, FifoIsNeitherLoadedNorWritten) {
    // Opening a FIFO normally blocks until the other end is opened too, and nothing opens it here.
    // An editor that waited on it would not show the message in time, and the test would fail.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0666), 0);
    openFile("pipe");
    ASSERT_TRUE(tmux.waitForText("Error reading file")) << tmux.screenText();
    tmux.keys({"Enter"});
    // A new text saved under the FIFO's name: refused at once.
    tmux.keys({"M-f"});
    // "Save As" shows that the menu is open, so the letter that follows picks an entry and is not
    // typed into a text.
    ASSERT_TRUE(tmux.waitForText("Save As")) << tmux.screenText();
    tmux.keys({"n"});
    tmux.type("text");
    tmux.keys({"M-f"});
    ASSERT_TRUE(tmux.waitForText("Save As")) << tmux.screenText();
    tmux.keys({"a"});
    ASSERT_TRUE(tmux.waitForText("Save file as")) << tmux.screenText();
    tmux.type("pipe");
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("Error creating file")) << tmux.screenText();
    struct stat st;
    // lstat looks at the entry itself: the FIFO must still be there under its name, neither
    // replaced by a regular file nor moved away to the backup name.
    ASSERT_EQ(::lstat(path("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_NE(::lstat(path("pipe.BAK").c_str(), &st), 0);
}

} // namespace

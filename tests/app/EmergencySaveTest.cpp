/*
 * Checks that modified texts are written to numbered .SAV copies once a termination signal is
 * requested, and that a report says where each one went. Several cases drive a whole application:
 * they queue keys, run, request a signal, queue one more key so that the event loop turns again,
 * run, and then read the temporary directory. Others call the naming, saving and reporting
 * functions directly, or put the waiting backend around an idle one. EmergencySave keeps its state
 * outside the fixture, so every case ends by clearing it.
 */
#include "app/EmergencySave.h"
#include "app/TerminationAwareBackend.h"

#include "AppFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace ui;
using app::EmergencySave;

namespace {

class EmergencySaveTest : public AppFixture {
protected:
    void TearDown() override {
        // A request or report left behind would otherwise be seen by the next case in the same
        // process.
        EmergencySave::clear();
        AppFixture::TearDown();
    }
};

TEST_F(EmergencySaveTest, CopyNames) {
    EXPECT_EQ(EmergencySave::copyName("/d", "letter.txt", 0), "/d/letter.txt.SAV");
    // A directory that already ends in a slash gets no second one, and number 0 adds no digits
    // after the suffix.
    EXPECT_EQ(EmergencySave::copyName("/d/", "letter.txt", 1), "/d/letter.txt.SAV1");
    EXPECT_EQ(EmergencySave::copyName("/", "UNTITLED", 12), "/UNTITLED.SAV12");
    // A name the host's limit cannot hold with the suffix is cut, with a
    // checksum, so that two such names never share a copy.
    const std::string a(252, 'a'), b = std::string(251, 'a') + "b";
    // With a limit of 255, the 252-byte names and ".SAV" come to 256 and must be cut. The two
    // differ in their last byte alone, so cutting without a checksum would make them equal.
    for (int number : {0, 1, 999}) {
        const std::string ca = EmergencySave::copyName("/d", a, number);
        const std::string cb = EmergencySave::copyName("/d", b, number);
        // The 3 taken off is the length of "/d/": the limit holds for the file name, not for the
        // whole path.
        EXPECT_LE(ca.size() - 3, size_t{NAME_MAX});
        EXPECT_LE(cb.size() - 3, size_t{NAME_MAX});
        EXPECT_NE(ca, cb);
        // Looks for the suffix just before the digits: for 999 it starts 4 + 3 bytes from the end,
        // for 0 it is the last 4 bytes.
        EXPECT_EQ(ca.substr(ca.size() - 4 - (number ? std::to_string(number).size() : 0), 4),
                  ".SAV");
    }
}

TEST_F(EmergencySaveTest, ALongNameIsSavedBesideItsFile) {
    // 253 bytes are a valid file name, but with ".SAV" they make 257, so the copy cannot simply
    // extend the name.
    const std::string name(253, 'n');
    dir.write(name, "long");
    start();
    queueOpen(name);
    screen.pushText("X");
    run();
    app->onTermination = [](int) {};
    EmergencySave::request(SIGTERM);
    screen.pushKey(kbRight); // the next turn of the event loop notices
    run();
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("nnn", 0) == 0)
            names.push_back(e.path().filename().string());
    // A directory listing has no fixed order. The checks below also need the copy's first
    // differing byte to sort after 'n', so that the original comes first.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u) << names.back();
    EXPECT_EQ(names[0], name);
    EXPECT_EQ(names[1].substr(names[1].size() - 4), ".SAV");
    EXPECT_EQ(dir.read(names[1]), "Xlong");
}

TEST_F(EmergencySaveTest, NamesInTheReportCannotDriveTheTerminal) {
    // A Copy with a name and error 0 is reported as saved; one with an empty name is reported as
    // failed, with the text of its error number.
    EmergencySave::Copy copy{dir.path("a\033]2;owned\007.txt.SAV"), 0};
    EmergencySave::report(dir.path("a\033]2;owned\007.txt"), copy);
    // The literal is split because a hex escape takes all the hex digits that follow, so the 6
    // would become part of \x9b.
    EmergencySave::report("b\xc2\x9b"
                          "6n\xff\x7f.txt",
                          EmergencySave::Copy{"", ENOSPC});
    const std::string& r = EmergencySave::reportText();
    // Each control or non-ASCII byte appears as a backslash and three octal digits: 0x9b is 2*64 +
    // 3*8 + 3, hence \233.
    EXPECT_EQ(r, "tolmek: " + dir.path("a\\033]2;owned\\007.txt") + " was saved as " +
                     dir.path("a\\033]2;owned\\007.txt.SAV") + "\n" +
                     "tolmek: b\\302\\2336n\\377\\177.txt could not be saved: " +
                     std::strerror(ENOSPC) + "\n");
}

TEST_F(EmergencySaveTest, ModifiedTextsAreSavedBesideTheirFilesNeverOverAnother) {
    dir.write("a.txt", "alpha");
    dir.write("b.txt", "beta");
    // This file holds the first name, so the copy of a.txt has to move on to .SAV1.
    dir.write("a.txt.SAV", "older copy");
    start();
    queueOpen("a.txt");
    screen.pushText("X");
    screen.pushCommand(cmdNew);
    screen.pushText("draft");
    // The clipboard is modified by a copy, and is no one's document.
    screen.pushKey(kbHome, kbShift);
    screen.pushKey(kbCtrlIns);
    queueOpen("b.txt"); // unmodified: nothing written
    run();
    // The clipboard's window is not among these three: they are a.txt, the untitled text and
    // b.txt.
    ASSERT_EQ(windows().size(), 3u);

    int signalSeen = 0;
    app->onTermination = [&](int sig) { signalSeen = sig; };

    EmergencySave::request(SIGTERM);
    screen.pushKey(kbRight); // the next turn of the event loop notices
    run();

    EXPECT_EQ(signalSeen, SIGTERM);
    EXPECT_EQ(dir.read("a.txt.SAV"), "older copy");
    EXPECT_EQ(dir.read("a.txt.SAV1"), "Xalpha");
    EXPECT_EQ(dir.read("UNTITLED.SAV"), "draft");
    EXPECT_FALSE(dir.exists("b.txt.SAV"));
    // A second untitled copy would take this name, so its absence shows that the clipboard was
    // left out.
    EXPECT_FALSE(dir.exists("UNTITLED.SAV1"));
    EXPECT_EQ(dir.read("a.txt"), "alpha");
    struct stat st;
    ASSERT_EQ(::stat(dir.path("a.txt.SAV1").c_str(), &st), 0);
    // Only the owner may read or write a copy.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // One line for each text, front window first.
    EXPECT_EQ(EmergencySave::reportText(), "tolmek: an untitled text was saved as " +
                                               dir.path("UNTITLED.SAV") + "\n" +
                                               "tolmek: " + dir.path("a.txt") + " was saved as " +
                                               dir.path("a.txt.SAV1") + "\n");
}

TEST_F(EmergencySaveTest, CopiesKeepTheLineEndsOfTheirFiles) {
    dir.write("lf.txt", "one\ntwo\n");
    // The line ends are mixed on purpose: the copy must keep each as it was and not settle on one
    // kind.
    dir.write("cr.txt", "one\r\ntwo\n");
    start();
    queueOpen("lf.txt");
    screen.pushKey(kbCtrlPgDn);
    screen.pushText("three");
    // Enter in a file of bare line feeds must reach the copy as "\n", not "\r\n".
    screen.pushKey(kbEnter);
    queueOpen("cr.txt");
    screen.pushText("X");
    run();
    app->onTermination = [](int) {};
    EmergencySave::request(SIGTERM);
    screen.pushKey(kbRight);
    run();
    EXPECT_EQ(dir.read("lf.txt.SAV"), "one\ntwo\nthree\n");
    EXPECT_EQ(dir.read("cr.txt.SAV"), "Xone\r\ntwo\n");
}

TEST_F(EmergencySaveTest, RequestDuringTheAboutBoxIsCarriedOut) {
    // The request is pending before the application exists, and the handler goes in through the
    // constructor, so construction alone must carry it out; run() is never called.
    EmergencySave::request(SIGHUP);
    int signalSeen = 0;
    app =
        std::make_unique<app::EditorApplication>(screen, *port, [&](int sig) { signalSeen = sig; });
    EXPECT_EQ(signalSeen, SIGHUP);
}

TEST_F(EmergencySaveTest, TextWithTheGapInTheMiddleIsSavedWhole) {
    dir.write("c.txt", "one two three");
    start();
    queueOpen("c.txt");
    // The cursor goes to offset 4, and typing four characters leaves the gap at offset 8, so the
    // copy has to join the bytes from both sides of it.
    screen.pushKey(kbCtrlRight);
    screen.pushText("and ");
    run();
    ASSERT_EQ(windows().size(), 1u);
    // The answer is the number of copies made. Saving a copy does not make the text count as
    // unmodified, so the second call answers 1 again.
    EXPECT_EQ(app->saveModifiedTexts(), 1);
    EXPECT_EQ(dir.read("c.txt.SAV"), "one and two three");
    // A second save takes the next number.
    EXPECT_EQ(app->saveModifiedTexts(), 1);
    EXPECT_EQ(dir.read("c.txt.SAV1"), "one and two three");
}

TEST_F(EmergencySaveTest, CopyGoesToTheFirstDirectoryThatTakesItOrIsReportedAsNone) {
    dir.write("d.txt", "delta");
    start();
    queueOpen("d.txt");
    screen.pushText("X");
    run();
    ASSERT_EQ(windows().size(), 1u);
    const filewin::FileEditor& editor = *windows()[0]->editor;
    // The file's directory is gone, as is the first place to fall back on;
    // a special file in the way is never opened.
    ASSERT_EQ(::mkdir(dir.path("spare").c_str(), 0700), 0);
    // Opening a FIFO for writing can block until a reader comes. Its name counts as taken, which
    // is why the copy becomes .SAV1.
    ASSERT_EQ(::mkfifo(dir.path("spare/d.txt.SAV").c_str(), 0600), 0);
    // The directory of the file is tried first, then the listed ones in their order.
    EmergencySave::Copy copy = EmergencySave::saveCopy(editor, dir.path("gone/d.txt"),
                                                       {dir.path("also-gone"), dir.path("spare")});
    EXPECT_EQ(copy.name, dir.path("spare/d.txt.SAV1"));
    EXPECT_EQ(dir.read("spare/d.txt.SAV1"), "Xdelta");

    EmergencySave::Copy none =
        EmergencySave::saveCopy(editor, dir.path("gone/d.txt"), {dir.path("also-gone")});
    EXPECT_TRUE(none.name.empty());
    EXPECT_EQ(none.error, ENOENT);
    // Starts the report from empty, so that the comparison below sees one line alone.
    EmergencySave::clear();
    EmergencySave::report(dir.path("gone/d.txt"), none);
    EXPECT_EQ(EmergencySave::reportText(), "tolmek: " + dir.path("gone/d.txt") +
                                               " could not be saved: " + std::strerror(ENOENT) +
                                               "\n");
}

// An inner backend that never has input and waits for the whole time; it
// counts the waits it was asked for.
class IdleBackend : public ui::Backend {
public:
    ui::Point screenSize() const override { return {80, 25}; }
    void flush(const ui::ScreenBuffer&) override {}
    bool waitEvent(ui::Event& ev, int timeoutMs) override {
        ++waits;
        // A negative timeout stands for a wait without end; one second keeps a failing case from
        // hanging.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs < 0 ? 1000 : timeoutMs));
        ev.clear();
        return false;
    }
    // Since the inner backend always claims input, an answer of false can come only from the
    // wrapper.
    bool inputPending() override { return true; }
    int waits = 0;
};

TEST_F(EmergencySaveTest, WaitingBackendWaitsNoMoreOnceTerminationIsAsked) {
    IdleBackend inner;
    app::TerminationAwareBackend backend(inner);
    ui::Event ev;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(backend.waitEvent(ev, 150));
    // Ten milliseconds are allowed for timer inaccuracy.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
    EXPECT_TRUE(backend.inputPending());

    EmergencySave::request(SIGHUP);
    // The frame goes out and the idle step comes next, however much input
    // waits and however long the wait would be.
    EXPECT_FALSE(backend.inputPending());
    start = std::chrono::steady_clock::now();
    // Passed on, this wait would sleep for 1000 ms, well over the limit of 500.
    EXPECT_FALSE(backend.waitEvent(ev, -1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // The one wait is the first call's; after the request the inner backend is not asked at all.
    EXPECT_EQ(inner.waits, 1);
    EXPECT_EQ(EmergencySave::signalNumber(), SIGHUP);
}

TEST_F(EmergencySaveTest, WaitingBackendComesBackAfterEachSliceWhileTicksAreWanted) {
    IdleBackend inner;
    bool ticks = true;
    // The callback reads the local flag by reference, so changing it below takes effect on the
    // same backend.
    app::TerminationAwareBackend backend(inner, [&] { return ticks; });
    ui::Event ev;
    auto start = std::chrono::steady_clock::now();
    // While ticks are wanted even an endless wait returns within two slices, with no event.
    EXPECT_FALSE(backend.waitEvent(ev, -1));
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(2 * app::TerminationAwareBackend::waitSliceMs));
    ticks = false;
    start = std::chrono::steady_clock::now();
    // Without ticks the wrapper must not return at the end of a slice: the three slices are waited
    // out in full.
    EXPECT_FALSE(backend.waitEvent(ev, 3 * app::TerminationAwareBackend::waitSliceMs));
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(3 * app::TerminationAwareBackend::waitSliceMs - 10));
}

} // namespace

// The file editor: loading and saving byte for byte, the block policy, the
// backup step, the failures of each file operation and the close question.

#include "FilewinTestSupport.h"

#include "filewin/FileEditor.h"
#include "platform/host/BlockAllocator.h"
#include "platform/host/FileFaults.h"
#include "platform/host/HostFile.h"
#include "platform/host/Paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using namespace filewin;
using namespace filewintest;
using engine::editorOptions;

namespace {

// Puts bytes on disk with dir.write, opens, edits and saves them through a FileEditor, and
// compares the result with dir.read. The log records the codes the editor raises, and its `answer`
// function plays the user where a question needs a reply. Several settings are global: the editor
// options, the dialog hook, the clipboard editor, the block allocator and the armed file faults. A
// test that changes one has to put it back before it can disturb a later step, and an allocator
// must stay installed until the editors that use it are gone.
const ui::Rect bounds(0, 0, 40, 10);

class FileEditorTest : public FileEditorFixture {};

// --- loading and saving -------------------------------------------------------

TEST_F(FileEditorTest, CrTextsLoadAndSaveByteForByte) {
    // Holds the 256 byte values once, so a NUL, a lone CR or a byte above 127 that gets changed on
    // the way shows up. It is used twice in a row below, which puts the middle exactly between the
    // two copies.
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    std::string largest(engine::maxBufferSize, 'x');
    // Overwrites two characters at 0, 80, 160 and so on up to 65440, so the length stays at 65520.
    // That gives 819 line ends and an expected height of 820 lines.
    for (size_t i = 0; i < largest.size(); i += 80)
        largest.replace(i, 2, "\r\n");
    struct Case {
        const char* name;
        std::string content;
    };
    // Each holds a CR; texts without one are LF texts (see the line-end
    // tests).
    const std::vector<Case> cases = {
        {"CR LF lines", "one\r\ntwo\r\nthree"},
        {"lone LF and lone CR", "a\nb\rc\n\n"},
        {"Ctrl-Z stays text, none is added", std::string("end\r\n\x1A", 6)},
        {"NUL and every other byte", binary + binary},
        {"exactly 65520 bytes", largest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path("file.txt");
        dir.write("file.txt", c.content);
        auto ed = open(path);
        ASSERT_TRUE(ed->validate(ui::cmValid));
        EXPECT_EQ(ed->lineEnds, LineEnds::Cr);
        EXPECT_EQ(textOf(*ed), c.content);
        EXPECT_FALSE(ed->modified);
        EXPECT_EQ(ed->cursor, 0);
        EXPECT_EQ(ed->capacity, FileEditor::roundedCapacity(c.content.size()));
        // In a text of this kind only a CR ends a line. "a\nb\rc\n\n" has one CR and so counts as
        // two lines, in spite of its three LFs.
        EXPECT_EQ(ed->extent.y, std::count(c.content.begin(), c.content.end(), '\r') + 1);

        // Saved with the gap in the middle, so that both writes carry text.
        const auto middle = static_cast<uint16_t>(c.content.size() / 2);
        placeCursor(*ed, middle);
        std::string expected = c.content;
        // The largest text already fills the editor's limit and has no room for two more bytes, so
        // it is saved unchanged. The others also prove that an insertion lands at the gap:
        // "one\r\ntwo\r\nthree" has 15 bytes and is split at 7, between "tw" and "o".
        if (c.content.size() < engine::maxBufferSize) {
            type(*ed, "\r\n");
            expected.insert(middle, "\r\n");
        }
        ASSERT_TRUE(ed->saveText());
        EXPECT_EQ(dir.read("file.txt"), expected);
        EXPECT_FALSE(ed->modified);
    }
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(FileEditorTest, NamesAreExpandedToTheAbsolutePath) {
    dir.write("letter.txt", "hi");
    std::error_code ec;
    const auto before = std::filesystem::current_path();
    // A relative name is resolved against the current directory of the process, so that is moved
    // for the opening and put back at once. The directory "sub" does not exist, which means that
    // "sub/.." has to be removed from the name as text, without looking it up on disk.
    std::filesystem::current_path(dir.path());
    auto ed = open("sub/../letter.txt");
    std::filesystem::current_path(before, ec);
    EXPECT_EQ(ed->fileName, dir.path("letter.txt"));
    EXPECT_EQ(textOf(*ed), "hi");
    // An untitled editor has an empty name, an empty text and no capacity yet.
    auto untitled = open("");
    EXPECT_TRUE(untitled->fileName.empty());
    EXPECT_TRUE(untitled->valid);
    EXPECT_EQ(untitled->capacity, 0);
    // The editor already owns its first block although `capacity` is still 0. The capacity starts
    // to count with the first character typed.
    EXPECT_EQ(host::blockAllocator().blockSize(untitled->buffer), FileEditor::blockStep);
}

TEST_F(FileEditorTest, LoadFailuresAreReportedAndLeaveAnInvalidEmptyEditor) {
    // One byte more than the editor can hold. This is reported as a lack of memory and not as a
    // read error, which the third case below relies on.
    dir.write("big.txt", std::string(engine::maxBufferSize + 1, 'b'));
    dir.write("short.txt", std::string(5000, 's'));
    std::filesystem::create_directory(dir.path("folder"));
    struct Case {
        const char* name;
        std::string file;
        std::function<void()> arrange;
        uint16_t code;
    };
    const std::vector<Case> cases = {
        {"missing file", "missing.txt", [] {}, engine::dcReadFailed},
        {"a directory", "folder", [] {}, engine::dcReadFailed},
        {"65521 bytes", "big.txt", [] {}, engine::dcNoMemory},
        {"open refused", "short.txt", [] { host::FileFaults::fail(host::FileOp::open, EACCES); },
         engine::dcReadFailed},
        {"read breaks off", "short.txt",
         [] { host::FileFaults::fail(host::FileOp::read, EIO, 1, 100); }, engine::dcReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the fault of the previous case, which would otherwise make this one fail for the
        // wrong reason.
        host::FileFaults::reset();
        log.calls.clear();
        // Armed before the editor is opened, because here it is the loading itself that has to
        // fail.
        c.arrange();
        auto ed = open(dir.path(c.file));
        EXPECT_FALSE(ed->validate(ui::cmValid));
        // Matters most for the read that breaks off: bytes that did arrive must not remain as a
        // text, or a later save could replace the file with a fragment.
        EXPECT_EQ(ed->length, 0);
        EXPECT_FALSE(ed->modified);
        ASSERT_EQ(log.codes(), std::vector<uint16_t>{c.code});
        if (c.code != engine::dcNoMemory) {
            EXPECT_EQ(log.calls[0].name, dir.path(c.file));
        }
    }
}

TEST_F(FileEditorTest, FileWithoutWritePermissionLoadsButIsNeverReplaced) {
    // A file the user may read but not write, in a directory the user may
    // write: it loads, and its save fails as a file that cannot be created
    // does, leaving the directory as it was.
    std::filesystem::create_directory(dir.path("open"));
    ::chmod(dir.path("open").c_str(), 0777);
    dir.write("open/readonly.txt", "text");
    ::chmod(dir.path("open/readonly.txt").c_str(), 0444);
    const std::string path = dir.path("open/readonly.txt");
    struct stat before {};
    ::stat(path.c_str(), &before);
    // Root ignores permission bits, so the editor is built without privileges.
    const int result = runUnprivileged([&] {
        HookLog child;
        FileEditor ed(bounds, nullptr, nullptr, nullptr, path);
        int r = (ed.valid ? 0 : 1) | (textOf(ed) == "text" ? 0 : 2);
        ed.insertBytes(reinterpret_cast<const uint8_t*>("x"), 1, false);
        r |= ed.save() ? 4 : 0;
        r |= ed.modified ? 0 : 8;
        r |= child.codes() == std::vector<uint16_t>{engine::dcCreateFailed} ? 0 : 16;
        return r;
    });
    if (result < 0) GTEST_SKIP() << "privileges could not be dropped";
    EXPECT_EQ(result, 0) << "1 invalid, 2 text, 4 saved, 8 not modified, 16 not dcCreateFailed";
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(dir.read("open/readonly.txt"), "text");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path("open")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"readonly.txt"});
}

TEST_F(FileEditorTest, MemoryShortagesGiveNotEnoughMemory) {
    dir.write("five.txt", std::string(5000, 'f'));
    // Has room for one block of 4096 bytes. The first editor takes it when it is built, and it
    // still holds it when the second one asks.
    host::BlockAllocator small(4096);
    // The editors live in the inner scope and are destroyed before the previous allocator returns,
    // so their blocks go back to the one that gave them. The checks in that scope are EXPECTs, so
    // a failed one cannot skip the restoring.
    host::BlockAllocator* previous = host::setBlockAllocator(&small);
    {
        // The first block fits, but it cannot grow to the file's 8192.
        auto ed = open(dir.path("five.txt"));
        EXPECT_FALSE(ed->valid);
        EXPECT_EQ(ed->length, 0);
        // No block at all for a second editor.
        auto none = open("");
        // Without a buffer the editor still has to be usable enough to say that it is invalid and
        // to be destroyed.
        EXPECT_FALSE(none->validate(ui::cmValid));
        EXPECT_EQ(none->buffer, nullptr);
        EXPECT_EQ(none->capacity, 0);
    }
    host::setBlockAllocator(previous);
    // One code for each editor. Asking the second one whether it is valid does not report the
    // shortage again.
    EXPECT_EQ(log.codes(), (std::vector<uint16_t>{engine::dcNoMemory, engine::dcNoMemory}));
}

// --- the block policy -----------------------------------------------------------

TEST(FileEditorBlock, RoundingTable) {
    struct Case {
        uint32_t needed;
        uint16_t size;
    };
    // Sizes go up in steps of 4096, and even an empty text gets one step. The last step is
    // shorter: 61441 would round up to 65536, which does not fit into 16 bits, so the result stops
    // at 65520.
    for (const Case& c : std::vector<Case>{{0, 4096},
                                           {1, 4096},
                                           {4096, 4096},
                                           {4097, 8192},
                                           {61439, 61440},
                                           {61440, 61440},
                                           {61441, 65520},
                                           {65520, 65520}}) {
        EXPECT_EQ(FileEditor::roundedCapacity(c.needed), c.size) << c.needed;
    }
}

TEST_F(FileEditorTest, BlockFollowsTheTextInSteps) {
    auto ed = open("");
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        // Deleted bytes held for undo still occupy the block, so they count towards its size along
        // with the visible text.
        EXPECT_EQ(ed->capacity, FileEditor::roundedCapacity(ed->length + ed->undoDeleted));
        EXPECT_EQ(host::blockAllocator().blockSize(ed->buffer), ed->capacity);
        // Whatever is not text is gap. If the block grew without this sum holding, the tail would
        // be read from the wrong place.
        EXPECT_EQ(ed->gapSize, ed->capacity - ed->length);
    };
    // Typing one character at a time grows the block only at each step.
    std::string expected;
    int grows = 0;
    for (int i = 0; i < 4200; ++i) {
        const uint16_t before = ed->capacity;
        const char c = static_cast<char>('a' + i % 26);
        type(*ed, std::string(1, c));
        expected += c;
        // Adds 1 when the capacity changed with this character. It happens at the first one and at
        // the 4097th, and at none of the others up to 4200.
        grows += ed->capacity != before;
    }
    EXPECT_EQ(grows, 2); // 0 -> 4096 -> 8192
    type(*ed, std::string(4800, '+'));
    expected += std::string(4800, '+');
    check("after typing");
    // 4200 + 4800 = 9000 characters, which need three steps of 4096.
    EXPECT_EQ(ed->capacity, 12288);
    // Text typed in the middle: the tail moves with the block's end.
    placeCursor(*ed, 100);
    type(*ed, std::string(4000, '-'));
    expected.insert(100, std::string(4000, '-'));
    check("after a block in the middle");
    // 9000 + 4000 = 13000 characters, which need a fourth step. The new text goes in at 100, so
    // the 8900 characters behind it have to survive the move to a larger block.
    EXPECT_EQ(ed->capacity, 16384);
    EXPECT_EQ(textOf(*ed), expected);
    // Deleting shrinks the block again once the cursor moves away (which
    // drops the bytes held for undo).
    ed->deleteSpan(100, 4100, false);
    // deleteSpan takes a start and an end, erase a start and a count, so 100 to 4100 becomes 4000
    // characters from 100. That leaves 9000 and again three steps.
    expected.erase(100, 4000);
    placeCursor(*ed, 0);
    check("after deleting");
    EXPECT_EQ(ed->capacity, 12288);
    ed->deleteSpan(0, 8000, false);
    expected.erase(0, 8000);
    placeCursor(*ed, 10);
    check("after deleting most");
    // 9000 - 8000 leaves 1000 characters, so the block falls from three steps to one in a single
    // move.
    EXPECT_EQ(ed->capacity, 4096);
    EXPECT_EQ(textOf(*ed), expected);
}

// --- backups ----------------------------------------------------------------------

TEST_F(FileEditorTest, EachSaveKeepsThePreviousVersionAsBackup) {
    dir.write("letter.txt", "on disk");
    dir.write("letter.txt.BAK", "ancient");
    ::chmod(dir.path("letter.txt").c_str(), 0640);
    auto ed = open(dir.path("letter.txt"));
    type(*ed, "first ");
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(dir.read("letter.txt"), "first on disk");
    EXPECT_EQ(dir.read("letter.txt.BAK"), "on disk");
    // The cursor still stands behind "first ", so the new word goes between that and the old text.
    type(*ed, "second ");
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(dir.read("letter.txt"), "first second on disk");
    // The backup is the version of the save before, not the one that was first loaded, and the
    // "ancient" one is gone for good.
    EXPECT_EQ(dir.read("letter.txt.BAK"), "first on disk");
    EXPECT_EQ(host::fileMode(dir.path("letter.txt")), std::optional<mode_t>(0640));
    EXPECT_TRUE(log.calls.empty());

    // With the switch off the file is written in place and the backup stays.
    editorOptions &= ~engine::optKeepBackup;
    type(*ed, "third ");
    ASSERT_TRUE(ed->save());
    // With backups on, this would now read "first second on disk".
    EXPECT_EQ(dir.read("letter.txt.BAK"), "first on disk");
    // Leading dots belong to the name: ".profile" backs up as ".profile.BAK".
    editorOptions |= engine::optKeepBackup;
    dir.write(".profile", "p");
    auto dot = open(dir.path(".profile"));
    // Nothing was typed, but save writes all the same and so makes the backup that the next line
    // reads.
    ASSERT_TRUE(dot->save());
    EXPECT_EQ(dir.read(".profile.BAK"), "p");
}

TEST_F(FileEditorTest, NewFileLeavesAnUnrelatedBackupAlone) {
    // A backup left from an earlier letter.txt: saving a new letter.txt has
    // nothing to keep and must not destroy it.
    dir.write("letter.txt.BAK", "backup of an earlier letter");
    auto ed = open("");
    // Naming an untitled editor by hand gives a text whose file does not exist yet, without the
    // report of a failed read that opening the missing name would cause.
    ed->fileName = dir.path("letter.txt");
    type(*ed, "new");
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(dir.read("letter.txt"), "new");
    EXPECT_EQ(dir.read("letter.txt.BAK"), "backup of an earlier letter");
}

TEST_F(FileEditorTest, BackupKeepsTheWholeNameSoEveryFileHasItsOwn) {
    // foo.c and foo.h would share one backup if the extension were dropped,
    // and x.BAK would be its own backup.
    for (const char* name : {"foo.c", "foo.h", "notes.BAK"})
        dir.write(name, std::string("old ") + name);
    // A second loop, so that the three files exist before the first save. A backup that took the
    // name of one of the others would then be noticed when that file is opened.
    for (const char* name : {"foo.c", "foo.h", "notes.BAK"}) {
        SCOPED_TRACE(name);
        auto ed = open(dir.path(name));
        type(*ed, "new ");
        ASSERT_TRUE(ed->save());
        EXPECT_EQ(dir.read(name), std::string("new old ") + name);
        EXPECT_EQ(dir.read(std::string(name) + ".BAK"), std::string("old ") + name);
    }
    // Three files and three backups. The backup of notes.BAK is notes.BAK.BAK, and no temporary
    // file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 6);
    EXPECT_TRUE(log.calls.empty());
}

// --- closing ------------------------------------------------------------------------

TEST_F(FileEditorTest, CloseQuestionAndItsAnswers) {
    // `closes` is the result of validate, and `stillModified` the flag after it. They are separate
    // because an answer other than Yes, No or Cancel closes the editor but leaves the text marked
    // as changed.
    struct Case {
        const char* name;
        bool named;
        uint16_t answer;
        bool closes;
        bool stillModified;
        const char* onDisk; // the file's content afterwards
    };
    const std::vector<Case> cases = {
        {"Yes saves", true, ui::cmdYes, true, false, "typed text"},
        {"No drops the changes", true, ui::cmdNo, true, false, "text"},
        {"Cancel refuses", true, ui::cmdCancel, false, true, "text"},
        {"any other answer closes", true, ui::cmdOk, true, true, "text"},
        {"Yes on an untitled text asks for a name; cancelled", false, ui::cmdYes, false, true,
         "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written anew because the case answered with Yes leaves "typed text" in it.
        dir.write("t.txt", "text");
        log.calls.clear();
        auto ed = open(c.named ? dir.path("t.txt") : "");
        type(*ed, "typed ");
        // Keeps a reference to the current case, so it must not be called after the loop; it is
        // taken out of the log below. A request for a file name always gets Cancel, whatever the
        // case answers to the first question.
        log.answer = [&](uint16_t code, void*) {
            return code == engine::dcAskFileName ? uint16_t(ui::cmdCancel) : c.answer;
        };
        EXPECT_EQ(ed->validate(ui::cmdClose), c.closes);
        EXPECT_EQ(ed->modified, c.stillModified);
        EXPECT_EQ(dir.read("t.txt"), c.onDisk);
        ASSERT_FALSE(log.calls.empty());
        EXPECT_EQ(log.calls[0].code, c.named ? engine::dcAskSaveNamed : engine::dcAskSaveUnnamed);
        EXPECT_EQ(log.calls[0].name, c.named ? dir.path("t.txt") : "");
        if (!c.named) {
            // Yes on an untitled text leads on to the question for a name. Cancelling that one
            // means nothing was saved, so the close is refused and the text kept.
            EXPECT_EQ(log.codes().back(), engine::dcAskFileName);
        }
    }
    log.answer = nullptr;
    log.calls.clear();
    // Nothing is asked for an unchanged text, nor when another window takes
    // the focus.
    auto ed = open(dir.path("t.txt"));
    EXPECT_TRUE(ed->validate(ui::cmdQuit));
    type(*ed, "x");
    // The text has been changed by now, so it is the command alone that makes the difference:
    // losing the focus does not put the text at risk.
    EXPECT_TRUE(ed->validate(ui::cmdReleasedFocus));
    EXPECT_TRUE(log.calls.empty());
    // Without a dialog function every question is answered with Cancel.
    engine::EditorDialogHook = engine::cancelEditorDialog;
    // The editor holds an unsaved "x". A program that installs no dialogs can therefore not lose
    // text by quitting; the quit is refused.
    EXPECT_FALSE(ed->validate(ui::cmdQuit));
}

TEST_F(FileEditorTest, SaveAsTakesTheExpandedNameButTheClipboardStaysNameless) {
    auto ed = open("");
    type(*ed, "clip");
    const std::string chosen = dir.path("sub/../chosen.txt");
    std::filesystem::create_directory(dir.path("sub"));
    // For a file name, `param` points to the string that receives the choice, and the answer must
    // not be Cancel for it to be used. Other questions get Cancel.
    log.answer = [&](uint16_t code, void* param) -> uint16_t {
        if (code != engine::dcAskFileName) return ui::cmdCancel;
        *static_cast<std::string*>(param) = chosen;
        return ui::cmdOk;
    };
    ASSERT_TRUE(ed->saveAs());
    EXPECT_EQ(ed->fileName, dir.path("chosen.txt"));
    EXPECT_EQ(dir.read("chosen.txt"), "clip");

    engine::clipboardEditor = ed.get();
    ed->fileName.clear();
    // Saves to the same name again. The file of the first saveAs becomes the backup, which is how
    // the last check of this part shows that the clipboard text was really written.
    EXPECT_TRUE(ed->saveAs());
    // The global pointer does not own the editor, so it is cleared before `ed` goes out of scope
    // and leaves it dangling.
    engine::clipboardEditor = nullptr;
    EXPECT_TRUE(ed->fileName.empty());
    EXPECT_EQ(dir.read("chosen.txt.BAK"), "clip");

    // Cancelled: the name stays as it was.
    log.answer = nullptr;
    ed->fileName = "/kept";
    // A cancelled question makes saveAs return false before anything is written, so the made-up
    // path "/kept" is never touched.
    EXPECT_FALSE(ed->saveAs());
    EXPECT_EQ(ed->fileName, "/kept");
}

TEST_F(FileEditorTest, SaveCommandsAreHandled) {
    dir.write("c.txt", "c");
    auto ed = open(dir.path("c.txt"));
    type(*ed, "b");
    ui::Event ev = ui::Event::command(ui::cmdSave);
    ed->handleEvent(ev);
    // The handler clears the event it has dealt with, so nobody after it acts on the same command
    // again.
    EXPECT_EQ(ev.what, ui::evNothing);
    EXPECT_EQ(dir.read("c.txt"), "bc");
    ev = ui::Event::command(ui::cmdSaveAs);
    ed->handleEvent(ev);
    EXPECT_EQ(ev.what, ui::evNothing);
    // A single question in total: the save went straight to the known name, and only the second
    // command asked for one. With no answer function set that question counts as cancelled, yet
    // the event is used up all the same.
    EXPECT_EQ(log.codes(), std::vector<uint16_t>{engine::dcAskFileName});
}

} // namespace

// LF texts: a file without any CR is loaded with each LF turned into CR LF
// and saved with each CR LF (and any lone CR) turned back into LF; a file
// with a CR is a CR text, byte for byte. The 65520-byte limit counts the
// text as the editor holds it.

#include "FilewinTestSupport.h"

#include "filewin/FileEditor.h"
#include "platform/host/BlockAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace filewin;
using namespace filewintest;

namespace {

class FileEditorLineEndsTest : public FileEditorFixture {
protected:
    void press(FileEditor& ed, uint16_t key) {
        ui::Event ev = ui::Event::key(key);
        ed.handleEvent(ev);
    }
    void command(FileEditor& ed, uint16_t cmd) {
        ui::Event ev = ui::Event::command(cmd);
        ed.handleEvent(ev);
    }
    // Answers the Save As question with `name`.
    void answerSaveAs(const std::string& name) {
        log.answer = [name](uint16_t code, void* param) -> uint16_t {
            if (code != engine::dcAskFileName) return ui::cmdCancel;
            *static_cast<std::string*>(param) = name;
            return ui::cmdOk;
        };
    }
};

constexpr uint16_t keyEnter = 0x1C0D;
constexpr uint16_t keyCtrlY = 0x1519;

// The text as the editor holds it: each LF of an LF text as CR LF.
std::string withCrLf(const std::string& lfText) {
    std::string s;
    for (char c : lfText) {
        if (c == '\n') s += '\r';
        s += c;
    }
    return s;
}

TEST_F(FileEditorLineEndsTest, LoadingAndSavingUnchangedGivesTheSameBytes) {
    std::string everyByteButCr;
    for (int i = 0; i < 256; ++i)
        if (i != '\r') everyByteButCr += static_cast<char>(i);
    std::string acrossABlockStep;
    for (int i = 0; i < 200; ++i)
        acrossABlockStep += std::string(19, 'x') + '\n'; // 4000 bytes, 4200 in the editor
    struct Case {
        const char* name;
        std::string disk;
        LineEnds kind;
    };
    const std::vector<Case> cases = {
        {"LF lines", "one\ntwo\nthree\n", LineEnds::Lf},
        {"final line without its end", "one\ntwo", LineEnds::Lf},
        {"only line ends", "\n\n\n", LineEnds::Lf},
        {"no line end at all", "just words", LineEnds::Lf},
        {"empty", "", LineEnds::Lf},
        {"NUL bytes", std::string("a\0b\n\0\n", 6), LineEnds::Lf},
        {"Ctrl-Z", "end\n\x1A", LineEnds::Lf},
        {"every byte but CR", everyByteButCr + everyByteButCr, LineEnds::Lf},
        {"grows past a block step", acrossABlockStep, LineEnds::Lf},
        {"CR LF lines", "one\r\ntwo\r\n", LineEnds::Cr},
        {"CR LF, final line without its end", "one\r\ntwo", LineEnds::Cr},
        {"lone CR", "a\rb\rc", LineEnds::Cr},
        {"one CR among LFs", "a\nb\rc\nd\n", LineEnds::Cr},
        {"CR at the very end", "a\nb\r", LineEnds::Cr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("f", c.disk);
        auto ed = open(dir.path("f"));
        ASSERT_TRUE(ed->valid);
        EXPECT_EQ(ed->lineEnds, c.kind);
        const std::string text = c.kind == LineEnds::Lf ? withCrLf(c.disk) : c.disk;
        EXPECT_EQ(textOf(*ed), text);
        EXPECT_EQ(ed->extent.y, std::count(text.begin(), text.end(), '\r') + 1);
        EXPECT_EQ(ed->capacity, FileEditor::roundedCapacity(text.size()));
        // Saved with the gap at every place, so that the gap also splits a
        // CR LF; long texts at a few places only.
        const size_t step = text.size() > 64 ? text.size() / 5 + 1 : 1;
        for (size_t at = 0; at <= text.size(); at += step) {
            placeCursor(*ed, static_cast<uint16_t>(at));
            ASSERT_TRUE(ed->saveText());
            ASSERT_EQ(dir.read("f"), c.disk) << "gap at " << at;
        }
    }
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(FileEditorLineEndsTest, EditingAnLfTextSavesLfOnly) {
    auto clip = open("");
    engine::clipboardEditor = clip.get();
    dir.write("f", "first line\nsecond line\nthird\n");
    auto ed = open(dir.path("f"));
    // Enter after "first": the editor inserts CR LF.
    placeCursor(*ed, 5);
    press(*ed, keyEnter);
    // Ctrl-Y on "second line" removes it with its line end.
    placeCursor(*ed, static_cast<uint16_t>(textOf(*ed).find("second")));
    press(*ed, keyCtrlY);
    // A block across a line end ("line\r\nthi"), copied to the end.
    const auto start = static_cast<uint16_t>(textOf(*ed).find("line"));
    ed->selectSpan(start, static_cast<uint16_t>(start + 9), false);
    command(*ed, ui::cmdCopy);
    placeCursor(*ed, ed->length);
    command(*ed, ui::cmdPaste);
    // And a lone CR that got in by a paste of raw bytes.
    type(*ed, "\rend");
    engine::clipboardEditor = nullptr;
    EXPECT_EQ(textOf(*ed), "first\r\n line\r\nthird\r\nline\r\nthi\rend");
    ASSERT_TRUE(ed->save());
    EXPECT_EQ(dir.read("f"), "first\n line\nthird\nline\nthi\nend");
    EXPECT_EQ(dir.read("f.BAK"), "first line\nsecond line\nthird\n");
}

TEST_F(FileEditorLineEndsTest, APasteBreaksLinesAsEnterDoesInEachKind) {
    // The terminal's paste, with auto-indent on: each line break is Enter's
    // CR LF, which an LF text saves as LF and a CR text keeps.
    struct Case {
        const char* name;
        std::string disk;
        std::string saved;
    };
    const Case cases[] = {
        {"LF text", "  a\n", "  a\n  x\n\ty\n"},
        {"CR LF text", "  a\r\n", "  a\r\n  x\r\n\ty\r\n"},
        {"text of lone CRs", "  a\r", "  a\r  x\r\n\ty\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("f", c.disk);
        auto ed = open(dir.path("f"));
        ed->autoIndent = true;
        placeCursor(*ed, ed->length);
        ui::Event ev = ui::Event::paste("  x\n\ty\n");
        ed->handleEvent(ev);
        ASSERT_TRUE(ed->saveText());
        EXPECT_EQ(dir.read("f"), c.saved);
    }
}

TEST_F(FileEditorLineEndsTest, TheLimitCountsTheConvertedText) {
    // n bytes with k LFs need n + k: at 65520 the file loads, one more is
    // too large.
    auto lfFile = [](size_t total, size_t lfs) {
        std::string s(total - 2 * lfs, 'x');
        s += std::string(lfs, '\n');
        return s;
    };
    struct Case {
        const char* name;
        std::string disk;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"1000 LFs, 65520 converted", lfFile(65520, 1000), true},
        {"1000 LFs, 65521 converted", lfFile(65521, 1000), false},
        {"nothing but LFs, 65520 converted", std::string(32760, '\n'), true},
        {"nothing but LFs, 65522 converted", std::string(32761, '\n'), false},
        {"no LF, 65520 bytes", std::string(65520, 'x'), true},
        {"a CR text of 65520 bytes", std::string(32760, '\n') + std::string(32760, '\r'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.calls.clear();
        dir.write("f", c.disk);
        auto ed = open(dir.path("f"));
        EXPECT_EQ(ed->valid, c.loads);
        if (!c.loads) {
            EXPECT_EQ(log.codes(), std::vector<uint16_t>{engine::dcNoMemory});
            EXPECT_EQ(ed->length, 0);
            continue;
        }
        EXPECT_TRUE(log.calls.empty());
        EXPECT_EQ(ed->length, engine::maxBufferSize);
        ASSERT_TRUE(ed->saveText());
        EXPECT_EQ(dir.read("f"), c.disk);
    }
}

TEST_F(FileEditorLineEndsTest, TheConvertedTextNeedsABlockThatCanGrow) {
    // 4000 bytes fit the first block, their 4200 converted ones do not.
    std::string disk;
    for (int i = 0; i < 200; ++i)
        disk += std::string(19, 'x') + '\n';
    dir.write("f", disk);
    host::BlockAllocator small(4096 + 64);
    host::BlockAllocator* previous = host::setBlockAllocator(&small);
    {
        auto ed = open(dir.path("f"));
        EXPECT_FALSE(ed->valid);
        EXPECT_EQ(ed->length, 0);
    }
    host::setBlockAllocator(previous);
    EXPECT_EQ(log.codes(), std::vector<uint16_t>{engine::dcNoMemory});
}

TEST_F(FileEditorLineEndsTest, NewTextsAreLfAndSaveAsKeepsTheKind) {
    struct Case {
        const char* name;
        std::string disk; // empty: an untitled text
        std::string saved;
    };
    const std::vector<Case> cases = {
        {"untitled text", "", "new\ntext"},
        {"LF text", "old\n", "new\ntextold\n"},
        {"CR text", "old\r\n", "new\r\ntextold\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FileEditor> ed;
        if (c.disk.empty()) {
            ed = open("");
        } else {
            dir.write("old.txt", c.disk);
            ed = open(dir.path("old.txt"));
        }
        type(*ed, "new");
        press(*ed, keyEnter);
        type(*ed, "text");
        answerSaveAs(dir.path("saved.txt"));
        ASSERT_TRUE(ed->saveAs());
        EXPECT_EQ(dir.read("saved.txt"), c.saved);
        std::filesystem::remove(dir.path("saved.txt"));
        std::filesystem::remove(dir.path("saved.txt.BAK"));
    }
    // The clipboard is an untitled text too.
    auto clip = open("");
    engine::clipboardEditor = clip.get();
    type(*clip, "a\r\nb");
    answerSaveAs(dir.path("clip.txt"));
    EXPECT_TRUE(clip->saveAs());
    engine::clipboardEditor = nullptr;
    EXPECT_EQ(dir.read("clip.txt"), "a\nb");
}

} // namespace

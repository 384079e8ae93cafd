// Find and replace: the scan rules, whole words, case folding, the dialogs
// raised through the hook and the replace loop.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace enginetest;
using engine::TextEditor;

namespace {

// Drives text search at two levels: the bare scan functions over byte arrays, and a whole editor
// through search, find, replace and searchAndReplace. Pattern, replacement and options live in
// engine globals, which the editor-level tests either write through settings() or let a faked
// dialog fill in. Questions and messages end in hook.answer, which may write into the record it is
// passed before it returns the button. Results are read back from the selection, the cursor, the
// text and the recorded calls. Since searches begin at the cursor, a test loads its text and
// places the cursor before it searches.
struct ScanCase {
    const char* name;
    std::string text;
    std::string pattern;
    uint16_t exact;
    uint16_t folded;
};

const uint16_t none = engine::notFound;
// Offsets are those of the first match. In the long text, 40 times a plus "ab" makes 41 a's before
// the b, so the match begins at 40. The pairs @ and `, [ and { differ only in bit 5, just like a
// letter's two cases, so folding must check for a letter before it ignores that bit.
const ScanCase scanCases[] = {
    {"candidate behind a failed one", "aab", "ab", 1, 1},
    {"empty pattern", "abc", "", none, none},
    {"empty text", "", "a", none, none},
    {"pattern longer than text", "ab", "abc", none, none},
    {"whole text", "abc", "abc", 0, 0},
    {"at the very end", "xxxxxabc", "abc", 5, 5},
    {"case differs", "Datei datei", "DATEI", none, 0},
    {"folded pattern", "xDATEI", "datei", none, 1},
    {"umlauts are not folded", "\x84", "\x8e", none, none},
    {"bit 5 alone is no match", "@", "`", none, none},
    {"bracket is not a letter", "[", "{", none, none},
    {"single byte", std::string(34, 'z') + "q", "q", 34, 34},
    {"long text, match past 16", std::string(40, 'a') + "ab", "ab", 40, 40},
    {"near miss at every place", std::string(50, 'a'), "aab", none, none},
};

TEST(Scan, MatchingRules) {
    for (const ScanCase& c : scanCases) {
        // Unsigned bytes with a separate length: values such as 0x84 stay above 127, and the scans
        // need no terminating NUL.
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
        const auto n = static_cast<uint16_t>(c.text.size());
        EXPECT_EQ(engine::scanExact(bytes, n, c.pattern), c.exact) << c.name;
        EXPECT_EQ(engine::scanFolded(bytes, n, c.pattern), c.folded) << c.name;
    }
}

TEST(Scan, AgreesWithAPlainSearchAtEveryLengthAndOffset) {
    // Every text length from 0 to 70 and every match position, so that both
    // the wide and the tail part of the scans are crossed.
    for (int len = 0; len <= 70; ++len) {
        // With at = -1 no match is planted. The largest at is len - 3, where the match ends on the
        // last byte, so a scan that reads or stops one byte off shows up here.
        for (int at = -1; at + 3 <= len; ++at) {
            std::string text(len, 'x');
            // An A every five bytes starts a candidate in both scans, but no b follows it, so the
            // planted "Abc" stays the only match.
            for (int i = 0; i < len; i += 5)
                text[i] = 'A'; // near misses
            // Planting comes after the near misses, which could otherwise overwrite a letter of
            // the match.
            if (at >= 0) text.replace(at, 3, "Abc");
            const std::string lower = "abc";
            const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
            // std::string::find is the reference for both scans. The text holds "abc" in no other
            // mix of cases, so the folded scan must give the same offset as the exact one.
            const size_t exact = text.find("Abc");
            EXPECT_EQ(engine::scanExact(bytes, len, "Abc"),
                      exact == std::string::npos ? none : exact)
                << len << "/" << at;
            EXPECT_EQ(engine::scanFolded(bytes, len, lower),
                      exact == std::string::npos ? none : exact)
                << len << "/" << at;
        }
    }
}

// The engine's search settings outlive a test, so they are reset on the way in and on the way out.
// The hook is declared before the editor and is therefore destroyed after it.
struct SearchFixture : ::testing::Test {
    HookRecorder hook;
    PolicyEditor ed{ui::Rect(0, 0, 30, 5)};
    SearchFixture() { resetSearchSettings(); }
    ~SearchFixture() override { resetSearchSettings(); }
    // Sets what searchAndReplace() works from without going through a dialog. search() takes its
    // pattern and options as arguments instead.
    void settings(const char* find, const char* repl, uint16_t options) {
        engine::findText.assign(find);
        engine::replaceText.assign(repl);
        engine::editorOptions = options;
    }
};

// A match counts as a word when neither neighbour is a word character. Letters, digits and the
// underscore join a word; a hyphen, the ends of the text and the high bytes used here do not. A
// rejected match does not end the search: in "cats cat" the one at 0 is followed by s, so the scan
// goes on to 5.
TEST_F(SearchFixture, WholeWordsRule) {
    struct Case {
        const char* name;
        const char* text;
        bool found;
        uint16_t at;
    } cases[] = {
        {"inside concatenate", "concatenate", false, 0},
        {"before an underscore", "cat_food", false, 0},
        {"before a hyphen", "cat-food", true, 0},
        {"at the very end", "a cat", true, 2},
        {"next to high bytes",
         "\x84"
         "cat\x94",
         true, 1},
        {"skips a part-word match", "cats cat", true, 5},
        {"a digit joins the word", "cat9 1cat", false, 0},
    };
    for (const Case& c : cases) {
        setText(ed, c.text);
        EXPECT_EQ(ed.search("cat", engine::optWholeWords), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(ed.selectionStart, c.at) << c.name;
            // The cursor ends up behind the match, which is what lets a repeated search move on to
            // the next one.
            EXPECT_EQ(ed.cursor, c.at + 3) << c.name;
        }
    }
}

TEST_F(SearchFixture, SearchStartsAtTheCursorAndNeverWraps) {
    setText(ed, "abc abc");
    // Column 1 lies inside the first "abc", so only the one at 4 is still ahead.
    ed.moveCursor(1, 0);
    EXPECT_TRUE(ed.search("abc", 0));
    EXPECT_EQ(ed.selectionStart, 4);
    // The cursor now stands at 7, the length of the text, with nothing left to scan.
    EXPECT_FALSE(ed.search("abc", 0)) << "at the end every search fails";
    EXPECT_EQ(ed.selectionStart, 4) << "and nothing changes";
    setText(ed, "xabc");
    ed.moveCursor(2, 0);
    // The match at 2 starts right at the cursor. The word rule must still look at the a at 1,
    // although the scan itself never covers that byte.
    EXPECT_TRUE(ed.search("bc", engine::optWholeWords) == false)
        << "the byte before the match may lie before the cursor";
}

TEST_F(SearchFixture, OverlappingMatchesAreNotFoundTwice) {
    setText(ed, "aaa");
    settings("aa", "", 0);
    ed.searchAndReplace();
    EXPECT_EQ(ed.selectionStart, 0);
    EXPECT_EQ(ed.selectionEnd, 2);
    EXPECT_EQ(hook.count(engine::dcNotFound), 0);
    // The second search begins at 2, where a single a is left. The overlapping match at 1 is
    // passed over and the failure is reported.
    ed.searchAndReplace();
    EXPECT_EQ(hook.count(engine::dcNotFound), 1);
}

TEST_F(SearchFixture, FindAsksTheDialogAndTakesItsRecord) {
    setText(ed, "one Two three two");
    hook.answer = [](uint16_t code, void* param) -> uint16_t {
        if (code != engine::dcFindDialog) return ui::cmdOk;
        auto* data = static_cast<engine::FindDialogData*>(param);
        // The dialog's record arrives filled with the current options, including bits that have
        // nothing to do with replacing.
        EXPECT_EQ(data->options, engine::optReplaceMode | engine::optReplaceAll | 0x0104);
        // Only the pattern is written. The options go back as they came, so the missing replace
        // mode bit afterwards is the work of find() alone.
        data->findText.assign("two");
        return ui::cmdOk;
    };
    engine::editorOptions = 0x0104 | engine::optReplaceMode | engine::optReplaceAll;
    ed.find();
    EXPECT_EQ(engine::findText.str(), "two");
    EXPECT_EQ(engine::editorOptions, 0x0104 | engine::optReplaceAll) << "Find clears replace mode";
    EXPECT_EQ(ed.selectionStart, 4) << "one search only, case folded";
    EXPECT_EQ(ed.selectionEnd, 7);
    EXPECT_EQ(textOf(ed), "one Two three two");

    // Search Again finds the next one; cancelling the dialog changes nothing.
    ed.searchAndReplace();
    EXPECT_EQ(ed.selectionStart, 14);
    // Without an answer function the dialog counts as cancelled, so find() must neither search nor
    // touch the stored pattern.
    hook.answer = nullptr;
    ed.moveCursor(0, 0);
    ed.find();
    EXPECT_EQ(ed.cursor, 0);
    EXPECT_EQ(engine::findText.str(), "two");
}

TEST_F(SearchFixture, EmptyTextIsNeverFound) {
    setText(ed, "abc");
    ed.searchAndReplace();
    EXPECT_EQ(hook.count(engine::dcNotFound), 1) << "Search Again before any Find";
    // Replace All runs until nothing more is found, so finding nothing is its normal end and
    // raises no message. The count therefore stays at the 1 left by the plain search above.
    settings("", "x", engine::optReplaceMode | engine::optReplaceAll);
    ed.searchAndReplace();
    EXPECT_EQ(hook.count(engine::dcNotFound), 1) << "Replace All ends silently";
    EXPECT_EQ(textOf(ed), "abc");
}

TEST_F(SearchFixture, ReplaceAllWithoutAskingIsLinearAndTerminates) {
    setText(ed, "aaa");
    // The replacement contains the pattern. The loop has to go on behind the inserted text, or it
    // would match its own output forever; three a's become exactly six.
    settings("a", "aa", engine::optReplaceMode | engine::optReplaceAll);
    ed.searchAndReplace();
    EXPECT_EQ(textOf(ed), "aaaaaa");
    EXPECT_EQ(hook.calls.size(), 0u);
}

TEST_F(SearchFixture, ReplaceAnswersYesNoAndCancel) {
    struct Case {
        const char* name;
        uint16_t options;
        // Replies given to the successive questions, in order. A No leaves the match alone and
        // moves on, while a Cancel ends the loop but keeps the replacements already made.
        std::vector<uint16_t> answers;
        const char* expected;
        int asked;
    } cases[] = {
        {"all with yes and no",
         engine::optReplaceAll,
         {ui::cmdYes, ui::cmdNo, ui::cmdYes},
         "X x X",
         3},
        {"every answer no", engine::optReplaceAll, {ui::cmdNo, ui::cmdNo, ui::cmdNo}, "x x x", 3},
        {"cancel stops at once", engine::optReplaceAll, {ui::cmdYes, ui::cmdCancel}, "X x x", 2},
        {"one step only", 0, {ui::cmdYes}, "X x x", 1},
    };
    for (const Case& c : cases) {
        setText(ed, "x x x");
        settings("x", "X",
                 engine::optReplaceMode | engine::optAskBeforeReplace | engine::optMatchCase |
                     c.options);
        size_t next = 0;
        std::vector<ui::Point> positions;
        // The recorded calls add up over the cases, so they are dropped before each run to keep
        // the counts per case.
        hook.calls.clear();
        hook.answer = [&](uint16_t code, void* param) -> uint16_t {
            if (code != engine::dcAskReplace) return ui::cmdOk;
            positions.push_back(engine::unpackScreenPosition(param));
            // When the replies run out the answer is Cancel, so a loop that asks too often stops
            // and fails on the count instead of running on.
            return next < c.answers.size() ? c.answers[next++] : uint16_t{ui::cmdCancel};
        };
        ed.searchAndReplace();
        EXPECT_EQ(textOf(ed), c.expected) << c.name;
        EXPECT_EQ(hook.count(engine::dcAskReplace), c.asked) << c.name;
        EXPECT_EQ(hook.count(engine::dcNotFound), 0) << c.name;
        ASSERT_FALSE(positions.empty());
        // The editor's corner is at 0,0, so text column 1, just behind the first x, is also column
        // 1 on the screen.
        EXPECT_EQ(positions[0], ui::Point(1, 0)) << c.name << ": the cursor after the match";
    }
}

TEST_F(SearchFixture, ReplaceTakesTheDialogsRecordAndSetsReplaceMode) {
    setText(ed, "cat dog cat");
    hook.answer = [](uint16_t code, void* param) -> uint16_t {
        if (code != engine::dcReplaceDialog) return ui::cmdOk;
        auto* data = static_cast<engine::ReplaceDialogData*>(param);
        data->findText.assign("cat");
        data->replaceText.assign("bird");
        // Replace mode is left out on purpose: replace() has to add it, as the check on
        // editorOptions below shows. Without the asking option both cats are replaced with no
        // question.
        data->options = engine::optReplaceAll;
        return ui::cmdOk;
    };
    ed.replace();
    EXPECT_EQ(textOf(ed), "bird dog bird");
    EXPECT_EQ(engine::editorOptions, engine::optReplaceAll | engine::optReplaceMode);
    EXPECT_EQ(engine::replaceText.str(), "bird");
    // A Find afterwards runs one search; Replace All stays set for later.
    ed.moveCursor(0, 0);
    hook.answer = [](uint16_t code, void* param) -> uint16_t {
        if (code == engine::dcFindDialog)
            static_cast<engine::FindDialogData*>(param)->findText.assign("bird");
        return ui::cmdOk;
    };
    ed.find();
    EXPECT_EQ(textOf(ed), "bird dog bird") << "Find replaces nothing";
    EXPECT_EQ(ed.selectionStart, 0);
    EXPECT_EQ(ed.selectionEnd, 4) << "one search only";
    EXPECT_EQ(engine::editorOptions, engine::optReplaceAll);
}

TEST_F(SearchFixture, AReplacementThatDoesNotFitGoesOnWithTheNextMatch) {
    ed.undoEnabled = false;
    // The limit is 65520 bytes. Putting four bytes in place of one would give 65521, so each of
    // the two replacements is refused and the text keeps its length.
    std::string t(65518, '.');
    t[10] = 'a';
    t[20] = 'a';
    setText(ed, t);
    settings("a", "bbbb", engine::optReplaceMode | engine::optReplaceAll);
    ed.searchAndReplace();
    EXPECT_EQ(hook.count(engine::dcNoMemory), 2) << "each match tried once";
    EXPECT_EQ(ed.length, 65518);
    // The second match is at 20, so the cursor rests behind it. A refused replacement still moves
    // the search forward, which keeps the loop from trying the same match again.
    EXPECT_EQ(ed.cursor, 21);
}

// --- UTF-8 texts and patterns --------------------------------------------------

TEST_F(SearchFixture, Utf8TextsMatchByCharacterWithLettersOfEveryScriptFolded) {
    ScopedUtf8Locale locale;
    // ΣΟΦΊΑ σοφία ÉTÉ été e+acute φιλοσοφία KELVIN-k e
    const std::string text = "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91 "            // 0
                             "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1 "            // 11
                             "\xC3\x89T\xC3\x89 "                                   // 22
                             "\xC3\xA9t\xC3\xA9 "                                   // 28
                             "e\xCC\x81 "                                           // 34
                             "\xCF\x86\xCE\xB9\xCE\xBB\xCE\xBF\xCF\x83\xCE\xBF\xCF" // 38
                             "\x86\xCE\xAF\xCE\xB1 "                                //
                             "\xE2\x84\xAA "                                        // 57
                             "e";                                                   // 61
    // Start and end are byte offsets, so five Greek letters span 0 to 10. The end is listed
    // separately because folding can change the length: "k " has two bytes, but the Kelvin sign
    // takes three, and with its blank the match runs from 57 to 61.
    struct Case {
        const char* name;
        const char* pattern;
        uint16_t options;
        bool found;
        uint16_t start, end;
    } cases[] = {
        {"Greek capitals fold", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", 0, true, 0, 10},
        {"Greek with case", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", engine::optMatchCase, true,
         11, 21},
        {"final sigma folds with sigma", "\xCF\x82", 0, true, 0, 2},
        {"accented capitals fold", "\xC3\xA9t\xC3\xA9", 0, true, 22, 27},
        {"accented with case", "\xC3\xA9t\xC3\xA9", engine::optMatchCase, true, 28, 33},
        {"a whole word", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", engine::optWholeWords, true, 0,
         10},
        {"not inside a Greek word", "\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1",
         engine::optWholeWords | engine::optMatchCase, false, 0, 0},
        {"a letter is not found without its mark", "e ", 0, false, 0, 0},
        {"nor with case", "e ", engine::optMatchCase, false, 0, 0},
        {"a folded match may differ in length", "k ", 0, true, 57, 61},
    };
    for (const Case& c : cases) {
        // A successful search moves the cursor, so each case loads the text afresh.
        setUtf8Text(ed, text);
        EXPECT_EQ(ed.search(c.pattern, c.options), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(ed.selectionStart, c.start) << c.name;
            EXPECT_EQ(ed.selectionEnd, c.end) << c.name;
        }
    }
    // The plain e at the end is found past the one with the mark.
    setUtf8Text(ed, text);
    ed.moveCursor(34, 0);
    EXPECT_TRUE(ed.search("e", 0));
    EXPECT_EQ(ed.selectionStart, 61);
}

TEST_F(SearchFixture, PatternsForByteTextsBecomeCodePage437) {
    ScopedUtf8Locale locale;
    setText(ed, "Gr\x81\xE1"
                "e M\x81ller"); // code page 437 ü and ß: a byte text
    // Only a byte text has its patterns converted, so the rest of the test means nothing if the
    // text was taken for UTF-8.
    ASSERT_EQ(ed.textKind(), engine::TextKind::Bytes);
    // Both strings are given in UTF-8. Their ü becomes byte 0x81 and the ß byte 0xE1 before they
    // are compared or inserted.
    settings("m\xC3\xBCller", "M\xC3\xBCller-\xC3\x9F", engine::optReplaceMode);
    ed.searchAndReplace();
    EXPECT_EQ(hook.count(engine::dcNotFound), 0) << "ü is byte 0x81, case ignored";
    EXPECT_EQ(textOf(ed), "Gr\x81\xE1"
                          "e M\x81ller-\xE1");
    // 0xFF never occurs in UTF-8, so this stays a byte text although its first three bytes form a
    // valid character.
    setText(ed, "\xE4\xB8\xAD\xFF");
    EXPECT_TRUE(ed.search("\xE4\xB8\xAD", engine::optMatchCase))
        << "a character without a code page 437 byte: the pattern's bytes";
    EXPECT_EQ(ed.selectionEnd, 3);
}

} // namespace

// Whole runs of fenrox with piped input: the screen transcripts, the typed
// name, the name rules, the overwrite question and the files left behind.

#include "../support/TempDir.h"
#include "FenroxProcess.h"
#include "ReferenceDetab.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Its 42 characters match the 42 dashes that opening() puts under the program name.
const std::string title = "Entfernen von Tabulatoren aus Text-Dateien";
// Covers a tab inside a line, two tabs in a row, a line without tabs and a last line without a
// line end.
const std::string source = "a\tb\r\n\t\tx\r\nno tab\r\nlast\tline";
// Each tab becomes eight spaces wherever it stands, not a jump to the next tab stop: the one after
// "a" gives eight, not seven. The unterminated last line gains a CR LF.
const std::string expanded = "a        b\r\n                x\r\nno tab\r\nlast        line\r\n";

// Joins screen lines, each followed by its line end.
std::string screen(std::initializer_list<std::string> lines) {
    // An empty string in the list gives a blank line, and the result always ends with a line end
    // unless the list is empty.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The first eight lines of every run, up to the question for a name.
std::string opening() {
    return screen({"Fenrox 1.0  (c) Tessavorlin", std::string(42, '-'), "", "", "", title, "", ""});
}

// The opening of a run without a name argument. The typed text closes the question line because
// fenrox echoes what it reads from a pipe.
std::string typedOpening(const std::string& typed) {
    return opening() + screen({"nur <ENTER> = Abbrechen", "", "--> Welche Datei lesen? " + typed});
}

TEST(FenroxRun, nameOnCommandLineGivesTheWholeTranscript) {
    TempDir dir;
    dir.write("lies.txt", source);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {"lies.txt"}, "", exitCode);
    EXPECT_EQ(exitCode, 0);
    // Compares the whole output, so an extra or missing blank line fails the test too.
    EXPECT_EQ(output, opening() + screen({"", "",
                                          "Bearbeite: LIES.TXT (Quelldatei umbenennen in: "
                                          "LIES.QUL)",
                                          "", "Bearbeitung...", "", "Fertig!"}));
    EXPECT_EQ(dir.read("lies.txt"), expanded);
    EXPECT_EQ(dir.read("LIES.QUL"), source);
    // The list must be complete: a temporary file left behind would show up here.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"LIES.QUL", "lies.txt"}));
}

TEST(FenroxRun, typedNameGivesTheWholeTranscript) {
    TempDir dir;
    dir.write("lies.txt", source);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {}, "lies.txt\n", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(output,
              typedOpening("lies.txt") +
                  screen({"", "", "Bearbeite: LIES.TXT (Quelldatei umbenennen in: LIES.QUL)", "",
                          "Bearbeitung...", "", "Fertig!"}));
    EXPECT_EQ(dir.read("lies.txt"), expanded);
}

TEST(FenroxRun, emptyNameCancelsWithoutTouchingTheDisk) {
    // Four ways to give no name: a bare ENTER, blanks and a tab, end of input without any line,
    // and a line whose first field, before the comma, is empty. The last one shows that the text
    // behind the comma is not used instead.
    for (const char* input : {"\n", "   \t \n", "", ",lies.txt\n"}) {
        SCOPED_TRACE(input);
        TempDir dir;
        dir.write("lies.txt", source);
        int exitCode = -1;
        std::string output = runFenrox(dir.path(), {}, input, exitCode);
        EXPECT_EQ(exitCode, 1);
        // 14 is the length of "\nAbgebrochen!\n".
        EXPECT_EQ(output.substr(output.size() - 14), "\nAbgebrochen!\n");
        EXPECT_EQ(output.find("Bearbeite"), std::string::npos);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"lies.txt"});
        EXPECT_EQ(dir.read("lies.txt"), source);
    }
}

// One typed line and the name fenrox must take from it.
struct TypedNameCase {
    const char* name;
    // Sent with a line end added, so "lies.txt\r" arrives as a line that ends in CR LF.
    const char* typed;
    const char* shownName; // the name after "Bearbeite: "
    // False means that the name taken from the line matches no file: the run ends with exit code 1
    // and lies.txt stays as it is.
    bool processed;
};

class TypedName : public testing::TestWithParam<TypedNameCase> {};

TEST_P(TypedName, usesTheFirstFieldOfTheLine) {
    const TypedNameCase& row = GetParam();
    TempDir dir;
    dir.write("lies.txt", source);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {}, std::string(row.typed) + "\n", exitCode);
    EXPECT_EQ(exitCode, row.processed ? 0 : 1);
    // The " (" behind the name makes the match exact at its end; blanks or a CR left on the name
    // would break it.
    std::string shown = std::string("Bearbeite: ") + row.shownName + " (";
    EXPECT_NE(output.find("\n" + shown), std::string::npos) << output;
    if (row.processed) {
        EXPECT_EQ(dir.read("lies.txt"), expanded);
    } else {
        EXPECT_NE(output.find(std::string(row.shownName) + " nicht gefunden!\n"),
                  std::string::npos);
        EXPECT_EQ(dir.read("lies.txt"), source);
    }
}

// An unquoted field ends at a comma and loses the blanks around it. A quoted one runs to the
// closing quote, or to the end of the line if there is none, and keeps its blanks and commas. So "
// lies.txt" in quotes is looked up with both blanks and not found.
INSTANTIATE_TEST_SUITE_P(
    Fenrox, TypedName,
    testing::Values(TypedNameCase{"plain", "lies.txt", "LIES.TXT", true},
                    TypedNameCase{"leadingBlanks", "  \t lies.txt", "LIES.TXT", true},
                    TypedNameCase{"comma", "lies.txt,und mehr Text", "LIES.TXT", true},
                    TypedNameCase{"quoted", "\"lies.txt\" danach", "LIES.TXT", true},
                    TypedNameCase{"quoteNotClosed", "\"lies.txt", "LIES.TXT", true},
                    TypedNameCase{"trailingBlanksDropped", "lies.txt   ,x", "LIES.TXT", true},
                    TypedNameCase{"dosLineEnd", "lies.txt\r", "LIES.TXT", true},
                    TypedNameCase{"quotedLeadingBlanksKept", "\"  lies.txt\"", "  LIES.TXT", false},
                    TypedNameCase{"commaInsideQuotes", "\"lies.txt,x\"", "LIES.TXT,X", false}),
    [](const testing::TestParamInfo<TypedNameCase>& info) { return info.param.name; });

// A name given on the command line that must not lead to a file, and the form in which the message
// shows it.
struct RefusedNameCase {
    const char* name;
    const char* given;
    const char* shownName;
};

class RefusedName : public testing::TestWithParam<RefusedNameCase> {};

// Sets up something that each kind of name could wrongly reach, then checks that the run reports
// it as not found and changes nothing.
TEST_P(RefusedName, isNeverFound) {
    const RefusedNameCase& row = GetParam();
    TempDir dir;
    dir.write("lies.txt", source);
    mkdir(dir.path("text").c_str(), 0755);
    // Makes "text/lies.txt" a real path, so its refusal is due to the directory part and not to a
    // missing file.
    dir.write("text/lies.txt", source);
    // Matches "ordner" without regard to case, so that row is refused because the entry is a
    // directory.
    mkdir(dir.path("ORDNER").c_str(), 0755);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {row.given}, "", exitCode);
    EXPECT_EQ(exitCode, 1);
    std::string tail = screen({"", std::string(row.shownName) + " nicht gefunden!"});
    // Guards the subtraction in the next check, which would wrap for an output shorter than the
    // tail.
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"ORDNER", "lies.txt", "text"}));
    EXPECT_EQ(dir.read("lies.txt"), source);
    EXPECT_EQ(dir.read("text/lies.txt"), source);
}

// "*.TXT" and "lies.tx?" would both fit lies.txt if they were expanded as patterns; they are taken
// literally. Slash, backslash and drive letter stay in the name shown, which is only upper-cased.
INSTANTIATE_TEST_SUITE_P(
    Fenrox, RefusedName,
    testing::Values(RefusedNameCase{"directoryPart", "text/lies.txt", "TEXT/LIES.TXT"},
                    RefusedNameCase{"dosDirectoryPart", "text\\lies.txt", "TEXT\\LIES.TXT"},
                    RefusedNameCase{"dosDrive", "C:LIES.TXT", "C:LIES.TXT"},
                    RefusedNameCase{"star", "*.TXT", "*.TXT"},
                    RefusedNameCase{"questionMark", "lies.tx?", "LIES.TX?"},
                    RefusedNameCase{"missing", "fehlt.txt", "FEHLT.TXT"},
                    RefusedNameCase{"directory", "ordner", "ORDNER"}),
    [](const testing::TestParamInfo<RefusedNameCase>& info) { return info.param.name; });

TEST(FenroxRun, commandTailKeepsInnerSpacesAndDropsTrailingOnes) {
    TempDir dir;
    dir.write("zwei worte.txt", source);
    int exitCode = -1;
    // The two arguments are joined with one space into a single tail. Blanks at both ends go, the
    // one between the words stays, which gives "zwei worte.txt".
    std::string output = runFenrox(dir.path(), {"  zwei", "worte.txt  "}, "", exitCode);
    EXPECT_NE(output.find("Bearbeite: ZWEI WORTE.TXT (Quelldatei umbenennen in: ZWEI WORTE.QUL)"),
              std::string::npos)
        << output;
    EXPECT_EQ(dir.read("zwei worte.txt"), expanded);
    EXPECT_EQ(dir.read("ZWEI WORTE.QUL"), source);
}

TEST(FenroxRun, nameIsMatchedWithoutRegardToCaseAndKeepsTheRealName) {
    TempDir dir;
    dir.write("Brief.Txt", source);
    int exitCode = -1;
    runFenrox(dir.path(), {"BRIEF.txt"}, "", exitCode);
    // The new file keeps the spelling found on the disk, while the backup name is built from the
    // upper-cased name.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"BRIEF.QUL", "Brief.Txt"}));
    EXPECT_EQ(dir.read("Brief.Txt"), expanded);
    EXPECT_EQ(dir.read("BRIEF.QUL"), source);
}

// Needs a file system that tells upper from lower case, since three files differ in nothing else.
// The given spelling must pick its own file, and the other two must keep their tabs.
TEST(FenroxRun, exactSpellingWinsAmongSeveralMatches) {
    TempDir dir;
    dir.write("brief.txt", "klein\t\r\n");
    dir.write("BRIEF.TXT", source);
    dir.write("Brief.txt", "gemischt\t\r\n");
    int exitCode = -1;
    runFenrox(dir.path(), {"BRIEF.TXT"}, "", exitCode);
    EXPECT_EQ(dir.read("BRIEF.TXT"), expanded);
    EXPECT_EQ(dir.read("BRIEF.QUL"), source);
    EXPECT_EQ(dir.read("brief.txt"), "klein\t\r\n");
    EXPECT_EQ(dir.read("Brief.txt"), "gemischt\t\r\n");
}

TEST(FenroxRun, accentedLettersAreUpperCasedInUtf8) {
    TempDir dir;
    // The literal is split because the hex escape would otherwise take in the "be" that follows as
    // more hex digits.
    dir.write("\xc3\xbc"
              "ber.txt",
              source); // "über.txt"
    int exitCode = -1;
    // The capital letter in the argument has to match the small one on the disk, so case is
    // ignored beyond ASCII. This relies on the UTF-8 locale that runFenrox uses by default.
    std::string output = runFenrox(dir.path(),
                                   {"\xc3\x9c"
                                    "BER.TXT"},
                                   "", exitCode);
    EXPECT_NE(output.find("Bearbeite: \xc3\x9c"
                          "BER.TXT (Quelldatei umbenennen in: \xc3\x9c"
                          "BER.QUL)"),
              std::string::npos)
        << output;
    EXPECT_EQ(dir.read("\xc3\xbc"
                       "ber.txt"),
              expanded);
    EXPECT_EQ(dir.read("\xc3\x9c"
                       "BER.QUL"),
              source);
}

// The backup of alt.qul would be ALT.QUL, the same name but for case. The run must stop without
// asking, so the "J" waiting in the input has no effect.
TEST(FenroxRun, sourceWithExtensionQulIsRefusedBeforeAnyChange) {
    TempDir dir;
    dir.write("alt.qul", source);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {"alt.qul"}, "J\n", exitCode);
    EXPECT_EQ(exitCode, 1);
    std::string tail =
        screen({"Bearbeite: ALT.QUL (Quelldatei umbenennen in: ALT.QUL)", "",
                "Die Datei hat schon die Endung .QUL und kann nicht ihre eigene Sicherung sein.",
                "Abgebrochen!"});
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"alt.qul"});
    EXPECT_EQ(dir.read("alt.qul"), source);
}

TEST(FenroxRun, oldBackupThatIsTheSourceItselfIsRefused) {
    TempDir dir;
    dir.write("LIES.QUL", source);
    // lies.txt is a link to LIES.QUL, so the names differ but the file is one. Deleting the old
    // backup would destroy the only copy of the data, which is why the run stops before the
    // question despite the "j".
    ASSERT_EQ(symlink("LIES.QUL", dir.path("lies.txt").c_str()), 0);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {"lies.txt"}, "j\n", exitCode);
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(output.ends_with(screen(
        {"Bearbeite: LIES.TXT (Quelldatei umbenennen in: LIES.QUL)", "",
         "Die Datei mit Endung *.QUL ist dieselbe Datei wie die Quelldatei.", "Abgebrochen!"})))
        << output;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"LIES.QUL", "lies.txt"}));
    EXPECT_EQ(dir.read("LIES.QUL"), source);
}

// One answer to the overwrite question and whether it counts as a yes.
struct OverwriteCase {
    const char* name;
    const char* answer;
    bool overwrites;
};

class OverwriteAnswer : public testing::TestWithParam<OverwriteCase> {};

TEST_P(OverwriteAnswer, deletesTheOldBackupOnlyForJ) {
    const OverwriteCase& row = GetParam();
    TempDir dir;
    dir.write("lies.txt", source);
    // Lower case on purpose: the old backup must be found although the new one will be called
    // LIES.QUL.
    dir.write("lies.qul", "alte Sicherung\r\n");
    int exitCode = -1;
    std::string output =
        runFenrox(dir.path(), {"lies.txt"}, std::string(row.answer) + "\n", exitCode);
    EXPECT_EQ(exitCode, row.overwrites ? 0 : 1);
    // The echo shows the answer as typed, with its quotes and blanks, even where these are dropped
    // before the answer is judged.
    EXPECT_NE(output.find(screen({"Bearbeite: LIES.TXT (Quelldatei umbenennen in: LIES.QUL)", "",
                                  "Datei mit Endung *.QUL schon vorhanden. \xc3\x9c"
                                  "berschreiben (J/N)? " +
                                      std::string(row.answer)})),
              std::string::npos)
        << output;
    if (row.overwrites) {
        EXPECT_EQ(output.substr(output.size() - 9), "\nFertig!\n");
        // The old lies.qul must be gone, not left beside the new LIES.QUL.
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"LIES.QUL", "lies.txt"}));
        EXPECT_EQ(dir.read("LIES.QUL"), source);
        EXPECT_EQ(dir.read("lies.txt"), expanded);
    } else {
        // Again 14 characters, the length of the expected ending.
        EXPECT_EQ(output.substr(output.size() - 14), "\nAbgebrochen!\n");
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"lies.qul", "lies.txt"}));
        EXPECT_EQ(dir.read("lies.qul"), "alte Sicherung\r\n");
        EXPECT_EQ(dir.read("lies.txt"), source);
    }
}

// The whole answer has to be a single J in either case, so "JA" is a no. Quotes and a leading
// blank are dropped, but a trailing blank is not: "J " cancels, unlike a typed file name, which
// loses its trailing blanks.
INSTANTIATE_TEST_SUITE_P(
    Fenrox, OverwriteAnswer,
    testing::Values(OverwriteCase{"upperJ", "J", true}, OverwriteCase{"lowerJ", "j", true},
                    OverwriteCase{"quotedJ", "\"j\"", true},
                    OverwriteCase{"blankBeforeJ", " j", true}, OverwriteCase{"N", "N", false},
                    OverwriteCase{"JA", "JA", false}, OverwriteCase{"ja", "ja", false},
                    OverwriteCase{"JWithSpace", "J ", false}, OverwriteCase{"empty", "", false}),
    [](const testing::TestParamInfo<OverwriteCase>& info) { return info.param.name; });

// End of input at the question counts as no, so a script that supplies no answer cannot lose an
// old backup.
TEST(FenroxRun, missingAnswerAtEndOfInputCancels) {
    TempDir dir;
    dir.write("lies.txt", source);
    dir.write("LIES.QUL", "alt");
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {"lies.txt"}, "", exitCode);
    EXPECT_EQ(output.substr(output.size() - 14), "\nAbgebrochen!\n");
    EXPECT_EQ(dir.read("LIES.QUL"), "alt");
    EXPECT_EQ(dir.read("lies.txt"), source);
}

// The extension starts at the first dot, not the last: "a.b.c" gives A.QUL. A name without a dot
// gets .QUL appended, and a dot at the very start does not count, so ".profile" gives
// .PROFILE.QUL.
TEST(FenroxRun, backupNameDropsEverythingFromTheFirstDot) {
    TempDir dir;
    dir.write("README", "r\t\r\n");
    dir.write("a.b.c", "abc\t");
    dir.write(".profile", "\tp");
    int exitCode = -1;
    runFenrox(dir.path(), {"README"}, "", exitCode);
    runFenrox(dir.path(), {"a.b.c"}, "", exitCode);
    runFenrox(dir.path(), {".profile"}, "", exitCode);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".PROFILE.QUL", ".profile", "A.QUL", "README",
                                                     "README.QUL", "a.b.c"}));
    EXPECT_EQ(dir.read("README"), "r        \r\n");
    // Neither this source nor .profile has a line end, so both are LF texts and their last line is
    // closed with a bare LF.
    EXPECT_EQ(dir.read("a.b.c"), "abc        \n");
    EXPECT_EQ(dir.read(".profile"), "        p\n");
}

// A source text and the exact bytes of its new file. std::string, not char pointers, because some
// rows contain NUL bytes.
struct TextCase {
    const char* name;
    std::string source;
    std::string newFile;
};

class TextRules : public testing::TestWithParam<TextCase> {};

// Each row states its new file; the reference that the limit and corpus
// tests rely on must agree with it.
TEST_P(TextRules, newFileIsAsTheReferenceSays) {
    const TextCase& row = GetParam();
    TempDir dir;
    dir.write("t.txt", row.source);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {"t.txt"}, "", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(output.ends_with("\nFertig!\n")) << output;
    EXPECT_EQ(dir.read("t.txt"), row.newFile);
    // The backup has to match byte for byte, including what lies behind a Ctrl-Z and is missing
    // from the new file.
    EXPECT_EQ(dir.read("T.QUL"), row.source);
    // Ties the reference to the hand-written rows, so an error made alike in fenrox and in the
    // reference still shows up here.
    DetabExpectation expected = referenceDetab(row.source);
    EXPECT_EQ(expected.errorNumber, 0);
    EXPECT_EQ(expected.newFile, row.newFile);
}

const std::string eight(8, ' ');

// One CR anywhere, even behind a Ctrl-Z, makes a CR text: lines then end at CR, a directly
// following LF belongs to that end, and other LFs are data. So "a\nb\nc\rd\ne\n" has two lines,
// and the second keeps its final LF and gains a CR LF. Without a CR, lines end at LF. Ctrl-Z ends
// the data in both kinds. Rows with NUL bytes pass a length, as the string would otherwise stop at
// the first one.
INSTANTIATE_TEST_SUITE_P(
    Fenrox, TextRules,
    testing::Values(
        TextCase{"empty", "", ""},
        TextCase{"lfOnly", "a\tb\n\tc\n", "a" + eight + "b\n" + eight + "c\n"},
        TextCase{"lfLastLineWithoutEnd", "a\nb\t", "a\nb" + eight + "\n"},
        TextCase{"lfEmptyLines", "\n\nx\n\n", "\n\nx\n\n"},
        TextCase{"noLineEndAtAll", "a\tb", "a" + eight + "b\n"},
        TextCase{"crLf", "a\tb\r\nc\r\n", "a" + eight + "b\r\nc\r\n"},
        TextCase{"crLfLastLineWithoutEnd", "a\r\n\tb", "a\r\n" + eight + "b\r\n"},
        TextCase{"loneCr", "a\rb\r", "a\r\nb\r\n"},
        TextCase{"crLfEmptyLines", "\r\n\r\n\r", "\r\n\r\n\r\n"},
        TextCase{"oneCrAmongLfsMakesACrText", "a\nb\nc\rd\ne\n", "a\nb\nc\r\nd\ne\n\r\n"},
        TextCase{"crAtTheVeryEnd", "a\tb\n\r", "a" + eight + "b\n\r\n"},
        TextCase{"crBehindCtrlZ", "a\tb\n\x1a\r", "a" + eight + "b\n\r\n"},
        // The CR comes long after the block that holds the Ctrl-Z.
        TextCase{"crBehindCtrlZBeyondTheFirstBlock",
                 "a\tb\nc\n\x1a" + std::string(200000, 'x') + "\r", "a" + eight + "b\nc\n\r\n"},
        TextCase{"lfTextCtrlZEndsTheData",
                 "ab\x1a"
                 "cd\n",
                 "ab\n"},
        TextCase{"crTextCtrlZEndsTheData",
                 "ab\x1a"
                 "cd\r\n",
                 "ab\r\n"},
        TextCase{"ctrlZFirst",
                 "\x1a"
                 "a\tb\r\n",
                 ""},
        TextCase{"lfTextNulAndControlBytes", std::string("\0\x01\n\x1b\x7f\xff\0", 7),
                 std::string("\0\x01\n\x1b\x7f\xff\0\n", 8)},
        TextCase{"crTextNulAndControlBytes", std::string("\0\r\n\x1b\x7f\xff", 6),
                 std::string("\0\r\n\x1b\x7f\xff\r\n", 8)},
        TextCase{"tabsAtAnyColumn", "\t1234567\t12\t",
                 eight + "1234567" + eight + "12" + eight + "\n"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// A name can hold bytes that would drive the terminal (a title, a colour, a
// cleared screen); every place that shows a name shows them as escapes.
TEST(FenroxRun, namesAreTheHostsBytesWhenTheOutputIsNoTerminal) {
    TempDir dir;
    // Holds a terminal title sequence and the byte \xff, which is not valid in UTF-8.
    const std::string name = "\x1b]0;titel\x07\xff.txt";
    dir.write(name, source);
    int exitCode = -1;
    std::string output = runFenrox(dir.path(), {name}, "", exitCode);
    EXPECT_EQ(exitCode, 0);
    // The output is a pipe, so the control bytes arrive unchanged. Upper-casing touches the
    // letters and passes \xff through, in the message as in the backup name.
    EXPECT_NE(output.find("\nBearbeite: \x1b]0;TITEL\x07\xff.TXT (Quelldatei umbenennen in: "
                          "\x1b]0;TITEL\x07\xff.QUL)\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(dir.read("\x1b]0;TITEL\x07\xff.QUL"), source);
}

TEST(FenroxRun, asciiLocaleSpellsTheUmlautOut) {
    TempDir dir;
    dir.write("lies.txt", source);
    dir.write("LIES.QUL", "alt");
    int exitCode = -1;
    // The last argument replaces the default C.UTF-8 locale, so the character set has no umlaut
    // and the question must spell it as "Ue".
    std::string output = runFenrox(dir.path(), {"lies.txt"}, "n\n", exitCode, "C");
    EXPECT_NE(output.find("schon vorhanden. Ueberschreiben (J/N)? n\n"), std::string::npos)
        << output;
}

} // namespace

// fenrox on a terminal: the screen it writes, the editing keys of the
// questions, and Ctrl-Break (Ctrl-C and SIGINT) during the questions and the
// passes.

#include "../support/TempDir.h"
#include "FenroxProcess.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace {

using Console = FenroxProcess::Console;

const std::string source = "a\tb\r\n";
// A tab becomes eight blanks wherever it stands. Filling up to the next multiple of eight would
// give only seven after the "a".
const std::string expanded = "a        b\r\n";
const std::string namePrompt = "--> Welche Datei lesen? ";
// The literal is split because a hex escape takes in every hex digit that follows: without the
// break, the "be" would become part of \x9c.
const std::string overwritePrompt = "\xc3\x9c"
                                    "berschreiben (J/N)? ";

// Checks that the terminal is back in its ordinary line mode.
void expectCookedMode(int terminalFd) {
    termios mode;
    // A failed assertion here returns from this helper only, not from the test that called it.
    ASSERT_EQ(tcgetattr(terminalFd, &mode), 0);
    EXPECT_TRUE(mode.c_lflag & ICANON);
    EXPECT_TRUE(mode.c_lflag & ECHO);
    EXPECT_TRUE(mode.c_lflag & ISIG);
    EXPECT_TRUE(mode.c_iflag & ICRNL);
}

TEST(FenroxConsole, terminalRunClearsOnceAndEchoesTheTypedName) {
    TempDir dir;
    dir.write("lies.txt", source);
    FenroxProcess fenrox(dir.path(), {}, Console::Terminal);
    ASSERT_TRUE(fenrox.waitFor(namePrompt));
    // The prompt alone does not prove that the keys are read one by one. Bytes typed before raw
    // mode would be edited and echoed by the terminal itself, and the echo checked below would
    // differ.
    ASSERT_TRUE(fenrox.waitForRawMode());
    fenrox.type("lies.txt\r");
    EXPECT_EQ(fenrox.finish(), 0);
    // The whole output is compared, so a second clearing of the screen or a name echoed twice
    // would fail. On the terminal each line ends in CR LF, while the piped runs show a plain LF.
    const std::string expected =
        "\033[H\033[2J"
        "Fenrox 1.0  (c) Tessavorlin\r\n" +
        std::string(42, '-') +
        "\r\n\r\n\r\n\r\nEntfernen von Tabulatoren aus Text-Dateien\r\n\r\n\r\n"
        "nur <ENTER> = Abbrechen\r\n\r\n" +
        namePrompt +
        "lies.txt\r\n\r\n\r\n"
        "Bearbeite: LIES.TXT (Quelldatei umbenennen in: LIES.QUL)\r\n\r\n"
        "Bearbeitung...\r\n\r\nFertig!\r\n";
    EXPECT_EQ(fenrox.output(), expected);
    EXPECT_EQ(dir.read("lies.txt"), expanded);
    expectCookedMode(fenrox.terminalFd());
}

TEST(FenroxConsole, editingKeysChangeTheTypedLine) {
    TempDir dir;
    dir.write("lies.txt", source);
    FenroxProcess fenrox(dir.path(), {}, Console::Terminal);
    ASSERT_TRUE(fenrox.waitFor(namePrompt));
    ASSERT_TRUE(fenrox.waitForRawMode());
    // Searches start from this offset, so that only what is echoed after the prompt can match.
    size_t promptEnd = fenrox.output().size();
    // Each deleted character is echoed as "\b \b": one step back, a blank over the character, one
    // step back again.
    fenrox.type("abc\x7f"); // Backspace: "ab"
    fenrox.type("\x1b[D");  // Left arrow: "a"
    fenrox.type("\x08");    // Ctrl-H: ""
    fenrox.type("xyz");
    // A lone Esc is told from the start of a key sequence by the pause after
    // it, so each step waits for the echo of the one before.
    ASSERT_TRUE(fenrox.waitFor("xyz", 5000, promptEnd));
    fenrox.type("\x1b"); // clears the line
    ASSERT_TRUE(fenrox.waitFor("xyz\b \b\b \b\b \b", 5000, promptEnd));
    // The arrow deletes the last "x", which leaves "lies.t". The keys of the next line must change
    // and echo nothing, and "xt" then completes "lies.txt".
    fenrox.type("lies.tx\x1bOD");                     // Left arrow in application mode
    fenrox.type("\x1b[C\x1bOP\x1b[1;5C\x1b[15~\x01"); // Right, F1, Ctrl-Right, F5, Ctrl-A
    fenrox.type("xt\r");
    EXPECT_EQ(fenrox.finish(), 0);
    std::string echo = fenrox.output().substr(promptEnd);
    // The echo is compared up to the first line end, which is the one for Enter. The three
    // deletions after "abc" look the same as the three that Esc makes after "xyz".
    EXPECT_EQ(echo.substr(0, echo.find("\r\n")),
              "abc\b \b\b \b\b \bxyz\b \b\b \b\b \blies.tx\b \bxt");
    EXPECT_NE(echo.find("Bearbeite: LIES.TXT ("), std::string::npos) << echo;
    EXPECT_EQ(dir.read("lies.txt"), expanded);
}

// Backspace takes back the whole character and the columns its echo took:
// two for a wide character, the escape's for a control character or a
// stray byte, which are never echoed as they are.
TEST(FenroxConsole, namesOnTheTerminalShowControlBytesEscaped) {
    TempDir dir;
    const std::string name = "\x1b]0;titel\x07\xff.txt";
    dir.write(name, source);
    FenroxProcess found(dir.path(), {name}, Console::Terminal);
    EXPECT_EQ(found.finish(), 0);
    EXPECT_NE(found.output().find("Bearbeite: \\033]0;TITEL\\007\\377.TXT (Quelldatei umbenennen "
                                  "in: \\033]0;TITEL\\007\\377.QUL)\r\n"),
              std::string::npos)
        << found.output();
    EXPECT_EQ(dir.read("\x1b]0;TITEL\x07\xff.QUL"), source);

    FenroxProcess missing(dir.path(),
                          {"\x1b[2J\xc2\x9b"
                           "31mfehlt"},
                          Console::Terminal);
    EXPECT_EQ(missing.finish(), 1);
    EXPECT_TRUE(missing.output().ends_with("\\033[2J\\302\\23331MFEHLT nicht gefunden!\r\n"))
        << missing.output();
    EXPECT_EQ(missing.output().find_first_of("\x07\x9b"), std::string::npos);
}

TEST(FenroxConsole, backspaceRubsOutWholeCharacters) {
    TempDir dir;
    dir.write("lies.txt", source);
    FenroxProcess fenrox(dir.path(), {}, Console::Terminal);
    ASSERT_TRUE(fenrox.waitFor(namePrompt));
    ASSERT_TRUE(fenrox.waitForRawMode());
    size_t promptEnd = fenrox.output().size();
    fenrox.type("\xe4\xb8\xad\xc2\x9b\xff");
    ASSERT_TRUE(fenrox.waitFor("\\377", 5000, promptEnd));
    fenrox.type("\x7f\x7f\x7flies.txt\r");
    EXPECT_EQ(fenrox.finish(), 0);
    std::string echo = fenrox.output().substr(promptEnd);
    EXPECT_EQ(echo.substr(0, echo.find("\r\n")), "\xe4\xb8\xad\\302\\233\\377"
                                                 "\b\b\b\b    \b\b\b\b"
                                                 "\b\b\b\b\b\b\b\b        \b\b\b\b\b\b\b\b"
                                                 "\b\b  \b\b"
                                                 "lies.txt");
    EXPECT_EQ(dir.read("lies.txt"), expanded);
}

TEST(FenroxConsole, typedLineTakesAtMost255Characters) {
    TempDir dir;
    FenroxProcess fenrox(dir.path(), {}, Console::Terminal);
    ASSERT_TRUE(fenrox.waitFor(namePrompt));
    ASSERT_TRUE(fenrox.waitForRawMode());
    // The last 45 of the 300 characters are dropped without an echo, but the Enter behind them
    // must still end the line.
    fenrox.type(std::string(300, 'q') + "\r");
    EXPECT_EQ(fenrox.finish(), 1);
    EXPECT_NE(fenrox.output().find(namePrompt + std::string(255, 'q') + "\r\n"), std::string::npos);
    // The message shows the name in capitals, so 255 times "Q" proves that the name used was cut,
    // not just its echo.
    EXPECT_NE(fenrox.output().find("\r\n" + std::string(255, 'Q') + " nicht gefunden!\r\n"),
              std::string::npos);
}

TEST(FenroxConsole, ctrlCAtTheNamePromptEndsTheRunSilently) {
    TempDir dir;
    dir.write("lies.txt", source);
    FenroxProcess fenrox(dir.path(), {}, Console::Terminal);
    ASSERT_TRUE(fenrox.waitFor(namePrompt));
    ASSERT_TRUE(fenrox.waitForRawMode());
    fenrox.type("lies.txt\x03");
    EXPECT_EQ(fenrox.finish(), 1);
    const std::string& output = fenrox.output();
    // Only the typed text and a line end may follow the prompt. A run given up by an empty name
    // shows "Abgebrochen!" instead.
    EXPECT_EQ(output.substr(output.find(namePrompt) + namePrompt.size()), "lies.txt\r\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"lies.txt"});
    EXPECT_EQ(dir.read("lies.txt"), source);
    expectCookedMode(fenrox.terminalFd());
}

TEST(FenroxConsole, sigintAtTheOverwriteQuestionEndsTheRunSilently) {
    TempDir dir;
    dir.write("lies.txt", source);
    dir.write("LIES.QUL", "alt");
    FenroxProcess fenrox(dir.path(), {"lies.txt"}, Console::Terminal);
    ASSERT_TRUE(fenrox.waitFor(overwritePrompt));
    ASSERT_TRUE(fenrox.waitForRawMode());
    fenrox.type("j");
    // The echo proves that the "j" has been read before the signal is sent. Without Enter it is
    // not yet an answer, so the old backup must survive.
    ASSERT_TRUE(fenrox.waitFor(overwritePrompt + "j"));
    fenrox.interrupt();
    EXPECT_EQ(fenrox.finish(), 1);
    const std::string& output = fenrox.output();
    EXPECT_EQ(output.substr(output.find(overwritePrompt) + overwritePrompt.size()), "j\r\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"LIES.QUL", "lies.txt"}));
    EXPECT_EQ(dir.read("LIES.QUL"), "alt");
    EXPECT_EQ(dir.read("lies.txt"), source);
    expectCookedMode(fenrox.terminalFd());
}

TEST(FenroxConsole, sigintDuringThePassesTakesEffectBeforeFertig) {
    TempDir dir;
    // Enough text that the copy pass is still running when the signal comes.
    std::string line = std::string(999, 'x') + "\t";
    std::string big;
    big.reserve(32000 * (line.size() + 2));
    for (int i = 0; i < 32000; ++i)
        big += line + "\r\n";
    dir.write("gross.txt", big);
    FenroxProcess fenrox(dir.path(), {"gross.txt"}, Console::Piped);
    ASSERT_TRUE(fenrox.waitFor("Bearbeitung...\n"));
    fenrox.interrupt();
    EXPECT_EQ(fenrox.finish(), 0);
    if (fenrox.output().find("Fertig!") != std::string::npos)
        GTEST_SKIP() << "the copy pass ended before the signal arrived";
    EXPECT_TRUE(fenrox.output().ends_with("Bearbeitung...\n\n")) << fenrox.output();
    ASSERT_TRUE(dir.exists("gross.txt"));
    const std::string written = dir.read("gross.txt");
    EXPECT_EQ(written.size(), 32000 * (line.size() + 7 + 2));
    EXPECT_EQ(written.substr(0, 1008), std::string(999, 'x') + std::string(8, ' ') + "\r");
    EXPECT_EQ(dir.read("GROSS.QUL"), big);
}

// A Ctrl-C that lands while the source is being renamed acts at the next
// text, "Bearbeitung...": the source is renamed by then, so the run is
// neither unchanged (1) nor complete (0).
TEST(FenroxConsole, sigintAtTheRenameEndsTheRunAsInterrupted) {
    for (const char* moment : {"before", "after"}) {
        SCOPED_TRACE(moment);
        TempDir dir;
        dir.write("lies.txt", source);
        FenroxProcess fenrox(dir.path(), {"lies.txt"}, Console::Piped, {}, "C.UTF-8",
                             breakAtRename(moment));
        EXPECT_EQ(fenrox.finish(), 130);
        EXPECT_TRUE(fenrox.output().ends_with(
            "\nBearbeite: LIES.TXT (Quelldatei umbenennen in: LIES.QUL)\n\n"))
            << fenrox.output();
        EXPECT_EQ(dir.read("LIES.QUL"), source);
        EXPECT_EQ(dir.read("lies.txt"), "");
    }
}

} // namespace

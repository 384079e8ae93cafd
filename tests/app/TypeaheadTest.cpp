// Keys that arrive together: the whole application handles the ones already
// there before it shows a frame, and ends on the picture, cursor and text
// that the same keys give one by one.

#include "engine/TextEditor.h"

#include "AppFixture.h"

#include <chrono>
#include <thread>

using namespace ui;

namespace {

// What the user has after a run: the picture with its colours and cursor,
// and the text of the active window.
struct Outcome {
    std::string picture;
    std::string colours;
    Point cursor;
    bool cursorVisible = false;
    CursorShape cursorShape = CursorShape::Underline;
    std::string text;
    int frames = 0; // frames shown while the keys were handled
};

class TypeaheadTest : public AppFixture {
protected:
    // Opens a 200-line file, then runs `keys` with the scripted events seen
    // as pending input (all at once) or not (one by one).
    Outcome runKeys(const std::function<void()>& keys, bool together) {
        std::string lines;
        for (int n = 1; n <= 200; ++n)
            lines += "line " + std::to_string(n) + " of the text\n";
        dir.write("text.txt", lines);
        start();
        queueOpen("text.txt");
        run();
        Outcome out;
        EXPECT_NE(activeWindow(), nullptr);
        if (!activeWindow()) return out;
        const int before = screen.flushes();
        keys();
        screen.setTypeahead(together);
        run();
        out.frames = screen.flushes() - before;
        const ScreenBuffer& shown = screen.screen();
        for (int y = 0; y < shown.height(); ++y) {
            out.picture += screen.row(y) + "\n";
            for (int x = 0; x < shown.width(); ++x)
                out.colours.push_back(static_cast<char>(screen.attrAt(x, y)));
        }
        out.cursor = shown.cursor;
        out.cursorVisible = shown.cursorVisible;
        out.cursorShape = shown.cursorShape;
        const engine::TextEditor& ed = *activeWindow()->editor;
        out.text = ed.text();
        return out;
    }

    void expectSameOutcome(const Outcome& burst, const Outcome& single) {
        EXPECT_EQ(burst.picture, single.picture);
        EXPECT_EQ(burst.colours, single.colours);
        EXPECT_EQ(burst.cursor, single.cursor);
        EXPECT_EQ(burst.cursorVisible, single.cursorVisible);
        EXPECT_EQ(burst.cursorShape, single.cursorShape);
        EXPECT_EQ(burst.text, single.text);
    }
};

// Typing, moves, a WordStar command, a dialog opened and closed, a click
// and a menu: every kind of event the loop hands on, inside one burst.
void queueMixedBurst(SnapshotBackend& screen) {
    screen.pushText("typed at the start\r");
    for (int i = 0; i < 30; ++i)
        screen.pushKey(kbDown);
    screen.pushKey(kbPgDn);
    screen.pushKey(kbPgDn);
    screen.pushText("\x19"); // Ctrl-Y deletes the line
    screen.pushText("more");
    screen.pushKey(kbBack);
    screen.pushKey(kbF3); // the Open dialog, then Esc
    screen.pushText("nothing");
    screen.pushKey(kbEsc);
    screen.pushClick(Point(10, 5));
    screen.pushText("clicked");
    screen.pushKey(kbAltE); // the Edit menu, closed again
    screen.pushKey(kbEsc);
    screen.pushKey(kbUp);
}

TEST_F(TypeaheadTest, BurstEndsAsTheSameKeysOneByOneInAFewFrames) {
    const Outcome single = runKeys([&] { queueMixedBurst(screen); }, false);
    app.reset();
    screen = SnapshotBackend(80, 25);
    const Outcome burst = runKeys([&] { queueMixedBurst(screen); }, true);
    expectSameOutcome(burst, single);
    EXPECT_NE(burst.text.find("typed at the start\r\n"), std::string::npos);
    EXPECT_NE(burst.text.find("clicked"), std::string::npos);
    // One by one, every event is followed by a frame; together, the frame
    // waits for the last of them (a slow machine may show one more).
    EXPECT_GT(single.frames, 60);
    EXPECT_GE(burst.frames, 1);
    EXPECT_LE(burst.frames, 3);
}

// A backend whose input trickles in: each event takes `gapMs` to arrive, but
// another one is always waiting.
class TricklingBackend : public SnapshotBackend {
public:
    using SnapshotBackend::SnapshotBackend;
    bool waitEvent(Event& ev, int timeoutMs) override {
        if (trickle && inputPending())
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        return SnapshotBackend::waitEvent(ev, timeoutMs);
    }
    static constexpr int gapMs = 20;
    bool trickle = false;
};

TEST_F(TypeaheadTest, FrameIsShownAtLeastEveryHundredMillisecondsWhileInputKeepsComing) {
    // 30 keys 20 ms apart take 600 ms: the frame may not wait for them all.
    TricklingBackend trickling(80, 25);
    std::string lines;
    for (int n = 1; n <= 100; ++n)
        lines += "line " + std::to_string(n) + "\n";
    dir.write("text.txt", lines);
    trickling.pushKey(kbEnter);
    app = std::make_unique<app::EditorApplication>(trickling, *port);
    trickling.pushKey(kbF3);
    trickling.pushText("text.txt\r");
    app->run();
    ASSERT_NE(activeWindow(), nullptr);
    const int before = trickling.flushes();
    for (int i = 0; i < 30; ++i)
        trickling.pushKey(kbDown);
    trickling.setTypeahead(true);
    trickling.trickle = true;
    const auto start = std::chrono::steady_clock::now();
    app->run();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    const int frames = trickling.flushes() - before;
    // Each frame waits at most 100 ms and the turn that notices it (a gap
    // and the key's handling; a busy machine makes turns longer).
    const int atLeast =
        static_cast<int>(took / (Program::maxFrameDelayMs + 5 * TricklingBackend::gapMs));
    EXPECT_GE(frames, std::max(2, atLeast)) << took << " ms";
    EXPECT_LT(frames, 30);
    // The last frame shows the cursor on line 31.
    EXPECT_NE(trickling.row(23).find(" 31:1 "), std::string::npos) << trickling.row(23);
}

} // namespace

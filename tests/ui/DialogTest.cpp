// Dialogs: the data record round trip, the modal run on the desktop, focus
// order, and the keys and commands that end a dialog.

#include "FindDialogFixture.h"

#include <cstddef>
#include <cstring>

using namespace ui;
using namespace uitest;

namespace {

using Dialogs = DialogFixture;

// A control that refuses to be created (validate(cmValid) fails).
class BrokenControl : public View {
public:
    using View::View;
    bool validate(uint16_t command) override { return command != cmValid; }
};

TEST_F(Dialogs, RecordLayoutFollowsTheStruct) {
    FindDialog f = makeFindDialog();
    EXPECT_EQ(f.dialog->dataSize(), sizeof(FindRecord));
    static_assert(offsetof(FindRecord, options) == 82);
    View::destroy(f.dialog);
}

TEST_F(Dialogs, ConfirmedDialogWritesTheRecordBackKeepingUnshownBits) {
    FindRecord rec = findRecord("abc", 0x8104);
    type("xyz");
    key(altLetterCode('W'));
    key(kbEnter);
    ASSERT_EQ(executeDialog(makeFindDialog().dialog, &rec), cmdOk);
    EXPECT_EQ(recordText(rec), "xyz");
    EXPECT_EQ(rec.options, 0x8106);
    EXPECT_EQ(rec.text[3], '\0');
}

TEST_F(Dialogs, CancelledOrFailedDialogLeavesTheRecordUntouched) {
    FindRecord rec;
    std::memset(&rec, 0x5A, sizeof rec);
    rec.length = 3;
    const FindRecord before = rec;

    type("changed");
    key(altLetterCode('C'));
    key(kbEsc);
    pushSentinel();
    EXPECT_EQ(executeDialog(makeFindDialog().dialog, &rec), cmdCancel);
    EXPECT_TRUE(onlySentinelLeft());
    EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);

    // The close box of the frame (screen (23, 6)) cancels too.
    type("changed");
    click(findOrigin + Point(3, 0));
    pushSentinel();
    EXPECT_EQ(executeDialog(makeFindDialog().dialog, &rec), cmdCancel);
    EXPECT_TRUE(onlySentinelLeft());
    EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);

    // A dialog that cannot be created counts as cancelled and shows nothing.
    FindDialog f = makeFindDialog();
    f.dialog->insert(new BrokenControl(Rect(1, 1, 2, 2)));
    type("changed");
    key(kbEnter);
    EXPECT_EQ(executeDialog(f.dialog, &rec), cmdCancel);
    EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
    EXPECT_EQ(executeDialog(nullptr, &rec), cmdCancel);
    EXPECT_EQ(dialogsShown(), 0);
}

TEST_F(Dialogs, FocusMovesInInsertionOrder) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        uint8_t mods;
        int expected; // 0 line, 1 boxes, 2 OK, 3 Cancel
    };
    const std::vector<Case> cases = {
        {"the first control inserted starts with the focus", {}, 0, 0},
        {"Tab goes forward", {kbTab, kbTab}, 0, 2},
        {"Tab wraps around", {kbTab, kbTab, kbTab, kbTab}, 0, 0},
        {"Shift-Tab goes back", {kbShiftTab}, 0, 3},
        {"Tab with Shift held goes back", {kbTab}, kbLeftShift, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FindDialog f = makeFindDialog();
        View* controls[] = {f.line, f.boxes, f.ok, f.cancel};
        for (uint16_t k : c.keys)
            key(k, c.mods);
        program.desktop()->execView(f.dialog);
        EXPECT_EQ(f.dialog->current(), controls[c.expected]);
        View::destroy(f.dialog);
    }
}

TEST_F(Dialogs, InitialFocusCanBeChosenAndTheMouseMovesIt) {
    FindDialog f = makeFindDialog();
    f.dialog->setInitialFocus(f.boxes);
    program.desktop()->execView(f.dialog);
    EXPECT_EQ(f.dialog->current(), f.boxes);
    // A click on the input line focuses it.
    click(findOrigin + Point(10, 3));
    program.desktop()->execView(f.dialog);
    EXPECT_EQ(f.dialog->current(), f.line);
    View::destroy(f.dialog);
}

TEST_F(Dialogs, YesAndNoCommandsEndTheDialog) {
    for (uint16_t cmd : {cmdYes, cmdNo, cmdOk}) {
        SCOPED_TRACE(cmd);
        screen.pushCommand(cmd);
        EXPECT_EQ(executeDialog(makeFindDialog().dialog, nullptr), cmd);
    }
}

TEST_F(Dialogs, DrawsCentredWithTitleOnTheDesktop) {
    executeDialog(makeFindDialog().dialog, nullptr);
    // Centred on the 80 x 23 desktop below the menu row: origin (21, 6).
    std::string top = at(findOrigin.x, findOrigin.y, 38);
    EXPECT_NE(top.find(" Find "), std::string::npos);
    EXPECT_EQ(at(findOrigin.x + 3, findOrigin.y + 2, 13), "Text to find ");
}

} // namespace

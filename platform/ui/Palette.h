#pragma once
// The colour scheme: the application palette maps colour indices to PC
// attributes; every other palette maps a view's indices into its owner's.
// The look is the classic PC one: a blue desktop and blue editor windows,
// grey dialogs, cyan menus and status line.

#include <string_view>

namespace ui {

// Indices into the application palette (1-based).
enum : uint8_t {
    apDesktop = 1,
    // Menu bar, menus and status line: normal, disabled, shortcut,
    // selected, selected disabled, selected shortcut.
    apMenuNormal = 2,
    apMenuDisabled = 3,
    apMenuShortcut = 4,
    apMenuSelected = 5,
    apMenuSelDisabled = 6,
    apMenuSelShortcut = 7,
    // Windows: eight entries each, starting at these indices.
    apBlueWindow = 8,
    apCyanWindow = 16,
    apGrayWindow = 24,
    // Dialogs: 32 entries starting here.
    apDialog = 32,
};

// Entries of a window palette (1-based, the same for every window kind):
// 1 passive frame, 2 active frame, 3 frame icons, 4 scroll bar page,
// 5 scroll bar controls, 6 scroller normal text, 7 scroller selected text,
// 8 reserved.
//
// Entries of the dialog palette (1-based): 1 passive frame, 2 active frame,
// 3 frame icons, 4 scroll bar page, 5 scroll bar controls, 6 static text,
// 7 label normal, 8 label selected, 9 label shortcut, 10 button normal,
// 11 button default, 12 button selected, 13 button disabled, 14 button
// shortcut, 15 button shadow, 16 cluster normal, 17 cluster selected,
// 18 cluster shortcut, 19 input normal, 20 input selected, 21 input arrows,
// 22 history button, 23 history sides, 24 history scroll bar page,
// 25 history scroll bar controls, 26 list normal, 27 list focused, 28 list
// selected, 29 list divider, 30 information pane, 31 cluster disabled,
// 32 reserved.

// The application palette: attribute of index i at position i - 1.
std::string_view applicationPalette();
// Window palettes mapping into the application palette.
std::string_view blueWindowPalette();
std::string_view cyanWindowPalette();
std::string_view grayWindowPalette();
// The dialog palette mapping into the application palette.
std::string_view dialogPalette();

} // namespace ui

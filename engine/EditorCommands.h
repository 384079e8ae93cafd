#pragma once
// The editor commands that only the key maps produce (500 to 522). The
// shared ones (cmdCut, cmdCopy, cmdPaste, cmdUndo, cmdClear, cmdFind,
// cmdReplace, cmdFindNext) live in platform/ui/Commands.h.

#include <cstdint>

namespace engine {

enum : uint16_t {
    cmdLeft = 500,
    cmdRight = 501,
    cmdWordBack = 502,
    cmdWordForward = 503,
    cmdHome = 504,
    cmdEnd = 505,
    cmdUp = 506,
    cmdDown = 507,
    cmdPageBack = 508,
    cmdPageForward = 509,
    cmdTop = 510,
    cmdBottom = 511,
    cmdBreakLine = 512,
    cmdDeleteBack = 513,
    cmdDeleteForward = 514,
    cmdDeleteWord = 515,
    cmdDeleteToLineStart = 516,
    cmdDeleteToLineEnd = 517,
    cmdDeleteLine = 518,
    cmdToggleOverwrite = 519,
    cmdBeginBlock = 520,
    cmdHideBlock = 521,
    cmdToggleIndent = 522,
};

} // namespace engine

/*
 * Turns a title and a list of lines into a modal message box, and supplies the wording of the
 * About and printer error boxes as views of string literals, which stay valid for the whole run.
 */
#include "app/NoticeBox.h"

#include "platform/ui/Button.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/StaticText.h"

#include <string>

namespace app {

ui::Dialog* makeNoticeBox(std::string_view title, const std::vector<std::string_view>& lines) {
    auto* d = new ui::Dialog(ui::Rect(0, 0, noticeBoxWidth, noticeBoxHeight), title);
    d->options |= ui::ofCentered;
    // Each line starts with the centring mark; a carriage return ends it.
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The return goes between lines only: {"a", "b"} becomes mark, a, return, mark, b. An
        // empty string still adds its mark and so keeps its blank row.
        if (i > 0) text += '\r';
        text += '\x03';
        text += lines[i];
    }
    d->insert(new ui::StaticText(ui::Rect(1, 1, 39, 7), text));
    // Ten columns wide from column 15, the button leaves 15 free on either side of the 40; a
    // change of noticeBoxWidth has to move it too.
    d->insert(new ui::Button(ui::Rect(15, 8, 25, 10), "O~K~", ui::cmdOk, ui::bfDefault));
    return d;
}

void showNoticeBox(std::string_view title, const std::vector<std::string_view>& lines) {
    ui::executeDialog(makeNoticeBox(title, lines), nullptr);
}

std::vector<std::string_view> aboutLines() {
    return {"", "Tolmek", "", "A multi-window text editor", "", "Made by Tessavorlin"};
}

std::vector<std::string_view> printErrorLines() {
    return {"ERROR", "", "While printing an error ocurred.", "Please check whether your printer",
            "is ON and ONLINE. The try again!"};
}

} // namespace app

#pragma once
// The application's own message boxes (the About box, the printer error
// box): 40 x 11 cells centred on the desktop, a static text of centred
// lines over rows 1 to 6 and one default button "O~K~".

#include <string_view>
#include <vector>

namespace ui {
class Dialog;
}

namespace app {

// The size of a notice box.
inline constexpr int noticeBoxWidth = 40;
inline constexpr int noticeBoxHeight = 11;

// Builds the box titled `title` whose text shows `lines`, each centred.
ui::Dialog* makeNoticeBox(std::string_view title, const std::vector<std::string_view>& lines);

// Builds the box, runs it modally on the desktop and destroys it; the
// answer is ignored.
void showNoticeBox(std::string_view title, const std::vector<std::string_view>& lines);

// The About box's title and lines.
inline constexpr std::string_view aboutTitle = "About";
std::vector<std::string_view> aboutLines();

// The printer error box's title and lines.
inline constexpr std::string_view printErrorTitle = "ERROR";
std::vector<std::string_view> printErrorLines();

} // namespace app

#include "HistoryList.h"

#include <algorithm>
#include <array>

namespace ui {

namespace {

// Every history number has its list; they live as long as the program.
std::array<std::vector<std::string>, 256>& lists() {
    static std::array<std::vector<std::string>, 256> all;
    return all;
}

} // namespace

void HistoryList::add(uint8_t id, std::string_view text) {
    if (text.empty()) return;
    std::vector<std::string>& list = lists()[id];
    auto it = std::find(list.begin(), list.end(), text);
    if (it != list.end()) list.erase(it);
    list.insert(list.begin(), std::string(text));
    if (list.size() > maxEntries) list.resize(maxEntries);
}

const std::vector<std::string>& HistoryList::entries(uint8_t id) {
    return lists()[id];
}

void HistoryList::clearAll() {
    for (auto& list : lists())
        list.clear();
}

} // namespace ui

#pragma once
// The texts entered before, one list per history number, shared by every
// input line with that number and kept for the run of the program. Each
// list holds its texts newest first, without duplicates and without empty
// texts; beyond maxEntries the oldest texts drop out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class HistoryList {
public:
    static constexpr size_t maxEntries = 100;

    // Makes `text` the newest entry of list `id` (moving it to the front
    // when it is there already). Empty texts are not recorded.
    static void add(uint8_t id, std::string_view text);
    // The entries of list `id`, newest first.
    static const std::vector<std::string>& entries(uint8_t id);
    // Forgets every list (for a fresh start, e.g. between tests).
    static void clearAll();
};

} // namespace ui

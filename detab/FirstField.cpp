#include "FirstField.h"

std::string_view firstField(std::string_view line) {
    size_t start = line.find_first_not_of(" \t\n");
    if (start == std::string_view::npos) return {};
    if (line[start] == '"') {
        // A missing closing quote lets the value run to the end of the line.
        std::string_view rest = line.substr(start + 1);
        return rest.substr(0, rest.find('"'));
    }
    std::string_view rest = line.substr(start);
    return rest.substr(0, rest.find(','));
}

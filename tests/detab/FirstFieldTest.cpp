/*
 * Checks with one table how the first field is taken from a line. Blanks, tabs and line feeds in
 * front are skipped. A quote at that point makes the value run to the next quote, or to the end if
 * there is none; otherwise it runs to the first comma.
 */
#include "FirstField.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    std::string_view line;
    std::string_view value;
};

TEST(FirstField, table) {
    // A quote counts only at the start of the field: li"es keeps it as text.
    const Row rows[] = {
        {"plain", "lies.txt", "lies.txt"},
        {"leadingSpaces", "  lies.txt", "lies.txt"},
        {"leadingTabsAndLineFeeds", "\t\n \tlies.txt", "lies.txt"},
        {"trailingSpacesKept", "lies.txt  ", "lies.txt  "},
        {"comma", "lies.txt,mehr", "lies.txt"},
        {"spaceBeforeComma", "lies.txt ,mehr", "lies.txt "},
        {"commaFirst", ",lies.txt", ""},
        {"quoted", "\"lies.txt\"", "lies.txt"},
        {"quotedAfterBlanks", "  \"lies.txt\" rest", "lies.txt"},
        {"quotedKeepsCommaAndBlanks", "\" a,b \"", " a,b "},
        {"quoteNotClosed", "\"lies.txt", "lies.txt"},
        {"emptyQuotes", "\"\"", ""},
        {"quoteInside", "li\"es", "li\"es"},
        {"empty", "", ""},
        {"blanksOnly", " \t \n", ""},
        {"otherControlBytesAreText", "\x01lies", "\x01lies"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(firstField(row.line), row.value) << row.name;
}

} // namespace

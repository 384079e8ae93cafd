/*
 * Feeds argument lists from one table to app::parseCommandLine and compares three results for
 * each: the action, the files with their lines, and the rejected option. The files are first
 * flattened into one string, which puts their order under test as well as their names and lines.
 * No application or screen is needed, as the parser gets its arguments as a plain vector.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using app::CommandLine;
using Action = CommandLine::Action;

// The files as "name@line" words, for one comparison per case.
std::string filesOf(const CommandLine& c) {
    std::string all;
    for (const app::StartFile& f : c.files)
        all += (all.empty() ? "" : " ") + f.name + "@" + std::to_string(f.line);
    return all;
}

TEST(CommandLineTest, ArgumentsBecomeFilesLinesAndActions) {
    struct Case {
        const char* name;
        std::vector<std::string_view> args;
        Action action;
        std::string files;
        std::string badOption;
    };
    // A line of 0 means that no line was given, which is why "+0" has to come out as 1. As soon as
    // an option decides the action the files are expected empty, even those named before it, and
    // the first such option wins: "--version --help" gives version.
    const Case cases[] = {
        {"nothing", {}, Action::edit, "", ""},
        {"files in order", {"b", "a", "b"}, Action::edit, "b@0 a@0 b@0", ""},
        {"line for the next file only", {"+7", "a", "b"}, Action::edit, "a@7 b@0", ""},
        {"the last line counts", {"+2", "+9", "a"}, Action::edit, "a@9", ""},
        {"+0 is the first line", {"+0", "a"}, Action::edit, "a@1", ""},
        {"a huge line is clamped",
         {"+99999999999999999999", "a"},
         Action::edit,
         "a@" + std::to_string(INT_MAX),
         ""},
        {"a trailing line is ignored", {"a", "+3"}, Action::edit, "a@0", ""},
        {"plus without digits is a file", {"+", "+x1", "+1x"}, Action::edit, "+@0 +x1@0 +1x@0", ""},
        {"dash alone is a file", {"-"}, Action::edit, "-@0", ""},
        {"double dash ends the options",
         {"--", "--help", "-x", "+3", "--"},
         Action::edit,
         "--help@0 -x@0 +3@0 --@0",
         ""},
        {"a line before double dash stays", {"+4", "--", "a"}, Action::edit, "a@4", ""},
        {"help", {"a", "--help"}, Action::help, "", ""},
        {"version", {"--version", "--help"}, Action::version, "", ""},
        {"unknown option", {"a", "--verbose", "--help"}, Action::unknownOption, "", "--verbose"},
        {"short help", {"a", "-h"}, Action::help, "", ""},
        {"short version", {"-V", "-h"}, Action::version, "", ""},
        {"other short options are unknown", {"-v"}, Action::unknownOption, "", "-v"},
        {"short options do not combine", {"-hV"}, Action::unknownOption, "", "-hV"},
        {"no abbreviations", {"--vers"}, Action::unknownOption, "", "--vers"},
    };
    for (const Case& c : cases) {
        // Names the row in failure messages; the checks below are EXPECTs, so one bad row does not
        // stop the others.
        SCOPED_TRACE(c.name);
        const CommandLine result = app::parseCommandLine(c.args);
        EXPECT_EQ(result.action, c.action);
        EXPECT_EQ(filesOf(result), c.files);
        EXPECT_EQ(result.badOption, c.badOption);
    }
}

} // namespace

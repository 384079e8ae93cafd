/*
 * Turns a typed name into a source and a backup name and finds directory entries whatever their
 * case. FenroxRun upper-cases the result of usableName before backupNameFor gets it. Both lookups
 * share findMatching and differ only in the test they pass: one follows symbolic links, the other
 * looks at the link itself.
 */
#include "FileNames.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool isRegularFile(const std::string& name) {
    struct stat info;
    return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string usableName(std::string_view nameGiven, Charset charset) {
    // Cutting comes before trimming, so spaces that the cut leaves at the end go too; a name of
    // spaces alone becomes empty.
    std::string_view name = cutAtCharacter(nameGiven, hostNameLimit, charset);
    size_t end = name.find_last_not_of(' ');
    return std::string(name.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string backupNameFor(std::string_view sourceName, Charset charset) {
    // Leading dots belong to the base name, so ".profile" keeps its whole
    // name instead of becoming the hidden ".QUL".
    size_t firstNonDot = sourceName.find_first_not_of('.');
    // The first dot after the leading ones ends the base: "A.B.TXT" gives "A.QUL", and ".PROFILE",
    // without a further dot, gives ".PROFILE.QUL".
    size_t dot = firstNonDot == std::string_view::npos ? std::string_view::npos
                                                       : sourceName.find('.', firstNonDot);
    std::string base(sourceName.substr(0, dot));
    return upperCase(base + ".qul", charset);
}

bool isPlainName(std::string_view name) {
    return !name.empty() && name.find_first_of("/*?") == std::string_view::npos;
}

namespace {

// Searches the current directory for the entry that findRegularFile and
// findEntry describe, among the entries that isWanted accepts.
std::optional<std::string> findMatching(std::string_view exactName, std::string_view upperName,
                                        Charset charset, bool (*isWanted)(const std::string&)) {
    if (!isPlainName(exactName) || !isPlainName(upperName)) return std::nullopt;
    std::string exact(exactName);
    if (isWanted(exact)) return exact;
    DIR* dir = opendir(".");
    // A directory that cannot be opened counts as no match.
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        std::string name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (upperCase(name, charset) != upperName) continue;
        // readdir promises no order, so the smallest name is kept: "README.TXT" beats
        // "Readme.txt".
        if (found && name >= *found) continue;
        if (isWanted(name)) found = std::move(name);
    }
    closedir(dir);
    return found;
}

// With lstat, even a dangling link counts as an existing entry.
bool isAnyEntry(const std::string& name) {
    struct stat info;
    return lstat(name.c_str(), &info) == 0;
}

} // namespace

std::optional<std::string> findRegularFile(std::string_view exactName, std::string_view upperName,
                                           Charset charset) {
    return findMatching(exactName, upperName, charset, isRegularFile);
}

std::optional<std::string> findEntry(std::string_view exactName, std::string_view upperName,
                                     Charset charset) {
    return findMatching(exactName, upperName, charset, isAnyEntry);
}

/*
 * Makes a uniquely named directory for a test, reads and writes files in it by name, and deletes
 * the tree at the end. The methods share path_, which stays empty when the directory could not be
 * created; the destructor then removes nothing.
 */
#include "TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <unistd.h>

namespace {

// A nonzero result stops the walk, leaving the remaining entries in place.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

} // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fenrox-test-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    // FTW_DEPTH visits contents before their directory, which remove needs empty; FTW_PHYS keeps
    // links from being followed.
    if (!path_.empty()) nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::pathOf(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(pathOf(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> TempDir::read(std::string_view name) const {
    // Opened at the end so that tellg gives the size.
    std::ifstream in(pathOf(name), std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::vector<std::string> TempDir::names() const {
    std::vector<std::string> result;
    if (DIR* dir = opendir(path_.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") result.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order.
    std::sort(result.begin(), result.end());
    return result;
}

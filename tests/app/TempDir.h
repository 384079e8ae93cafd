/*
 * Gives a test its own directory under /tmp, with helpers that write, read and look up files by a
 * name relative to it. The directory lives exactly as long as the object.
 */
#pragma once
// A temporary directory for one test, removed with everything in it.

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place, so this must be a writable array.
        char name[] = "/tmp/tolmek-app-XXXXXX";
        const char* made = ::mkdtemp(name);
        char real[PATH_MAX];
        // Symbolic links are resolved, so the path can be compared with what the system reports.
        path_ = made != nullptr && ::realpath(made, real) != nullptr ? real : "";
    }
    ~TempDir() {
        // With an error code remove_all reports failures there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const {
        struct stat st;
        // lstat does not follow links, so a dangling link exists too.
        return ::lstat(path(name).c_str(), &st) == 0;
    }

private:
    std::string path_;
};

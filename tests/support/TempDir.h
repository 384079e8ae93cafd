#pragma once
// Test helpers shared by the test folders: a temporary directory for one
// test, removed with everything in it, and a way to run code without root.

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/tolmek-test-XXXXXX";
        const char* made = ::mkdtemp(name);
        char real[PATH_MAX];
        path_ = made != nullptr && ::realpath(made, real) != nullptr ? real : "";
        // Traversable by everyone, so that an unprivileged child reaches it.
        ::chmod(path_.c_str(), 0755);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const {
        struct stat st;
        return ::lstat(path(name).c_str(), &st) == 0;
    }
    // The names of all entries, sorted, without "." and "..".
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
            result.push_back(entry.path().filename().string());
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::string path_;
};

// Runs `body` without privileges: in this process when it has none, else in
// a child that has given up root (uid and gid 65534), where permission bits
// hold. Returns the body's result, or -1 when privileges could not be
// dropped.
inline int runUnprivileged(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

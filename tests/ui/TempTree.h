#pragma once
// A temporary directory tree for the file dialog tests, removed with all
// its contents at the end of the test. Paths are reported expanded, as the
// dialogs report them.

#include "platform/host/Paths.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace uitest {

class TempTree {
public:
    TempTree() {
        char pattern[] = "/tmp/tolmek-dialogs-XXXXXX";
        if (::mkdtemp(pattern)) root_ = host::expandPath(pattern);
    }
    ~TempTree() {
        if (!root_.empty())
            ::nftw(
                root_.c_str(),
                [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    bool ok() const { return !root_.empty(); }
    const std::string& root() const { return root_; }
    std::string path(const std::string& rel) const { return root_ + "/" + rel; }
    void file(const std::string& rel) const {
        int fd = ::open(path(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) ::close(fd);
    }
    void dir(const std::string& rel) const { ::mkdir(path(rel).c_str(), 0755); }

private:
    std::string root_;
};

} // namespace uitest

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    /// Returns the directory's absolute path.
    const std::string& path() const { return path_; }
    /// Returns the path of an entry of the directory.
    std::string pathOf(std::string_view name) const;
    /// Creates or replaces the file name with the given bytes.
    void write(std::string_view name, std::string_view bytes) const;
    /// Returns the bytes of the file name, or nothing when it cannot be read.
    std::optional<std::string> read(std::string_view name) const;
    /// Returns the names of all entries, sorted, without "." and "..".
    std::vector<std::string> names() const;

private:
    std::string path_;
};

#pragma once
// Names of files and directories on the host: expansion to the absolute
// path, splitting for the backup name, DOS wildcards, directory listings and
// the current directory. Paths are POSIX paths, case-sensitive, kept up to
// the host's limits (no upper-casing, no cut).

#include <string>
#include <string_view>
#include <vector>

namespace host {

// A file name taken apart into directory, base name and extension.
struct PathParts {
    std::string dir;  // up to and including the last "/"; empty when there is none
    std::string base; // the name up to its first dot; leading dots belong to the name
    std::string ext;  // the rest of the name with its dot; empty when there is no dot
};

// The absolute form of `name`: relative names are taken from the current
// directory, "." and ".." and repeated slashes are resolved, and symbolic
// links are followed as far as the path exists, so the result names the
// file that opening `name` reaches (a dangling link yields its target). Parts
// that do not exist are resolved by their spelling. An empty name yields the
// current directory. No trailing "/" except for the root itself.
std::string expandPath(std::string_view name);

// Splits `path` into directory, base name and extension (see PathParts).
PathParts splitPath(std::string_view path);

// The file name `name` (no directory) made short enough that `suffixLength`
// more bytes still fit the host's name limit (NAME_MAX): unchanged where it
// fits, else cut at a character boundary and followed by "~" and a checksum
// of the whole name (8 hex digits), so that two long names never give the
// same result.
std::string fitName(std::string_view name, size_t suffixLength);

// `path` with `suffix` added to its file name, the name shortened by
// fitName where the result would be too long for the host.
std::string withSuffix(std::string_view path, std::string_view suffix);

// The backup name of `path`: the whole name followed by ".BAK", in the same
// directory (letter.txt -> letter.txt.BAK). Keeping the extension gives
// foo.c and foo.h backups of their own, and a file named x.BAK a backup
// (x.BAK.BAK) other than itself. A name too long for the suffix is cut as
// fitName says.
std::string backupName(std::string_view path);

// True when `name` matches the DOS wildcard `pattern`: "*" matches any run of
// characters, "?" exactly one, other characters themselves (letter case
// counts). A pattern ending in ".*" also matches names without that dot, so
// "*.*" matches every name.
bool matchWildcard(std::string_view pattern, std::string_view name);

// Lists directory `dir`: `files` gets the regular files, `subdirs` the
// directories (symbolic links count as what they point to), each sorted by
// byte value. Names that begin with "." are left out, "." and ".." included;
// other kinds of entries (devices, sockets, dangling links) too. On failure
// both lists are empty, the pending error is set and the result is false.
bool listDirectory(const std::string& dir, std::vector<std::string>& files,
                   std::vector<std::string>& subdirs);

// The process's current directory; empty with a pending error when the host
// cannot tell it (for instance, after the directory was removed).
std::string currentDirectory();

// Makes `dir` the process's current directory; false with a pending error.
bool changeDirectory(const std::string& dir);

} // namespace host

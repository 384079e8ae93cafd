#include "platform/host/Paths.h"

#include "platform/host/IoResult.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <deque>

namespace host {

namespace {

// More links than this on one path means a loop; the kernel gives up at the
// same count (ELOOP), so opening the name fails in the same place.
constexpr int maxLinksFollowed = 40;

// Splits `path` at its slashes into the components, empty ones dropped.
void pushComponents(std::string_view path, std::deque<std::string>& to, bool atFront) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) parts.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    if (atFront)
        to.insert(to.begin(), parts.begin(), parts.end());
    else
        to.insert(to.end(), parts.begin(), parts.end());
}

// Removes the last component of an absolute path; the root stays.
void dropLastComponent(std::string& path) {
    size_t slash = path.rfind('/');
    path.erase(slash == 0 ? 1 : slash);
}

std::string joined(const std::string& dir, const std::string& name) {
    return dir == "/" ? dir + name : dir + "/" + name;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The current directory, or false with the errno value in `error`.
bool workingDirectory(std::string& dir, int& error) {
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::char_traits<char>::length(buffer.data()));
            dir = std::move(buffer);
            return true;
        }
        if (errno != ERANGE) {
            error = errno;
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool readLink(const std::string& path, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::string expandPath(std::string_view name) {
    std::deque<std::string> pending;
    if (name.empty() || name.front() != '/') {
        std::string cwd;
        int error = 0;
        // Without a current directory the relative name is the only name
        // that reaches the file; it is kept as typed.
        if (!workingDirectory(cwd, error)) return std::string(name);
        pushComponents(cwd, pending, false);
    }
    pushComponents(name, pending, false);

    // `result` is the path resolved so far. While `exists` holds it names an
    // existing directory without links, so ".." may simply drop a component.
    std::string result = "/";
    bool exists = true;
    int linksFollowed = 0;
    while (!pending.empty()) {
        std::string component = std::move(pending.front());
        pending.pop_front();
        if (component == ".") continue;
        if (component == "..") {
            dropLastComponent(result);
            // Climbing out of names that do not exist may lead back into the
            // existing, link-free part of the path.
            if (!exists) exists = isDirectory(result);
            continue;
        }
        std::string candidate = joined(result, component);
        if (exists) {
            struct stat st;
            if (::lstat(candidate.c_str(), &st) != 0) {
                exists = false;
            } else if (S_ISLNK(st.st_mode)) {
                std::string target;
                if (linksFollowed < maxLinksFollowed && readLink(candidate, target)) {
                    ++linksFollowed;
                    // An absolute target starts again at the root. (assign() rather
                    // than `= "/"`, of which GCC 12 wrongly warns -Wrestrict.)
                    if (!target.empty() && target.front() == '/') result.assign(1, '/');
                    pushComponents(target, pending, true);
                    continue;
                }
                // A loop of links: opening the name fails the same way.
                exists = false;
            }
        }
        result = std::move(candidate);
    }
    return result;
}

PathParts splitPath(std::string_view path) {
    PathParts parts;
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    parts.dir = std::string(path.substr(0, nameStart));
    std::string_view name = path.substr(nameStart);
    size_t firstNonDot = name.find_first_not_of('.');
    size_t dot = firstNonDot == std::string_view::npos ? std::string_view::npos
                                                       : name.find('.', firstNonDot);
    if (dot == std::string_view::npos) {
        parts.base = std::string(name);
    } else {
        parts.base = std::string(name.substr(0, dot));
        parts.ext = std::string(name.substr(dot));
    }
    return parts;
}

std::string fitName(std::string_view name, size_t suffixLength) {
    if (name.size() + suffixLength <= NAME_MAX) return std::string(name);
    // FNV-1a over the whole name: cheap, and two names that share the kept
    // part differ in the checksum.
    uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    constexpr size_t checksumLength = 9; // "~" and 8 hex digits
    size_t keep = suffixLength + checksumLength >= NAME_MAX
                      ? 0
                      : std::min(name.size(), NAME_MAX - suffixLength - checksumLength);
    // A UTF-8 sequence is not split: the cut backs off over continuation
    // bytes to the start of the character.
    while (keep > 0 && (static_cast<uint8_t>(name[keep]) & 0xC0) == 0x80)
        --keep;
    std::string fitted(name.substr(0, keep));
    char checksum[10];
    std::snprintf(checksum, sizeof checksum, "~%08x", hash);
    fitted += checksum;
    return fitted;
}

std::string withSuffix(std::string_view path, std::string_view suffix) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string result(path.substr(0, nameStart));
    result += fitName(path.substr(nameStart), suffix.size());
    result += suffix;
    return result;
}

std::string backupName(std::string_view path) {
    return withSuffix(path, ".BAK");
}

namespace {

// Glob matching with "*" and "?" by the usual backtracking over the last
// star, which needs no recursion and stays linear for typical patterns.
bool matchPlain(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool matchWildcard(std::string_view pattern, std::string_view name) {
    if (matchPlain(pattern, name)) return true;
    // On DOS every name has an extension, if only an empty one, so "x.*"
    // also takes "x".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return matchPlain(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool listDirectory(const std::string& dir, std::vector<std::string>& files,
                   std::vector<std::string>& subdirs) {
    files.clear();
    subdirs.clear();
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        setIoResult(errno);
        return false;
    }
    int dirFd = ::dirfd(d);
    for (;;) {
        errno = 0;
        struct dirent* entry = ::readdir(d);
        if (entry == nullptr) {
            if (errno != 0) {
                int error = errno;
                ::closedir(d);
                files.clear();
                subdirs.clear();
                setIoResult(error);
                return false;
            }
            break;
        }
        if (entry->d_name[0] == '.') continue;
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(dirFd, entry->d_name, &st, 0) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            subdirs.emplace_back(entry->d_name);
        else if (type == DT_REG)
            files.emplace_back(entry->d_name);
    }
    ::closedir(d);
    std::sort(files.begin(), files.end());
    std::sort(subdirs.begin(), subdirs.end());
    return true;
}

std::string currentDirectory() {
    std::string dir;
    int error = 0;
    if (!workingDirectory(dir, error)) setIoResult(error);
    return dir;
}

bool changeDirectory(const std::string& dir) {
    if (::chdir(dir.c_str()) != 0) {
        setIoResult(errno);
        return false;
    }
    return true;
}

} // namespace host

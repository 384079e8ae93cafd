#include "platform/host/HostFile.h"

#include "platform/host/FileFaults.h"
#include "platform/host/Paths.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace host {

namespace {

// Runs a system call again while a signal interrupts it.
template <typename Call> auto retryInterrupted(Call call) {
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

// Reads until `count` bytes or the end of the file; `error` gets the errno
// of a failing read(2), else stays 0.
size_t readFully(int fd, uint8_t* data, size_t count, int& error) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = retryInterrupted([&] { return ::read(fd, data + done, count - done); });
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// Writes until `count` bytes went out or the host refuses; `error` gets the
// reason of a refusal.
size_t writeFully(int fd, const uint8_t* data, size_t count, int& error) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = retryInterrupted([&] { return ::write(fd, data + done, count - done); });
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) {
            error = ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

// The error with which a name that is not a regular file is refused: a
// directory says so, every other kind looks like a missing file.
int notRegularError(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : ENOENT;
}

// A random number for unique names. The generator is seeded once from the
// kernel (or, where that is refused, the clock and the process id); it only
// needs to make collisions with other names rare, O_EXCL and
// RENAME_NOREPLACE make them harmless.
uint64_t randomNumber() {
    static uint64_t state = [] {
        uint64_t seed = 0;
        if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != sizeof seed) {
            struct timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            seed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
                   (static_cast<uint64_t>(::getpid()) << 40);
        }
        return seed;
    }();
    // splitmix64: every call gives a fresh, well-mixed value.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The part of a temporary name after the file's own: ".tolmek-", the
// process id and a random suffix. Its longest form is reserved when the
// file's name is shortened, so that every temporary of one file starts
// alike and a later save finds them.
constexpr const char* temporaryTag = ".tolmek-";
constexpr size_t randomLength = 8;
constexpr size_t longestTemporarySuffix = 8 + 10 + 1 + randomLength;

// The directory part of `path` (up to and including the last "/") and the
// name after it.
std::pair<std::string, std::string> splitName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return {path.substr(0, nameStart), path.substr(nameStart)};
}

// What every temporary name of the file `name` starts with: a dot, the
// name (shortened to leave room for the rest) and the tag.
std::string temporaryPrefix(const std::string& name) {
    return "." + fitName(name, 1 + longestTemporarySuffix) + temporaryTag;
}

// A hidden name in the directory of `beside`, made of its file name, the
// process id and a random suffix: "/d/letter.txt" gives
// "/d/.letter.txt.tolmek-4711-k3j9a8b2".
std::string uniqueNameBeside(const std::string& beside) {
    auto [dir, name] = splitName(beside);
    std::string path = dir + temporaryPrefix(name) + std::to_string(::getpid()) + "-";
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    uint64_t r = randomNumber();
    for (size_t i = 0; i < randomLength; ++i, r /= 36)
        path += digits[r % 36];
    return path;
}

// The process id in the temporary name `entry` of a file whose temporaries
// start with `prefix`, or 0 when `entry` is no such name.
pid_t temporaryOwner(const std::string& entry, const std::string& prefix) {
    if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
    const size_t dash = entry.find_first_not_of("0123456789", prefix.size());
    if (dash == std::string::npos || dash == prefix.size() || dash - prefix.size() > 10 ||
        entry[dash] != '-' || entry.size() != dash + 1 + randomLength)
        return 0;
    for (size_t i = dash + 1; i < entry.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(entry[i])) &&
            !std::islower(static_cast<unsigned char>(entry[i])))
            return 0;
    long long pid = 0;
    for (size_t i = prefix.size(); i < dash; ++i)
        pid = pid * 10 + (entry[i] - '0');
    return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

// How often a unique name is drawn again after finding the name taken.
constexpr int uniqueNameAttempts = 100;

} // namespace

File::~File() {
    if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::openWith(const std::string& path, int flags) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_t unused = 0;
    FileOp op = (flags & O_CREAT) ? FileOp::create : FileOp::open;
    if (int fault = FileFaults::check(op, unused)) {
        setIoResult(fault);
        return false;
    }
    int fd =
        retryInterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666); });
    if (fd < 0) {
        setIoResult(errno);
        return false;
    }
    fd_ = fd;
    return true;
}

bool File::openReadWrite(const std::string& path) {
    return openRegular(path, O_RDWR);
}

bool File::openRegular(const std::string& path, int access) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_t unused = 0;
    if (int fault = FileFaults::check(FileOp::open, unused)) {
        setIoResult(fault);
        return false;
    }
    // Opening a device may have effects of its own (a tape rewinds, a
    // terminal becomes the controlling one), so other kinds are turned away
    // by name before any open.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        setIoResult(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        setIoResult(notRegularError(st.st_mode));
        return false;
    }
    // The name may have been swapped since: O_NONBLOCK keeps a FIFO or a
    // device from blocking the open, and the descriptor is checked again.
    int fd = retryInterrupted(
        [&] { return ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); });
    if (fd < 0) {
        setIoResult(errno);
        return false;
    }
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = notRegularError(st.st_mode);
    if (error != 0) {
        ::close(fd);
        setIoResult(error);
        return false;
    }
    // Reads and writes of a regular file do not look at O_NONBLOCK, but the
    // descriptor is left as a plain one.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

bool File::openReadOnly(const std::string& path) {
    return openRegular(path, O_RDONLY);
}

bool File::create(const std::string& path, std::optional<mode_t> mode) {
    if (!openWith(path, O_WRONLY | O_CREAT | O_TRUNC)) return false;
    // A refused change of mode (another owner, a file system without modes)
    // must not turn a usable file into a failed save.
    if (mode) (void)::fchmod(fd_, *mode & 07777);
    return true;
}

bool File::createUnique(const std::string& beside, std::string& createdPath, mode_t mode) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_t unused = 0;
    if (int fault = FileFaults::check(FileOp::create, unused)) {
        setIoResult(fault);
        return false;
    }
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt < uniqueNameAttempts; ++attempt) {
        std::string name = uniqueNameBeside(beside);
        int fd = retryInterrupted([&] {
            return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        });
        if (fd >= 0) {
            fd_ = fd;
            createdPath = std::move(name);
            return true;
        }
        error = errno;
    }
    setIoResult(error);
    return false;
}

bool File::takeAttributes(const FileInfo& info) {
    if (fd_ < 0) {
        setIoResult(EBADF);
        return false;
    }
    size_t unused = 0;
    if (int fault = FileFaults::check(FileOp::attributes, unused)) {
        setIoResult(fault);
        return false;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        setIoResult(errno);
        return false;
    }
    if (st.st_uid != info.owner || st.st_gid != info.group) {
        // Only root may give a file away; others may still set a group they
        // belong to. What stays refused is seen in the status below.
        if (::fchown(fd_, info.owner, info.group) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), info.group);
        if (::fstat(fd_, &st) != 0) {
            setIoResult(errno);
            return false;
        }
    }
    mode_t mode = info.mode & 07777;
    // A set-ID bit on a file of another owner or group would hand that
    // owner's or group's rights to whoever runs the file.
    if (st.st_uid != info.owner) mode &= ~(S_ISUID | S_ISGID);
    if (st.st_gid != info.group) mode &= ~S_ISGID;
    if (::fchmod(fd_, mode) != 0) {
        setIoResult(errno);
        return false;
    }
    return true;
}

bool File::copyExtendedAttributes(const File& from) {
    if (fd_ < 0 || from.fd_ < 0) {
        setIoResult(EBADF);
        return false;
    }
    size_t unused = 0;
    if (int fault = FileFaults::check(FileOp::attributes, unused)) {
        setIoResult(fault);
        return false;
    }
    std::vector<char> names;
    for (;;) {
        const ssize_t n = ::flistxattr(from.fd_, nullptr, 0);
        if (n < 0) {
            // A file system without extended attributes has none to keep.
            if (errno == ENOTSUP) return true;
            setIoResult(errno);
            return false;
        }
        names.resize(static_cast<size_t>(n));
        const ssize_t got = n == 0 ? 0 : ::flistxattr(from.fd_, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE) { // ERANGE: the list grew meanwhile
            setIoResult(errno);
            return false;
        }
    }
    std::vector<char> value;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        ssize_t n = ::fgetxattr(from.fd_, name, nullptr, 0);
        if (n >= 0) {
            value.resize(static_cast<size_t>(n));
            n = n == 0 ? 0 : ::fgetxattr(from.fd_, name, value.data(), value.size());
        }
        if (n < 0) {
            if (errno == ENODATA) continue; // removed meanwhile
            setIoResult(errno);
            return false;
        }
        if (::fsetxattr(fd_, name, value.data(), static_cast<size_t>(n), 0) != 0) {
            // An attribute the new file got by itself (a security label the
            // host gives every file) is kept although it may not be set.
            const int error = errno;
            std::vector<char> own(value.size() + 1);
            const ssize_t m = ::fgetxattr(fd_, name, own.data(), own.size());
            if (m != n || !std::equal(value.begin(), value.begin() + n, own.begin())) {
                setIoResult(error);
                return false;
            }
        }
    }
    return true;
}

bool File::reserve(int64_t size) {
    if (fd_ < 0) {
        setIoResult(EBADF);
        return false;
    }
    size_t unused = 0;
    int error = FileFaults::check(FileOp::reserve, unused);
    // The file keeps its length: only the blocks are allocated, so that a
    // failure leaves the file as it was.
    if (error == 0 && size > 0 &&
        retryInterrupted([&] { return ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size); }) != 0) {
        error = errno;
        // A file system that cannot reserve gets no promise, but the write
        // goes ahead as it would have without the reservation.
        if (error == EOPNOTSUPP || error == ENOSYS) error = 0;
    }
    if (error != 0) {
        setIoResult(error);
        return false;
    }
    return true;
}

bool File::truncate(int64_t size) {
    if (fd_ < 0) {
        setIoResult(EBADF);
        return false;
    }
    size_t unused = 0;
    int error = FileFaults::check(FileOp::truncate, unused);
    if (error == 0 && retryInterrupted([&] { return ::ftruncate(fd_, size); }) != 0) error = errno;
    if (error != 0) {
        setIoResult(error);
        return false;
    }
    return true;
}

bool File::rewind() {
    if (fd_ < 0) {
        setIoResult(EBADF);
        return false;
    }
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        setIoResult(errno);
        return false;
    }
    return true;
}

namespace {

FileIdentity identityFrom(const struct stat& st) {
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = static_cast<int64_t>(st.st_size);
    id.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    id.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    id.links = static_cast<uint64_t>(st.st_nlink);
    return id;
}

} // namespace

bool File::identity(FileIdentity& id) {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        setIoResult(fd_ < 0 ? EBADF : errno);
        return false;
    }
    id = identityFrom(st);
    return true;
}

bool fileIdentity(const std::string& path, FileIdentity& id) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        setIoResult(errno);
        return false;
    }
    id = identityFrom(st);
    return true;
}

int64_t File::size() {
    if (fd_ < 0) {
        setIoResult(EBADF);
        return -1;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        setIoResult(errno);
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

size_t File::readWithError(void* data, size_t count, int& error) {
    error = 0;
    if (fd_ < 0) {
        error = EBADF;
        return 0;
    }
    size_t limit = count;
    int fault = FileFaults::check(FileOp::read, limit);
    size_t done = readFully(fd_, static_cast<uint8_t*>(data), std::min(limit, count), error);
    if (error == 0) error = fault;
    return done;
}

size_t File::read(void* data, size_t count) {
    int error = 0;
    size_t done = readWithError(data, count, error);
    if (error != 0) setIoResult(error);
    return done;
}

bool File::readBlock(void* data, size_t count) {
    int error = 0;
    size_t done = readWithError(data, count, error);
    if (done == count && error == 0) return true;
    setIoResult(error != 0 ? error : ENODATA);
    return false;
}

size_t File::write(const void* data, size_t count) {
    if (fd_ < 0) {
        setIoResult(EBADF);
        return 0;
    }
    size_t limit = count;
    int fault = FileFaults::check(FileOp::write, limit);
    int error = 0;
    size_t done = writeFully(fd_, static_cast<const uint8_t*>(data), std::min(limit, count), error);
    if (error == 0) error = fault;
    if (error != 0) setIoResult(error);
    return done;
}

bool File::flush() {
    if (fd_ < 0) {
        setIoResult(EBADF);
        return false;
    }
    size_t unused = 0;
    int error = FileFaults::check(FileOp::flush, unused);
    if (error == 0 && retryInterrupted([&] { return ::fsync(fd_); }) != 0) error = errno;
    if (error != 0) {
        setIoResult(error);
        return false;
    }
    return true;
}

bool File::close() {
    if (fd_ < 0) {
        setIoResult(EBADF);
        return false;
    }
    size_t unused = 0;
    int error = FileFaults::check(FileOp::close, unused);
    // close(2) is never repeated: on Linux the descriptor is released even
    // when the call reports EINTR, and a second close could hit another file.
    if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
    fd_ = -1;
    if (error != 0) {
        setIoResult(error);
        return false;
    }
    return true;
}

bool deleteFile(const std::string& path) {
    size_t unused = 0;
    if (int fault = FileFaults::check(FileOp::remove, unused)) {
        setIoResult(fault);
        return false;
    }
    if (retryInterrupted([&] { return ::unlink(path.c_str()); }) != 0) {
        setIoResult(errno);
        return false;
    }
    return true;
}

bool examineFile(const std::string& path, FileInfo& info) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        setIoResult(errno);
        return false;
    }
    info.kind = S_ISREG(st.st_mode)   ? FileKind::regular
                : S_ISDIR(st.st_mode) ? FileKind::directory
                : S_ISLNK(st.st_mode) ? FileKind::symbolicLink
                                      : FileKind::other;
    info.mode = st.st_mode & 07777;
    info.owner = st.st_uid;
    info.group = st.st_gid;
    return true;
}

namespace {

// The rename for hosts without RENAME_NOREPLACE: a hard link cannot replace
// an existing name, so link and unlink keep the promise atomically. Where
// the file system has no hard links, a check before a plain rename is the
// best that is left. Returns 0 or the errno value.
int renameByLink(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return 0;
        int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    int error = errno;
    if (error != EPERM && error != EOPNOTSUPP && error != ENOTSUP && error != EMLINK) return error;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    return 0;
}

// Renames without ever replacing `to`. Returns 0 or the errno value.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (!FileFaults::renameNoReplaceUnsupported()) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        int error = errno;
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP && error != ENOTSUP)
            return error;
    }
    return renameByLink(from, to);
}

} // namespace

bool renameFile(const std::string& from, const std::string& to) {
    size_t unused = 0;
    int error = FileFaults::check(FileOp::rename, unused);
    if (error == 0) error = renameNoReplace(from, to);
    if (error != 0) {
        setIoResult(error);
        return false;
    }
    return true;
}

bool replaceFile(const std::string& from, const std::string& to) {
    size_t unused = 0;
    if (int fault = FileFaults::check(FileOp::rename, unused)) {
        setIoResult(fault);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        setIoResult(errno);
        return false;
    }
    return true;
}

bool renameToUnique(const std::string& from, std::string& newPath) {
    size_t unused = 0;
    int error = FileFaults::check(FileOp::rename, unused);
    for (int attempt = 0; error == 0 && attempt < uniqueNameAttempts; ++attempt) {
        std::string name = uniqueNameBeside(from);
        error = renameNoReplace(from, name);
        if (error == 0) {
            newPath = std::move(name);
            return true;
        }
        if (error == EEXIST) error = 0;
    }
    setIoResult(error != 0 ? error : EEXIST);
    return false;
}

bool linkToUnique(const std::string& from, std::string& newPath) {
    size_t unused = 0;
    int error = FileFaults::check(FileOp::link, unused);
    for (int attempt = 0; error == 0 && attempt < uniqueNameAttempts; ++attempt) {
        std::string name = uniqueNameBeside(from);
        if (::link(from.c_str(), name.c_str()) == 0) {
            newPath = std::move(name);
            return true;
        }
        error = errno == EEXIST ? 0 : errno;
    }
    setIoResult(error != 0 ? error : EEXIST);
    return false;
}

bool isTemporaryOf(const std::string& entry, const std::string& fileName) {
    return temporaryOwner(entry, temporaryPrefix(fileName)) != 0;
}

int removeLeftovers(const std::string& beside) {
    auto [dir, name] = splitName(beside);
    const std::string prefix = temporaryPrefix(name);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return 0;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(d)) {
        const pid_t owner = temporaryOwner(e->d_name, prefix);
        // A temporary of a save still running in another process is left
        // alone; one of this process (no save runs now) or of a process
        // that is gone was left by a save that never ended.
        if (owner == 0) continue;
        if (owner == ::getpid() || (::kill(owner, 0) != 0 && errno == ESRCH))
            found.push_back(dir + e->d_name);
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& path : found) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && deleteFile(path)) ++removed;
    }
    ioResult();
    return removed;
}

std::optional<mode_t> fileMode(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mode & 07777;
}

} // namespace host

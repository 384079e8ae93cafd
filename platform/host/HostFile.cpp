#include "platform/host/HostFile.h"

#include "platform/host/FileFaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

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
    return openWith(path, O_RDWR);
}

bool File::openReadOnly(const std::string& path) {
    return openWith(path, O_RDONLY);
}

bool File::create(const std::string& path, std::optional<mode_t> mode) {
    if (!openWith(path, O_WRONLY | O_CREAT | O_TRUNC)) return false;
    // A refused change of mode (another owner, a file system without modes)
    // must not turn a usable file into a failed save.
    if (mode) (void)::fchmod(fd_, *mode & 07777);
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

namespace {

// The rename for hosts without RENAME_NOREPLACE: a hard link cannot replace
// an existing name, so link and unlink keep the promise atomically. Where
// the file system has no hard links, a check before a plain rename is the
// best that is left.
bool renameByLink(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return true;
        int error = errno;
        ::unlink(to.c_str());
        setIoResult(error);
        return false;
    }
    int error = errno;
    if (error != EPERM && error != EOPNOTSUPP && error != ENOTSUP && error != EMLINK) {
        setIoResult(error);
        return false;
    }
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        setIoResult(EEXIST);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        setIoResult(errno);
        return false;
    }
    return true;
}

} // namespace

bool renameFile(const std::string& from, const std::string& to) {
    size_t unused = 0;
    if (int fault = FileFaults::check(FileOp::rename, unused)) {
        setIoResult(fault);
        return false;
    }
    if (!FileFaults::renameNoReplaceUnsupported()) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        int error = errno;
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP && error != ENOTSUP) {
            setIoResult(error);
            return false;
        }
    }
    return renameByLink(from, to);
}

std::optional<mode_t> fileMode(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mode & 07777;
}

} // namespace host

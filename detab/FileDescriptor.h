#pragma once

// An open POSIX file descriptor that is closed when the owner goes away.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    /// Returns the descriptor, or -1 when none is held.
    int get() const { return fd_; }
    /// Tells whether a descriptor is held.
    bool isOpen() const { return fd_ >= 0; }
    /// Takes over fd, closing the descriptor held before.
    void reset(int fd);
    /// Closes the descriptor; returns 0, or the errno of a failed close.
    int close();

private:
    int fd_ = -1;
};

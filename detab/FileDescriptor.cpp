#include "FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

FileDescriptor::~FileDescriptor() {
    close();
}

void FileDescriptor::reset(int fd) {
    close();
    fd_ = fd;
}

int FileDescriptor::close() {
    if (fd_ < 0) return 0;
    int result = ::close(fd_);
    fd_ = -1;
    // A close interrupted by a signal has still released the descriptor on
    // Linux, so EINTR is no failure.
    return result == 0 || errno == EINTR ? 0 : errno;
}

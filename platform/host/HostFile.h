#pragma once
// The run-time file layer: host files opened by name, read and written in
// blocks. Every call that fails returns false (or a short count) and leaves
// its errno value as the pending error, which ioResult() returns once and
// clears. Interrupted system calls (EINTR) are repeated inside; callers never
// see them. Descriptors are close-on-exec, so programs started from the
// editor do not inherit them.

#include "platform/host/IoResult.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// What a name stands for, by lstat(2): a final symbolic link is not
// followed.
enum class FileKind : uint8_t { regular, directory, symbolicLink, other };

// The parts of a file's status that a save keeps.
struct FileInfo {
    FileKind kind = FileKind::other;
    mode_t mode = 0; // the permission bits, 07777
    uid_t owner = 0;
    gid_t group = 0;
};

// What tells one state of a file from another: which file a name reaches
// (device, inode), and its size and time of last change. Another program's
// write, replacement or touch changes at least one of them.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    uint64_t links = 0; // hard links; not part of the comparison

    // True when both describe the same file in the same state.
    bool sameState(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

class File {
public:
    File() = default;
    // Closes the file if it is still open; an error of that close is dropped.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // Opens an existing regular file for reading and writing; a file the
    // user may not write cannot be opened this way. Any other kind of file
    // (directory, device, FIFO, socket) is refused without waiting: a
    // directory with EISDIR, the others with ENOENT, as if there were no
    // file of that name. The name is examined first and the opened
    // descriptor again, so that a name swapped in between is refused too.
    bool openReadWrite(const std::string& path);

    // Opens an existing regular file for reading only, refusing other
    // kinds as openReadWrite does. A file the user may read but not write
    // opens.
    bool openReadOnly(const std::string& path);

    // Creates the file, or truncates it when it exists, and opens it for
    // writing. A new file gets mode 0666 less the umask; when `mode` is
    // given, its permission bits (07777) are applied afterwards, so that a
    // file written in place of an older one keeps that file's mode. Where
    // the host refuses that change of mode the file stays as created and
    // the call still succeeds.
    bool create(const std::string& path, std::optional<mode_t> mode = std::nullopt);

    // Creates a new file with a unique temporary name in the directory of
    // `beside` and opens it for writing; `createdPath` gets its name. The
    // name is hidden: a dot, the file name of `beside` (shortened to fit the
    // host's limit), ".tolmek-", the process id, "-" and a random suffix,
    // so that removeLeftovers() knows it again. It never names an existing
    // file (O_EXCL), so nothing is replaced. The mode is `mode` less the
    // umask.
    bool createUnique(const std::string& beside, std::string& createdPath, mode_t mode);

    // Gives the open file the owner, group and permission bits in `info`,
    // as far as the process may: where the owner cannot be kept, the
    // set-user-ID and set-group-ID bits are dropped, and where the group
    // cannot be kept, the set-group-ID bit. Call it after the last write,
    // which would clear the set-ID bits again. An owner or group that
    // cannot be kept is no failure; the call fails (pending error) only
    // when the file cannot be examined or its permission bits not be set.
    bool takeAttributes(const FileInfo& info);

    // Gives the open file every extended attribute of `from` (ACLs among
    // them); nothing to do where `from`'s file system has none. An
    // attribute that may not be set but that the file already has with the
    // same value counts as kept. False with a pending error when one cannot
    // be read or set.
    bool copyExtendedAttributes(const File& from);

    // Reserves the disk blocks for a file of `size` bytes without changing
    // its length, so that the writes up to that size cannot fail for want
    // of room. Where the file system cannot reserve, it succeeds without.
    bool reserve(int64_t size);

    // Cuts (or extends) the file to `size` bytes.
    bool truncate(int64_t size);

    // Moves the file position back to the start.
    bool rewind();

    // The identity of the open file (fstat).
    bool identity(FileIdentity& id);

    // True while a file is open.
    bool isOpen() const { return fd_ >= 0; }

    // The host descriptor, or -1 when closed.
    int descriptor() const { return fd_; }

    // The file's size in bytes, or -1 on failure.
    int64_t size();

    // Reads up to `count` bytes into `data` and returns how many arrived;
    // fewer than `count` means the end of the file came first (no pending
    // error) or the host failed (pending error).
    size_t read(void* data, size_t count);

    // Reads exactly `count` bytes. Returns false when fewer arrived; an end
    // of file before the block was complete leaves the pending error
    // ENODATA.
    bool readBlock(void* data, size_t count);

    // Writes `count` bytes from `data` and returns how many the host took.
    // A short count always comes with a pending error (ENOSPC when the host
    // took nothing more without naming a reason).
    size_t write(const void* data, size_t count);

    // Forces the written data to the disk (fsync).
    bool flush();

    // Closes the file. The descriptor is gone afterwards even when the host
    // reports an error (which may be a delayed write error).
    bool close();

private:
    bool openWith(const std::string& path, int flags);
    bool openRegular(const std::string& path, int access);
    size_t readWithError(void* data, size_t count, int& error);

    int fd_ = -1;
};

// Examines the name `path` itself (a final symbolic link is not followed).
// A missing name fails with ENOENT like any other failure.
bool examineFile(const std::string& path, FileInfo& info);

// Deletes the file named `path`.
bool deleteFile(const std::string& path);

// Renames `from` to `to`, never replacing an existing `to`: when `to`
// exists the call fails with EEXIST and both files stay as they were.
bool renameFile(const std::string& from, const std::string& to);

// Renames `from` to `to` in one step, replacing an existing `to`: either
// the old `to` or the new one is there at every moment.
bool replaceFile(const std::string& from, const std::string& to);

// Renames `from` to a new, unique hidden name in the same directory (see
// File::createUnique), never replacing anything; `newPath` gets the name.
bool renameToUnique(const std::string& from, std::string& newPath);

// Makes a hard link to the file `from` under a new temporary name beside
// it (see File::createUnique); `newPath` gets the name. Fails (EPERM,
// EMLINK, EOPNOTSUPP, ...) where the file system has no such links.
bool linkToUnique(const std::string& from, std::string& newPath);

// The identity of the file that `path` reaches (symbolic links followed).
bool fileIdentity(const std::string& path, FileIdentity& id);

// True when the directory entry `entry` is a temporary name that
// File::createUnique or linkToUnique would give beside a file named
// `fileName` (both without directory).
bool isTemporaryOf(const std::string& entry, const std::string& fileName);

// Deletes the temporaries beside `beside` that saves of it left behind: those of
// processes that are gone, and of this one (which runs no save while it
// calls this). Temporaries of a save running in another process stay.
// Answers how many went; leaves no pending error.
int removeLeftovers(const std::string& beside);

// The permission bits (07777) of the file named `path`, following symbolic
// links; absent when it cannot be examined. This is a question, not a file
// operation: it never leaves a pending error, so a caller may ask before
// saving a file that does not exist yet.
std::optional<mode_t> fileMode(const std::string& path);

} // namespace host

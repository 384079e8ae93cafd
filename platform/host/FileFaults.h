#pragma once
// A test hook that makes host file calls fail on purpose, so that tests can
// show how their callers behave on a full disk, a create that is refused or
// a read that breaks off, where the real failure cannot be arranged. Nothing
// is armed unless a test arms it; the file layer only consults it.

#include <cstddef>
#include <cstdint>

namespace host {

// The file-layer calls that can be made to fail.
enum class FileOp : uint8_t {
    open,       // File::openReadWrite and File::openReadOnly
    create,     // File::create and File::createUnique
    read,       // File::read and File::readBlock
    write,      // File::write
    flush,      // File::flush
    close,      // File::close (the descriptor is closed all the same)
    rename,     // renameFile, replaceFile and renameToUnique
    remove,     // deleteFile
    link,       // linkToUnique
    reserve,    // File::reserve
    truncate,   // File::truncate
    attributes, // File::takeAttributes and File::copyExtendedAttributes
};

class FileFaults {
public:
    // Arms a fault: counting the calls of `op` from now (1 = the next call),
    // the nth and every later call fails with `error`, as a full disk stays
    // full. The first failing read or write still moves `bytesFirst` bytes
    // (at most the count asked for) before it fails; later ones move none.
    // Arming an operation again replaces its earlier fault.
    static void fail(FileOp op, int error, int nth = 1, size_t bytesFirst = 0);

    // Makes only the nth call of `op` from now fail with `error`; the calls
    // before and after it go ahead. For a failure that passes, and to reach
    // the steps that undo what came before the failing call.
    static void failOnly(FileOp op, int error, int nth = 1);

    // Makes renameFile behave as on a file system without RENAME_NOREPLACE,
    // so that its fallback runs.
    static void setRenameNoReplaceUnsupported(bool unsupported);

    // Makes the file layer stop dead after `steps` more steps, as a killed
    // process or a stopped machine would: a step is a call that changes the
    // disk (create, write, flush, rename, link, remove, reserve, truncate,
    // attributes); once `steps` of them went ahead, every further one fails
    // with EIO and changes nothing, so what is on disk is what the crash
    // would leave. Reading, opening and closing still work.
    static void crashAfter(int steps);

    // The steps counted since the last reset(): how many a save takes.
    static int steps();

    // Disarms every fault.
    static void reset();

    // For the file layer: counts a call of `op` and returns the error it
    // must fail with, or 0 to go ahead normally. For a failing read or write
    // `bytesAllowed` becomes the number of bytes to move before failing.
    static int check(FileOp op, size_t& bytesAllowed);

    // For the file layer: true while the fallback of renameFile is forced.
    static bool renameNoReplaceUnsupported();
};

} // namespace host

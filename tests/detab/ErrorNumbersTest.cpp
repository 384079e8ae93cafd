/*
 * Checks the mapping from an errno value, the file call that failed and a flag to a run-time error
 * number, with a table of rows for the flag unset and one more call for it set.
 */
#include "ErrorNumbers.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ErrorNumbers, errnoTable) {
    struct Row {
        int err;
        FileCall call;
        int number;
    };
    // The call matters as well as the errno: EISDIR gives 58 for Rename but 75 for Create.
    const Row rows[] = {
        {ENOMEM, FileCall::Read, 7},          {ENOENT, FileCall::Open, 53},
        {EIO, FileCall::Write, 57},           {EEXIST, FileCall::Rename, 58},
        {EISDIR, FileCall::Rename, 58},       {ENOTEMPTY, FileCall::Rename, 58},
        {EISDIR, FileCall::Create, 75},       {ENOSPC, FileCall::Write, 61},
        {EDQUOT, FileCall::Sync, 61},         {EMFILE, FileCall::Open, 67},
        {ENFILE, FileCall::Create, 67},       {ENXIO, FileCall::Open, 68},
        {ENODEV, FileCall::Open, 68},         {EROFS, FileCall::Rename, 70},
        {ETXTBSY, FileCall::Create, 70},      {EBUSY, FileCall::Rename, 70},
        {EXDEV, FileCall::Rename, 74},        {EACCES, FileCall::Delete, 75},
        {EPERM, FileCall::Rename, 75},        {ENOTDIR, FileCall::Open, 76},
        {ENOMEDIUM, FileCall::Read, 71},      {EMEDIUMTYPE, FileCall::Read, 72},
        {ENAMETOOLONG, FileCall::Rename, 75}, {EPROTO, FileCall::Close, 57},
    };
    for (const Row& row : rows)
        EXPECT_EQ(runtimeErrorNumber(row.err, row.call, false), row.number) << row.err;
    // The flag changes the answer here: the same ENOENT on Open is 53 in the table above.
    EXPECT_EQ(runtimeErrorNumber(ENOENT, FileCall::Open, true), 76);
}

} // namespace

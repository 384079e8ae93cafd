#include "ErrorNumbers.h"

#include <cerrno>

int runtimeErrorNumber(int errnoValue, FileCall call, bool directoryGone) {
    switch (errnoValue) {
    case ENOMEM:
        return 7;
    case ENOENT:
        return directoryGone ? 76 : 53;
    case EIO:
        return 57;
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY:
        return call == FileCall::Rename ? 58 : 75;
    case ENOSPC:
    case EDQUOT:
        return 61;
    case EMFILE:
    case ENFILE:
        return 67;
    case ENXIO:
    case ENODEV:
        return 68;
    case ENOMEDIUM:
        return 71;
    case EMEDIUMTYPE:
        return 72;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
        return 70;
    case EXDEV:
        return 74;
    case EACCES:
    case EPERM:
    case ENAMETOOLONG:
        return 75;
    case ENOTDIR:
    case ELOOP:
        return 76;
    default:
        // Whatever else the host reports is a failure of the device as far
        // as the user can act on it.
        return 57;
    }
}

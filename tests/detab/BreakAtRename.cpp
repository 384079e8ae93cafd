// Loaded into fenrox by the tests (LD_PRELOAD): sends the program a SIGINT
// right before or right after it renames the source, the moments a Ctrl-C
// can land at that no test could hit by timing. FENROX_BREAK_AT_RENAME says
// which: "before" or "after"; unset, the rename is left alone.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

using RenameCall = int (*)(int, const char*, int, const char*, unsigned int);

bool breakAt(const char* moment) {
    const char* when = std::getenv("FENROX_BREAK_AT_RENAME");
    return when && std::strcmp(when, moment) == 0;
}

} // namespace

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to,
                         unsigned int flags) {
    static RenameCall real = reinterpret_cast<RenameCall>(dlsym(RTLD_NEXT, "renameat2"));
    if (breakAt("before")) kill(getpid(), SIGINT);
    int result = real ? real(fromDir, from, toDir, to, flags) : (errno = ENOSYS, -1);
    int savedErrno = errno;
    if (breakAt("after")) kill(getpid(), SIGINT);
    errno = savedErrno;
    return result;
}

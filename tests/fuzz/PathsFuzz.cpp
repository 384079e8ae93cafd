// Host names: expansion, splitting, backup names and DOS wildcards.
//
// Expansion runs inside a small directory tree made at start (directories,
// a file, relative and absolute links, a loop of links, a dangling link, a
// link to ".."), which is the current directory. Checked: the result is an
// absolute path without empty, "." or ".." components and without a
// trailing "/"; expanding it again changes nothing (for names the host can
// open without reaching its limit of links); a relative name
// expands like the same name after the current directory; and wherever the
// whole name exists, the result is what realpath(3) says.
//
// Splitting must give back the name when put together, with the parts as
// described; the backup name lies in the same directory, is the name and
// ".BAK" (or, where that is too long for the host, a start of the name,
// "~", a checksum and ".BAK") and never is the name itself. Wildcard matching
// must agree with a table-driven reference matcher.
//
// Input: byte 0 selects the check (0-3 expansion, 4 splitting and backup,
// 5-7 wildcards); for wildcards byte 1 is the pattern's length. The rest is
// the name (NUL bytes are dropped: no host name holds one).

#include "FuzzCheck.h"

#include "platform/host/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string sandbox;

void removeSandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
}

void makeSandbox() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolmek-fuzz-paths-XXXXXX";
    char real[PATH_MAX];
    if (::mkdtemp(pattern.data()) == nullptr || ::realpath(pattern.c_str(), real) == nullptr) {
        std::perror("sandbox");
        std::exit(1);
    }
    sandbox = real;
    std::atexit(removeSandbox);
    const std::string s = sandbox + "/";
    bool ok = ::mkdir((s + "d").c_str(), 0755) == 0 && ::mkdir((s + "d/e").c_str(), 0755) == 0 &&
              ::mkdir((s + "d/e.x").c_str(), 0755) == 0;
    for (const char* f : {"f", "d/g.txt", "d/e/.h"}) {
        FILE* file = std::fopen((s + f).c_str(), "w");
        ok = ok && file != nullptr;
        if (file) std::fclose(file);
    }
    const std::pair<std::string, std::string> links[] = {
        {"L", "d"},   {"A", s + "d/e"},         {"o", "p"},
        {"p", "o"},   {"n", "nothing"},         {"u", ".."},
        {"c", "L/e"}, {"d/up", "../d/e/../.."}, {"d/e/fl", "../../f"},
        {"s", "."},   {"q", "L/../A/../n"},
    };
    for (const auto& [name, target] : links)
        ok = ok && ::symlink(target.c_str(), (s + name).c_str()) == 0;
    if (!ok || ::chdir(sandbox.c_str()) != 0) {
        std::perror("sandbox");
        std::exit(1);
    }
}

void checkAbsolute(const std::string& r, const std::string& name) {
    const std::string what = "'" + name + "' -> '" + r + "'";
    FUZZ_CHECK(!r.empty() && r[0] == '/', what);
    if (r == "/") return;
    FUZZ_CHECK(r.back() != '/', what);
    FUZZ_CHECK(r.find("//") == std::string::npos, what);
    FUZZ_CHECK(r.find("/./") == std::string::npos && r.find("/../") == std::string::npos, what);
    FUZZ_CHECK(r.size() < 2 || r.compare(r.size() - 2, 2, "/.") != 0, what);
    FUZZ_CHECK(r.size() < 3 || r.compare(r.size() - 3, 3, "/..") != 0, what);
}

// True when expanding `name` follows fewer links than the host allows on
// one path (40): no component is one of the looping links, and there are
// too few components for the other links (at most four each) to reach the
// limit. Beyond the limit the host cannot open the name, and its expansion
// is only the best spelling there is.
bool withinLinkLimit(const std::string& name) {
    size_t components = 0;
    size_t i = 0;
    while (i < name.size()) {
        size_t j = std::min(name.find('/', i), name.size());
        const std::string_view c(name.data() + i, j - i);
        if (c == "o" || c == "p") return false;
        components += j > i;
        i = j + 1;
    }
    return components <= 9;
}

void checkExpansion(const std::string& name) {
    const std::string r = host::expandPath(name);
    checkAbsolute(r, name);
    if (withinLinkLimit(name))
        FUZZ_CHECK(host::expandPath(r) == r, "'" + name + "' -> '" + r + "' is not stable");
    if (name.empty() || name[0] != '/') {
        const std::string r2 = host::expandPath(sandbox + "/" + name);
        FUZZ_CHECK(r2 == r, "'" + name + "' -> '" + r + "' but from the root '" + r2 + "'");
    }
    char real[PATH_MAX];
    if (!name.empty() && ::realpath(name.c_str(), real) != nullptr)
        FUZZ_CHECK(r == real, "'" + name + "' -> '" + r + "', realpath '" + real + "'");
}

void checkSplit(const std::string& path) {
    const host::PathParts parts = host::splitPath(path);
    FUZZ_CHECK(parts.dir + parts.base + parts.ext == path, path);
    FUZZ_CHECK(parts.dir.empty() || parts.dir.back() == '/', path);
    FUZZ_CHECK(parts.base.find('/') == std::string::npos, path);
    FUZZ_CHECK(parts.ext.find('/') == std::string::npos, path);
    FUZZ_CHECK(parts.ext.empty() || parts.ext[0] == '.', path);
    // Leading dots belong to the base name, which has no other dot.
    const size_t firstNonDot = parts.base.find_first_not_of('.');
    FUZZ_CHECK(firstNonDot == std::string::npos ||
                   parts.base.find('.', firstNonDot) == std::string::npos,
               path);
    FUZZ_CHECK(parts.ext.empty() || firstNonDot != std::string::npos, path);

    const std::string backup = host::backupName(path);
    const std::string fileName = parts.base + parts.ext;
    FUZZ_CHECK(backup.size() >= 4 && backup.compare(backup.size() - 4, 4, ".BAK") == 0,
               path + " -> " + backup);
    if (fileName.size() + 4 <= NAME_MAX) {
        FUZZ_CHECK(backup == path + ".BAK", path + " -> " + backup);
    } else {
        // Cut to the host's limit: a start of the name, "~", the checksum.
        const std::string own = backup.substr(parts.dir.size());
        FUZZ_CHECK(backup.compare(0, parts.dir.size(), parts.dir) == 0 && own.size() <= NAME_MAX &&
                       own.size() >= 13 && own[own.size() - 13] == '~' &&
                       fileName.compare(0, own.size() - 13, own, 0, own.size() - 13) == 0,
                   path + " -> " + backup);
    }
    FUZZ_CHECK(backup.find('/', parts.dir.size()) == std::string::npos, path + " -> " + backup);
    if (parts.ext != ".BAK") FUZZ_CHECK(backup != path, path);
}

// "*" any run, "?" one character, others themselves: a table of which
// prefixes of the pattern match which prefixes of the name.
bool referenceMatch(std::string_view p, std::string_view n) {
    std::vector<std::vector<char>> m(p.size() + 1, std::vector<char>(n.size() + 1, 0));
    m[0][0] = 1;
    for (size_t i = 1; i <= p.size(); ++i) {
        for (size_t j = 0; j <= n.size(); ++j) {
            if (p[i - 1] == '*')
                m[i][j] = m[i - 1][j] || (j > 0 && m[i][j - 1]);
            else if (j > 0 && (p[i - 1] == '?' || p[i - 1] == n[j - 1]))
                m[i][j] = m[i - 1][j - 1];
        }
    }
    return m[p.size()][n.size()];
}

void checkWildcard(std::string_view pattern, std::string_view name) {
    bool expected = referenceMatch(pattern, name);
    if (!expected && pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        expected = referenceMatch(pattern.substr(0, pattern.size() - 2), name);
    FUZZ_CHECK(host::matchWildcard(pattern, name) == expected,
               "'" + std::string(pattern) + "' on '" + std::string(name) + "'");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makeSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t which = in.byte() & 7;
    if (which >= 5) {
        const size_t patternLength = in.byte();
        const std::string_view pattern = in.bytes(patternLength);
        checkWildcard(pattern, in.rest());
        return 0;
    }
    std::string name;
    for (char c : in.rest())
        if (c != '\0') name += c;
    if (which == 4)
        checkSplit(name);
    else
        checkExpansion(name);
    return 0;
}

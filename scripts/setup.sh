#!/usr/bin/env bash
# Installs the Debian packages a make target needs, and only those:
#   build    the compiler, CMake, Ninja and the terminal library (make build,
#            run, install);
#   package  build, and dpkg-dev, which finds the package's dependencies;
#   test     build, the test and benchmark libraries, libvterm (the terminal
#            emulator the tests show the program's output on), and the
#            programs the tests drive (tmux, git, the manual page and
#            package tools, clang-format).
# Without an argument it installs everything (test). As root it runs
# apt-get itself, showing what it installs and its progress; otherwise it
# names the command to run and fails.
set -euo pipefail
target=${1:-test}
build_packages=(cmake ninja-build g++ make libncurses-dev libutf8proc-dev ncurses-base ncurses-term)
package_packages=(dpkg-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux python3 git
               mandoc groff-base dpkg-dev clang clang-format libclang-rt-14-dev)
case "$target" in
build) packages=("${build_packages[@]}") ;;
package) packages=("${build_packages[@]}" "${package_packages[@]}") ;;
test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 [build|package|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    echo "setup ($target): installing ${missing[*]}"
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
    echo "setup ($target): done"
else
    echo "Missing packages for make $target. Run as root:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
fi

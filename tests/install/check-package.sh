#!/usr/bin/env bash
# Builds the Debian package of the build tree with CPack into a scratch
# directory and checks its fields and its file list.
# Usage: check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
arch=$(dpkg --print-architecture)
deb="$out/tolmek_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "no $deb:"; ls "$out"; exit 1; }

failed=0
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
    local got
    got=$(field "$1")
    if [ "$got" != "$2" ]; then
        echo "field $1 is '$got', not '$2'"
        failed=1
    fi
}
expect_field Package tolmek
expect_field Version "$version"
expect_field Section editors
expect_field Architecture "$arch"
[ -n "$(field Maintainer)" ] || { echo "no Maintainer"; failed=1; }
case "$(field Description)" in
*"text editor"*Fenrox*) ;;
*) echo "Description does not describe both programs"; failed=1 ;;
esac
# The run-time libraries, found by dpkg-shlibdeps: the C library and the
# terminal library at least.
depends=$(field Depends)
for lib in libc6 libtinfo6; do
    case "$depends" in
    *"$lib "* | *"$lib," | *"$lib") ;;
    *) echo "Depends lacks $lib: $depends"; failed=1 ;;
    esac
done

# The files, with their modes; directories are left out.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | LC_ALL=C sort -k2)
expected="-rwxr-xr-x ./usr/bin/fenrox
-rwxr-xr-x ./usr/bin/tolmek
-rw-r--r-- ./usr/share/doc/tolmek/README.md
-rw-r--r-- ./usr/share/doc/tolmek/copyright
-rw-r--r-- ./usr/share/man/man1/fenrox.1.gz
-rw-r--r-- ./usr/share/man/man1/tolmek.1.gz"
if [ "$files" != "$expected" ]; then
    echo "package files differ:"
    diff <(echo "$expected") <(echo "$files") || true
    failed=1
fi
# Owned by root, as installed.
if dpkg-deb -c "$deb" | awk '{ print $2 }' | grep -qv '^root/root$'; then
    echo "files not owned by root/root"
    failed=1
fi
# The programs are stripped: no symbol table.
dpkg-deb -x "$deb" "$out/root"
for program in tolmek fenrox; do
    if readelf -S "$out/root/usr/bin/$program" | grep -q '\.symtab'; then
        echo "$program is not stripped"
        failed=1
    fi
done
# The licence is named in Debian's machine-readable form.
if ! grep -qx 'License: Expat' "$out/root/usr/share/doc/tolmek/copyright"; then
    echo "copyright names no licence"
    failed=1
fi

# The maintainer scripts are in the control archive, executable.
dpkg-deb -e "$deb" "$out/control"
for script in postinst prerm; do
    [ -x "$out/control/$script" ] || { echo "no executable $script"; failed=1; }
done

# Their effect: installing offers /usr/bin/tolmek as the editor alternative
# with the manual page as editor.1, below the usual default editors (the
# choice of an auto-mode editor stays as it was), and removing takes it
# back. This installs the package on the machine, so it runs only as root
# and where no tolmek package is installed already; the lock keeps two
# build trees from doing it at once.
alternative_check() {
    local before after query
    before=$(update-alternatives --query editor 2>/dev/null | sed -n 's/^Value: //p')
    if ! dpkg -i "$deb" >"$out/dpkg.log" 2>&1; then
        cat "$out/dpkg.log"
        echo "dpkg -i failed"
        failed=1
        dpkg -r tolmek >/dev/null 2>&1 || true
        return
    fi
    query=$(update-alternatives --query editor)
    if ! grep -qx 'Alternative: /usr/bin/tolmek' <<<"$query"; then
        echo "installed, but no editor alternative /usr/bin/tolmek"
        failed=1
    fi
    if ! grep -q '^ editor.1.gz /usr/share/man/man1/tolmek.1.gz$' <<<"$query"; then
        echo "the alternative lacks editor.1.gz -> tolmek.1.gz"
        failed=1
    fi
    after=$(sed -n 's/^Value: //p' <<<"$query")
    if [ -n "$before" ] && [ "$after" != "$before" ]; then
        echo "installing changed the editor from $before to $after"
        failed=1
    fi
    if ! dpkg -r tolmek >"$out/dpkg.log" 2>&1; then
        cat "$out/dpkg.log"
        echo "dpkg -r failed"
        failed=1
        return
    fi
    # The administrative file itself: a query would drop an alternative
    # whose program is gone and so hide a prerm that left it.
    if grep -qx /usr/bin/tolmek /var/lib/dpkg/alternatives/editor 2>/dev/null; then
        echo "the editor alternative stayed after removal"
        failed=1
    fi
}
if [ "$(id -u)" -ne 0 ] || ! command -v dpkg >/dev/null || ! command -v update-alternatives >/dev/null; then
    echo "maintainer scripts not tried: needs root, dpkg and update-alternatives"
elif dpkg-query -W -f='${Status}' tolmek 2>/dev/null | grep -q 'installed'; then
    echo "maintainer scripts not tried: a tolmek package is installed"
else
    exec 9>/run/lock/tolmek-package-check
    flock -w 120 9 || { echo "could not take the package check's lock"; exit 1; }
    alternative_check
    flock -u 9
fi

[ "$failed" -eq 0 ] && echo "package $(basename "$deb") as expected ($(stat -c %s "$deb") bytes)"
exit "$failed"

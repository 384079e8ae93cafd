#!/usr/bin/env bash
# Installs the build tree into a staging directory, as `make install` does,
# and checks that exactly the expected files arrive and that they work.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /opt/tolmek >/dev/null

expected="/opt/tolmek/bin/fenrox
/opt/tolmek/bin/tolmek
/opt/tolmek/share/doc/tolmek/README.md
/opt/tolmek/share/doc/tolmek/copyright
/opt/tolmek/share/man/man1/fenrox.1.gz
/opt/tolmek/share/man/man1/tolmek.1.gz"
actual=$(cd "$stage" && find . -type f -o -type l | sed 's/^\.//' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    echo "installed files differ:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi
for program in tolmek fenrox; do
    [ -x "$stage/opt/tolmek/bin/$program" ] || { echo "$program is not executable"; exit 1; }
done
# The pages are the sources, compressed.
for page in tolmek.1 fenrox.1; do
    if ! gzip -dc "$stage/opt/tolmek/share/man/man1/$page.gz" | cmp -s - "$source/docs/$page"; then
        echo "$page.gz is not docs/$page"
        exit 1
    fi
done
# The installed program runs on its own.
version=$("$stage/opt/tolmek/bin/tolmek" --version)
case "$version" in
"Tolmek "[0-9]*) ;;
*) echo "installed tolmek --version printed: $version"; exit 1 ;;
esac
echo "install tree as expected"

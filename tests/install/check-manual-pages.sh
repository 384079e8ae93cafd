#!/usr/bin/env bash
# Lints manual pages with mandoc and groff: any message at all fails.
# Usage: check-manual-pages.sh PAGE...
set -uo pipefail
ran=0
failed=0
if command -v mandoc >/dev/null; then
    ran=1
    out=$(mandoc -T lint -W all "$@" 2>&1) || failed=1
    [ -n "$out" ] && { echo "$out"; failed=1; }
fi
if command -v groff >/dev/null; then
    ran=1
    # groff-base alone has only the terminal devices, not the default one.
    device=()
    groff -z -man </dev/null >/dev/null 2>&1 || device=(-Tutf8)
    for page in "$@"; do
        out=$(groff -ww -z -man "${device[@]}" "$page" 2>&1) || failed=1
        [ -n "$out" ] && { echo "$page: $out"; failed=1; }
    done
fi
[ "$ran" -eq 0 ] && { echo "neither mandoc nor groff is installed"; exit 77; }
exit "$failed"

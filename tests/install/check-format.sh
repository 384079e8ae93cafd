#!/usr/bin/env bash
# The C++ sources agree with .clang-format: lists every file that does not,
# with clang-format's own account of the difference. Skipped (77) where
# clang-format or the source tree's file list (git) is missing.
set -euo pipefail
source_dir=$1
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 77; }
cd "$source_dir"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    echo "not a git work tree: no list of the sources"
    exit 77
fi
status=0
report=$(mktemp)
trap 'rm -f "$report"' EXIT
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! clang-format --dry-run --Werror "$f" 2>"$report"; then
        echo "$f is not formatted as .clang-format says (make format):"
        head -20 "$report"
        status=1
    fi
done
exit $status

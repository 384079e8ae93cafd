#!/usr/bin/env python3
"""Splits tolmek's instructions per key of the peer benchmark's session by
phase: typing inside the view, typing past its right edge, Down, PgDn.

It runs the shared pty_session.py's own session under callgrind several
times with the phase counts shortened and subtracts the totals, so each
phase's figure is exactly what those keys cost in the full session:

    bench/tolmek/phase_profile.py --tolmek build/tolmek --shared ../shared \
        [--keep DIR] /tmp/sample.txt

With --keep the callgrind files of every run stay in DIR for
callgrind_annotate (each is named after its phase counts).
"""
import argparse
import os
import shutil
import sys
import types

# Phase counts of each run: (letters typed, Down, PgDn).  The first run is
# the base; a letter is typed so that the quit keys (Alt-X, No) apply.
RUNS = [(1, 0, 0), (47, 0, 0), (200, 0, 0), (200, 50, 0), (200, 50, 10)]
PHASES = ["letters 2-47 (inside the view)", "letters 48-200 (past the edge)",
          "50 x Down", "10 x PgDn"]


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("file")
    ap.add_argument("--tolmek", default="build/tolmek")
    ap.add_argument("--shared", default="../shared")
    ap.add_argument("--keep", metavar="DIR")
    args = ap.parse_args()

    sys.path.insert(0, os.path.join(args.shared, "bench"))
    import pty_session as ps

    with open(args.file, "rb") as f:
        data = f.read()
    opts = types.SimpleNamespace(
        file=args.file, file_data=data, cols=80, rows=25, term="xterm-256color",
        lang="C.UTF-8", valgrind="callgrind", valgrind_arg=[], keep_valgrind=None,
        log=None, script="edit", settle=0.3, first_settle=10.0, prep_settle=0.5,
        response_timeout=20, key_timeout=120, startup_timeout=300, exit_timeout=120)
    tolmek = os.path.abspath(args.tolmek)
    profile = {"argv": [tolmek], "quit": ["\x1bx", "n"], "quit_unmodified": ["\x1bx"],
               "start": ["\r", "\x1bOR", "{file}\r"]}

    totals = []
    for typed, down, pgdn in RUNS:
        ps.TYPE_COUNT, ps.DOWN_COUNT, ps.PGDN_COUNT = typed, down, pgdn
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            opts.keep_valgrind = args.keep
        res = ps.run_once("tolmek", profile, opts, 0)
        if args.keep:
            src = os.path.join(args.keep, "callgrind.tolmek-0.out")
            shutil.move(src, os.path.join(args.keep, f"callgrind.{typed}-{down}-{pgdn}.out"))
        totals.append(res["instructions"])
        print(f"  run {typed}/{down}/{pgdn}: {res['instructions']:,} instructions", flush=True)

    print("| phase | keys | instructions | per key |")
    print("|---|---|---|---|")
    for i, name in enumerate(PHASES):
        keys = sum(RUNS[i + 1]) - sum(RUNS[i])
        diff = totals[i + 1] - totals[i]
        print(f"| {name} | {keys} | {diff:,} | {diff / keys:,.0f} |")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Throughput and peak memory of fenrox against GNU sed and cat.

Makes a text of about 200 MB with TABs and CR LF line ends (lines of about
6,600 characters, so that it stays below fenrox's 32,767 lines), or with LF
line ends (--lf), then runs, in turns and in the same directory:

  fenrox bench.txt                      (renames to BENCH.QUL, writes bench.txt)
  [baseline bench.txt                   (an earlier fenrox, with --baseline)]
  sed 's/\\t/        /g' in > out
  cat in > out

and reports the median wall time, the throughput in MB/s of input, the peak
resident memory of each, the ratios of fenrox to sed and to cat, and whether
the targets hold (at least 3x sed, at least 0.4x cat, below 8 MB). The text
has no lone CR and no Ctrl-Z, so fenrox and sed must write the same bytes;
that is checked once for each fenrox.

The default directory is /dev/shm when it has room: the figures then measure
the programs and not the disk (fenrox flushes its output to the disk before
it ends; cat and sed do not). Pass --dir to measure on a disk.

Usage: bench/fenrox/bench_fenrox.py [--fenrox build/fenrox] [--baseline FENROX]
                                    [--lf] [--size BYTES] [--runs N] [--dir DIR]
"""

import argparse
import hashlib
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TAB = b"\t"
# A run of one to three TABs stands instead of a word this often. That makes
# about 1 % of the bytes TABs, a little more than the license texts and C
# headers of a Debian system hold (0.2 % to 0.7 %).
TAB_RUN_CHANCE = 0.03
WORDS = (b"Tabulator Zeile Datei Text Leerzeichen Ende Anfang Spalte Quelle Sicherung "
         b"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda my ny "
         b"int char void return struct while for if else static const unsigned").split()


def make_line(rng, target, line_end):
    """One line of about target bytes: words, blanks and TABs, ending in line_end."""
    parts = []
    length = 0
    while length < target:
        if rng.random() < TAB_RUN_CHANCE:
            piece = TAB * rng.randint(1, 3)
        else:
            piece = rng.choice(WORDS) + b" "
        parts.append(piece)
        length += len(piece)
    return b"".join(parts) + line_end


def make_text(path, size, line_end, seed=4711):
    """Writes a reproducible text of at most size bytes; returns (bytes, lines, TABs)."""
    rng = random.Random(seed)
    pool = [make_line(rng, rng.randint(6000, 7200), line_end) for _ in range(97)]
    counts = {id(line): line.count(TAB) for line in pool}
    written = lines = tabs = 0
    with open(path, "wb") as out:
        while True:
            line = pool[rng.randrange(len(pool))]
            if written + len(line) > size:
                break
            out.write(line)
            written += len(line)
            lines += 1
            tabs += counts[id(line)]
    return written, lines, tabs


GNU_TIME = "/usr/bin/time"


def run(argv, cwd, stdout_path=None):
    """Runs argv; returns (wall seconds, peak RSS in KiB, exit status).

    The peak RSS comes from GNU time when it is there: a child forked from
    this Python process would otherwise inherit Python's own peak, which
    Linux carries across exec.
    """
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    rss_file = None
    if os.access(GNU_TIME, os.X_OK):
        rss_fd, rss_file = tempfile.mkstemp(prefix="rss-")
        os.close(rss_fd)
        argv = [GNU_TIME, "-q", "-f", "%M", "-o", rss_file] + argv
    try:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        rss = usage.ru_maxrss
        if rss_file:
            with open(rss_file) as f:
                rss = int(f.read().split()[-1])
    finally:
        if stdout_path:
            out.close()
        if rss_file:
            os.unlink(rss_file)
    return wall, rss, proc.returncode


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--fenrox", default="build/fenrox", help="the fenrox executable")
    ap.add_argument("--baseline", help="an earlier fenrox executable to run side by side")
    ap.add_argument("--lf", action="store_true", help="LF line ends instead of CR LF")
    ap.add_argument("--size", type=int, default=200_000_000, help="text size in bytes")
    ap.add_argument("--runs", type=int, default=5, help="runs of each program")
    ap.add_argument("--dir", help="working directory (default /dev/shm if it has room)")
    args = ap.parse_args()

    programs = {"fenrox": os.path.abspath(args.fenrox)}
    if args.baseline:
        programs["baseline"] = os.path.abspath(args.baseline)
    for name, path in programs.items():
        if not os.access(path, os.X_OK):
            sys.exit(f"no {name} at {path} (build it first or pass --fenrox / --baseline)")
    base = args.dir
    if base is None:
        shm = "/dev/shm"
        base = shm if os.path.isdir(shm) and shutil.disk_usage(shm).free > 6 * args.size else None
    work = tempfile.mkdtemp(prefix="fenrox-bench-", dir=base)
    try:
        source = os.path.join(work, "source.txt")
        size, lines, tabs = make_text(source, args.size, b"\n" if args.lf else b"\r\n")
        print(f"text: {size} bytes, {lines} lines, {tabs} TABs ({100 * tabs / size:.2f} %), "
              f"{'LF' if args.lf else 'CR LF'} line ends, in {work}")
        bench = os.path.join(work, "bench.txt")
        backup = os.path.join(work, "BENCH.QUL")
        sed_out = os.path.join(work, "sed.out")
        cat_out = os.path.join(work, "cat.out")
        os.link(source, bench)

        results = {name: [] for name in programs}
        results.update({"sed": [], "cat": []})
        for i in range(args.runs):
            results["sed"].append(run(["sed", r"s/\t/        /g", source], work, sed_out)[:2])
            for name, path in programs.items():
                # fenrox consumes its input: put the source back under its name.
                for stale in (bench, backup):
                    if os.path.exists(stale):
                        os.unlink(stale)
                os.link(source, bench)
                wall, rss, status = run([path, "bench.txt"], work)
                if status != 0 or not os.path.exists(backup):
                    sys.exit(f"{name} failed with exit code {status}")
                results[name].append((wall, rss))
                if i == 0 and sha256(bench) != sha256(sed_out):
                    sys.exit(f"{name} and sed wrote different text")
            results["cat"].append(run(["cat", source], work, cat_out)[:2])

        medians = {}
        print(f"\n{'program':8} {'median s':>9} {'MB/s':>8} {'peak RSS MiB':>13}   (runs: {args.runs})")
        for name, rows in results.items():
            wall = statistics.median(r[0] for r in rows)
            rss = max(r[1] for r in rows) / 1024
            medians[name] = (wall, rss)
            print(f"{name:8} {wall:9.3f} {size / wall / 1e6:8.0f} {rss:13.2f}")

        vs_sed = medians["sed"][0] / medians["fenrox"][0]
        vs_cat = medians["cat"][0] / medians["fenrox"][0]
        rss = medians["fenrox"][1]
        print(f"\nfenrox / sed throughput: {vs_sed:.2f}x (target >= 3)    "
              f"{'ok' if vs_sed >= 3 else 'MISSED'}")
        print(f"fenrox / cat throughput: {vs_cat:.2f}x (target >= 0.4)  "
              f"{'ok' if vs_cat >= 0.4 else 'MISSED'}")
        print(f"fenrox peak RSS: {rss:.2f} MiB (target < 8)      {'ok' if rss < 8 else 'MISSED'}")
        if "baseline" in medians:
            print(f"fenrox / baseline wall time: {medians['fenrox'][0] / medians['baseline'][0]:.3f}"
                  f"    peak RSS: {medians['fenrox'][1]:.2f} / {medians['baseline'][1]:.2f} MiB")
        return 0 if vs_sed >= 3 and vs_cat >= 0.4 and rss < 8 else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

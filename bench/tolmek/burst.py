#!/usr/bin/env python3
"""Bursts of keys: tolmek side by side with nano and dte.

Each editor is started in an 80x25 pseudo-terminal (TERM=xterm-256color,
C.UTF-8, an empty HOME) with the spawn code of the shared peer benchmark
(pty_session.py). When the file is on the screen, the keys of one burst are
written at once (as fast as the terminal takes them), and the editor's
output is counted until it has been silent for --settle-ms:

  text   20,000 bytes of text typed into an empty file (lines of words,
         each ended by Enter)
  down   500 x Down in a 1,500-line text (the first lines of the shared
         benchmark's test text, each cut to 38 bytes)
  pgdn   50 x PgDn in the same text

Each burst runs twice: with the output read as fast as it comes, and read
at 100 KB/s (a 1 Mbit/s link: a token bucket that lets 100 bytes through
each millisecond, never more at once), where the editor's writes block
while the link is busy. Reported: the bytes written from the first key of
the burst until quiet, and the time from the first key to the last byte.

Targets: bytes at most 2 x nano's in each row; at 100 KB/s the screen
quiet no later than nano's + 50 ms.

Run from the project's root after a RelWithDebInfo build:

    bench/tolmek/burst.py --tolmek build-rel/tolmek [--before OLD] [--runs 3]

Tolmek takes no file argument: it closes the About box (Enter), opens the
Open dialog (F3) and types the file's path; nano and dte are given the
file. Peers from Debian: apt-get install -y nano dte.
"""
import argparse
import importlib.util
import math
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import types

TEXT_BYTES = 20000
LINES = 1500
DOWNS = 50 * 10
PGDNS = 50
SLOW_RATE = 100_000        # bytes a second at the slow link
BUCKET = 100               # most bytes the slow link lets through at once (1 ms)


def load_pty_session(shared):
    path = os.path.join(shared, "bench", "pty_session.py")
    found = importlib.util.spec_from_file_location("pty_session", path)
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    return mod


def typed_text(size):
    """Reproducible lines of words (no leading blanks: auto-indent stays
    out of it), each at most 60 characters, ended by CR as Enter sends."""
    words = ("the quick brown fox jumps over a lazy dog while seven wise "
             "owls watch from an old oak tree near the river bank").split()
    out, line, i = [], "", 0
    total = 0
    while total < size:
        w = words[i % len(words)]
        i += 1
        if len(line) + 1 + len(w) > 60:
            out.append(line + "\r")
            total += len(line) + 1
            line = ""
        line = w if not line else line + " " + w
    return "".join(out)[:size]


def line_text(path, shared):
    """The first 1,500 lines of the shared benchmark's test text (license
    texts and C headers, CR LF), each cut to 38 bytes so that the whole
    stays within tolmek's text limit."""
    big = path + ".all"
    subprocess.run([sys.executable, os.path.join(shared, "bench", "make_text.py"),
                    "--size", "120000", big], check=True, stdout=subprocess.DEVNULL)
    with open(big, "rb") as f:
        lines = f.read().split(b"\r\n")[:LINES]
    os.unlink(big)
    assert len(lines) == LINES
    with open(path, "wb") as f:
        f.write(b"".join(line[:38] + b"\r\n" for line in lines))


class Run:
    """One editor in a pseudo-terminal, its file shown."""

    def __init__(self, pty, name, binary, file, opts):
        self.pty, self.name = pty, name
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": opts.home,
               "TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        argv = [binary] if name.startswith("tolmek") else [binary, file]
        self.s = pty.PtySession(argv, env, opts.work, 80, 25)
        self.ko = types.SimpleNamespace(response_timeout=2, key_timeout=20)
        self.s.collect(0.3, 10, 30)
        if name.startswith("tolmek"):
            for k in ("\r", "\x1bOR", file + "\r"):
                self.s.send(k, 0.2, self.ko, "prep")

    def burst(self, data, rate, settle):
        """Writes `data` at once; answers (bytes out, seconds to the last)."""
        fd = self.s.fd
        os.set_blocking(fd, False)
        data = data.encode("latin-1")
        t0 = time.monotonic()
        written, n, t_last = 0, 0, None
        tokens, t_tok = float(BUCKET), t0
        try:
            while True:
                now = time.monotonic()
                if rate:
                    tokens = min(BUCKET, tokens + (now - t_tok) * rate)
                    t_tok = now
                if written == len(data) and t_last is not None and now - t_last >= settle:
                    break
                if now - t0 > 120:
                    raise RuntimeError(f"{self.name}: output did not settle")
                ev = 0
                can_read = not rate or tokens >= 1
                if can_read:
                    ev |= select.POLLIN
                if written < len(data):
                    ev |= select.POLLOUT
                if not can_read:
                    wait = (1 - tokens) / rate
                elif t_last is None:
                    wait = 5.0
                else:
                    wait = t_last + settle - now
                p = select.poll()
                p.register(fd, ev or select.POLLIN)
                ready = p.poll(max(0, math.ceil(wait * 1000))) if ev else []
                if not ev:
                    time.sleep(max(0.0, wait))
                for _, r in ready:
                    if r & select.POLLOUT and written < len(data):
                        try:
                            written += os.write(fd, data[written:written + 4096])
                        except BlockingIOError:
                            pass
                    if r & (select.POLLIN | select.POLLHUP) and can_read:
                        want = 65536 if not rate else max(1, int(tokens))
                        try:
                            got = os.read(fd, want)
                        except BlockingIOError:
                            got = None
                        except OSError:
                            raise RuntimeError(f"{self.name}: the terminal closed")
                        if got:
                            n += len(got)
                            t_last = time.monotonic()
                            if rate:
                                tokens -= len(got)
                        elif got == b"":
                            raise RuntimeError(f"{self.name}: the terminal closed")
        finally:
            os.set_blocking(fd, True)
        return n, t_last - t0

    def close(self):
        self.s.kill()          # the editor this run started, by its PID
        self.s.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tolmek", default="build-rel/tolmek")
    ap.add_argument("--before", help="an earlier tolmek, measured in the same run")
    ap.add_argument("--shared", default=os.environ.get("TOLMEK_SHARED", "../shared"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--settle-ms", type=float, default=300)
    ap.add_argument("--peers", default="nano,dte")
    opts = ap.parse_args()
    pty = load_pty_session(opts.shared)
    editors = [("tolmek", os.path.abspath(opts.tolmek))]
    if opts.before:
        editors.append(("tolmek-before", os.path.abspath(opts.before)))
    for p in filter(None, opts.peers.split(",")):
        path = shutil.which(p)
        if path:
            editors.append((p, path))
        else:
            print(f"# {p} is not installed: left out", file=sys.stderr)

    text = typed_text(TEXT_BYTES)
    bursts = [("20,000 bytes of text typed", "empty", lambda app: text),
              (f"{DOWNS} x Down in a {LINES:,}-line text", "lines",
               lambda app: ("\x1bOB" if app else "\x1b[B") * DOWNS),
              (f"{PGDNS} x PgDn", "lines", lambda app: "\x1b[6~" * PGDNS)]
    results = {}
    settle = opts.settle_ms / 1000
    for rate in (None, SLOW_RATE):
        for label, kind, keys in bursts:
            for name, binary in editors:
                for run in range(opts.runs):
                    work = tempfile.mkdtemp(prefix="tolmek-burst-")
                    try:
                        opts.work, opts.home = work, os.path.join(work, "home")
                        os.mkdir(opts.home)
                        file = os.path.join(work, "text.txt")
                        if kind == "empty":
                            open(file, "w").close()
                        else:
                            line_text(file, opts.shared)
                        r = Run(pty, name, binary, file, opts)
                        try:
                            got = r.burst(keys(r.s.app_cursor), rate, settle)
                        finally:
                            r.close()
                    finally:
                        shutil.rmtree(work, ignore_errors=True)
                    results.setdefault((rate, label, name), []).append(got)
                    print(f"  {name} {label} {'100 KB/s' if rate else 'full'}: "
                          f"{got[0]} B, {got[1] * 1000:.0f} ms", file=sys.stderr, flush=True)

    names = [n for n, _ in editors]
    med = lambda xs: statistics.median(xs)
    print("\n| burst | " + " | ".join(f"{n} bytes | {n} quiet ms" for n in names) + " |")
    print("|---|" + "---|---|" * len(names))
    misses = []
    for rate in (None, SLOW_RATE):
        for label, _, _ in bursts:
            row = f"| {label}{', read at 100 KB/s' if rate else ''} |"
            got = {n: (med([g[0] for g in results[(rate, label, n)]]),
                       med([g[1] for g in results[(rate, label, n)]]) * 1000) for n in names}
            for n in names:
                row += f" {got[n][0]:,.0f} | {got[n][1]:,.0f} |"
            print(row)
            if "nano" in got:
                t, nano = got["tolmek"], got["nano"]
                if t[0] > 2 * nano[0]:
                    misses.append(f"{label}{' slow' if rate else ''}: bytes {t[0]:.0f} > 2 x {nano[0]:.0f}")
                if rate and t[1] > nano[1] + 50:
                    misses.append(f"{label} slow: quiet {t[1]:.0f} ms > {nano[1]:.0f} + 50 ms")
    print()
    for m in misses:
        print("MISS", m)
    if not misses and "nano" in names:
        print("ok: bytes at most 2 x nano's in each row, quiet at 100 KB/s within nano's + 50 ms")
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())

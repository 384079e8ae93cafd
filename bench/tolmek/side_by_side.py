#!/usr/bin/env python3
"""Measures tolmek side by side with nano, ne and dte on the 64,000-byte
test text, with the peer benchmark of the shared folder, and checks the
figures against the targets:

  first frame (ms)          <= dte's
  bytes per typed key       <= 30
  instructions per key      <= 0.5 x ne's
  instructions at start-up  <= dte's
  peak RSS                  <= 3 MiB

Run from the project's root after a RelWithDebInfo build:

    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build-rel --target tolmek
    bench/tolmek/side_by_side.py --tolmek build-rel/tolmek [--runs 5] [--shared ../shared]

Tolmek takes no file argument: the session closes the About box (Enter),
opens the Open dialog (F3) and types the file's path; it quits with Alt-X
and answers No to the save question. Its start-up is measured the same
way peers' is, from the spawn to the file shown, then Alt-X.

Instructions per key are the instructions of the whole editing session
less those of the start-up, divided by the keys of the session (34 moves
to the typing position, 200 letters, 50 Down, 10 PgDn).

--before BIN measures a second tolmek (an earlier build) in the same run,
shown as "tolmek-before". --utf8 replaces the test text with one of the
same size whose lines mix Latin with accents, Greek, CJK and emoji (the
session runs in a UTF-8 locale, as always).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

SESSION_KEYS = 34 + 200 + 50 + 10
PEERS = ["nano", "ne", "dte"]


UTF8_LINES = [
    "Grüße aus Köln: die Straße, der Bäcker, Öl und Übermut für alle Gäste.",
    "Ελληνικά γράμματα: αβγδε ζηθικ λμνξο πρστυ φχψω, και τέλος της γραμμής.",
    "中文文本：天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。寒来暑往，秋收冬藏。",
    "Emoji 😀 🎉 👍 ☕ 🚀 mixed with plain text 🌍 and a little more 🙂 here.",
    "\tIndented: naïve café, déjà vu, coöperate, Ångström, smörgåsbord.",
    "日本語のテキスト：いろはにほへと ちりぬるを わかよたれそ つねならむ。",
]


def make_utf8_text(path, size):
    """A reproducible UTF-8 text of at most `size` bytes, CR LF line ends."""
    out = bytearray()
    i = 0
    while True:
        line = (UTF8_LINES[i % len(UTF8_LINES)] + f" {i}").encode() + b"\r\n"
        if len(out) + len(line) > size:
            break
        out += line
        i += 1
    with open(path, "wb") as f:
        f.write(out)


def bench(shared, args, editors, json_path):
    cmd = [sys.executable, os.path.join(shared, "bench", "pty_session.py"), "--json", json_path]
    cmd += args + editors
    print("$", " ".join(cmd), flush=True)
    subprocess.run(cmd, check=False)
    with open(json_path) as f:
        return json.load(f)


def runs_of(data, editor):
    return [r for r in data["runs"] if r["editor"] == editor]


def median(xs):
    xs = sorted(x for x in xs if x is not None)
    if not xs:
        return None
    n = len(xs)
    return xs[n // 2] if n % 2 else (xs[n // 2 - 1] + xs[n // 2]) / 2


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tolmek", default="build-rel/tolmek")
    ap.add_argument("--shared", default=os.environ.get("TOLMEK_SHARED", "../shared"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--skip-valgrind", action="store_true")
    ap.add_argument("--before", help="an earlier tolmek, measured in the same run")
    ap.add_argument("--utf8", action="store_true", help="a UTF-8 test text of mixed scripts")
    opts = ap.parse_args()
    tolmek = os.path.abspath(opts.tolmek)
    work = tempfile.mkdtemp(prefix="tolmek-bench-")
    try:
        sample = os.path.join(work, "sample.txt")
        if opts.utf8:
            make_utf8_text(sample, 64000)
        else:
            subprocess.run([sys.executable, os.path.join(opts.shared, "bench", "make_text.py"),
                            "--size", "64000", sample], check=True)
        # A fixed copy for the start-up run, whose keys cannot name the
        # session's copy.
        fixed = os.path.join(work, "fixed.txt")
        shutil.copyfile(sample, fixed)
        def custom_for(binary):
            return ["--cmd", binary, "--start", "\\r", "--start", "\\x1bOR", "--start",
                    "{file}\\r", "--quit", "\\x1bx", "--quit", "n"]
        custom = custom_for(tolmek)
        startup_keys = ["--quit-unmodified", "\\r", "--quit-unmodified", "\\x1bOR",
                        "--quit-unmodified", fixed + "\\r", "--quit-unmodified", "\\x1bx"]
        timed = bench(opts.shared, ["--runs", str(opts.runs)] + custom + [sample],
                      ["custom"] + PEERS, os.path.join(work, "timed.json"))
        edit = startup = None
        if not opts.skip_valgrind:
            edit = bench(opts.shared, ["--runs", "1", "--valgrind", "callgrind"] + custom + [sample],
                         ["custom"] + PEERS, os.path.join(work, "edit.json"))
            startup = bench(opts.shared, ["--runs", "1", "--valgrind", "callgrind", "--script",
                                          "startup"] + custom + startup_keys + [sample],
                            ["custom"] + PEERS, os.path.join(work, "startup.json"))
        # The earlier build: its runs join the others as "before".
        if opts.before:
            older = custom_for(os.path.abspath(opts.before))
            for r in bench(opts.shared, ["--runs", str(opts.runs)] + older + [sample], ["custom"],
                           os.path.join(work, "timed-before.json"))["runs"]:
                r["editor"] = "before"
                timed["runs"].append(r)
            if not opts.skip_valgrind:
                for data, extra, name in ((edit, [], "edit"), (startup, ["--script", "startup"] +
                                                               startup_keys, "startup")):
                    more = bench(opts.shared, ["--runs", "1", "--valgrind", "callgrind"] + extra +
                                 older + [sample], ["custom"],
                                 os.path.join(work, name + "-before.json"))
                    for r in more["runs"]:
                        r["editor"] = "before"
                        data["runs"].append(r)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    rows = {}
    for e in ["custom"] + (["before"] if opts.before else []) + PEERS:
        runs = runs_of(timed, e)
        per_key = lambda r, k: (sum(v[0] for v in r["steps"].get(k, [])) /
                                max(1, len(r["steps"].get(k, []))))
        row = {
            "first_ms": median(r["first_frame"]["s"] * 1000 for r in runs),
            "type_bytes": median(per_key(r, "type") for r in runs),
            "down_bytes": median(per_key(r, "down") for r in runs),
            "rss_mib": median(r["peak_rss_kib"] / 1024 for r in runs if r.get("peak_rss_kib")),
        }
        if edit and startup:
            ei = median(r.get("instructions") for r in runs_of(edit, e))
            si = median(r.get("instructions") for r in runs_of(startup, e))
            row["startup_ir"] = si
            row["per_key_ir"] = (ei - si) / SESSION_KEYS if ei and si else None
        rows["tolmek" if e == "custom" else "tolmek-before" if e == "before" else e] = row

    def f(x, style):
        return "-" if x is None else format(x, style)

    print("\n| editor | first frame ms | bytes per typed key | bytes per Down | "
          "instructions at start-up | instructions per key | peak RSS MiB |")
    print("|---|---|---|---|---|---|---|")
    for name, r in rows.items():
        print(f"| {name} | {f(r['first_ms'], '.1f')} | {f(r['type_bytes'], '.1f')} | "
              f"{f(r['down_bytes'], '.1f')} | {f(r.get('startup_ir'), ',.0f')} | "
              f"{f(r.get('per_key_ir'), ',.0f')} | {f(r['rss_mib'], '.2f')} |")
    t, dte, ne = rows["tolmek"], rows["dte"], rows["ne"]

    def check(label, value, limit):
        ok = value is not None and limit is not None and value <= limit
        ratio = f"{value / limit:.2f}x of the limit" if value and limit else "-"
        print(f"{'ok  ' if ok else 'MISS'} {label}: {f(value, ',.1f')} (limit {f(limit, ',.1f')}, {ratio})")

    print()
    check("first frame ms <= dte's", t["first_ms"], dte["first_ms"])
    check("bytes per typed key <= 30", t["type_bytes"], 30)
    if "per_key_ir" in t:
        check("instructions per key <= 0.5 x ne's", t["per_key_ir"],
              0.5 * ne["per_key_ir"] if ne.get("per_key_ir") else None)
        check("instructions at start-up <= dte's", t["startup_ir"], dte["startup_ir"])
    check("peak RSS MiB <= 3", t["rss_mib"], 3)


if __name__ == "__main__":
    main()

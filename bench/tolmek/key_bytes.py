#!/usr/bin/env python3
"""Shows what tolmek writes to the terminal for single keys, to find what
dominates the bytes per key.

    bench/tolmek/key_bytes.py [--wrap CMD] [--settle S] build/tolmek FILE [KEY ...]

--wrap runs the program under CMD (for example "valgrind --tool=callgrind
--callgrind-out-file=/tmp/x.out"), --settle sets the silence (seconds) that
ends a key's burst.

Opens FILE through the About box and the Open dialog (as the side-by-side
profile does), moves to line 5 column 31, then sends each KEY (Python
escapes; default: a letter, Down, PgDn) and prints the bytes of its burst.
"""
import codecs, os, pty, select, struct, fcntl, termios, sys, time

SETTLE = 0.08

def burst(fd, settle=None, first=5.0):
    settle = settle or SETTLE
    out = b""
    deadline = time.time() + first
    while True:
        r, _, _ = select.select([fd], [], [], settle if out else max(0, deadline - time.time()))
        if not r:
            return out
        try:
            data = os.read(fd, 65536)
        except OSError:
            return out
        if not data:
            return out
        out += data

def main():
    global SETTLE
    args = sys.argv[1:]
    wrap = []
    while args and args[0].startswith("--"):
        if args[0] == "--wrap":
            wrap = args[1].split()
        elif args[0] == "--settle":
            SETTLE = float(args[1])
        args = args[2:]
    prog, path = args[0], args[1]
    keys = [codecs.decode(k, "unicode_escape") for k in args[2:]] or ["x", "\x1b[B", "\x1b[6~"]
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ["LANG"] = "C.UTF-8"
        argv = wrap + [prog]
        os.execvp(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    print("first frame", len(burst(fd, max(0.3, SETTLE * 4), 20)), "bytes")
    for k in ["\r", "\x1bOR", path + "\r"]:
        os.write(fd, k.encode())
        burst(fd, max(0.2, SETTLE * 2))
    for k in ["\x1b[B"] * 4 + ["\x1b[C"] * 30:
        os.write(fd, k.encode())
        burst(fd)
    for k in keys:
        os.write(fd, k.encode())
        b = burst(fd)
        print(repr(k), len(b), "bytes:", repr(b))
    os.write(fd, b"\x1bx")
    burst(fd, max(0.2, SETTLE * 2))
    os.write(fd, b"n")
    burst(fd, max(0.2, SETTLE * 2))
    os.waitpid(pid, 0)

main()

#!/usr/bin/env python3
"""Makes the README's pictures from the real programs.

Starts build/tolmek and build/fenrox in a tmux server of its own at a fixed
size, on sample files in a scratch directory, reads each screen back with
`tmux capture-pane -e -p` (text and colours as ANSI sequences) and writes it
as an SVG grid of text: docs/tolmek.svg and docs/fenrox.svg.

Run it from anywhere after `make build`; it needs tmux and Python 3 only.
"""

import os
import re
import shutil
import subprocess
import sys
import time
from html import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("TOLMEK_BUILD_DIR", os.path.join(ROOT, "build"))
DOCS = os.path.join(ROOT, "docs")

# The PC's 16 text colours, as a VGA card shows them, in ANSI order
# (black, red, green, yellow, blue, magenta, cyan, white, then bright).
PALETTE = [
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
]
DEFAULT_FG = 7
DEFAULT_BG = 0

# One cell of the picture, in pixels, and the font drawn into it.
CELL_W = 9
CELL_H = 18
FONT_SIZE = 15

LETTER = """\
Dear Ms Varga,

thank you for the draft of the «Tavasz» catalogue. The new layout reads
well; two things are still open:

  1. The price list on page 4 shows last year's prices.
  2. The photos of the garden chairs are missing.

Could you send the corrected pages by Friday? The printer needs them
on Monday morning.

Kind regards,
Tamás
"""

NOTES = """\
.p\r
Shopping\r
- bread, cheese, apples\r
- stamps\r
\r
Call the garage about the tyres.\r
"""

TABBED = "Name\tRoom\tPhone\nVarga\t12\t4711\nKoch\t7\t4712\n"

# The scratch directory; the window titles show it.
WORK = "/tmp/tolmek-pictures"


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


class Tmux:
    """A tmux server on a private socket with one window of a fixed size."""

    def __init__(self, width, height):
        self.socket = "tolmek-pictures-%d" % os.getpid()
        self.width = width
        self.height = height

    def __call__(self, *args):
        return run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args))

    def start(self, command, cwd, env):
        extra = []
        for name, value in env.items():
            extra += ["-e", "%s=%s" % (name, value)]
        self("new-session", "-d", "-x", str(self.width), "-y", str(self.height), "-c", cwd,
             *extra, "sleep 600")
        self("set-option", "-g", "status", "off")
        self("set-option", "-g", "escape-time", "0")
        self("resize-window", "-x", str(self.width), "-y", str(self.height))
        self("respawn-pane", "-k", "-c", cwd, *extra, command)

    def keys(self, *names):
        self("send-keys", *names)

    def type(self, text):
        self("send-keys", "-l", text)

    def text(self):
        return self("capture-pane", "-p")

    def wait_for(self, text, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.text():
                return
            time.sleep(0.05)
        sys.exit("make-pictures: %r did not appear:\n%s" % (text, self.text()))

    def capture(self):
        return self("capture-pane", "-e", "-p")

    def stop(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


def parse_screen(ansi, width, height):
    """Turns capture-pane -e output into rows of (character, fg, bg) cells."""
    rows = []
    fg, bg, bold, blink, reverse = DEFAULT_FG, DEFAULT_BG, False, False, False
    for line in ansi.split("\n")[:height]:
        row = []
        for token in re.split(r"(\x1b\[[0-9;]*m)", line):
            if token.startswith("\x1b["):
                codes = [int(c) if c else 0 for c in token[2:-1].split(";")]
                i = 0
                while i < len(codes):
                    c = codes[i]
                    if c == 0:
                        fg, bg, bold, blink, reverse = DEFAULT_FG, DEFAULT_BG, False, False, False
                    elif c == 1:
                        bold = True
                    elif c == 22:
                        bold = False
                    elif c == 5:
                        blink = True
                    elif c == 25:
                        blink = False
                    elif c == 7:
                        reverse = True
                    elif c == 27:
                        reverse = False
                    elif 30 <= c <= 37:
                        fg = c - 30
                    elif 90 <= c <= 97:
                        fg = c - 90 + 8
                    elif 40 <= c <= 47:
                        bg = c - 40
                    elif 100 <= c <= 107:
                        bg = c - 100 + 8
                    elif c == 39:
                        fg = DEFAULT_FG
                    elif c == 49:
                        bg = DEFAULT_BG
                    elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                        # 256-colour codes: the first 16 are the PC colours.
                        value = codes[i + 2] if codes[i + 2] < 16 else DEFAULT_FG
                        if c == 38:
                            fg = value
                        else:
                            bg = value
                        i += 2
                    i += 1
                continue
            for ch in token:
                # Bold stands for a bright foreground and blink for a bright
                # background on terminals with eight colours.
                f = fg + 8 if bold and fg < 8 else fg
                b = bg + 8 if blink and bg < 8 else bg
                if reverse:
                    f, b = b, f
                row.append((ch, f, b))
        # capture-pane leaves out the blanks at the end of a row.
        while len(row) < width:
            row.append((" ", DEFAULT_FG, bg if row else DEFAULT_BG))
        rows.append(row[:width])
    while len(rows) < height:
        rows.append([(" ", DEFAULT_FG, DEFAULT_BG)] * width)
    return rows


def to_svg(rows, title):
    """An SVG of the cells: a rectangle per run of one background, a text
    element per run of one foreground, each stretched over its cells so
    that the grid holds whatever font the viewer has."""
    width, height = len(rows[0]), len(rows)
    out = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
        'viewBox="0 0 %d %d" shape-rendering="crispEdges" role="img" aria-label="%s">'
        % (width * CELL_W, height * CELL_H, width * CELL_W, height * CELL_H, escape(title)),
        "<title>%s</title>" % escape(title),
        '<g font-family="DejaVu Sans Mono, Menlo, Consolas, monospace" font-size="%d" '
        'xml:space="preserve">' % FONT_SIZE,
    ]
    for y, row in enumerate(rows):
        x = 0
        while x < width:
            end = x
            while end < width and row[end][2] == row[x][2]:
                end += 1
            out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                       % (x * CELL_W, y * CELL_H, (end - x) * CELL_W, CELL_H,
                          PALETTE[row[x][2]]))
            x = end
        x = 0
        while x < width:
            end = x
            while end < width and row[end][1] == row[x][1]:
                end += 1
            text = "".join(c[0] for c in row[x:end])
            if text.strip():
                out.append('<text x="%d" y="%d" fill="%s" textLength="%d" '
                           'lengthAdjust="spacingAndGlyphs">%s</text>'
                           % (x * CELL_W, y * CELL_H + CELL_H - 5, PALETTE[row[x][1]],
                              (end - x) * CELL_W, escape(text)))
            x = end
    out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def write_picture(name, ansi, width, height, title):
    path = os.path.join(DOCS, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(to_svg(parse_screen(ansi, width, height), title))
    print("make-pictures: wrote", os.path.relpath(path, ROOT))


def tolmek_picture(work, env):
    with open(os.path.join(work, "letter.txt"), "w", newline="") as f:
        f.write(LETTER)
    with open(os.path.join(work, "notes.txt"), "w", newline="") as f:
        f.write(NOTES)
    tmux = Tmux(80, 25)
    try:
        tmux.start("exec %s notes.txt +3 letter.txt" % os.path.join(BUILD, "tolmek"), work, env)
        tmux.wait_for("Dear Ms Varga")
        # A selection over two lines, made with Shift and Down.
        tmux.keys("S-Down", "S-Down")
        tmux.wait_for(" 5:1 ")
        time.sleep(0.3)
        write_picture("tolmek.svg", tmux.capture(), 80, 25,
                      "Tolmek with two files, a selection in the front one")
        tmux.keys("M-x")
    finally:
        tmux.stop()


def fenrox_picture(work, env):
    with open(os.path.join(work, "phones.txt"), "w", newline="") as f:
        f.write(TABBED)
    tmux = Tmux(80, 24)
    try:
        # The run, and the copy it leaves.
        command = "%s phones.txt && echo && echo '$ cat phones.txt' && cat phones.txt; sleep 600"
        tmux.start(command % os.path.join(BUILD, "fenrox"), work, env)
        tmux.wait_for("$ cat phones.txt")
        time.sleep(0.2)
        write_picture("fenrox.svg", tmux.capture(), 80, 24, "A run of Fenrox")
    finally:
        tmux.stop()


def main():
    for program in ("tolmek", "fenrox"):
        if not os.access(os.path.join(BUILD, program), os.X_OK):
            sys.exit("make-pictures: %s/%s is missing; run make build first" % (BUILD, program))
    if not shutil.which("tmux"):
        sys.exit("make-pictures: tmux is not installed")
    env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TOLMEK_PRINTER": "/dev/null"}
    # A fixed name, so that the pictures do not change with every run.
    shutil.rmtree(WORK, ignore_errors=True)
    os.mkdir(WORK)
    try:
        tolmek_picture(WORK, env)
        fenrox_picture(WORK, env)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    main()

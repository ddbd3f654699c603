#!/usr/bin/env python3
"""Start-up, memory and idle CPU of the game beside two other desktop four-in-a-row games.

Starts each program on a virtual X display (Xvfb), in turns (the game, GNOME Four-in-a-row,
KFourInLine, again and again), so that a machine's drift touches them all alike, and prints
for each, as the median of the runs:

  first picture  from starting the process to its window first showing a picture: the
                 window's pixels, read back from the X server every few milliseconds, are
                 no longer all one colour (a window that is merely mapped does not count)
  memory         resident memory at 3 s, of the process and its children
  CPU            CPU time from 3 s to 10 s, of the process and its children, in % of a core

The game is measured four ways: waiting for the player's tap with the music playing, the
same with the sound switched off, in the background (its window unmapped at 2 s, as a
window manager does to a minimised window), and waiting on the menu, whose background drifts
without end, on the software renderer. The other two are measured as they start and in the
background.

It is a measurement, not a test: nothing runs it but a person. As root it installs what is
missing (xvfb, and four-in-a-row and kfourinline when they are measured) with apt-get;
otherwise it prints the command.

  tools/measure.py [--runs 3] [--game build/release/vorlix] [--only NAME]
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

PACKAGES = {"xvfb": "/usr/bin/Xvfb", "four-in-a-row": "/usr/games/four-in-a-row",
            "kfourinline": "/usr/games/kfourinline", "libx11-6": None}

MEMORY_AT = 3.0        # seconds after start
CPU_FROM, CPU_TO = 3.0, 10.0
HIDE_AT = 2.0          # background runs: the window is unmapped then
POLL = 0.002           # between two looks at the window
SETTLE = 1.0           # quiet seconds between two runs

# ---------------------------------------------------------------- packages


def installed(package):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package],
                       capture_output=True, text=True)
    return r.returncode == 0 and r.stdout.endswith("installed")


def ensure_packages(needed):
    missing = [p for p in needed if not installed(p)]
    if not missing:
        return
    command = ["apt-get", "install", "-y", "--no-install-recommends"] + missing
    if os.geteuid() != 0:
        sys.exit("missing packages; run:\n  sudo " + " ".join(command))
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if subprocess.run(command, env=env).returncode != 0:
        # A fresh machine has empty package lists.
        subprocess.run(["apt-get", "update"], env=env, check=True)
        subprocess.run(command, env=env, check=True)

# ---------------------------------------------------------------- the X display


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


IS_VIEWABLE = 2
INPUT_OUTPUT = 1
Z_PIXMAP = 2
XA_CARDINAL = 6
ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)


class Display:
    """The few Xlib calls the measurement needs, through ctypes."""

    def __init__(self, name):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(XWindowAttributes)]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window may go between two calls: errors are expected and ignored.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._handler = handler_type(lambda d, e: 0)
        x.XSetErrorHandler(self._handler)
        self.x = x
        self.d = x.XOpenDisplay(name.encode())
        if not self.d:
            raise RuntimeError("cannot open display " + name)
        self.root = x.XDefaultRootWindow(self.d)
        self.pid_atom = x.XInternAtom(self.d, b"_NET_WM_PID", 0)

    def close(self):
        self.x.XCloseDisplay(self.d)

    def top_windows(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.d, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(n)):
            return []
        windows = [children[i] for i in range(n.value)]
        if children:
            self.x.XFree(children)
        return windows

    def pid_of(self, window):
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self.x.XGetWindowProperty(self.d, window, self.pid_atom, 0, 1, 0, XA_CARDINAL,
                                           ctypes.byref(kind), ctypes.byref(fmt),
                                           ctypes.byref(count), ctypes.byref(after),
                                           ctypes.byref(data))
        pid = None
        if status == 0 and data.value and count.value == 1:
            pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
        if data.value:
            self.x.XFree(data)
        return pid

    def shown_windows(self, pids):
        """The viewable top-level windows of these processes, with their sizes."""
        out = []
        for w in self.top_windows():
            a = XWindowAttributes()
            if not self.x.XGetWindowAttributes(self.d, w, ctypes.byref(a)):
                continue
            if a.map_state != IS_VIEWABLE or a.c_class != INPUT_OUTPUT or a.width < 16:
                continue
            if self.pid_of(w) in pids:
                out.append((w, a.width, a.height))
        return out

    def rows(self, window, width, height):
        """Five rows of the window's pixels, across it at a tenth, three tenths... of its
        height (a few hundred bytes each, so that looking often costs the server little)."""
        out = []
        for k in (1, 3, 5, 7, 9):
            img = self.x.XGetImage(self.d, window, 0, height * k // 10, width, 1, ALL_PLANES,
                                   Z_PIXMAP)
            if not img:
                return None
            i = img.contents
            out.append(ctypes.string_at(i.data, i.width * (i.bits_per_pixel // 8)))
            self.x.XDestroyImage(img)
        return out

    def unmap(self, window):
        self.x.XUnmapWindow(self.d, window)
        self.x.XSync(self.d, 0)


def is_picture(rows):
    """More than one colour in the rows of a window."""
    if not rows or not rows[0]:
        return False
    step = 4 if len(rows[0]) % 4 == 0 else 3
    uniform = rows[0][:step] * (len(rows[0]) // step)
    return any(r != uniform for r in rows)


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=[write],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def start_session_bus(env):
    """A session bus, as a desktop has one (both other games look for it)."""
    if not shutil.which("dbus-daemon"):
        return None
    p = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    env["DBUS_SESSION_BUS_ADDRESS"] = p.stdout.readline().strip()
    return p

# ---------------------------------------------------------------- one process and its children


def children_of(pid):
    kids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == pid:
                kids.append(int(entry))
        except (OSError, IndexError, ValueError):
            pass
    return kids


def family(pid):
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children_of(p))
    return out


def rss_kib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def cpu_ns(pids):
    """Time on the processor of every thread of these processes, in nanoseconds."""
    total = 0
    for p in pids:
        try:
            for tid in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def wait_until(t0, seconds, also=None):
    while True:
        left = t0 + seconds - time.monotonic()
        if left <= 0:
            return
        if also:
            also()
        time.sleep(min(left, POLL if also else left))


def run_once(display, env, program, background):
    home = tempfile.mkdtemp(prefix="vorlix_measure_")
    run_env = dict(env, HOME=home, XDG_RUNTIME_DIR=home, XDG_CONFIG_HOME=home + "/config",
                   XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache")
    os.chmod(home, 0o700)
    command = [a.replace("{home}", home) for a in program["command"]]
    run_env.update(program.get("env", {}))
    log = open(os.path.join(home, "output.log"), "w")
    t0 = time.monotonic()
    proc = subprocess.Popen(command, env=run_env, stdout=log, stderr=subprocess.STDOUT,
                            start_new_session=True)
    first = [None]
    hidden = [False]
    windows = []
    found_at = [0.0]

    def look():
        now = time.monotonic()
        # The top-level windows are looked up again every 50 ms, and until one is shown.
        if not windows or now - found_at[0] > 0.05:
            windows[:] = display.shown_windows({proc.pid})
            found_at[0] = now
        if first[0] is None:
            for w, width, height in windows:
                if is_picture(display.rows(w, width, height)):
                    first[0] = time.monotonic() - t0
                    break
        if background and not hidden[0] and now - t0 >= HIDE_AT and windows:
            for w, _, _ in windows:
                display.unmap(w)
            hidden[0] = True

    wait_until(t0, MEMORY_AT, look)
    pids = family(proc.pid)
    rss = rss_kib(pids)
    wait_until(t0, CPU_FROM)
    c0 = cpu_ns(family(proc.pid))
    wait_until(t0, CPU_TO)
    c1 = cpu_ns(family(proc.pid))
    alive = proc.poll() is None
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=3)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
    log.close()
    shutil.rmtree(home, ignore_errors=True)
    # The X server and the kernel finish with the program that ended before the next starts.
    time.sleep(SETTLE)
    return {"first": None if first[0] is None else first[0] * 1000.0,
            "rss": rss / 1024.0,
            "cpu": (c1 - c0) / ((CPU_TO - CPU_FROM) * 1e9) * 100.0,
            "alive": alive, "hidden": hidden[0] or not background}

# ---------------------------------------------------------------- the programs


def programs(game):
    # A seed with which the player moves first: the match waits for a tap from its first
    # second on. No sound card here: SDL's dummy driver mixes as a real one would.
    match = [game, "--screen", "JuegoVorlix", "--seed", "3", "--data-dir", "{home}/vorlix"]
    sdl = {"SDL_AUDIODRIVER": "dummy"}
    return [
        {"name": "this game", "command": match, "env": sdl},
        {"name": "this game, sound off", "command": match + ["--debug_sound", "0"], "env": sdl},
        {"name": "this game, in the background", "command": match, "env": sdl,
         "background": True},
        # A country outside the consent region: the menu waits for a tap, with no window over it.
        {"name": "this game, on the menu, software renderer",
         "command": [game, "--screen", "Menu", "--country", "US", "--renderer", "software",
                     "--data-dir", "{home}/vorlix"], "env": sdl},
        {"name": "GNOME Four-in-a-row", "command": [PACKAGES["four-in-a-row"]],
         "package": "four-in-a-row"},
        {"name": "GNOME Four-in-a-row, in the background",
         "command": [PACKAGES["four-in-a-row"]], "background": True,
         "package": "four-in-a-row"},
        {"name": "KFourInLine", "command": [PACKAGES["kfourinline"]], "package": "kfourinline"},
        {"name": "KFourInLine, in the background", "command": [PACKAGES["kfourinline"]],
         "background": True, "package": "kfourinline"},
    ]


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, unit, digits):
    return "none" if v is None else f"{v:.{digits}f} {unit}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "vorlix"))
    ap.add_argument("--only", help="measure only the programs whose name contains this")
    args = ap.parse_args()
    if not os.access(args.game, os.X_OK):
        sys.exit(f"{args.game} not found: build it first (cmake --preset release && "
                 "cmake --build --preset release)")
    chosen = [p for p in programs(os.path.abspath(args.game))
              if not args.only or args.only.lower() in p["name"].lower()]
    ensure_packages(["xvfb", "libx11-6"] + sorted({p["package"] for p in chosen
                                                    if "package" in p}))

    xvfb, name = start_xvfb()
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("SDL_", "DBUS_", "WAYLAND_", "XDG_"))}
    env["DISPLAY"] = name
    # A desktop user's path has the games' folder, where KFourInLine finds its computer player.
    env["PATH"] = env.get("PATH", "/usr/bin:/bin") + ":/usr/games"
    bus = start_session_bus(env)
    display = Display(name)
    results = {p["name"]: [] for p in chosen}
    try:
        for run in range(args.runs):
            for p in chosen:
                r = run_once(display, env, p, p.get("background", False))
                results[p["name"]].append(r)
                print(f"run {run + 1}: {p['name']}: first picture {fmt(r['first'], 'ms', 0)}, "
                      f"{r['rss']:.0f} MB, CPU {r['cpu']:.3f} %"
                      + ("" if r["alive"] else " (ended early)")
                      + ("" if r["hidden"] else " (no window to hide)"), file=sys.stderr)
    finally:
        display.close()
        if bus:
            bus.terminate()
        xvfb.terminate()
        xvfb.wait()

    cpu = open("/proc/cpuinfo").read()
    model = next((l.split(":", 1)[1].strip() for l in cpu.splitlines()
                  if l.startswith("model name")), "?")
    print(f"Measured {time.strftime('%Y-%m-%d')} with tools/measure.py, median of {args.runs} "
          f"runs, alternating; {os.cpu_count()} × {model}; Xvfb 1280×1024×24, no GPU.")
    print()
    print("| program, default settings | first picture | resident memory at 3 s "
          "| CPU from 3 s to 10 s |")
    print("|---|---|---|---|")
    med = {}
    for p in chosen:
        rs = results[p["name"]]
        med[p["name"]] = {k: median([r[k] for r in rs]) for k in ("first", "rss", "cpu")}
        m = med[p["name"]]
        print(f"| {p['name']} | {fmt(m['first'], 'ms', 0)} | {fmt(m['rss'], 'MB', 0)} "
              f"| {fmt(m['cpu'], '%', 2)} |")
    targets(med, results)
    return 0


def program_of(name):
    return name.split(",")[0]


def targets(med, results):
    """The game's figures against the targets. A program's start is the same in all its
    runs (the window is hidden only at 2 s), so the start figures take the median of them all."""
    starts = {}
    for name, rs in results.items():
        starts.setdefault(program_of(name), []).extend(r["first"] for r in rs)
    starts = {p: median(v) for p, v in starts.items()}
    game = med.get("this game")
    peers = {p: v for p, v in starts.items() if p != "this game" and v is not None}
    rows = []
    if starts.get("this game") is not None:
        start = starts["this game"]
        best = min(peers.values()) if peers else None
        limit = min(100.0, best / 2.3) if best else 100.0
        why = "≤ 100 ms" + (f" and ≤ {best:.0f} ms / 2.3 = {best / 2.3:.0f} ms (best other)"
                            if best else "")
        rows.append(("start to first picture (all runs)", f"{start:.0f} ms", why,
                     start <= limit))
    if game:
        rows.append(("resident memory", f"{game['rss']:.0f} MB", "≤ 40 MB", game["rss"] <= 40))
        rows.append(("CPU waiting for a tap, music on", f"{game['cpu']:.2f} %", "≤ 0.3 %",
                     game["cpu"] <= 0.3))
    for name, label, target, ok in (
            ("this game, sound off", "CPU waiting for a tap, sound off", "≤ 0.1 %",
             lambda c: c <= 0.1),
            ("this game, in the background", "CPU in the background", "0.0 %",
             lambda c: c < 0.05),
            ("this game, on the menu, software renderer", "CPU waiting on the menu, software "
             "renderer", "≤ 2.5 %", lambda c: c <= 2.5)):
        if name in med:
            rows.append((label, f"{med[name]['cpu']:.2f} %", target, ok(med[name]["cpu"])))
    if rows:
        print()
        print("| figure | measured | target | met |")
        print("|---|---|---|---|")
        for label, value, target, ok in rows:
            print(f"| {label} | {value} | {target} | {'yes' if ok else 'no'} |")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Times the desktop program against the batch renderer for the same picture.

Starts its own Xvfb (with openbox as the window manager) and, side by side in
one run, measures:

  render    terrova-render drawing a 1023 x 1023 picture, the whole process;
  start     terrova from exec to the first complete globe on the screen;
  recentre  terrova from a right-click on the globe to the re-centred globe
            complete on the screen.

"Complete on the screen" is the last paint of the window (the diagnostic
line "Painted to screen", written by the window's draw handler) once the
drawing thread has finished the globe ("Globe draw time: ..."). The window's
client area is made 1023 x 1023 through a saved position in a profile of the
benchmark's own (XDG_CONFIG_HOME). Prints the medians and each desktop figure
as a multiple of the renderer's; the goal is at most 2.

Usage: bench/desktop-vs-render.py [BUILD_DIR] [RUNS]   (default build-release,
configured as a Release build when new, 15 runs)
"""
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-release")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 15
SIZE = 1023
# Sunlit with 3-D shading and the twilight band (the picture `make run` draws).
SETTINGS = "0 0 +0 10111 001001110 1100 300 GRAY DARKRED 6 GREEN BLUE"
TIMEOUT = 60.0
# How long the window stays without painting once the globe is finished.
QUIET = 0.15


def build():
    """Brings the two programs in BUILD up to date (configuring a Release
    build there first when BUILD is new); returns their folder."""
    if not os.path.exists(os.path.join(BUILD, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                        "-DTERROVA_TESTS=OFF", "-DTERROVA_BENCH=OFF"], check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", str(os.cpu_count()), "--target",
                    "terrova", "terrova-render"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(BUILD, "apps")


def start_display(work):
    """Xvfb on a display it chooses, then openbox; returns (processes, env)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             "1400x1200x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while select.select([read_end], [], [], TIMEOUT)[0]:
        c = os.read(read_end, 1)
        if not c or c == b"\n":
            break
        number += c
    os.close(read_end)
    if not number:
        sys.exit("Xvfb did not start")
    env = dict(os.environ, DISPLAY=":" + number.decode(), XDG_CONFIG_HOME=work)
    env.pop("WAYLAND_DISPLAY", None)
    openbox = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + TIMEOUT
    while b"window id" not in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True).stdout:
        if time.monotonic() > deadline:
            sys.exit("openbox did not start")
        time.sleep(0.05)
    return [openbox, xvfb], env


class Terrova:
    """terrova with its diagnostic lines on a pipe, read line by line."""

    def __init__(self, apps, env):
        self.started = time.monotonic()
        self.proc = subprocess.Popen([os.path.join(apps, "terrova"), "--diag", "diag"], env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
        self.buffer = b""

    def wait_for(self, pattern):
        """Reads lines until one matches `pattern`; returns (line, time it came)."""
        deadline = time.monotonic() + TIMEOUT
        fd = self.proc.stderr.fileno()
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                text = line.decode(errors="replace")
                if re.search(pattern, text):
                    return text, time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                sys.exit(f"terrova: no line matching {pattern!r} within {TIMEOUT} s")
            chunk = os.read(fd, 65536)
            if not chunk:
                sys.exit(f"terrova ended before a line matching {pattern!r}")
            self.buffer += chunk

    def complete_globe(self):
        """Waits for the globe to be finished and painted; returns the time.

        The window thread may paint the last rows before the drawing thread
        writes its "Globe draw time" line, or just after: the globe is
        complete on the screen at the later of that line and the last paint
        that follows within QUIET seconds."""
        done = self.wait_for(r"Globe draw time: ")[1]
        fd = self.proc.stderr.fileno()
        while select.select([fd], [], [], QUIET)[0]:
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            self.buffer += chunk
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                if b"Painted to screen" in line:
                    done = time.monotonic()
        return done

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(TIMEOUT)
        self.proc.stderr.close()


def diameter_line(t):
    return int(t.wait_for(r"Newdiam, diameter")[0].split()[-1])


def window_of(pid, env):
    """The id, and the absolute top-left corner, of terrova's frame."""
    wid = subprocess.run(["xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid", str(pid),
                          "--name", "^Terrova$"], env=env, capture_output=True,
                         text=True, timeout=TIMEOUT).stdout.split()[0]
    info = subprocess.run(["xwininfo", "-id", wid], env=env, capture_output=True,
                          text=True).stdout
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    height = int(re.search(r"Height:\s+(\d+)", info).group(1))
    return wid, x, y, height


def write_profile(work, position):
    os.makedirs(os.path.join(work, "terrova"), mode=0o700, exist_ok=True)
    with open(os.path.join(work, "terrova", "user.ini"), "w") as f:
        f.write(f"[Terrova]\nSettings={SETTINGS}\nWinState=RESTORE\n")
        if position:
            f.write(f"Position={position}\n")


def saved_position(work):
    with open(os.path.join(work, "terrova", "user.ini")) as f:
        m = re.search(r"^Position=(.*)$", f.read(), re.M)
    return [int(w) for w in m.group(1).split()] if m else None


def size_window(apps, env, work):
    """Finds the saved frame size whose client shows a SIZE-pel globe."""
    write_profile(work, None)
    for _ in range(4):
        t = Terrova(apps, env)
        d = diameter_line(t)
        t.complete_globe()
        t.stop()
        pos = saved_position(work)
        if d == SIZE and pos:
            return pos
        if not pos:
            sys.exit("terrova saved no position")
        pos[2] += SIZE - d
        pos[3] += SIZE - d
        write_profile(work, " ".join(map(str, pos)))
    sys.exit(f"could not size the window for a {SIZE}-pel globe")


def main():
    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed (scripts/install-deps test)")
    apps = build()
    work = tempfile.mkdtemp(prefix="terrova-bench-")
    procs, env = start_display(work)
    try:
        size_window(apps, env, work)
        picture = os.path.join(work, "render.png")
        render_cmd = [os.path.join(apps, "terrova-render"), "-s", f"{SIZE}x{SIZE}", "-o", picture,
                      "--settings", SETTINGS]
        times = {"render": [], "start": [], "recentre": []}
        for run in range(RUNS + 1):  # the first round warms the caches
            t0 = time.monotonic()
            subprocess.run(render_cmd, env=env, check=True, stdout=subprocess.DEVNULL)
            render = time.monotonic() - t0

            t = Terrova(apps, env)
            start = t.complete_globe() - t.started
            wid, x, y, height = window_of(t.proc.pid, env)
            # A point half-way between the centre and the right edge of the
            # globe, which lies in the lower part of the window.
            cx, cy = x + SIZE // 2 + SIZE // 4, y + height - SIZE // 2 - 1
            subprocess.run(["xdotool", "mousemove", str(cx), str(cy)], env=env, check=True)
            subprocess.run(["xdotool", "windowactivate", "--sync", wid], env=env,
                           stderr=subprocess.DEVNULL)
            # xdotool returns only some 100 ms after the click: it is not
            # waited for, and its start is counted in the figure.
            clicked = time.monotonic()
            click = subprocess.Popen(["xdotool", "click", "3"], env=env)
            recentre = t.complete_globe() - clicked
            click.wait(TIMEOUT)
            t.stop()
            if run:
                times["render"].append(render)
                times["start"].append(start)
                times["recentre"].append(recentre)
        med = {k: statistics.median(v) * 1000 for k, v in times.items()}
        print(f"{RUNS} runs, {SIZE} x {SIZE}, medians:")
        print(f"  terrova-render, whole process:      {med['render']:7.1f} ms")
        for key, label in (("start", "terrova, exec to complete globe:"),
                           ("recentre", "terrova, right-click to re-centred:")):
            print(f"  {label:36s} {med[key]:7.1f} ms  = {med[key] / med['render']:.2f} x "
                  f"the renderer (goal at most 2)")
    finally:
        for p in procs:
            p.send_signal(signal.SIGTERM)
            p.wait(TIMEOUT)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

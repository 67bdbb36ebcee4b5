#!/usr/bin/env python3
"""Window frame times of every level, played by its win walkthrough in the real window.

Each level runs in haunt's window under a virtual X server (Xvfb) on software GL (llvmpipe),
at the fixed frame time of 1/60 s, with --frame-times: the time from each frame's start to its
picture shown, the wait that paces frames left out (what the F3 readout shows). Prints each
level's median and worst frame and the worst / median ratio, against the goals of a median
within 16.7 ms (60 fps) and a worst frame within twice the median. Every frame that steps the
level counts, the first included; the picture of the scene as it loaded, shown once while the
window opens and before the first step, is not one of them. --worst N also prints each level's
N slowest frames, split into the phases --frame-times gives (events, update, build, draw, show),
with the frame's number.

    bench/window_frames.py                         # build/app/haunt, 1080 x 1920 and 540 x 960
    bench/window_frames.py --haunt build-release/app/haunt --size 1080x1920 --level pig
    bench/window_frames.py --size 540x960 --level metro --worst 5

Not part of the test command: it plays every walkthrough in real time (a few minutes). Python 3,
standard library only; needs xvfb-run (Debian: xvfb, xauth).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DT = 1.0 / 60.0
MEDIAN_GOAL_MS = 16.7
WORST_GOAL = 2.0  # times the median
FIRST_LEVEL = 2  # scenes.json: 0 boot, 1 intro, then the levels
PHASES = ("events", "update", "build", "draw", "show")  # --frame-times' columns after the total


def levels():
    return [Path(f).stem for f in json.loads((ROOT / "assets/scenes/scenes.json").read_text())["scenes"][FIRST_LEVEL:]]


def walkthrough_seconds(walkthrough):
    """The walkthrough's last event and 2 s more, as long as a headless run of it lasts."""
    events = json.loads(walkthrough.read_text())["events"]
    return max(e["t"] for e in events) + 2.0


def frame_times(haunt, level, width, height):
    """The level's frames, one a frame: its time in ms, then its phases' in ms."""
    walkthrough = ROOT / "assets/walkthroughs" / f"{level}.json"
    with tempfile.TemporaryDirectory(prefix="haunt_window_frames_") as work:
        log = Path(work) / "frames.txt"
        argv = ["xvfb-run", "-a", "-s", f"-screen 0 {width + 64}x{height + 64}x24", str(haunt), "--scene", level,
                "--input", str(walkthrough), "--seconds", f"{walkthrough_seconds(walkthrough):g}", "--dt", repr(DT),
                "--width", str(width), "--height", str(height), "--data-dir", str(Path(work) / "data"),
                "--frame-times", str(log)]
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", SDL_AUDIODRIVER="dummy")
        run = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            sys.exit(f"{level} at {width} x {height}: haunt exited {run.returncode}: {run.stderr.strip()}")
        # The scene's name may have spaces: the numbers are the line's last fields.
        lines = log.read_text().splitlines()
        return [[float(field) for field in line.rsplit(None, 1 + len(PHASES))[1:]] for line in lines]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--haunt", default=str(ROOT / "build/app/haunt"), help="the executable (default build/app/haunt)")
    parser.add_argument("--size", action="append", help="WIDTHxHEIGHT, repeatable (default 1080x1920 and 540x960)")
    parser.add_argument("--level", action="append", help="a level's scene name, repeatable (default all nine)")
    parser.add_argument("--worst", type=int, default=0, metavar="N", help="print each level's N slowest frames")
    args = parser.parse_args()
    sizes = [tuple(int(n) for n in s.split("x")) for s in (args.size or ["1080x1920", "540x960"])]
    print(f"{'level':<12} {'size':>10} {'frames':>7} {'median ms':>10} {'worst ms':>9} {'worst/median':>13}")
    failed = False
    for width, height in sizes:
        for level in args.level or levels():
            frames = frame_times(args.haunt, level, width, height)
            ms = [frame[0] for frame in frames]
            median, worst = statistics.median(ms), max(ms)
            ok = median <= MEDIAN_GOAL_MS and worst <= WORST_GOAL * median
            failed |= not ok
            print(f"{level:<12} {f'{width}x{height}':>10} {len(ms):>7} {median:>10.2f} {worst:>9.2f} "
                  f"{worst / median:>12.2f}x {'PASS' if ok else 'FAIL'}", flush=True)
            for index in sorted(range(len(frames)), key=lambda i: -ms[i])[:args.worst]:
                phases = "  ".join(f"{name} {t:6.2f}" for name, t in zip(PHASES, frames[index][1:]))
                print(f"    frame {index:>5} {ms[index]:7.2f} ms:  {phases}")
    print(f"goals: median <= {MEDIAN_GOAL_MS} ms, worst <= {WORST_GOAL:g} x median; load average "
          f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Compares two haunt binaries on the steering workload, in alternating turns.

    bench/side_by_side/ab.py BEFORE AFTER [--bodies 4000] [--threads 1] [--rounds 8]

Each round measures both binaries' frame cost, (run of 660 frames - run of 60) / 600, in wall
time and in the CPU time the run used, BEFORE first in even rounds and AFTER first in odd ones,
and prints AFTER ÷ BEFORE as the median over the rounds. On a machine whose speed drifts, the
two sides of a round see much the same machine, so the ratio holds steadier than either figure.
Writes the scene with generate.py into a temporary folder. Python 3 standard library only.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import generate  # noqa: E402

SHORT_FRAMES = 60
LONG_FRAMES = 660


def run(binary, scene, input_file, frames, data_dir, env):
    """Wall and CPU seconds of one headless run."""
    start = time.perf_counter()
    process = subprocess.Popen([binary, "--headless", "--scene", str(scene), "--input", str(input_file),
                                "--frames", str(frames), "--data-dir", str(data_dir)], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"ab.py: {binary} failed: {process.stderr.read().decode(errors='replace').strip()}")
    return wall, usage.ru_utime + usage.ru_stime


def frame_cost(binary, scene, input_file, data_dir, env):
    """Milliseconds a frame, wall and CPU."""
    short = run(binary, scene, input_file, SHORT_FRAMES, data_dir, env)
    long = run(binary, scene, input_file, LONG_FRAMES, data_dir, env)
    span = LONG_FRAMES - SHORT_FRAMES
    return tuple((b - a) / span * 1000 for a, b in zip(short, long))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("before", type=Path)
    parser.add_argument("after", type=Path)
    parser.add_argument("--bodies", type=int, default=4000)
    parser.add_argument("--threads", type=int, default=1, help="HAUNT_PHYSICS_THREADS for both (default 1)")
    parser.add_argument("--rounds", type=int, default=8)
    args = parser.parse_args()
    if args.bodies < 1 or args.threads < 1 or args.rounds < 1:
        parser.error("--bodies, --threads and --rounds must be at least 1")
    env = dict(os.environ, HAUNT_PHYSICS_THREADS=str(args.threads))
    seconds = LONG_FRAMES / generate.FRAME_RATE
    with tempfile.TemporaryDirectory(prefix="haunt-ab-") as work:
        work = Path(work)
        directions = generate.schedule(seconds)
        scene = generate.write_haunt(work, args.bodies, directions, seconds)
        input_file = generate.write_haunt_input(work, directions)
        costs = {"before": [], "after": []}
        for round_index in range(args.rounds):
            order = ("before", "after") if round_index % 2 == 0 else ("after", "before")
            for side in order:
                binary = getattr(args, side).resolve()
                costs[side].append(frame_cost(binary, scene, input_file, work / f"data-{side}", env))
    print(f"{args.bodies} bodies, {args.threads} physics thread(s), {args.rounds} rounds; ms a frame, medians")
    for column, name in enumerate(("wall", "CPU")):
        before = [c[column] for c in costs["before"]]
        after = [c[column] for c in costs["after"]]
        ratios = [a / b for a, b in zip(after, before)]
        print(f"  {name:4}  before {statistics.median(before):7.3f}  after {statistics.median(after):7.3f}  "
              f"after ÷ before {statistics.median(ratios):.3f} (rounds {min(ratios):.2f} to {max(ratios):.2f})")


if __name__ == "__main__":
    main()

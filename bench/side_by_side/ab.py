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
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import generate  # noqa: E402
import run  # noqa: E402

LONG_FRAMES = run.SHORT_FRAMES + 600


def frame_cost(engine):
    """Milliseconds a frame, wall and CPU."""
    short, long = engine.run(run.SHORT_FRAMES), engine.run(LONG_FRAMES)
    span = LONG_FRAMES - run.SHORT_FRAMES
    return (long.wall - short.wall) / span * 1000, (long.cpu - short.cpu) / span * 1000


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
    for binary in (args.before, args.after):
        if not (binary.is_file() and os.access(binary, os.X_OK)):
            parser.error(f"{binary}: not an executable file")
    env = dict(os.environ, HAUNT_PHYSICS_THREADS=str(args.threads))
    seconds = LONG_FRAMES / generate.FRAME_RATE
    with tempfile.TemporaryDirectory(prefix="haunt-ab-") as work:
        work = Path(work)
        directions = generate.schedule(seconds)
        scene = generate.write_haunt(work, args.bodies, directions, seconds)
        input_file = generate.write_haunt_input(work, directions)
        engines = {side: run.Engine(side, run.haunt_engine(getattr(args, side).resolve(), scene, input_file,
                                                          work / f"data-{side}"), env)
                   for side in ("before", "after")}
        costs = {"before": [], "after": []}
        try:
            for round_index in range(args.rounds):
                order = ("before", "after") if round_index % 2 == 0 else ("after", "before")
                for side in order:
                    costs[side].append(frame_cost(engines[side]))
        except run.Failure as failure:
            sys.exit(f"ab.py: {failure}")
    print(f"{args.bodies} bodies, {args.threads} physics thread(s), {args.rounds} rounds; ms a frame, medians")
    for column, name in enumerate(("wall", "CPU")):
        before = [c[column] for c in costs["before"]]
        after = [c[column] for c in costs["after"]]
        ratios = [a / b for a, b in zip(after, before)]
        print(f"  {name:4}  before {statistics.median(before):7.3f}  after {statistics.median(after):7.3f}  "
              f"after ÷ before {statistics.median(ratios):.3f} (rounds {min(ratios):.2f} to {max(ratios):.2f})")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs the steering workload in haunt and in Godot 3 (godot3-server) and compares them.

    bench/side_by_side/run.py [--haunt BIN] [--rounds 5] [--frames 600]

Installs godot3-server with apt-get if it is missing, builds haunt in Release into
build-sidebyside/ unless --haunt names a binary, writes the scenes (generate.py), checks that
every body of each engine ends where the integrated path says, then runs the engines
interleaved, round after round, and prints haunt ÷ Godot ratios (min / median / max over the
rounds) against their goals. Python 3 standard library only; see README.md beside it.
"""
import argparse
import collections
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import generate  # noqa: E402

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
GODOT_PACKAGE = "godot3-server"
SHORT_FRAMES = 60  # "start + 60 frames + quit"
TOLERANCE = 0.01  # units; see README.md


class Failure(Exception):
    """Ends the run with its one-line message."""


# ---- what the runs need


def ensure_godot(given):
    if given:
        if not shutil.which(given):
            raise Failure(f"--godot: no such program {given!r}")
        return given
    return ensure_program(GODOT_PACKAGE, GODOT_PACKAGE, "or give --godot BIN")


def ensure_program(program, package, otherwise=""):
    """The program, installed from its Debian package with apt-get when it is missing."""
    if shutil.which(program):
        return program
    if os.geteuid() == 0:
        sudo = []
    elif shutil.which("sudo"):
        sudo = ["sudo"]
    else:
        raise Failure(f"{program} is missing, and installing it needs root or sudo "
                      f"(apt-get install {package}){', ' + otherwise if otherwise else ''}")
    print(f"installing {package} with apt-get ...", flush=True)
    apt = [*sudo, "env", "DEBIAN_FRONTEND=noninteractive", "apt-get"]
    install = [*apt, "install", "-y", "--no-install-recommends", package]
    if subprocess.run(install, stdout=subprocess.DEVNULL).returncode != 0:
        # Perhaps the package lists are stale or missing: refresh them once.
        subprocess.run([*apt, "update"], stdout=subprocess.DEVNULL, check=False)
        if subprocess.run(install, stdout=subprocess.DEVNULL).returncode != 0:
            raise Failure(f"apt-get could not install {package}")
    return program


def ensure_haunt(given):
    if given:
        if not os.access(given, os.X_OK):
            raise Failure(f"--haunt: {given} is not an executable")
        return str(Path(given).resolve())
    build = REPO / "build-sidebyside"
    print(f"building haunt (Release) in {build} ...", flush=True)
    steps = [["cmake", "-S", str(REPO), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release", "-DHAUNT_BENCH=OFF"],
             ["cmake", "--build", str(build), "--target", "haunt", f"-j{min(6, os.cpu_count() or 1)}"]]
    for command in steps:
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise Failure(f"{' '.join(command[:2])} failed: {last_line(done.stderr)}")
    return str(build / "app" / "haunt")


def last_line(text):
    lines = [line for line in text.strip().splitlines() if line.strip()]
    return lines[-1] if lines else "(no message)"


def _bodies(n):
    return f"{n} {'body' if n == 1 else 'bodies'}"


# ---- one run of a program: wall time, CPU time and peak memory


# One run: seconds from the start to the exit, CPU seconds of all its threads, peak RSS in MiB
# (None unless asked for).
Run = collections.namedtuple("Run", "wall cpu peak")


class Engine:
    """How to run one scene of one engine for a number of frames."""

    # A child's ru_maxrss counts the memory of the process it was forked from, so Python's own
    # 15 MiB and more would show as the engine's. GNU time is a small C program: the peak it
    # reports for its child is the engine's.
    peak_meter = "/usr/bin/time"

    def __init__(self, label, command, env=None):
        self.label = label
        self.command = command  # frames, result file or None -> argv
        self.env = env

    def run(self, frames, result_file=None, peak=False):
        """Runs to the end; returns its Run."""
        argv = self.command(frames, result_file)
        with tempfile.TemporaryFile() as errors, tempfile.NamedTemporaryFile("r") as meter:
            if peak:
                argv = [self.peak_meter, "--format=%M", f"--output={meter.name}", *argv]
            start = time.perf_counter()
            child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=errors, env=self.env)
            _, status, usage = os.wait4(child.pid, 0)
            seconds = time.perf_counter() - start
            if os.waitstatus_to_exitcode(status) != 0:
                errors.seek(0)
                raise Failure(f"{self.label}: exit {os.waitstatus_to_exitcode(status)}: "
                              f"{last_line(errors.read().decode(errors='replace'))}")
            peak_mib = int(last_line(meter.read())) / 1024 if peak else None  # KiB
        return Run(seconds, usage.ru_utime + usage.ru_stime, peak_mib)


def haunt_engine(binary, scene, input_file, data_dir):
    def command(frames, dump):
        argv = [binary, "--headless", "--scene", str(scene), "--input", str(input_file), "--frames", str(frames),
                "--data-dir", str(data_dir)]
        return argv + (["--dump-state", str(dump)] if dump else [])

    return command


def godot_engine(binary, project, scene):
    def command(frames, positions):
        argv = [binary, "--path", str(project), "--fixed-fps", "60", scene, f"frames={frames}"]
        return argv + ([f"positions={positions}"] if positions else [])

    return command


def godot_env(home):
    # Its user data and logs in the work folder; a locale it knows, so it prints no complaint.
    return dict(os.environ, XDG_DATA_HOME=str(home), XDG_CONFIG_HOME=str(home), XDG_CACHE_HOME=str(home),
                LANG="en_US.UTF-8")


# ---- the check: every body where the integrated path puts it


def haunt_positions(dump_file, bodies, frames):
    """The bodies' positions in haunt's state dump, after checking that it ran every frame."""
    state = json.loads(Path(dump_file).read_text())
    if state["frame"] != frames:
        raise Failure(f"{dump_file}: the run stopped after {state['frame']} frames, not {frames}")
    by_id = {o["id"]: o["position"] for o in state["objects"]}
    return [by_id[f"b{i}"] for i in range(bodies) if f"b{i}" in by_id]


def godot_positions(result_file, frames):
    """The bodies' positions and the physics steps Godot wrote, after checking that it stepped
    at its rate: within a step of the frames' game time."""
    data = json.loads(Path(result_file).read_text())
    expected = frames * generate.PHYSICS_RATE / generate.FRAME_RATE
    if abs(data["steps"] - expected) > 1:
        raise Failure(f"{result_file}: Godot ran {data['steps']} physics steps in {frames} frames, "
                      f"not {expected:.0f} (is it at {generate.PHYSICS_RATE} Hz?)")
    return data["positions"], data["steps"]


def worst_miss(positions, bodies, offset):
    """The largest distance of a body from its start moved by `offset`, height included."""
    worst = 0.0
    for (x0, z0), (x, y, z) in zip(generate.grid(bodies), positions):
        miss = max(abs(x - x0 - offset[0]), abs(z - z0 - offset[1]), abs(y - generate.HEIGHT / 2))
        worst = max(worst, miss)
    return worst


# What is run: an engine on one scene, its bodies, which path its bodies must take ("haunt",
# "scripted" or "plain", which stands still) and whether its frame is timed (a long run beside
# the short one) or only its start.
Subject = collections.namedtuple("Subject", "engine bodies kind framed")


def check_paths(work, subjects, frames, directions):
    """Runs each subject once for `frames` frames; raises Failure unless every body is within
    TOLERANCE of its path. Returns the lines to print."""
    lines = []
    for name, (engine, bodies, kind, _) in subjects.items():
        result = work / f"check-{name}.json"
        engine.run(frames, result)
        if kind == "haunt":
            positions, steps = haunt_positions(result, bodies, frames), None
            offset = generate.haunt_path(frames, directions)
        else:
            positions, steps = godot_positions(result, frames)
            offset = generate.godot_path(steps, directions) if kind == "scripted" else (0.0, 0.0)
        if len(positions) != bodies:
            raise Failure(f"{engine.label}: {len(positions)} bodies at the end, expected {bodies}")
        miss = worst_miss(positions, bodies, offset)
        away = (offset[0] ** 2 + offset[1] ** 2) ** 0.5
        lines.append(f"  {engine.label:<32} end {away:5.2f} units from their starts"
                     f"{'' if steps is None else f' after {steps} steps':<18} worst miss {miss:.4f}")
        if not miss <= TOLERANCE:
            raise Failure(f"{engine.label}: a body ended {miss:.4f} units from its integrated path "
                          f"(tolerance {TOLERANCE}); see {result}")
    return lines


# ---- timing


def time_rounds(subjects, rounds, long_frames):
    """Every subject's runs, interleaved, the order turned each round: a short run, then a long
    one where the frame is timed. Returns {name: [(short Run, long Run or None), ...]}."""
    names = list(subjects)
    samples = {name: [] for name in names}
    for r in range(rounds):
        shift = r % len(names)
        for name in names[shift:] + names[:shift]:
            engine, _, _, framed = subjects[name]
            # Both runs of a timed frame go through the peak meter, so its start cancels out; a
            # cold start runs bare, since the meter's own start would be a part of it.
            short = engine.run(SHORT_FRAMES, peak=framed)
            samples[name].append((short, engine.run(long_frames, peak=True) if framed else None))
        print(f"  round {r + 1}/{rounds} done; {load()}", flush=True)
    return samples


def report(samples, frames, bodies, big, cold):
    """The table: each figure's medians and haunt ÷ Godot per round, with the goals."""
    rounds = len(samples["haunt"])

    def frame(name, i):
        short, long = samples[name][i]
        return (long.wall - short.wall) / frames * 1e3

    def frame_cpu(name, i):
        short, long = samples[name][i]
        return (long.cpu - short.cpu) / frames * 1e3

    def start(name, i):
        return samples[name][i][0].wall * 1e3

    # Less the engine's median frame over the rounds, not the round's own: one round's frame is a
    # difference of two noisy runs, and sixty of it can outweigh a whole quick start.
    median_frame = {name: statistics.median(frame(name, i) for i in range(rounds))
                    for name, runs in samples.items() if runs[0][1] is not None}

    def start_alone(name, i):
        return start(name, i) - SHORT_FRAMES * median_frame[name]

    def memory(name, i):
        return samples[name][i][1].peak

    rows = [  # label, figure, haunt's subject, Godot's, unit, goal
        ("frame, GDScript on every body", frame, "haunt", "godot-scripted", "ms", 1 / 3),
        ("frame, no scripts", frame, "haunt", "godot-plain", "ms", 1 / 2),
        ("  its CPU time, GDScript", frame_cpu, "haunt", "godot-scripted", "ms", None),
        ("  its CPU time, no scripts", frame_cpu, "haunt", "godot-plain", "ms", None),
        (f"cold start + {SHORT_FRAMES} frames + quit, {_bodies(cold)}", start, "haunt-cold", "godot-cold", "ms", 0.25),
        (f"start + {SHORT_FRAMES} frames + quit, GDScript", start, "haunt", "godot-scripted", "ms", None),
        (f"  less {SHORT_FRAMES} frames: start, quit, GDScript", start_alone, "haunt", "godot-scripted", "ms", None),
        (f"  less {SHORT_FRAMES} frames: start, quit, no scripts", start_alone, "haunt", "godot-plain", "ms", None),
        ("peak memory, GDScript", memory, "haunt", "godot-scripted", "MiB", None),
        ("peak memory, no scripts", memory, "haunt", "godot-plain", "MiB", None),
    ]
    out = [_header("haunt", "Godot", "haunt ÷ Godot")]
    for label, figure, mine_name, other, unit, goal in rows:
        mine = [figure(mine_name, i) for i in range(rounds)]
        theirs = [figure(other, i) for i in range(rounds)]
        out.append(_row(label, mine, theirs, unit, [a / b for a, b in zip(mine, theirs)], goal))
    if big:
        small_body = [frame("haunt", i) / bodies * 1e3 for i in range(rounds)]
        big_body = [frame("haunt-big", i) / big * 1e3 for i in range(rounds)]
        out += ["", _header(f"{big} bodies", f"{bodies}", f"{big} ÷ {bodies}"),
                _row("haunt's frame per body", big_body, small_body, "µs",
                     [b / s for b, s in zip(big_body, small_body)], 1.2)]
    return out


LABEL = 44


def _header(mine, theirs, ratio):
    return (f"{'':<{LABEL}} {mine:>11} {theirs:>11}   {ratio + ': min':>20} {'median':>6} {'max':>6}   goal\n"
            + "-" * (LABEL + 76))


def _row(label, mine, theirs, unit, ratios, goal):
    low, median, high = min(ratios), statistics.median(ratios), max(ratios)
    verdict = "" if goal is None else f"≤ {goal:.2f}  {'PASS' if median <= goal else 'MISS'}"
    return (f"{label:<{LABEL}} {statistics.median(mine):7.2f} {unit:<3} {statistics.median(theirs):7.2f} {unit:<3}"
            f"   {low:20.2f} {median:6.2f} {high:6.2f}   {verdict}").rstrip()


def load():
    cpus = os.cpu_count() or 1
    now = os.getloadavg()
    # Beyond one runnable thread per two CPUs, the runs wait their turn: wall times stretch.
    busy = " (busy: wall times stretch; the CPU-time rows hold steadier)" if now[0] > cpus / 2 else ""
    return "load average " + " ".join(f"{v:.1f}" for v in now) + f" on {cpus} CPUs{busy}"


# ---- main


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--haunt", help="the haunt binary to measure (default: build one in Release)")
    parser.add_argument("--godot", help=f"the Godot 3 binary (default: {GODOT_PACKAGE}, installed if missing)")
    parser.add_argument("--rounds", type=int, default=5, help="interleaved rounds (default 5)")
    parser.add_argument("--frames", type=int, default=600,
                        help=f"frames a long run has beyond the short run's {SHORT_FRAMES} (default 600)")
    parser.add_argument("--bodies", type=int, default=1000, help="bodies in the compared scenes (default 1000)")
    parser.add_argument("--big", type=int, default=4000, help="bodies in haunt's scaling scene; 0 leaves it out")
    parser.add_argument("--cold", type=int, default=1, help="bodies in the cold-start scenes (default 1)")
    parser.add_argument("--work", type=Path, default=REPO / "build-sidebyside" / "side_by_side",
                        help="where the scenes, data folders and check results go")
    args = parser.parse_args()
    if min(args.rounds, args.frames, args.bodies, args.cold) < 1 or args.big < 0:
        parser.error("--rounds, --frames, --bodies and --cold must be at least 1, --big at least 0")
    try:
        run(args)
    except Failure as failure:
        print(f"run.py: {failure}", file=sys.stderr)
        sys.exit(1)


def subjects_for(args, haunt, godot, work, env):
    """Every engine and scene the run compares, by name, in the order of a first round."""
    haunt_bodies = sorted({args.bodies, args.cold} | ({args.big} if args.big else set()))
    seconds = (SHORT_FRAMES + args.frames) / generate.FRAME_RATE
    scenes, input_file, project, godot_scenes, directions = generate.write_all(
        work, haunt_bodies, sorted({args.bodies, args.cold}), seconds)

    def of_haunt(bodies, framed):
        command = haunt_engine(haunt, scenes[bodies], input_file, work / "haunt-data")
        engine = Engine(f"haunt, {_bodies(bodies)}", command)
        return Subject(engine, bodies, "haunt", framed)

    def of_godot(bodies, scripted, framed):
        label = f"Godot, {_bodies(bodies)}, " + ("GDScript" if scripted else "no scripts")
        engine = Engine(label, godot_engine(godot, project, godot_scenes[bodies, scripted]), env)
        return Subject(engine, bodies, "scripted" if scripted else "plain", framed)

    subjects = {"haunt": of_haunt(args.bodies, True), "godot-scripted": of_godot(args.bodies, True, True),
                "godot-plain": of_godot(args.bodies, False, True),
                "haunt-cold": of_haunt(args.cold, False), "godot-cold": of_godot(args.cold, True, False)}
    if args.big:
        subjects["haunt-big"] = of_haunt(args.big, True)
    return subjects, directions


def run(args):
    godot = ensure_godot(args.godot)
    ensure_program(Engine.peak_meter, "time")
    haunt = ensure_haunt(args.haunt)
    long_frames = SHORT_FRAMES + args.frames
    work = args.work.resolve()
    env = godot_env(work / "godot-home")
    version = subprocess.run([godot, "--version"], capture_output=True, text=True, env=env).stdout.strip()
    subjects, directions = subjects_for(args, haunt, godot, work, env)

    print(f"{time.strftime('%Y-%m-%d %H:%M:%S %Z')}\nhaunt {haunt}\nGodot {godot} {version}\n{load()}")
    print(f"checking every body against its integrated path after {long_frames} frames "
          f"(tolerance {TOLERANCE} units) ...", flush=True)
    for line in check_paths(work, subjects, long_frames, directions):
        print(line)
    print(f"timing: {args.rounds} rounds of {SHORT_FRAMES} and {long_frames} frames each ...", flush=True)
    samples = time_rounds(subjects, args.rounds, long_frames)
    print()
    print(f"haunt vs Godot {version}, {args.bodies} bodies, {args.rounds} rounds; a frame is "
          f"(run of {long_frames} frames - run of {SHORT_FRAMES}) / {args.frames}; {load()}")
    for line in report(samples, args.frames, args.bodies, args.big, args.cold):
        print(line)


if __name__ == "__main__":
    main()

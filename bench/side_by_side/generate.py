#!/usr/bin/env python3
"""Writes the steering workload for haunt and for Godot 3, and the path its bodies must take.

N capsule bodies stand in a grid on a floor. Every body turns at 25 rad/s toward one input
direction, which changes every 2 s, and moves at 6.8 units/s once that frame's turn is under
15 degrees. haunt reads the direction from a scripted input file (the "Horizontal" and
"Vertical" axes), Godot from input actions that its root script presses on the same schedule.

    generate.py OUT_DIR [--bodies N ...] [--seconds S]

writes OUT_DIR/haunt/bodies_N.json, OUT_DIR/haunt/input.json and the Godot project
OUT_DIR/godot/ (this folder's godot/ files, scripted_N.tscn, plain_N.tscn, schedule.json).
Python 3 standard library only.
"""
import argparse
import json
import math
import random
import shutil
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent

FRAME_RATE = 60
PHYSICS_RATE = 50
TURN_RATE = 25.0  # radians per second
SPEED = 6.8  # units per second
MOVE_WITHIN_DEGREES = 15.0
CHANGE_EVERY = 2.0  # seconds between input directions
STEPS_PER_CHANGE = round(CHANGE_EVERY * PHYSICS_RATE)

SPACING = 2.0  # grid pitch: bodies moving in step never touch
RADIUS = 0.4
HEIGHT = 1.8  # tip to tip; the body stands with its bottom on the floor's top (y = 0)
FLOOR_MARGIN = 4.0
GRAVITY = 9.81
# The friction of a body's contact with the floor. haunt's colliders keep Bullet's default,
# 0.5 each, which Bullet multiplies; Godot takes the smaller of the two, so its scenes give 0.25.
FRICTION = 0.25
SEED = 7


def f32(x):
    """The nearest single-precision value, as haunt's float frame times hold it."""
    return struct.unpack("f", struct.pack("f", x))[0]


def schedule(seconds, seed=SEED):
    """Unit input directions (x, z), one per CHANGE_EVERY seconds from t = 0, covering `seconds`.

    Each turns 40 to 140 degrees from the last, either way: never a reversal, whose turning
    side would be arbitrary, and never so slight that the body would not stop to turn."""
    rng = random.Random(seed)
    heading = rng.uniform(0, 2 * math.pi)
    directions = []
    for _ in range(int(seconds / CHANGE_EVERY) + 1):
        directions.append((round(math.sin(heading), 6), round(math.cos(heading), 6)))
        heading += rng.choice((-1, 1)) * math.radians(rng.uniform(40, 140))
    return directions


def grid(bodies):
    """Start positions (x, z) of the bodies, row by row."""
    columns = math.ceil(math.sqrt(bodies))
    return [((i % columns) * SPACING, (i // columns) * SPACING) for i in range(bodies)]


# ---- the integrated path: where every body must end up, relative to its start


def _unit(v):
    length = math.hypot(*v)
    return (v[0] / length, v[1] / length)


def _turn(facing, wanted, max_radians):
    """Facing turned toward `wanted` (both unit (x, z)) by at most max_radians, the shorter
    way; also the angle turned."""
    fx, fz = facing
    angle_to = math.acos(max(-1.0, min(1.0, fx * wanted[0] + fz * wanted[1])))
    if angle_to <= max_radians:
        return wanted, angle_to
    a = max_radians if fx * wanted[1] - fz * wanted[0] > 0 else -max_radians
    return (fx * math.cos(a) - fz * math.sin(a), fx * math.sin(a) + fz * math.cos(a)), max_radians


class _Steering:
    def __init__(self):
        self.facing = (0.0, 1.0)  # +z, the way an unturned body faces in both engines
        self.velocity = (0.0, 0.0)

    def steer(self, wanted, dt):
        self.facing, turned = _turn(self.facing, _unit(wanted), dt * TURN_RATE)
        moving = math.degrees(turned) < MOVE_WITHIN_DEGREES
        self.velocity = (self.facing[0] * SPEED, self.facing[1] * SPEED) if moving else (0.0, 0.0)


def _slide(x, z, velocity, step):
    """One physics step of a body sliding on the floor. Its contact pushes up with the impulse
    that cancels the step's gravity, m·g·step, so friction takes FRICTION·g·step off its speed
    (Coulomb's law); the engines then move it by what is left."""
    speed = math.hypot(*velocity)
    if speed == 0.0:
        return x, z
    kept = max(0.0, speed - FRICTION * GRAVITY * step) / speed
    return x + velocity[0] * kept * step, z + velocity[1] * kept * step


def haunt_track(frames, directions):
    """Where a body is after each frame (x, z from its start). haunt's order in a frame: the
    input's due axis events, the physics steps the frame time covers (moving by the velocity
    the last frame set), then every body's steering."""
    dt = f32(1.0 / FRAME_RATE)
    step = f32(1.0 / PHYSICS_RATE)
    body, x, z, time, accumulator, due = _Steering(), 0.0, 0.0, 0.0, 0.0, 0
    for _ in range(frames):
        time += dt
        while due + 1 < len(directions) and (due + 1) * CHANGE_EVERY <= time + 1e-6:
            due += 1
        accumulator += dt
        while accumulator + 1e-6 >= step:
            accumulator -= step
            x, z = _slide(x, z, body.velocity, step)
        body.steer(directions[due], dt)
        yield x, z


def haunt_path(frames, directions):
    """Where a body is after `frames` frames of haunt (x, z from its start)."""
    end = (0.0, 0.0)
    for end in haunt_track(frames, directions):
        pass
    return end


def godot_path(steps, directions):
    """Godot's order in a physics step: the root script presses the step's direction in its
    _physics_process, then the step runs every body's _integrate_forces (the steering) and
    moves it."""
    step = 1.0 / PHYSICS_RATE
    body, x, z = _Steering(), 0.0, 0.0
    for n in range(steps):
        body.steer(directions[min(n // STEPS_PER_CHANGE, len(directions) - 1)], step)
        x, z = _slide(x, z, body.velocity, step)
    return x, z


def _reach(directions, seconds):
    """The box (min x, max x, min z, max z) the path stays in over `seconds`, with a margin."""
    track = [(0.0, 0.0), *haunt_track(round(seconds * FRAME_RATE), directions)]
    xs, zs = [p[0] for p in track], [p[1] for p in track]
    return min(xs) - FLOOR_MARGIN, max(xs) + FLOOR_MARGIN, min(zs) - FLOOR_MARGIN, max(zs) + FLOOR_MARGIN


def floor_box(bodies, directions, seconds):
    """The floor's centre (x, z) and size (x, z): under every body for the whole run."""
    starts = grid(bodies)
    x0, x1, z0, z1 = _reach(directions, seconds)
    left, right = x0 + min(p[0] for p in starts), x1 + max(p[0] for p in starts)
    near, far = z0 + min(p[1] for p in starts), z1 + max(p[1] for p in starts)
    return tuple(round(v, 3) for v in ((left + right) / 2, (near + far) / 2)), \
        tuple(round(v, 3) for v in (right - left, far - near))


# ---- haunt


def write_haunt(folder, bodies, directions, seconds):
    """A haunt scene of `bodies` steered capsules on a floor; returns its path."""
    (cx, cz), (sx, sz) = floor_box(bodies, directions, seconds)
    objects = [{"id": "floor", "position": [cx, 0, cz],
                "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [sx, 1, sz]}]}]
    for i, (x, z) in enumerate(grid(bodies)):
        objects.append({"id": f"b{i}", "position": [x, HEIGHT / 2, z], "components": [
            {"type": "RigidBody", "mass": 1, "freezeRotation": True},
            {"type": "CapsuleCollider", "radius": RADIUS, "height": HEIGHT},
            {"type": "Input.AxisToVector"},
            {"type": "Input.TouchToVector"},
            {"type": "Movement.CharacterMovement"}]})
    path = folder / f"bodies_{bodies}.json"
    _write_listing(path, '{"name": "Steering %d", "objects": [' % bodies, objects)
    return path


def write_haunt_input(folder, directions):
    events = [{"t": i * CHANGE_EVERY, "axis": {"Horizontal": x, "Vertical": z}} for i, (x, z) in enumerate(directions)]
    path = folder / "input.json"
    _write_listing(path, '{"events": [', events)
    return path


def _write_listing(path, opening, items):
    """JSON of one list, an item a line: quick to load and still readable."""
    path.write_text(opening + "\n" + ",\n".join(json.dumps(item) for item in items) + "\n]}\n")


# ---- Godot 3


def _transform(x, y, z, basis=(1, 0, 0, 0, 1, 0, 0, 0, 1)):
    return "Transform( %s )" % ", ".join(_num(v) for v in (*basis, x, y, z))


def _num(v):
    return repr(float(v)).removesuffix(".0") if float(v).is_integer() else repr(float(v))


# Godot 3's capsule lies along its local z and its height leaves out the end caps: turned a
# quarter about x, it stands as haunt's does.
_STANDING = (1, 0, 0, 0, 0, -1, 0, 1, 0)


def write_godot_scene(folder, bodies, directions, seconds, scripted):
    """A scene of `bodies` RigidBody capsules in character mode on a StaticBody floor, each with
    the steering script when `scripted`; returns its res:// path."""
    (cx, cz), (sx, sz) = floor_box(bodies, directions, seconds)
    resources = 2 if scripted else 1
    lines = [f"[gd_scene load_steps={resources + 4} format=2]", "",
             '[ext_resource path="res://main.gd" type="Script" id=1]']
    if scripted:
        lines.append('[ext_resource path="res://steer.gd" type="Script" id=2]')
    lines += ["", '[sub_resource type="CapsuleShape" id=1]', f"radius = {_num(RADIUS)}",
              f"height = {_num(HEIGHT - 2 * RADIUS)}", "",
              '[sub_resource type="BoxShape" id=2]', f"extents = Vector3( {_num(sx / 2)}, 0.5, {_num(sz / 2)} )", "",
              '[sub_resource type="PhysicsMaterial" id=3]', f"friction = {_num(FRICTION)}", "",
              '[node name="Main" type="Node"]', "script = ExtResource( 1 )", "",
              '[node name="Floor" type="StaticBody" parent="."]', f"transform = {_transform(cx, -0.5, cz)}",
              "physics_material_override = SubResource( 3 )", "",
              '[node name="Shape" type="CollisionShape" parent="Floor"]', "shape = SubResource( 2 )", ""]
    for i, (x, z) in enumerate(grid(bodies)):
        lines += [f'[node name="b{i}" type="RigidBody" parent="."]', f"transform = {_transform(x, HEIGHT / 2, z)}",
                  # Character mode: a dynamic body whose rotation is locked, like haunt's
                  # freezeRotation; awake for good, as haunt's bodies are.
                  "mode = 2", "physics_material_override = SubResource( 3 )", "can_sleep = false"]
        if scripted:
            lines.append("script = ExtResource( 2 )")
        lines += ["", f'[node name="Shape" type="CollisionShape" parent="b{i}"]',
                  f"transform = {_transform(0, 0, 0, _STANDING)}", "shape = SubResource( 1 )", ""]
    name = f"{'scripted' if scripted else 'plain'}_{bodies}.tscn"
    (folder / name).write_text("\n".join(lines))
    return "res://" + name


def write_godot_project(folder, bodies_list, directions, seconds):
    """The Godot project: this folder's godot/ files, the schedule and a scene per variant."""
    folder.mkdir(parents=True, exist_ok=True)
    for source in (HERE / "godot").iterdir():
        shutil.copy(source, folder / source.name)
    (folder / "schedule.json").write_text(json.dumps({"steps_per_change": STEPS_PER_CHANGE,
                                                      "directions": directions}) + "\n")
    scenes = {}
    for bodies in bodies_list:
        for scripted in (True, False):
            scenes[bodies, scripted] = write_godot_scene(folder, bodies, directions, seconds, scripted)
    return scenes


def write_all(out, haunt_bodies, godot_bodies, seconds):
    """Everything both engines run; returns (haunt scenes by N, haunt input, Godot project,
    Godot scenes by (N, scripted), directions)."""
    directions = schedule(seconds)
    (out / "haunt").mkdir(parents=True, exist_ok=True)
    haunt_scenes = {n: write_haunt(out / "haunt", n, directions, seconds) for n in haunt_bodies}
    haunt_input = write_haunt_input(out / "haunt", directions)
    godot_scenes = write_godot_project(out / "godot", godot_bodies, directions, seconds)
    return haunt_scenes, haunt_input, out / "godot", godot_scenes, directions


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out", type=Path, help="folder to write into")
    parser.add_argument("--bodies", type=int, action="append", help="bodies per scene (repeatable; default 1000)")
    parser.add_argument("--seconds", type=float, default=20.0, help="the longest run the floor must cover")
    args = parser.parse_args()
    bodies = args.bodies or [1000]
    if any(n < 1 for n in bodies) or not args.seconds > 0:
        parser.error("--bodies must be at least 1 and --seconds above 0")
    haunt_scenes, haunt_input, project, _, _ = write_all(args.out, bodies, bodies, args.seconds)
    for path in [*haunt_scenes.values(), haunt_input, project]:
        print(path)


if __name__ == "__main__":
    main()

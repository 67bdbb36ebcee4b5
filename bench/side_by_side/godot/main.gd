extends Node
# The scene's root: presses the input direction of each physics step, counts frames and
# quits after the number given on the command line (frames=N). Given positions=FILE, it
# writes every body's final position and the physics steps run, as JSON.
# The bodies read it in _integrate_forces, which runs inside the physics step, after every
# _physics_process of that step.

var frames_left := 0
var positions_file := ""
var steps := 0
var steps_per_change := 100
var directions := []


func _ready():
	for arg in OS.get_cmdline_args():
		if arg.begins_with("frames="):
			frames_left = int(arg.substr(7, arg.length()))
		elif arg.begins_with("positions="):
			positions_file = arg.substr(10, arg.length())
	if frames_left <= 0:
		printerr("main.gd: give frames=N (N > 0) after the scene")
		get_tree().quit(2)
		return
	var file := File.new()
	if file.open("res://schedule.json", File.READ) != OK:
		printerr("main.gd: cannot read res://schedule.json")
		get_tree().quit(3)
		return
	var schedule = parse_json(file.get_as_text())
	file.close()
	steps_per_change = int(schedule["steps_per_change"])
	directions = schedule["directions"]


func _physics_process(_delta):
	if directions.empty():
		return
	var d = directions[min(steps / steps_per_change, directions.size() - 1)]
	_press("right", "left", d[0])
	_press("up", "down", d[1])
	steps += 1


func _press(positive: String, negative: String, value: float):
	if value >= 0.0:
		Input.action_release(negative)
		Input.action_press(positive, value)
	else:
		Input.action_release(positive)
		Input.action_press(negative, -value)


func _process(_delta):
	frames_left -= 1
	if frames_left > 0:
		return
	if positions_file != "":
		_write_positions()
	get_tree().quit()
	set_process(false)
	set_physics_process(false)


func _write_positions():
	var out := []
	for child in get_children():
		if child is RigidBody:
			# The body's own state: the node shows it only from the next physics iteration.
			var p: Vector3 = PhysicsServer.body_get_direct_state(child.get_rid()).transform.origin
			out.append([p.x, p.y, p.z])
	var file := File.new()
	if file.open(positions_file, File.WRITE) != OK:
		printerr("main.gd: cannot write " + positions_file)
		return
	file.store_string(to_json({"steps": steps, "positions": out}))
	file.close()

extends RigidBody
# Steers the body from the input: turns toward it at a fixed rate and runs once it nearly
# faces that way, as haunt's CharacterMovement does, once per physics step. It changes the
# body's state where Godot lets a script do so every step: in _integrate_forces.

const TURN_RATE = 25.0  # radians per second
const SPEED = 6.8  # units per second
const MOVE_WITHIN = 0.2617994  # 15 degrees: a turn this small lets the body move


func _integrate_forces(state: PhysicsDirectBodyState):
	var wanted: Vector3 = Vector3(
		Input.get_action_strength("right") - Input.get_action_strength("left"),
		0.0,
		Input.get_action_strength("up") - Input.get_action_strength("down"))
	if wanted.length_squared() < 1e-10:
		state.linear_velocity = Vector3.ZERO
		return
	wanted = wanted.normalized()
	var facing: Vector3 = state.transform.basis.z
	var angle: float = facing.angle_to(wanted)
	var max_turn: float = state.step * TURN_RATE
	var turned: Vector3 = wanted
	if angle > max_turn:
		turned = facing.rotated(facing.cross(wanted).normalized(), max_turn)
	state.linear_velocity = turned * SPEED if min(angle, max_turn) < MOVE_WITHIN else Vector3.ZERO
	state.transform.basis = Basis(Vector3.UP, atan2(turned.x, turned.z))

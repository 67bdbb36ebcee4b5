#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

class btRigidBody;

namespace engine {

class Registry;
class PhysicsSystem;

enum class ForceMode {
  Force,           // newtons, held for the physics steps of the next frame
  Acceleration,    // like Force, but ignoring mass
  Impulse,         // newton-seconds, applied at once
  VelocityChange,  // metres per second, applied at once, ignoring mass
};

// Makes its object's solid colliders one moving body (colliders on child objects ride along
// without touching it). Mass 0 makes it an immovable body, which still counts as a body for
// triggers; a kinematic body is moved only by its transform, and pushes dynamic ones. The
// centre of mass is the object's origin. Removing the component at run time leaves the
// object's colliders behind as static ones.
class RigidBody final : public Component {
 public:
  static constexpr std::string_view kTypeName = "RigidBody";
  static void Bind(Registry& r);
  // The body that carries an object's colliders: its own, or else its nearest ancestor's.
  static RigidBody* Carrying(const Object& object);

  // Read and written in full: writing replaces the whole velocity, gravity's share included.
  Vec3 velocity() const;
  void SetVelocity(Vec3 velocity);
  // Radians per second about each world axis.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 velocity);

  float mass() const { return mass_; }
  void SetMass(float mass);
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  // Damping rates per second: velocity decays as e^(-drag · t).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  // A force is held for the frame's steps; a body outside the physics world (disabled, or on an
  // inactive object) takes it only if it enters the world in the same frame.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Drops the force held for this frame's steps: a body stopped now stays stopped.
  void ClearForces();

  void Validate() const override;
  // Enabled on an active object, and not being destroyed.
  bool TakesPart() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  // Whether the body is moved by the simulation (not kinematic, mass above zero).
  bool IsDynamic() const { return !isKinematic_ && mass_ > 0.f; }
  // Settings changed: the physics world (if any) applies them.
  void Changed();

  // Kept here while the body is outside the physics world, and handed to it on entry; and
  // while velocityPending_, what was set since the last step, handed to the body before the next.
  // Steering writes these and every step reads them, so they come first, beside body_.
  Vec3 velocity_{0.f};
  bool velocityPending_ = false;
  btRigidBody* body_ = nullptr;  // owned by the physics system while the body is in its world
  Vec3 angularVelocity_{0.f};

  float mass_ = 1.f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool freezeRotation_ = false;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  // Force held for the next frame's steps, and the frame that set it.
  Vec3 heldForce_{0.f};
  int64_t heldForceFrame_ = -1;
  bool forceListed_ = false;  // among the physics system's bodies holding a force

  bool active_ = false;  // between OnEnable and OnDisable
};

}  // namespace engine

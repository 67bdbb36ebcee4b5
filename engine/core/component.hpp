#pragma once
#include <string_view>

#include "engine/core/ref.hpp"

namespace engine {

class Object;
class Transform;
class World;
class Collider;

// Base of everything attached to a scene object. Each concrete class declares
//   static constexpr std::string_view kTypeName = "Namespace.ClassName";
// which names it in scene files, the trace and state dumps.
class Component : public Handle {
 public:
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  Transform& transform() const { return *transform_; }
  World& world() const;
  std::string_view TypeName() const { return typeName_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyPending_; }
  // Whether its class overrides a trigger message: triggers send them only to those that do.
  bool HearsTriggerMessages() const { return hearsTriggers_; }

  template <class T>
  T* GetComponent() const;

  // Called by scene loaders once the file's fields are applied; throws engine::FieldError
  // ("height: must be at least twice the radius") for values that are each valid alone
  // but wrong together.
  virtual void Validate() const {}

  // Frame and lifecycle hooks, called by the World (see DESIGN.md, "Lifecycle and the frame").
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics messages, sent to the components of a trigger collider's own object.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  // One of this object's particle emitters hit `hit`.
  virtual void OnParticleCollision(Object& /*hit*/) {}
  // A pointer went down on this UI object.
  virtual void OnPointerDown() {}

 private:
  friend class Object;
  friend class World;
  Object* object_ = nullptr;
  Transform* transform_ = nullptr;  // its object's, kept here: steering code asks for it every frame
  std::string_view typeName_;
  bool enabled_ = true;
  bool awake_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not since
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyPending_ = false;
  // Whether its class overrides Update / LateUpdate / a trigger message: the frame's passes and
  // the triggers visit only those that do.
  bool hasUpdate_ = true;
  bool hasLateUpdate_ = true;
  bool hearsTriggers_ = true;
};

}  // namespace engine

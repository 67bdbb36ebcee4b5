#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/prefetch.hpp"

namespace engine {

// Which frame hooks and trigger messages a component class overrides (itself or a base between
// it and Component).
struct FrameHooks {
  bool update;
  bool lateUpdate;
  bool triggerMessages;
};
template <class T>
constexpr FrameHooks FrameHooksOf() {
  using TriggerMessage = void (Component::*)(Collider&);
  return {!std::is_same_v<decltype(&T::Update), void (Component::*)()>,
          !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>,
          !std::is_same_v<decltype(&T::OnTriggerEnter), TriggerMessage> ||
              !std::is_same_v<decltype(&T::OnTriggerStay), TriggerMessage> ||
              !std::is_same_v<decltype(&T::OnTriggerExit), TriggerMessage>};
}

// Position, rotation and scale relative to the parent; every object has exactly one,
// as its first component.
// What the physics step and steering code read and write of thousands a step (position,
// rotation, parent, change count, children) comes first, on as few cache lines as it fits, and
// the calls they make of a transform without a parent are inline.
class Transform final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Transform";

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touched();
  }
  void SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    Touched();
  }
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }

  Vec3 position() const { return parent_ ? ParentedPosition() : localPosition_; }
  Quat rotation() const { return parent_ ? ParentedRotation() : localRotation_; }
  Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  Vec3 lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }
  void SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }
  void SetRotation(Quat q) { SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }
  // SetRotation of a quaternion already of unit length (LookRotation's are), which then needs
  // no normalising: for code that turns many bodies a frame.
  void SetUnitRotation(Quat q);
  void SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * kWorldForward; }
  Vec3 right() const { return rotation() * kWorldRight; }
  Vec3 up() const { return rotation() * kWorldUp; }

  Mat4 localToWorld() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  // Rotates about an axis given in this transform's own space.
  void RotateLocal(Vec3 axis, float degrees);
  void LookAt(Vec3 point, Vec3 up = kWorldUp);

  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  // Keeps the world pose by default, as scene editors do.
  void SetParent(Transform* parent, bool keepWorldPose = true);

  // Bumped on every change made through this transform or an ancestor's move;
  // lets physics tell code-driven teleports from its own write-backs.
  uint64_t changeCount() const { return changeCount_; }

  // Asks for what reading or setting the pose reads, ahead of a loop's turn: the fields after the
  // component's header, which such a loop does not read.
  void PrefetchPose() const { PrefetchFields(localRotation_, children_); }

 private:
  friend class World;
  void Touched() {
    ++changeCount_;
    if (!children_.empty()) TouchChildren();
  }
  void TouchChildren();
  Vec3 ParentedPosition() const;
  Quat ParentedRotation() const;
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localPosition_{0.f};
  Transform* parent_ = nullptr;
  uint64_t changeCount_ = 0;
  std::vector<Transform*> children_;
  Vec3 localScale_{1.f};
};

class Object final : public Handle {
 public:
  Object(World& world, std::string name, std::string id);
  ~Object();

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Scene-file id, or name#N for objects made at run time; names objects in the trace.
  const std::string& id() const { return id_; }

  const std::string& tag() const { return tag_; }
  void SetTag(std::string_view tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() const { return *transform_; }
  Object* parent() const;
  bool IsDestroyed() const { return destroyPending_; }
  // Built and awake (not still under construction by a loader).
  bool IsLive() const { return live_; }
  // Whether changes to this object belong in the trace (loaders' set-up does not).
  bool Traced() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& c = *owned;
    Attach(std::move(owned), T::kTypeName, FrameHooksOf<T>());
    return c;
  }
  // First component of type T (or derived from it), or null. A component whose destroy
  // is pending is still found until the end of the frame.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // The scene data this object was built from (null for objects made in code); clones are
  // rebuilt from it.
  const std::shared_ptr<const nlohmann::ordered_json>& source() const { return source_; }
  void SetSource(std::shared_ptr<const nlohmann::ordered_json> source) { source_ = std::move(source); }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  void Attach(std::unique_ptr<Component> c, std::string_view typeName, FrameHooks hooks);
  void RefreshActiveInHierarchy();

  World* world_;
  std::string name_;
  std::string id_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool live_ = false;  // false while a loader is still building it: no lifecycle calls yet
  bool destroyPending_ = false;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<const nlohmann::ordered_json> source_;
};

// Inline: the frame's update passes ask it of every component.
inline bool Component::IsActiveAndEnabled() const { return enabled_ && object_->live_ && object_->activeInHierarchy_; }

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

template <class T>
T* Object::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children())
    if (auto* t = child->object().GetComponentInChildren<T>()) return t;
  return nullptr;
}

}  // namespace engine

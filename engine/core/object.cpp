/*
 * Keeps an object's transform links, active state and components in step with its World. A change
 * of parent or of the object's own active flag ends in RefreshActiveInHierarchy, which tells the
 * World and then walks down the children. Components enter through Attach, the object's own
 * Transform first. Trace entries are written only while the object is live and tracing is on.
 */
#include "engine/core/object.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"

namespace engine {

// ---- Component

World& Component::world() const { return object_->world(); }

// Setting the current value again does nothing. The flag changes before the World is told, so
// hooks run from there already see the new value.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  World& w = world();
  if (object_->Traced())
    w.trace().Emit("enabled", object_->id(), {{"component", std::string(typeName_)}, {"value", enabled}});
  if (enabled)
    w.OnEnabled(*this);
  else
    w.OnDisabled(*this);
}

// ---- Transform

void Transform::TouchChildren() {
  for (Transform* child : children_) child->Touched();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touched();
}

// Applies scale first, then rotation, then translation, and then the parent's matrix, recursing up
// to the root. The product is rebuilt on every call.
Mat4 Transform::localToWorld() const {
  Mat4 local =
      glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.f), localScale_);
  return parent_ ? parent_->localToWorld() * local : local;
}

// This and ParentedRotation dereference the parent unchecked, so they are only for transforms that
// have one.
Vec3 Transform::ParentedPosition() const { return parent_->TransformPoint(localPosition_); }
Quat Transform::ParentedRotation() const { return parent_->rotation() * localRotation_; }

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1.f)); }
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.f));
}

// Without a parent q is stored as given, so the caller must pass a unit quaternion.
void Transform::SetUnitRotation(Quat q) {
  if (parent_) return SetRotation(q);  // the product with the parent's inverse is normalised
  localRotation_ = q;
  Touched();
}
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::RotateLocal(Vec3 axis, float degrees) { SetLocalRotation(localRotation_ * AngleAxis(degrees, axis)); }

void Transform::LookAt(Vec3 point, Vec3 up) { SetRotation(LookRotation(point - position(), up)); }

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_ || parent == this) return;
  // The world pose has to be read before the links change, as it depends on the old parent.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // Otherwise the local values stay as they are and the object's world pose follows the new
  // parent.
  if (keepWorldPose) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRot) : worldRot;
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
    // World scale 2 under a parent scale of 4 becomes 0.5, and under -4 becomes -0.5. The floor of
    // 1e-6 prevents division by zero, and the 1e-12 nudge keeps the sign of a zero scale from
    // being 0.
    localScale_ = worldScale / glm::max(glm::abs(ps), Vec3(1e-6f)) * glm::sign(ps + Vec3(1e-12f));
  }
  Touched();
  Object& self = object();
  if (self.Traced())
    self.world().trace().Emit("parent", self.id(),
                              {{"value", parent_ ? Trace::Json(parent_->object().id()) : Trace::Json(nullptr)}});
  // The new parent may differ in active state from the old one.
  self.RefreshActiveInHierarchy();
}

// ---- Object

Object::Object(World& world, std::string name, std::string id)
    : world_(&world), name_(std::move(name)), id_(std::move(id)) {
  world.slots().Issue(*this);
  auto t = std::make_unique<Transform>();
  // Set before Attach, which copies transform_ into the component, here the Transform itself.
  transform_ = t.get();
  Attach(std::move(t), Transform::kTypeName, FrameHooksOf<Transform>());
}

Object::~Object() = default;

bool Object::Traced() const { return live_ && world_->trace().enabled(); }

Object* Object::parent() const { return transform_->parent() ? &transform_->parent()->object() : nullptr; }

void Object::SetTag(std::string_view tag) {
  if (tag_ == tag) return;
  tag_ = tag;
  if (Traced()) world_->trace().Emit("tag", id_, {{"value", tag_}});
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (Traced()) world_->trace().Emit("active", id_, {{"value", active}});
  RefreshActiveInHierarchy();
}

// An object is active in the hierarchy when its own flag is set and its parent is active there
// too. The walk stops where the result is unchanged, since children depend on nothing else above
// them: a child switched off itself stays off when its parent is reactivated.
void Object::RefreshActiveInHierarchy() {
  Object* p = parent();
  bool now = activeSelf_ && (p == nullptr || p->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  // Stored before the callbacks and the children, which both read it.
  activeInHierarchy_ = now;
  if (live_) {
    if (now)
      world_->OnActivated(*this);
    else
      world_->OnDeactivated(*this);
  }
  // Copy: a callback may reparent a child while we walk them.
  std::vector<Transform*> children = transform_->children();
  for (Transform* child : children) child->object().RefreshActiveInHierarchy();
}

// Takes ownership. The back-pointers, type name and hook flags are filled in before the World
// receives the component.
void Object::Attach(std::unique_ptr<Component> c, std::string_view typeName, FrameHooks hooks) {
  Component& ref = *c;
  ref.object_ = this;
  ref.transform_ = transform_;
  ref.typeName_ = typeName;
  ref.hasUpdate_ = hooks.update;
  ref.hasLateUpdate_ = hooks.lateUpdate;
  ref.hearsTriggers_ = hooks.triggerMessages;
  world_->slots().Issue(ref);
  components_.push_back(std::move(c));
  world_->Register(ref);
  // On an object that is not yet live or is inactive, enabling is not reported here.
  if (live_ && activeInHierarchy_) world_->OnEnabled(ref);
}

}  // namespace engine

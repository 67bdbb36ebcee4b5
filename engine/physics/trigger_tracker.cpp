#include "engine/physics/trigger_tracker.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision_user_data.hpp"
#include "engine/physics/overlap.hpp"

namespace engine {

namespace {

// Room reserved up front so that steps do not grow the overlap lists one by one.
constexpr size_t kTypicalOverlaps = 16;

// Colliders overlapping one trigger, for pairs where either side moves. Each collider is met
// once: it has its own collision object, or is one child of its body's shape.
struct TriggerOverlaps final : btDbvt::ICollide {
  TriggerOverlaps(const Object& owner, const btCollisionObject& triggerObject, std::vector<Collider*>& found)
      : self(owner),
        trigger(triggerObject),
        triggerVolume(VolumeOf(*triggerObject.getCollisionShape(), triggerObject.getWorldTransform())),
        triggerMoves(triggerObject.getUserIndex() == kMovingObject),
        touching(found) {}

  void Process(const btDbvtNode* leaf) override {
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    const auto& other = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (&other == &trigger || SameBody(trigger, other)) return;
    if (!triggerMoves && other.getUserIndex() != kMovingObject) return;
    const btCollisionShape& shape = *other.getCollisionShape();
    if (!shape.isCompound()) return Test(shape, other.getWorldTransform());
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
      Test(*compound.getChildShape(i), other.getWorldTransform() * compound.getChildTransform(i));
  }

  void Test(const btCollisionShape& shape, const btTransform& pose) {
    Collider* c = ColliderOfShape(&shape);
    if (!c || !VolumesOverlap(triggerVolume, VolumeOf(shape, pose))) return;
    // An object's trigger ignores its own colliders.
    if (&c->object() != &self && c->TakesPart()) touching.push_back(c);
  }

  const Object& self;
  const btCollisionObject& trigger;
  Volume triggerVolume;
  bool triggerMoves;
  std::vector<Collider*>& touching;
};

}  // namespace

struct TriggerTracker::State {
  struct Overlap {
    Ref<Collider> collider;
    uint64_t serial;
    uint32_t enableCount;
  };
  Ref<Collider> collider;
  uint64_t serial;
  btCollisionObject* object = nullptr;  // null once the trigger has left the world
  std::vector<Overlap> inside;          // by serial
  std::vector<Overlap> next;            // this step's, swapped in
};

struct TriggerTracker::Event {
  enum class Kind { Enter, Stay, Exit };
  Kind kind;
  Ref<Collider> trigger;
  Ref<Collider> other;
};

TriggerTracker::TriggerTracker() = default;
TriggerTracker::~TriggerTracker() = default;

// ---- the triggers in the world

TriggerTracker::State* TriggerTracker::Find(uint64_t serial) {
  auto it = std::lower_bound(states_.begin(), states_.end(), serial,
                             [](const auto& state, uint64_t s) { return state->serial < s; });
  return it != states_.end() && (*it)->serial == serial ? it->get() : nullptr;
}

void TriggerTracker::Link(Collider& trigger, btCollisionObject& object) {
  State* state = Find(trigger.serial());
  if (!state) {
    auto it = std::lower_bound(states_.begin(), states_.end(), trigger.serial(),
                               [](const auto& s, uint64_t serial) { return s->serial < serial; });
    auto fresh = std::make_unique<State>();
    fresh->collider = &trigger;
    fresh->serial = trigger.serial();
    fresh->inside.reserve(kTypicalOverlaps);
    fresh->next.reserve(kTypicalOverlaps);
    state = states_.insert(it, std::move(fresh))->get();
    // Room for every trigger's typical overlaps to enter and leave in one step.
    events_.reserve(2 * kTypicalOverlaps * states_.size());
  }
  state->object = &object;
}

void TriggerTracker::Unlink(const Collider& trigger) {
  if (State* state = Find(trigger.serial())) state->object = nullptr;
}

void TriggerTracker::DropUnlinked() {
  std::erase_if(states_, [](const auto& state) { return state->object == nullptr; });
}

void TriggerTracker::Clear() { states_.clear(); }

// ---- one step

void TriggerTracker::Update(btDbvtBroadphase& broadphase) {
  events_.clear();
  // No trigger touches more colliders than the broadphase holds (give or take compound
  // children), so a trigger meeting more of them than any before does not grow the list mid-step.
  const auto leaves = size_t(broadphase.m_sets[0].m_leaves + broadphase.m_sets[1].m_leaves);
  if (touching_.capacity() < leaves) touching_.reserve(2 * leaves);
  for (auto& state : states_) Update(*state, broadphase);
}

void TriggerTracker::Update(State& state, btDbvtBroadphase& broadphase) {
  Collider* trigger = state.collider.Get();
  if (!trigger || !trigger->TakesPart()) return;  // leaving at the end of the frame: no more news
  touching_.clear();
  TriggerOverlaps overlaps(trigger->object(), *state.object, touching_);
  btVector3 aabbMin, aabbMax;
  state.object->getCollisionShape()->getAabb(state.object->getWorldTransform(), aabbMin, aabbMax);
  // The broadphase's own trees, walked with a kept stack (its aabbTest allocates one per call).
  btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (btDbvt& tree : broadphase.m_sets) tree.collideTVNoStackAlloc(tree.m_root, bounds, nodes_, overlaps);
  std::sort(touching_.begin(), touching_.end(), [](Collider* a, Collider* b) { return a->serial() < b->serial(); });

  // Merge the last step's overlaps with this step's, both by serial.
  state.next.clear();
  auto record = [&](Event::Kind kind, Collider* other) { events_.push_back({kind, trigger, other}); };
  size_t i = 0, j = 0;
  while (i < state.inside.size() || j < touching_.size()) {
    bool leftOnly =
        j == touching_.size() || (i < state.inside.size() && state.inside[i].serial < touching_[j]->serial());
    if (leftOnly) {
      // Gone: an exit, unless it was disabled, deactivated or destroyed meanwhile.
      const auto& old = state.inside[i++];
      Collider* other = old.collider.Get();
      if (other && other->TakesPart() && other->enableCount_ == old.enableCount) record(Event::Kind::Exit, other);
      continue;
    }
    Collider* other = touching_[j++];
    bool stayed = i < state.inside.size() && state.inside[i].serial == other->serial();
    if (stayed) stayed = state.inside[i++].enableCount == other->enableCount_;
    record(stayed ? Event::Kind::Stay : Event::Kind::Enter, other);
    state.next.push_back({other, other->serial(), other->enableCount_});
  }
  std::swap(state.inside, state.next);
}

void TriggerTracker::Deliver(World& world) {
  world.time().deltaTime = Time::kFixedDeltaTime;
  for (const Event& event : events_) Deliver(event);
}

void TriggerTracker::Deliver(const Event& event) {
  // Receivers may destroy, disable or deactivate anything: both sides are checked before each call.
  for (size_t i = 0;; ++i) {
    Collider* trigger = event.trigger.Get();
    Collider* other = event.other.Get();
    if (!trigger || !other || !trigger->TakesPart() || !other->TakesPart()) return;
    const auto& receivers = trigger->object().components();
    if (i >= receivers.size()) return;
    Component& c = *receivers[i];
    if (!c.IsActiveAndEnabled()) continue;
    switch (event.kind) {
      case Event::Kind::Enter:
        c.OnTriggerEnter(*other);
        break;
      case Event::Kind::Stay:
        c.OnTriggerStay(*other);
        break;
      case Event::Kind::Exit:
        c.OnTriggerExit(*other);
        break;
    }
  }
}

}  // namespace engine

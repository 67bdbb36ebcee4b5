#include "engine/physics/trigger_tracker.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision_user_data.hpp"
#include "engine/physics/overlap.hpp"
#include "engine/physics/worker_pool.hpp"

namespace engine {

namespace {

// Room reserved up front so that steps do not grow the overlap lists one by one.
constexpr size_t kTypicalOverlaps = 16;
// Triggers a thread claims at a time: each is a walk of the broadphase's trees.
constexpr int kTriggersPerChunk = 4;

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

struct TriggerTracker::Event {
  enum class Kind { Enter, Stay, Exit };
  Kind kind;
  Ref<Collider> trigger;
  Ref<Collider> other;
};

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
  std::vector<Event> events;            // this step's news, in the order it is delivered
};

TriggerTracker::TriggerTracker(WorkerPool& pool) : pool_(pool), scratch_(size_t(pool.threads())) {
  // As deep as Bullet's own walks reserve, before any step needs it.
  for (Scratch& scratch : scratch_) scratch.nodes.reserve(btDbvt::SIMPLE_STACKSIZE);
}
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
    fresh->events.reserve(2 * kTypicalOverlaps);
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
  // No trigger touches more colliders than the broadphase holds (give or take compound
  // children), so a trigger meeting more of them than any before does not grow the list mid-step.
  const auto leaves = size_t(broadphase.m_sets[0].m_leaves + broadphase.m_sets[1].m_leaves);
  for (Scratch& scratch : scratch_)
    if (scratch.touching.capacity() < leaves) scratch.touching.reserve(2 * leaves);
  // The trees, colliders and objects are only read here; each trigger writes its own state.
  pool_.ParallelFor(int(states_.size()), kTriggersPerChunk, [&](int begin, int end, int slot) {
    for (int i = begin; i < end; ++i) Update(*states_[size_t(i)], broadphase, scratch_[size_t(slot)]);
  });
  events_.clear();
  for (const auto& state : states_) events_.insert(events_.end(), state->events.begin(), state->events.end());
}

void TriggerTracker::Update(State& state, btDbvtBroadphase& broadphase, Scratch& scratch) {
  state.events.clear();
  Collider* trigger = state.collider.Get();
  if (!trigger || !trigger->TakesPart()) return;  // leaving at the end of the frame: no more news
  std::vector<Collider*>& touching = scratch.touching;
  touching.clear();
  TriggerOverlaps overlaps(trigger->object(), *state.object, touching);
  btVector3 aabbMin, aabbMax;
  state.object->getCollisionShape()->getAabb(state.object->getWorldTransform(), aabbMin, aabbMax);
  // The broadphase's own trees, walked with a kept stack (its aabbTest allocates one per call).
  btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (btDbvt& tree : broadphase.m_sets) tree.collideTVNoStackAlloc(tree.m_root, bounds, scratch.nodes, overlaps);
  std::sort(touching.begin(), touching.end(), [](Collider* a, Collider* b) { return a->serial() < b->serial(); });

  // Merge the last step's overlaps with this step's, both by serial.
  state.next.clear();
  auto record = [&](Event::Kind kind, Collider* other) { state.events.push_back({kind, trigger, other}); };
  size_t i = 0, j = 0;
  while (i < state.inside.size() || j < touching.size()) {
    bool leftOnly = j == touching.size() || (i < state.inside.size() && state.inside[i].serial < touching[j]->serial());
    if (leftOnly) {
      // Gone: an exit, unless it was disabled, deactivated or destroyed meanwhile.
      const auto& old = state.inside[i++];
      Collider* other = old.collider.Get();
      if (other && other->TakesPart() && other->enableCount_ == old.enableCount) record(Event::Kind::Exit, other);
      continue;
    }
    Collider* other = touching[j++];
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

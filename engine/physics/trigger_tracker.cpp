#include "engine/physics/trigger_tracker.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <functional>

#include "engine/core/prefetch.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision_user_data.hpp"
#include "engine/physics/overlap.hpp"
#include "engine/physics/worker_pool.hpp"

namespace engine {

namespace {

// Room reserved up front so that steps do not grow the overlap lists one by one.
constexpr size_t kTypicalOverlaps = 16;
// Triggers a thread claims at a time.
constexpr int kTriggersPerChunk = 4;
// With fewer candidates than this in all, the tests run on the stepping thread: it has just moved
// the bodies and their boxes, and a few hundred tests take less time there than other cores take
// to fetch those. A level's zones have a few candidates each; the physics benchmark's 40 zones,
// about 150 in all, step faster there on two and four threads than shared out.
constexpr size_t kMinSharedCandidates = 256;

const btDbvtVolume& BoxOf(const btBroadphaseProxy* proxy) {
  return static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
}

// A candidate is a chain of loads (its proxy, then the proxy's tree leaf and collision object),
// each a few triggers ahead of its turn, link by link: a trigger's few candidates take less time
// than memory takes to come.
constexpr size_t kTriggersAhead = 4;

void PrefetchProxies(const std::vector<const btBroadphaseProxy*>& candidates) {
  for (const btBroadphaseProxy* proxy : candidates) Prefetch(proxy);
}

void PrefetchLeavesAndObjects(const std::vector<const btBroadphaseProxy*>& candidates) {
  for (const btBroadphaseProxy* proxy : candidates) {
    Prefetch(static_cast<const btDbvtProxy*>(proxy)->leaf);
    PrefetchWhole(&ObjectOf(*proxy));  // its pose and, lines on, its shape
  }
}

// Colliders overlapping one trigger. Each collider is met once: it has its own collision
// object, or is one child of its body's shape.
struct TriggerOverlaps {
  TriggerOverlaps(const Object& owner, const btCollisionObject& triggerObject, std::vector<Collider*>& found)
      : self(owner),
        triggerVolume(VolumeOf(*triggerObject.getCollisionShape(), triggerObject.getWorldTransform())),
        touching(found) {}

  void Process(const btCollisionObject& other) {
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
  Volume triggerVolume;
  std::vector<Collider*>& touching;
};

}  // namespace

// The broadphase's pair cache, but for pairs with a trigger in them: those go to the tracker.
// The broadphase offers a pair whenever it searches a new or changed box, and lets go of a
// proxy's pairs only as it destroys the proxy.
class TriggerTracker::PairCache final : public btHashedOverlappingPairCache {
 public:
  explicit PairCache(TriggerTracker& tracker) : tracker_(tracker) {}

  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
    if (((a->m_collisionFilterGroup | b->m_collisionFilterGroup) & kTriggerGroup) == 0)
      return btHashedOverlappingPairCache::addOverlappingPair(a, b);
    if (a->m_collisionFilterGroup & kTriggerGroup) tracker_.Meet(*a, *b);
    if (b->m_collisionFilterGroup & kTriggerGroup) tracker_.Meet(*b, *a);
    return nullptr;
  }

  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    tracker_.Forget(*proxy);
    btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
  }

 private:
  TriggerTracker& tracker_;
};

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
  // Proxies whose broadphase boxes overlap the trigger's, for pairs where either side moves.
  std::vector<const btBroadphaseProxy*> candidates;
  std::vector<Overlap> inside;  // by serial
  std::vector<Overlap> next;    // this step's, swapped in
  std::vector<Event> events;    // this step's news, in the order it is delivered
};

TriggerTracker::TriggerTracker(WorkerPool& pool)
    : pool_(pool), pairCache_(std::make_unique<PairCache>(*this)), touching_(size_t(pool.threads())) {
  for (auto& touching : touching_) touching.reserve(kTypicalOverlaps);
}
TriggerTracker::~TriggerTracker() = default;

btOverlappingPairCache& TriggerTracker::pairCache() { return *pairCache_; }

// ---- the triggers in the world

// States by their collision object, in pointer order: only ever used to find a trigger's state
// again, never to order news.
struct TriggerTracker::ByObject {
  static const btCollisionObject* Key(const State* state) { return state->object; }
  static const btCollisionObject* Key(const btCollisionObject* object) { return object; }
  bool operator()(const auto* a, const auto* b) const { return std::less<>()(Key(a), Key(b)); }
};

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
    fresh->candidates.reserve(kTypicalOverlaps);
    fresh->inside.reserve(kTypicalOverlaps);
    fresh->next.reserve(kTypicalOverlaps);
    fresh->events.reserve(2 * kTypicalOverlaps);
    state = states_.insert(it, std::move(fresh))->get();
    // Room for every trigger's typical overlaps to enter and leave in one step.
    events_.reserve(2 * kTypicalOverlaps * states_.size());
  }
  if (state->object) Unlink(trigger);
  state->object = &object;
  byObject_.insert(std::upper_bound(byObject_.begin(), byObject_.end(), state, ByObject()), state);
}

void TriggerTracker::Unlink(const Collider& trigger) {
  State* state = Find(trigger.serial());
  if (!state || !state->object) return;
  auto [first, last] = std::equal_range(byObject_.begin(), byObject_.end(), state, ByObject());
  byObject_.erase(std::find(first, last, state));
  state->object = nullptr;
  state->candidates.clear();
}

void TriggerTracker::DropUnlinked() {
  std::erase_if(states_, [](const auto& state) { return state->object == nullptr; });
}

void TriggerTracker::Clear() {
  states_.clear();
  byObject_.clear();
}

TriggerTracker::State* TriggerTracker::FindByObject(const btCollisionObject* object) {
  auto it = std::lower_bound(byObject_.begin(), byObject_.end(), object, ByObject());
  return it != byObject_.end() && (*it)->object == object ? *it : nullptr;
}

// ---- what the broadphase tells

void TriggerTracker::Meet(const btBroadphaseProxy& trigger, const btBroadphaseProxy& other) {
  State* state = FindByObject(&ObjectOf(trigger));
  if (!state) return;
  const btCollisionObject& self = *state->object;
  const btCollisionObject& object = ObjectOf(other);
  if (&object == &self || SameBody(self, object)) return;
  if (self.getUserIndex() != kMovingObject && object.getUserIndex() != kMovingObject) return;
  auto& candidates = state->candidates;
  if (std::find(candidates.begin(), candidates.end(), &other) == candidates.end()) candidates.push_back(&other);
}

void TriggerTracker::Forget(const btBroadphaseProxy& proxy) {
  if (State* state = FindByObject(&ObjectOf(proxy))) state->candidates.clear();
  for (State* state : byObject_) std::erase(state->candidates, &proxy);
}

// ---- one step

void TriggerTracker::Update() {
  // No trigger touches more colliders than it has candidates (give or take compound children),
  // so a trigger meeting more of them than any before does not grow the list mid-step.
  size_t most = 0, all = 0;
  for (const State* state : byObject_) {
    most = std::max(most, state->candidates.size());
    all += state->candidates.size();
  }
  for (auto& touching : touching_)
    if (touching.capacity() < most) touching.reserve(2 * most);
  int grain = all < kMinSharedCandidates ? int(states_.size()) : kTriggersPerChunk;  // one chunk runs here
  // The proxies, colliders and objects are only read here; each trigger writes its own state, and
  // a thread asks ahead only for the candidates of its own run of triggers.
  pool_.ParallelFor(int(states_.size()), grain, [&](int begin, int end, int slot) {
    const std::unique_ptr<State>* run = states_.data() + begin;
    VisitPrefetching<kTriggersAhead>(
        size_t(end - begin), [&](size_t i) { PrefetchProxies(run[i]->candidates); },
        [&](size_t i) { PrefetchLeavesAndObjects(run[i]->candidates); },
        [&](size_t i) { Update(*run[i], touching_[size_t(slot)]); });
  });
  events_.clear();
  for (const auto& state : states_) events_.insert(events_.end(), state->events.begin(), state->events.end());
}

void TriggerTracker::Update(State& state, std::vector<Collider*>& touching) {
  state.events.clear();
  Collider* trigger = state.collider.Get();
  if (!trigger || !trigger->TakesPart()) return;  // leaving at the end of the frame: no more news
  touching.clear();
  TriggerOverlaps overlaps(trigger->object(), *state.object, touching);
  const btDbvtVolume& box = BoxOf(state.object->getBroadphaseHandle());
  auto& candidates = state.candidates;
  for (size_t i = 0; i < candidates.size();) {
    if (!Intersect(BoxOf(candidates[i]), box)) {
      candidates[i] = candidates.back();  // the broadphase meets them again when the boxes do
      candidates.pop_back();
      continue;
    }
    overlaps.Process(ObjectOf(*candidates[i++]));
  }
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
  // Receivers may destroy, disable or deactivate anything: both sides are checked again after each call.
  Collider* trigger = nullptr;
  Collider* other = nullptr;
  auto bothTakePart = [&] {
    trigger = event.trigger.Get();
    other = event.other.Get();
    return trigger && other && trigger->TakesPart() && other->TakesPart();
  };
  if (!bothTakePart()) return;
  for (size_t i = 0; i < trigger->object().components().size(); ++i) {
    Component& c = *trigger->object().components()[i];
    if (!c.HearsTriggerMessages() || !c.IsActiveAndEnabled()) continue;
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
    if (!bothTakePart()) return;
  }
}

}  // namespace engine

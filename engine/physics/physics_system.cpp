#include "engine/physics/physics_system.hpp"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/prefetch.hpp"
#include "engine/physics/body_store.hpp"
#include "engine/physics/bullet_math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision_user_data.hpp"
#include "engine/physics/parallel_dispatcher.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/threaded_world.hpp"
#include "engine/physics/trigger_tracker.hpp"
#include "engine/physics/worker_pool.hpp"

namespace engine {

namespace {

// Static objects pair with anything but each other. Triggers sit in the broadphase under their
// own group (kTriggerGroup) with an empty mask: Bullet keeps no pairs for them and rays do not
// see them; the trigger tracker hears of what their boxes meet from the broadphase's pair cache.
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kStaticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
// Fixed steps are due a hair early, so that float frame times do not lose a step to rounding.
constexpr double kStepTolerance = 1e-6;
constexpr float kMaxRayLength = 1e5f;
// Bodies pushed at once (a fan's, a conveyor's): the list grows past this only on a busier frame.
constexpr size_t kTypicalForcedBodies = 32;
// Entries a thread claims at a time in the loops over them that are shared out.
constexpr int kEntriesPerChunk = 128;
// Fewer entries than this are looked through on the stepping thread: a level's few hundred take
// microseconds there, and more when other cores fetch their memory from the one that wrote it.
constexpr int kMinSharedEntries = 512;

btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

// The volume's offset from its object's origin, in the object's rotated (unscaled) frame.
btTransform OffsetOf(const Collider& c) {
  return btTransform(btQuaternion::getIdentity(), ToBt(c.center() * c.transform().lossyScale()));
}

// The collider a query hit: the object's shape, or for a body of several colliders its child.
Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
  const btCollisionShape* shape = object->getCollisionShape();
  if (shape->isCompound() && childIndex >= 0)
    shape = static_cast<const btCompoundShape*>(shape)->getChildShape(childIndex);
  return ColliderOfShape(shape);
}

float DampingFor(float drag) { return 1.f - std::exp(-drag); }

// Bullet's group and mask test, and no pairs between a body and the colliders riding on it.
struct OwnBodyFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    bool collides = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                    (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
    return collides && !SameBody(ObjectOf(*a), ObjectOf(*b));
  }
};

// The nearest solid collider that does not contain the ray's start.
struct NearestSolidHit final : btCollisionWorld::RayResultCallback {
  explicit NearestSolidHit(Vec3 rayOrigin) : origin(rayOrigin) {}

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ColliderOf(r.m_collisionObject, child);
    if (!c || c->isTrigger() || !c->TakesPart() || c->ContainsPoint(origin)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

  Vec3 origin;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};
};

}  // namespace

struct PhysicsSystem::Part {
  Collider* collider;  // valid while the part exists: a collider leaving the world rebuilds its object
  std::unique_ptr<btCollisionShape> shape;
  btTransform offset;
  bool trigger = false;
  bool rider = false;  // solid, on a child of a body's object
  // Its own collision object (a trigger, or a solid collider without a body); null for a
  // solid collider that is part of its object's body.
  std::unique_ptr<btCollisionObject> object;
};

// What every step reads of an entry comes first.
struct PhysicsSystem::ObjectEntry {
  Transform* transform;            // the object's
  RigidBody* rigidBody = nullptr;  // its own
  BodyStore::Owned body;
  uint64_t syncedChange = 0;
  Vec3 builtScale{1.f};
  bool ownObjects = false;  // some part has its own collision object, moved with the object
  // The body's settings the write-back needs, kept here so that it reads nothing of the RigidBody.
  bool dynamic = false;
  bool rotationFrozen = false;
  Object* object;                // valid while the entry exists: the object's components rebuild it as they leave
  RigidBody* carrier = nullptr;  // its own or an ancestor's, when built
  std::vector<Part> parts;
  std::unique_ptr<btCollisionShape> bodyShape;  // when the body is not just one part's shape

  // Its body writes back, or is re-posed, without reading a pose another body may be writing or
  // moving anything in the broadphase: such entries are shared out over the threads.
  bool MovesOnlyItself() const { return !ownObjects && transform->parent() == nullptr; }

  // What each per-step loop reads beyond the entry: the sync, the transform's change count and the
  // velocity set on the RigidBody, handed to the body's; the write-back, a dynamic body's pose,
  // set on the transform.
  void PrefetchForSync() const {
    transform->PrefetchPose();
    if (!rigidBody) return;
    PrefetchFields(rigidBody->velocity_, rigidBody->body_);
    if (body) Prefetch(&body->getLinearVelocity());
  }
  void PrefetchForWriteBack() const {
    if (!dynamic) return;
    transform->PrefetchPose();
    PrefetchFields(body->getWorldTransform(), body->getWorldTransform());
  }
};

template <class AskAhead, class Visit>
void PhysicsSystem::VisitEntries(size_t begin, size_t end, const AskAhead& askAhead, const Visit& visit) {
  VisitPrefetching(
      end - begin, [&](size_t i) { Prefetch(entries_[begin + i].get()); },
      [&](size_t i) { askAhead(*entries_[begin + i]); }, [&](size_t i) { visit(begin + i); });
}

template <class AskAhead, class Shared, class Here>
void PhysicsSystem::ShareOutEntries(const AskAhead& askAhead, const Shared& shared, const Here& here) {
  leftForHere_.assign(entries_.size(), false);
  workers_->ParallelFor(int(entries_.size()), kEntriesPerChunk, kMinSharedEntries, [&](int begin, int end, int) {
    VisitEntries(size_t(begin), size_t(end), askAhead, [&](size_t i) { leftForHere_[i] = !shared(*entries_[i]); });
  });
  for (size_t i = 0; i < entries_.size(); ++i)
    if (leftForHere_[i]) here(*entries_[i]);
}

PhysicsSystem::PhysicsSystem(World& world, int threads)
    : world_(world),
      collisionConfig_(std::make_unique<btDefaultCollisionConfiguration>()),
      workers_(std::make_unique<WorkerPool>(std::clamp(threads, 1, kMaxThreads))),
      triggers_(std::make_unique<TriggerTracker>(*workers_)),
      dispatcher_(std::make_unique<ParallelDispatcher>(collisionConfig_.get(), *workers_)),
      broadphase_(std::make_unique<btDbvtBroadphase>(&triggers_->pairCache())),
      solver_(std::make_unique<IslandSolvers>(*workers_)),
      ownBodyFilter_(std::make_unique<OwnBodyFilter>()),
      bodies_(std::make_unique<BodyStore>()),
      dynamicsWorld_(MakeThreadedWorld(*dispatcher_, *broadphase_, *solver_, *collisionConfig_)) {
  forcedBodies_.reserve(kTypicalForcedBodies);
  dynamicsWorld_->setGravity(ToBt(kGravity));
  // Static objects' bounds are refreshed when they are moved, not every step (they sleep).
  dynamicsWorld_->setForceUpdateAllAabbs(false);
}

PhysicsSystem::~PhysicsSystem() = default;

int PhysicsSystem::threads() const { return workers_->threads(); }
int PhysicsSystem::parallelSteps() const { return dispatcher_->parallelDispatches(); }
const btDiscreteDynamicsWorld& PhysicsSystem::bulletWorld() const { return *dynamicsWorld_; }

// ---- the step

void PhysicsSystem::Step(float dt) {
  accumulator_ += dt;
  int steps = 0;
  while (accumulator_ + kStepTolerance >= Time::kFixedDeltaTime && steps < kMaxStepsPerFrame) {
    accumulator_ -= Time::kFixedDeltaTime;
    RunFixedStep();
    ++steps;
  }
  if (steps == kMaxStepsPerFrame) accumulator_ = std::fmod(std::max(accumulator_, 0.0), double(Time::kFixedDeltaTime));
  if (steps > 0) ReleaseHeldForces();
}

void PhysicsSystem::RunFixedStep() {
  ++stepsRun_;
  SyncMovedTransforms(true);
  ApplyHeldForces();
  dynamicsWorld_->stepSimulation(Time::kFixedDeltaTime, 0);
  // Colliders riding on moved bodies (children of their objects) follow before triggers are read.
  if (WriteBackBodies()) SyncMovedTransforms();
  triggers_->Update();
  triggers_->Deliver(world_);
}

void PhysicsSystem::ApplyHeldForces() {
  for (RigidBody* rb : forcedBodies_)
    if (rb->IsDynamic() && rb->heldForce_ != Vec3(0.f)) rb->body_->applyCentralForce(ToBt(rb->heldForce_));
}

void PhysicsSystem::HoldForce(RigidBody& body) {
  if (body.forceListed_) return;
  body.forceListed_ = true;
  forcedBodies_.push_back(&body);
}

void PhysicsSystem::ReleaseHeldForces() {
  // A force added during this frame's steps (by a trigger message) is held for the next frame.
  int64_t frame = world_.time().frame;
  std::erase_if(forcedBodies_, [frame](RigidBody* rb) {
    if (rb->heldForceFrame_ == frame) return false;
    rb->heldForce_ = Vec3(0.f);
    rb->forceListed_ = false;
    return true;
  });
}

void PhysicsSystem::UnlistHeldForce(RigidBody& body) {
  if (!body.forceListed_) return;
  body.forceListed_ = false;
  std::erase(forcedBodies_, &body);
}

bool PhysicsSystem::WriteBackBodies() {
  std::atomic<bool> movedChildren{false};
  auto writeBack = [&](ObjectEntry& entry) {
    if (WriteBack(entry)) movedChildren.store(true, std::memory_order_relaxed);
  };
  ShareOutEntries([](const ObjectEntry& entry) { entry.PrefetchForWriteBack(); },
                  [&](ObjectEntry& entry) {
                    if (!entry.dynamic) return true;
                    if (!entry.MovesOnlyItself()) return false;
                    writeBack(entry);
                    return true;
                  },
                  writeBack);
  return movedChildren.load(std::memory_order_relaxed);
}

bool PhysicsSystem::WriteBack(ObjectEntry& entry) {
  const btTransform& pose = entry.body->getWorldTransform();
  Transform& t = *entry.transform;
  Vec3 position = FromBt(pose.getOrigin());
  if (entry.rotationFrozen) {
    // Its rotation is only ever what code set.
    if (position == t.position()) return false;
    t.SetPosition(position);
  } else {
    Quat rotation = FromBt(pose.getRotation());
    if (position == t.position() && rotation == t.rotation()) return false;
    t.SetPositionAndRotation(position, rotation);
  }
  entry.syncedChange = t.changeCount();
  MoveOwnObjects(entry);
  return !t.children().empty();
}

void PhysicsSystem::SyncMovedTransforms(bool stepFollows) {
  auto moved = [](const ObjectEntry& entry) { return entry.transform->changeCount() != entry.syncedChange; };
  ShareOutEntries([](const ObjectEntry& entry) { entry.PrefetchForSync(); },
                  [&](ObjectEntry& entry) {
                    HandOverVelocity(entry);  // first: re-posing a body keeps its velocity as it was then
                    if (!moved(entry)) return true;
                    // Re-posing a body alone touches nothing but the body; the rest waits for this thread.
                    if (!stepFollows || !entry.rigidBody || !entry.MovesOnlyItself() ||
                        entry.transform->lossyScale() != entry.builtScale)
                      return false;
                    Teleport(entry, stepFollows);
                    return true;
                  },
                  [&](ObjectEntry& entry) { Teleport(entry, stepFollows); });
}

void PhysicsSystem::HandOverVelocity(ObjectEntry& entry) {
  RigidBody* rb = entry.rigidBody;
  if (!rb || !rb->velocityPending_ || !entry.body) return;
  rb->velocityPending_ = false;
  entry.body->setLinearVelocity(ToBt(rb->velocity_));
  entry.body->activate(true);
}

void PhysicsSystem::Teleport(ObjectEntry& entry, bool stepFollows) {
  Transform& t = *entry.transform;
  // Riders are built for the body they ride (it may have been reparented); an object with a
  // body of its own carries itself wherever it goes.
  if (!entry.rigidBody && RigidBody::Carrying(*entry.object) != entry.carrier) {
    Remove(entry);
    Build(entry);
    triggers_->DropUnlinked();
    return;
  }
  // Shapes are built at their world size.
  if (t.lossyScale() != entry.builtScale) Resize(entry);
  if (btRigidBody* body = entry.body.get()) {
    btTransform pose = PoseOf(t);
    if (body->isKinematicObject()) {
      body->setWorldTransform(pose);  // Bullet derives the body's velocity from the move
    } else {
      body->setCenterOfMassTransform(pose);
      body->activate(true);
    }
    if (!stepFollows) dynamicsWorld_->updateSingleAabb(body);
  }
  MoveOwnObjects(entry);
  entry.syncedChange = t.changeCount();
}

void PhysicsSystem::Resize(ObjectEntry& entry) {
  // In place, with every object left in the world: a body keeps its velocity and its
  // contacts, and the broadphase its pairs (the move that follows refreshes the bounds).
  entry.builtScale = entry.transform->lossyScale();
  btCompoundShape* compound =
      entry.bodyShape && entry.bodyShape->isCompound() ? static_cast<btCompoundShape*>(entry.bodyShape.get()) : nullptr;
  int child = 0;
  for (Part& part : entry.parts) {
    part.collider->ResizeShape(*part.shape);
    part.offset = OffsetOf(*part.collider);
    if (compound && !part.object) compound->updateChildTransform(child++, part.offset, false);
  }
  if (compound) compound->recalculateLocalAabb();
  if (entry.body) ApplyMass(entry);
}

void PhysicsSystem::MoveOwnObjects(ObjectEntry& entry) {
  if (!entry.ownObjects) return;
  btTransform pose = entry.body ? entry.body->getWorldTransform() : PoseOf(*entry.transform);
  for (Part& part : entry.parts) {
    if (!part.object) continue;
    part.object->setWorldTransform(pose * part.offset);
    dynamicsWorld_->updateSingleAabb(part.object.get());
  }
}

// ---- building the Bullet side of an object

void PhysicsSystem::Rebuild(Object& object) {
  auto found = entryByObject_.find(&object);
  ObjectEntry* entry = found == entryByObject_.end() ? nullptr : found->second;
  if (entry) Remove(*entry);

  bool present = object.IsLive() && object.activeInHierarchy() && !object.IsDestroyed();
  if (present) {
    auto takesPart = [](Component* c) {
      auto* collider = dynamic_cast<Collider*>(c);
      auto* body = dynamic_cast<RigidBody*>(c);
      return (collider && collider->TakesPart()) || (body && body->TakesPart());
    };
    present = std::any_of(object.components().begin(), object.components().end(),
                          [&](const auto& c) { return takesPart(c.get()); });
  }
  if (present) {
    if (!entry) {
      entries_.push_back(std::make_unique<ObjectEntry>());
      entry = entries_.back().get();
      leftForHere_.reserve(entries_.capacity());  // grown with the entries, not by a step
      entry->object = &object;
      entry->transform = &object.transform();
      entryByObject_[&object] = entry;
    }
    Build(*entry);
  } else if (entry) {
    entryByObject_.erase(&object);
    std::erase_if(entries_, [entry](const auto& e) { return e.get() == entry; });
  }
  triggers_->DropUnlinked();
}

void PhysicsSystem::RebuildTree(Object& object) {
  Rebuild(object);
  for (Transform* child : object.transform().children()) RebuildTree(child->object());
}

void PhysicsSystem::Build(ObjectEntry& entry) {
  Object& object = *entry.object;
  Transform& t = *entry.transform;
  RigidBody* rb = object.GetComponent<RigidBody>();
  entry.rigidBody = rb && rb->TakesPart() ? rb : nullptr;
  entry.carrier = RigidBody::Carrying(object);
  entry.builtScale = t.lossyScale();
  for (Collider* c : object.GetComponents<Collider>()) {
    if (!c->TakesPart()) continue;
    if (c->serial_ == 0) c->serial_ = ++nextSerial_;
    Part& part = entry.parts.emplace_back();
    part.collider = c;
    part.shape = c->BuildShape();
    part.shape->setUserPointer(c);
    part.offset = OffsetOf(*c);
    part.trigger = c->isTrigger();
    if (!part.trigger && entry.rigidBody) continue;  // a piece of the body
    part.object = std::make_unique<btCollisionObject>();
    part.object->setCollisionShape(part.shape.get());
    part.object->setWorldTransform(PoseOf(t) * part.offset);
    part.object->setUserIndex(c->IsMoving() ? kMovingObject : 0);
    part.object->setUserPointer(entry.carrier);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (part.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    part.object->setCollisionFlags(flags);
    if (part.trigger) {
      triggers_->Link(*c, *part.object);
      dynamicsWorld_->addCollisionObject(part.object.get(), kTriggerGroup, 0);
    } else {
      // The filter must be in place first: the broadphase pairs a new object at once.
      part.rider = entry.carrier != nullptr;
      if (part.rider) CountRiders(+1);
      dynamicsWorld_->addCollisionObject(part.object.get(), kStaticGroup, kStaticMask);
    }
    // Asleep, as Bullet has its static bodies: no step refreshes its bounds. A move does
    // (MoveOwnObjects).
    part.object->setActivationState(ISLAND_SLEEPING);
  }
  entry.ownObjects =
      std::any_of(entry.parts.begin(), entry.parts.end(), [](const Part& p) { return p.object != nullptr; });
  if (entry.rigidBody) BuildBody(entry);
  entry.syncedChange = t.changeCount();
}

void PhysicsSystem::BuildBody(ObjectEntry& entry) {
  std::vector<Part*> pieces;
  for (Part& part : entry.parts)
    if (!part.object) pieces.push_back(&part);
  btCollisionShape* shape;
  if (pieces.size() == 1 && pieces[0]->collider->center() == Vec3(0.f)) {
    shape = pieces[0]->shape.get();
  } else if (pieces.empty()) {
    entry.bodyShape = std::make_unique<btEmptyShape>();
    shape = entry.bodyShape.get();
  } else {
    auto compound = std::make_unique<btCompoundShape>(false, int(pieces.size()));
    for (Part* piece : pieces) compound->addChildShape(piece->offset, piece->shape.get());
    shape = compound.get();
    entry.bodyShape = std::move(compound);
  }
  btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape);
  info.m_startWorldTransform = PoseOf(*entry.transform);
  entry.body = bodies_->Make(info);
  entry.body->setUserIndex(kMovingObject);
  entry.body->setUserPointer(entry.rigidBody);
  RigidBody& rb = *entry.rigidBody;
  entry.body->setLinearVelocity(ToBt(rb.velocity_));
  rb.velocityPending_ = false;
  entry.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  rb.body_ = entry.body.get();
  if (rb.heldForceFrame_ == world_.time().frame) HoldForce(rb);
  ApplyBodySettings(entry);
}

void PhysicsSystem::BodySettingsChanged(RigidBody& body) {
  auto found = entryByObject_.find(&body.object());
  if (found != entryByObject_.end() && found->second->body) ApplyBodySettings(*found->second);
}

void PhysicsSystem::ApplyBodySettings(ObjectEntry& entry) {
  // Bullet takes mass and kind changes only on bodies outside its world.
  btRigidBody& body = *entry.body;
  const RigidBody& rb = *entry.rigidBody;
  entry.dynamic = rb.IsDynamic();
  entry.rotationFrozen = rb.freezeRotation();
  if (body.isInWorld()) dynamicsWorld_->removeRigidBody(&body);
  ApplyMass(entry);
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (rb.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  // Per-body gravity, which the world would otherwise overwrite when the body is added.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(rb.useGravity() ? ToBt(kGravity) : btVector3(0, 0, 0));
  body.setDamping(DampingFor(rb.drag()), DampingFor(rb.angularDrag()));
  body.setAngularFactor(rb.freezeRotation() ? 0.f : 1.f);
  // A body that never turns has no gyroscopic torque to work out (it would come to zero).
  int gyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  body.setFlags(rb.freezeRotation() ? body.getFlags() & ~gyroscopic : body.getFlags() | gyroscopic);
  if (rb.freezeRotation()) body.setAngularVelocity(btVector3(0, 0, 0));
  // Bodies never sleep: one resting on a collider that goes away must fall at once.
  body.forceActivationState(DISABLE_DEACTIVATION);
  dynamicsWorld_->addRigidBody(&body);
}

void PhysicsSystem::ApplyMass(ObjectEntry& entry) {
  btRigidBody& body = *entry.body;
  float mass = entry.rigidBody->IsDynamic() ? entry.rigidBody->mass() : 0.f;
  btVector3 inertia(0, 0, 0);
  if (mass > 0.f && body.getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE)
    body.getCollisionShape()->calculateLocalInertia(mass, inertia);
  body.setMassProps(mass, inertia);
  body.updateInertiaTensor();
}

void PhysicsSystem::Remove(ObjectEntry& entry) {
  if (entry.body) {
    RigidBody& rb = *entry.rigidBody;
    UnlistHeldForce(rb);  // kept by the body for this frame, should it be built again
    if (!rb.velocityPending_) rb.velocity_ = FromBt(entry.body->getLinearVelocity());
    rb.velocityPending_ = false;
    rb.angularVelocity_ = FromBt(entry.body->getAngularVelocity());
    rb.body_ = nullptr;
    dynamicsWorld_->removeRigidBody(entry.body.get());
    entry.body.reset();
    entry.bodyShape.reset();
  }
  for (Part& part : entry.parts) {
    if (!part.object) continue;
    dynamicsWorld_->removeCollisionObject(part.object.get());
    if (part.rider) CountRiders(-1);
    if (part.trigger) triggers_->Unlink(*part.collider);
  }
  entry.parts.clear();
  entry.ownObjects = false;
  entry.rigidBody = nullptr;
  entry.dynamic = false;
}

void PhysicsSystem::CountRiders(int change) {
  // The filter costs every broadphase pair a call, so it is there only while it has work.
  ridersInWorld_ += change;
  btOverlapFilterCallback* filter = ridersInWorld_ > 0 ? ownBodyFilter_.get() : nullptr;
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter);
}

void PhysicsSystem::RemoveAll() {
  triggers_->Clear();  // first: it need not hear of each object leaving
  for (auto& entry : entries_) Remove(*entry);
  entries_.clear();
  entryByObject_.clear();
}

void PhysicsSystem::SceneUnloading() {
  RemoveAll();
  accumulator_ = 0.0;
}

void PhysicsSystem::SetKinematicMover(Collider& collider, bool moving) {
  if (collider.kinematicMover_ == moving) return;
  collider.kinematicMover_ = moving;
  if (collider.active_) Rebuild(collider.object());
}

// ---- queries

std::optional<RaycastHit> PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, float maxDistance) {
  Vec3 dir = Normalise(direction);
  if (dir == Vec3(0.f) || !(maxDistance > 0.f)) return std::nullopt;
  float length = std::min(maxDistance, kMaxRayLength);
  SyncMovedTransforms();
  btVector3 from = ToBt(origin);
  btVector3 to = ToBt(origin + dir * length);
  NearestSolidHit hit(origin);
  dynamicsWorld_->rayTest(from, to, hit);
  if (!hit.collider) return std::nullopt;
  float distance = hit.m_closestHitFraction * length;
  return RaycastHit{hit.collider, origin + dir * distance, Normalise(FromBt(hit.normal)), distance};
}

std::optional<RaycastHit> PhysicsSystem::SegmentCast(Vec3 from, Vec3 to) {
  return Raycast(from, to - from, glm::length(to - from));
}

// ---- installation

int PhysicsThreadsFromEnvironment() {
  constexpr const char* kVariable = "HAUNT_PHYSICS_THREADS";
  const char* value = std::getenv(kVariable);
  if (!value) return PhysicsThreadsOfMachine();
  std::string_view text(value);
  int threads = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  if (error != std::errc() || end != text.data() + text.size() || threads < 1 || threads > PhysicsSystem::kMaxThreads)
    throw std::runtime_error(std::string(kVariable) + ": expected a whole number from 1 to " +
                             std::to_string(PhysicsSystem::kMaxThreads) + ", got \"" + std::string(text) + "\"");
  return threads;
}

int PhysicsThreadsOfMachine() {
  // The cores this process may run on, which taskset or a container's cpuset may make fewer than
  // the machine's: threads beyond them would only take turns on the same cores.
  int cores = int(std::thread::hardware_concurrency());
#ifdef __linux__
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
#endif
  return std::clamp(cores, 1, kDefaultPhysicsThreads);
}

PhysicsSystem& InstallPhysics(World& world, int threads) {
  auto& physics = world.AddSystem(FramePhase::Physics, std::make_unique<PhysicsSystem>(world, threads));
  // Take in what already exists, object by object in creation order.
  std::vector<Object*> objects;
  for (Component* c : world.FindComponents<Component>()) {
    if (!dynamic_cast<Collider*>(c) && !dynamic_cast<RigidBody*>(c)) continue;
    if (std::find(objects.begin(), objects.end(), &c->object()) == objects.end()) objects.push_back(&c->object());
  }
  for (Object* o : objects) physics.Rebuild(*o);
  return physics;
}

}  // namespace engine

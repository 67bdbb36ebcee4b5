#include "engine/core/world.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/prefetch.hpp"

namespace engine {

World::World() = default;

World::~World() {
  // Components clear their singletons in OnDestroy; run it while every service still exists.
  UnloadScene();
}

// ---- objects

Object& World::CreateObject(std::string name, Transform* parent) {
  std::string id = NextRuntimeId(name);
  Object& o = CreateDormantObject(std::move(name), std::move(id), parent);
  o.live_ = true;
  return o;
}

Object& World::CreateDormantObject(std::string name, std::string id, Transform* parent) {
  objects_.push_back(std::make_unique<Object>(*this, std::move(name), std::move(id)));
  Object& o = *objects_.back();
  if (parent) {
    o.transform().parent_ = parent;
    parent->children_.push_back(&o.transform());
    o.activeInHierarchy_ = parent->object().activeInHierarchy_;
  }
  return o;
}

std::string World::NextRuntimeId(std::string_view name) {
  return std::string(name) + "#" + std::to_string(++runtimeIdCounter_);
}

void World::Awaken(const std::vector<Object*>& objects) {
  // Hierarchy flags first, so that every Awake sees the final active state of the tree.
  for (Object* o : objects) {
    Object* p = o->parent();
    o->activeInHierarchy_ = o->activeSelf_ && (p == nullptr || p->activeInHierarchy_);
  }
  for (Object* o : objects) o->live_ = true;
  for (Object* o : objects)
    if (o->activeInHierarchy_ && !o->destroyPending_) OnActivated(*o);
}

void World::Discard(const std::vector<Object*>& dormant) {
  for (Object* o : dormant)
    if (!o->destroyPending_) DestroyNow(*o);
  UnlistDestroyed();
  std::erase_if(objects_, [](const auto& o) { return o->destroyPending_; });
}

void World::Destroy(Object& object) {
  if (object.destroyPending_) return;
  object.destroyPending_ = true;
  pendingObjectDestroys_.push_back(Ref<Object>(&object));
  for (Transform* child : object.transform().children()) Destroy(child->object());
}

void World::Destroy(Component& component) {
  if (component.destroyPending_ || dynamic_cast<Transform*>(&component)) return;
  component.destroyPending_ = true;
  pendingComponentDestroys_.push_back(Ref<Component>(&component));
}

Object& World::Instantiate(std::string_view templateName, Vec3 position) {
  if (!factory_)
    throw std::runtime_error("cannot instantiate \"" + std::string(templateName) + "\": no object factory");
  return factory_->Instantiate(*this, templateName, position);
}

Object& World::Clone(const Object& original, Transform* parent) {
  if (!factory_) throw std::runtime_error("cannot clone \"" + original.id() + "\": no object factory");
  return factory_->Clone(*this, original, parent);
}

Object* World::FindById(std::string_view id) const {
  for (const auto& o : objects_)
    if (o->id() == id) return o.get();
  return nullptr;
}

Object* World::FindByName(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name() == name) return o.get();
  return nullptr;
}

Object* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy() && o->CompareTag(tag)) return o.get();
  return nullptr;
}

// ---- lifecycle

void World::Register(Component& c) {
  components_.push_back(&c);
  if (c.hasUpdate_) updaters_.push_back(&c);
  if (c.hasLateUpdate_) lateUpdaters_.push_back(&c);
}

void World::UnlistDestroyed() {
  for (std::vector<Component*>* list : {&components_, &updaters_, &lateUpdaters_})
    std::erase_if(*list, [](Component* c) { return c->destroyPending_; });
}

void World::OnActivated(Object& object) {
  // By index: Awake may add components to this object.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    if (!object.activeInHierarchy_) return;  // a component deactivated its own object
    OnEnabled(*object.components_[i]);
  }
}

void World::OnDeactivated(Object& object) {
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.onEnableCalled_) {
      c.onEnableCalled_ = false;
      c.OnDisable();
    }
  }
}

void World::OnEnabled(Component& c) {
  Object& o = c.object();
  if (!o.live_ || !o.activeInHierarchy_) return;
  if (!c.awake_) {
    c.awake_ = true;
    c.Awake();
  }
  if (c.enabled_ && !c.onEnableCalled_ && o.activeInHierarchy_) {
    c.onEnableCalled_ = true;
    c.OnEnable();
    QueueStart(c);
  }
}

void World::OnDisabled(Component& c) {
  if (!c.onEnableCalled_) return;
  c.onEnableCalled_ = false;
  c.OnDisable();
}

void World::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStarts_.push_back(&c);
}

void World::RunStarts() {
  // By index: a Start may enable further components, which start in this same pass.
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* c = pendingStarts_[i].Get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->IsActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
  pendingStarts_.clear();
}

// A component's own fields follow its 72-byte header, so its first line holds little of what its
// update reads of it; its first 192 bytes hold what a steering component's update reads of it.
constexpr size_t kUpdatedBytes = 192;
// A steering component's update takes a few tens of nanoseconds, a trip to memory a few hundred:
// at eight ahead, a component's first line had not come when, four items on, its object was asked for.
constexpr size_t kUpdatesAhead = 16;

void World::RunUpdates(bool late) {
  const std::vector<Component*>& list = late ? lateUpdaters_ : updaters_;
  size_t count = list.size();  // components made during this pass start next frame
  VisitPrefetching<kUpdatesAhead>(
      count, [&](size_t i) { PrefetchBytes(list[i], kUpdatedBytes); },
      [&](size_t i) {
        Prefetch(list[i]->object_);
        // The slots of an object's components lie together, and updates reach the others through them.
        Prefetch(list[i]->slot_);
      },
      [&](size_t i) {
        Component& c = *list[i];
        if (!c.started_ || !c.IsActiveAndEnabled()) return;
        if (late)
          c.LateUpdate();
        else
          c.Update();
      });
}

void World::ComponentGone(Component& c) {
  c.destroyPending_ = true;
  slots_.Retire(c);
}

void World::DestroyNow(Object& root) {
  std::vector<Object*> subtree{&root};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* child : subtree[i]->transform().children()) subtree.push_back(&child->object());
  for (Object* o : subtree) {
    o->destroyPending_ = true;
    for (auto& c : o->components_) {
      if (c->onEnableCalled_) {
        c->onEnableCalled_ = false;
        c->OnDisable();
      }
      if (c->awake_) c->OnDestroy();
    }
  }
  if (Transform* p = root.transform().parent()) std::erase(p->children_, &root.transform());
  root.transform().parent_ = nullptr;
  for (Object* o : subtree) {
    for (auto& c : o->components_) ComponentGone(*c);
    slots_.Retire(*o);
  }
}

void World::FlushDestroys() {
  if (pendingComponentDestroys_.empty() && pendingObjectDestroys_.empty()) return;
  std::vector<Component*> doomed;
  // By index: OnDestroy may destroy more.
  for (size_t i = 0; i < pendingComponentDestroys_.size(); ++i) {
    Component* c = pendingComponentDestroys_[i].Get();
    if (!c) continue;
    OnDisabled(*c);
    if (c->awake_) c->OnDestroy();
    ComponentGone(*c);
    doomed.push_back(c);
  }
  for (size_t i = 0; i < pendingObjectDestroys_.size(); ++i)
    if (Object* o = pendingObjectDestroys_[i].Get()) DestroyNow(*o);  // empty: gone with its parent
  pendingComponentDestroys_.clear();
  pendingObjectDestroys_.clear();
  UnlistDestroyed();
  std::erase_if(pendingStarts_, [](const Ref<Component>& r) { return !r; });
  for (Component* c : doomed)
    std::erase_if(c->object().components_, [c](const auto& owned) { return owned.get() == c; });
  std::erase_if(objects_, [](const auto& o) { return o->destroyPending_; });
}

// ---- the frame

void World::Frame(float dt) {
  time_.deltaTime = dt;
  time_.time += dt;
  ++time_.frame;
  scheduler_.SetNow(time_.time, time_.frame);
  for (FramePhase phase : {FramePhase::Input, FramePhase::Physics, FramePhase::Navigation}) {
    for (auto& entry : systems_) {
      if (entry.phase != phase) continue;
      entry.system->Step(dt);
      time_.deltaTime = dt;  // a stepping system may have shown its callbacks a step delta
    }
  }
  RunStarts();
  RunUpdates(false);
  scheduler_.Run(time_.time, time_.frame);
  RunUpdates(true);
  FlushDestroys();
  LoadPendingScene();
}

// ---- scenes

void World::RequestSceneLoad(int index) { pendingScene_ = index; }

void World::LoadPendingScene() {
  if (pendingScene_ < 0) return;
  int index = pendingScene_;
  pendingScene_ = -1;
  if (!sceneLoader_) {
    log_.Error("no scene loader: cannot load scene " + std::to_string(index));
    return;
  }
  if (index >= sceneCount()) {
    // As engines do for a bad index: say so and stay in the current scene.
    log_.Error("cannot load scene " + std::to_string(index) + ": the scene list has " + std::to_string(sceneCount()) +
               " scenes");
    return;
  }
  UnloadScene();
  sceneLoader_(*this, index);
}

void World::UnloadScene() {
  for (auto& entry : systems_) entry.system->SceneUnloading();
  FlushDestroys();
  std::vector<Object*> roots;
  for (const auto& o : objects_)
    if (o->transform().parent() == nullptr) roots.push_back(o.get());
  for (Object* root : roots) DestroyNow(*root);
  objects_.clear();
  components_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  pendingStarts_.clear();
  pendingObjectDestroys_.clear();
  pendingComponentDestroys_.clear();
  scheduler_.PurgeDeadOwners();
  sceneIndex_ = -1;
  sceneName_.clear();
  sceneFile_.clear();
}

void World::SetActiveScene(int index, std::string name, std::filesystem::path file) {
  sceneIndex_ = index;
  sceneName_ = std::move(name);
  sceneFile_ = std::move(file);
  time_.sceneLoadTime = time_.time;
  if (trace_.enabled()) trace_.Emit("scene", sceneName_, {{"value", index}, {"param", sceneName_}});
}

void World::SceneBuilt() {
  for (auto& entry : systems_) entry.system->SceneBuilt();
}

std::string World::sceneNameAt(int index) const { return sceneList_.nameAt ? sceneList_.nameAt(index) : std::string(); }

}  // namespace engine

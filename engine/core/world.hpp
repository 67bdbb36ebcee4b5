#pragma once
// The World runs one scene at a time: its objects, their lifecycle and the frame, plus
// the services that outlive scenes (time, scheduler, trace, log, clock, random, systems).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/time.hpp"
#include "engine/core/trace.hpp"

namespace engine {

// The phases of a frame that belong to services rather than components, in frame order.
enum class FramePhase { Input, Physics, Navigation };

// A runtime service stepped once a frame in its phase (input, physics, navigation...).
class System {
 public:
  virtual ~System() = default;
  virtual void Step(float /*dt*/) {}
  // After a scene's objects are built and awake, before its first frame (for example: build
  // the navigation mesh from its colliders).
  virtual void SceneBuilt() {}
  // Before the old scene's objects are destroyed.
  virtual void SceneUnloading() {}
};

// Makes objects from scene data: named templates and copies of existing objects.
// The scene layer provides it (SceneLoader).
class ObjectFactory {
 public:
  virtual ~ObjectFactory() = default;
  virtual Object& Instantiate(World& world, std::string_view templateName, Vec3 position) = 0;
  virtual Object& Clone(World& world, const Object& original, Transform* parent) = 0;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- objects
  // A live object: components added to it get their lifecycle calls at once.
  Object& CreateObject(std::string name, Transform* parent = nullptr);
  // An object that stays dormant until Awaken (loaders build whole trees this way).
  Object& CreateDormantObject(std::string name, std::string id, Transform* parent = nullptr);
  // Runs Awake/OnEnable for dormant objects, in the given order.
  void Awaken(const std::vector<Object*>& objects);
  // Frees dormant objects at once (a loader giving up on a bad file); no lifecycle calls.
  void Discard(const std::vector<Object*>& dormant);
  // Takes effect at the end of the frame (OnDisable, OnDestroy, refs empty).
  void Destroy(Object& object);
  void Destroy(Component& component);
  // A live copy of template `name` at `position` with identity rotation.
  Object& Instantiate(std::string_view templateName, Vec3 position);
  // A live copy of `original` and its children under `parent`.
  Object& Clone(const Object& original, Transform* parent);
  void SetObjectFactory(ObjectFactory* factory) { factory_ = factory; }
  Object* FindById(std::string_view id) const;
  Object* FindByName(std::string_view name) const;
  Object* FindWithTag(std::string_view tag) const;
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
  // Every live component of type T, in creation order.
  template <class T>
  std::vector<T*> FindComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  // Calls fn(T&) for every live component of type T, in creation order; allocates nothing.
  template <class T, class Fn>
  void ForEachComponent(Fn&& fn) const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) fn(*t);
  }
  template <class T>
  T* FindComponent() const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }

  // ---- the frame
  void Frame(float dt);

  // ---- scenes
  // Loads scene `index` at the end of the current frame, replacing the current scene.
  void RequestSceneLoad(int index);
  using SceneLoader = std::function<void(World&, int index)>;
  void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
  // Destroys every object now and forgets the scene (used before a load).
  void UnloadScene();
  // Called by the scene loader: first with the new scene's index, name and file (empty for a
  // scene made in code), then, once its objects are awake, SceneBuilt() tells the services.
  void SetActiveScene(int index, std::string name, std::filesystem::path file = {});
  void SceneBuilt();
  int sceneIndex() const { return sceneIndex_; }
  const std::string& sceneName() const { return sceneName_; }
  // Services keep what they make of a scene beside its file (the navigation mesh's bake).
  const std::filesystem::path& sceneFile() const { return sceneFile_; }
  // Scene list facts the scene layer provides (count and names of unloaded scenes).
  struct SceneListInfo {
    std::function<int()> count;
    std::function<std::string(int)> nameAt;
  };
  void SetSceneListInfo(SceneListInfo info) { sceneList_ = std::move(info); }
  int sceneCount() const { return sceneList_.count ? sceneList_.count() : 0; }
  std::string sceneNameAt(int index) const;

  // ---- services
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  Trace& trace() { return trace_; }
  ErrorLog& log() { return log_; }
  Random& random() { return random_; }
  Clock& clock() { return *clock_; }
  void SetClock(Clock* clock) { clock_ = clock ? clock : &systemClock_; }

  template <class T>
  T& AddSystem(FramePhase phase, std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back({phase, std::move(system)});
    systemsByType_[std::type_index(typeid(T))] = &ref;
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    auto it = systemsByType_.find(std::type_index(typeid(T)));
    return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // ---- used by Object and Component
  SlotTable& slots() { return slots_; }
  void Register(Component& c);
  void OnActivated(Object& object);    // became active in the hierarchy
  void OnDeactivated(Object& object);  // became inactive in the hierarchy
  void OnEnabled(Component& c);
  void OnDisabled(Component& c);
  std::string NextRuntimeId(std::string_view name);

 private:
  void RunStarts();
  void RunUpdates(bool late);
  void FlushDestroys();
  void DestroyNow(Object& object);
  void ComponentGone(Component& c);
  // Drops destroyed components from the lists (before they are freed: the lists hold raw pointers).
  void UnlistDestroyed();
  void QueueStart(Component& c);
  void LoadPendingScene();

  Time time_;
  Trace trace_{time_};
  ErrorLog log_{trace_};
  Scheduler scheduler_;
  Random random_;
  SystemClock systemClock_;
  Clock* clock_ = &systemClock_;
  SlotTable slots_;

  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Component*> components_;  // creation order
  // Those whose class has an Update / a LateUpdate, in creation order: the passes' lists.
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Object>> pendingObjectDestroys_;
  std::vector<Ref<Component>> pendingComponentDestroys_;
  uint64_t runtimeIdCounter_ = 0;

  struct SystemEntry {
    FramePhase phase;
    std::unique_ptr<System> system;
  };
  std::vector<SystemEntry> systems_;
  std::unordered_map<std::type_index, System*> systemsByType_;

  SceneLoader sceneLoader_;
  ObjectFactory* factory_ = nullptr;
  SceneListInfo sceneList_;
  int pendingScene_ = -1;
  int sceneIndex_ = -1;
  std::string sceneName_;
  std::filesystem::path sceneFile_;
};

}  // namespace engine

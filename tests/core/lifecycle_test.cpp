/*
 * Pins down the order in which a World calls its components' hooks. Probe and a few small classes
 * append a line to one global log as their hooks run, and the tests compare that log with an exact
 * list after building, changing or destroying objects and running frames. Objects are made either
 * dormant, to be woken together by Awaken, or live through CreateObject, where hooks run at once.
 * Because the log is shared, it is cleared before a test and between its stages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {
namespace {

std::vector<std::string> gCalls;

// Logs its seven hooks under a label, so that several probes in one world can be told apart.
class Probe : public Component {
 public:
  static constexpr std::string_view kTypeName = "Probe";
  explicit Probe(std::string label = "p") : label_(std::move(label)) {}
  void Awake() override { gCalls.push_back(label_ + ".Awake"); }
  void OnEnable() override { gCalls.push_back(label_ + ".OnEnable"); }
  void Start() override { gCalls.push_back(label_ + ".Start"); }
  void Update() override { gCalls.push_back(label_ + ".Update"); }
  void LateUpdate() override { gCalls.push_back(label_ + ".LateUpdate"); }
  void OnDisable() override { gCalls.push_back(label_ + ".OnDisable"); }
  void OnDestroy() override { gCalls.push_back(label_ + ".OnDestroy"); }

 private:
  std::string label_;
};

// Destroys its victim from inside Update and at once logs whether the Ref still resolves. When the
// Ref is empty, Update does nothing, so later frames are harmless.
class Destroyer : public Component {
 public:
  static constexpr std::string_view kTypeName = "Destroyer";
  Ref<Object> victim;
  void Update() override {
    if (victim) {
      world().Destroy(*victim);
      gCalls.push_back(victim ? "still there" : "gone");
    }
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
  // Builds dormant objects the way a loader does, then wakes them.
  Object& Dormant(const std::string& id, Transform* parent = nullptr) {
    // The list keeps creation order and is what the tests pass to Awaken; an object missing from
    // it would stay dormant.
    Object& o = world.CreateDormantObject(id, id, parent);
    built.push_back(&o);
    return o;
  }
  World world;
  std::vector<Object*> built;
};

TEST_F(LifecycleTest, LoadRunsAwakeAndOnEnablePerComponentThenStartBeforeFirstUpdate) {
  Object& a = Dormant("a");
  a.AddComponent<Probe>("a1");
  // A component disabled before waking still gets Awake, but no OnEnable, Start or updates. An
  // inactive object, like the hidden one below, gets nothing at all, not even Awake.
  a.AddComponent<Probe>("a2").SetEnabled(false);
  Object& b = Dormant("b");
  b.AddComponent<Probe>("b1");
  Object& hidden = Dormant("hidden");
  hidden.AddComponent<Probe>("h");
  hidden.SetActive(false);
  EXPECT_TRUE(gCalls.empty()) << "dormant objects get no calls";

  world.Awaken(built);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a1.Awake", "a1.OnEnable", "a2.Awake", "b1.Awake", "b1.OnEnable"}));

  gCalls.clear();
  world.Frame(0.1f);
  // The frame runs in passes across all objects: both Starts come before the first Update, and
  // both Updates before the first LateUpdate.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a1.Start", "b1.Start", "a1.Update", "b1.Update", "a1.LateUpdate",
                                              "b1.LateUpdate"}));
}

TEST_F(LifecycleTest, LaterActivationAndEnablingRunTheMissingSteps) {
  Object& parent = Dormant("parent");
  // The child is never deactivated itself; its parent alone keeps it from waking.
  Object& child = Dormant("child", &parent.transform());
  parent.SetActive(false);
  auto& probe = child.AddComponent<Probe>("c");
  auto& off = parent.AddComponent<Probe>("off");
  off.SetEnabled(false);
  world.Awaken(built);
  world.Frame(0.1f);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_FALSE(child.activeInHierarchy());

  parent.SetActive(true);
  // Waking goes from parent to child, although the child's probe was added first. The disabled
  // probe gets its Awake now but no OnEnable.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"off.Awake", "c.Awake", "c.OnEnable"}));
  gCalls.clear();
  world.Frame(0.1f);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"c.Start", "c.Update", "c.LateUpdate"}));

  gCalls.clear();
  off.SetEnabled(true);
  parent.SetActive(false);
  parent.SetActive(true);
  world.Frame(0.1f);
  // Switching the parent off and on repeats OnDisable and OnEnable but not Awake. Only "off" still
  // needs its Start, since "c" had one in the earlier frame. Enabling follows the hierarchy,
  // parent first, whereas the updates follow the order of adding, so "c" comes before "off".
  EXPECT_EQ(gCalls,
            (std::vector<std::string>{"off.OnEnable", "off.OnDisable", "c.OnDisable", "off.OnEnable", "c.OnEnable",
                                      "off.Start", "c.Update", "off.Update", "c.LateUpdate", "off.LateUpdate"}));
  EXPECT_TRUE(probe.IsActiveAndEnabled());
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameAndEmptiesRefs) {
  Object& root = world.CreateObject("root");
  root.AddComponent<Probe>("r");
  Object& child = world.CreateObject("child", &root.transform());
  Probe& childProbe = child.AddComponent<Probe>("c");
  Ref<Object> rootRef(&root);
  // Copied now, because the object is gone by the time the id is looked up.
  const std::string rootId = root.id();
  Ref<Probe> childRef(&childProbe);
  // Gets the probes' Start calls out of the way, so the log below holds only the frame of the
  // destroy.
  world.Frame(0.1f);

  world.CreateObject("killer").AddComponent<Destroyer>().victim = rootRef;
  gCalls.clear();
  world.Frame(0.1f);  // Destroyer starts this frame, destroys in its Update
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(childRef);
  // The destroyer was added last, so both probes have updated before it acts. The doomed objects
  // still get LateUpdate in that frame, and the child goes with its parent, after it, with
  // OnDisable before OnDestroy.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Update", "c.Update", "still there", "r.LateUpdate", "c.LateUpdate",
                                              "r.OnDisable", "r.OnDestroy", "c.OnDisable", "c.OnDestroy"}));
  EXPECT_EQ(world.FindById(rootId), nullptr);
}

TEST_F(LifecycleTest, RefStaysEmptyWhenTheSlotIsReused) {
  Object& first = world.CreateObject("first");
  Ref<Object> stale(&first);
  world.Destroy(first);
  world.Frame(0.1f);
  Object& second = world.CreateObject("second");
  // The second object may occupy the storage the first one left, so a Ref must tell the two apart
  // by more than their place.
  EXPECT_FALSE(stale);
  EXPECT_EQ(Ref<Object>(&second).Get(), &second);
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeAwakesAtOnceAndStartsNextFrame) {
  Object& o = world.CreateObject("o");
  o.AddComponent<Probe>("late");
  // On a live object both calls happen inside AddComponent, before any frame runs; Start waits for
  // the next frame and precedes the first Update there.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
  gCalls.clear();
  world.Frame(0.1f);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

// The frame's passes visit only classes with their own Update / LateUpdate, found from the
// class at AddComponent: each shape of class below must still get its calls, in creation order.
class Quiet : public Component {
 public:
  static constexpr std::string_view kTypeName = "Quiet";
};
// Logs through TypeName(), so a derived class that inherits this Update shows up under its own
// name.
class Updates : public Component {
 public:
  static constexpr std::string_view kTypeName = "Updates";
  void Update() override { gCalls.push_back(std::string(TypeName()) + ".Update"); }
};
class InheritsUpdate final : public Updates {
 public:
  static constexpr std::string_view kTypeName = "InheritsUpdate";
};
// The reverse case: the base has no hook, and the final class adds one.
class QuietThenLate final : public Quiet {
 public:
  static constexpr std::string_view kTypeName = "QuietThenLate";
  void LateUpdate() override { gCalls.push_back("QuietThenLate.LateUpdate"); }
};
template <int N>
class Templated final : public Updates {
 public:
  static constexpr std::string_view kTypeName = "Templated";
  void LateUpdate() override { gCalls.push_back("Templated.LateUpdate"); }
};

TEST_F(LifecycleTest, EveryClassWithItsOwnOrAnInheritedHookIsUpdated) {
  Object& o = world.CreateObject("o");
  o.AddComponent<Quiet>();
  o.AddComponent<InheritsUpdate>();
  o.AddComponent<QuietThenLate>();
  o.AddComponent<Templated<1>>();
  o.AddComponent<Updates>();
  world.Frame(0.1f);
  // Quiet leaves no entry, and QuietThenLate appears only in the late pass. Within a pass the
  // order is that of the AddComponent calls.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"InheritsUpdate.Update", "Templated.Update", "Updates.Update",
                                              "QuietThenLate.LateUpdate", "Templated.LateUpdate"}));
}

TEST_F(LifecycleTest, TraceRecordsActivationEnablingTagAndParent) {
  // Recording is on before the objects exist, yet exactly four entries are expected: creating
  // objects and adding a component must not add any of these.
  world.trace().Record(true);
  Object& a = world.CreateObject("a");
  Object& b = world.CreateObject("b");
  auto& p = a.AddComponent<Probe>();
  a.SetActive(false);
  // The object is already inactive here, so the change of the flag is recorded even though the
  // component was not running.
  p.SetEnabled(false);
  a.SetTag("Player");
  a.transform().SetParent(&b.transform());
  const auto& t = world.trace().recorded();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0]["kind"], "active");
  EXPECT_EQ(t[0]["value"], false);
  EXPECT_EQ(t[1]["kind"], "enabled");
  EXPECT_EQ(t[1]["component"], "Probe");
  EXPECT_EQ(t[2]["kind"], "tag");
  EXPECT_EQ(t[2]["value"], "Player");
  EXPECT_EQ(t[3]["kind"], "parent");
  EXPECT_EQ(t[3]["value"], b.id());
}

}  // namespace
}  // namespace engine

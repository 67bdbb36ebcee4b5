/*
 * Checks how EventHook treats callbacks tied to a component: they are dropped once the owner is
 * destroyed, and the list may grow during Invoke.
 */
#include "engine/core/event_hook.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {
namespace {

class Listener : public Component {
 public:
  static constexpr std::string_view kTypeName = "Listener";
};

TEST(EventHookTest, ADestroyedOwnersCallbackIsSkippedAndDroppedWhileOthersRunInOrder) {
  World world;
  Listener& gone = world.CreateObject("gone").AddComponent<Listener>();
  Listener& kept = world.CreateObject("kept").AddComponent<Listener>();
  std::vector<std::string> calls;
  EventHook hook;
  hook.Add([&] { calls.push_back("untied"); });
  // This callback reads its owner, so running it after the destroy would touch a dead component.
  hook.Add(&gone, [&calls, &gone] { calls.push_back(std::string(gone.TypeName())); });
  hook.Add(&kept, [&] { calls.push_back("kept"); });
  world.Destroy(gone.object());
  world.Frame(1.f / 60.f);  // the destroy takes effect at the end of the frame

  hook.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"untied", "kept"}));
  // Three were added; Invoke removed the dead one and kept the untied one.
  EXPECT_EQ(hook.size(), 2u);
}

TEST(EventHookTest, ACallbackAddedWhileInvokingRunsInTheSamePass) {
  World world;
  Listener& owner = world.CreateObject("owner").AddComponent<Listener>();
  int late = 0;
  EventHook hook;
  // The outer callback appends to the hook that is running it, so Invoke must survive its list
  // growing mid-pass.
  hook.Add(&owner, [&] { hook.Add(&owner, [&] { ++late; }); });
  hook.Invoke();
  EXPECT_EQ(late, 1);
  EXPECT_EQ(hook.size(), 2u);
}

}  // namespace
}  // namespace engine

/*
 * Checks on which steps trigger messages are sent, to which objects and about which collider. The
 * tests place bodies in or near a zone, run the world for a known number of steps and compare what
 * the receivers on the objects heard; the parameterised ones repeat this over frame lengths, ways
 * to leave a zone and changes made to a resting pair. Steps count from 1 and last 0.02 s, so a run
 * of 0.1 s covers steps 1 to 5, and the expected step lists depend on that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_fixture.hpp"

namespace engine::testing {
namespace {

// A case's name as a test name: spaces and apostrophes become underscores.
std::string TestName(std::string name) {
  // GoogleTest takes only ASCII letters, digits and underscores here, so a case name with other
  // punctuation needs a rule of its own.
  for (char& ch : name)
    if (ch == ' ' || ch == '\'') ch = '_';
  return name;
}

// Both ends are included; a `first` above `last` gives an empty list.
std::vector<int> Range(int first, int last) {
  std::vector<int> steps;
  for (int s = first; s <= last; ++s) steps.push_back(s);
  return steps;
}

class DrivenThroughTrigger : public PhysicsTest, public ::testing::WithParamInterface<float> {};

// A ball at 0.1 m per step crosses a 2 m box: its surface reaches the box at step 16 and
// leaves it at step 46, however the frames divide the steps.
TEST_P(DrivenThroughTrigger, EnterStayAndExitFallOnTheirSteps) {
  TriggerRecorder& zone = MakeTriggerBox("zone", Vec3(0.f), Vec3(2.f));
  // With radius 0.5 the ball's front is at -1.05 after 15 steps and at -0.95 after 16, past the
  // box's face at -1. Its back is at 0.95 after 45 steps and at 1.05 after 46. The odd 0.05 in the
  // start keeps each crossing midway between two steps, away from rounding.
  MakeBall("ball", Vec3(-3.05f, 0.f, 0.f), Vec3(5.f, 0.f, 0.f));
  while (physics.stepsRun() < 60) world.Frame(GetParam());

  EXPECT_EQ(zone.StepsOf('E'), std::vector<int>{16});
  EXPECT_EQ(zone.StepsOf('S'), Range(17, 45));
  EXPECT_EQ(zone.StepsOf('X'), std::vector<int>{46});
  for (const auto& m : zone.messages) {
    EXPECT_EQ(m.other, "ball");
    // Callbacks must see the fixed step's delta even when the frame around them is shorter or
    // longer.
    EXPECT_FLOAT_EQ(m.deltaTime, Time::kFixedDeltaTime);
  }
  EXPECT_FLOAT_EQ(world.time().deltaTime, GetParam()) << "the frame's delta is back after the step";
}

// Frames equal to, shorter than and longer than a step.
INSTANTIATE_TEST_SUITE_P(FrameTimes, DrivenThroughTrigger, ::testing::Values(0.02f, 1.f / 60.f, 0.05f));

TEST_F(PhysicsTest, StaticCollidersAndTriggersOverlappingTellNothing) {
  TriggerRecorder& zone = MakeTriggerBox("zone", Vec3(0.f), Vec3(2.f));
  TriggerRecorder& other = MakeTriggerBox("other zone", Vec3(0.5f, 0.f, 0.f), Vec3(2.f));
  Make("wall", Vec3(0.f)).AddComponent<BoxCollider>();
  // None of the three has a RigidBody or is marked as a mover, so even trigger against trigger
  // stays silent.
  RunFor(0.2);
  EXPECT_TRUE(zone.messages.empty());
  EXPECT_TRUE(other.messages.empty());
}

TEST_F(PhysicsTest, OnlyTriggerObjectsHearOfTheirOverlaps) {
  TriggerRecorder& zone = MakeTriggerBox("zone", Vec3(0.f), Vec3(2.f));
  // A body whose own collider is a trigger: both triggers' objects hear of each other.
  Object& probe = Make("probe", Vec3(-1.2f, 0.f, 0.f));
  probe.AddComponent<SphereCollider>().SetTrigger(true);
  probe.AddComponent<RigidBody>().SetUseGravity(false);
  auto& probeLog = probe.AddComponent<TriggerRecorder>();
  // A solid body's object hears nothing.
  RigidBody& ball = MakeBall("ball", Vec3(1.2f, 0.f, 0.f), Vec3(0.f));
  auto& ballLog = ball.object().AddComponent<TriggerRecorder>();
  // The probe reaches in to x = -0.7 and the ball to 0.7, so both overlap the zone but not each
  // other, and one step brings enters alone.
  world.Frame(Time::kFixedDeltaTime);

  ASSERT_EQ(zone.messages.size(), 2u);
  EXPECT_EQ(zone.messages[0].other, "probe");
  EXPECT_EQ(zone.messages[1].other, "ball");
  ASSERT_EQ(probeLog.messages.size(), 1u);
  EXPECT_EQ(probeLog.messages[0].other, "zone");
  EXPECT_EQ(probeLog.messages[0].kind, 'E');
  EXPECT_TRUE(ballLog.messages.empty());
}

TEST_F(PhysicsTest, ABodysTriggersIgnoreTheirOwnBody) {
  // A capturable body: a solid capsule, a trigger around it, and a trigger on a child object.
  Object& body = Make("body", Vec3(0.f));
  body.AddComponent<CapsuleCollider>();
  body.AddComponent<SphereCollider>().SetTrigger(true);
  body.AddComponent<RigidBody>().SetUseGravity(false);
  auto& own = body.AddComponent<TriggerRecorder>();
  Object& reach = world.CreateObject("reach", &body.transform());
  auto& reachBox = reach.AddComponent<BoxCollider>();
  reachBox.SetTrigger(true);
  reachBox.SetSize(Vec3(1.f, 1.f, 3.f));
  auto& child = reach.AddComponent<TriggerRecorder>();
  RunFor(0.1);
  EXPECT_TRUE(own.messages.empty());
  EXPECT_TRUE(child.messages.empty());

  // The child's trigger rides on the body and counts as moving.
  Make("post", Vec3(0.f, 0.f, 3.f)).AddComponent<BoxCollider>();
  // The reach box ends at z = 1.5 and the post's face is at 2.5, so they meet after about 0.2 s.
  // The body covers 1.5 m in the whole run, which keeps its solid capsule short of the post.
  body.GetComponent<RigidBody>()->SetVelocity(Vec3(0.f, 0.f, 5.f));
  RunFor(0.3);
  ASSERT_FALSE(child.messages.empty());
  EXPECT_EQ(child.messages[0].other, "post");
  EXPECT_EQ(child.messages[0].kind, 'E');
}

TEST_F(PhysicsTest, TriggerNamesTheColliderOfABodyThatTouchedIt) {
  // A body of two colliders: only its raised sphere reaches the zone.
  Object& cart = Make("cart", Vec3(-3.f, 0.f, 0.f));
  cart.AddComponent<BoxCollider>();
  cart.AddComponent<SphereCollider>().SetCenter(Vec3(0.f, 3.f, 0.f));
  auto& body = cart.AddComponent<RigidBody>();
  body.SetUseGravity(false);
  body.SetVelocity(Vec3(5.f, 0.f, 0.f));
  // The zone spans heights 2.5 to 3.5, above the cart's box, which ends at 0.5. In one second the
  // cart goes from x = -3 to 2, taking the sphere in and out again.
  TriggerRecorder& zone = MakeTriggerBox("zone", Vec3(0.f, 3.f, 0.f), Vec3(1.f));
  RunFor(1.0);
  ASSERT_FALSE(zone.messages.empty());
  for (const auto& m : zone.messages) EXPECT_EQ(m.otherType, "SphereCollider");
  EXPECT_EQ(zone.Count('E'), 1);
  EXPECT_EQ(zone.Count('X'), 1);
}

// Whatever takes a collider out of the pair ends it without an exit.
struct LeavingCase {
  const char* name;
  void (*leave)(World&, Collider& ballCollider, Object& zone);
  void (*comeBack)(Collider& ballCollider, Object& zone);  // null: gone for good
};

const LeavingCase kLeavingCases[] = {
    {"collider disabled", [](World&, Collider& c, Object&) { c.SetEnabled(false); },
     [](Collider& c, Object&) { c.SetEnabled(true); }},
    {"ball deactivated", [](World&, Collider& c, Object&) { c.object().SetActive(false); },
     [](Collider& c, Object&) { c.object().SetActive(true); }},
    {"zone deactivated", [](World&, Collider&, Object& zone) { zone.SetActive(false); },
     [](Collider&, Object& zone) { zone.SetActive(true); }},
    {"ball destroyed", [](World& w, Collider& c, Object&) { w.Destroy(c.object()); }, nullptr},
    {"collider destroyed", [](World& w, Collider& c, Object&) { w.Destroy(c); }, nullptr},
};

class LeavingATrigger : public PhysicsTest, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(LeavingATrigger, SendsNoExitAndEntersAgainOnReturn) {
  TriggerRecorder& zone = MakeTriggerBox("zone", Vec3(0.f), Vec3(2.f));
  RigidBody& ball = MakeBall("ball", Vec3(0.f), Vec3(0.f));
  Collider& collider = *ball.GetComponent<Collider>();
  RunFor(0.1);
  ASSERT_EQ(zone.Count('E'), 1);

  GetParam().leave(world, collider, zone.object());
  RunFor(0.1);
  EXPECT_EQ(zone.Count('X'), 0);
  // Read after the run that follows the leave, so the next five steps are compared with a settled
  // count.
  int stays = zone.Count('S');
  RunFor(0.1);
  EXPECT_EQ(zone.Count('S'), stays) << "no stay once out of the pair";

  // In the destroying cases `collider` may no longer refer to a live object, so this return has to
  // come before it is used again.
  if (!GetParam().comeBack) return;
  GetParam().comeBack(collider, zone.object());
  RunFor(0.1);
  // Leaving dropped the pair, so the return counts as new and brings a second enter instead of a
  // stay.
  EXPECT_EQ(zone.Count('E'), 2);
  EXPECT_EQ(zone.Count('X'), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingATrigger, ::testing::ValuesIn(kLeavingCases),
                         [](const auto& test) { return TestName(test.param.name); });

// A ball resting in a zone is one stay after another, whatever rebuilds either side's Bullet
// objects or their broadphase boxes meanwhile.
struct RestingCase {
  const char* name;
  // The pair has to be found whichever side was created first.
  bool zoneFirst;
  void (*change)(World&, RigidBody& ball, BoxCollider& zone);
};

// Every change keeps the ball inside the zone. Moved by 0.3, for example, the zone spans -0.7 to
// 1.3 in x and still holds the ball's -0.5 to 0.5.
const RestingCase kRestingCases[] = {
    {"nothing changes", true, [](World&, RigidBody&, BoxCollider&) {}},
    {"zone made after the ball", false, [](World&, RigidBody&, BoxCollider&) {}},
    {"ball's mass changes", true, [](World&, RigidBody& ball, BoxCollider&) { ball.SetMass(3.f); }},
    {"ball turns kinematic", true, [](World&, RigidBody& ball, BoxCollider&) { ball.SetKinematic(true); }},
    {"zone grows", true, [](World&, RigidBody&, BoxCollider& zone) { zone.SetSize(Vec3(3.f)); }},
    {"zone moved a little", true,
     [](World&, RigidBody&, BoxCollider& zone) { zone.transform().SetPosition(Vec3(0.3f, 0.f, 0.f)); }},
    {"a second zone round the ball goes", true,
     [](World& w, RigidBody&, BoxCollider&) { w.Destroy(*w.FindByName("second zone")); }},
};

class RestingInATrigger : public PhysicsTest, public ::testing::WithParamInterface<RestingCase> {};

TEST_P(RestingInATrigger, StaysEveryStep) {
  auto makeZone = [&] { return &MakeTriggerBox("zone", Vec3(0.f), Vec3(2.f)); };
  TriggerRecorder* zone = GetParam().zoneFirst ? makeZone() : nullptr;
  RigidBody& ball = MakeBall("ball", Vec3(0.f), Vec3(0.f));
  if (!zone) zone = makeZone();
  TriggerRecorder& second = MakeTriggerBox("second zone", Vec3(0.f), Vec3(4.f));
  RunFor(0.1);
  // Falls between steps 5 and 6; the 0.5 s after it end with step 30. A pair restarted by the
  // change would show as a second enter or a gap in the stays.
  GetParam().change(world, ball, *zone->object().GetComponent<BoxCollider>());
  RunFor(0.5);

  EXPECT_EQ(zone->StepsOf('E'), std::vector<int>{1});
  EXPECT_EQ(zone->StepsOf('S'), Range(2, 30));
  EXPECT_EQ(zone->Count('X'), 0);
  // One case destroys this zone, so `second` may be read only if the lookup still finds it.
  if (world.FindByName("second zone")) {
    EXPECT_EQ(second.StepsOf('S'), Range(2, 30));
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, RestingInATrigger, ::testing::ValuesIn(kRestingCases),
                         [](const auto& test) { return TestName(test.param.name); });

TEST_F(PhysicsTest, DisableAndEnableBetweenStepsIsALeaveAndAnEnter) {
  TriggerRecorder& zone = MakeTriggerBox("zone", Vec3(0.f), Vec3(2.f));
  RigidBody& ball = MakeBall("ball", Vec3(0.f), Vec3(0.f));
  RunFor(0.1);
  Collider& c = *ball.GetComponent<Collider>();
  // No step runs while the collider is off, yet the pair must still end: step 6 brings an enter,
  // not a stay.
  c.SetEnabled(false);
  c.SetEnabled(true);
  RunFor(0.02);
  EXPECT_EQ(zone.StepsOf('E'), (std::vector<int>{1, 6}));
  EXPECT_EQ(zone.Count('X'), 0);
}

// Counts exits only, and a class that overrides none itself but derives from it: triggers pass
// by the components that hear no message, and must still find these.
class ExitCounter : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.ExitCounter";
  void OnTriggerExit(Collider&) override { ++exits; }
  int exits = 0;
};
class InheritedExitCounter final : public ExitCounter {
 public:
  static constexpr std::string_view kTypeName = "Test.InheritedExitCounter";
};

TEST_F(PhysicsTest, ReceiversOfOneMessageHearItOwnOrInherited) {
  Object& zone = Make("zone", Vec3(0.f));
  zone.AddComponent<BoxCollider>().SetTrigger(true);
  auto& own = zone.AddComponent<ExitCounter>();
  auto& inherited = zone.AddComponent<InheritedExitCounter>();
  // Starts inside the zone and covers 5 m in the run, so it leaves once and does not return.
  MakeBall("ball", Vec3(-0.5f, 0.f, 0.f), Vec3(10.f, 0.f, 0.f));
  RunFor(0.5);
  EXPECT_EQ(own.exits, 1);
  EXPECT_EQ(inherited.exits, 1);
  EXPECT_FALSE(zone.transform().HearsTriggerMessages());
  EXPECT_TRUE(inherited.HearsTriggerMessages());
}

// Deactivates its own object on the first enter it hears of.
class Closer : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.Closer";
  void OnTriggerEnter(Collider& other) override {
    // Both sides of the pair are altered from within its own callback, which delivery has to
    // survive.
    world().Destroy(other.object());
    object().SetActive(false);
  }
};

TEST_F(PhysicsTest, ReceiversMayDeactivateAndDestroyDuringDelivery) {
  Object& zone = Make("zone", Vec3(0.f));
  zone.AddComponent<BoxCollider>().SetTrigger(true);
  zone.AddComponent<Closer>();
  // Added after the Closer, so it would hear each enter second; by then the zone is inactive.
  auto& after = zone.AddComponent<TriggerRecorder>();
  MakeBall("first", Vec3(-0.5f, 0.f, 0.f), Vec3(0.f));
  MakeBall("second", Vec3(0.5f, 0.f, 0.f), Vec3(0.f));
  RunFor(0.1);
  EXPECT_TRUE(after.messages.empty()) << "the zone went inactive before later messages";
  EXPECT_EQ(world.FindByName("first"), nullptr);

  // Reactivating must start the pair anew. If the zone still remembered the second ball, no enter
  // would come and the ball would survive.
  zone.SetActive(true);
  RunFor(0.1);
  EXPECT_EQ(world.FindByName("second"), nullptr) << "the zone met the second ball afresh";
}

TEST_F(PhysicsTest, MovedCollidersCountAsMovingWhenAgentOrKinematic) {
  TriggerRecorder& zone = MakeTriggerBox("zone", Vec3(0.f), Vec3(2.f));
  Object& agent = Make("agent", Vec3(-3.f, 0.f, 0.f));
  // The agent has no RigidBody, so this mark alone makes it count as moving.
  physics.SetKinematicMover(agent.AddComponent<CapsuleCollider>(), true);
  Object& lift = Make("lift", Vec3(0.f, -3.f, 0.f));
  lift.AddComponent<BoxCollider>();
  lift.AddComponent<RigidBody>().SetKinematic(true);
  Object& crate = Make("crate", Vec3(3.f, 0.f, 0.f));  // static: moving it by code does not count
  crate.AddComponent<BoxCollider>();
  // Nothing touches the zone yet, so the messages checked below come from the moves alone.
  RunFor(0.1);

  agent.transform().SetPosition(Vec3(-1.f, 0.f, 0.f));
  lift.transform().SetPosition(Vec3(0.f, -1.f, 0.f));
  crate.transform().SetPosition(Vec3(1.f, 0.f, 0.f));
  world.Frame(Time::kFixedDeltaTime);
  // All three now reach 0.5 m into the zone, but the crate has neither body nor mark and goes
  // unreported.
  ASSERT_EQ(zone.messages.size(), 2u);
  EXPECT_EQ(zone.messages[0].other, "agent");
  EXPECT_EQ(zone.messages[1].other, "lift");

  lift.transform().SetPosition(Vec3(0.f, -3.f, 0.f));
  // The agent still overlaps the zone. Losing the mark ends its pair with an exit, unlike
  // disabling or destroying a collider, which ends one silently.
  physics.SetKinematicMover(*agent.GetComponent<Collider>(), false);
  world.Frame(Time::kFixedDeltaTime);
  EXPECT_EQ(zone.Count('X'), 2) << "the lift left; the agent is no longer a mover";
  EXPECT_FLOAT_EQ(lift.transform().position().y, -3.f) << "kinematic bodies stay where code puts them";
}

}  // namespace
}  // namespace engine::testing

/*
 * Drives animators through whole world frames and checks their state, normalised time, pending
 * triggers and trace. The fixture builds a world with the animation system installed; tests make
 * an animator, change a parameter, run a counted number of frames and look at the result, so the
 * frame counts are part of what is tested. Later parts check the error text of faulty controller
 * files, load the game's own controllers, and bring animators in through the scene loader.
 */
#include "engine/animation/animator.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/animation/animation_system.hpp"
#include "engine/animation/register_animation.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"

namespace engine {
namespace {

constexpr float kDt = 1.f / 64.f;  // exact in binary, so state times add up exactly

const std::filesystem::path kFixtures = std::filesystem::path(HAUNT_SOURCE_DIR) / "tests/animation/fixtures";

// Parameters are addressed by hash throughout, while states are asked for by name; "Idle", "Push"
// and "Dying" serve as both.
const int kMove = Animator::StringToHash("Move");
const int kIdle = Animator::StringToHash("Idle");
const int kPush = Animator::StringToHash("Push");
const int kDying = Animator::StringToHash("Dying");
const int kMoveSpeed = Animator::StringToHash("MoveSpeed");
const int kLook = Animator::StringToHash("LookAtPlayers");
const int kKick = Animator::StringToHash("Kick");

// Each test gets its own fixture object, so worlds, traces and parameters never carry over from
// one test to the next.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : system_(InstallAnimation(world_, kFixtures)) {
    // Must be on before a test acts, because Traced only sees what was recorded.
    world_.trace().Record(true);
    // Stops the echo only; tests still read the log through lines() to check that nothing was
    // reported.
    world_.log().SetEcho(false);
  }

  // An animator on a live object; null controller: none.
  Animator& Make(const char* controller) {
    Animator& a = world_.CreateObject("guard").AddComponent<Animator>();
    if (controller) a.SetController(system_.Controller(controller));
    return a;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world_.Frame(kDt);
  }
  // Copies the entries of one kind in recorded order, so a result stays as it was while later
  // frames add to the trace.
  std::vector<Trace::Json> Traced(std::string_view kind) {
    std::vector<Trace::Json> out;
    for (const auto& e : world_.trace().recorded())
      if (e["kind"] == kind) out.push_back(e);
    return out;
  }

  // Declared before system_, whose initialiser installs into it; members are built in this order.
  World world_;
  AnimationSystem& system_;
};

TEST_F(AnimatorTest, TriggerMovesToTheStateItLeadsTo) {
  Animator& a = Make("Soldier");
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_EQ(a.currentStance(), Stance::Idle);

  // Setting a trigger only marks it. The switch comes when the next frame evaluates the
  // transitions.
  a.SetTrigger(kMove);
  Run(1);
  EXPECT_TRUE(a.IsInState("Run"));
  EXPECT_EQ(a.currentStateName(), "Run");
  EXPECT_EQ(a.currentStance(), Stance::Run);
  EXPECT_FALSE(a.IsTriggerSet(kMove)) << "the transition consumes its trigger";

  auto triggers = Traced("trigger");
  ASSERT_EQ(triggers.size(), 1u);
  // The trace names an object by its name and a number, so the first "guard" is "guard#1".
  EXPECT_EQ(triggers[0]["object"], "guard#1");
  EXPECT_EQ(triggers[0]["param"], "Move");
}

TEST_F(AnimatorTest, TriggerSetByATimerIsConsumedInThatFrame) {
  Animator& a = Make("Soldier");
  Run(1);
  // One frame has already run, so the timer falls due in the fifth: three frames stay in Idle and
  // the next one fires it. The delay is an exact multiple of the step, so rounding cannot move it
  // to a neighbouring frame.
  world_.scheduler().After(4 * kDt, nullptr, [&a] { a.SetTrigger(kMove); });
  Run(3);
  EXPECT_TRUE(a.IsInState("Idle"));
  Run(1);  // the timer's frame: it fires after Update, the animator evaluates after it
  EXPECT_TRUE(a.IsInState("Run"));
}

TEST_F(AnimatorTest, TriggerNoTransitionUsesStaysSetUntilOneDoes) {
  Animator& a = Make("Soldier");
  a.SetTrigger(kIdle);  // only Run leaves on Idle
  Run(10);
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_TRUE(a.IsTriggerSet(kIdle));

  a.SetTrigger(kMove);
  // Two triggers are pending, yet the frame makes one switch: it goes from Idle to Run on Move and
  // stops there. The Idle trigger has to wait for the following frame.
  Run(1);
  EXPECT_TRUE(a.IsInState("Run"));
  Run(1);
  EXPECT_TRUE(a.IsInState("Idle")) << "the stale Idle trigger is consumed as soon as Run can use it";
  EXPECT_FALSE(a.IsTriggerSet(kIdle));
}

TEST_F(AnimatorTest, ResetTriggerClearsAPendingTrigger) {
  Animator& a = Make("Soldier");
  a.SetTrigger(kIdle);
  a.ResetTrigger(kIdle);
  EXPECT_FALSE(a.IsTriggerSet(kIdle));
  a.SetTrigger(kMove);
  // Five frames rather than one: an Idle trigger that survived the reset would take the animator
  // back out of Run on the second.
  Run(5);
  EXPECT_TRUE(a.IsInState("Run"));
}

TEST_F(AnimatorTest, UnknownHashIsIgnoredButTraced) {
  Animator& a = Make("Soldier");
  int jump = Animator::StringToHash("Jump");
  a.SetTrigger(jump);
  a.SetBool(jump, true);
  Run(3);
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_FALSE(a.IsTriggerSet(jump));
  EXPECT_FALSE(a.GetBool(jump));
  // An undeclared parameter is not an error to report; the trace is the one place where the call
  // shows.
  EXPECT_TRUE(world_.log().lines().empty());

  // With a controller that lacks the parameter, the trace shows the hash in decimal after "#",
  // with a minus sign if it is negative.
  std::string label = "#" + std::to_string(jump);
  ASSERT_EQ(Traced("trigger").size(), 1u);
  EXPECT_EQ(Traced("trigger")[0]["param"], label);
  ASSERT_EQ(Traced("bool").size(), 1u);
  EXPECT_EQ(Traced("bool")[0]["param"], label);
  // The trace records the value asked for, although GetBool still answers false.
  EXPECT_EQ(Traced("bool")[0]["value"], true);
}

TEST_F(AnimatorTest, SpeedZeroFreezesStateTimeAndExitTime) {
  Animator& a = Make("Soldier");
  a.SetTrigger(kPush);  // Push returns to Idle at its end (exit time 1, length 1 s)
  // This frame only enters Push, at time 0. The 16 that follow add 16/64 s, which gives 0.25 of a
  // one-second state.
  Run(1);
  ASSERT_TRUE(a.IsInState("Push"));
  Run(16);
  float frozenAt = a.normalizedTime();
  EXPECT_FLOAT_EQ(frozenAt, 0.25f);

  a.SetSpeed(0.f);
  // Two seconds at normal speed, far more than Push has left, so any leak of time would end the
  // state.
  Run(128);
  EXPECT_TRUE(a.IsInState("Push"));
  EXPECT_FLOAT_EQ(a.normalizedTime(), frozenAt);

  a.SetSpeed(0.5f);
  Run(64);  // a second at half speed: another half second of state time
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.75f);
  // At half speed a frame adds 1/128, so the last quarter takes 32 frames. After 31 the time is
  // 0.75 + 31/128, about 0.992, still short of the exit time.
  Run(31);
  EXPECT_TRUE(a.IsInState("Push"));
  Run(1);  // reaches its end
  EXPECT_TRUE(a.IsInState("Idle"));

  auto speeds = Traced("speed");
  // Only the two SetSpeed calls are traced; the speed an animator starts with is not.
  ASSERT_EQ(speeds.size(), 2u);
  EXPECT_EQ(speeds[0]["value"], 0.0);
  EXPECT_EQ(speeds[1]["value"], 0.5);
}

TEST_F(AnimatorTest, TriggersStillSwitchStatesAtSpeedZero) {
  Animator& a = Make("Soldier");
  a.SetSpeed(0.f);
  a.SetTrigger(kDying);
  // Speed 0 holds back time, not conditions: the trigger is still evaluated, and the new state
  // then stays at its first instant.
  Run(1);
  EXPECT_TRUE(a.IsInState("Dying"));
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.f);
}

// The doll's controller: Still -> Walk when MoveSpeed > 0.5, Walk -> Still when < 0.1,
// Still -> Kick on Kick while MoveSpeed < 0.1, any -> Look while LookAtPlayers, Look -> Still.
struct ConditionCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and made of
  // letters, digits or underscores.
  const char* name;
  // The first of each pair is the parameter's hash. The second is the float to set, or a bool that
  // is true when not 0; a trigger ignores it.
  std::vector<std::pair<int, float>> frames;  // one parameter change per frame
  const char* expectedState;
  // Whether Kick should still be pending at the end, which tells a trigger that was never used
  // from one that was consumed.
  bool kickStillSet = false;
};

// Joins the world fixture to the case table, so each case starts with a new world and a new Doll.
class AnimatorConditionTest : public AnimatorTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimatorConditionTest, ReachesTheExpectedState) {
  Animator& a = Make("Doll");
  for (auto [hash, value] : GetParam().frames) {
    if (hash == kMoveSpeed) a.SetFloat(hash, value);
    if (hash == kLook) a.SetBool(hash, value != 0.f);
    if (hash == kKick) a.SetTrigger(hash);
    // A frame after every change makes the order count: "FloatBackBelow" passes through Walk at
    // 0.7 before 0.05 brings it back to Still.
    Run(1);
  }
  EXPECT_EQ(a.currentStateName(), GetParam().expectedState);
  EXPECT_EQ(a.IsTriggerSet(kKick), GetParam().kickStillSet);
}

// The value 0.3 lies between the two thresholds, neither above 0.5 nor below 0.1, so Still is
// kept, and a Kick set at that speed stays pending because a transition takes its trigger only
// when its other conditions hold too. "TriggerWithFloatHolding" never sets MoveSpeed and so relies
// on its starting value being below 0.1. "BoolTrue" starts from Walk to show that Look is reached
// from another state than Still.
INSTANTIATE_TEST_SUITE_P(
    Doll, AnimatorConditionTest,
    ::testing::Values(ConditionCase{"FloatAboveThreshold", {{kMoveSpeed, 0.7f}}, "Walk"},
                      ConditionCase{"FloatBetweenThresholds", {{kMoveSpeed, 0.3f}}, "Still"},
                      ConditionCase{"FloatBackBelow", {{kMoveSpeed, 0.7f}, {kMoveSpeed, 0.05f}}, "Still"},
                      ConditionCase{"BoolTrue", {{kMoveSpeed, 0.7f}, {kLook, 1.f}}, "Look"},
                      ConditionCase{"BoolBackToFalse", {{kLook, 1.f}, {kLook, 0.f}}, "Still"},
                      ConditionCase{"TriggerWithFloatHolding", {{kKick, 0.f}}, "Kick"},
                      ConditionCase{"TriggerWaitsForItsFloat", {{kMoveSpeed, 0.3f}, {kKick, 0.f}}, "Still", true}),
    [](const auto& param) { return param.param.name; });

TEST_F(AnimatorTest, AnyStateBoolTransitionDoesNotRestartItsState) {
  Animator& a = Make("Doll");
  a.SetBool(kLook, true);
  // The first frame enters Look and the other 32 advance it. The bool holds all along, so a
  // transition that entered its own state again would keep the time at 0.
  Run(33);
  EXPECT_TRUE(a.IsInState("Look"));
  EXPECT_FLOAT_EQ(a.normalizedTime(), 32 * kDt);
}

TEST_F(AnimatorTest, AnyStateTriggerRestartsItsState) {
  Animator& a = Make("Soldier");
  a.SetTrigger(kDying);
  Run(20);
  // Dying is already playing. Unlike a bool that merely stays true, a newly set trigger enters the
  // state again from its start.
  a.SetTrigger(kDying);
  Run(1);
  EXPECT_TRUE(a.IsInState("Dying"));
  EXPECT_FLOAT_EQ(a.normalizedTime(), 0.f);
}

// Frames in which nothing changed evaluate nothing, so a transition waiting on both a
// parameter and an exit time must still fire when either comes last, and one held at speed
// 0 when the speed comes back.
TEST_F(AnimatorTest, TransitionsFireWhenTheirParameterOrTheirExitTimeComesLast) {
  // Wind lasts one second and loops, so a normalised time of 0.5 is reached at frame 32 and 2 at
  // frame 128. The second exit time can only be met if the time keeps counting across loops
  // instead of going back to 0.
  const Json file = Json::parse(R"({
      "parameters": [{"name": "Armed", "type": "bool"}],
      "states": [{"name": "Wind", "length": 1, "loop": true}, {"name": "Fire"}, {"name": "Rest"}],
      "transitions": [
        {"from": "Wind", "to": "Fire", "exitTime": 0.5, "conditions": [{"bool": "Armed"}]},
        {"from": "Wind", "to": "Rest", "exitTime": 2}]})");
  // One constant controller serves all four animators; state, time, speed and parameters belong to
  // each animator.
  const auto controller = std::make_shared<const AnimatorController>(AnimatorController::FromJson(file, "test.json"));
  const int armed = Animator::StringToHash("Armed");
  // These pointers are kept while more objects are created, so a component must stay at its
  // address.
  Animator* early = &Make(nullptr);
  Animator* late = &Make(nullptr);
  Animator* held = &Make(nullptr);
  Animator* idle = &Make(nullptr);
  for (Animator* a : {early, late, held, idle}) a->SetController(controller);

  early->SetBool(armed, true);
  // Reaches 31/64, one frame short of the exit time, although the condition has held from the
  // start.
  Run(31);
  EXPECT_TRUE(early->IsInState("Wind"));
  Run(1);  // normalised time 0.5
  EXPECT_TRUE(early->IsInState("Fire")) << "armed long before its exit time";

  // Brings the count to 40 frames, a normalised time of 0.625, so the other animators are past 0.5
  // but still unarmed.
  Run(8);
  late->SetBool(armed, true);
  held->SetSpeed(0.f);
  // Both requirements are now met, but a transition with an exit time is not taken while the speed
  // is 0.
  held->SetBool(armed, true);
  Run(1);
  EXPECT_TRUE(late->IsInState("Fire")) << "armed after its exit time";
  Run(4);
  EXPECT_TRUE(held->IsInState("Wind")) << "the exit time waits at speed 0";
  held->SetSpeed(1.f);
  Run(1);
  EXPECT_TRUE(held->IsInState("Fire")) << "and fires once the speed is back";

  // The runs above add up to 46 frames, so this one stops at 127. Change any of them and the 46
  // must change too.
  Run(128 - 46 - 1);
  EXPECT_TRUE(idle->IsInState("Wind"));
  Run(1);  // the end of its second loop
  EXPECT_TRUE(idle->IsInState("Rest")) << "past one exit time, the next still comes due";
}

// With no controller there are no states and nothing to consume a trigger, so the animator is just
// a store of parameters.
TEST_F(AnimatorTest, WithoutAControllerParametersAreKeptAndTracedByName) {
  Animator& a = Make(nullptr);
  int open = Animator::StringToHash("Open");
  int angle = Animator::StringToHash("Angle");
  a.SetTrigger(kMove);
  a.SetBool(open, true);
  a.SetFloat(angle, 0.25f);
  a.SetFloat(angle, 0.25f);  // unchanged: not traced again
  Run(2);

  EXPECT_TRUE(a.IsTriggerSet(kMove));
  EXPECT_TRUE(a.GetBool(open));
  EXPECT_FLOAT_EQ(a.GetFloat(angle), 0.25f);
  EXPECT_EQ(a.currentStateName(), "");
  EXPECT_FALSE(a.IsInState("Idle"));
  // The name appears although no controller declares it, whereas a controller that lacks the
  // parameter makes the trace fall back to the number.
  EXPECT_EQ(Traced("trigger").at(0)["param"], "Move");
  EXPECT_EQ(Traced("bool").at(0)["param"], "Open");
  ASSERT_EQ(Traced("float").size(), 1u);
  EXPECT_EQ(Traced("float")[0]["param"], "Angle");
  // 0.25 is exact both as a float and as the double in the trace, so plain equality works; 0.1
  // would differ between the two.
  EXPECT_EQ(Traced("float")[0]["value"], 0.25);
  EXPECT_TRUE(world_.log().lines().empty());
}

// Pins the hash to known values. They exceed the range of int and wrap in the cast: 0xe40c292c
// becomes -468965076, so a hash may be negative and its sign means nothing.
TEST(AnimatorHash, IsStableFnv1a) {
  EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
  EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
  // The two spellings are separate parameters, so nothing may treat the digit and the word as the
  // same.
  EXPECT_NE(Animator::StringToHash("2PistolShootSide"), Animator::StringToHash("TwoPistolShootSide"));
}

// ---- controller files

struct BadController {
  // The test's name suffix, under the same limits as in ConditionCase.
  const char* name;
  const char* json;
  // All that follows the file name in the error, starting with the path to the faulty entry.
  const char* message;
};

class ControllerErrorTest : public ::testing::TestWithParam<BadController> {};

// An exception of another type is not caught here and fails the test as well.
TEST_P(ControllerErrorTest, NamesTheEntryAndTheFault) {
  try {
    AnimatorController::FromJson(Json::parse(GetParam().json), "test.json");
    FAIL() << "accepted";
  } catch (const ControllerError& e) {
    // Compares the whole text, so rewording a message in the parser means changing its row in the
    // table.
    EXPECT_EQ(std::string(e.what()), std::string("test.json") + GetParam().message);
  }
}

// A path gives the entry's index and, once its name has been read, the name in quotes: an unknown
// field gives ".states[0]", a bad length ".states[0] "A".length". Transitions have no name and
// show the index alone. "UnknownPose" lists every accepted stance in order, so adding one changes
// that row. "LengthBeyondFloat" uses 1e300, which JSON reads as a valid double but which a float
// cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Files, ControllerErrorTest,
    ::testing::Values(
        BadController{"UnknownField", R"({"states": [{"name": "A", "lenght": 2}]})",
                      ".states[0]: unknown field \"lenght\""},
        BadController{"ZeroLength", R"({"states": [{"name": "A", "length": 0}]})",
                      ".states[0] \"A\".length: must be more than 0 seconds"},
        BadController{"UnknownPose", R"({"states": [{"name": "Run", "pose": "running"}]})",
                      ".states[0] \"Run\".pose: no stance \"running\" (expected one of idle, walk, run, crouch, look, "
                      "aim, armsOut, armsUp, handsOnHips, dance, push, press, pull, slap, kick, jump, shake, slump, "
                      "dive, fallBack, fallSide, collapse)"},
        BadController{"PoseNotAName", R"({"states": [{"name": "A", "pose": 3}]})",
                      ".states[0] \"A\".pose: expected a name, got 3"},
        BadController{"LengthAsText", R"({"states": [{"name": "A", "length": "2"}]})",
                      ".states[0] \"A\".length: expected a number, got \"2\""},
        BadController{"LengthBeyondFloat", R"({"states": [{"name": "A", "length": 1e300}]})",
                      ".states[0] \"A\".length: expected a finite number, got 1e+300"},
        BadController{"NegativeLength", R"({"states": [{"name": "A", "length": -1}]})",
                      ".states[0] \"A\".length: must be more than 0 seconds"},
        BadController{"LoopAsNumber", R"({"states": [{"name": "A", "loop": 1}]})",
                      ".states[0] \"A\".loop: expected true or false, got 1"},
        BadController{"StateNotAnObject", R"({"states": ["A"]})", ".states[0]: expected an object, got \"A\""},
        BadController{"StatesNotAList", R"({"states": {"name": "A"}})", ".states: expected an array, got an object"},
        BadController{"NameAsNumber", R"({"states": [{"name": 7}]})", ".states[0].name: expected a name, got 7"},
        BadController{"BoolDefaultAsText", R"({"parameters": [{"name": "On", "type": "bool", "default": "yes"}]})",
                      ".parameters[0] \"On\".default: expected true or false, got \"yes\""},
        BadController{"NegativeExitTime",
                      R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exitTime": -0.5}]})",
                      ".transitions[0].exitTime: must not be negative"},
        BadController{"ThresholdAsText",
                      R"({"parameters": [{"name": "F", "type": "float"}], "states": [{"name": "A"}],
                          "transitions": [{"from": "any", "to": "A", "conditions": [{"float": "F", "less": "low"}]}]})",
                      ".transitions[0].conditions[0].less: expected a number, got \"low\""},
        BadController{"BadKind", R"({"parameters": [{"name": "A", "type": "int"}]})",
                      ".parameters[0] \"A\".type: expected \"trigger\", \"bool\" or \"float\", got \"int\""},
        BadController{"TwiceDeclared",
                      R"({"parameters": [{"name": "A", "type": "bool"}, {"name": "A", "type": "float"}]})",
                      ".parameters[1] \"A\": parameter \"A\" is declared twice (or its hash clashes)"},
        BadController{"NoDefaultState", R"({"states": [{"name": "A"}], "defaultState": "B"})",
                      ".defaultState: no state \"B\""},
        BadController{"NoTargetState",
                      R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
                      ".transitions[0].to: no state \"B\""},
        BadController{
            "UndeclaredParameter",
            R"({"states": [{"name": "A"}], "transitions": [{"from": "any", "to": "A", "conditions": [{"trigger": "Go"}]}]})",
            ".transitions[0].conditions[0]: no parameter \"Go\""},
        BadController{"WrongKind",
                      R"({"parameters": [{"name": "Go", "type": "trigger"}], "states": [{"name": "A"}],
                          "transitions": [{"from": "any", "to": "A", "conditions": [{"bool": "Go"}]}]})",
                      ".transitions[0].conditions[0]: parameter \"Go\" is not a bool"},
        BadController{"FloatWithoutComparison",
                      R"({"parameters": [{"name": "F", "type": "float"}], "states": [{"name": "A"}],
                          "transitions": [{"from": "any", "to": "A", "conditions": [{"float": "F"}]}]})",
                      ".transitions[0].conditions[0]: a float condition needs exactly one of \"greater\" or \"less\""},
        BadController{"NeverEndingTransition",
                      R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
                      ".transitions[0]: a transition needs conditions or an exitTime"},
        BadController{"StateNamedAny", R"({"states": [{"name": "any"}]})",
                      ".states[0] \"any\": \"any\" names every state in transitions; pick another state name"}),
    [](const auto& param) { return param.param.name; });

// Loading checks that every state's pose names a stance; a state left without one would stand,
// so only the resting states may.
TEST(GameControllers, EveryFileLoadsAndOnlyRestingStatesStand) {
  std::filesystem::path assets = std::filesystem::path(HAUNT_SOURCE_DIR) / "assets";
  AnimationSystem system(assets);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(assets / "animators")) {
    if (entry.path().extension() != ".json") continue;
    std::shared_ptr<const AnimatorController> controller;
    // An assertion, not an expectation: after a failed load the pointer would be null and the loop
    // below would follow it.
    ASSERT_NO_THROW(controller = system.Controller(entry.path().stem().string())) << entry.path();
    // Comparing the two answers checks both directions: a state named "Idle" must stand, and one
    // with any other name must not.
    for (const AnimatorState& state : controller->states())
      EXPECT_EQ(state.stance == Stance::Idle, state.name == "Idle") << entry.path().filename() << " " << state.name;
    ++count;
  }
  // Without this, a folder holding no controllers would pass.
  EXPECT_GT(count, 0);
  auto character = system.Controller("Character");
  // Both lookups return an index, so 0 counts as found and a negative number does not.
  EXPECT_GE(character->FindParameter(Animator::StringToHash("2PistolShootSide")), 0);
  EXPECT_GE(character->FindState("Idle"), 0);
}

TEST_F(AnimatorTest, CharacterControllerTogglesOnMoveAndSettlesOnIdle) {
  Animator& a = Make(nullptr);
  // The animation system is a temporary that is gone after this statement, so the controller has
  // to live on through its shared pointer.
  a.SetController(AnimationSystem(std::filesystem::path(HAUNT_SOURCE_DIR) / "assets").Controller("Character"));
  a.SetTrigger(kIdle);  // a body told to stand while standing: not left pending
  Run(1);
  a.SetTrigger(kMove);
  // The first frame enters Run. The second would drop back to Idle if the earlier Idle trigger
  // were still pending.
  Run(2);
  EXPECT_TRUE(a.IsInState("Run"));
  a.SetTrigger(kMove);  // walkers fire Move on stopping too
  Run(1);
  EXPECT_TRUE(a.IsInState("Idle"));
  a.SetTrigger(kPush);
  // 80 frames last 1.25 s and the first is spent entering Push, so the gesture must end within the
  // other 79.
  Run(80);  // a gesture goes back to Idle at its end
  EXPECT_TRUE(a.IsInState("Idle"));
  a.SetTrigger(kDying);
  // Just over three seconds, to show that Dying, unlike a gesture, does not lead back to Idle.
  Run(200);
  EXPECT_TRUE(a.IsInState("Dying"));
}

// ---- through the scene loader

class AnimatorSceneTest : public AnimatorTest {
 protected:
  // The base class has put the system into the world; the loader also needs the component types
  // registered so that a scene file can name them.
  AnimatorSceneTest() { RegisterAnimation(registry_); }
  Registry registry_;
};

TEST_F(AnimatorSceneTest, SceneNamesItsControllerAndClip) {
  SceneLoader loader(registry_, kFixtures);
  loader.Load(world_, kFixtures / "scenes/guards.json", 0);
  Animator* guard = world_.FindById("guard")->GetComponent<Animator>();
  ASSERT_NE(guard, nullptr);
  EXPECT_TRUE(guard->IsInState("Idle"));
  EXPECT_FLOAT_EQ(guard->speed(), 0.5f);
  guard->SetTrigger(kMove);
  Run(1);
  EXPECT_TRUE(guard->IsInState("Run"));
  // The test never plays the door's clip; the loaded scene must start it, and within this second
  // it reaches its height of 2.
  Run(64);
  EXPECT_FLOAT_EQ(world_.FindById("door")->transform().localPosition().y, 2.f);
}

TEST_F(AnimatorSceneTest, MissingControllerRefusesTheScene) {
  std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "missing_controller.json";
  // The stream is a temporary, so the file is written and closed by the end of the statement,
  // before the loader opens it.
  std::ofstream(file)
      << R"({"objects": [{"id": "guard", "components": [{"type": "Animator", "controller": "Nobody"}]}]})";
  SceneLoader loader(registry_, kFixtures);
  try {
    loader.Load(world_, file, 0);
    FAIL() << "accepted";
  } catch (const SceneError& e) {
    // Looks for this part inside the message, which leaves the text around it free.
    EXPECT_NE(std::string(e.what()).find(
                  "object \"guard\": Animator.controller: assets/animators/Nobody.json: no such controller file"),
              std::string::npos)
        << e.what();
  }
  // A refused scene must leave nothing behind, not even the object whose component was at fault.
  EXPECT_EQ(world_.FindById("guard"), nullptr);
}

}  // namespace
}  // namespace engine

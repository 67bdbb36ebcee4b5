/*
 * Steps a world frame by frame and checks which touches and axis values the input system then
 * shows. Events come in two ways, as direct calls such as FingerDown or SetKeyAxis, or as timed
 * entries on the system's script. Touches from both are listed only once a frame has run, so the
 * tests queue events, call Frame and compare. The fixture builds a new world for each test, and
 * complaints are read back from its log.
 */
#include "engine/input/input_system.hpp"

#include <gtest/gtest.h>

#include "engine/input/register_input.hpp"

namespace engine {
namespace {

// Script times in the tests are multiples of this step: an event at 0.1 shows in the first frame
// and one at 0.4 in the fourth.
constexpr float kDt = 0.1f;

struct Listed {
  int fingerId;
  TouchPhase phase;
  bool operator==(const Listed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Listed; a failed comparison then prints finger and phase.
void PrintTo(const Listed& l, std::ostream* os) { *os << l.fingerId << ":" << TouchPhaseName(l.phase); }

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    // Turning the echo off does not stop recording: tests below still read the messages through
    // lines().
    world.log().SetEcho(false);
    input = &InstallInput(world);
  }

  // Keeps the order of touches(), so comparing the result checks the order of fingers as well as
  // their phases.
  std::vector<Listed> Frame() {
    world.Frame(kDt);
    std::vector<Listed> listed;
    for (const Touch& t : input->touches()) listed.push_back({t.fingerId, t.phase});
    return listed;
  }

  World world;
  InputSystem* input = nullptr;
};

using P = TouchPhase;

TEST_F(InputTest, ScriptedDragGoesThroughEachPhaseFrameByFrame) {
  ScriptedInput& script = input->script();
  script.AddTouch(0.1, 0, P::Began, {540, 700});
  script.AddTouch(0.2, 0, P::Moved, {600, 760});
  // Nothing is scripted at 0.3, so the third frame must show the finger as Stationary at the
  // position it got in the second.
  script.AddTouch(0.4, 0, P::Ended, {620, 780});

  EXPECT_EQ(Frame(), (std::vector<Listed>{{0, P::Began}}));
  EXPECT_EQ(input->touches()[0].position, Vec2(540, 700));
  EXPECT_EQ(Frame(), (std::vector<Listed>{{0, P::Moved}}));
  EXPECT_EQ(input->touches()[0].position, Vec2(600, 760));
  EXPECT_EQ(Frame(), (std::vector<Listed>{{0, P::Stationary}}));
  EXPECT_EQ(input->touches()[0].position, Vec2(600, 760));
  EXPECT_EQ(Frame(), (std::vector<Listed>{{0, P::Ended}}));
  EXPECT_EQ(input->touches()[0].position, Vec2(620, 780));
  EXPECT_EQ(Frame(), (std::vector<Listed>{}));
  EXPECT_EQ(script.pendingCount(), 0u);
  EXPECT_TRUE(world.log().lines().empty());
}

TEST_F(InputTest, FingersAreListedInTheOrderTheyWentDown) {
  input->FingerDown(7, {100, 100});
  EXPECT_EQ(Frame(), (std::vector<Listed>{{7, P::Began}}));
  input->FingerDown(2, {300, 300});
  input->FingerMove(7, {110, 100});
  EXPECT_EQ(Frame(), (std::vector<Listed>{{7, P::Moved}, {2, P::Began}}));
  input->FingerUp(7, {110, 100});
  EXPECT_EQ(Frame(), (std::vector<Listed>{{7, P::Ended}, {2, P::Stationary}}));
  // Finger 7 was listed as Ended in the last frame, so this is a new touch and takes its place
  // behind finger 2.
  input->FingerDown(7, {500, 500});
  EXPECT_EQ(Frame(), (std::vector<Listed>{{2, P::Stationary}, {7, P::Began}}));
}

TEST_F(InputTest, EveryPhaseOfAFingerIsSeenForAFrameEvenWhenEventsBunchUp) {
  // A tap inside one frame, then the same finger down again while its end is still listed.
  input->FingerDown(0, {10, 10});
  // The move arrives before Began has been shown, so it changes only the position, to (20, 20).
  // The up waits for frame 2, the second down for frame 3 and the cancel for frame 4.
  input->FingerMove(0, {20, 20});
  input->FingerUp(0, {30, 30});
  input->FingerDown(0, {40, 40});
  input->FingerCancel(0);
  EXPECT_EQ(Frame(), (std::vector<Listed>{{0, P::Began}}));
  EXPECT_EQ(input->touches()[0].position, Vec2(20, 20));
  EXPECT_EQ(Frame(), (std::vector<Listed>{{0, P::Ended}}));
  EXPECT_EQ(input->touches()[0].position, Vec2(30, 30));
  EXPECT_EQ(Frame(), (std::vector<Listed>{{0, P::Began}}));
  EXPECT_EQ(input->touches()[0].position, Vec2(40, 40));
  EXPECT_EQ(Frame(), (std::vector<Listed>{{0, P::Canceled}}));
  EXPECT_EQ(Frame(), (std::vector<Listed>{}));
}

TEST_F(InputTest, StrayWindowEventsAreIgnored) {
  input->FingerMove(3, {1, 1});
  input->FingerUp(3, {1, 1});
  EXPECT_EQ(Frame(), (std::vector<Listed>{}));
  EXPECT_TRUE(world.log().lines().empty());
}

TEST_F(InputTest, ScriptThatContradictsItselfIsReportedAndSkipped) {
  ScriptedInput& script = input->script();
  script.AddTouch(0.1, 1, P::Moved, {5, 5});
  script.AddTouch(0.1, 2, P::Began, {5, 5});
  // The refused second Began must leave finger 2 as it was, down and unmoved, hence Stationary in
  // the next frame.
  script.AddTouch(0.2, 2, P::Began, {6, 6});
  EXPECT_EQ(Frame(), (std::vector<Listed>{{2, P::Began}}));
  EXPECT_EQ(Frame(), (std::vector<Listed>{{2, P::Stationary}}));
  EXPECT_EQ(world.log().lines(),
            (std::vector<std::string>{"scripted input at t=0.1: finger 1 moved while not down",
                                      "scripted input at t=0.2: finger 2 began while already down"}));
}

TEST_F(InputTest, ScriptedEventsRunInTimeOrderWhateverTheOrderAdded) {
  std::vector<std::string> ran;
  ScriptedInput& script = input->script();
  script.AddAction(0.2, [&] { ran.push_back("second"); });
  script.AddAction(0.1, [&] { ran.push_back("first"); });
  // Shares its time with "second" and must run after it, because ties keep the order of adding.
  script.AddAction(0.2, [&] { ran.push_back("third"); });
  Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
  Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
}

// A new target is approached by 0.3 a frame without passing it: 0.9 goes to 1, not 1.2. On
// reversal the value drops to 0 first, so 1 becomes -0.3 rather than 0.7, while a release from
// -0.6 passes through -0.3.
TEST_F(InputTest, KeyAxisRisesAtItsSensitivityAndSnapsToZeroOnReversal) {
  struct Step {
    float target;
    float expected;
  };
  // dt 0.1 at 3 units per second: 0.3 a frame.
  const Step steps[] = {{1, 0.3f},   {1, 0.6f}, {1, 0.9f},   {1, 1.f},    {1, 1.f},  // rises, then holds
                        {-1, -0.3f},                                                 // snaps to 0, then moves on
                        {0, 0.f},                                                    // released: back to 0
                        {1, 0.3f},   {0, 0.f},  {-1, -0.3f}, {-1, -0.6f}, {0, -0.3f}};
  int frame = 0;
  for (const Step& s : steps) {
    input->SetKeyAxis("Horizontal", s.target);
    Frame();
    EXPECT_NEAR(input->GetAxis("Horizontal"), s.expected, 1e-5) << "frame " << ++frame;
  }
  EXPECT_EQ(input->GetAxis("Vertical"), 0.f);
}

TEST_F(InputTest, RawAndScriptedAxesAreNotSmoothed) {
  input->script().AddAxis(0.1, "Vertical", -0.5f);
  input->SetRawAxis("Horizontal", 0.25f);
  // A raw value can be read at once, while the scripted one needs the frame in which its time
  // comes.
  EXPECT_EQ(input->GetAxis("Horizontal"), 0.25f);
  Frame();
  EXPECT_EQ(input->GetAxis("Vertical"), -0.5f);
  EXPECT_EQ(input->GetAxis("Horizontal"), 0.25f);
  // Keys and a stick on one axis: the one pushed further wins.
  input->SetKeyAxis("Horizontal", 1.f);
  // One frame lifts the key value to 0.3, which beats the stick's 0.25.
  Frame();
  EXPECT_EQ(input->GetAxis("Horizontal"), 0.3f);
  // By place, as steering reads them every frame.
  EXPECT_EQ(input->GetAxis(InputSystem::kHorizontal), 0.3f);
  EXPECT_EQ(input->GetAxis(InputSystem::kVertical), -0.5f);
}

TEST_F(InputTest, UnknownAxisReadsZeroAndIsReportedOnce) {
  EXPECT_EQ(input->GetAxis("Jump"), 0.f);
  EXPECT_EQ(input->GetAxis("Jump"), 0.f);
  EXPECT_EQ(world.log().lines(),
            (std::vector<std::string>{"input: no axis named \"Jump\" (known: Horizontal, Vertical)"}));
}

TEST(TouchPhaseNames, ParseWhatTheyPrint) {
  for (TouchPhase p : {P::Began, P::Moved, P::Stationary, P::Ended, P::Canceled})
    EXPECT_EQ(ParseTouchPhase(TouchPhaseName(p)), p);
  // An unknown name gives an empty optional, so a caller can tell it from a real phase.
  EXPECT_EQ(ParseTouchPhase("pressed"), std::nullopt);
}

}  // namespace
}  // namespace engine

/*
 * Feeds raw finger events and axis values into a running GameWorld and checks the direction vector
 * the two input components report. Finger events are queued first, a frame then consumes them, and
 * the vector is read afterwards, so the order of event, frame and check matters in each touch
 * test. Together the touch tests follow one drag through its life: it starts at a press inside the
 * margin, measures from that point, and ends when its finger lifts, is cancelled or is no longer
 * listed.
 */
#include <gtest/gtest.h>

#include "game/input/axis_to_vector.hpp"
#include "game/input/touch_to_vector.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using engine::Vec2;

// On the default 1080 × 1920 screen the start region is x in (54, 1026), y in (96, 1824).
class TouchToVectorTest : public ::testing::Test {
 protected:
  TouchToVectorTest() {
    game.LoadScene(
        R"([{"id": "body", "components": [{"type": "Input.TouchToVector"}, {"type": "Input.AxisToVector"}]}])");
    game.RunFrames(1);  // Start: the region in pixels
  }
  Vec2 Vector() { return game.Get<Input::TouchToVector>("body").Vector(); }
  // One frame with the given raw finger events already queued.
  Vec2 Frame() {
    game.RunFrames(1);
    return Vector();
  }

  GameWorld game;
};

TEST_F(TouchToVectorTest, ADragGivesTheUnitDirectionFromWhereTheFingerWentDown) {
  game.input().FingerDown(0, {540, 900});
  EXPECT_EQ(Frame(), Vec2(0, 0));
  // A drag of zero length has no direction to normalise, so the result must stay (0, 0).
  EXPECT_EQ(Frame(), Vec2(0, 0)) << "held on its start point";
  game.input().FingerMove(0, {540.5f, 900});
  EXPECT_EQ(Frame(), Vec2(1, 0)) << "the slightest movement is full length";
  // From (540, 900) this is a drag of (-300, -400), 500 pixels long, which gives (-0.6, -0.8).
  game.input().FingerMove(0, {240, 500});
  EXPECT_NEAR(Frame().x, -0.6f, 1e-5f);
  EXPECT_NEAR(Vector().y, -0.8f, 1e-5f);
  EXPECT_NEAR(Frame().x, -0.6f, 1e-5f) << "a stationary finger keeps its direction";
  game.input().FingerUp(0, {240, 500});
  EXPECT_EQ(Frame(), Vec2(0, 0));
}

TEST_F(TouchToVectorTest, OnlyAFingerThatGoesDownStrictlyInsideTheMarginStartsADrag) {
  struct Case {
    Vec2 down;
    bool starts;
  };
  // The bounds are 5% and 95% of each screen side: 54 and 1026 of 1080, 96 and 1824 of 1920. The
  // rows try each bound itself, which must fail, and the pixel just inside it, which must work.
  const Case cases[] = {
      {{54, 900}, false}, {{55, 900}, true},    {{1026, 900}, false}, {{1025, 900}, true}, {{540, 96}, false},
      {{540, 97}, true},  {{540, 1824}, false}, {{540, 1823}, true},  {{10, 10}, false},
  };
  int finger = 0;
  for (const Case& c : cases) {
    game.input().FingerDown(finger, c.down);
    Frame();
    // Into the middle of the screen: a drag that never started stays (0, 0).
    game.input().FingerMove(finger, {540, 960});
    // No row presses at (540, 960), so a drag that did start always has a length and gives a
    // nonzero vector.
    EXPECT_EQ(Frame() != Vec2(0, 0), c.starts) << "down at " << c.down.x << ", " << c.down.y;
    // The finger has to be lifted and a frame run before the next row, because a touch that is
    // still down keeps a new one from starting a drag.
    game.input().FingerUp(finger, {540, 960});
    Frame();
    ++finger;
  }
}

TEST_F(TouchToVectorTest, ASecondFingerIsIgnoredEvenAfterTheFirstLifts) {
  game.input().FingerDown(0, {540, 900});
  Frame();
  game.input().FingerDown(1, {300, 300});
  game.input().FingerMove(0, {640, 900});
  EXPECT_EQ(Frame(), Vec2(1, 0));
  game.input().FingerMove(1, {300, 800});
  EXPECT_EQ(Frame(), Vec2(1, 0)) << "the second finger does not steer";
  game.input().FingerUp(0, {640, 900});
  EXPECT_EQ(Frame(), Vec2(0, 0)) << "the second finger is still down";
  game.input().FingerMove(1, {300, 100});
  EXPECT_EQ(Frame(), Vec2(0, 0)) << "and is not taken up";
  game.input().FingerUp(1, {300, 100});
  Frame();
  game.input().FingerDown(1, {540, 900});
  Frame();
  game.input().FingerMove(1, {540, 1000});
  EXPECT_EQ(Frame(), Vec2(0, 1)) << "until it is put down again";
}

TEST_F(TouchToVectorTest, AFingerThatGoesDownAsTheTrackedOneLiftsIsNotTakenUp) {
  game.input().FingerDown(0, {540, 900});
  Frame();
  // The lift and the new press arrive in the same frame. A drag can begin only at a press, so once
  // this one is passed over, moving finger 1 later does not steer either.
  game.input().FingerUp(0, {540, 900});
  game.input().FingerDown(1, {540, 900});
  EXPECT_EQ(Frame(), Vec2(0, 0));
  game.input().FingerMove(1, {640, 900});
  EXPECT_EQ(Frame(), Vec2(0, 0));
}

TEST_F(TouchToVectorTest, ACanceledTouchEndsTheDrag) {
  game.input().FingerDown(0, {540, 900});
  Frame();
  game.input().FingerMove(0, {540, 1000});
  EXPECT_EQ(Frame(), Vec2(0, 1));
  game.input().FingerCancel(0);
  EXPECT_EQ(Frame(), Vec2(0, 0));
}

TEST_F(TouchToVectorTest, DisablingZeroesTheOutputButKeepsTheDrag) {
  auto& touch = game.Get<Input::TouchToVector>("body");
  game.input().FingerDown(0, {540, 900});
  Frame();
  game.input().FingerMove(0, {540, 1000});
  EXPECT_EQ(Frame(), Vec2(0, 1));
  touch.SetEnabled(false);
  // Read without running a frame, so the zero has to come from disabling itself.
  EXPECT_EQ(Vector(), Vec2(0, 0));
  // Measured from the original press at (540, 900) this is (100, 0), hence (1, 0). Had the start
  // point been taken again on enabling, the result would be (0, 0).
  game.input().FingerMove(0, {640, 900});
  Frame();
  touch.SetEnabled(true);
  EXPECT_EQ(Frame(), Vec2(1, 0)) << "the same finger, from the same start point";
}

// While disabled the component misses the frame in which its finger ends; on its next
// frame the finger is no longer listed at all, which ends the drag.
TEST_F(TouchToVectorTest, AFrameWithoutTheTrackedTouchEndsTheDrag) {
  auto& touch = game.Get<Input::TouchToVector>("body");
  game.input().FingerDown(0, {540, 900});
  Frame();
  touch.SetEnabled(false);
  game.input().FingerUp(0, {540, 900});
  // One frame carries the lift and the next drops the touch from the list, which the count then
  // confirms.
  game.RunFrames(2);
  ASSERT_EQ(game.input().touchCount(), 0);
  touch.SetEnabled(true);
  // This frame, enabled and with no touches, is where the old drag is let go. It must come before
  // the new press, which would otherwise arrive while finger 0 is still tracked.
  Frame();
  game.input().FingerDown(1, {540, 900});
  Frame();
  game.input().FingerMove(1, {440, 900});
  EXPECT_EQ(Frame(), Vec2(-1, 0)) << "a new finger can start a drag: the old one was let go";
}

TEST(AxisToVectorTest, PassesTheAxesThroughUnnormalisedAndZeroesWhenDisabled) {
  GameWorld game;
  game.LoadScene(R"([{"id": "body", "components": [{"type": "Input.AxisToVector"}]}])");
  auto& axes = game.Get<Input::AxisToVector>("body");
  game.Axes(0.5f, -0.25f);
  game.RunFrames(2);
  // The input is about 0.56 long, so normalising it would give roughly (0.89, -0.45) instead.
  EXPECT_EQ(axes.Vector(), Vec2(0.5f, -0.25f));
  axes.SetEnabled(false);
  EXPECT_EQ(axes.Vector(), Vec2(0, 0));
  // Zeroed before enabling, so the last check shows that the axes are read afresh and the earlier
  // value is not restored.
  game.Axes(0, 0);
  axes.SetEnabled(true);
  game.RunFrames(1);
  EXPECT_EQ(axes.Vector(), Vec2(0, 0));
}

}  // namespace
}  // namespace game::testing

#include "game/movement/steering.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"

namespace game::testing {
namespace {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

constexpr float kMoveSpeed = 6.8f;
constexpr float kTurnRate = 25.f;  // radians per second: 23.9 degrees a frame at 60 fps

void ExpectNear(Vec3 a, Vec3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct StepCase {
  const char* name;
  float facingDegrees;  // yaw: 0 faces +Z, 90 faces +X
  Vec2 input;
  float dt;
  float turnDegrees;  // how far the facing turns this frame
  bool moves;
};

// An upright body turns in the ground plane; any other rotation goes the general way. The two
// must agree: each case is stepped from a yaw and from the same yaw with a hair of roll.
TEST(SteerStepTest, AnUprightBodyTurnsAsTheGeneralRotationDoes) {
  const StepCase cases[] = {
      {"ahead", 0, {0, 1}, 1 / 60.f, 0, true},
      {"ahead, long and short inputs alike", 0, {0, 0.3f}, 1 / 60.f, 0, true},
      {"10 degrees right: faces it and runs", 0, {5 * 0.173648f, 5 * 0.984808f}, 1 / 60.f, 10, true},
      {"20 degrees left: faces it, too sharp to run", 0, {-0.342020f, 0.939693f}, 1 / 60.f, 20, false},
      {"45 degrees: the frame's whole turn", 0, {1, 1}, 1 / 60.f, 23.873f, false},
      {"a short frame turns less and runs while turning", 0, {1, 1}, 0.01f, 14.324f, true},
      {"straight behind from +X", 90, {-1, 0}, 1 / 60.f, 23.873f, false},
      {"straight behind from -Z", 180, {0, 1}, 1 / 60.f, 23.873f, false},
      {"behind and to the right, from the back quadrant", 200, {0.5f, 1}, 1 / 60.f, 23.873f, false},
      {"a vector too short to count", 30, {1e-6f, 0}, 1 / 60.f, 0, false},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::TurnLimit limit(c.dt * kTurnRate);
    const Quat yaw = engine::AngleAxis(c.facingDegrees, engine::kWorldUp);
    const Movement::SteeringStep level = Movement::SteerStep(yaw, c.input, kMoveSpeed, limit);
    const Quat rolled = yaw * engine::AngleAxis(0.01f, engine::kWorldForward);
    const Movement::SteeringStep general = Movement::SteerStep(rolled, c.input, kMoveSpeed, limit);

    const Vec3 before = yaw * engine::kWorldForward;
    const Vec3 after = level.look * engine::kWorldForward;
    ExpectNear(after, general.look * engine::kWorldForward, 1e-5f);
    ExpectNear(level.velocity, general.velocity, 1e-4f);
    EXPECT_EQ(level.hasInput, general.hasInput);
    EXPECT_NEAR(glm::length(level.look), 1.f, 1e-6f);
    EXPECT_NEAR(engine::AngleBetween(before, after), c.turnDegrees, 0.05f);
    const Vec3 wanted(c.input.x, 0, c.input.y);
    if (level.hasInput) {
      EXPECT_NEAR(engine::AngleBetween(after, wanted), engine::AngleBetween(before, wanted) - c.turnDegrees, 0.05f)
          << "turns toward the input";
    }
    EXPECT_EQ(level.velocity != Vec3(0.f), c.moves);
    if (c.moves) ExpectNear(level.velocity, after * kMoveSpeed, 1e-4f);
  }
}

TEST(SteerStepTest, StraightBehindTurnsTheWayWorldUpTurns) {
  const Movement::SteeringStep step =
      Movement::SteerStep(Quat(1, 0, 0, 0), {0, -1}, kMoveSpeed, engine::TurnLimit(glm::radians(90.f)));
  ExpectNear(step.look * engine::kWorldForward, engine::kWorldRight, 1e-6f);
}

// Writing a rotation marks the body moved, which re-poses it in physics at the next step.
TEST(SteerTest, ABodyAlreadyFacingItsInputOrWithoutInputIsNotWritten) {
  engine::World world;
  engine::Transform& body = world.CreateObject("body").transform();
  body.SetEulerAngles({0, 37, 0});
  const engine::TurnLimit limit(kTurnRate / 60.f);
  for (const Vec2 input : {Vec2(0.f), Vec2(-0.6f, 0.8f), Vec2(-3.f, 4.f), Vec2(0.f)}) {
    for (int frame = 0; frame < 10; ++frame) Movement::Steer(body, nullptr, input, kMoveSpeed, limit);
    const uint64_t settled = body.changeCount();
    for (int frame = 0; frame < 10; ++frame) Movement::Steer(body, nullptr, input, kMoveSpeed, limit);
    EXPECT_EQ(body.changeCount(), settled) << "input " << input.x << ", " << input.y;
  }
}

}  // namespace
}  // namespace game::testing

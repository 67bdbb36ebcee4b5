/*
 * Plays a complete fixture scene from a walkthrough for ten seconds, then judges the run in two
 * ways. The recorded trace gives the times of the captures, and the final state of objects, camera
 * and settings shows how the run ended.
 */
#include <gtest/gtest.h>

#include "game/cameras/smooth_follow.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

// The playground played by its walkthrough: the spirit drags into A, A steers on the axes
// into B, B walks through the height zone onto the platform and takes the crown there.
TEST(PlaygroundTest, TheWalkthroughCapturesAThenBAndLiftsBOntoThePlatformToWin) {
  GameWorld game;
  game.LoadSceneFile(fs::path(HAUNT_SOURCE_DIR) / "tests" / "fixtures" / "scenes" / "playground.json");
  game.FeedWalkthrough(fs::path(HAUNT_SOURCE_DIR) / "tests" / "fixtures" / "walkthroughs" / "playground.json");
  game.Run(10);

  // Gives the time of the first matching event, or -1 if there is none; a null param accepts the
  // first event of that kind.
  auto first = [&](const char* kind, const char* object, const char* param = nullptr) {
    for (const Json& e : game.Trace(kind, object))
      if (!param || e["param"] == param) return e["t"].get<double>();
    return -1.0;
  };
  const double spiritLost = first("trigger", "spirit", "Capture");
  const double aCaptured = first("tag", "bodyA");
  const double bCaptured = first("tag", "bodyB");
  ASSERT_GT(spiritLost, 0) << "the spirit never reached A";
  ASSERT_GT(aCaptured, 0);
  ASSERT_GT(bCaptured, 0) << "A never reached B";
  // The tag changes half a second after the Capture trigger, give or take one frame. If bodyA's
  // trigger were missing, its -1 would push the next difference above 1 and fail that check too.
  EXPECT_NEAR(aCaptured - spiritLost, 0.5, game.frameTime);
  EXPECT_NEAR(bCaptured - first("trigger", "bodyA", "Capture"), 0.5, game.frameTime);

  EXPECT_FALSE(game.Find("spirit").activeSelf());
  EXPECT_FALSE(game.Find("bodyA").activeSelf());
  EXPECT_TRUE(game.Find("movePanel").activeSelf());
  EXPECT_FALSE(game.Find("bodyB").activeSelf()) << "B went into the crown";
  EXPECT_EQ(Cameras::SmoothFollow::instance->Target(), &game.Find("crown").transform());
  EXPECT_TRUE(game.Find("hud/winScreen").activeSelf());
  EXPECT_FALSE(game.Find("hud/loseScreen").activeSelf());
  EXPECT_EQ(game.settings->GetInt("Coins", 0), 100);
  const engine::Vec3 offset = Cameras::SmoothFollow::instance->targetOffset;
  EXPECT_EQ(offset.z, -3.f) << "the view change B's capture asked for";
  EXPECT_NEAR(offset.y, 1.f, 0.1f) << "the height zone's camera offset";
  const engine::Vec3 b = game.Find("bodyB").transform().position();
  EXPECT_GT(b.z, 18.f) << "on the platform";
  EXPECT_NEAR(b.y, 1.9f, 0.05f) << "standing on it";
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(game.Errors().empty()) << game.Errors().front();
}

}  // namespace
}  // namespace game::testing

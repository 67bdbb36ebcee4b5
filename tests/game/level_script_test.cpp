/*
 * Exercises the helpers that level scripts are built from: timers, per-frame streams, glides,
 * turns, awards, triggers, screens and hooks. The fixture loads a small hand-written scene and
 * runs one frame; a test then usually adds a Script to the "level" object, calls a helper,
 * advances the world and reads back objects, traces or errors. Much of it is about lifetime: what
 * a script started must end with the script, and a target that has gone must not be touched.
 */
#include "game/gameplay/level_scripts/level_script.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/effects/sound_source.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/gameplay/interactions/particle_collision.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using engine::Vec3;
using Gameplay::AnimatorConstants;
using Gameplay::LevelScripts::Glide;
using Gameplay::LevelScripts::LevelScript;

// A level script that lets the test make its moves.
class Script final : public LevelScript {
 public:
  // This name heads the error texts expected below, as in Test.Script on "level". The using
  // declarations that follow make the inherited helpers callable from the tests.
  static constexpr std::string_view kTypeName = "Test.Script";
  using LevelScript::After;
  using LevelScript::AwardCoins;
  using LevelScript::EachFrame;
  using LevelScript::EachFrameUntil;
  using LevelScript::Every;
  using LevelScript::FireTrigger;
  using LevelScript::GlideTo;
  using LevelScript::Hook;
  using LevelScript::ReleaseSpirit;
  using LevelScript::ShowAfter;
  using LevelScript::TurnToward;
};

// One frame in seconds. The tests count 0.5 s as 30 frames, so a rate of 3 per second moves
// something by 3/60 = 0.05 of the remaining way in one frame.
constexpr float kDt = GameWorld::kFrameTime;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class LevelScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The starting states matter: "win" and "spirit" are inactive and the sound is disabled, so a
    // test can see them switched on, and the camera's SmoothFollow is disabled, so it does not
    // compete with the glides.
    game.LoadScene(R"([
      {"id": "coins", "components": [{"type": "UiRect"}, {"type": "TextLabel"}]},
      {"id": "outline", "components": [{"type": "UiRect"}, {"type": "TextLabel"}]},
      {"id": "meta", "components": [{"type": "Gameplay.PlayerMeta", "CoinsCounter": "@coins",
                                     "CoinsCounterOutline": "@outline"}]},
      {"id": "level"},
      {"id": "cam", "components": [{"type": "Cameras.SmoothFollow", "enabled": false}]},
      {"id": "view", "position": [10, 4, 20], "rotation": [0, 90, 0]},
      {"id": "guard", "position": [0, 0, 5], "components": [
        {"type": "Animator"}, {"type": "Gameplay.SetAnimationTrigger", "ani": "@guard"}]},
      {"id": "win", "active": false},
      {"id": "spirit", "tag": "Player", "active": false, "components": [
        {"type": "SoundSource", "sound": "hum", "enabled": false},
        {"type": "Gameplay.CaptureObject", "controlComponents": ["@spirit:SoundSource"]}]},
      {"id": "target", "components": [{"type": "Gameplay.Interactions.ParticleCollision"}]}])");
    // Lets the scene run for a frame before a test acts, so scripts are added to a world already
    // in motion.
    game.RunFrames(1);
  }
  // Adds a component on each call, so a test that needs the same script more than once keeps the
  // reference.
  Script& script() { return game.Find("level").AddComponent<Script>(); }
  engine::Transform& At(std::string_view id) { return game.Find(id).transform(); }
  // Reads the balance after each award, so awards of 100 and 300 give 100 and 400.
  std::vector<int> CoinsTrace() {
    std::vector<int> values;
    for (const Json& e : game.Trace("coins")) values.push_back(e["value"]);
    return values;
  }

  GameWorld game;
};

TEST_F(LevelScriptTest, TimersAndStreamsAreTiedToTheScript) {
  Script& s = script();
  std::vector<std::string> fired;
  // Stores the frame number with the name, so the test can check the exact frame and that the
  // timer fired just once.
  auto mark = [&](const char* what) { fired.push_back(what + std::to_string(game.world.time().frame)); };
  const int64_t start = game.world.time().frame;
  s.After(0.5, [&] { mark("after@"); });
  int untilSteps = 0;
  // The callback returns true to go on. Its third call returns false and ends the stream, so the
  // count stays at 3 although 30 frames run.
  s.EachFrameUntil([&] { return ++untilSteps < 3; });
  int frames = 0, ticks = 0;
  s.EachFrame([&] { ++frames; });
  // Within 0.5 s this is due at 0.2 s and 0.4 s, which makes two ticks.
  s.Every(0.2, [&] { ++ticks; });
  game.Run(0.5);
  EXPECT_EQ(fired, std::vector<std::string>{"after@" + std::to_string(start + 30)});
  EXPECT_EQ(untilSteps, 3);
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(ticks, 2);

  game.world.Destroy(game.Find("level"));
  game.Run(0.5);
  // The stream gets one more step after Destroy, hence 31; had it lived on, the second half second
  // would have brought it to 60.
  EXPECT_EQ(frames, 31) << "the stream ends with the script's object";
  EXPECT_EQ(ticks, 2) << "so does the repeating timer";
}

TEST_F(LevelScriptTest, AGlideEasesTowardItsTargetUntilStoppedOrATransformIsGone) {
  Script& s = script();
  engine::Subscription glide = s.GlideTo(At("cam"), At("view"), 3.f);
  game.RunFrames(1);
  // The camera starts at the origin and covers 0.05 of the way in the first frame, to (0.5, 0.2,
  // 1).
  ExpectNear(At("cam").position(), Vec3(10, 4, 20) * (3.f * kDt));
  EXPECT_NEAR(At("cam").eulerAngles().y, 0.f, 1e-3f) << "a position glide leaves the rotation";
  game.Run(10);
  ExpectNear(At("cam").position(), {10, 4, 20}, 1e-3f);
  // Arriving does not end a glide, so a caller that wants it to end has to stop the subscription
  // or destroy a transform.
  EXPECT_TRUE(glide.IsActive()) << "it keeps gliding for the rest of the scene";

  // A pose glide turns too, and ends once its target is destroyed.
  At("cam").SetPosition({0, 0, 0});
  // Ends the position glide first, so that the pose glide alone moves the camera from here on.
  glide.Stop();
  glide = s.GlideTo(At("cam"), At("view"), 3.f, Glide::Pose);
  game.RunFrames(1);
  // The view is turned by 90 degrees, so the first frame should turn the camera by 90 * 0.05 = 4.5
  // degrees.
  EXPECT_NEAR(At("cam").eulerAngles().y, 90.f * 3.f * kDt, 0.05f);
  game.world.Destroy(game.Find("view"));
  // Leaves a frame for the destruction to take effect and one for the glide to notice that its
  // target is gone.
  game.RunFrames(2);
  EXPECT_FALSE(glide.IsActive());
}

TEST_F(LevelScriptTest, ATurnFacesThePointLevelAndFollowsItForTheRestOfTheScene) {
  script().TurnToward(At("guard"), At("view"), 3.f);  // view is at (10, 4, 20), guard at (0, 0, 5)
  game.RunFrames(1);
  // From the guard to the view it is 10 along x and 15 along z, which gives about 33.7 degrees;
  // the first frame turns him 0.05 of that, about 1.7.
  const float facing = glm::degrees(std::atan2(10.f, 15.f));
  EXPECT_NEAR(At("guard").eulerAngles().y, facing * 3.f * kDt, 0.05f);
  game.Run(5);
  EXPECT_NEAR(At("guard").eulerAngles().y, facing, 0.01f);
  EXPECT_NEAR(At("guard").eulerAngles().x, 0.f, 1e-3f) << "the point's height is ignored";

  // The new point lies straight along negative x from the guard, at yaw 270, so the turn must read
  // the target's position anew and not keep the first direction.
  At("view").SetPosition({-10, 0, 5});
  game.Run(5);
  EXPECT_NEAR(At("guard").eulerAngles().y, 270.f, 0.01f);
}

TEST_F(LevelScriptTest, CoinsGoThroughPlayerMetaAndAreReportedWhenThereIsNone) {
  Script& s = script();
  s.AwardCoins(100);
  s.AwardCoins(300);
  EXPECT_EQ(CoinsTrace(), (std::vector<int>{100, 400}));

  game.world.Destroy(game.Find("meta"));
  game.RunFrames(1);
  s.AwardCoins(50);
  // The refused award leaves no coin event, so the trace still holds the two earlier entries.
  EXPECT_EQ(CoinsTrace().size(), 2u);
  EXPECT_EQ(game.Errors().back(),
            R"(Test.Script on "level": 50 coins not awarded: the scene has no Gameplay.PlayerMeta)");
}

TEST_F(LevelScriptTest, TriggersFireThroughTheSetAnimationTriggerOfTheObject) {
  Script& s = script();
  s.FireTrigger(game.Find("guard"), AnimatorConstants::Dying);
  s.FireTrigger(At("guard"), AnimatorConstants::ChickenDance);
  // The first call passes the object and the second its transform; both must reach the same
  // animator. "Move" was already recorded before the test fired anything.
  EXPECT_EQ(game.Triggers("guard"), (std::vector<std::string>{"Move", "Dying", "ChickenDance"}));

  s.FireTrigger(game.Find("win"), AnimatorConstants::Dying);
  EXPECT_EQ(game.Errors().back(),
            R"(Test.Script on "level": trigger not fired: object "win" has no Gameplay.SetAnimationTrigger)");
}

TEST_F(LevelScriptTest, AScreenShowsAfterItsDelay) {
  script().ShowAfter(game.Find("win"), 4.0);
  // Stops one frame short of the delay, so the two checks together pin the show to a single frame.
  game.Run(4.0 - kDt);
  EXPECT_FALSE(game.Find("win").activeSelf());
  game.RunFrames(1);
  EXPECT_TRUE(game.Find("win").activeSelf());
}

TEST_F(LevelScriptTest, ListsSwitchEveryEntryThatIsStillThere) {
  // The null entry comes before "spirit" on purpose: the loop must skip it and still reach the
  // entries behind it.
  std::vector<engine::Ref<engine::Object>> objects{&game.Find("win"), nullptr, &game.Find("spirit")};
  Gameplay::LevelScripts::SetActive(objects, true);
  EXPECT_TRUE(game.Find("win").activeSelf());
  EXPECT_TRUE(game.Find("spirit").activeSelf());

  auto* sound = game.Find("spirit").GetComponent<engine::SoundSource>();
  std::vector<engine::Ref<engine::SoundSource>> components{nullptr, sound};
  Gameplay::LevelScripts::SetEnabled(components, true);
  EXPECT_TRUE(sound->enabled());
}

TEST_F(LevelScriptTest, ReleasingTheSpiritShowsItGivesItControlAndTheCamera) {
  auto& camera = game.Get<Cameras::SmoothFollow>("cam");
  // Takes control away first, so that allowed() being true below can be credited to ReleaseSpirit.
  game.Get<Gameplay::CaptureObject>("spirit").LoseControlSilent();
  script().ReleaseSpirit(game.Find("spirit"), camera);
  EXPECT_TRUE(game.Find("spirit").activeSelf());
  EXPECT_TRUE(game.Get<Gameplay::CaptureObject>("spirit").allowed());
  // The sound is listed in the spirit's controlComponents and starts disabled, so it shows that
  // regaining control switches those components on.
  EXPECT_TRUE(game.Find("spirit").GetComponent<engine::SoundSource>()->enabled());
  EXPECT_EQ(camera.Target(), &At("spirit"));
}

TEST_F(LevelScriptTest, AHookedCallbackRunsUntilTheScriptIsDestroyed) {
  Script& s = script();
  int calls = 0;
  auto& target = game.Get<Gameplay::Interactions::ParticleCollision>("target");
  // The callback reads the script through a reference, which would dangle after the script's
  // destruction. It adds 1 for an enabled script and 100 for a disabled one, so a call in the
  // wrong state stands out.
  s.Hook(target.onCollision, [&calls, &s] { calls += s.enabled() ? 1 : 100; });
  target.Collision();
  EXPECT_EQ(calls, 1);

  // Destroys just the component; its object stays, so the hook must be tied to the script itself.
  game.world.Destroy(s);
  game.RunFrames(1);
  target.Collision();
  EXPECT_EQ(calls, 1) << "the callback would reach a destroyed script";
  // The callback must be taken off the event's list, not merely skipped when the event fires.
  EXPECT_TRUE(target.onCollision.empty());
}

}  // namespace
}  // namespace game::testing

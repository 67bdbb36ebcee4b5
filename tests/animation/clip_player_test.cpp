/*
 * Plays keyframed clips on objects in a live world and checks the transform after a counted number
 * of frames. Keys hold a time and optional position, rotation and scale, and the tests cover how
 * each channel is interpolated, held, looped or left alone, along with the play and stop trace
 * entries.
 */
#include "engine/animation/clip_player.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"

namespace engine {
namespace {

// An eighth of a second is exact in binary, so eight frames make exactly one second.
constexpr float kDt = 1.f / 8.f;

class ClipPlayerTest : public ::testing::Test {
 protected:
  ClipPlayerTest() { world_.trace().Record(true); }

  // A door that rises 2 m and turns 90 degrees over one second.
  ClipPlayer& MakeDoor(bool loop) {
    Object& door = world_.CreateObject("door");
    // A scale other than 1, so that a clip writing a scale no key gives would be noticed.
    door.transform().SetLocalScale(Vec3(3.f));
    ClipPlayer& clip = door.AddComponent<ClipPlayer>();
    clip.SetKeys(
        {{0.f, Vec3(0.f), Vec3(0.f), std::nullopt}, {1.f, Vec3(0.f, 2.f, 0.f), Vec3(0.f, 90.f, 0.f), std::nullopt}});
    clip.SetLoop(loop);
    return clip;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world_.Frame(kDt);
  }
  std::vector<std::string> ClipTrace() {
    std::vector<std::string> out;
    for (const auto& e : world_.trace().recorded())
      if (e["kind"] == "clip") out.push_back(e["value"]);
    return out;
  }

  World world_;
};

TEST_F(ClipPlayerTest, ReachesItsEndPoseAndStops) {
  ClipPlayer& clip = MakeDoor(false);
  clip.Play();
  // Half a second, half of the 2 m rise.
  Run(4);
  EXPECT_TRUE(clip.isPlaying());
  EXPECT_FLOAT_EQ(clip.transform().localPosition().y, 1.f);

  // Ten frames in all, 1.25 s, so the clip has to clamp to its last key instead of overshooting.
  Run(6);
  EXPECT_FALSE(clip.isPlaying());
  EXPECT_EQ(clip.transform().localPosition(), Vec3(0.f, 2.f, 0.f));
  EXPECT_NEAR(clip.transform().localEulerAngles().y, 90.f, 1e-3f);
  EXPECT_EQ(clip.transform().localScale(), Vec3(3.f)) << "no key gives a scale";
  EXPECT_EQ(ClipTrace(), (std::vector<std::string>{"play", "stop"}));

  Run(2);
  EXPECT_EQ(clip.transform().localPosition(), Vec3(0.f, 2.f, 0.f)) << "stays at the end pose";
}

TEST_F(ClipPlayerTest, LoopingClipWrapsAround) {
  ClipPlayer& clip = MakeDoor(true);
  clip.Play();
  // Wraps to 0.25 s, a quarter of the rise: 0.5 m.
  Run(10);  // 1.25 s
  EXPECT_TRUE(clip.isPlaying());
  EXPECT_FLOAT_EQ(clip.transform().localPosition().y, 0.5f);
  clip.Stop();
  Run(2);
  EXPECT_FLOAT_EQ(clip.transform().localPosition().y, 0.5f) << "Stop leaves the pose where it is";
  EXPECT_EQ(ClipTrace(), (std::vector<std::string>{"play", "stop"}));
}

TEST_F(ClipPlayerTest, ChannelHoldsOutsideItsKeys) {
  Object& o = world_.CreateObject("lift");
  ClipPlayer& clip = o.AddComponent<ClipPlayer>();
  clip.SetKeys({{0.f, std::nullopt, Vec3(0.f, 0.f, 0.f), std::nullopt},
                {0.5f, Vec3(1.f, 0.f, 0.f), std::nullopt, std::nullopt},
                {1.f, Vec3(3.f, 0.f, 0.f), Vec3(0.f, 0.f, 40.f), std::nullopt}});
  clip.Play();
  // Checked before any frame has run, so Play itself applies the first pose.
  EXPECT_FLOAT_EQ(o.transform().localPosition().x, 1.f) << "before its first key a channel holds that key";
  Run(6);  // 0.75 s
  // Midway between the position keys at 0.5 s and 1 s, so x is halfway from 1 to 3. Rotation runs
  // from 0 s to 1 s, and 0.75 of 40 degrees is 30.
  EXPECT_FLOAT_EQ(o.transform().localPosition().x, 2.f);
  EXPECT_NEAR(o.transform().localEulerAngles().z, 30.f, 1e-3f) << "interpolated across the key that skips it";
}

TEST_F(ClipPlayerTest, KeysOutOfOrderAreRefused) {
  ClipPlayer& clip = world_.CreateObject("door").AddComponent<ClipPlayer>();
  // SetKeys takes the keys as given; the order is checked in Validate, which names the first key
  // earlier than its predecessor.
  clip.SetKeys({{0.f, Vec3(0.f), std::nullopt, std::nullopt},
                {1.f, Vec3(1.f), std::nullopt, std::nullopt},
                {0.5f, Vec3(2.f), std::nullopt, std::nullopt}});
  EXPECT_THROW(
      {
        try {
          clip.Validate();
        } catch (const FieldError& e) {
          EXPECT_STREQ(e.what(), "keys[2].t: keys must be in time order");
          // Thrown again so that EXPECT_THROW sees it; the inner catch is there only to check the
          // text.
          throw;
        }
      },
      FieldError);
}

}  // namespace
}  // namespace engine

/*
 * Checks small scene components by their visible effects: objects switched on and off by timers or
 * clicks, spinning and following transforms, animated lines and a sound played at start. Each test
 * builds a scene from JSON, steps frames, then reads either the trace, for order and timing, or
 * the live transforms and components, for poses and textures. Timed tests set the frame time
 * before running so that whole seconds land on whole frames. Faulty setups are expected to fail
 * while the scene loads, with a message naming the object and the field.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/render/line_renderer.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/gameplay/line_renderer_animator.hpp"
#include "game/movement/rotate_object_z.hpp"
#include "game_world.hpp"

namespace game::testing {
namespace {

// A power of two, so 64 frames add up to exactly 1 s and a timer of 1 s is due on a known frame.
constexpr float kExactFrame = 1.f / 64.f;

// Compares by distance rather than per component, which leaves room for the rounding that
// rotations gather over many frames.
void ExpectNear(engine::Vec3 actual, engine::Vec3 expected, const std::string& what) {
  EXPECT_LT(glm::length(actual - expected), 1e-3f)
      << what << ": got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// "t value" for each active event of `object`.
std::vector<std::string> ActiveEvents(GameWorld& g, std::string_view object) {
  std::vector<std::string> out;
  for (const Json& e : g.Trace("active", object)) {
    char line[32];
    std::snprintf(line, sizeof line, "%.2f %s", e["t"].get<double>(), e["value"].get<bool>() ? "on" : "off");
    out.push_back(line);
  }
  return out;
}

// Both the creation and each enabling start a timer of their own, and none is stopped when the
// object goes off.
TEST(DisableByTimerTest, SwitchesItsObjectOffAfterCreationAndAfterEachEnable) {
  struct Toggle {
    double at;
    bool active;
  };
  struct Case {
    const char* name;
    bool componentEnabled;
    std::vector<Toggle> toggles;
    // Only real changes are traced, so two timers firing together give one "off". In the last case
    // the enabling at 1.5 also starts a timer, due at 2.5, but the one from 0.75 has switched the
    // object off at 1.75 already, so nothing is added.
    std::vector<std::string> events;
  } cases[] = {
      {"both creation timers fire together", true, {}, {"1.00 off"}},
      {"a disabled component still starts its creation timer", false, {}, {"1.00 off"}},
      // Off at 0.5, on at 0.75: the creation timer still fires at 1, the re-enable one at 1.75.
      {"timers are never cancelled",
       true,
       {{0.5, false}, {0.75, true}, {1.5, true}},
       {"0.50 off", "0.75 on", "1.00 off", "1.50 on", "1.75 off"}},
  };
  for (const Case& c : cases) {
    GameWorld g;
    g.frameTime = kExactFrame;
    g.LoadScene(std::string(R"([{"id": "banner", "components": [
        {"type": "Input.DisableByTimer", "time": 1, "enabled": )") +
                (c.componentEnabled ? "true" : "false") + "}]}]");
    for (const Toggle& t : c.toggles) {
      g.Run(t.at - g.Now());
      g.Find("banner").SetActive(t.active);
    }
    // Running to 3 s passes the last timer due in the cases, the one at 2.5.
    g.Run(3 - g.Now());
    EXPECT_EQ(ActiveEvents(g, "banner"), c.events) << c.name;
  }
}

TEST(DisableByTimerTest, AnObjectInactiveAtLoadCountsFromItsFirstActivation) {
  GameWorld g;
  g.frameTime = kExactFrame;
  g.LoadScene(R"([{"id": "banner", "active": false, "components": [{"type": "Input.DisableByTimer", "time": 1}]}])");
  // Waits longer than the timer's 1 s, so a timer already counting on the inactive object would
  // have run out before the activation at 2.00 and left no "off" at 3.00.
  g.Run(2);
  g.Find("banner").SetActive(true);
  g.Run(2);
  EXPECT_EQ(ActiveEvents(g, "banner"), (std::vector<std::string>{"2.00 on", "3.00 off"}));
}

TEST(DisableOnClickTest, HidesThenShowsThenInvokesItsHook) {
  GameWorld g;
  g.LoadScene(R"([
    {"id": "button", "components": [{"type": "UiRect"}, {"type": "Input.DisableOnClick",
      "disable": ["@menu", "@both"], "enable": ["@game", "@both"],
      "OnClick": [{"target": "@clicked", "method": "SetActive", "arg": true}]}]},
    {"id": "menu"}, {"id": "both"}, {"id": "game", "active": false}, {"id": "clicked", "active": false}])");
  // Goes through the UI system rather than calling the component, so the button's route from click
  // to handler is covered too.
  g.world.FindSystem<engine::UiSystem>()->Click(g.Find("button"));
  std::vector<std::string> order;
  // The trace is read for all objects at once, since the order between them is the point: the
  // whole disable list, then the whole enable list, then the hook. That order is why "both" ends
  // up shown.
  for (const Json& e : g.Trace("active"))
    order.push_back(e["object"].get<std::string>() + (e["value"] ? " on" : " off"));
  EXPECT_EQ(order, (std::vector<std::string>{"menu off", "both off", "game on", "both on", "clicked on"}));
  EXPECT_TRUE(g.Find("both").activeSelf()) << "an object in both lists ends up shown";
}

// One second at 90 degrees a second turns each about its own axis, not the world's.
TEST(RotateObjectTest, SpinsAboutItsOwnAxis) {
  // Both directions are needed to pin the turn: a roll about the forward axis leaves forward
  // unchanged and shows only in right, while a turn about up moves forward as well.
  struct Case {
    const char* type;
    const char* rotation;
    engine::Vec3 forward;
    engine::Vec3 right;
  } cases[] = {
      {"Movement.RotateObject", "[0, 0, 0]", {1, 0, 0}, {0, 0, -1}},
      // Rolled onto its side its up is world -X: forward swings up, not sideways.
      {"Movement.RotateObject", "[0, 0, 90]", {0, 1, 0}, {0, 0, -1}},
      // About its back axis: right turns down (clockwise, seen looking along its forward).
      {"Movement.RotateObjectZ", "[0, 0, 0]", {0, 0, 1}, {0, -1, 0}},
      {"Movement.RotateObjectZ", "[0, 90, 0]", {1, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    GameWorld g;
    g.frameTime = kExactFrame;
    g.LoadScene(std::string(R"([{"id": "fan", "rotation": )") + c.rotation + R"(, "components": [{"type": ")" + c.type +
                R"(", "speed": 90}]}])");
    g.Run(1);
    const std::string what = std::string(c.type) + " from " + c.rotation;
    ExpectNear(g.Find("fan").transform().forward(), c.forward, what + " forward");
    ExpectNear(g.Find("fan").transform().right(), c.right, what + " right");
  }
}

TEST(RotateObjectTest, ASpeedWrittenAtRunTimeTakesEffectNextFrame) {
  GameWorld g;
  g.frameTime = kExactFrame;
  g.LoadScene(R"([{"id": "fan", "components": [{"type": "Movement.RotateObjectZ", "speed": 0}]}])");
  g.Run(1);
  // The first second at speed 0 leaves right at +X. The second at -90 swings it up to +Y, which
  // would not happen if the speed were read only once at the start.
  g.Get<Movement::RotateObjectZ>("fan").speed = -90;
  g.Run(1);
  ExpectNear(g.Find("fan").transform().right(), {0, 1, 0}, "right after a second at -90");
}

// The rig is shifted, rotated and scaled, so copying the cart's local values into the rider would
// give a wrong world pose; the match holds only if the parent's transform is undone.
TEST(MoveWithTest, TakesTheTargetsWorldPoseUnderAnotherParent) {
  GameWorld g;
  g.LoadScene(R"([
    {"id": "cart", "position": [3, 1, 2], "rotation": [0, 45, 0]},
    {"id": "rig", "position": [-5, 0, 0], "rotation": [0, 0, 30], "scale": [2, 2, 2]},
    {"id": "rider", "parent": "rig", "components": [{"type": "Gameplay.MoveWith", "target": "@cart"}]}])");
  g.RunFrames(1);
  // Moved after a first frame, so the rider has to follow continuously and not just take the pose
  // once. Forward and up together fix the whole orientation.
  g.Find("cart").transform().SetPosition({4, 2, 6});
  g.RunFrames(1);
  const engine::Transform& rider = g.Find("rider").transform();
  ExpectNear(rider.position(), {4, 2, 6}, "position");
  ExpectNear(rider.forward(), g.Find("cart").transform().forward(), "forward");
  ExpectNear(rider.up(), g.Find("cart").transform().up(), "up");
}

// The two points sit under a rig at x = 10, so their local and world positions differ: "from" is
// (1, 2, 3) locally but (11, 2, 3) in the world. The second line has no animator and shows whether
// a texture change reaches others through the shared material.
std::string LineScene(bool animate) {
  return std::string(R"([
    {"id": "beam", "components": [
      {"type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 0]]},
      {"type": "Gameplay.LineRendererAnimator", "animateMaterial": )") +
         (animate ? "true" : "false") + R"(, "textures": ["solid:ff0000", "solid:00ff00", "solid:0000ff"],
       "startPoint": "@from", "endPoint": "@to"}]},
    {"id": "other", "components": [{"type": "LineRenderer", "positions": [[0, 0, 0], [1, 0, 0]]}]},
    {"id": "rig", "position": [10, 0, 0]},
    {"id": "from", "parent": "rig", "position": [1, 2, 3]},
    {"id": "to", "parent": "rig", "position": [-1, 0, 4]}])";
}

TEST(LineRendererAnimatorTest, KeepsBothEndsOnTheLocalPositionsOfItsPoints) {
  // The ends must follow whether or not the material is animated.
  for (bool animate : {false, true}) {
    GameWorld g;
    g.LoadScene(LineScene(animate));
    g.RunFrames(1);
    g.Find("to").transform().SetLocalPosition({5, 5, 5});
    g.RunFrames(1);
    auto& line = g.Get<engine::LineRenderer>("beam");
    ExpectNear(line.GetPosition(0), {1, 2, 3}, "start");
    ExpectNear(line.GetPosition(1), {5, 5, 5}, "end, moved after the first frame");
  }
}

// Every frame's texture name, as runs "name x frames"; the shared material changes for every
// line that uses it.
TEST(LineRendererAnimatorTest, CyclesTheSharedTextureFromTheSecondFrameOnAndWraps) {
  GameWorld g;
  g.frameTime = kExactFrame;
  g.LoadScene(LineScene(true));
  auto& beam = g.Get<engine::LineRenderer>("beam");
  auto& other = g.Get<engine::LineRenderer>("other");
  std::vector<std::string> runs;
  std::string last = "none";
  int count = 0;
  // 68 frames is 16 without a texture, three runs of 17 and one more, so the last frame is the
  // first one after the cycle has wrapped back to green.
  for (int frame = 0; frame < 68; ++frame) {
    g.RunFrames(1);
    const auto& texture = beam.sharedMaterial()->mainTexture;
    std::string name = texture ? texture->name : "none";
    // Holds from the first frame, when neither line has a texture, through every later change.
    EXPECT_EQ(other.sharedMaterial()->mainTexture, texture);
    // The comma keeps the reset under the same condition as the push. The count test stops an
    // empty run from being written should the very first frame already have a texture.
    if (name != last && count > 0) runs.push_back(last + " x" + std::to_string(count)), count = 0;
    last = name;
    ++count;
  }
  // The loop closes a run only when the name changes, so the last one is added here.
  runs.push_back(last + " x" + std::to_string(count));
  // 0.25 s is 16 frames; the timer must pass it, so each change waits one frame more.
  EXPECT_EQ(runs, (std::vector<std::string>{"none x16", "solid:00ff00 x17", "solid:0000ff x17", "solid:ff0000 x17",
                                            "solid:00ff00 x1"}));
}

TEST(CosmeticsTest, SetupErrorsRefuseTheScene) {
  // The error is the start of the message after the object's name. Where it ends in a colon and a
  // space, as for the texture that cannot be found, the reason that follows is left open.
  struct Case {
    const char* components;
    const char* error;
  } cases[] = {
      {R"({"type": "LineRenderer"}, {"type": "Gameplay.LineRendererAnimator", "animateMaterial": true,
          "startPoint": "@x", "endPoint": "@x"})",
       "Gameplay.LineRendererAnimator.textures: empty while animateMaterial is set"},
      {R"({"type": "LineRenderer"}, {"type": "Gameplay.LineRendererAnimator", "textures": ["nope"],
          "startPoint": "@x", "endPoint": "@x"})",
       "Gameplay.LineRendererAnimator.textures[0]: "},
      {R"({"type": "Gameplay.LineRendererAnimator", "startPoint": "@x", "endPoint": "@x"})",
       "Gameplay.LineRendererAnimator._lr: the object has no LineRenderer"},
      {R"({"type": "PlayAudioSourceAtStart"})", "PlayAudioSourceAtStart.SoundSource: the object has none"},
      {R"({"type": "Gameplay.MoveWith"})", "Gameplay.MoveWith.target"},
  };
  for (const Case& c : cases) {
    GameWorld g;
    try {
      g.LoadScene(std::string(R"([{"id": "x", "components": [)") + c.components + "]}]");
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "loaded: " << c.components;
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("object \"x\": ") + c.error), std::string::npos) << e.what();
    }
  }
}

TEST(PlayAudioSourceAtStartTest, PlaysItsObjectsSoundOnceBeforeItsFirstFrame) {
  GameWorld g;
  g.LoadScene(R"([{"id": "radio", "components": [{"type": "SoundSource", "sound": "siren"},
    {"type": "PlayAudioSourceAtStart"}]}])");
  // Loading alone plays nothing; the sound belongs to frame 1, and the 29 frames after it show
  // that it is not repeated.
  EXPECT_TRUE(g.Trace("sound").empty());
  g.RunFrames(30);
  std::vector<Json> sounds = g.Trace("sound", "radio");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["value"], "siren");
  EXPECT_EQ(sounds[0]["frame"], 1);
}

}  // namespace
}  // namespace game::testing

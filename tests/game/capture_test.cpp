/*
 * Plays out the taking over of one body by another in a scene with a spirit, two capturable
 * bodies, a camera and a move hint. When an allowed Player body enters the trigger volume of
 * another CaptureObject, it loses control at once, and half a second later the new body gets
 * steering, tag, camera and hooks while the old one is hidden. The fixture moves bodies into and
 * out of volumes directly, runs frames and reads the outcome from the objects and from the trace.
 * Most tests wait for the Capture trigger first, then run past the half second.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/rigid_body.hpp"
#include "game/cameras/smooth_follow.hpp"
#include "game/gameplay/capture_object.hpp"
#include "game/movement/character_movement.hpp"
#include "game/ui/ui_move_locator.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using engine::Vec3;
using Gameplay::CaptureObject;

// A steerable body at `x` on the line z = 0 (or z given); capturable ones carry a trigger
// volume of radius 1.5 around them and start with their steering off.
std::string Body(const std::string& id, const std::string& position, const std::string& tag, const std::string& capture,
                 bool volume, bool steering) {
  // `capture` is pasted into the CaptureObject component after controlComponents, so it has to be
  // empty or begin with a comma. The control list names the body's own CharacterMovement, which is
  // what losing and regaining control switches.
  std::string s = R"({"id": ")" + id + R"(", "tag": ")" + tag + R"(", "position": )" + position + R"(, "components": [
      {"type": "RigidBody", "useGravity": false, "freezeRotation": true},
      {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8},)";
  if (volume)
    s += R"({"type": "SphereCollider", "isTrigger": true, "radius": 1.5}, {"type": "SoundSource", "sound": "hum"},)";
  s += R"({"type": "Animator"},
      {"type": "Input.AxisToVector"}, {"type": "Input.TouchToVector"},
      {"type": "Movement.CharacterMovement", "enabled": )" +
       std::string(steering ? "true" : "false") + R"(},
      {"type": "Gameplay.CaptureObject", "controlComponents": ["@)" +
       id + R"(:Movement.CharacterMovement"])" + capture + "}]}";
  return s;
}

// The spirit at the origin; A at z = 10 and B at z = 20, each with a marker and a hook that
// shows a flag object; the follow camera and the move hint.
std::string CaptureScene(const std::string& extraA = "", const std::string& extraB = "", bool cameraAndHint = true) {
  // Builds the capture fields for one body. disableOnCapture refers to a SoundSource, which Body
  // adds only together with the volume, so this goes with volume set to true.
  auto capturable = [](const std::string& id, const std::string& extra) {
    return R"(, "enableOnCapture": ["@)" + id + R"(:Movement.CharacterMovement"],
               "disableOnCapture": ["@)" +
           id + R"(:SoundSource"],
               "objectMarker": "@)" +
           id + R"(Marker",
               "onCapture": [{"target": "@)" +
           id + R"(Captured", "method": "SetActive", "arg": true}])" + extra;
  };
  // The bodies stand 10 units apart while the volumes reach 1.5, so nothing is captured until a
  // test moves something.
  std::string s = "[" + Body("spirit", "[0, 1, 0]", "Player", "", false, true) + ",\n" +
                  Body("a", "[0, 1, 10]", "Untagged", capturable("a", extraA), true, false) + ",\n" +
                  Body("b", "[0, 1, 20]", "Untagged", capturable("b", extraB), true, false) + R"(,
    {"id": "aMarker"}, {"id": "bMarker"},
    {"id": "aCaptured", "active": false}, {"id": "bCaptured", "active": false},
    {"id": "npc", "position": [30, 1, 0], "components": [{"type": "RigidBody", "useGravity": false},
                                                        {"type": "SphereCollider", "radius": 0.4}]})";
  if (cameraAndHint)
    s += R"(,
    {"id": "cam", "tag": "MainCamera", "position": [0, 5, -10], "components": [
      {"type": "Camera"}, {"type": "Cameras.SmoothFollow", "target": "@spirit"}]},
    {"id": "panel", "active": false},
    {"id": "hint", "components": [{"type": "Other.UiMoveLocator", "movePanel": "@panel"}]})";
  return s + "]";
}

// Holds the loaded world and the moves and queries shared by the tests. Positions are set directly
// instead of steering, so a test decides in which frame a body enters.
class CaptureTest : public ::testing::Test {
 protected:
  void Load(const std::string& scene) {
    game.LoadScene(scene);
    game.RunFrames(1);
  }
  // Puts `id` inside `body`'s trigger volume; the enter comes with the next physics step.
  void Enter(const std::string& id, const std::string& body) {
    // One unit away is inside the volume's radius of 1.5 but further than the two capsule radii
    // together, 0.4 + 0.4 = 0.8, so the solid colliders do not overlap and push each other.
    game.Find(id).transform().SetPosition(game.Find(body).transform().position() + Vec3(0, 0, -1));
  }
  void Leave(const std::string& id) { game.Find(id).transform().SetPosition({50, 1, 50}); }
  // Runs frames until `id`'s animator fires Capture; returns that frame's time.
  double RunUntilCaptureTrigger(const std::string& id, int maxFrames = 30) {
    // Looks through the whole trace after each frame, so it returns the first Capture the body
    // ever fired; for a body that has fired one before, that is the old time. On failure the test
    // is marked failed but goes on with 0.
    for (int i = 0; i < maxFrames; ++i) {
      game.RunFrames(1);
      for (const Json& e : game.Trace("trigger", id))
        if (e["param"] == "Capture") return e["t"].get<double>();
    }
    ADD_FAILURE() << id << " never lost control";
    return 0;
  }
  double TimeOf(const std::string& kind, const std::string& id) {
    auto events = game.Trace(kind, id);
    // The first such event, or -1 if there was none, a value no event time can be mistaken for.
    return events.empty() ? -1 : events.front()["t"].get<double>();
  }
  bool Active(const std::string& id) { return game.Find(id).activeSelf(); }
  CaptureObject& Capture(const std::string& id) { return game.Get<CaptureObject>(id); }
  engine::Transform* CameraTarget() { return game.Get<Cameras::SmoothFollow>("cam").Target(); }

  GameWorld game;
};

TEST_F(CaptureTest, TheOldBodyLosesControlAtOnceAndTheCaptureCompletesHalfASecondLater) {
  Load(CaptureScene());
  Enter("spirit", "a");
  const double start = RunUntilCaptureTrigger("spirit");
  EXPECT_FALSE(game.Get<Movement::CharacterMovement>("spirit").enabled());
  EXPECT_FALSE(Capture("spirit").allowed());
  EXPECT_EQ(game.Get<engine::RigidBody>("spirit").velocity(), Vec3(0.f));
  EXPECT_TRUE(Capture("a").captureStarted());

  // 0.4 s falls before the completion and the further 0.2 s reaches past it, so the two checks lie
  // on either side of the half second.
  game.Run(0.4);
  EXPECT_TRUE(Active("spirit")) << "still waiting";
  EXPECT_FALSE(game.Find("a").CompareTag("Player"));
  game.Run(0.2);

  // The tag changes only when the capture completes, so its event dates the completion.
  const double done = TimeOf("tag", "a");
  EXPECT_GE(done - start, 0.5 - 1e-6);
  // The wait is checked once per frame, so it may end up to one frame late but not early.
  EXPECT_LT(done - start, 0.5 + game.frameTime);
  EXPECT_EQ(CameraTarget(), &game.Find("a").transform());
  EXPECT_TRUE(game.Find("a").CompareTag("Player"));
  EXPECT_TRUE(game.Find("spirit").CompareTag("Player")) << "the old body keeps its tag";

  // The completion's steps, in order, as the trace saw them in that frame.
  std::vector<std::string> steps;
  // Picks the events of the completing frame by comparing times exactly, as events of one frame
  // share the same value. Triggers are left out, so the list holds only changes of state. dump()
  // writes values as JSON, which is why the tag appears in quotes and the flags do not.
  for (const Json& e : game.world.trace().recorded()) {
    if (e["t"].get<double>() != done || e["kind"] == "trigger") continue;
    std::string step = e["kind"].get<std::string>() + " " + e["object"].get<std::string>();
    if (e.contains("component")) step += " " + e["component"].get<std::string>();
    steps.push_back(step + " " + e["value"].dump());
  }
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "enabled a Movement.CharacterMovement true",  // enableOnCapture
                       "enabled a SoundSource false",                // disableOnCapture
                       "active aMarker false",                       // objectMarker
                       "active spirit false",                        // the body that came in
                       "tag a \"Player\"",                           // changeTagOnCapture
                       "active panel true",                          // the move hint
                       "active aCaptured true",                      // onCapture
                   }));
  EXPECT_EQ(game.Triggers("spirit"), std::vector<std::string>{"Capture"}) << "no Idle: its steering was switched off";
  EXPECT_TRUE(game.Errors().empty());
}

TEST_F(CaptureTest, ABodyIsCapturedOnlyOnceEvenWhenThePlayerComesBack) {
  Load(CaptureScene());
  Enter("spirit", "a");
  RunUntilCaptureTrigger("spirit");
  // Out and in again during the half second.
  Leave("spirit");
  // Gives the physics steps time to notice that the body has left; without that, putting it back
  // would not count as a new enter.
  game.RunFrames(3);
  Enter("spirit", "a");
  game.Run(1);
  // One tag event and one hook run mean that leaving did not cancel the capture under way and that
  // coming back did not start a second.
  EXPECT_EQ(game.Trace("tag", "a").size(), 1u);
  EXPECT_EQ(game.Trace("active", "aCaptured").size(), 1u);

  // A level script releases the spirit, which walks into A again.
  game.Find("aCaptured").SetActive(false);
  Leave("spirit");
  game.Find("spirit").SetActive(true);
  // The first capture took the spirit's control and moved the camera to A; both are put back by
  // hand, so that only A's having been captured can stop a second capture.
  Capture("spirit").EnableControl();
  game.Get<Cameras::SmoothFollow>("cam").SetTarget(&game.Find("spirit").transform());
  game.RunFrames(3);
  Enter("spirit", "a");
  game.Run(1);
  EXPECT_TRUE(Active("spirit"));
  EXPECT_FALSE(Active("aCaptured"));
  EXPECT_EQ(game.Triggers("spirit"), std::vector<std::string>{"Capture"});
}

TEST_F(CaptureTest, OnlyAnAllowedBodyAndOnlyThePlayerCanCapture) {
  Load(CaptureScene());
  // A body without control is not allowed to be captured either, so this blocks B, while A is
  // blocked by the visitor's missing tag.
  Capture("b").LoseControlSilent();
  Enter("spirit", "b");
  Enter("npc", "a");  // not tagged Player
  game.Run(1);
  EXPECT_FALSE(Capture("a").captureStarted());
  EXPECT_FALSE(Capture("b").captureStarted());
  EXPECT_TRUE(game.Triggers("spirit").empty()) << "LoseControlSilent fires nothing, and nothing captured";

  Capture("b").EnableControl();
  EXPECT_TRUE(game.Get<Movement::CharacterMovement>("b").enabled()) << "its control list";
  // EnableControl also switched B's steering on; it is switched off again so that B is back in its
  // starting state before the capture.
  game.Get<Movement::CharacterMovement>("b").SetEnabled(false);
  // The spirit already stood in the volume when B became available, so it is taken out and put
  // back to produce a fresh enter.
  Leave("spirit");
  game.RunFrames(3);
  Enter("spirit", "b");
  game.Run(1);
  EXPECT_TRUE(game.Find("b").CompareTag("Player"));
}

TEST_F(CaptureTest, ACapturedBodyCapturesTheNextAndIsHiddenInTurn) {
  Load(CaptureScene());
  Enter("spirit", "a");
  RunUntilCaptureTrigger("spirit");
  game.Run(0.6);
  ASSERT_TRUE(game.Find("a").CompareTag("Player"));
  // A now carries the Player tag and has its control, so it can play the part the spirit had in
  // the first capture.
  Enter("a", "b");
  RunUntilCaptureTrigger("a");
  EXPECT_FALSE(game.Get<Movement::CharacterMovement>("a").enabled()) << "A lost control at once";
  game.Run(0.6);
  EXPECT_FALSE(Active("a"));
  EXPECT_TRUE(game.Find("b").CompareTag("Player"));
  EXPECT_EQ(CameraTarget(), &game.Find("b").transform());
  EXPECT_TRUE(game.Get<Movement::CharacterMovement>("b").enabled());
  EXPECT_TRUE(Active("bCaptured"));
}

TEST_F(CaptureTest, TheCaptureEffectTrailsTheNewBodyForTwoSecondsThenStays) {
  Load(CaptureScene(R"(, "useCaptureParticles": true)"));
  Enter("spirit", "a");
  RunUntilCaptureTrigger("spirit");
  // The effect is created by the capture itself and is not in the scene data, so it can only be
  // found by name.
  engine::Object* effect = game.world.FindByName("CaptureParticle");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->transform().position(), game.Find("a").transform().position()) << "starts on the body";
  EXPECT_EQ(effect->transform().rotation(), engine::Quat(1, 0, 0, 0));

  game.Find("a").transform().SetPosition({4, 1, 10});
  game.RunFrames(1);
  // At 60 frames a second the step is 3 / 60 = 0.05 of the gap, so the first frame covers 4 * 0.05
  // = 0.2 units.
  EXPECT_NEAR(effect->transform().position().x, 4.f * 3.f / 60.f, 1e-4f) << "closes in at clamp01(dt * 3)";
  game.Run(1.5);
  // After 91 frames the gap has shrunk to 4 * 0.95^91, about 0.038, which is just inside the
  // tolerance of 0.05.
  EXPECT_NEAR(effect->transform().position().x, 4.f, 0.05f);
  game.Run(0.6);  // past two seconds from the start
  game.Find("a").transform().SetPosition({-6, 1, 10});
  game.Run(1);
  EXPECT_NEAR(effect->transform().position().x, 4.f, 0.05f) << "left where it was";
  EXPECT_TRUE(game.Errors().empty());
}

TEST_F(CaptureTest, LoseControlFiresCaptureAndTeleportHereKeepsTheRotation) {
  Load(CaptureScene());
  // A turn that the target does not have: if the teleport copied the rotation too, the yaw would
  // read 0 afterwards.
  game.Find("a").transform().SetEulerAngles({0, 90, 0});
  Capture("a").LoseControl();
  EXPECT_EQ(game.Triggers("a"), std::vector<std::string>{"Capture"});
  Capture("a").TeleportHere(&game.Find("npc").transform());
  EXPECT_EQ(game.Find("a").transform().position(), Vec3(30, 1, 0));
  EXPECT_NEAR(game.Find("a").transform().eulerAngles().y, 90.f, 1e-3f);
}

TEST_F(CaptureTest, WithoutCameraAndHintTheCaptureStillCompletesAndSaysWhatItSkipped) {
  Load(CaptureScene("", "", false));
  Enter("spirit", "a");
  RunUntilCaptureTrigger("spirit");
  game.Run(0.6);
  EXPECT_TRUE(game.Find("a").CompareTag("Player"));
  // The hook is the last step of the completion, so its running shows that the two skipped steps
  // did not cut the rest short.
  EXPECT_TRUE(Active("aCaptured")) << "the hook still runs";
  EXPECT_EQ(game.Errors(),
            (std::vector<std::string>{
                "Gameplay.CaptureObject on \"a\": capture goes on without the camera target (the scene has no "
                "Cameras.SmoothFollow)",
                "Gameplay.CaptureObject on \"a\": capture goes on without the move hint (the scene has no "
                "Other.UiMoveLocator)"}));
}

}  // namespace
}  // namespace game::testing

/*
 * Checks the mapping from animation identifiers to animator parameter hashes, and the component
 * that fires such a trigger when a scene starts. AnimatorConstants turns an identifier into a
 * parameter name and a hash; SetAnimationTrigger reads an identifier from scene data, fires it
 * once and afterwards relays raw hashes. The trace gives the parameter names back, so the scene
 * tests can compare text.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/animation/animator.hpp"
#include "game/gameplay/animator_constants.hpp"
#include "game/gameplay/set_animation_trigger.hpp"
#include "tests/game/game_world.hpp"

namespace game::testing {
namespace {

using Gameplay::AnimatorConstants;
using Animations = AnimatorConstants::Animations;

TEST(AnimatorConstantsTest, EachIdentifierMapsToTheHashOfItsParameterName) {
  struct Row {
    Animations ani;
    const int& field;
    const char* parameter;
  };
  // A sample with the names written out, so that an identifier shifted against its field or name
  // is caught here; the loop further down only compares the class with itself.
  const Row rows[] = {
      {Animations::Move, AnimatorConstants::Move, "Move"},
      {Animations::Capture, AnimatorConstants::Capture, "Capture"},
      {Animations::Idle, AnimatorConstants::Idle, "Idle"},
      // The fifth field declared, the ninth identifier.
      {Animations::ChickenDance, AnimatorConstants::ChickenDance, "ChickenDance"},
      {Animations::Rope, AnimatorConstants::Rope, "Rope"},
      {Animations::TwoPistolShootSide, AnimatorConstants::TwoPistolShootSide, "2PistolShootSide"},
      {Animations::ShootGuardian, AnimatorConstants::ShootGuardian, "ShootGuardian"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(AnimatorConstants::GetAnimationHash(r.ani), engine::Animator::StringToHash(r.parameter)) << r.parameter;
    EXPECT_EQ(AnimatorConstants::GetAnimationHash(r.ani), r.field) << r.parameter;
  }
  // A C++ identifier cannot begin with a digit, so the parameter "2PistolShootSide" has a
  // differently spelled identifier. Hashing the identifier's own spelling would give a hash that
  // matches no such parameter.
  EXPECT_NE(AnimatorConstants::TwoPistolShootSide, engine::Animator::StringToHash("TwoPistolShootSide"));
  // Every identifier: its own hash, the hash of its own parameter name.
  for (int v = 0; v < AnimatorConstants::kAnimationCount; ++v) {
    // The cast relies on the identifiers being numbered from 0 without gaps up to kAnimationCount.
    auto ani = static_cast<Animations>(v);
    EXPECT_EQ(AnimatorConstants::GetAnimationHash(ani),
              engine::Animator::StringToHash(AnimatorConstants::ParameterName(ani)))
        << "value " << v;
  }
}

TEST(AnimatorConstantsTest, AValueOutsideTheEnumerationNamesTheParameterAni) {
  // One value above the range and one below it; the message has to quote the argument's name and
  // the number passed.
  for (int bad : {29, -1}) {
    try {
      AnimatorConstants::GetAnimationHash(static_cast<Animations>(bad));
      FAIL() << bad << " was accepted";
    } catch (const std::out_of_range& e) {
      std::string message = e.what();
      EXPECT_NE(message.find("'ani'"), std::string::npos) << message;
      EXPECT_NE(message.find("Actual value was " + std::to_string(bad)), std::string::npos) << message;
    }
  }
}

TEST(SetAnimationTriggerTest, FiresItsDefaultTriggerOnceWhenCreatedAndRelaysHashes) {
  GameWorld game;
  game.LoadScene(R"([
    {"id": "doll", "components": [{"type": "Animator"},
                                  {"type": "Gameplay.SetAnimationTrigger", "ani": "@doll"}]},
    {"id": "guard", "components": [{"type": "Animator"},
                                   {"type": "Gameplay.SetAnimationTrigger", "ani": "@guard",
                                    "defaultAnimationTrigger": "TwoPistolShootSide"}]}])");
  // Three frames rather than one, so that a trigger fired every frame would show up as repeats.
  game.RunFrames(3);
  EXPECT_EQ(game.Triggers("doll"), std::vector<std::string>{"Move"});
  EXPECT_EQ(game.Triggers("guard"), std::vector<std::string>{"2PistolShootSide"});
  // SetTrigger takes the hash, not the identifier, which is why the static field is passed.
  game.Get<Gameplay::SetAnimationTrigger>("doll").SetTrigger(AnimatorConstants::Dying);
  EXPECT_EQ(game.Triggers("doll"), (std::vector<std::string>{"Move", "Dying"}));
}

TEST(SetAnimationTriggerTest, SceneDataIsChecked) {
  struct Case {
    const char* component;
    const char* error;
  };
  // An unknown name is answered with the list of valid names, while a number gets the range error
  // instead. The Animator on x lets "@x" resolve, so only the tested field is wrong.
  const Case cases[] = {
      {R"({"type": "Gameplay.SetAnimationTrigger"})", "Gameplay.SetAnimationTrigger.ani: required field is missing"},
      {R"({"type": "Gameplay.SetAnimationTrigger", "ani": "@x", "defaultAnimationTrigger": "Dance"})",
       "defaultAnimationTrigger: expected one of Move, Crouch"},
      {R"({"type": "Gameplay.SetAnimationTrigger", "ani": "@x", "defaultAnimationTrigger": 29})",
       "defaultAnimationTrigger: Specified argument was out of the range"},
  };
  for (const Case& c : cases) {
    GameWorld game;
    try {
      game.LoadScene(std::string(R"([{"id": "x", "components": [{"type": "Animator"}, )") + c.component + "]}]");
      ADD_FAILURE() << "loaded " << c.component;
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace game::testing

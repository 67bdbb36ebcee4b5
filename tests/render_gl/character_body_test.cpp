/*
 * Checks the posed character by measuring where its parts end up, not by comparing matrices.
 * PoseBody turns a stance and a time into a set of parts, each with a matrix into body space; the
 * helpers take points and extremes from these, and the tests compare heights and directions. The
 * ground is y = 0, forward is +Z and left is -X. Limits are inequalities or small tolerances, so a
 * pose can be adjusted a little without failing.
 */
#include "engine/render/gl/character_body.hpp"

#include <gtest/gtest.h>

namespace engine::gl {
namespace {

// Maps the part's own origin into body space; w = 1 lets the matrix's translation count.
glm::vec3 Centre(const BodyParts& parts, int index) { return glm::vec3(parts[index].local * glm::vec4(0, 0, 0, 1)); }
// The far end of a limb: the hand of an arm, the foot of a shin.
glm::vec3 End(const BodyParts& parts, int index) { return glm::vec3(parts[index].local * glm::vec4(0, -1, 0, 1)); }

// Compares part origins only. A part's thickness is not counted, so its surface can reach lower
// than the result.
float Lowest(const BodyParts& parts) {
  float lowest = 1e9f;
  for (int i = 0; i < kBodyPartCount; ++i) lowest = std::min(lowest, Centre(parts, i).y);
  return lowest;
}

float Highest(const BodyParts& parts) {
  float highest = -1e9f;
  for (int i = 0; i < kBodyPartCount; ++i) highest = std::max(highest, Centre(parts, i).y);
  return highest;
}

TEST(CharacterBody, StandingIsAPersonOnItsFeetFacingForward) {
  const BodyParts parts = PoseBody(Stance::Idle, 0.f);
  EXPECT_NEAR(End(parts, kLeftShin).y, 0.f, 0.01f);
  EXPECT_NEAR(End(parts, kRightShin).y, 0.f, 0.01f);
  EXPECT_GT(Centre(parts, kHead).y, 1.5f);
  EXPECT_LT(Centre(parts, kHead).y, 1.8f);
  EXPECT_GT(Centre(parts, kFace).z, Centre(parts, kHead).z) << "the nose is on the +Z side";
  EXPECT_LT(End(parts, kLeftArm).x, 0.f) << "left is -X";
  EXPECT_GT(End(parts, kRightArm).x, 0.f);
  EXPECT_LT(End(parts, kRightArm).y, Centre(parts, kTorso).y) << "arms hang down";
}

// Each pose must show what it is from the shape alone.
TEST(CharacterBody, PosesReadAtAGlance) {
  const BodyParts standing = PoseBody(Stance::Idle, 0.f);
  const float headHeight = Centre(standing, kHead).y;
  struct Case {
    Stance stance;
    float time;
    // A plain function pointer accepts only lambdas without captures, which is why the standing
    // head height is passed as an argument.
    bool (*check)(const BodyParts& parts, float standingHead);
    const char* what;
  };
  // The two falls are sampled at 5, when the body must already lie flat, below 0.4. FallBack at 0
  // must still have its head within 0.05 of standing height, so a pose that ignores time fails one
  // of its two cases.
  const Case cases[] = {
      {Stance::Crouch, 0.f, [](const BodyParts& p, float head) { return Centre(p, kHead).y < head - 0.3f; },
       "head low"},
      {Stance::Collapse, 5.f, [](const BodyParts& p, float) { return Highest(p) < 0.4f && Lowest(p) > -0.05f; },
       "lying on the ground, not under it"},
      {Stance::FallBack, 5.f, [](const BodyParts& p, float) { return Highest(p) < 0.4f && Centre(p, kHead).z < -1.f; },
       "lying on the back, head behind the feet"},
      {Stance::FallBack, 0.f, [](const BodyParts& p, float head) { return Centre(p, kHead).y > head - 0.05f; },
       "falls over time, not at once"},
      {Stance::ArmsUp, 0.f, [](const BodyParts& p, float) { return End(p, kLeftArm).y > Centre(p, kHead).y; },
       "arms above the head"},
      {Stance::Aim, 0.f,
       [](const BodyParts& p, float) {
         // Checking that the hands are level as well as the right one being forward catches an aim
         // that raises one arm only.
         return End(p, kRightArm).z > 0.5f && std::abs(End(p, kRightArm).y - End(p, kLeftArm).y) < 0.05f;
       },
       "both arms forward"},
      {Stance::Push, 0.f, [](const BodyParts& p, float) { return End(p, kLeftArm).z > 0.5f; }, "arms forward"},
      {Stance::ArmsOut, 0.f, [](const BodyParts& p, float) { return End(p, kRightArm).x > 0.7f; }, "arms out"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.check(PoseBody(c.stance, c.time), headHeight))
        << StanceName(c.stance) << " at " << c.time << ": " << c.what;
  }
}

TEST(CharacterBody, MovingSwingsTheLimbsAndKeepsAFootOnTheGround) {
  // The two times fall in opposite halves of the stride: the left foot leads by more than 0.2 at
  // 0.1 and trails by as much at 0.4.
  const BodyParts early = PoseBody(Stance::Walk, 0.1f);
  const BodyParts later = PoseBody(Stance::Walk, 0.4f);
  EXPECT_GT(End(early, kLeftShin).z - End(early, kRightShin).z, 0.2f);
  EXPECT_LT(End(later, kLeftShin).z - End(later, kRightShin).z, -0.2f);
  for (const BodyParts* parts : {&early, &later}) {
    // Either foot may be lifted, so only the lower one has to touch the ground.
    EXPECT_NEAR(std::min(End(*parts, kLeftShin).y, End(*parts, kRightShin).y), 0.f, 0.01f);
  }
}

TEST(CharacterBody, DancingChangesWithTime) {
  const BodyParts a = PoseBody(Stance::Dance, 0.f);
  // An eighth of a time unit must already move the hand by more than 0.1, so a very slow drift
  // does not pass.
  const BodyParts b = PoseBody(Stance::Dance, 0.125f);
  EXPECT_GT(glm::distance(End(a, kLeftArm), End(b, kLeftArm)), 0.1f);
}

}  // namespace
}  // namespace engine::gl

#include "engine/render/gl/character_body.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::gl {
namespace {

constexpr float kThighLength = 0.45f;
constexpr float kShinLength = 0.45f;
constexpr float kLegRadius = 0.085f;
constexpr float kHipOffset = 0.11f;
constexpr glm::vec3 kTorsoSize{0.42f, 0.6f, 0.24f};
constexpr float kShoulderOffset = 0.27f;
constexpr float kShoulderHeight = 0.55f;
constexpr float kArmLength = 0.62f;
constexpr float kArmRadius = 0.065f;
constexpr float kHeadDiameter = 0.3f;
// Lying bodies rest on their back, not sunk to the spine.
constexpr float kLyingLift = 0.12f;

constexpr int kLeft = 0;
constexpr int kRight = 1;

// Joint angles in degrees. Arms and thighs swing forward (towards +Z) from hanging straight
// down; arms also rise outward to the side; knees bend the shin backwards.
struct Joints {
  float lean = 0.f;      // torso forward about the hips
  float tiltBack = 0.f;  // whole body backwards about the heels: 90 lies on the back
  float tiltSide = 0.f;  // whole body towards its left about the feet: 90 lies on the left side
  float lift = 0.f;      // whole body upwards (jumps, lying)
  float headNod = 0.f;
  float headTurn = 0.f;  // towards the body's right (+X)
  float armForward[2] = {0.f, 0.f};
  float armOutward[2] = {8.f, 8.f};
  float thighForward[2] = {0.f, 0.f};
  float kneeBend[2] = {0.f, 0.f};
};

float Wave(float time, float hertz) { return std::sin(time * glm::two_pi<float>() * hertz); }

// 0 at the start of a movement lasting `seconds`, easing in to 1 at its end.
float Progress(float time, float seconds) {
  const float t = std::clamp(time / seconds, 0.f, 1.f);
  return t * t;
}

void SetArms(Joints& s, float forward, float outward) {
  s.armForward[kLeft] = s.armForward[kRight] = forward;
  s.armOutward[kLeft] = s.armOutward[kRight] = outward;
}

void SetLegs(Joints& s, float thigh, float knee) {
  s.thighForward[kLeft] = s.thighForward[kRight] = thigh;
  s.kneeBend[kLeft] = s.kneeBend[kRight] = knee;
}

// Legs and arms swinging in opposition, `hertz` strides a second, `reach` degrees each way.
Joints Striding(float time, float hertz, float reach) {
  Joints s;
  const float swing = reach * Wave(time, hertz);
  s.lean = 5.f;
  s.thighForward[kLeft] = swing;
  s.thighForward[kRight] = -swing;
  // The leg swinging through bends at the knee so the foot clears the ground.
  s.kneeBend[kLeft] = std::max(0.f, -swing) * 1.5f;
  s.kneeBend[kRight] = std::max(0.f, swing) * 1.5f;
  s.armForward[kLeft] = -swing;
  s.armForward[kRight] = swing;
  return s;
}

Joints Crouching(float) {
  Joints s;
  SetLegs(s, 80.f, 110.f);
  s.lean = 30.f;
  SetArms(s, 45.f, 10.f);
  return s;
}

Joints FallingBack(float time) {
  Joints s;
  const float fall = Progress(time, 0.5f);
  s.tiltBack = 90.f * fall;
  s.lift = kLyingLift * fall;
  SetArms(s, 120.f * (1.f - fall) + 160.f * fall, 30.f);
  return s;
}

Joints Collapsing(float time) {
  Joints s;
  const float fall = Progress(time, 0.8f);
  s.tiltBack = 90.f * fall;
  s.lift = kLyingLift * fall;
  s.headNod = -20.f * fall;
  SetArms(s, 0.f, 8.f + 62.f * fall);
  s.thighForward[kLeft] = 10.f * fall;
  return s;
}

Joints FallingSideways(float time) {
  Joints s;
  const float fall = Progress(time, 0.6f);
  s.tiltSide = 90.f * fall;
  s.lift = kLyingLift * fall;
  SetArms(s, 30.f, 20.f + 60.f * fall);
  return s;
}

Joints Dancing(float time) {
  Joints s;
  const float beat = Wave(time, 2.f);
  SetArms(s, 25.f, 45.f + 30.f * beat);
  SetLegs(s, 20.f + 15.f * beat, 35.f + 30.f * beat);
  s.lean = 10.f;
  s.tiltSide = 8.f * Wave(time, 1.f);
  s.headNod = 15.f * beat;
  return s;
}

Joints Aiming(float) {
  Joints s;
  SetArms(s, 90.f, -12.f);
  return s;
}

Joints ArmsOut(float) {
  Joints s;
  SetArms(s, 0.f, 90.f);
  return s;
}

Joints Pushing(float) {
  Joints s;
  SetArms(s, 80.f, -5.f);
  s.lean = 20.f;
  s.thighForward[kLeft] = 25.f;
  s.kneeBend[kLeft] = 20.f;
  s.thighForward[kRight] = -20.f;
  return s;
}

Joints Pressing(float) {
  Joints s;
  s.armForward[kRight] = 80.f;
  s.lean = 8.f;
  return s;
}

Joints Pulling(float time) {
  Joints s;
  SetArms(s, 75.f, -5.f);
  s.lean = -15.f + 5.f * Wave(time, 1.f);
  s.thighForward[kLeft] = 25.f;
  s.thighForward[kRight] = -10.f;
  return s;
}

Joints ArmsUp(float) {
  Joints s;
  SetArms(s, 170.f, 15.f);
  return s;
}

Joints Shaking(float time) {
  Joints s;
  const float jitter = 10.f * Wave(time, 12.f);
  SetArms(s, 60.f + jitter, 50.f - jitter);
  s.lean = -10.f + jitter * 0.5f;
  s.headNod = -25.f;
  return s;
}

Joints Slapping(float time) {
  Joints s;
  s.armForward[kRight] = 70.f;
  s.armOutward[kRight] = 80.f - 100.f * Progress(std::fmod(time, 0.8f), 0.3f);
  return s;
}

Joints Jumping(float time) {
  Joints s;
  const float hop = std::clamp(time / 0.7f, 0.f, 1.f);
  s.lift = 0.6f * std::sin(glm::pi<float>() * hop);
  SetArms(s, 150.f, 15.f);
  SetLegs(s, 35.f * std::sin(glm::pi<float>() * hop), 60.f * std::sin(glm::pi<float>() * hop));
  return s;
}

Joints HandsOnHips(float) {
  Joints s;
  SetArms(s, -15.f, 35.f);
  return s;
}

// Peering to one side, a hand shading the eyes.
Joints Looking(float) {
  Joints s;
  s.headTurn = 50.f;
  s.headNod = -10.f;
  s.armForward[kRight] = 140.f;
  s.armOutward[kRight] = 30.f;
  return s;
}

Joints Kicking(float time) {
  Joints s;
  const float swing = std::sin(glm::pi<float>() * std::clamp(time / 0.6f, 0.f, 1.f));
  s.thighForward[kRight] = 80.f * swing;
  s.lean = -15.f * swing;
  SetArms(s, 20.f, 30.f);
  return s;
}

Joints Slumping(float time) {
  Joints s;
  const float sag = Progress(time, 0.8f);
  SetLegs(s, 30.f * sag, 60.f * sag);
  s.lean = 50.f * sag;
  s.headNod = 40.f * sag;
  SetArms(s, 10.f, 8.f);
  return s;
}

Joints Diving(float) {
  Joints s;
  s.lean = 70.f;
  SetArms(s, 160.f, 5.f);
  s.thighForward[kLeft] = -30.f;
  s.thighForward[kRight] = -10.f;
  return s;
}

Joints Running(float time) {
  Joints s = Striding(time, 2.4f, 45.f);
  s.lean = 15.f;
  return s;
}

Joints JointsFor(Stance stance, float time) {
  switch (stance) {
    case Stance::Idle:
      return {};
    case Stance::Walk:
      return Striding(time, 1.6f, 30.f);
    case Stance::Run:
      return Running(time);
    case Stance::Crouch:
      return Crouching(time);
    case Stance::Look:
      return Looking(time);
    case Stance::Aim:
      return Aiming(time);
    case Stance::ArmsOut:
      return ArmsOut(time);
    case Stance::ArmsUp:
      return ArmsUp(time);
    case Stance::HandsOnHips:
      return HandsOnHips(time);
    case Stance::Dance:
      return Dancing(time);
    case Stance::Push:
      return Pushing(time);
    case Stance::Press:
      return Pressing(time);
    case Stance::Pull:
      return Pulling(time);
    case Stance::Slap:
      return Slapping(time);
    case Stance::Kick:
      return Kicking(time);
    case Stance::Jump:
      return Jumping(time);
    case Stance::Shake:
      return Shaking(time);
    case Stance::Slump:
      return Slumping(time);
    case Stance::Dive:
      return Diving(time);
    case Stance::FallBack:
      return FallingBack(time);
    case Stance::FallSide:
      return FallingSideways(time);
    case Stance::Collapse:
      return Collapsing(time);
  }
  return {};
}

glm::mat4 RotateX(const glm::mat4& m, float degrees) { return glm::rotate(m, glm::radians(degrees), {1.f, 0.f, 0.f}); }
glm::mat4 RotateZ(const glm::mat4& m, float degrees) { return glm::rotate(m, glm::radians(degrees), {0.f, 0.f, 1.f}); }

// A rotation about +X by a positive angle turns a limb hanging along -Y backwards, so forward
// swings use the negative angle.
glm::mat4 SwingForward(const glm::mat4& joint, float degrees) { return RotateX(joint, -degrees); }

// A capsule of the given length and radius hanging down from the joint.
glm::mat4 Limb(const glm::mat4& joint, float length, float radius) {
  const glm::mat4 centred = glm::translate(joint, {0.f, -length * 0.5f, 0.f});
  return glm::scale(centred, {radius * 2.f, length * 0.5f, radius * 2.f});
}

// How far below the hip a leg reaches, which sets the hip height so the lower foot is on the ground.
float LegReach(float thighForward, float kneeBend) {
  return kThighLength * std::cos(glm::radians(thighForward)) +
         kShinLength * std::cos(glm::radians(thighForward - kneeBend));
}

}  // namespace

BodyParts PoseBody(Stance stance, float time) {
  const Joints s = JointsFor(stance, time);
  const float hipHeight = std::max(LegReach(s.thighForward[kLeft], s.kneeBend[kLeft]),
                                   LegReach(s.thighForward[kRight], s.kneeBend[kRight]));

  glm::mat4 root = glm::translate(glm::mat4{1.f}, {0.f, s.lift, 0.f});
  root = RotateX(root, -s.tiltBack);
  root = RotateZ(root, s.tiltSide);
  const glm::mat4 hips = glm::translate(root, {0.f, hipHeight, 0.f});
  const glm::mat4 torso = RotateX(hips, s.lean);

  BodyParts parts{};
  parts[kTorso] = {MeshKind::Box, glm::scale(glm::translate(torso, {0.f, kTorsoSize.y * 0.5f, 0.f}), kTorsoSize),
                   PartShade::Body};
  const glm::mat4 neck = glm::translate(torso, {0.f, kTorsoSize.y + kHeadDiameter * 0.55f, 0.f});
  const glm::mat4 head = RotateX(glm::rotate(neck, glm::radians(s.headTurn), {0.f, 1.f, 0.f}), s.headNod);
  parts[kHead] = {MeshKind::Sphere, glm::scale(head, glm::vec3{kHeadDiameter}), PartShade::Head};
  // A nose, so that which way a body faces reads from any side.
  parts[kFace] = {MeshKind::Box, glm::scale(glm::translate(head, {0.f, 0.f, kHeadDiameter * 0.48f}), glm::vec3{0.06f}),
                  PartShade::Face};

  struct Side {
    int limb;
    float sign;
    BodyPartIndex arm, thigh, shin;
  };
  for (const Side side :
       {Side{kLeft, -1.f, kLeftArm, kLeftThigh, kLeftShin}, Side{kRight, 1.f, kRightArm, kRightThigh, kRightShin}}) {
    glm::mat4 shoulder = glm::translate(torso, {side.sign * kShoulderOffset, kShoulderHeight, 0.f});
    shoulder = SwingForward(RotateZ(shoulder, side.sign * s.armOutward[side.limb]), s.armForward[side.limb]);
    parts[side.arm] = {MeshKind::Capsule, Limb(shoulder, kArmLength, kArmRadius), PartShade::Body};

    const glm::mat4 hip =
        SwingForward(glm::translate(hips, {side.sign * kHipOffset, 0.f, 0.f}), s.thighForward[side.limb]);
    parts[side.thigh] = {MeshKind::Capsule, Limb(hip, kThighLength, kLegRadius), PartShade::Legs};
    const glm::mat4 knee = RotateX(glm::translate(hip, {0.f, -kThighLength, 0.f}), s.kneeBend[side.limb]);
    parts[side.shin] = {MeshKind::Capsule, Limb(knee, kShinLength, kLegRadius), PartShade::Legs};
  }
  return parts;
}

glm::vec4 ShadePart(PartShade shade, glm::vec4 color) {
  switch (shade) {
    case PartShade::Body:
      return color;
    case PartShade::Legs:
      return {glm::vec3{color} * 0.6f, color.a};
    case PartShade::Head:
      return {glm::mix(glm::vec3{color}, glm::vec3{1.f, 0.86f, 0.72f}, 0.6f), color.a};
    case PartShade::Face:
      return {0.12f, 0.1f, 0.1f, color.a};
  }
  return color;
}

}  // namespace engine::gl

#pragma once
// A person made of primitives and posed by stance, so that what a character is doing
// (walking, crouching, lying dead, dancing, aiming...) reads at a glance.
#include <array>
#include <glm/glm.hpp>

#include "engine/animation/stance.hpp"
#include "engine/render/gl/frame_desc.hpp"

namespace engine::gl {

enum class PartShade { Body, Legs, Head, Face };

struct BodyPart {
  MeshKind mesh;
  glm::mat4 local;  // model space: feet at the origin, facing +Z
  PartShade shade;
};

// Where each part sits in BodyParts. Limbs are capsules hanging from their joint: a limb
// part's local * (0, -1, 0) is its far end (the hand, the knee, the foot).
enum BodyPartIndex { kTorso, kHead, kFace, kLeftArm, kLeftThigh, kLeftShin, kRightArm, kRightThigh, kRightShin };

inline constexpr int kBodyPartCount = 9;
using BodyParts = std::array<BodyPart, kBodyPartCount>;

// Every pose stays inside this half size around the model origin (lying down included).
inline constexpr glm::vec3 kCharacterHalfExtents{1.9f, 1.9f, 1.9f};

// The parts in the stance after `time` seconds in it.
BodyParts PoseBody(Stance stance, float time);

// The colour of a part for a character of colour `color`.
glm::vec4 ShadePart(PartShade shade, glm::vec4 color);

}  // namespace engine::gl

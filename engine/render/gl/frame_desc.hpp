#pragma once
// A plain description of one frame for the OpenGL renderer: what to draw, where, in what colour.
// The scene side fills it each frame (clearing the vectors keeps their capacity, so a steady
// frame allocates nothing); the renderer never looks at scene objects.
//
// Conventions: the world is +Y up; the view matrix looks along the camera's +Z with screen
// right = camera +X (a left-handed look-at), and the projection maps it to GL clip space with
// near at z = -1 and far at z = +1. Nothing here assumes a right-handed world: the renderer
// draws both faces of every triangle and lights the side that faces the camera.
// Screen positions are pixels with the origin at the bottom left, y up.
#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/render/text_anchor.hpp"

namespace engine::gl {

// Unit primitives, in the sizes game scenes expect: Box 1 x 1 x 1 and Sphere of diameter 1,
// both centred; Capsule and Cylinder of diameter 1 and height 2 along Y, centred; Plane
// 10 x 10 on XZ facing +Y; Quad 1 x 1 on XY facing -Z (towards a camera looking along +Z).
enum class MeshKind { Box, Sphere, Capsule, Cylinder, Plane, Quad };
inline constexpr MeshKind kMeshKinds[] = {MeshKind::Box,      MeshKind::Sphere, MeshKind::Capsule,
                                          MeshKind::Cylinder, MeshKind::Plane,  MeshKind::Quad};

// Pixels in rows from the top of the image down, 4 bytes (RGBA) each, owned by the caller
// for the length of the Draw call. `id` is a stable key for the uploaded copy; bump
// `version` when the pixels change so they are uploaded again. No pixels: untextured.
struct TextureImage {
  int width = 0;
  int height = 0;
  const uint8_t* rgba = nullptr;
  uint64_t id = 0;
  uint32_t version = 0;
};

// A colour alpha below 1 draws the mesh see-through, after every opaque one.
struct MeshDraw {
  MeshKind mesh = MeshKind::Box;
  glm::mat4 model{1.f};
  glm::vec4 color{1.f};
  TextureImage texture;
  bool castsShadow = true;
};

// A person built from primitives, feet at the model origin, facing +Z, 1.8 units tall at scale 1.
// `pose` names a stance (engine/animation/stance.hpp: "idle", "walk", "crouch", "collapse", ...);
// controllers are checked against the same names at load, and a name outside them stands.
// `poseTime` is the seconds spent in the pose: it swings the limbs of walking and dancing and
// plays falls through to lying.
struct CharacterDraw {
  glm::mat4 model{1.f};
  glm::vec4 color{1.f};
  std::string_view pose;
  float poseTime = 0.f;
};

// A ribbon through the points that always faces the camera; the texture stretches once along it.
struct LineDraw {
  std::span<const glm::vec3> points;
  float width = 0.1f;
  glm::vec4 color{1.f};
  TextureImage texture;
};

// Where text sits: the scene side's own anchors, shared so nothing converts between twins.
using TextAlign = engine::TextAnchor;

// Text on the model's XY plane, reading along +X, anchored at the model origin.
// `size` is the height of one line in world units.
struct TextDraw3D {
  std::string_view text;
  glm::mat4 model{1.f};
  float size = 1.f;
  glm::vec4 color{1.f};
  TextAlign align = TextAlign::MiddleCenter;
};

// A soft round dot facing the camera; `size` is its diameter in world units.
struct ParticleDraw {
  glm::vec3 position{0.f};
  float size = 0.1f;
  glm::vec4 color{1.f};
};

// A screen rectangle in pixels, rotated about its centre (degrees, counter-clockwise).
struct UiQuad {
  float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
  float rotationDeg = 0.f;
  glm::vec4 color{1.f};
  TextureImage texture;
};

// Text laid out in a screen rectangle in pixels; lines wider than the rectangle wrap at spaces.
struct UiText {
  std::string_view text;
  float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
  float fontPx = 32.f;
  glm::vec4 color{1.f};
  TextAlign align = TextAlign::UpperLeft;
};

using UiDraw = std::variant<UiQuad, UiText>;

struct FrameDesc {
  glm::mat4 view{1.f};
  glm::mat4 projection{1.f};
  glm::vec3 cameraPos{0.f};
  glm::vec4 clearColor{0.f, 0.f, 0.f, 1.f};
  // The way the sunlight travels (from the sun into the scene); need not be normalised.
  glm::vec3 lightDir{0.3f, -1.f, 0.4f};
  // The share of a surface's colour it keeps facing away from the light (0..1).
  float ambient = 0.45f;

  // Drawn in this order; the UI last, in list order, each item over the ones before it.
  std::vector<MeshDraw> meshes;
  std::vector<CharacterDraw> characters;
  std::vector<LineDraw> lines;
  std::vector<TextDraw3D> texts;
  std::vector<ParticleDraw> particles;
  std::vector<UiDraw> ui;

  void Clear() {
    meshes.clear();
    characters.clear();
    lines.clear();
    texts.clear();
    particles.clear();
    ui.clear();
  }
};

}  // namespace engine::gl

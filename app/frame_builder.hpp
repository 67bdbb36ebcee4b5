#pragma once
// Describes the World's current frame for the OpenGL renderer: what the current camera sees
// (meshes, posed characters, lines, 3D text, particles), then the UI in draw order. It keeps
// its buffers from frame to frame, so a steady frame allocates nothing.
#include <vector>

#include "engine/render/gl/frame_desc.hpp"

namespace engine {
struct Texture;
class World;
class Image;
class TextLabel;
class UiRect;
}  // namespace engine

namespace app {

// The background where no camera draws, and behind every scene.
inline constexpr glm::vec4 kSkyColor{0.56f, 0.71f, 0.86f, 1.f};

// A texture as the renderer takes it (keyed by the texture's id); no pixels for null.
engine::gl::TextureImage ImageOf(const engine::Texture* texture);

class FrameBuilder {
 public:
  // The frame as a picture of widthPx x heightPx: the UI, laid out on the game's screen, is
  // scaled to the picture. Valid until the world next runs a frame.
  const engine::gl::FrameDesc& Build(engine::World& world, int widthPx, int heightPx);
  // The frame last built, for overlays drawn over the game (the pause menu).
  engine::gl::FrameDesc& frame() { return frame_; }

 private:
  // False when no camera draws: then the frame is the background and the UI.
  bool AddCamera(const engine::World& world, float aspect);
  void AddMeshes(engine::World& world);
  void AddLines(engine::World& world);
  void AddTexts(engine::World& world);
  void AddParticles(engine::World& world);
  void AddUi(engine::World& world, glm::vec2 scale);
  void AddImage(engine::Image& image, const engine::UiRect& rect, glm::vec2 scale);
  void AddLabel(const engine::TextLabel& label, const engine::UiRect& rect, glm::vec2 scale);

  engine::gl::FrameDesc frame_;
  // One point buffer per line drawn, kept across frames; the frame's lines point into them.
  std::vector<std::vector<glm::vec3>> linePoints_;
};

}  // namespace app

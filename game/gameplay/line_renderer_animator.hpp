#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class LineRenderer;
class Registry;
struct Texture;
}  // namespace engine

namespace Gameplay {

// Stretches its object's two-point line between two transforms every frame and, when
// asked, cycles the texture of the line's shared material (every line sharing that
// material changes with it).
class LineRendererAnimator final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "Gameplay.LineRendererAnimator";
  static void Bind(engine::Registry& r);

  // Needs a LineRenderer beside it, and textures to cycle when animateMaterial is set.
  void Validate() const override;
  void Start() override;
  void Update() override;

  bool animateMaterial = false;
  std::vector<std::string> textures;  // TextureLibrary names, in frame order
  float speed = 0.25f;                // seconds per texture frame
  engine::Ref<engine::Transform> startPoint;
  engine::Ref<engine::Transform> endPoint;

 private:
  void NextTexture();

  int frame = 0;
  float timer = 0.f;
  engine::Ref<engine::LineRenderer> _lr;
  std::vector<std::shared_ptr<const engine::Texture>> _frames;
};

}  // namespace Gameplay

#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/text_anchor.hpp"

namespace engine {

class Registry;

// Text in the world (scene fields "text", "size", "color", "anchor"). It lies in the
// object's XY plane, reading along +X with +Y up, seen from the object's -Z side (a
// camera looking along the object's +Z reads it); "size" is the height of a line in world
// units before the transform's scale; "anchor" says which point of the text block sits on
// the object's origin.
class Text3D final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Text3D";
  static void Bind(Registry& r);

  const std::string& text() const { return text_; }
  // Reuses the string's storage: switching between texts of similar length allocates nothing.
  void SetText(std::string_view text) { text_.assign(text); }
  float size() const { return size_; }
  void SetSize(float size) { size_ = size; }
  Vec4 color() const { return color_; }
  void SetColor(Vec4 color) { color_ = color; }
  TextAnchor anchor() const { return anchor_; }
  void SetAnchor(TextAnchor anchor) { anchor_ = anchor; }

 private:
  std::string text_;
  float size_ = 1.f;
  Vec4 color_{1.f};
  TextAnchor anchor_ = TextAnchor::MiddleCenter;
};

}  // namespace engine

/*
 * Holds what a label shows as plain state: the defaults stand until a setter or a bound field
 * replaces them, and setters store their argument unchecked.
 */
#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/text_anchor.hpp"

namespace engine {

class Registry;

// Text drawn in its object's UiRect (scene fields "text", "fontSize" in pixels,
// "color", "alignment" inside the rectangle).
class TextLabel final : public Component {
 public:
  static constexpr std::string_view kTypeName = "TextLabel";
  static void Bind(Registry& r);

  const std::string& text() const { return text_; }
  // Copies the characters, so the view need only stay valid during the call.
  void SetText(std::string_view text) { text_.assign(text); }
  float fontSize() const { return fontSize_; }
  void SetFontSize(float pixels) { fontSize_ = pixels; }
  Vec4 color() const { return color_; }
  void SetColor(Vec4 color) { color_ = color; }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }

  void Awake() override;

 private:
  std::string text_;
  float fontSize_ = 40.f;
  // The single value fills all four components with 1.
  Vec4 color_{1.f};
  TextAnchor alignment_ = TextAnchor::MiddleCenter;
};

}  // namespace engine

#pragma once
#include <string_view>
#include <vector>

#include "engine/render/renderer.hpp"

namespace engine {

// A line through its points (scene field "positions"), "width" world units wide, drawn
// with its material and tint (Renderer); the texture runs once along the whole line.
// With "useWorldSpace" (the default) the points are world positions; without it they are
// in the object's own space and move with its transform.
class LineRenderer final : public Renderer {
 public:
  static constexpr std::string_view kTypeName = "LineRenderer";
  static void Bind(Registry& r);

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points start at the origin.
  void SetPositionCount(int count);
  // An index outside [0, positionCount) is reported to the error log and ignored (reads 0).
  Vec3 GetPosition(int index) const;
  void SetPosition(int index, Vec3 position);
  // Point `index` in world space, whichever space the points are kept in.
  Vec3 WorldPosition(int index) const;

  bool useWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool worldSpace) { useWorldSpace_ = worldSpace; }
  float width() const { return width_; }
  void SetWidth(float width) { width_ = width; }

  void Validate() const override;

 private:
  bool InRange(int index, std::string_view operation) const;

  std::vector<Vec3> positions_;
  bool useWorldSpace_ = true;
  float width_ = 0.1f;
};

}  // namespace engine

#pragma once
#include <string_view>

#include "engine/render/renderer.hpp"

namespace engine {

// The built-in meshes, at unit size before the transform's scale: Box 1 x 1 x 1; Sphere
// of diameter 1; Capsule and Cylinder of diameter 1 and height 2 along Y; Plane 10 x 10
// in XZ facing +Y. All centred on the object's origin.
// Character: a person drawn from primitives, posed by the nearest Animator on it or above it.
enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane, Character };

// Draws a built-in mesh (scene field "mesh") with its material and tint (Renderer).
class MeshRenderer final : public Renderer {
 public:
  static constexpr std::string_view kTypeName = "MeshRenderer";
  static void Bind(Registry& r);

  MeshShape mesh() const { return mesh_; }
  void SetMesh(MeshShape mesh) { mesh_ = mesh; }

 private:
  MeshShape mesh_ = MeshShape::Box;
};

}  // namespace engine

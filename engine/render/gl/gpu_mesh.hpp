#pragma once
#include <epoxy/gl.h>

#include "engine/render/gl/primitive_mesh.hpp"

namespace engine::gl {

// A mesh uploaded once: positions at attribute 0, normals at 1, uvs at 2.
class GpuMesh {
 public:
  GpuMesh() = default;
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  void Upload(const MeshData& data);
  void Draw() const;

 private:
  GLuint vao_ = 0;
  GLuint vertexBuffer_ = 0;
  GLuint indexBuffer_ = 0;
  GLsizei indexCount_ = 0;
};

}  // namespace engine::gl

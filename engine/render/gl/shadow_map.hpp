#pragma once
// The sun's depth map: casters are drawn into it from the light, and lit surfaces compare
// against it, so bodies and boxes throw their shadows on the floor and on each other.
#include <epoxy/gl.h>

#include <glm/glm.hpp>

namespace engine::gl {

class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  void Init(int sizePx);
  // The light's view-projection that covers the casters' world bounds, looking along lightDir.
  static glm::mat4 Fit(glm::vec3 lightDir, glm::vec3 boundsMin, glm::vec3 boundsMax);
  // Binds the depth map as the target and clears it.
  void BeginPass() const;
  GLuint depthTexture() const { return depth_; }
  int size() const { return size_; }

 private:
  GLuint framebuffer_ = 0;
  GLuint depth_ = 0;
  int size_ = 0;
};

}  // namespace engine::gl

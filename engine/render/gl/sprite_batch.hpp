#pragma once
// Textured, coloured triangles gathered over a pass and drawn in as few calls as the texture
// changes allow: lines, 3D text, particles and the whole UI go through one of these.
#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <vector>

namespace engine::gl {

struct SpriteVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
};

class SpriteBatch {
 public:
  SpriteBatch() = default;
  ~SpriteBatch();
  SpriteBatch(const SpriteBatch&) = delete;
  SpriteBatch& operator=(const SpriteBatch&) = delete;

  void Init();
  // Corners in order around the quad, starting at the one with uv (uvMin.x, uvMin.y) and
  // going on to (uvMax.x, uvMin.y).
  void AddQuad(GLuint texture, const glm::vec3 (&corners)[4], glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color);
  // A quad whose four corners carry their own uvs, in the same order.
  void AddQuad(GLuint texture, const glm::vec3 (&corners)[4], const glm::vec2 (&uvs)[4], glm::vec4 color);
  // Draws everything added since the last flush, with the program bound by the caller.
  void Flush();

 private:
  struct Run {
    GLuint texture;
    GLint first;
    GLsizei count;
  };

  std::vector<SpriteVertex> vertices_;
  std::vector<Run> runs_;
  GLuint vao_ = 0;
  GLuint buffer_ = 0;
  size_t bufferCapacity_ = 0;
};

}  // namespace engine::gl

/*
 * Collects quads as plain triangles on the CPU and draws them in submission order, one draw call
 * per run of equal textures. AddQuad only appends to the vertex and run lists; Flush uploads the
 * vertices, draws the runs and empties both lists. Init must come before the first Flush that has
 * something to draw.
 */
#include "engine/render/gl/sprite_batch.hpp"

#include <cstddef>

namespace engine::gl {

SpriteBatch::~SpriteBatch() {
  if (vao_ == 0) return;
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &buffer_);
}

void SpriteBatch::Init() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
  // Locations 0, 1 and 2 are position, uv and colour; the vertex shader used with the batch has to
  // declare the same ones.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
  glBindVertexArray(0);
}

void SpriteBatch::AddQuad(GLuint texture, const glm::vec3 (&corners)[4], glm::vec2 uvMin, glm::vec2 uvMax,
                          glm::vec4 color) {
  const glm::vec2 uvs[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
  AddQuad(texture, corners, uvs, color);
}

void SpriteBatch::AddQuad(GLuint texture, const glm::vec3 (&corners)[4], const glm::vec2 (&uvs)[4], glm::vec4 color) {
  // Only the last run can grow, which keeps the drawing order that blending depends on. Two quads
  // with texture 7 and one with texture 9 give runs {7, 0, 12} and {9, 12, 6}; textures 7, 9, 7
  // give three runs.
  if (runs_.empty() || runs_.back().texture != texture) {
    runs_.push_back({texture, static_cast<GLint>(vertices_.size()), 0});
  }
  // Two triangles share the diagonal from corner 0 to corner 2; there is no index buffer, so those
  // corners are stored twice.
  for (int index : {0, 1, 2, 0, 2, 3}) vertices_.push_back({corners[index], uvs[index], color});
  runs_.back().count += 6;
}

void SpriteBatch::Flush() {
  if (vertices_.empty()) return;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const size_t bytes = vertices_.size() * sizeof(SpriteVertex);
  // Doubling leaves room to grow: 3000 bytes set the capacity to 6000, which then holds until a
  // flush needs more. It does not shrink.
  if (bytes > bufferCapacity_) bufferCapacity_ = bytes * 2;
  // Fresh storage each flush, so the driver never waits for the previous pass's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  glActiveTexture(GL_TEXTURE0);
  for (const Run& run : runs_) {
    glBindTexture(GL_TEXTURE_2D, run.texture);
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
  }
  // clear() keeps the vectors' memory, so later passes of similar size need no allocation.
  vertices_.clear();
  runs_.clear();
}

}  // namespace engine::gl

/*
 * Draws casters' depth from the light into a texture that shaders sample through GL's built-in
 * depth comparison. Init allocates the texture and a framebuffer around it, and has to run with a
 * current GL context before BeginPass can target them. Fit uses none of that state: it turns a
 * light direction and a world box into the light's view-projection.
 */
#include "engine/render/gl/shadow_map.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::gl {
namespace {

// How far past the casters (along the light) receivers may lie and still be shadowed.
constexpr float kReceiverDepth = 100.f;

}  // namespace

ShadowMap::~ShadowMap() {
  // Zero means Init never ran, so such an object can be destroyed without touching GL.
  if (framebuffer_ == 0) return;
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &depth_);
}

void ShadowMap::Init(int sizePx) {
  size_ = sizePx;
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, sizePx, sizePx, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering of a comparison sampler gives each lookup a 2 x 2 soft edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // Lookups outside the map read depth 1, which every LEQUAL comparison passes, so surfaces beyond
  // the fitted area stay lit.
  const float unshadowed[4] = {1.f, 1.f, 1.f, 1.f};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, unshadowed);

  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  // There is no colour attachment, so colour output and reads must be off for the framebuffer to
  // count as complete in GL 3.3.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
}

glm::mat4 ShadowMap::Fit(glm::vec3 lightDir, glm::vec3 boundsMin, glm::vec3 boundsMax) {
  const glm::vec3 dir = glm::normalize(lightDir);
  // Within about 8 degrees of vertical, Y is nearly parallel to the light and lookAt's cross
  // product would collapse, so Z takes over as up.
  const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3{0.f, 0.f, 1.f} : glm::vec3{0.f, 1.f, 0.f};
  const glm::vec3 centre = (boundsMin + boundsMax) * 0.5f;
  const glm::mat4 view = glm::lookAt(centre - dir, centre, up);

  glm::vec3 low{INFINITY}, high{-INFINITY};
  // Each bit of corner picks max or min on one axis: corner 5 (binary 101) is max x, min y, max z.
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 world{corner & 1 ? boundsMax.x : boundsMin.x, corner & 2 ? boundsMax.y : boundsMin.y,
                          corner & 4 ? boundsMax.z : boundsMin.z};
    const glm::vec3 p = glm::vec3(view * glm::vec4(world, 1.f));
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  // The light looks down its -Z: near is the caster closest to the sun.
  const float margin = 0.5f;
  // View z is negated to get distances: casters from z = -5 to 3 give near -3.5 and far 105. A
  // negative near is valid for an orthographic projection, and is needed because the eye sits one
  // unit from the centre, often inside the box.
  const glm::mat4 projection = glm::ortho(low.x - margin, high.x + margin, low.y - margin, high.y + margin,
                                          -high.z - margin, -low.z + kReceiverDepth);
  return projection * view;
}

// The framebuffer and viewport stay set afterwards, so the caller restores its own. glClear obeys
// the depth mask, so depth writes must be enabled here.
void ShadowMap::BeginPass() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size_, size_);
  glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace engine::gl

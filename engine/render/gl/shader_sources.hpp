#pragma once
// The GLSL the renderer builds its programs from (OpenGL 3.3 core).

namespace engine::gl {

// Lit meshes with sun shadows; both faces of every triangle are drawn.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
// Depth only, from the sun, for the shadow map.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// Camera-facing quads and the UI: a texture tinted by a vertex colour.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

}  // namespace engine::gl

/*
 * Holds the GLSL for three programs: lit solids, shadow depth and sprites. The renderer looks
 * uniforms up by name and meshes feed attributes by location, so changing either here needs the
 * matching change there. The lit pair carries each point's position in light space from vertex to
 * fragment shader, where it is mapped from -1..1 to 0..1 and compared with the shadow map; points
 * beyond the map's far depth count as sunlit.
 */
#include "engine/render/gl/shader_sources.hpp"

namespace engine::gl {

// The normal is left unnormalised here, since interpolation changes its length anyway; the
// fragment shader normalises it per pixel.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPosition;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vLightPosition = uLightViewProjection * world;
  gl_Position = uViewProjection * world;
}
)";

// Both faces of every triangle are drawn; the normal is turned to the side the camera sees,
// which keeps lighting right whatever the handedness of the model matrices.
const char* const kLitFragment = R"(#version 330 core
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPosition;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform bool uTextured;
uniform sampler2DShadow uShadowMap;
uniform bool uShadows;
uniform vec3 uToLight;
uniform float uAmbient;
uniform vec3 uCameraPosition;
out vec4 fragColor;

float Sunlit() {
  if (!uShadows) return 1.0;
  vec3 p = vLightPosition.xyz / vLightPosition.w * 0.5 + 0.5;
  if (p.z > 1.0) return 1.0;
  p.z -= 0.0005;
  return texture(uShadowMap, p);
}

void main() {
  vec3 normal = normalize(vNormal);
  if (dot(normal, uCameraPosition - vWorldPosition) < 0.0) normal = -normal;
  float diffuse = max(dot(normal, uToLight), 0.0);
  float light = uAmbient + (1.0 - uAmbient) * diffuse * (diffuse > 0.0 ? Sunlit() : 1.0);
  vec4 base = uTextured ? uColor * texture(uTexture, vUv) : uColor;
  fragColor = vec4(base.rgb * light, base.a);
}
)";

// Takes only the position, and must place it with the same light matrix as the lit shader for the
// depths to be comparable.
const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// Empty because depth is written without any shader output.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// Corners arrive already in world or screen space, so there is no model matrix.
const char* const kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Colour and alpha both multiply, so a vertex colour can tint and fade its image.
const char* const kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace engine::gl

/*
 * Turns a FrameDesc into OpenGL draws in a fixed order: a shadow depth pass seen from the sun, lit
 * solids, then 3D lines, text and particles, and last the UI. Init has to succeed before anything
 * is drawn, because it creates the shared Resources that the drawing methods work through; while
 * that pointer is null they fail or do nothing. Draw renders into an owned framebuffer that
 * Present and ReadPixels use later, while DrawToWindow sends the same passes to framebuffer 0. The
 * passes hand GL state on to one another, so DrawSolids has to run first: it binds and clears the
 * target and resets what the previous frame's last passes changed.
 */
#include "engine/render/gl/renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <variant>

#include "engine/render/gl/character_body.hpp"
#include "engine/render/gl/font_atlas.hpp"
#include "engine/render/gl/gpu_mesh.hpp"
#include "engine/render/gl/primitive_mesh.hpp"
#include "engine/render/gl/render_target.hpp"
#include "engine/render/gl/shader_program.hpp"
#include "engine/render/gl/shader_sources.hpp"
#include "engine/render/gl/shadow_map.hpp"
#include "engine/render/gl/sprite_batch.hpp"
#include "engine/render/gl/texture_cache.hpp"

namespace engine::gl {
namespace {

constexpr int kShadowMapSize = 1024;
constexpr int kFontPixelSize = 64;
constexpr int kDotSize = 64;
// Sizes the mesh arrays, which are indexed by the enum's integer value, so the kinds must number
// from 0 without gaps.
constexpr int kMeshKindCount = static_cast<int>(std::size(kMeshKinds));
// The warm-up frame's own image, dropped after it: no texture library hands out this id.
constexpr uint64_t kWarmUpImageId = std::numeric_limits<uint64_t>::max();

// One mesh ready to draw, whether it came from a MeshDraw or from a character's body part. A
// texture of 0 means plain colour.
struct Solid {
  MeshKind mesh;
  glm::mat4 model;
  glm::vec4 color;
  GLuint texture;
  bool castsShadow;
};

// A world-space box that starts inside out, so the first Add replaces both corners. Add moves all
// three axes together, which is why empty() can look at x alone.
struct Bounds {
  glm::vec3 low{INFINITY};
  glm::vec3 high{-INFINITY};
  bool empty() const { return low.x > high.x; }
  // Grows to hold a box of the given half size under `model`.
  void Add(const glm::mat4& model, glm::vec3 halfExtents) {
    const glm::vec3 centre{model[3]};
    const glm::mat3 axes{model};
    // Each world axis gathers the absolute share of every local axis, which gives the smallest
    // upright box around the turned one. A box of half size 0.5 turned 45 degrees about y reaches
    // 0.707 * 0.5 + 0.707 * 0.5 = 0.707 along x and z.
    const glm::vec3 reach =
        glm::abs(axes[0]) * halfExtents.x + glm::abs(axes[1]) * halfExtents.y + glm::abs(axes[2]) * halfExtents.z;
    low = glm::min(low, centre - reach);
    high = glm::max(high, centre + reach);
  }
};

// A white disc whose alpha fades out towards the rim: the particle shape.
std::vector<uint8_t> SoftDot() {
  std::vector<uint8_t> rgba(static_cast<size_t>(kDotSize) * kDotSize * 4, 255);
  for (int y = 0; y < kDotSize; ++y) {
    for (int x = 0; x < kDotSize; ++x) {
      // Pixel centres map to -1..1 across the image: x = 0 gives 0.5 / 32 - 1 = -0.984 and x = 63
      // gives 0.984, so the dot is symmetric.
      const glm::vec2 offset = (glm::vec2{x, y} + 0.5f) / (kDotSize * 0.5f) - 1.f;
      // Solid out to two thirds of the radius, then a straight fade to 0 at the rim; at 0.75 of
      // the radius alpha is 0.75. The clamp also covers the corners, where the length exceeds 1.
      const float alpha = std::clamp((1.f - glm::length(offset)) * 3.f, 0.f, 1.f);
      rgba[(static_cast<size_t>(y) * kDotSize + x) * 4 + 3] = static_cast<uint8_t>(alpha * 255.f);
    }
  }
  return rgba;
}

// The view matrix's rows are the camera's axes in world space.
glm::vec3 CameraRight(const glm::mat4& view) { return {view[0][0], view[1][0], view[2][0]}; }
glm::vec3 CameraUp(const glm::mat4& view) { return {view[0][1], view[1][1], view[2][1]}; }

// Transforms normals under `model`. The cofactor matrix stays defined when a scale is 0
// (a flattened box still lights its top), unlike the inverse transpose; its sign may flip the
// normal, which the lit shader turns towards the camera anyway.
glm::mat3 NormalMatrix(const glm::mat4& model) {
  const glm::mat3 m{model};
  // Example: a box scaled by (1, 0, 1) has a zero middle column, yet cross(m[2], m[0]) is still
  // (0, 1, 0), so its top keeps an upward normal.
  return glm::mat3{glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1])};
}

// The sunlight's direction; straight down when the frame gives none.
glm::vec3 SunDirection(glm::vec3 lightDir) {
  const float length = glm::length(lightDir);
  // Dividing by a length near zero would put infinities or NaN into the light's matrix and the
  // shading.
  return length > 1e-6f ? lightDir / length : glm::vec3{0.f, -1.f, 0.f};
}

// Judged by the draw colour's alpha alone; a texture's alpha does not move a solid into the
// blended group.
bool Opaque(const Solid& solid) { return solid.color.a >= 1.f; }

// Whether a pass's view and projection mirror what they show (the light's does: its
// projection turns depth round), which turns every winding on screen over.
bool Mirrors(const glm::mat4& viewProjection) { return glm::determinant(viewProjection) < 0.f; }

// A closed solid draws only its faces turned towards the pass's eye: software GL sets up and
// bins every triangle it is given, and a closed mesh's far side is always hidden behind its near
// one. Outward faces show clockwise on screen under a transform that mirrors nothing; a
// flattened solid (a scale of 0) has no inside, and keeps both faces.
void CullHiddenFaces(const Solid& solid, bool passMirrors) {
  const glm::mat3 m{solid.model};
  const float det = glm::determinant(m);
  const float scale = glm::length(m[0]) * glm::length(m[1]) * glm::length(m[2]);
  constexpr float kFlat = 1e-4f;
  // Comparing the determinant with the product of the axis lengths makes the test independent of
  // size: a uniform scale of 0.01 gives 1e-6 against 1e-6, still a full solid. The negated
  // comparison also sends a zero scale (0 > 0 is false) and NaN to the branch without culling.
  if (!IsClosed(solid.mesh) || !(std::abs(det) > kFlat * scale)) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  // One mirroring, by the model or by the pass, turns the winding over; two cancel out. The
  // inequality is therefore an exclusive or.
  glFrontFace((det < 0.f) != passMirrors ? GL_CCW : GL_CW);
}

// Ordinary alpha blending of colour; the frame's own alpha stays opaque, so screenshots are.
void EnableBlending() {
  glEnable(GL_BLEND);
  // Alpha needs its own factors: a source of 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, whereas the
  // colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

// Everything the renderer keeps on the GL side, plus scratch lists. It exists only after a
// successful Init, and its destruction makes GL calls, so the context must still be current then.
struct Renderer::Resources {
  ShaderProgram lit;
  ShaderProgram depth;
  ShaderProgram sprite;
  // Init fills this by position, and since every field is a GLint a swapped pair would still
  // compile. Keep the order the same in both places.
  struct {
    GLint model, normalMatrix, viewProjection, lightViewProjection, color, texture, textured, shadowMap, shadows,
        toLight, ambient, cameraPosition;
  } litUniform{};
  GLint depthModel = -1;
  GLint depthLightViewProjection = -1;
  GLint spriteViewProjection = -1;
  GLint spriteTexture = -1;

  GpuMesh meshes[kMeshKindCount];
  GpuMesh casterMeshes[kMeshKindCount];  // the shadow pass's
  TextureCache textures;
  SpriteBatch sprites;
  ShadowMap shadowMap;
  RenderTarget target;
  FontAtlas font;
  GLuint white = 0;
  GLuint dot = 0;
  GLuint fontTexture = 0;

  // Scratch kept between frames so that a steady frame allocates nothing.
  std::vector<Solid> solids;
  // Filled by a font layout and emptied again by AddGlyphs, so it holds one text at a time.
  std::vector<GlyphQuad> glyphs;

  // GL ignores texture name 0, so this also works when Init gave up before creating them.
  ~Resources() {
    const GLuint owned[] = {white, dot, fontTexture};
    glDeleteTextures(3, owned);
  }

  // Solids pass 0 as the fallback, which switches their texture lookup off; lines and UI quads
  // pass the white texture, because the sprite shader samples one for each pixel.
  GLuint TextureOr(const TextureImage& image, GLuint fallback) {
    const GLuint texture = textures.Get(image);
    return texture != 0 ? texture : fallback;
  }

  // Turns the laid-out glyphs into quads under `transform`, then clears the list for the next
  // text. Corners run top left, top right, bottom right, bottom left with y up, the same order as
  // for UI quads and particles.
  void AddGlyphs(GLuint texture, const glm::mat4& transform, glm::vec4 color) {
    for (const GlyphQuad& g : glyphs) {
      const glm::vec3 corners[4] = {glm::vec3(transform * glm::vec4(g.min.x, g.max.y, 0.f, 1.f)),
                                    glm::vec3(transform * glm::vec4(g.max.x, g.max.y, 0.f, 1.f)),
                                    glm::vec3(transform * glm::vec4(g.max.x, g.min.y, 0.f, 1.f)),
                                    glm::vec3(transform * glm::vec4(g.min.x, g.min.y, 0.f, 1.f))};
      sprites.AddQuad(texture, corners, g.uvMin, g.uvMax, color);
    }
    glyphs.clear();
  }

  // Draws a polyline as a flat strip that faces the camera, one quad per segment, with the texture
  // stretched once over the whole length. Fewer than two points draw nothing.
  void AddRibbon(const LineDraw& line, glm::vec3 cameraPosition, glm::vec3 cameraRight) {
    const std::span<const glm::vec3> points = line.points;
    if (points.size() < 2) return;
    float total = 0.f;
    for (size_t i = 1; i < points.size(); ++i) total += glm::distance(points[i - 1], points[i]);
    auto side = [&](size_t i) {
      // The direction at an inner point runs from its previous to its next neighbour, which
      // averages the bend; at either end the index is clamped and the single segment decides.
      const glm::vec3 along = points[std::min(i + 1, points.size() - 1)] - points[i > 0 ? i - 1 : 0];
      const glm::vec3 across = glm::cross(along, cameraPosition - points[i]);
      const float length = glm::length(across);
      // The cross product vanishes when the line points straight at the camera or neighbouring
      // points coincide; the camera's right axis then stands in, so the strip keeps its width.
      return (length > 1e-6f ? across / length : cameraRight) * (line.width * 0.5f);
    };
    const GLuint texture = TextureOr(line.texture, white);
    float travelled = 0.f;
    glm::vec3 previousSide = side(0);
    for (size_t i = 1; i < points.size(); ++i) {
      const glm::vec3 nextSide = side(i);
      // u follows distance, not point count: points at 0, 1 and 4 along a line give segments 0 to
      // 0.25 and 0.25 to 1. If all points coincide the total is 0, and fixed values avoid the
      // division.
      const float u0 = total > 0.f ? travelled / total : 0.f;
      travelled += glm::distance(points[i - 1], points[i]);
      const float u1 = total > 0.f ? travelled / total : 1.f;
      const glm::vec3 corners[4] = {points[i - 1] + previousSide, points[i] + nextSide, points[i] - nextSide,
                                    points[i - 1] - previousSide};
      const glm::vec2 uvs[4] = {{u0, 0.f}, {u1, 0.f}, {u1, 1.f}, {u0, 1.f}};
      sprites.AddQuad(texture, corners, uvs, line.color);
      // Neighbouring quads share this edge exactly, so the strip has no gaps or overlaps at its
      // bends.
      previousSide = nextSide;
    }
  }

  // x and y name the lower left corner before rotation, which turns the quad counter-clockwise
  // about its centre. At 90 degrees `right` becomes (0, w / 2) and `up` becomes (-h / 2, 0).
  void AddUiQuad(const UiQuad& quad) {
    const glm::vec2 centre{quad.x + quad.w * 0.5f, quad.y + quad.h * 0.5f};
    const float radians = glm::radians(quad.rotationDeg);
    const glm::vec2 right = glm::vec2{std::cos(radians), std::sin(radians)} * (quad.w * 0.5f);
    const glm::vec2 up = glm::vec2{-std::sin(radians), std::cos(radians)} * (quad.h * 0.5f);
    const glm::vec3 corners[4] = {glm::vec3(centre - right + up, 0.f), glm::vec3(centre + right + up, 0.f),
                                  glm::vec3(centre + right - up, 0.f), glm::vec3(centre - right - up, 0.f)};
    sprites.AddQuad(TextureOr(quad.texture, white), corners, {0.f, 0.f}, {1.f, 1.f}, quad.color);
  }

  // The block already carries the text's place in screen pixels, so the glyphs need only an
  // identity transform. Its last flag is set only when the box has a width.
  void AddUiText(const UiText& text) {
    TextBlock block{text.text,  {text.x, text.y}, {text.w, text.h}, font.ScaleForFontPx(text.fontPx),
                    text.align, text.w > 0.f};
    font.LayOut(block, glyphs);
    AddGlyphs(fontTexture, glm::mat4{1.f}, text.color);
  }

  // Expects the lit program in use and texture unit 0 active, as DrawSolids leaves them.
  // `passMirrors` describes the camera's matrix and is worked out once per pass.
  void DrawSolid(const Solid& solid, bool passMirrors) {
    CullHiddenFaces(solid, passMirrors);
    glUniformMatrix4fv(litUniform.model, 1, GL_FALSE, glm::value_ptr(solid.model));
    const glm::mat3 normalMatrix = NormalMatrix(solid.model);
    glUniformMatrix3fv(litUniform.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(litUniform.color, 1, glm::value_ptr(solid.color));
    // Untextured solids skip the texture lookup, which software GL pays for on every pixel.
    glUniform1i(litUniform.textured, solid.texture != 0 ? 1 : 0);
    if (solid.texture != 0) glBindTexture(GL_TEXTURE_2D, solid.texture);
    meshes[static_cast<int>(solid.mesh)].Draw();
  }
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::Init(const std::string& fontPath) {
  gl_ = std::make_unique<Resources>();
  Resources& r = *gl_;
  // The chain stops at the first failure, so error_ keeps that step's message. Dropping the
  // resources makes later calls see an uninitialised renderer.
  if (!r.lit.Build("lit", kLitVertex, kLitFragment, error_) ||
      !r.depth.Build("shadow", kDepthVertex, kDepthFragment, error_) ||
      !r.sprite.Build("sprite", kSpriteVertex, kSpriteFragment, error_) ||
      !r.font.Load(fontPath, kFontPixelSize, error_)) {
    gl_.reset();
    return false;
  }
  r.litUniform = {r.lit.Uniform("uModel"),          r.lit.Uniform("uNormalMatrix"),
                  r.lit.Uniform("uViewProjection"), r.lit.Uniform("uLightViewProjection"),
                  r.lit.Uniform("uColor"),          r.lit.Uniform("uTexture"),
                  r.lit.Uniform("uTextured"),       r.lit.Uniform("uShadowMap"),
                  r.lit.Uniform("uShadows"),        r.lit.Uniform("uToLight"),
                  r.lit.Uniform("uAmbient"),        r.lit.Uniform("uCameraPosition")};
  r.depthModel = r.depth.Uniform("uModel");
  r.depthLightViewProjection = r.depth.Uniform("uLightViewProjection");
  r.spriteViewProjection = r.sprite.Uniform("uViewProjection");
  r.spriteTexture = r.sprite.Uniform("uTexture");

  for (MeshKind kind : kMeshKinds) {
    r.meshes[static_cast<int>(kind)].Upload(BuildPrimitive(kind));
    r.casterMeshes[static_cast<int>(kind)].Upload(BuildShadowCaster(kind));
  }
  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  // Multiplying by white changes nothing, so untextured sprites can share the textured shader and
  // show their plain colour.
  r.white = CreateTexture(1, 1, whitePixel);
  r.dot = CreateTexture(kDotSize, kDotSize, SoftDot().data());
  r.fontTexture = CreateTexture(r.font.width(), r.font.height(), r.font.rgba().data());
  r.sprites.Init();
  r.shadowMap.Init(kShadowMapSize);

  // Sampler units are stored in the program, so setting them once is enough, but the program has
  // to be in use at that moment. DrawSolids binds colour images to unit 0 and the shadow map to
  // unit 1 to match.
  r.lit.Use();
  glUniform1i(r.litUniform.texture, 0);
  glUniform1i(r.litUniform.shadowMap, 1);
  r.sprite.Use();
  glUniform1i(r.spriteTexture, 0);

  // GL keeps an error flag until it is read, so this one check covers all the uploads and setup
  // calls above.
  if (const GLenum failure = glGetError(); failure != GL_NO_ERROR) {
    char text[64];
    std::snprintf(text, sizeof text, "setting up the renderer failed (GL error 0x%04X)", failure);
    error_ = text;
    gl_.reset();
    return false;
  }
  return true;
}

bool Renderer::Draw(const FrameDesc& frame, int widthPx, int heightPx) {
  if (!gl_) {
    error_ = "the renderer was not initialised";
    return false;
  }
  // The size is settled before drawing starts; if GL refuses it, nothing is drawn and error_ tells
  // why.
  if (!gl_->target.Resize(widthPx, heightPx, error_)) return false;
  return DrawInto({gl_->target.framebuffer(), widthPx, heightPx}, frame);
}

bool Renderer::DrawToWindow(const FrameDesc& frame, int widthPx, int heightPx) {
  if (!gl_) {
    error_ = "the renderer was not initialised";
    return false;
  }
  // Framebuffer 0 is the window's. The owned target is neither resized nor drawn to here.
  return DrawInto({0, widthPx, heightPx}, frame);
}

// Sprites test against the depth that the solids leave behind, and the UI covers both, so the
// three calls cannot change places.
bool Renderer::DrawInto(const Target& target, const FrameDesc& frame) {
  const glm::mat4 viewProjection = frame.projection * frame.view;
  DrawSolids(frame, viewProjection, target);
  DrawSprites3D(frame, viewProjection);
  DrawUi(frame, target.width, target.height);
  return true;
}

// Flattens meshes and characters into one list of solids, draws the casters into the shadow map,
// then draws the list lit: opaque ones first, see-through ones after.
void Renderer::DrawSolids(const FrameDesc& frame, const glm::mat4& viewProjection, const Target& target) {
  Resources& r = *gl_;
  r.solids.clear();
  Bounds casters;
  for (const MeshDraw& mesh : frame.meshes) {
    r.solids.push_back({mesh.mesh, mesh.model, mesh.color, r.TextureOr(mesh.texture, 0), mesh.castsShadow});
    if (mesh.castsShadow) casters.Add(mesh.model, PrimitiveHalfExtents(mesh.mesh));
  }
  for (const CharacterDraw& character : frame.characters) {
    // A pose name that is not known falls back to standing idle rather than dropping the
    // character.
    const Stance stance = StanceNamed(character.pose).value_or(Stance::Idle);
    for (const BodyPart& part : PoseBody(stance, character.poseTime)) {
      // The part is posed within the body first, then the whole body is placed in the world. Parts
      // carry no texture and cast shadows without exception.
      r.solids.push_back({part.mesh, character.model * part.local, ShadePart(part.shade, character.color), 0, true});
    }
    // One box stands for the whole character, so a pose reaching beyond kCharacterHalfExtents does
    // not widen the area the light is fitted to.
    casters.Add(character.model, kCharacterHalfExtents);
  }

  // The previous frame ended with the depth test off, blending on and depth writes off. The depth
  // mask matters most: glClear obeys it, so without this the old depth would survive the clear.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  glm::mat4 lightViewProjection{1.f};
  // With no casters the bounds are still inside out and nothing could be fitted to them. The
  // identity matrix is then uploaded but unused, as uShadows makes the shader return before
  // sampling.
  const bool shadows = !casters.empty();
  if (shadows) {
    lightViewProjection = ShadowMap::Fit(SunDirection(frame.lightDir), casters.low, casters.high);
    r.shadowMap.BeginPass();
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Stores caster depths slightly farther from the light, more so on steep faces, so that lit
    // surfaces do not shadow themselves in speckles. The lit shader subtracts a small bias as
    // well.
    glPolygonOffset(2.f, 4.f);
    r.depth.Use();
    glUniformMatrix4fv(r.depthLightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    const bool lightMirrors = Mirrors(lightViewProjection);
    for (const Solid& solid : r.solids) {
      if (!solid.castsShadow) continue;
      CullHiddenFaces(solid, lightMirrors);
      glUniformMatrix4fv(r.depthModel, 1, GL_FALSE, glm::value_ptr(solid.model));
      r.casterMeshes[static_cast<int>(solid.mesh)].Draw();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // Bound only now because the shadow pass draws elsewhere, with a size of its own; the viewport
  // has to be set again for the same reason.
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  r.lit.Use();
  glUniformMatrix4fv(r.litUniform.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniformMatrix4fv(r.litUniform.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
  glUniform1i(r.litUniform.shadows, shadows ? 1 : 0);
  // lightDir points the way the light travels; the shader wants the way back to the sun for its
  // dot product with the normal.
  const glm::vec3 toLight = -SunDirection(frame.lightDir);
  glUniform3fv(r.litUniform.toLight, 1, glm::value_ptr(toLight));
  glUniform1f(r.litUniform.ambient, std::clamp(frame.ambient, 0.f, 1.f));
  glUniform3fv(r.litUniform.cameraPosition, 1, glm::value_ptr(frame.cameraPos));
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, r.shadowMap.depthTexture());
  // DrawSolid binds its images to whichever unit is active, so unit 0 has to be selected again or
  // it would replace the shadow map.
  glActiveTexture(GL_TEXTURE0);
  // Untextured solids leave unit 0 as it is: always the same image there keeps software GL on
  // the one compiled shader, whatever the last frame drew last.
  glBindTexture(GL_TEXTURE_2D, r.white);

  // Opaque solids nearest first: software GL shades no pixel that an earlier one already hides.
  const glm::vec3 eye = frame.cameraPos;
  auto distance = [eye](const Solid& solid) { return glm::distance(glm::vec3(solid.model[3]), eye); };
  // Partitioning comes before sorting because the two groups need opposite orders. Distance is
  // taken from each model's origin, so large or intersecting see-through solids are ordered only
  // roughly.
  const auto firstSeeThrough = std::partition(r.solids.begin(), r.solids.end(), Opaque);
  std::sort(r.solids.begin(), firstSeeThrough,
            [&distance](const Solid& a, const Solid& b) { return distance(a) < distance(b); });
  const bool mirrors = Mirrors(viewProjection);
  for (auto solid = r.solids.begin(); solid != firstSeeThrough; ++solid) r.DrawSolid(*solid, mirrors);

  // See-through solids after the opaque ones, farthest first. Each lays down its depth before
  // its colour so only its nearest surface blends (an open one shows both its faces).
  std::sort(firstSeeThrough, r.solids.end(),
            [&distance](const Solid& a, const Solid& b) { return distance(a) > distance(b); });
  EnableBlending();
  // The colour pass meets exactly the depth its own first pass wrote, and GL_LESS would reject
  // every one of those pixels.
  glDepthFunc(GL_LEQUAL);
  for (auto solid = firstSeeThrough; solid != r.solids.end(); ++solid) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    r.DrawSolid(*solid, mirrors);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    r.DrawSolid(*solid, mirrors);
  }
  glDepthFunc(GL_LESS);
  // Sprite quads may be seen from behind, such as 3D text under a turned model, so culling must
  // not carry over to them.
  glDisable(GL_CULL_FACE);
}

// Collects lines, then texts, then particles into one batch drawn with the camera's matrix. That
// order decides what covers what, not distance.
void Renderer::DrawSprites3D(const FrameDesc& frame, const glm::mat4& viewProjection) {
  Resources& r = *gl_;
  // Hidden behind solids, blended over them and over one another in list order.
  glEnable(GL_DEPTH_TEST);
  // Sprites read depth but do not write it; otherwise the transparent rim of a near particle would
  // hide what is drawn behind it later. DrawSolids turns writing on again.
  glDepthMask(GL_FALSE);
  EnableBlending();
  r.sprite.Use();
  glUniformMatrix4fv(r.spriteViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  const glm::vec3 right = CameraRight(frame.view);
  const glm::vec3 up = CameraUp(frame.view);

  for (const LineDraw& line : frame.lines) r.AddRibbon(line, frame.cameraPos, right);
  for (const TextDraw3D& text : frame.texts) {
    // Text is laid out around its own origin with no box, and text.model then places it in the
    // world.
    r.font.LayOut({text.text, {0.f, 0.f}, {0.f, 0.f}, r.font.ScaleForLineHeight(text.size), text.align}, r.glyphs);
    r.AddGlyphs(r.fontTexture, text.model, text.color);
  }
  // Built from the camera's own axes, so each particle faces the screen squarely.
  for (const ParticleDraw& particle : frame.particles) {
    const glm::vec3 halfRight = right * (particle.size * 0.5f);
    const glm::vec3 halfUp = up * (particle.size * 0.5f);
    const glm::vec3 corners[4] = {particle.position - halfRight + halfUp, particle.position + halfRight + halfUp,
                                  particle.position + halfRight - halfUp, particle.position - halfRight - halfUp};
    r.sprites.AddQuad(r.dot, corners, {0.f, 0.f}, {1.f, 1.f}, particle.color);
  }
  // The batch has to be emptied here: DrawUi changes the matrix and the depth test, which would
  // apply to quads still waiting.
  r.sprites.Flush();
}

void Renderer::DrawUi(const FrameDesc& frame, int widthPx, int heightPx) {
  Resources& r = *gl_;
  glDisable(GL_DEPTH_TEST);
  EnableBlending();
  // One unit is one pixel, with the origin at the bottom left and y up. UI corners lie at z = 0,
  // inside the -1..1 range this form of ortho keeps.
  const glm::mat4 screen = glm::ortho(0.f, static_cast<float>(widthPx), 0.f, static_cast<float>(heightPx));
  r.sprite.Use();
  glUniformMatrix4fv(r.spriteViewProjection, 1, GL_FALSE, glm::value_ptr(screen));
  for (const UiDraw& item : frame.ui) {
    if (const auto* quad = std::get_if<UiQuad>(&item)) {
      r.AddUiQuad(*quad);
    } else {
      // A UI item is either a quad or a text; std::get would throw if the variant gained a third
      // kind without a branch here.
      r.AddUiText(std::get<UiText>(item));
    }
  }
  r.sprites.Flush();
}

void Renderer::Present(int windowWidthPx, int windowHeightPx) const {
  // Name 0 means Draw has not created the target yet, so there is nothing to copy.
  if (!gl_ || gl_->target.framebuffer() == 0) return;
  const RenderTarget& target = gl_->target;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // At equal size each pixel maps to one pixel and nearest copies it exactly; otherwise linear
  // filtering smooths the scaling.
  const bool sameSize = target.width() == windowWidthPx && target.height() == windowHeightPx;
  glBlitFramebuffer(0, 0, target.width(), target.height(), 0, 0, windowWidthPx, windowHeightPx, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> Renderer::ReadPixels() const {
  if (!gl_ || gl_->target.framebuffer() == 0) return {};
  const RenderTarget& target = gl_->target;
  // Widening before multiplying keeps the byte count from overflowing int at large sizes.
  std::vector<uint8_t> rgba(static_cast<size_t>(target.width()) * target.height() * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
  // Rows are written without padding, which is what the buffer's size of width * height * 4
  // assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

int Renderer::frameWidth() const { return gl_ ? gl_->target.width() : 0; }
int Renderer::frameHeight() const { return gl_ ? gl_->target.height() : 0; }

glm::vec2 Renderer::MeasureText(std::string_view text, float fontPx, float wrapWidthPx) const {
  if (!gl_) return {0.f, 0.f};
  // Uses the same scale as AddUiText, so the measured size agrees with what is drawn.
  return gl_->font.Measure(text, gl_->font.ScaleForFontPx(fontPx), wrapWidthPx);
}

void Renderer::ReleaseTextures() {
  // Only images from the cache go; the white, dot and font textures belong to Resources and stay.
  if (gl_) gl_->textures.Clear();
}

void Renderer::Upload(const TextureImage& image) {
  // Goes through the same cache lookup as drawing does; the returned name is not needed here.
  if (gl_) gl_->textures.Get(image);
}

bool Renderer::WarmUp(int widthPx, int heightPx, bool intoWindow) {
  if (!gl_) {
    error_ = "the renderer was not initialised";
    return false;
  }
  // A power-of-two image, as the scenes' textures are; the font atlas is the other kind.
  static constexpr uint8_t kPixels[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                                 255, 255, 255, 255, 255, 255, 255, 255};
  const TextureImage image{2, 2, kPixels, kWarmUpImageId, 0};
  const glm::vec4 opaque{1.f}, seeThrough{1.f, 1.f, 1.f, 0.5f};
  const glm::vec3 eye{0.f, 2.f, -5.f};
  FrameDesc frame;
  frame.view = glm::lookAtLH(eye, glm::vec3{0.f}, glm::vec3{0.f, 1.f, 0.f});
  frame.projection =
      glm::perspectiveLH_NO(1.f, static_cast<float>(widthPx) / static_cast<float>(heightPx), 0.1f, 100.f);
  frame.cameraPos = eye;
  // Opaque and see-through, each with and without an image, cover the four ways DrawSolids draws a
  // mesh.
  frame.meshes = {{MeshKind::Box, glm::mat4{1.f}, opaque, {}},
                  {MeshKind::Box, glm::mat4{1.f}, opaque, image},
                  {MeshKind::Sphere, glm::mat4{1.f}, seeThrough, {}},
                  {MeshKind::Sphere, glm::mat4{1.f}, seeThrough, image}};
  frame.characters = {{glm::mat4{1.f}, opaque, "idle", 0.f}};
  const glm::vec3 points[] = {{-1.f, 0.f, 0.f}, {1.f, 0.f, 0.f}};
  frame.lines = {{points, 0.1f, opaque, image}, {points, 0.1f, opaque, {}}};
  frame.texts = {{"Aa", glm::mat4{1.f}, 1.f, opaque}};
  frame.particles = {{glm::vec3{0.f}, 0.2f, opaque}};
  frame.ui = {UiQuad{0.f, 0.f, 10.f, 10.f, 0.f, opaque, image}, UiQuad{0.f, 0.f, 10.f, 10.f, 0.f, opaque},
              UiText{"Aa", 0.f, 0.f, 100.f, 50.f, 32.f, opaque}};
  const bool drawn = intoWindow ? DrawToWindow(frame, widthPx, heightPx) : Draw(frame, widthPx, heightPx);
  // Dropped whether or not the frame could be drawn, so the throwaway image never stays in the
  // cache.
  gl_->textures.Drop(kWarmUpImageId);
  // Waits until GL has carried out the whole frame, so its cost falls here and not on the first
  // real one.
  glFinish();
  return drawn;
}

}  // namespace engine::gl

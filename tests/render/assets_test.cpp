// Textures and shared materials, from files in a scratch assets folder.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <fstream>

#include "engine/render/line_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/register_render.hpp"
#include "engine/render/render_system.hpp"
#include "scene_fields.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test its own world with rendering installed and an empty assets folder on disk. The
// folder name comes from the process id, so test processes running at once stay apart. Tests
// within one process share the path, which works because each fixture deletes the folder before
// the next is built.
class AssetsTest : public ::testing::Test {
 protected:
  AssetsTest() {
    // The last folder must be called assets: the error messages expected below start with
    // "assets/textures/..." or "assets/materials/...", not with the temporary path.
    root = fs::temp_directory_path() / ("haunt-render-" + std::to_string(::getpid())) / "assets";
    fs::create_directories(root / "textures");
    fs::create_directories(root / "materials");
    // The members are initialised before this body runs, so world is ready here although it is
    // declared below.
    render = &InstallRender(world, root);
  }
  // Removes the parent, so the per-process folder goes too and not just the assets folder inside
  // it.
  ~AssetsTest() override { fs::remove_all(root.parent_path()); }

  // The stream is a temporary, so it is flushed and closed when the statement ends, and a test can
  // load the file on its next line.
  void WriteFile(const fs::path& relative, const std::string& text) { std::ofstream(root / relative) << text; }

  // 2 x 2: top row red, green; bottom row blue, white (half transparent).
  void WriteTinyPng(const std::string& name) {
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    // The final 8 is the row stride: 2 pixels of 4 bytes. A failed ASSERT leaves only this helper,
    // so the calling test still carries on and fails again at its load.
    ASSERT_NE(stbi_write_png((root / "textures" / (name + ".png")).c_str(), 2, 2, 4, pixels, 8), 0);
  }

  // Only SceneError becomes text; another exception type escapes and fails the test. A load that
  // succeeds gives "no error", which matches none of the expected prefixes.
  std::string ErrorOf(const std::function<void()>& load) {
    try {
      load();
    } catch (const SceneError& e) {
      return e.what();
    }
    return "no error";
  }

  fs::path root;
  SceneFields fields;
  World world;
  RenderSystem* render = nullptr;
};

// Widens the four channel bytes to int, so that a pixel compares as a whole and a failure prints
// plain numbers.
std::vector<int> Pixel(const Texture& t, int x, int y) {
  const uint8_t* p = t.PixelAt(x, y);
  return {p[0], p[1], p[2], p[3]};
}

TEST_F(AssetsTest, PngTextureKeepsItsPixelsWithRowsFromTheTop) {
  WriteTinyPng("tiny");
  auto texture = render->textures().Get("tiny");
  ASSERT_EQ(texture->width, 2);
  ASSERT_EQ(texture->height, 2);
  EXPECT_EQ(Pixel(*texture, 0, 0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(*texture, 1, 0), (std::vector<int>{0, 255, 0, 255}));
  // This corner checks two things at once: a vertically flipped image would give green here, and
  // dropped alpha would not give 128.
  EXPECT_EQ(Pixel(*texture, 1, 1), (std::vector<int>{255, 255, 255, 128}));
  EXPECT_EQ(render->textures().Get("tiny"), texture) << "loaded once and shared";
  EXPECT_NE(render->textures().Get("white")->id, texture->id);
}

TEST_F(AssetsTest, BadTexturesAreClearErrors) {
  WriteFile("textures/broken.png", "not a png");
  struct Case {
    const char* name;
    const char* message;
  };
  // Each message is compared as a prefix, because stb's own wording follows in the "broken" case.
  // The generated names are checked for range as well as form: checker:0 is well formed but below
  // 1.
  const Case cases[] = {
      {"missing", "assets/textures/missing.png: no such texture file"},
      {"broken", "assets/textures/broken.png: cannot read PNG: "},  // stb's reason follows
      {"solid:12345", "texture \"solid:12345\": expected solid:RRGGBB or solid:RRGGBBAA (hex)"},
      {"checker:0", "texture \"checker:0\": expected checker or checker:N with N from 1 to 64"},
      {"stripes:4:2",
       "texture \"stripes:4:2\": expected stripes, stripes:N or stripes:N:P with N from 1 to 32, P from 0 to 1"},
  };
  for (const Case& c : cases) {
    std::string message = ErrorOf([&] { render->textures().Get(c.name); });
    EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
}

TEST_F(AssetsTest, GeneratedTextures) {
  // The last two hex digits are alpha: 80 hex is 128.
  EXPECT_EQ(Pixel(*render->textures().Get("solid:ff000080"), 3, 3), (std::vector<int>{255, 0, 0, 128}));
  EXPECT_EQ(Pixel(*render->textures().Get("white"), 0, 0), (std::vector<int>{255, 255, 255, 255}));
  auto checker = render->textures().Get("checker:2");
  // Moving 32 pixels across lands on the other colour, and moving 32 down as well brings the first
  // one back. Plain vertical bars would fail the second check.
  EXPECT_NE(Pixel(*checker, 0, 0), Pixel(*checker, 32, 0));
  EXPECT_EQ(Pixel(*checker, 0, 0), Pixel(*checker, 32, 32));
  // A shifted stripe pattern is the same pattern moved along u.
  auto stripes = render->textures().Get("stripes:4");
  auto shifted = render->textures().Get("stripes:4:0.5");
  // The 0.5 changes the colour at pixel 0, and the original colour turns up at pixel 8, as half of
  // a 16-pixel period would give.
  EXPECT_NE(Pixel(*stripes, 0, 0), Pixel(*shifted, 0, 0));
  EXPECT_EQ(Pixel(*stripes, 0, 0), Pixel(*shifted, 8, 0));
}

TEST_F(AssetsTest, MaterialFileGivesColourAndTexture) {
  WriteTinyPng("tiny");
  WriteFile("materials/Glow.json", R"({"color": [1, 0.5, 0], "texture": "tiny"})");
  auto glow = render->materials().Get("Glow");
  // The file lists three numbers, so the alpha of 1 is filled in by the loader.
  EXPECT_EQ(glow->color, Vec4(1, 0.5f, 0, 1));
  EXPECT_EQ(glow->mainTexture, render->textures().Get("tiny"));
  // No Default.json was written to the scratch folder, so this material has to work without a
  // file: white, with no texture.
  auto fallback = render->materials().Get("Default");
  EXPECT_EQ(fallback->color, Vec4(1.f));
  EXPECT_EQ(fallback->mainTexture, nullptr);
}

TEST_F(AssetsTest, BadMaterialsAreClearErrors) {
  WriteFile("materials/Colourless.json", R"({"color": [1, "red", 0]})");
  WriteFile("materials/Shiny.json", R"({"shininess": 3})");
  WriteFile("materials/Untextured.json", R"({"texture": "missing"})");
  WriteFile("materials/Cut.json", R"({"color": [1, 0)");
  struct Case {
    const char* name;
    const char* message;
  };
  // Every message starts with the material's path. Where a field is at fault its name comes next,
  // and a texture failure keeps its full text after that, so "Untextured" names both files.
  const Case cases[] = {
      {"Missing", "assets/materials/Missing.json: no such material file"},
      {"Colourless", "assets/materials/Colourless.json: color: expected numbers, got [1,\"red\",0]"},
      {"Shiny", "assets/materials/Shiny.json: unknown field \"shininess\""},
      {"Untextured", "assets/materials/Untextured.json: texture: assets/textures/missing.png: no such texture file"},
      {"Cut", "assets/materials/Cut.json:1:"},  // line and column, then the parser's words
  };
  for (const Case& c : cases) {
    std::string message = ErrorOf([&] { render->materials().Get(c.name); });
    EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
}

TEST_F(AssetsTest, ChangingASharedMaterialShowsOnEveryRendererUsingIt) {
  WriteFile("materials/Rope.json", R"({"texture": "stripes:4"})");
  auto& a = world.CreateObject("a").AddComponent<LineRenderer>();
  auto& b = world.CreateObject("b").AddComponent<LineRenderer>();
  auto& other = world.CreateObject("other").AddComponent<MeshRenderer>();
  // The handle is kept for the whole test: it is how the old material is still read after the
  // scene is unloaded.
  auto rope = render->materials().Get("Rope");
  a.SetSharedMaterial(rope);
  fields.Set(b, "material", "Rope");  // named in the scene: loaded on first use

  // Writes through the shared object, not to a copy owned by a. Since b was given only the name,
  // its lookup must end at this same object for the next check to hold.
  a.sharedMaterial()->mainTexture = render->textures().Get("stripes:4:0.5");
  EXPECT_EQ(b.sharedMaterial()->mainTexture->name, "stripes:4:0.5");
  // This renderer was given no material and reports Default, which the change to Rope must leave
  // alone.
  EXPECT_EQ(other.sharedMaterial()->name, "Default");
  EXPECT_EQ(other.sharedMaterial()->mainTexture, nullptr);

  // A new scene starts from the file again; the old scene's renderers keep what they had.
  world.UnloadScene();
  EXPECT_EQ(render->materials().Get("Rope")->mainTexture->name, "stripes:4");
  EXPECT_EQ(rope->mainTexture->name, "stripes:4:0.5");
}

TEST_F(AssetsTest, RendererColourTintsItsMaterialWithoutChangingIt) {
  WriteFile("materials/Red.json", R"({"color": [1, 0, 0, 1]})");
  auto& renderer = world.CreateObject("box").AddComponent<MeshRenderer>();
  renderer.SetSharedMaterial(render->materials().Get("Red"));
  renderer.SetColor({0.5f, 1, 1, 0.5f});
  // The tint multiplies channel by channel: (0.5, 1, 1, 0.5) times (1, 0, 0, 1) is (0.5, 0, 0,
  // 0.5).
  EXPECT_EQ(renderer.DrawColor(), Vec4(0.5f, 0, 0, 0.5f));
  EXPECT_EQ(renderer.sharedMaterial()->color, Vec4(1, 0, 0, 1));
}

TEST_F(AssetsTest, SceneWithAMissingMaterialIsRefusedAtValidation) {
  auto& renderer = world.CreateObject("box").AddComponent<MeshRenderer>();
  // Setting the field stands outside the try, so it must accept an unknown name without throwing;
  // the file is looked for in Validate.
  fields.Set(renderer, "material", "Nope");
  try {
    renderer.Validate();
    ADD_FAILURE() << "accepted";
  } catch (const FieldError& e) {
    EXPECT_STREQ(e.what(), "material: assets/materials/Nope.json: no such material file");
  }
}

TEST_F(AssetsTest, LinePointsInLocalOrWorldSpace) {
  Object& o = world.CreateObject("line");
  o.transform().SetPosition({10, 0, 0});
  auto& line = o.AddComponent<LineRenderer>();
  line.SetPositionCount(2);
  line.SetPosition(1, {0, 1, 0});
  // World space is the default, so the object's offset of 10 is ignored until the flag is cleared.
  // After that the same stored point gives (0 + 10, 1, 0).
  EXPECT_EQ(line.WorldPosition(1), Vec3(0, 1, 0));
  line.SetUseWorldSpace(false);
  EXPECT_EQ(line.WorldPosition(1), Vec3(10, 1, 0));

  world.log().SetEcho(false);
  // Index 2 is the first one past the end of 2 points. The call neither grows the line nor throws;
  // it leaves one log entry, which is recorded even with echo off.
  line.SetPosition(2, {5, 5, 5});
  EXPECT_EQ(line.positionCount(), 2);
  EXPECT_EQ(world.log().lines(),
            (std::vector<std::string>{"LineRenderer on \"line#1\": SetPosition(2) outside its 2 points"}));
}

}  // namespace
}  // namespace engine

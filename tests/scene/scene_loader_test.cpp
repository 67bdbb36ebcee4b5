/*
 * Checks how JSON scenes and templates become objects in a World, and how bad ones are refused.
 * The fixture registers the Mover component, writes files into its own temporary asset folder and
 * hands them to a SceneLoader or SceneList. Good files are checked through the objects, references
 * and hooks they produce; bad ones through the exact text of the SceneError and through the world
 * being left empty. Types and enumerations have to be registered before a load, and files written
 * before whatever reads them.
 */
#include "engine/scene/scene_loader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/world.hpp"
#include "engine/scene/scene_list.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

enum class Mode { Walk, Run };

// Test component with one field of each kind the tests need: number, enumeration, optional and
// required references, a list of references and a hook. Its three methods take no argument, a
// number and a reference, so that hooks can be tried with each.
class Mover : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.Mover";
  // The quoted names are the ones JSON files use. The fixture calls this before it registers the
  // names of Mode, so binding a field must not need its enumeration yet. `marker` is the one field
  // a file may not leave out.
  static void Bind(Registry& r) {
    r.Type<Mover>()
        .Field("speed", &Mover::speed)
        .Field("mode", &Mover::mode)
        .Field("target", &Mover::target)
        .Required("marker", &Mover::marker)
        .Field("friends", &Mover::friends)
        .Field("onArrive", &Mover::onArrive)
        .Method("Arrive", &Mover::Arrive)
        .Method("Boost", &Mover::Boost)
        .Method("Follow", &Mover::Follow);
  }
  void Validate() const override {
    // Names just the field; in the error a load reports, the file, object and component type stand
    // in front of it. The cast prints -2 and not -2.000000.
    if (speed < 0) throw FieldError("speed: must not be negative, got " + std::to_string(static_cast<int>(speed)));
  }
  void Arrive() { onArrive.Invoke(); }
  void Boost(float by) { speed += by; }
  void Follow(Transform* t) { target = t; }

  float speed = 1;
  Mode mode = Mode::Walk;
  Ref<Transform> target;
  Ref<Object> marker;
  std::vector<Ref<Component>> friends;
  EventHook onArrive;
};

class SceneLoaderTest : public ::testing::Test {
 protected:
  // The loader member is built before this body runs, so it has to see types that are added to the
  // registry later.
  SceneLoaderTest() {
    Mover::Bind(registry);
    registry.Enum<Mode>({"Walk", "Run"});
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "templates");
  }
  // Removes the folder above "assets", which is the one named after this process and not the
  // shared temporary folder.
  ~SceneLoaderTest() override { fs::remove_all(root.parent_path()); }

  // `rel` must lie in a folder that already exists, such as scenes or templates. The unnamed
  // stream closes at the end of its statement, so the text is on disk before the path is returned.
  fs::path Write(const std::string& rel, const std::string& text) {
    fs::path p = root / rel;
    std::ofstream(p) << text;
    return p;
  }
  // Returns the message of the refusal, or "(loaded)" when nothing was thrown, so a file wrongly
  // accepted fails the comparison with a readable text. An exception of another type is not caught
  // and fails the test.
  std::string LoadError(const std::string& text) {
    try {
      loader.Load(world, Write("scenes/bad.json", text), 2);
    } catch (const SceneError& e) {
      return e.what();
    }
    return "(loaded)";
  }

  Registry registry;
  // The process id keeps test programs running at the same time apart. The last part is "assets"
  // because expected messages name files as "assets/scenes/...".
  fs::path root = fs::temp_directory_path() / ("haunt_scene_test_" + std::to_string(::getpid())) / "assets";
  World world;
  // Declared after registry and root because members are initialised in order and both are passed
  // in here.
  SceneLoader loader{registry, root};
};

TEST_F(SceneLoaderTest, BuildsObjectsFieldsReferencesAndHooks) {
  // "hero" refers to "other", which comes later in the file, so references can be resolved only
  // once the objects exist. A bare "@mark" gives a Transform or an Object depending on the field,
  // and "@other:Test.Mover" picks a component.
  loader.Load(world, Write("scenes/ok.json", R"({"name": "Sandbox", "objects": [
    {"id": "level", "name": "Level", "position": [1, 0, 0]},
    {"id": "mark", "parent": "level", "position": [0, 1, 0], "active": false},
    {"id": "hero", "name": "Hero", "tag": "Player", "rotation": [0, 90, 0], "components": [
      {"type": "Test.Mover", "speed": 2.5, "mode": "Run", "target": "@mark", "marker": "@mark",
       "friends": ["@other:Test.Mover", null],
       "onArrive": [{"target": "@mark", "method": "SetActive", "arg": true},
                    {"target": "@other", "method": "Boost", "arg": 10},
                    {"target": "@other:Test.Mover", "method": "Follow", "arg": "@level"}]}]},
    {"id": "other", "components": [{"type": "Test.Mover", "marker": "@level", "enabled": false}]}]})"),
              2);
  EXPECT_EQ(world.sceneName(), "Sandbox");
  Object* hero = world.FindById("hero");
  ASSERT_TRUE(hero);
  auto* mover = hero->GetComponent<Mover>();
  auto* other = world.FindById("other")->GetComponent<Mover>();
  Object* mark = world.FindById("mark");
  EXPECT_FLOAT_EQ(mover->speed, 2.5f);
  EXPECT_EQ(mover->mode, Mode::Run);
  EXPECT_EQ(mover->target.Get(), &mark->transform());
  // The null entry keeps its place in the list and is not dropped.
  EXPECT_EQ(mover->friends.size(), 2u);
  EXPECT_EQ(mover->friends[0].Get(), other);
  EXPECT_FALSE(other->enabled());
  EXPECT_EQ(hero->tag(), "Player");
  // The position is in world space: the parent at (1, 0, 0) plus the local (0, 1, 0) gives (1, 1,
  // 0).
  EXPECT_NEAR(mark->transform().position().x, 1.f, 1e-6f);
  EXPECT_NEAR(mark->transform().position().y, 1.f, 1e-6f);
  EXPECT_FALSE(mark->activeInHierarchy());

  // Runs the three hook entries. The first calls a method of the object itself, the second finds
  // Boost on a component although the target names just the object, and the third turns "@level"
  // into a Transform.
  mover->Arrive();
  EXPECT_TRUE(mark->activeSelf());
  // The file gives no speed for "other", so the default 1 plus the hook's 10 makes 11. The
  // component is disabled, which does not stop a hook from calling it.
  EXPECT_FLOAT_EQ(other->speed, 11.f);
  EXPECT_EQ(other->target.Get(), &world.FindById("level")->transform());
}

struct BadFile {
  const char* what;
  const char* text;
  const char* message;
};

// The same world serves the whole table, so objects left behind by one refused file would be seen
// at once. Messages are compared whole, which pins the path, the object id and the field as well
// as the reason.
TEST_F(SceneLoaderTest, BadFilesAreRefusedWholeWithOneMessage) {
  // In the last row the position 2:16 is line and column, both counted from 1: the stray closing
  // brace is the sixteenth character of the second line.
  const BadFile cases[] = {
      {"wrong value type",
       R"({"objects": [{"id": "fan", "components": [{"type": "Test.Mover", "marker": "@fan", "speed": "fast"}]}]})",
       R"(assets/scenes/bad.json: object "fan": Test.Mover.speed: expected a number, got "fast")"},
      {"unknown type", R"({"objects": [{"id": "fan", "components": [{"type": "Movement.Nope"}]}]})",
       R"(assets/scenes/bad.json: object "fan": unknown component type "Movement.Nope")"},
      {"unknown field",
       R"({"objects": [{"id": "fan", "components": [{"type": "Test.Mover", "marker": "@fan", "sped": 1}]}]})",
       R"(assets/scenes/bad.json: object "fan": Test.Mover: unknown field "sped")"},
      {"unknown object field", R"({"objects": [{"id": "fan", "colour": 1}]})",
       R"(assets/scenes/bad.json: object "fan": unknown field "colour")"},
      {"dangling reference",
       R"({"objects": [{"id": "fan", "components": [{"type": "Test.Mover", "marker": "@ghost"}]}]})",
       R"(assets/scenes/bad.json: object "fan": Test.Mover.marker: no object with id "ghost")"},
      {"required reference missing", R"({"objects": [{"id": "fan", "components": [{"type": "Test.Mover"}]}]})",
       R"(assets/scenes/bad.json: object "fan": Test.Mover.marker: required field is missing)"},
      {"required reference empty",
       R"({"objects": [{"id": "fan", "components": [{"type": "Test.Mover", "marker": null}]}]})",
       R"(assets/scenes/bad.json: object "fan": Test.Mover.marker: required reference is empty)"},
      {"unknown enum member",
       R"({"objects": [{"id": "fan", "components": [{"type": "Test.Mover", "marker": "@fan", "mode": "Fly"}]}]})",
       R"(assets/scenes/bad.json: object "fan": Test.Mover.mode: expected one of Walk, Run, got "Fly")"},
      {"unknown hook method",
       R"({"objects": [{"id": "fan", "components": [{"type": "Test.Mover", "marker": "@fan", "onArrive": [{"target": "@fan", "method": "Fly"}]}]}]})",
       R"(assets/scenes/bad.json: object "fan": Test.Mover.onArrive: [0]: unknown method "Fly" on object "fan")"},
      {"hook argument type",
       R"({"objects": [{"id": "fan", "components": [{"type": "Test.Mover", "marker": "@fan", "onArrive": [{"target": "@fan", "method": "Boost", "arg": "lots"}]}]}]})",
       R"(assets/scenes/bad.json: object "fan": Test.Mover.onArrive: [0]: arg: expected a number, got "lots")"},
      {"wrong component in reference",
       R"({"objects": [{"id": "fan", "components": [{"type": "Test.Mover", "marker": "@fan", "friends": ["@fan:Test.Other"]}]}]})",
       R"(assets/scenes/bad.json: object "fan": Test.Mover.friends: [0]: object "fan" has no "Test.Other")"},
      {"validation",
       R"({"objects": [{"id": "fan", "components": [{"type": "Test.Mover", "marker": "@fan", "speed": -2}]}]})",
       R"(assets/scenes/bad.json: object "fan": Test.Mover.speed: must not be negative, got -2)"},
      {"duplicate id", R"({"objects": [{"id": "fan"}, {"id": "fan"}]})",
       R"(assets/scenes/bad.json: object "fan": duplicate id)"},
      {"missing parent", R"({"objects": [{"id": "fan", "parent": "room"}]})",
       R"(assets/scenes/bad.json: object "fan": parent: no object with id "room")"},
      {"unknown template", R"({"objects": [{"id": "fan", "template": "Nope"}]})",
       R"(assets/scenes/bad.json: object "fan": unknown template "Nope")"},
      {"bad vector", R"({"objects": [{"id": "fan", "position": [1, 2]}]})",
       R"(assets/scenes/bad.json: object "fan": position: expected an array of 3 numbers, got an array)"},
      {"invalid JSON", "{\"objects\": [\n  {\"id\": \"fan\",}\n]}",
       "assets/scenes/bad.json:2:16: invalid JSON: syntax error while parsing object key - unexpected '}'; expected "
       "string literal"},
  };
  for (const BadFile& c : cases) {
    EXPECT_EQ(LoadError(c.text), c.message) << c.what;
    EXPECT_TRUE(world.objects().empty()) << c.what << ": half a scene was left";
  }
}

// One fault a file, each pinned to its whole message: a crash, a second line, a library
// message or a silently loaded file all fail here.
TEST_F(SceneLoaderTest, BadFixtureFilesAreRefusedWithOneLineNamingFileObjectAndField) {
  const fs::path bad = fs::path(HAUNT_SOURCE_DIR) / "tests/fixtures/bad";
  // A second loader over the fixture folder; it shares the registry, so Mover and Mode are known
  // to it as well.
  SceneLoader fixtures{registry, bad};
  // Builds the expected shortened value: an opening quote, 80 characters, three dots and a closing
  // quote. The loop overwrites the 80 characters four at a time with 20 copies of "fast", and the
  // 1 in the offset skips the opening quote.
  std::string longValue = "\"" + std::string(80, 'x') + "...\"";
  for (size_t i = 0; i < 80; i += 4) longValue.replace(1 + i, 4, "fast");
  // In the raw strings \n is a backslash and a letter, so a newline inside a name has to be
  // reported escaped, which keeps the message on one line.
  const std::pair<std::string, std::string> cases[] = {
      {"parent_cycle.json", R"(bad/parent_cycle.json: object "c": parent: cycle "c" -> "b" -> "a" -> "c")"},
      {"self_parent.json", R"(bad/self_parent.json: object "a": parent: cycle "a" -> "a")"},
      {"template_parent_cycle.json",
       R"(assets/templates/Lamp.json: object "lamp/bulb": parent: cycle "lamp/bulb" -> "lamp" -> "lamp/bulb")"},
      {"number_overflow.json", "bad/number_overflow.json: invalid JSON: number overflow parsing '1e999'"},
      {"name_not_string.json", "bad/name_not_string.json: name: expected a string, got 7"},
      {"id_not_string.json", "bad/id_not_string.json: objects[1]: id: expected a string, got an array"},
      {"float_out_of_range.json",
       R"(bad/float_out_of_range.json: object "a": Test.Mover.speed: number out of range, got 1e+300)"},
      {"enum_number_beyond_int.json",
       R"(bad/enum_number_beyond_int.json: object "a": Test.Mover.mode: expected one of Walk, Run, got 10000000000)"},
      {"reference_with_newline.json",
       R"(bad/reference_with_newline.json: object "a": Test.Mover.marker: no object with id "gh\nost")"},
      {"hook_key_with_newline.json",
       R"(bad/hook_key_with_newline.json: object "a": Test.Mover.onArrive: [0]: unknown hook entry field "wh\nen")"},
      {"hook_arg_out_of_range.json",
       R"(bad/hook_arg_out_of_range.json: object "a": Test.Mover.onArrive: [0]: arg: number out of range, got 1e+300)"},
      {"long_value.json", R"(bad/long_value.json: object "a": Test.Mover.speed: expected a number, got )" + longValue},
      {"vector_with_long_string.json",
       R"(bad/vector_with_long_string.json: object "a": scale: [1]: expected a number, got "a long string that stood in for a number and would have been printed whole, howe...")"},
      {"template_not_objects.json", "assets/templates/NotObjects.json: objects[0]: expected an object, got 3"},
      {"template_id_not_string.json", "assets/templates/IdNotString.json: objects[0]: id: expected a string, got 5"},
      {"template_name_not_string.json",
       R"(assets/templates/NameNotString.json: object "root": name: expected a string, got an array)"},
      {"template_parent_not_string.json",
       R"(assets/templates/ParentNotString.json: object "leaf": parent: expected an object id, got 1)"},
      {"template_unknown_field.json", R"(assets/templates/UnknownField.json: object "root": unknown field "colour")"},
      {"template_components_not_array.json",
       R"(assets/templates/ComponentsNotArray.json: object "root": components: expected an array, got 3)"},
  };
  for (const auto& [file, message] : cases) {
    // Reset for each file, so a file that loads shows as "(loaded)" and not as the message of the
    // one before.
    std::string error = "(loaded)";
    try {
      fixtures.Load(world, bad / file, 2);
    } catch (const SceneError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, message) << file;
    EXPECT_TRUE(world.objects().empty()) << file << ": half a scene was left";
  }
  try {
    // Loading a list also reads the scenes it names, so a broken scene is reported here, under its
    // own path and not the list's.
    SceneList::Load(bad / "scene_list_with_bad_scene.json");
    ADD_FAILURE() << "a list naming a bad scene loaded";
  } catch (const SceneError& e) {
    EXPECT_STREQ(e.what(), "assets/scenes/number_overflow.json: invalid JSON: number overflow parsing '1e999'");
  }
}

// Far deeper than any real file: the recursion in copying such a value used to overflow the stack.
TEST_F(SceneLoaderTest, DeepNestingIsRefusedByEveryReaderOfGameFiles) {
  // The text is well formed, so depth is the one reason to refuse it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  Write("scenes/deep.json", deep);
  Write("templates/Deep.json", deep);
  const std::string refused = ": invalid JSON: nested deeper than 64 levels";
  // Runs a reader and gives back its message, or "(read)" if it accepted the input.
  auto error = [](auto&& read) -> std::string {
    try {
      read();
    } catch (const SceneError& e) {
      return e.what();
    }
    return "(read)";
  };
  EXPECT_EQ(error([&] { loader.Load(world, root / "scenes/deep.json", 2); }), "assets/scenes/deep.json" + refused);
  // The template is read when it is first asked for by name, so the refusal arrives from
  // Instantiate and names the template's file.
  EXPECT_EQ(error([&] { loader.Instantiate(world, "Deep", {}); }), "assets/templates/Deep.json" + refused);
  // The list itself is shallow and valid here; the refusal comes from the scene it names. The next
  // check makes the list file itself too deep.
  EXPECT_EQ(error([&] { SceneList::Load(Write("scenes/list.json", R"({"scenes": ["deep.json"]})")); }),
            "assets/scenes/deep.json" + refused);
  EXPECT_EQ(error([&] { SceneList::Load(root / "scenes/deep.json"); }), "assets/scenes/deep.json" + refused);

  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // The limit is inclusive: 64 levels are read and 65 are refused.
  EXPECT_NO_THROW(ParseJsonText(nested(64), "limit.json"));
  EXPECT_EQ(error([&] { ParseJsonText(nested(65), "over.json"); }), "over.json" + refused);
  // Brackets in strings are text, after an escaped quote too; an escaped backslash ends nothing.
  const std::string brackets = std::string(100, '[') + std::string(100, '{');
  // The real depth is 60. Counting the 200 opening brackets inside the string would make it 260
  // and refuse a valid text.
  EXPECT_NO_THROW(ParseJsonText(std::string(60, '[') + '"' + brackets + '"' + std::string(60, ']'), "in_string.json"));
  EXPECT_NO_THROW(ParseJsonText("[\"\\\"" + brackets + "\"]", "escaped_quote.json"));
  // The outer array and 64 more make 65 levels. If the escaped backslash were taken to escape the
  // quote after it, the string would seem to go on and these brackets would not be counted.
  EXPECT_EQ(error([&] { ParseJsonText("[\"\\\\\"," + nested(64) + "]", "escaped_backslash.json"); }),
            "escaped_backslash.json" + refused);
}

TEST(RegistryTest, RegisteringATypeOrAnEnumerationTwiceIsAnError) {
  Registry r;
  Mover::Bind(r);
  r.Enum<Mode>({"Walk", "Run"});
  auto error = [](auto&& add) -> std::string {
    try {
      add();
    } catch (const std::logic_error& e) {
      // Registration mistakes lie in the program and not in a file, so they are caught here as
      // std::logic_error and not as SceneError.
      return e.what();
    }
    return "(registered)";
  };
  EXPECT_EQ(error([&] { Mover::Bind(r); }), R"(component type "Test.Mover" is registered twice)");
  // Repeating the same names is accepted, whereas the different list below is an error because the
  // two would disagree on what a name in a file means.
  EXPECT_EQ(error([&] {
              r.Enum<Mode>({"Walk", "Run"});
            }),
            "(registered)")
      << "types sharing an enumeration each register it";
  EXPECT_EQ(error([&] {
              r.Enum<Mode>({"Walk", "Fly"});
            }),
            "enumeration {Walk, Fly} is registered twice with different members");
}

TEST_F(SceneLoaderTest, TemplatesAreInstantiatedAtAPositionAndServeAsStartingPoints) {
  Write("templates/Spark.json", R"({"objects": [
    {"id": "spark", "name": "Spark", "rotation": [0, 45, 0], "components": [{"type": "Test.Mover", "speed": 3, "marker": "@glow"}]},
    {"id": "glow", "parent": "spark", "position": [0, 1, 0]}]})");
  // The given position and no rotation replace the root's own placement, so the template's 45
  // degrees are gone. The child keeps its local offset and stands 1 above the root.
  Object& a = loader.Instantiate(world, "Spark", {5, 0, 0});
  EXPECT_EQ(a.name(), "Spark");
  EXPECT_EQ(a.transform().rotation(), Quat(1, 0, 0, 0));
  ASSERT_EQ(a.transform().children().size(), 1u);
  EXPECT_NEAR(a.transform().children()[0]->position().y, 1.f, 1e-6f);
  // "@glow" refers to the object made by this very call, not to a name looked up in the whole
  // world.
  EXPECT_EQ(a.GetComponent<Mover>()->marker.Get(), &a.transform().children()[0]->object());

  // The scene object "s" takes the place of the template's root and changes just the speed, from 3
  // to 9. It leaves out the required marker, which is allowed because the template supplies it.
  loader.Load(world, Write("scenes/t.json", R"({"objects": [
    {"id": "s", "template": "Spark", "components": [{"type": "Test.Mover", "speed": 9}]}]})"),
              2);
  Object* s = world.FindById("s");
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->GetComponent<Mover>()->speed, 9.f);
  // Objects below the template's root get the scene object's id in front of their own, so "glow"
  // becomes "s/glow" and several uses of one template do not clash.
  EXPECT_EQ(s->GetComponent<Mover>()->marker.Get(), world.FindById("s/glow"));
}

TEST_F(SceneLoaderTest, CloneCopiesTheTreeUnderAParentAndRemapsInnerReferences) {
  loader.Load(world, Write("scenes/c.json", R"({"objects": [
    {"id": "panel"},
    {"id": "button", "parent": "panel", "position": [1, 2, 0], "components": [{"type": "Test.Mover", "marker": "@label", "target": "@panel"}]},
    {"id": "label", "parent": "button"}]})"),
              2);
  Object& original = *world.FindById("button");
  // The new parent is the original's own parent, so the two end up as siblings and the unchanged
  // local position (1, 2, 0) puts them in the same place.
  Object& copy = loader.Clone(world, original, &world.FindById("panel")->transform());
  EXPECT_NE(&copy, &original);
  EXPECT_EQ(copy.parent(), world.FindById("panel"));
  EXPECT_EQ(copy.transform().localPosition(), Vec3(1, 2, 0));
  auto* m = copy.GetComponent<Mover>();
  ASSERT_EQ(copy.transform().children().size(), 1u);
  // The label lies inside the copied tree, so the reference must move to the copy's own label;
  // otherwise the copy would act on the original's.
  EXPECT_EQ(m->marker.Get(), &copy.transform().children()[0]->object());
  // The panel lies outside the copied tree, so this reference still points at the one panel there
  // is.
  EXPECT_EQ(m->target.Get(), &world.FindById("panel")->transform());
}

TEST_F(SceneLoaderTest, SceneListNamesScenesFromTheirFilesAndLoadsByIndexAtTheEndOfTheFrame) {
  Write("scenes/boot.json", R"({"name": "Boot", "objects": [{"id": "a"}]})");
  Write("scenes/level.json", R"({"name": "Level One", "objects": [{"id": "b"}]})");
  // The scene files are written before this call because the list takes its scene names from
  // inside them: index 1 is "Level One" and not "level.json".
  SceneList list = SceneList::Load(Write("scenes/scenes.json", R"({"scenes": ["boot.json", "level.json"]})"));
  // Connects the list to the world, which from then on answers for the number and names of scenes
  // and can load them by index.
  list.Attach(world, loader);
  EXPECT_EQ(world.sceneCount(), 2);
  EXPECT_EQ(world.sceneNameAt(1), "Level One");
  world.RequestSceneLoad(0);
  world.Frame(0.1f);
  EXPECT_EQ(world.sceneName(), "Boot");
  // A request is just noted; the switch happens during the next Frame. That is why "a" is still
  // found on the next line and gone after the frame.
  world.RequestSceneLoad(1);
  EXPECT_TRUE(world.FindById("a"));
  world.Frame(0.1f);
  EXPECT_FALSE(world.FindById("a"));
  EXPECT_TRUE(world.FindById("b"));
  EXPECT_EQ(world.sceneIndex(), 1);
  // Valid indices are 0 and 1. A bad one throws nothing: the frame leaves the current scene as it
  // is and adds a line to the world's log.
  world.RequestSceneLoad(7);
  world.Frame(0.1f);
  EXPECT_EQ(world.sceneIndex(), 1) << "a bad index keeps the current scene";
  ASSERT_FALSE(world.log().lines().empty());
  EXPECT_EQ(world.log().lines().back(), "cannot load scene 7: the scene list has 2 scenes");
}

}  // namespace
}  // namespace engine

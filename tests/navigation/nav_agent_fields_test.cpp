// NavAgent as scene files see it: its fields and the values it refuses.
#include "engine/scene/registry.hpp"
#include "navigation_fixture.hpp"

namespace engine::testing {
namespace {

// Field readers need a resolver even for plain numbers. The fields set in these tests are not
// references, so one that finds nothing is enough.
class NoObjects final : public RefResolver {
 public:
  using RefResolver::RefResolver;
  Object* FindObject(std::string_view) const override { return nullptr; }
};

class NavAgentFieldsTest : public NavigationFixture {
 protected:
  NavAgentFieldsTest() { RegisterNavigation(registry); }

  // A NavAgent made as the scene loader makes one: fields applied, then checked.
  NavAgent& Load(const Json& fields) {
    const TypeInfo* type = registry.Find("NavAgent");
    EXPECT_NE(type, nullptr);
    Object& o = world.CreateDormantObject("walker", "walker");
    // The cast holds because the type was looked up as "NavAgent" just above, so what it creates
    // is one.
    auto& agent = static_cast<NavAgent&>(type->create(o));
    NoObjects resolver(registry);
    for (const auto& [name, value] : fields.items()) {
      const FieldInfo* field = type->FindField(name);
      EXPECT_NE(field, nullptr) << name;
      // EXPECT_NE records a failure but lets the test go on, so this check keeps an unknown name
      // from being followed through a null pointer.
      if (field) field->read(agent, value, resolver);
    }
    // Runs once all fields are in, so it judges the final values; a refused value leaves Load as a
    // FieldError.
    agent.Validate();
    return agent;
  }

  Registry registry;
};

TEST_F(NavAgentFieldsTest, SceneFieldsSetTheTuning) {
  NavAgent& agent = Load({{"speed", 6},
                          {"acceleration", 12.5},
                          {"stoppingDistance", 1},
                          {"radius", 0.3},
                          {"height", 1.2},
                          {"angularSpeed", 90}});
  EXPECT_EQ(agent.speed, 6.f);
  EXPECT_EQ(agent.acceleration, 12.5f);
  EXPECT_EQ(agent.stoppingDistance, 1.f);
  // 0.3 and 1.2 have no exact float form, so they are compared with a small tolerance, unlike 12.5
  // and the whole numbers.
  EXPECT_FLOAT_EQ(agent.radius, 0.3f);
  EXPECT_FLOAT_EQ(agent.height, 1.2f);
  EXPECT_EQ(agent.angularSpeed, 90.f);
}

TEST_F(NavAgentFieldsTest, DefaultsSuitAWalkingPerson) {
  NavAgent& agent = Load(Json::object());
  EXPECT_EQ(agent.speed, 3.5f);
  EXPECT_EQ(agent.acceleration, 8.f);
  EXPECT_EQ(agent.stoppingDistance, 0.f);
}

TEST_F(NavAgentFieldsTest, RefusesValuesThatCannotWalk) {
  struct Case {
    const char* field;
    float value;
  };
  // Zero is refused for the radius, while the defaults above show that a stopping distance of 0
  // passes.
  for (Case c : {Case{"speed", -1.f}, Case{"acceleration", -2.f}, Case{"stoppingDistance", -0.5f},
                 Case{"angularSpeed", -10.f}, Case{"radius", 0.f}, Case{"height", -1.f}}) {
    try {
      Load({{c.field, c.value}});
      ADD_FAILURE() << c.field << " " << c.value << " was accepted";
    } catch (const FieldError& e) {
      // Searching backwards from position 0 can match only at the very start, so the message must
      // open with the field's name, as in "speed:".
      EXPECT_EQ(std::string(e.what()).rfind(std::string(c.field) + ":", 0), 0u) << e.what();
    }
  }
}

TEST_F(NavAgentFieldsTest, WrongTypeIsAFieldError) { EXPECT_THROW(Load({{"speed", "fast"}}), FieldError); }

}  // namespace
}  // namespace engine::testing

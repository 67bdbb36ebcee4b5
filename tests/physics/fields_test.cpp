/*
 * Builds physics components from JSON by way of the type registry and checks what they end up
 * holding. Load looks the type up, creates the component on a new object, reads each given field
 * into it and then validates the whole. The tests read the result back through the component's
 * getters, or expect a FieldError with an exact message when a value is refused.
 */
#include <gtest/gtest.h>

#include "engine/scene/registry.hpp"
#include "physics_fixture.hpp"

namespace engine::testing {
namespace {

// Finds no object whatever the name, which is enough here because none of the fields loaded refers
// to another object.
class NoObjects : public RefResolver {
 public:
  using RefResolver::RefResolver;
  Object* FindObject(std::string_view) const override { return nullptr; }
};

class PhysicsFields : public ::testing::Test {
 protected:
  PhysicsFields() { RegisterPhysics(registry); }

  // A component of `type` built from scene fields, as a loader would, then validated.
  Component& Load(std::string_view type, const Json& fields) {
    const TypeInfo* info = registry.Find(type);
    EXPECT_NE(info, nullptr) << type;
    Component& c = info->create(world.CreateDormantObject("thing", "thing"));
    // Only the fields present in the JSON are read, so the others keep their defaults. Validation
    // waits until the last one is in, because a rule can span two fields: a height of 2 is fine
    // with the default radius of 0.5 but not with 1.25.
    for (const auto& [name, value] : fields.items()) info->FindField(name)->read(c, value, resolver);
    c.Validate();
    return c;
  }

  World world;
  Registry registry;
  // Declared after `registry`, which it is constructed from; members are initialised in the order
  // they are declared.
  NoObjects resolver{registry};
};

TEST_F(PhysicsFields, SceneFieldsReachTheComponents) {
  // The cast is unchecked, so the type name given to Load must be the class cast to.
  auto& box = static_cast<BoxCollider&>(Load("BoxCollider", Json::parse(R"({"center": [0, 1, 0], "size": [4, 1, 4],
      "isTrigger": true, "navigation": "walkable"})")));
  EXPECT_EQ(box.center(), Vec3(0.f, 1.f, 0.f));
  EXPECT_EQ(box.size(), Vec3(4.f, 1.f, 4.f));
  EXPECT_TRUE(box.isTrigger());
  EXPECT_EQ(box.navArea(), Collider::NavArea::Walkable);

  auto& capsule = static_cast<CapsuleCollider&>(Load("CapsuleCollider", Json::parse(R"({"radius": 0.4, "height": 1.8,
      "navigation": "obstacle"})")));
  EXPECT_FLOAT_EQ(capsule.radius(), 0.4f);
  EXPECT_FLOAT_EQ(capsule.height(), 1.8f);
  EXPECT_EQ(capsule.navArea(), Collider::NavArea::Obstacle);
  // An empty object sets nothing, so this is the default radius, and it has to pass validation
  // too.
  EXPECT_EQ(static_cast<SphereCollider&>(Load("SphereCollider", Json::object())).radius(), 0.5f);

  auto& body = static_cast<RigidBody&>(Load("RigidBody", Json::parse(R"({"mass": 3, "isKinematic": true,
      "useGravity": false, "freezeRotation": true, "drag": 0.5, "angularDrag": 1})")));
  EXPECT_FLOAT_EQ(body.mass(), 3.f);
  EXPECT_TRUE(body.isKinematic());
  EXPECT_FALSE(body.useGravity());
  EXPECT_TRUE(body.freezeRotation());
  EXPECT_FLOAT_EQ(body.drag(), 0.5f);
  EXPECT_FLOAT_EQ(body.angularDrag(), 1.f);
}

TEST_F(PhysicsFields, DefaultsAreTheUsualOnes) {
  auto& body = static_cast<RigidBody&>(Load("RigidBody", Json::object()));
  EXPECT_FLOAT_EQ(body.mass(), 1.f);
  EXPECT_TRUE(body.useGravity());
  EXPECT_FALSE(body.isKinematic());
  auto& capsule = static_cast<CapsuleCollider&>(Load("CapsuleCollider", Json::object()));
  EXPECT_FLOAT_EQ(capsule.radius(), 0.5f);
  EXPECT_FLOAT_EQ(capsule.height(), 2.f);
  EXPECT_EQ(capsule.navArea(), Collider::NavArea::None);
  EXPECT_FALSE(capsule.isTrigger());
}

struct BadFields {
  const char* type;
  const char* fields;
  const char* message;
};

class RefusedFields : public PhysicsFields, public ::testing::WithParamInterface<BadFields> {};

TEST_P(RefusedFields, NameTheFieldAndTheValue) {
  try {
    // The exception may come from reading a field or from validating; both happen inside Load.
    Load(GetParam().type, Json::parse(GetParam().fields));
    // Reached only if nothing was thrown. An exception of another type is not caught below, and
    // GoogleTest reports it as a failure.
    FAIL() << "accepted " << GetParam().fields;
  } catch (const FieldError& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFields,
    ::testing::Values(BadFields{"CapsuleCollider", R"({"height": 0.8})",
                                "height: must be at least twice the radius (2 × 0.5 = 1), got 0.8"},
                      BadFields{"CapsuleCollider", R"({"radius": 1.25, "height": 2})",
                                "height: must be at least twice the radius (2 × 1.25 = 2.5), got 2"},
                      BadFields{"SphereCollider", R"({"radius": -1})", "radius: must not be negative, got -1"},
                      BadFields{"BoxCollider", R"({"size": [1, -2, 1]})", "size: must not be negative, got [1, -2, 1]"},
                      BadFields{"BoxCollider", R"({"navigation": "floor"})",
                                "expected one of none, walkable, obstacle, got \"floor\""},
                      BadFields{"RigidBody", R"({"mass": -1})", "mass: must not be negative, got -1"}));

}  // namespace
}  // namespace engine::testing

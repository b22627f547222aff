// Physics values in templates are held to the range Box2D can simulate: one absurd crate must be an
// error naming its file and key, not a world where every other body silently vanishes.
#include "engine/assets/template_library.h"
#include "engine/physics/physics_classes.h"
#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bb {
namespace {

// The base is built first, so engine exists when lib is fetched from it. The physics classes are
// registered before any test loads a template that names them.
struct FieldRangeTest : test::PhysicsTest {
  TemplateLibrary& lib = engine.system<TemplateLibrary>();
  FieldRangeTest() { registerPhysicsClasses(); }

  // Both arguments are pasted straight after the type, so each is either empty or starts with a
  // comma: a collider of , "size": [0, 0] gives {"type": "BoxCollider2D", "size": [0, 0]}.
  std::string crate(const std::string& body, const std::string& collider) {
    return R"({"name": "Crate", "components": [ {"type": "Rigidbody2D")" + body + R"(},
                                               {"type": "BoxCollider2D")" +
           collider + "} ]}";
  }
};

// Where two values are bad, as in the first case, the message names the earlier one: the mass in
// component 0 and not the size in component 1.
TEST_F(FieldRangeTest, OutOfRangeValuesAreErrorsNamingFileAndKey) {
  struct Case {
    std::string text;
    // A fragment that the error text must contain, so most cases leave out the end of the message.
    const char* message;
  } cases[] = {
      {crate(R"(, "mass": 1e38, "useAutoMass": false)", R"(, "size": [1e38, 1e38])"),
       "crate.json: components.0.mass: expected a number from 0 to 1e+06, found 1e+38"},
      {crate("", R"(, "size": [1e38, 1])"), "crate.json: components.1.size: expected a number from 0.001 to 1000"},
      {crate(R"(, "mass": -5)", R"(, "size": [0, 0])"), "crate.json: components.0.mass: expected a number from 0"},
      {crate("", R"(, "size": [0, 0])"),
       "crate.json: components.1.size: expected a number from 0.001 to 1000, found 0"},
      {crate("", R"(, "size": [-1, 1])"), "components.1.size: expected a number from 0.001"},
      {crate("", R"(, "density": -1)"), "components.1.density: expected a number from 0 to 1e+06"},
      {crate("", R"(, "density": 1e7)"), "components.1.density: expected a number from 0 to 1e+06"},
      {crate("", R"(, "edgeRadius": -0.1)"), "components.1.edgeRadius: expected a number from 0 to 1000"},
      {crate("", R"(, "offset": [1e30, 0])"), "components.1.offset: expected a number from -10000 to 10000"},
      {R"({"components": [ {"type": "CircleCollider2D", "radius": 0} ]})", "components.0.radius: expected a number"},
      {R"({"components": [ {"type": "CapsuleCollider2D", "size": [1, 5000]} ]})", "components.0.size: expected"},
      {R"({"components": [ {"type": "PolygonCollider2D", "points": [[0, 0], [1e20, 0], [0, 1]]} ]})",
       "components.0.points: expected a number from -10000 to 10000"},
      {R"({"components": [ {"type": "HingeJoint2D", "breakForce": -1} ]})", "components.0.breakForce: expected"},
      {R"({"components": [ {"type": "HingeJoint2D", "maxMotorTorque": 1e30} ]})", "components.0.maxMotorTorque"},
      {R"({"components": [ {"type": "TargetJoint2D", "maxForce": -3} ]})", "components.0.maxForce: expected"},
      {R"({"components": [ {"type": "AreaEffector2D", "forceMagnitude": -1e12} ]})", "components.0.forceMagnitude"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Taken before the load, so that the check at the end shows a refused template leaves no
    // half-built object behind.
    std::size_t before = engine.objectCount();
    try {
      lib.loadFromText(c.text, "crate.json");
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.file, "crate.json");
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(engine.objectCount(), before);
  }
}

TEST_F(FieldRangeTest, ValuesAtTheBoundsLoadAndSimulateBesideOtherBodies) {
  // An extreme plate: the largest mass, the longest and thinnest size, and a density of 0, which
  // is allowed because the mass is given and not computed.
  const SceneObject& proto = lib.loadFromText(
      crate(R"(, "mass": 1e6, "useAutoMass": false)", R"(, "size": [1000, 0.001], "density": 0, "edgeRadius": 0)"),
      "crate.json");
  floor();
  SceneObject& big = engine.instantiate(proto, {0, 2}, 0);
  SceneObject& small = box("small", {3, 3});
  step(50);
  for (SceneObject* o : {&big, &small}) {
    glm::vec2 p = o->transform().position2();
    // A broken simulation shows up as NaN or infinity, and it would spread from the plate to the
    // small box, so both are checked.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << o->name();
  }
  // In 50 steps, 1 s, a free fall covers about 5 m and would take the box from 3 to about -2,
  // below this limit.
  EXPECT_GT(small.transform().position2().y, -1.0f);  // still standing on the floor, not lost
  EXPECT_FLOAT_EQ(big.getComponent<Rigidbody2D>()->mass, 1e6f);
}

}  // namespace
}  // namespace bb

// Non-finite numbers given to the physics entry points are a caller's mistake: builds with
// asserts stop at the call, naming it; release builds ignore the call and the body stays put.
#include "engine/core/assert.h"

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

#include "tests/engine/physics/physics_test_support.h"

namespace bb {
namespace {

// Quiet NaN passes silently through arithmetic, so a call that let it in would show up later as a
// non-finite position, not at the call itself.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One row of the parameter table: a call with a bad number, and the text expected from the assert.
// Each call takes both the body and the world so that body calls and world calls fit one function
// type.
struct BadCall {
  const char* name;
  std::function<void(Rigidbody2D&, PhysicsWorld&)> call;
  const char* message;  // what the assert says
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const BadCall& c, std::ostream* os) { *os << c.name; }

const BadCall kBadCalls[] = {
    {"VelocityNaN",
     [](Rigidbody2D& rb, PhysicsWorld&) {
       rb.setVelocity({kNan, 1});
     },
     "setVelocity"},
    {"AngularVelocityInfinite", [](Rigidbody2D& rb, PhysicsWorld&) { rb.setAngularVelocity(kInf); },
     "setAngularVelocity"},
    {"ForceInfinite",
     [](Rigidbody2D& rb, PhysicsWorld&) {
       rb.addForce({kInf, 0});
     },
     "addForce"},
    {"ImpulseNaN",
     [](Rigidbody2D& rb, PhysicsWorld&) {
       rb.addForce({0, kNan}, ForceMode::Impulse);
     },
     "addForce"},
    {"ForceAtNaNPoint",
     [](Rigidbody2D& rb, PhysicsWorld&) {
       // The force is finite and the point is not, so the expected message has to name the point.
       rb.addForceAtPosition({1, 0}, {kNan, 0});
     },
     "addForceAtPosition: the point"},
    {"RelativeForceNaN",
     [](Rigidbody2D& rb, PhysicsWorld&) {
       rb.addRelativeForce({kNan, 0});
     },
     "addRelativeForce"},
    {"TorqueNaN", [](Rigidbody2D& rb, PhysicsWorld&) { rb.addTorque(kNan); }, "addTorque"},
    {"MovePositionNaN",
     [](Rigidbody2D& rb, PhysicsWorld&) {
       rb.movePosition({kNan, 0});
     },
     "movePosition"},
    {"MoveRotationInfinite", [](Rigidbody2D& rb, PhysicsWorld&) { rb.moveRotation(-kInf); }, "moveRotation"},
    {"TeleportNaN",
     [](Rigidbody2D& rb, PhysicsWorld&) {
       rb.setPosition({0, kNan});
     },
     "setPosition"},
    {"TeleportRotationNaN", [](Rigidbody2D& rb, PhysicsWorld&) { rb.setRotation(kNan); }, "setRotation"},
    {"GravityNaN",
     [](Rigidbody2D&, PhysicsWorld& w) {
       w.setGravity({kNan, 0});
     },
     "setGravity"},
    {"SimulateInfinite", [](Rigidbody2D&, PhysicsWorld& w) { w.simulate(kInf); }, "simulate"},
};

// Runs both tests below for each row; a build's kAssertsOn decides which of the two does the work
// and which is skipped.
class FiniteInput : public test::PhysicsTest, public ::testing::WithParamInterface<BadCall> {
 protected:
  Rigidbody2D& body() { return *box_.getComponent<Rigidbody2D>(); }
  // The base fixture is constructed before this member, so its box() helper can already be called
  // here. The tests compare against the position (2, 3).
  SceneObject& box_ = box("box", {2, 3});
};

TEST_P(FiniteInput, ReleaseBuildsIgnoreTheCallAndTheBodyStaysPut) {
  if (kAssertsOn) GTEST_SKIP() << "this build stops at the call instead (see the death test)";
  // Without gravity a body left alone keeps its place and zero velocity, so any change after the
  // call comes from the call.
  world.setGravity({0, 0});
  step(1);
  GetParam().call(body(), world);
  // The message doubles as the row's key; wrapping one side in std::string compares the
  // characters, not the pointers. This row returns early because the restored gravity would make
  // the body fall.
  if (GetParam().message == std::string("setGravity")) {
    EXPECT_EQ(world.gravity(), glm::vec2(0, -9.81f)) << "the standard gravity stands in";
    return;
  }
  step(5);
  const glm::vec2 p = body().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(body().rotation()));
  EXPECT_NEAR(p.x, 2, 1e-3f);
  EXPECT_NEAR(p.y, 3, 1e-3f);
  EXPECT_EQ(body().velocity(), glm::vec2(0, 0));
}

TEST_P(FiniteInput, BuildsWithAssertsStopAtTheCallNamingIt) {
  if (!kAssertsOn) GTEST_SKIP() << "release build: asserts are compiled out";
  // In this style the child process runs the test again from its start, so the setup and step(1)
  // are repeated there before the call.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  step(1);
  // The pattern wants the call's name first and "not finite" after it, with any text between.
  EXPECT_DEATH(GetParam().call(body(), world), std::string(GetParam().message) + ".*not finite");
}

// The generator turns row names into test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Calls, FiniteInput, ::testing::ValuesIn(kBadCalls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bb

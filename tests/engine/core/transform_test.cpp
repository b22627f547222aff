#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace bb {
namespace {

// Physics skips its pose checks for bodies whose chain of transforms did not change: a change
// anywhere above must be seen, and a change beside or below must not.
TEST(TransformChanges, AChangeIsSeenFromEveryTransformBelowItAndNowhereElse) {
  Engine engine;
  SceneObject& root = engine.createObject("root");
  SceneObject& limb = engine.createObject("limb", &root);
  SceneObject& hand = engine.createObject("hand", &limb);
  SceneObject& other = engine.createObject("other");
  SceneObject& other2 = engine.createObject("other 2");

  struct Change {
    const char* what;
    std::function<void()> make;
    bool seenFromHand, seenFromLimb, seenFromRoot;
  };
  // The changes build on each other, so the new parent must come last: it takes limb and hand out
  // from under root, and root's changes would no longer reach them.
  const Change changes[] = {
      {"root moved", [&] { root.transform().setPosition(glm::vec2(1, 2)); }, true, true, true},
      {"limb turned", [&] { limb.transform().setLocalRotation(30); }, true, true, false},
      {"root scaled",
       [&] {
         root.transform().setLocalScale({-1, 1, 1});
       },
       true, true, true},
      {"hand moved", [&] { hand.transform().setLocalPosition(glm::vec2(0, 1)); }, true, false, false},
      {"another object moved", [&] { other.transform().setPosition(glm::vec2(5, 5)); }, false, false, false},
      {"limb given a new parent", [&] { limb.transform().setParent(&other2.transform()); }, true, true, false},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // A fresh stamp in each round keeps earlier changes from counting, which the check on hand
    // confirms before the change is made.
    const uint64_t before = Transform::latestChange();
    EXPECT_TRUE(hand.transform().unchangedSince(before));
    c.make();
    EXPECT_EQ(!hand.transform().unchangedSince(before), c.seenFromHand);
    EXPECT_EQ(!limb.transform().unchangedSince(before), c.seenFromLimb);
    EXPECT_EQ(!root.transform().unchangedSince(before), c.seenFromRoot);
  }
}

// Physics writes every awake body back with setPositionAndRotation, which composes the parent's
// pose once: it must leave exactly the local values that setPosition and then setRotation leave,
// under every kind of parent, count as a change, and give back the composed world pose.
TEST(TransformChanges, SettingPositionAndRotationTogetherMatchesSettingThemApart) {
  struct Parent {
    const char* what;
    glm::vec3 position, scale;
    float degrees;
    bool nested;  // under a turned grandparent
  };
  const Parent parents[] = {
      {"no parent", {0, 0, 0}, {1, 1, 1}, 0, false},
      {"an unturned parent", {3, -2, 0.5f}, {1, 1, 1}, 0, false},
      {"a turned, scaled parent", {-1.5f, 4, 0}, {2, 0.5f, 3}, 37, false},
      {"a mirrored parent", {0.25f, 0.75f, 0}, {-1, 1, 1}, -120, false},
      {"a parent flat in depth", {1, 1, 2}, {1, 1, 0}, 10, false},
      {"a parent under a turned grandparent", {2, 1, 0}, {1.5f, 1.5f, 1}, 15, true},
  };
  for (const Parent& c : parents) {
    SCOPED_TRACE(c.what);
    Engine engine;
    SceneObject& grand = engine.createObject("grandparent");
    grand.transform().setLocalRotation(-70);
    grand.transform().setLocalPosition(glm::vec3(-3, 2, 1));
    SceneObject* parent = nullptr;
    if (std::string(c.what) != "no parent") {
      parent = &engine.createObject("parent", c.nested ? &grand : nullptr);
      parent->transform().setLocalPosition(c.position);
      parent->transform().setLocalScale(c.scale);
      parent->transform().setLocalRotation(c.degrees);
    }
    SceneObject& apart = engine.createObject("apart", parent);
    SceneObject& together = engine.createObject("together", parent);
    for (SceneObject* o : {&apart, &together}) o->transform().setLocalPosition(glm::vec3(0.5f, -0.25f, 0.75f));
    const glm::vec2 p(7.125f, -3.3f);
    const float degrees = 212.5f;
    apart.transform().setPosition(p);
    apart.transform().setRotation(degrees);
    const uint64_t before = Transform::latestChange();
    const uint32_t version = together.transform().version();
    const Transform::WorldPose2 placed = together.transform().setPositionAndRotation(p, degrees);
    EXPECT_EQ(together.transform().localPosition(), apart.transform().localPosition());
    // The pose it gives back is the one composed through the parents, to the bit.
    EXPECT_EQ(placed.position, together.transform().position2());
    EXPECT_EQ(placed.rotation, together.transform().rotation());
    EXPECT_EQ(together.transform().localRotation(), apart.transform().localRotation());
    EXPECT_FALSE(together.transform().unchangedSince(before));
    EXPECT_NE(together.transform().version(), version);
  }
}

}  // namespace
}  // namespace bb

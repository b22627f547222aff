/*
 * Checks that a change to a transform is noticed by that transform and those below it, and by no
 * others. One test builds a chain of three objects and two unrelated ones, then applies a list of
 * changes, comparing each transform in the chain with a stamp taken just before.
 */
#include "engine/core/engine.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace bb

/*
 * Checks the object pool and the tween sequences, both driven by a real engine. The pool test
 * takes copies out, returns them and destroys one, watching the counts and which copy comes back.
 * The tween tests step fixed frames and compare the transform with the value due at that moment.
 */
#include "engine/core/object_pool.h"
#include "engine/core/tween.h"

#include <gtest/gtest.h>

namespace bb {
namespace {

class Marker : public Component {
  BB_COMPONENT(Marker)
 public:
  int enables = 0;
  void onEnable() override { ++enables; }
};

TEST(ObjectPoolTest, ReusesReturnedCopiesAndGrowsWhenEmpty) {
  Engine engine;
  SceneObject& proto = engine.createPrototype("burst");
  proto.addComponent<Marker>();
  // Both copies are made up front, so the first two calls to get use them up and the third has to
  // add one.
  ObjectPool pool(engine, proto, 2);
  EXPECT_EQ(pool.size(), 2u);
  EXPECT_EQ(pool.available(), 2u);

  SceneObject& a = pool.get({1, 2}, 45);
  EXPECT_TRUE(a.activeInHierarchy());
  EXPECT_FLOAT_EQ(a.transform().position().y, 2);
  EXPECT_FLOAT_EQ(a.transform().rotation(), 45);
  SceneObject& b = pool.get({0, 0}, 0);
  SceneObject& c = pool.get({0, 0}, 0);
  EXPECT_NE(&a, &b);
  EXPECT_NE(&b, &c);
  EXPECT_EQ(pool.size(), 3u);

  pool.giveBack(b);
  // The second return of the same copy must not file it again, or two later calls to get could
  // hand out one object to two users.
  pool.giveBack(b);
  EXPECT_EQ(pool.available(), 1u);
  EXPECT_EQ(&pool.get({3, 3}, 0), &b);
  EXPECT_GE(b.getComponent<Marker>()->enables, 2);  // each get wakes it again

  engine.destroy(a);
  // The frame carries out the destruction, after which the pool's size falls from 3 to 2: b and c.
  engine.runFrame(0.0f);
  pool.giveBack(c);
  EXPECT_EQ(&pool.get({0, 0}, 0), &c);  // the destroyed copy left the pool
  EXPECT_EQ(pool.size(), 2u);
}

TEST(TweenTest, StepsRunOneAfterAnotherWithCallbacks) {
  Engine engine;
  SceneObject& o = engine.createObject("coin");
  std::vector<std::string> calls;
  Tweens::of(engine)
      .sequence(o.transform())
      .scaleTo({2, 2, 1}, 0.2f)
      .call([&] { calls.push_back("scaled"); })
      .moveTo({10, 0}, 0.4f)
      .onComplete([&] { calls.push_back("done"); });
  // Five frames make 0.1 s, half of the 0.2 s scaling from 1 to 2, hence 1.5. The move has not
  // begun, so x is still 0.
  for (int i = 0; i < 5; ++i) engine.runFrame(0.02f);
  EXPECT_NEAR(o.transform().localScale().x, 1.5f, 1e-4);
  EXPECT_FLOAT_EQ(o.transform().position().x, 0);
  for (int i = 0; i < 5; ++i) engine.runFrame(0.02f);
  EXPECT_EQ(calls, std::vector<std::string>{"scaled"});
  // Ten more frames are 0.2 s of the 0.4 s move, which puts x halfway to 10.
  for (int i = 0; i < 10; ++i) engine.runFrame(0.02f);
  EXPECT_NEAR(o.transform().position().x, 5, 1e-3);
  for (int i = 0; i < 10; ++i) engine.runFrame(0.02f);
  EXPECT_FLOAT_EQ(o.transform().position().x, 10);
  EXPECT_EQ(calls, (std::vector<std::string>{"scaled", "done"}));
  EXPECT_EQ(Tweens::of(engine).running(), 0u);
}

TEST(TweenTest, ASequenceOnADestroyedObjectStopsQuietly) {
  Engine engine;
  SceneObject& o = engine.createObject("coin");
  bool done = false;
  Tweens::of(engine).sequence(o.transform()).moveTo({1, 1}, 1).onComplete([&] { done = true; });
  engine.runFrame(0.1f);
  engine.destroy(o);
  // These frames add 2 s, more than the 1 s move needs, so a surviving sequence would have
  // completed.
  for (int i = 0; i < 20; ++i) engine.runFrame(0.1f);
  EXPECT_FALSE(done);
  EXPECT_EQ(Tweens::of(engine).running(), 0u);
}

}  // namespace
}  // namespace bb

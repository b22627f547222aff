/*
 * Tests how breakable bodies respond to impacts, melee hits, shots and blasts, and what their
 * pieces turn into. Most tests build a body through the fixture, strike it through one of its
 * entry points, then look at whether the object is being destroyed and at the pieces present in
 * the scene. A blow whose strength is over the body's threshold leads either to one line cut or to
 * a shatter by random cuts, depending on the entry point and the kind of body. Cuts go through a
 * slicer shared by the whole engine with a budget per frame: within it a cut is made inside the
 * call, beyond it the cut waits for a later frame. The later tests break bodies in bulk to check
 * that queue, then follow which settings and attacks are handed on to the pieces.
 */
#include "engine/core/log.h"
#include "engine/slicer/sprite_slicer.h"
#include "game/body/body_part.h"
#include "game/body/game_stats.h"
#include "game/body/object_body_base.h"
#include "game/weapons/melee_attack.h"
#include "tests/game/body/body_test_support.h"

#include <glm/geometric.hpp>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>

namespace bb::game {
namespace {

using testing::BodyFixture;
using testing::objectHit;
using testing::push;

// A row of contact points and the impulse they should add up to. Each point is written as
// position, normal, impulse along the normal, impulse along the tangent.
struct ImpulseCase {
  const char* name;
  std::vector<ContactPoint2D> points;
  glm::vec2 expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so a failing row is reported by its
// name and not as a dump of bytes.
void PrintTo(const ImpulseCase& c, std::ostream* os) { *os << c.name; }

class TotalImpulse : public ::testing::TestWithParam<ImpulseCase> {};

// Each point adds its normal times the normal impulse plus its tangent times the tangent impulse;
// the position plays no part. In two_points_add both normals are (0, 1) with tangent (1, 0), so
// the sum is (0, 5) + (-1, 7) = (-1, 12).
TEST_P(TotalImpulse, SumsNormalAndTangentImpulsesOverEveryPoint) {
  Collision c;
  c.contacts = GetParam().points;
  const glm::vec2 got = BodyPart::computeTotalImpulse(c);
  EXPECT_NEAR(got.x, GetParam().expected.x, 1e-5f);
  EXPECT_NEAR(got.y, GetParam().expected.y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, TotalImpulse,
    ::testing::Values(ImpulseCase{"no_points", {}, {0, 0}},
                      ImpulseCase{"normal_only", {{{0, 0}, {0, 1}, 5, 0}}, {0, 5}},
                      // The tangent of normal (nx, ny) is (ny, -nx): (1, 0) for an upward normal.
                      ImpulseCase{"tangent_of_up_is_right", {{{0, 0}, {0, 1}, 5, 2}}, {2, 5}},
                      ImpulseCase{"tangent_of_right_is_down", {{{0, 0}, {1, 0}, 3, 4}}, {3, -4}},
                      ImpulseCase{"two_points_add", {{{0, 0}, {0, 1}, 5, 0}, {{1, 0}, {0, 1}, 7, -1}}, {-1, 12}},
                      ImpulseCase{"opposite_points_cancel", {{{0, 0}, {1, 0}, 4, 0}, {{1, 0}, {-1, 0}, 4, 0}}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- thresholds

enum class Outcome { Whole, Cut, Shattered };

// The blow is stored as a callable because the rows go through different entry points with
// different arguments; the test body stays the same for all of them.
struct BlowCase {
  const char* name;
  std::function<void(ObjectBodyBase&)> blow;
  Outcome outcome;
};
void PrintTo(const BlowCase& c, std::ostream* os) { *os << c.name; }

// BodyFixture already derives from the test base, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second testing::Test.
class Blows : public BodyFixture, public ::testing::WithParamInterface<BlowCase> {};

// breakImpulse 400 (the default); a 1 x 1 unit body at the origin.
TEST_P(Blows, BreakOnlyAboveBreakImpulse) {
  auto& body = breakable<AxeBody>();
  // The table's numbers sit right at and just over 400. Should the default change, this stops the
  // test here instead of leaving rows that fail for no visible reason.
  ASSERT_FLOAT_EQ(body.breakImpulse, 400);
  SceneObject& o = body.object();
  // No frame runs between the blow and the checks, so a break within the slicer's budget has to be
  // complete when the call returns.
  GetParam().blow(body);
  const auto made = pieces();
  switch (GetParam().outcome) {
    case Outcome::Whole:
      EXPECT_FALSE(o.isDestroying());
      EXPECT_TRUE(made.empty());
      break;
    case Outcome::Cut:
      EXPECT_TRUE(o.isDestroying());
      EXPECT_EQ(made.size(), 2u) << "a line cut through the middle";
      break;
    case Outcome::Shattered:
      EXPECT_TRUE(o.isDestroying());
      // Each distinct line that crosses a square adds at least one piece, so five cuts leave no
      // fewer than 1 + 5 = 6.
      EXPECT_GE(made.size(), 6u) << "five or more random cuts";
      break;
  }
}

// One contact slightly above the centre with a sideways normal. A line along that normal runs
// through the inside of the body, so a break gives two real halves.
Collision impact(float normal, float tangent = 0) { return BodyFixture::hit({0, 0.1f}, {1, 0}, normal, tangent); }

// The equal and above rows come in pairs to pin a strict comparison: exactly 400 leaves the body
// whole. impact_by_friction has no normal impulse at all; the tangent of (1, 0) is (0, -1), so 401
// gives (0, -401), whose length is over the threshold.
INSTANTIATE_TEST_SUITE_P(
    EntryPoints, Blows,
    ::testing::Values(
        BlowCase{"impact_equal", [](ObjectBodyBase& b) { b.onCollisionEntered(impact(400)); }, Outcome::Whole},
        BlowCase{"impact_above", [](ObjectBodyBase& b) { b.onCollisionEntered(impact(400.5f)); }, Outcome::Cut},
        BlowCase{"impact_by_friction", [](ObjectBodyBase& b) { b.onCollisionEntered(impact(0, 401)); }, Outcome::Cut},
        BlowCase{"impact_without_points", [](ObjectBodyBase& b) { b.onCollisionEntered(Collision{}); }, Outcome::Whole},
        BlowCase{"attack_equal",
                 [](ObjectBodyBase& b) {
                   b.attackToBody(objectHit(HitKind::Melee, glm::vec2(0.1f, 0), glm::vec2(0, 1), 400));
                 },
                 Outcome::Whole},
        BlowCase{"attack_above",
                 [](ObjectBodyBase& b) {
                   b.attackToBody(objectHit(HitKind::Melee, glm::vec2(0.1f, 0), glm::vec2(0, 1), 401));
                 },
                 Outcome::Cut},
        BlowCase{"shot_equal",
                 [](ObjectBodyBase& b) { b.shootToBody(push(HitKind::Bullet, glm::vec2(0.1f, 0), glm::vec2(400, 0))); },
                 Outcome::Whole},
        BlowCase{
            "shot_above",
            [](ObjectBodyBase& b) { b.shootToBody(push(HitKind::Bullet, glm::vec2(0.1f, 0), glm::vec2(0, -401))); },
            Outcome::Cut},
        BlowCase{"blast_equal",
                 [](ObjectBodyBase& b) {
                   b.explosionToBody(push(HitKind::Explosion, glm::vec2(0.5f, 0), glm::vec2(400, 0)));
                 },
                 Outcome::Whole},
        BlowCase{"blast_above",
                 [](ObjectBodyBase& b) {
                   b.explosionToBody(push(HitKind::Explosion, glm::vec2(0.5f, 0), glm::vec2(0, 401)));
                 },
                 Outcome::Shattered},
        BlowCase{"blast_downwards",
                 [](ObjectBodyBase& b) {
                   // The vector points down, so its y is far below 400 as a signed number. The
                   // break shows that the length of the push is compared, not a component.
                   b.explosionToBody(push(HitKind::Explosion, glm::vec2(0.5f, 0), glm::vec2(0, -401)));
                 },
                 Outcome::Shattered},
        BlowCase{"contact_blast_always",
                 [](ObjectBodyBase& b) {
                   // An impulse of 1 is far under the threshold and still shatters the body: this
                   // entry point breaks it whatever the strength.
                   b.explosionToBodyA(objectHit(HitKind::Explosion, glm::vec2(0.5f, 0), glm::vec2(-1, 0), 1));
                 },
                 Outcome::Shattered}),
    [](const auto& info) { return std::string(info.param.name); });

// Glass and pottery: the same threshold, but an impact over it shatters them.
TEST_F(BodyFixture, ABrittleBodyShattersOnAnImpactOverItsThreshold) {
  // The body hit with exactly 400 has to leave no pieces, because the count at the end covers the
  // whole scene and is meant to hold the second body's pieces only.
  auto& whole = breakable<BrittleBody>(64, 64, {-3, 0});
  whole.onCollisionEntered(hit({-3, 0.1f}, {1, 0}, 400, 0));
  EXPECT_FALSE(whole.object().isDestroying());
  auto& glass = breakable<BrittleBody>(64, 64, {3, 0});
  glass.onCollisionEntered(hit({3, 0.1f}, {1, 0}, 400.5f, 0));
  EXPECT_TRUE(glass.object().isDestroying());
  EXPECT_GE(pieces().size(), 6u) << "five or more random cuts, not one line";
}

// A box landing flat touches at its two bottom corners; a line along the normal through a corner
// runs down the box's side and parts nothing, so the cut moves in to the middle.
TEST_F(BodyFixture, AnImpactAtTheCornersStillBreaksTheObjectThroughTheMiddle) {
  auto& body = breakable<AxeBody>();
  // Neither corner reaches 400 alone. The break comes from the sum, 300 + 300 = 600 along the
  // shared normal.
  Collision landing;
  landing.contacts.push_back({{-0.5f, -0.5f}, {0, 1}, 300, 0, nullptr, nullptr});
  landing.contacts.push_back({{0.5f, -0.5f}, {0, 1}, 300, 0, nullptr, nullptr});
  body.onCollisionEntered(landing);
  ASSERT_TRUE(body.object().isDestroying());
  auto made = pieces();
  ASSERT_EQ(made.size(), 2u);
  // A body one unit wide, cut at x = 0, gives halves 0.5 wide with their centres at -0.25 and
  // 0.25. A cut moved towards either side would shift both centres.
  for (SceneObject* p : made) EXPECT_NEAR(std::abs(p->transform().position().x), 0.25f, 0.01f);
  // One corner alone (a tilted landing): the cut goes through the body's centre.
  auto& tilted = breakable<AxeBody>(64, 64, {3, 0});
  tilted.transform().setRotation(30);
  // Contacts are given in world space, so the local corner is carried through the turned transform
  // first; it ends up near (2.82, -0.68), the lowest point of the body.
  const glm::vec2 corner = tilted.transform().transformPoint({-0.5f, -0.5f});
  tilted.onCollisionEntered(hit(corner, {0, 1}, 500));
  EXPECT_TRUE(tilted.object().isDestroying());
  // The count includes the two halves of the first body, which are still in the scene: 2 + 2.
  EXPECT_EQ(pieces().size(), 4u);
}

TEST_F(BodyFixture, OnlyAnImpactBreakPlaysTheBreakSound) {
  auto& a = breakable<AxeBody>(64, 64, {-3, 0});
  a.breakSound = "glass_break";
  a.onCollisionEntered(hit({-3, 0}, {0, 1}, 399));
  EXPECT_EQ(played("glass_break"), 0);
  a.onCollisionEntered(hit({-3, 0}, {0, 1}, 401));
  EXPECT_EQ(played("glass_break"), 1);
  auto& b = breakable<AxeBody>(64, 64, {3, 0});
  b.breakSound = "glass_break";
  // The blow is over the threshold and the sound is set, yet the count of plays must stay at 1: a
  // melee break is silent.
  b.attackToBody(objectHit(HitKind::Melee, glm::vec2(3, 0), glm::vec2(0, 1), 500));
  EXPECT_TRUE(b.object().isDestroying());
  EXPECT_EQ(played("glass_break"), 1);
  auto& c = breakable<AxeBody>(64, 64, {0, 3});
  c.onCollisionEntered(hit({0, 3}, {0, 1}, 401));  // no sound set: breaks silently
  EXPECT_TRUE(c.object().isDestroying());
  // Counts plays of any sound. This catches a play request made for the body without a sound,
  // which a count by the name glass_break would miss.
  EXPECT_EQ(engine.system<AudioSystem>().playCount(), 1u);
}

TEST_F(BodyFixture, ALineCutFreesTheBodyTakesOutChildCollidersAndRaisesOnExplosion) {
  auto& body = breakable<AxeBody>();
  // The original is frozen so that the check for None on the pieces means something: it shows that
  // the constraints are lifted and not passed on.
  body.getComponent<Rigidbody2D>()->setConstraints(RigidbodyConstraints::FreezeAll);
  SceneObject& handle = engine.createObject("Handle", &body.object());
  handle.transform().setLocalPosition(glm::vec2(0, 1));
  handle.addComponent<CircleCollider2D>().radius = 0.1f;
  int raised = 0;
  body.onExplosion.add([&] { ++raised; });
  // The line passes through the first argument along the second, here x = 0.1, parallel to y. Its
  // direction has length 5 and must give the same cut as a unit vector.
  body.sliceObject(glm::vec3(0.1f, 0, 0), glm::vec3(0, 5, 0));  // the direction need not be unit length
  EXPECT_EQ(raised, 1);
  auto made = pieces();
  ASSERT_EQ(made.size(), 2u);
  for (SceneObject* p : made) {
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_EQ(p->getComponent<Rigidbody2D>()->constraints, RigidbodyConstraints::None);
  }
  // Until a frame has run the cut object is only marked for destruction. The child's survival can
  // be judged only after the object has really gone.
  engine.runFrame(1 / 60.0f);
  Ref<SceneObject> h(&handle);
  EXPECT_TRUE(h) << "a child with a collider is taken out before the cut object goes";
  EXPECT_EQ(handle.parent(), nullptr);
  // The parent stood at the origin, so local (0, 1) was world (0, 1). Leaving the parent must keep
  // the world position.
  EXPECT_NEAR(handle.transform().position().y, 1, 1e-5f);
}

TEST_F(BodyFixture, ALineCutWithoutADirectionCutsNothing) {
  auto& body = breakable<AxeBody>();
  int raised = 0;
  body.onExplosion.add([&] { ++raised; });
  // A direction of length 1e-6 counts as no direction, so there is no line to cut along. The call
  // must leave the body whole and still raise its event.
  body.sliceObject(glm::vec3(0), glm::vec3(0, 1e-6f, 0));
  EXPECT_FALSE(body.object().isDestroying());
  EXPECT_TRUE(pieces().empty());
  EXPECT_EQ(raised, 1) << "the event follows the attempt, as the cut's last step";
}

// The float overload of sliceObject makes random cuts, and unlike the line overload it does not
// raise onExplosion. Several seeds are tried because the minimum number of pieces must not depend
// on lucky cuts.
TEST_F(BodyFixture, AShatterRaisesNoEventAndMakesAtLeastSixPiecesForAnySeed) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    engine.random().seed(seed);
    auto& body = breakable<AxeBody>(64, 64, {static_cast<float>(seed) * 3, 0});
    int raised = 0;
    body.onExplosion.add([&] { ++raised; });
    // Pieces from earlier seeds stay in the scene, so each round counts only the increase. The
    // bodies stand 3 units apart, at x = 3 to 24.
    const std::size_t before = pieces().size();
    body.sliceObject(50.0f);
    EXPECT_EQ(raised, 0);
    EXPECT_GE(pieces().size() - before, 6u) << "seed " << seed;
  }
}

TEST_F(BodyFixture, ABlastPushesTheBodyInItsOwnTurnedFrame) {
  auto& body = breakable<AxeBody>();
  body.transform().setRotation(90);
  engine.runFrame(0.02f);
  // A push of 100 is well under the threshold, so the body survives and its velocity can be read.
  // Turned by 90 degrees, its own +x axis is world +y, which is where the motion must show.
  body.explosionToBody(push(HitKind::Explosion, glm::vec2(0.5f, 0), glm::vec2(100, 0)));
  engine.runFrame(0.02f);
  const glm::vec2 v = body.getComponent<Rigidbody2D>()->velocity();
  EXPECT_GT(v.y, 0.5f) << "the body's x axis points up";
  EXPECT_NEAR(v.x, 0, 1e-3f);
  EXPECT_FALSE(body.object().isDestroying());
}

// The object has a sprite of its own and a child with another. Both must be shattered by the one
// call, giving at least 6 + 6 = 12 pieces with no parent.
TEST_F(BodyFixture, SliceChildObjectShattersEverySpriteBelowAndDestroysTheObject) {
  auto& body = breakable<AxeBody>();
  SceneObject& lid = engine.createObject("Lid", &body.object());
  lid.transform().setLocalPosition(glm::vec2(0, 1));
  lid.addComponent<SpriteRenderer>().sprite = sprite(64, 16);
  body.sliceChildObject(20);
  EXPECT_TRUE(body.object().isDestroying());
  EXPECT_TRUE(lid.isDestroying());
  auto made = pieces();
  int high = 0;
  for (SceneObject* p : made) {
    EXPECT_EQ(p->parent(), nullptr);
    // Adds 1 for a piece above 0.8. The body's own pieces lie below y = 0.5 and the lid is centred
    // on y = 1, so the height tells whose piece it is.
    high += p->transform().position().y > 0.8f;
  }
  EXPECT_GE(made.size(), 12u);
  EXPECT_GE(high, 6) << "the lid's own pieces";
}

// ---------------------------------------------------------------- which props hear contacts

struct HearingCase {
  const char* item;
  uint8_t moments;  // what the spawned object's components override
};
void PrintTo(const HearingCase& c, std::ostream* os) { *os << c.item; }

class PropHearing : public BodyFixture, public ::testing::WithParamInterface<HearingCase> {};

// Only the props whose rules read impacts make the physics copy out their contacts, and none of
// them the stays of a resting pile.
TEST_P(PropHearing, OnlyPropsWithImpactRulesHearTheirContacts) {
  SceneObject* o =
      engine.instantiate(TemplateRef{std::string("templates/items/") + GetParam().item + ".json"}, {0, 0}, 0);
  ASSERT_NE(o, nullptr);
  // The whole mask is compared, so an extra moment fails as well as a missing one. For the props
  // expected to have 0, hearing any contact is an error.
  EXPECT_EQ(o->contactMoments(), GetParam().moments);
}

constexpr uint8_t kImpacts = ContactMoments::kCollisionEnter | ContactMoments::kCollisionExit;
// An explosive's body goes off under a hard enough press, landing on it or resting under a load.
constexpr uint8_t kPresses = ContactMoments::kCollisionEnter | ContactMoments::kCollisionStay;
INSTANTIATE_TEST_SUITE_P(Catalogue, PropHearing,
                         ::testing::Values(HearingCase{"ball", 0}, HearingCase{"metal_barrel", 0},
                                           HearingCase{"tnt_crate", kPresses}, HearingCase{"wood_crate", kImpacts},
                                           HearingCase{"wood_plank", kImpacts}, HearingCase{"vase", kImpacts},
                                           HearingCase{"brick", kImpacts}),
                         [](const auto& info) { return std::string(info.param.item); });

// ---------------------------------------------------------------- many breaks at once

// Breaks every listed body from inside a physics step, as a blast over all of them would.
class BreakAll : public Component {
  BB_COMPONENT(BreakAll)
 public:
  // Refs, not pointers: a body destroyed before the step reads as empty and is skipped in the
  // loop.
  std::vector<Ref<ObjectBodyBase>> bodies;
  bool armed = false;
  void fixedUpdate() override {
    // The exchange clears the flag as it reads it, so the bodies are broken in one step even when
    // a frame runs several fixed steps.
    if (!std::exchange(armed, false)) return;
    for (auto& b : bodies)
      if (b) b->sliceObject(5.0f);
  }
};

// Asks for all breaks in one physics step and then watches the queue drain frame by frame. It
// checks the budget, the order, that waiting bodies stay untouched, that each break is counted
// once, and which pieces become debris.
TEST_F(BodyFixture, ThreeHundredBreaksInOneStepAreCutOverTheFollowingFramesInOrderAndNoneIsLost) {
  constexpr int kBodies = 300;
  SpriteSlicer& slicer = SpriteSlicer::of(engine);
  const int budget = slicer.settings.cutsPerFrame;
  // Both bounds are needed. With a budget of 0 the queue could not drain, and with 300 or more
  // nothing would ever wait.
  ASSERT_GE(budget, 1);
  ASSERT_LT(budget, kBodies);
  auto& breaker = engine.createObject("Breaker").addComponent<BreakAll>();
  std::vector<Ref<SceneObject>> objects;
  for (int i = 0; i < kBodies; ++i) {
    // A grid of 30 per row, 6 units apart, keeps the bodies clear of each other; body 31 stands at
    // (6, 6). Pieces carry the name of the body they came from, so the unique name later links
    // them to it.
    auto& b = breakable<BrittleBody>(32, 32, {static_cast<float>(i % 30) * 6, static_cast<float>(i / 30) * 6}, 1,
                                     "Thing" + std::to_string(i));
    breaker.bodies.emplace_back(&b);
    objects.emplace_back(&b.object());
  }
  breaker.armed = true;
  int frames = 0, peak = 0;
  // Nothing is queued until the breaker's first fixed step, so pendingCuts() is 0 at the start.
  // The test on frames forces that first frame.
  while (slicer.pendingCuts() > 0 || frames == 0) {
    engine.runFrame(0.02f);
    ++frames;
    peak = std::max(peak, slicer.lastFrameCuts());
    ASSERT_LE(slicer.lastFrameCuts(), budget) << "frame " << frames;
    // In the order asked: the ones already cut are the first ones.
    int cut = 0;
    while (cut < kBodies && !objects[static_cast<std::size_t>(cut)]) ++cut;
    // cut is the length of the leading run of bodies that are gone. Every body after it must still
    // exist; an empty Ref further on means that a later body was cut before an earlier one.
    for (int i = cut; i < kBodies; ++i) {
      SceneObject* o = objects[static_cast<std::size_t>(i)].get();
      ASSERT_NE(o, nullptr) << "body " << i << " went before body " << cut;
      EXPECT_TRUE(o->activeInHierarchy()) << "a body waiting its turn stays as it is";
      // Waiting must not take the body out of the physics world either.
      EXPECT_NE(o->getComponent<Rigidbody2D>()->b2(), nullptr);
    }
    // One cut a frame would already finish within 300 frames. The bound turns a queue that never
    // empties into a failure instead of an endless loop.
    ASSERT_LE(frames, kBodies) << "the queue drains";
  }
  EXPECT_EQ(peak, budget);
  // Integer division gives the number of full frames needed at the least; a budget of 8, for
  // example, would need at least 37.
  EXPECT_GE(frames, kBodies / budget);
  engine.runFrame(0.02f);
  std::map<std::string, int> made;
  for (SceneObject* p : pieces()) ++made[p->name()];
  for (int i = 0; i < kBodies; ++i) {
    EXPECT_FALSE(objects[static_cast<std::size_t>(i)]) << "body " << i << " is replaced";
    EXPECT_GE(made["Thing" + std::to_string(i)], 2) << "by its own pieces";
  }
  EXPECT_EQ(GameStats::of(engine).counters().objectsDestroyed, kBodies) << "every break counted once it is cut";

  // A mass break: the first frame's cuts were made before anything waited, and their pieces are
  // solid; every cut that waited in the long queue made debris.
  ASSERT_LT(budget + slicer.settings.massBreakQueue, kBodies);
  std::map<std::string, std::pair<int, int>> debris;  // body: its debris pieces, its solid pieces
  // Tallies colliders by the name of the original body. A piece with several colliders counts
  // several times, which does no harm, as the checks below only ask whether one of the two totals
  // is zero.
  for (SceneObject* p : pieces())
    for (Collider* c : p->getComponents<Collider>())
      (c->isDebris() ? debris[p->name()].first : debris[p->name()].second)++;
  for (int i = 0; i < kBodies; ++i) {
    const auto& [asDebris, asSolid] = debris["Thing" + std::to_string(i)];
    // Breaks are taken in index order, so the first frame handles exactly the indices below the
    // budget.
    if (i < budget)
      EXPECT_EQ(asDebris, 0) << "body " << i << ", cut at once";
    else
      EXPECT_EQ(asSolid, 0) << "body " << i << ", cut in the mass break";
  }
  EXPECT_FALSE(slicer.inMassBreak()) << "over once the queue is empty";

  // The next break on its own is an ordinary one: its pieces are solid and heap.
  auto& later = breakable<BrittleBody>(32, 32, {0, 40}, 1, "Later");
  // The spot lies between the grid rows at y = 36 and y = 42, clear of where the earlier bodies
  // stood.
  later.sliceObject(5.0f);
  engine.runFrame(0.02f);
  int laterPieces = 0;
  for (SceneObject* p : pieces())
    if (p->name() == "Later")
      for (Collider* c : p->getComponents<Collider>()) {
        ++laterPieces;
        EXPECT_FALSE(c->isDebris());
      }
  // Without this the debris check above would pass on an empty set, when no piece had been made at
  // all.
  EXPECT_GE(laterPieces, 2);
}

TEST_F(BodyFixture, AWaitingBreakIsAskedOnceAndDroppedWhenItsBodyGoesFirst) {
  SpriteSlicer& slicer = SpriteSlicer::of(engine);
  // With one cut a frame, the first request uses up the budget and each later one has to wait, so
  // the order of events can be followed one by one.
  slicer.settings.cutsPerFrame = 1;
  auto& first = breakable<BrittleBody>(64, 64, {0, 0}, 2, "First");
  auto& twice = breakable<BrittleBody>(64, 64, {3, 0}, 2, "Twice");
  auto& gone = breakable<BrittleBody>(64, 64, {6, 0}, 2, "Gone");
  auto& last = breakable<BrittleBody>(64, 64, {9, 0}, 2, "Last");
  first.sliceObject(50.0f);  // within the budget: at once
  EXPECT_TRUE(first.object().isDestroying());
  twice.sliceObject(glm::vec3(3.1f, 0, 0), glm::vec3(0, 1, 0));
  twice.sliceObject(50.0f);  // already waiting: the line cut asked first is the one made
  gone.sliceObject(50.0f);
  last.sliceObject(50.0f);
  // Twice, Gone and Last. The second request for Twice must not add an entry of its own.
  EXPECT_EQ(slicer.pendingCuts(), 3u);
  // The line was asked for at world x = 3.1, that is 0.1 right of the body's centre. It has to
  // stay at that offset after the move, or it would miss the body.
  twice.transform().setPosition(glm::vec2(3, 4));  // moved while waiting: the cut moves with it
  engine.destroy(gone.object());
  Ref<SceneObject> lastRef(&last.object());
  engine.runFrame(0.02f);
  std::map<std::string, int> made;
  for (SceneObject* p : pieces()) ++made[p->name()];
  EXPECT_EQ(made["Twice"], 2) << "one line cut, through the same line of the moved body";
  EXPECT_TRUE(lastRef) << "one cut a frame";
  engine.runFrame(0.02f);
  EXPECT_EQ(slicer.pendingCuts(), 0u) << "the destroyed body's turn is skipped, not spent";
  // pieces() lists the whole scene again, so the counts start afresh; otherwise pieces from the
  // frame before would be added twice.
  made.clear();
  for (SceneObject* p : pieces()) ++made[p->name()];
  EXPECT_EQ(made["Gone"], 0);
  EXPECT_GE(made["Last"], 6);
}

// ---------------------------------------------------------------- what pieces become

template <class T>
int count(const SceneObject& o) {
  return static_cast<int>(o.getComponents<T>().size());
}

TEST_F(BodyFixture, WoodPiecesAreWoodThatStabsAndStillBreaks) {
  auto& wood = breakable<WoodBody>();
  wood.breakImpulse = 123;
  wood.breakSound = "wood_break";
  // 124 is just over the lowered threshold of 123 and far under the default 400, so the break also
  // proves that the body's own setting is used.
  wood.attackToBody(objectHit(HitKind::Melee, glm::vec2(0.1f, 0), glm::vec2(0, 1), 124));
  auto made = pieces();
  ASSERT_EQ(made.size(), 2u);
  for (SceneObject* p : made) {
    auto* w = p->getComponent<WoodBody>();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->breakImpulse, 123);
    EXPECT_TRUE(w->breakSound.empty()) << "only the threshold is handed on";
    // The original had no attack component; the pieces gain one when they are made.
    auto* stick = p->getComponent<StableWood>();
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->damage, 10);
    EXPECT_FLOAT_EQ(stick->impulseDamage, 100);
  }
  // A piece breaks again, from its own threshold.
  made[0]->getComponent<WoodBody>()->attackToBody(
      objectHit(HitKind::Melee, made[0]->transform().position2(), glm::vec2(1, 0), 124));
  EXPECT_TRUE(made[0]->isDestroying());
  // One of the two halves is replaced by two new pieces: 2 - 1 + 2. Objects already being
  // destroyed are not counted by pieces().
  EXPECT_EQ(pieces().size(), 3u);
}

TEST_F(BodyFixture, PiecesUnderTheSizeThresholdVanishSoASmallThingBreaksIntoNothing) {
  // 0.25 x 0.125 units, cut down the middle: two halves of 0.18 across, under 0.2.
  auto& wood = breakable<WoodBody>(16, 8);
  // Each half is 0.125 x 0.125, and the size compared with the threshold is its diagonal, about
  // 0.177. The object is still destroyed when nothing is left of it.
  wood.attackToBody(objectHit(HitKind::Melee, glm::vec2(0, 0), glm::vec2(0, 1), 500));
  EXPECT_TRUE(wood.object().isDestroying());
  EXPECT_TRUE(pieces().empty());
}

TEST_F(BodyFixture, IceSwordPiecesCutWithTheSwordsNumbers) {
  auto& ice = breakable<IceSwordBody>();
  ice.breakImpulse = 50;
  auto& sword = ice.object().addComponent<Sword>();
  // Arbitrary values, so that a match on the pieces shows copying from this sword.
  sword.damage = 33;
  sword.impulseDamage = 7;
  ice.attackToBody(objectHit(HitKind::Melee, glm::vec2(0.1f, 0), glm::vec2(0, 1), 60));
  auto made = pieces();
  ASSERT_EQ(made.size(), 2u);
  for (SceneObject* p : made) {
    ASSERT_NE(p->getComponent<IceSwordBody>(), nullptr);
    EXPECT_FLOAT_EQ(p->getComponent<IceSwordBody>()->breakImpulse, 50);
    ASSERT_NE(p->getComponent<Sword>(), nullptr);
    EXPECT_EQ(p->getComponent<Sword>()->damage, 33);
    EXPECT_FLOAT_EQ(p->getComponent<Sword>()->impulseDamage, 7);
  }
}

TEST_F(BodyFixture, AxeAndBrittlePiecesArePlainPieces) {
  auto& axe = breakable<AxeBody>(64, 64, {-3, 0});
  axe.object().addComponent<Axe>();
  axe.attackToBody(objectHit(HitKind::Melee, glm::vec2(-2.9f, 0), glm::vec2(0, 1), 500));
  auto& glass = breakable<BrittleBody>(64, 64, {3, 0});
  glass.attackToBody(objectHit(HitKind::Melee, glm::vec2(3.1f, 0), glm::vec2(0, 1), 500));
  auto made = pieces();
  ASSERT_EQ(made.size(), 4u);
  for (SceneObject* p : made) {
    // The lookup by base class also finds derived components, so null here means that the piece
    // has no breakable body of any kind and will not break again.
    EXPECT_EQ(p->getComponent<ObjectBodyBase>(), nullptr);
    EXPECT_EQ(p->getComponent<MeleeAttack>(), nullptr);
  }
}

// One weapon kind and the attack expected on its pieces. The two numbers are not read when
// expectedClass is empty.
struct MeleeCase {
  const char* name;
  std::function<MeleeAttack*(SceneObject&)> arm;  // puts the weapon's attack on it
  std::string expectedClass;                      // of the pieces' attack; empty: none
  int damage;
  float impulseDamage;
};
void PrintTo(const MeleeCase& c, std::ostream* os) { *os << c.name; }

class MeleePieces : public BodyFixture, public ::testing::WithParamInterface<MeleeCase> {};

// A kind that is none of the listed ones: its pieces get no attack.
class Shaver : public MeleeAttack {
  BB_COMPONENT(Shaver)
};

// The attack on the pieces is chosen by the weapon's exact class. Shaver derives from MeleeAttack
// and still gives its pieces nothing, while a plain MeleeAttack gives them a MeleeAttack.
TEST_P(MeleePieces, GetTheAttackByItsExactClass) {
  auto& body = breakable<MeleeAttackBody>();
  body.breakImpulse = 70;
  body.breakSound = "metal_hit";
  body.destroyThreshold = 0.3f;
  // The no_attack row returns null, so there is nothing to set the numbers on.
  if (MeleeAttack* a = GetParam().arm(body.object())) {
    a->damage = 41;
    a->impulseDamage = 9;
  }
  body.attackToBody(objectHit(HitKind::Melee, glm::vec2(0.1f, 0), glm::vec2(0, 1), 80));
  auto made = pieces();
  ASSERT_EQ(made.size(), 2u);
  for (SceneObject* p : made) {
    auto* mb = p->getComponent<MeleeAttackBody>();
    ASSERT_NE(mb, nullptr);
    EXPECT_FLOAT_EQ(mb->breakImpulse, 70);
    EXPECT_EQ(mb->breakSound, "metal_hit");
    EXPECT_FLOAT_EQ(mb->destroyThreshold, 0.3f);
    auto* rb = p->getComponent<Rigidbody2D>();
    EXPECT_FLOAT_EQ(rb->linearDrag, 1);
    EXPECT_FLOAT_EQ(rb->angularDrag, 1);
    EXPECT_FLOAT_EQ(rb->gravityScale, 1);
    auto attacks = p->getComponents<MeleeAttack>();
    if (GetParam().expectedClass.empty()) {
      EXPECT_TRUE(attacks.empty());
      continue;
    }
    // Searching by the base class finds every kind of attack, so a size of 1 also rules out a
    // second one beside the expected class.
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0]->classInfo().name, GetParam().expectedClass);
    EXPECT_EQ(attacks[0]->damage, GetParam().damage);
    EXPECT_FLOAT_EQ(attacks[0]->impulseDamage, GetParam().impulseDamage);
  }
}

// The rows expect the 41 and 9 set in the test, except the chainsaw's: its pieces get a Sword that
// takes over the damage, but has an impulseDamage of 100 instead of the 9 given to the saw.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MeleePieces,
    ::testing::Values(
        MeleeCase{"sword", [](SceneObject& o) -> MeleeAttack* { return &o.addComponent<Sword>(); }, "Sword", 41, 9},
        MeleeCase{"stick", [](SceneObject& o) -> MeleeAttack* { return &o.addComponent<StableWood>(); }, "StableWood",
                  41, 9},
        MeleeCase{"plain", [](SceneObject& o) -> MeleeAttack* { return &o.addComponent<MeleeAttack>(); }, "MeleeAttack",
                  41, 9},
        MeleeCase{"chainsaw_cuts_like_a_sword",
                  [](SceneObject& o) -> MeleeAttack* { return &o.addComponent<ChainSaw>(); }, "Sword", 41, 100},
        MeleeCase{"axe", [](SceneObject& o) -> MeleeAttack* { return &o.addComponent<Axe>(); }, "Axe", 41, 9},
        MeleeCase{"unlisted_kind", [](SceneObject& o) -> MeleeAttack* { return &o.addComponent<Shaver>(); }, "", 0, 0},
        MeleeCase{"no_attack", [](SceneObject&) -> MeleeAttack* { return nullptr; }, "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyFixture, MeleePiecesUnderTheirThresholdVanish) {
  // 0.75 x 0.25 units cut at x = -0.1: 0.275 wide (0.37 across) goes, 0.475 wide (0.54) stays.
  auto& body = breakable<MeleeAttackBody>(48, 16);
  // The sizes below are chosen around 0.5, with one piece on each side of it, so the default has
  // to hold for the test to mean anything.
  ASSERT_FLOAT_EQ(body.destroyThreshold, 0.5f);
  body.attackToBody(objectHit(HitKind::Melee, glm::vec2(-0.1f, 0), glm::vec2(0, 1), 500));
  auto made = pieces();
  ASSERT_EQ(made.size(), 1u);
  // The surviving piece spans x = -0.1 to 0.375, so its centre is near 0.14. The one that vanished
  // would have had its centre at a negative x.
  EXPECT_GT(made[0]->transform().position().x, 0);
}

}  // namespace
}  // namespace bb::game

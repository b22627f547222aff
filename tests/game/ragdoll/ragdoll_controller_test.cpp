/*
 * Exercises the ragdoll at three levels: the balancing of one lone segment, the controller of a
 * whole spawned character, and the data of four character templates. The balance tests build their
 * own engine and advance it in steps of a sixtieth of a second, so frame counts stand for time.
 * The later tests take their engine, characters and counters from the shared fixture and mostly
 * inspect the state right after a spawn or a call.
 */
#include "engine/audio/audio_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/particle_emitter.h"
#include "game/body/body_texture_handle.h"
#include "game/body/clothing_attach_controller.h"
#include "game/interaction/grab_components.h"
#include "game/ragdoll/balance.h"
#include "tests/game/body/body_part_fixture.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <ostream>
#include <set>

namespace bb::game {
namespace {

using testing::CharacterFixture;

// ---------------------------------------------------------------- balance

struct Turn {
  // All three are degrees. The expected turn lies above -180 and up to and including 180.
  float current, target, expected;
};

TEST(BalanceTurn, IsTheSignedShortestWay) {
  // Whole revolutions drop out: 720 to 10 is -710, and adding 720 gives 10. 0 to 181 becomes 181 -
  // 360 = -179. An exact half turn is ambiguous, and both 180 and -180 must resolve to +180.
  const Turn cases[] = {{0, 30, 30},   {30, 0, -30},   {170, -170, 20}, {-170, 170, -20}, {0, 180, 180}, {0, -180, 180},
                        {720, 10, 10}, {-350, 0, -10}, {90, 90, 0},     {359, 1, 2},      {0, 181, -179}};
  for (const Turn& t : cases)
    EXPECT_NEAR(Balance::shortestTurn(t.current, t.target), t.expected, 1e-3) << t.current << " -> " << t.target;
}

// One segment with no gravity and no angular drag, so a change in its spin comes from the balance
// or from the test itself.
struct BalanceTest : ::testing::Test {
  Engine engine;
  Rigidbody2D* rb = nullptr;
  Balance* balance = nullptr;
  BalanceTest() {
    engine.system<PhysicsWorld>().setGravity({0, 0});
    SceneObject& o = engine.createObject("Segment");
    // Inactive while it is assembled, so the segment becomes active only once its collider size
    // and balance force are set.
    o.setActive(false);
    rb = &o.addComponent<Rigidbody2D>();
    rb->angularDrag = 0;
    o.addComponent<BoxCollider2D>().size = {0.2f, 0.5f};
    balance = &o.addComponent<Balance>();
    balance->balanceForce = 10;
    o.setActive(true);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(1.0f / 60);
  }
};

TEST_F(BalanceTest, TurnsTheSegmentUprightTheShortWay) {
  rb->setRotation(170);
  balance->targetRotation = -170;  // 20 degrees away through 180, not 340 through 0
  float maxAway = 0;
  // Watched on every frame because the end angle alone can't tell the two ways apart: the long way
  // would also finish at the target, but would pass through a point 180 degrees from it.
  for (int i = 0; i < 90; ++i) {
    frames(1);
    maxAway = std::max(maxAway, std::fabs(Balance::shortestTurn(rb->rotation(), -170)));
  }
  // Starts at 20, which leaves half a degree for overshoot or solver error.
  EXPECT_LE(maxAway, 20.5f);
  // Compares the remaining turn, not the raw angle, since the same pose may be reported as 190 or
  // as -170.
  EXPECT_NEAR(Balance::shortestTurn(rb->rotation(), -170), 0, 0.5f);
}

TEST_F(BalanceTest, StoppedItLeavesTheSegmentToThePhysics) {
  // The first frame puts the full force in place, so the stop below has something to switch off.
  frames(1);
  balance->stopBalance();
  rb->setAngularVelocity(90);
  frames(30);
  EXPECT_NEAR(rb->angularVelocity(), 90, 1) << "nothing holds or slows its spin";
}

TEST_F(BalanceTest, PlayRampsFromZeroToFullOverItsTime) {
  frames(1);
  EXPECT_FLOAT_EQ(balance->currentBalanceForce, 10);
  balance->stopBalance();
  EXPECT_EQ(balance->currentBalanceForce, 0);
  balance->playBalance();
  // 90 frames are 1.5 seconds and give half of the force of 10, which fits a linear ramp of 3
  // seconds.
  frames(90);
  EXPECT_NEAR(balance->currentBalanceForce, 5, 0.1f);
  EXPECT_TRUE(balance->waitingForPlayBalance);
  // Makes 181 frames in all, one more than the 180 of the ramp, so rounding in the summed frame
  // times can't leave it just short of its end.
  frames(91);
  EXPECT_FLOAT_EQ(balance->currentBalanceForce, 10);
  EXPECT_FALSE(balance->waitingForPlayBalance);
  // Stopping in the middle of a ramp cancels it.
  balance->playBalance();
  // Half a second into the ramp. Were it still running after the stop, the 60 frames that follow
  // would bring the force to about 5.
  frames(30);
  balance->stopBalance();
  frames(60);
  EXPECT_EQ(balance->currentBalanceForce, 0);
}

// The first frame normally raises the current force to the full one, so a stop made earlier must
// survive it. The full force is still remembered in lastBalanceForce.
TEST(BalanceStart, StoppedBeforeItsFirstFrameItStaysStopped) {
  Engine engine;
  SceneObject& o = engine.createObject("Segment");
  o.addComponent<Rigidbody2D>();
  auto& b = o.addComponent<Balance>();
  b.balanceForce = 10;
  b.stopBalance();
  engine.runFrame(1.0f / 60);
  EXPECT_EQ(b.currentBalanceForce, 0);
  EXPECT_FLOAT_EQ(b.lastBalanceForce, 10);
}

// ---------------------------------------------------------------- the controller

struct ControllerTest : CharacterFixture {};

TEST_F(ControllerTest, ItsOwnCollidersNeverCollideAndEachSegmentRecordsThoseAfterIt) {
  RagdollController& man = spawn("man");
  std::vector<Collider*> all = man.getColliders();
  ASSERT_EQ(all.size(), 12u);
  PhysicsWorld& world = engine.system<PhysicsWorld>();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Both orders of a pair are asked, so ignoring must be symmetric.
    for (std::size_t j = 0; j < all.size(); ++j)
      if (i != j) {
        EXPECT_TRUE(world.isCollisionIgnored(*all[i], *all[j]));
      }
    BodyPart* p = all[i]->getComponent<BodyPart>();
    ASSERT_NE(p, nullptr);
    // Each pair is recorded once, by the earlier segment: the first holds 11 colliders, the last
    // none, 66 in all. The size is asserted first because it keeps the index i + 1 + k below
    // within the list.
    ASSERT_EQ(p->ignoreCollision.size(), all.size() - 1 - i) << p->name();
    for (std::size_t k = 0; k < p->ignoreCollision.size(); ++k) EXPECT_EQ(p->ignoreCollision[k].get(), all[i + 1 + k]);
  }
  // A second character collides with the first.
  RagdollController& other = spawn("man", {0.1f, 0});
  // Spawned only 0.1 away; the ignored pairs belong to one character, not to a kind of segment.
  EXPECT_FALSE(world.isCollisionIgnored(*all[0], *other.getColliders()[0]));
}

TEST_F(ControllerTest, LimbsAreValidWhileEveryJointOfThemIsThere) {
  RagdollController& man = spawn("man");
  EXPECT_TRUE(man.leftHandValid() && man.rightHandValid() && man.leftLegValid() && man.rightLegValid());
  // No frame runs before the check, so validity must change with the call itself and not wait for
  // the joint to go.
  part(man, "LeftLowerLeg").destroyHingeJoint();
  EXPECT_FALSE(man.leftLegValid()) << "already, before the joint is removed";
  EXPECT_TRUE(man.rightLegValid());
  man.leftLegs.clear();
  EXPECT_TRUE(man.leftLegValid()) << "no joints to lose";
}

TEST_F(ControllerTest, DeathStopsEveryBalanceForGoodAndJoinsAndLeavesTheList) {
  RagdollController& man = spawn("man");
  EXPECT_EQ(hud->liveCharacters(), 1);
  man.die();
  EXPECT_FALSE(man.isAlive);
  EXPECT_EQ(hud->liveCharacters(), 0);
  std::vector<Balance*> balances = man.object().getComponentsInChildren<Balance>();
  // Two fewer than the 12 segments, so code that walks the body parts can't assume that each has a
  // Balance.
  EXPECT_EQ(balances.size(), 10u);
  // Recovery after death must neither restore a force nor start a ramp.
  man.recoverBalance();
  for (Balance* b : balances) {
    EXPECT_EQ(b->currentBalanceForce, 0);
    EXPECT_FALSE(b->waitingForPlayBalance);
  }
  // Dying again is not swallowed: the death count rises a second time.
  man.die();
  EXPECT_EQ(deaths, 2);
}

// ---------------------------------------------------------------- the four characters

struct Character {
  const char* name;
  BodyMaterial material;
  const char* hitClip;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Character. Without it a failing case would be printed as raw bytes.
void PrintTo(const Character& c, std::ostream* os) { *os << c.name; }

class Characters : public CharacterFixture, public ::testing::WithParamInterface<Character> {};

TEST_P(Characters, AreSetUpAsBodyPartsThatBleedBalanceAndDress) {
  const Character& want = GetParam();
  RagdollController& c = spawn(want.name);
  EXPECT_EQ(c.getComponent<IgnoreChildCollision>(), nullptr);
  std::vector<BodyPart*> parts = c.object().getComponentsInChildren<BodyPart>();
  ASSERT_EQ(parts.size(), 12u);
  const std::set<std::string> vital{"Head", "UpperTorso", "MiddleTorso", "LowerTorso"};
  for (BodyPart* p : parts) {
    SCOPED_TRACE(p->name());
    EXPECT_EQ(p->material, want.material);
    // The head and the three torso segments must be vital, and the limbs must not be.
    EXPECT_EQ(p->requireForAlive, vital.count(p->name()) == 1);
    EXPECT_GT(p->hurtHealth, 0);
    EXPECT_GT(p->cutHealth, 0);
    EXPECT_EQ(p->hitClip, want.hitClip);
    // The name must also resolve to a loaded clip, since a misspelt one could match the table and
    // still play nothing.
    EXPECT_NE(engine.system<AudioSystem>().clip(p->hitClip), nullptr);
    EXPECT_EQ(p->bloodPool.get(), c.getComponent<BloodEffectPooling>());
    ASSERT_TRUE(p->localDrippingParticle);
    EXPECT_FALSE(p->localDrippingParticle->activeSelf());
    EXPECT_NE(p->localDrippingParticle->getComponent<ParticleEmitter>(), nullptr);
    ASSERT_TRUE(p->textureHandle);
    EXPECT_GE(p->textureHandle->cutColors.size(), 2u);
    EXPECT_FALSE(p->textureHandle->fireColors.empty());
    EXPECT_FALSE(p->textureHandle->acidColors.empty());
    EXPECT_EQ(p->controller.get(), &c);
    // Neighbours know each other.
    EXPECT_FALSE(p->connectedBodies.empty());
    for (auto& n : p->connectedBodies) {
      ASSERT_TRUE(n);
      bool back = false;
      // The links must be mutual: a part listed as a neighbour has to list this one too.
      for (auto& m : n->connectedBodies) back |= m.get() == p;
      EXPECT_TRUE(back) << n->name();
    }
    // Every segment but the hips hangs from its neighbour by a limited hinge.
    if (auto* j = p->getComponent<HingeJoint2D>()) {
      EXPECT_TRUE(j->useLimits);
      // Together with the next two checks this puts zero within the limits; one of them may be
      // zero, but not both.
      EXPECT_LT(j->lowerAngle, j->upperAngle);
      EXPECT_LE(j->lowerAngle, 0);
      EXPECT_GE(j->upperAngle, 0);
      ASSERT_TRUE(j->connectedBody);
      EXPECT_NE(j->connectedBody->getComponent<BodyPart>(), nullptr);
    } else {
      // Only the lower body may lack a hinge, as the root from which the others hang.
      EXPECT_EQ(p, c.lowerBody.get());
    }
  }
  // The pool's bursts are made and waiting.
  EXPECT_EQ(c.getComponent<BloodEffectPooling>()->bloodPool.size(), 10u);
  EXPECT_EQ(c.ragdollHead.get(), &part(c, "Head"));
  EXPECT_EQ(c.head->getComponent<BodyPart>(), &part(c, "Head"));
  EXPECT_TRUE(c.firstHandGrabTransform && c.secondHandGrabTransform);
  EXPECT_EQ(c.upperRightHand.get(), part(c, "RightUpperArm").getComponent<Balance>());
  // Every clothing item has this character's set (its index picks the set drawn for it), each
  // sprite the size of the segment it covers.
  const std::pair<SpritePtr ClothSpriteData::*, const char*> segmentOf[] = {
      {&ClothSpriteData::head, "Head"},
      {&ClothSpriteData::upperBody, "UpperTorso"},
      {&ClothSpriteData::middleBody, "MiddleTorso"},
      {&ClothSpriteData::lowerBody, "LowerTorso"},
      {&ClothSpriteData::upperArm, "LeftUpperArm"},
      {&ClothSpriteData::lowerArm, "LeftLowerArm"},
      {&ClothSpriteData::upperLeg, "LeftUpperLeg"},
      {&ClothSpriteData::lowerLeg, "LeftLowerLeg"}};
  // Arms and legs have one sprite field for both sides, so the table measures them against the
  // left segments.
  for (const char* item : {"casual_clothes", "work_uniform", "armour"}) {
    const SceneObject* proto = engine.prototype(TemplateRef{std::string("templates/clothing/") + item + ".json"});
    ASSERT_NE(proto, nullptr) << item;
    const auto* cloth = proto->getComponent<ClothingAttachController>();
    ASSERT_NE(cloth, nullptr);
    // Checked before the cast below, which would turn a negative index into a huge one.
    ASSERT_GE(c.characterIndex, 0);
    ASSERT_GT(cloth->spriteSets.size(), static_cast<std::size_t>(c.characterIndex));
    const ClothSpriteData& set = cloth->spriteSets[static_cast<std::size_t>(c.characterIndex)];
    int sprites = 0;
    for (auto& [field, segment] : segmentOf) {
      const SpritePtr& s = set.*field;
      // An item needn't cover every segment, so an empty field is skipped; the count afterwards
      // rejects a set with no sprites at all.
      if (!s) continue;
      ++sprites;
      const Sprite& body = *part(c, segment).getComponent<SpriteRenderer>()->sprite;
      EXPECT_EQ(s->rect.w, body.rect.w) << s->name;
      EXPECT_EQ(s->rect.h, body.rect.h) << s->name;
      // Both slashes matter: "man/" alone would also be found in "/woman/", so the man could pass
      // while wearing her set.
      EXPECT_NE(s->name.find(std::string("/") + want.name + "/"), std::string::npos) << s->name;
    }
    EXPECT_GT(sprites, 0) << item;
  }
}

// The name becomes the suffix of each test, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(All, Characters,
                         ::testing::Values(Character{"man", BodyMaterial::Human, "body_hit"},
                                           Character{"woman", BodyMaterial::Human, "body_hit"},
                                           Character{"robot", BodyMaterial::Steel, "metal_hit"},
                                           Character{"golem", BodyMaterial::Rubble, "brick_crumble"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bb::game

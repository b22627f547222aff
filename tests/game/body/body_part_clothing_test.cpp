// Clothing items dressing characters through their segments.
#include "engine/assets/template_library.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/clothing_attach_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "tests/game/body/body_part_fixture.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>

#include <map>
#include <set>

namespace bb::game {
namespace {

using testing::CharacterFixture;

// Dresses characters by handing an item's trigger a made-up collision with a segment, so most
// tests need no physics contact. A segment counts as dressed when its sprite is no longer the one
// noted in the before map, so each character has to be remembered before anything touches it.
// Other tests compare pixels, to show that cloth covers the body only where it is opaque. The last
// test leaves the dressing to real falling and contact in the sandbox.
struct ClothingTest : CharacterFixture {
  RagdollController* man = nullptr;
  std::map<std::string, const Sprite*> before;  // each segment's sprite before dressing

  ClothingTest() {
    man = &spawn("man");
    remember(*man);
  }
  // The key joins character and segment names, so a man's head and a golem's head keep separate
  // entries.
  void remember(RagdollController& c) {
    for (BodyPart* p : c.object().getComponentsInChildren<BodyPart>())
      before[c.name() + "/" + p->name()] = p->getComponent<SpriteRenderer>()->sprite.get();
  }
  // Compares sprite pointers, not pictures. For a character that was not remembered, the map
  // lookup yields null and every segment with a sprite would read as dressed.
  bool dressed(RagdollController& c, const std::string& segment) {
    return part(c, segment).getComponent<SpriteRenderer>()->sprite.get() != before[c.name() + "/" + segment];
  }
  ClothingAttachController& item(const std::string& name, glm::vec2 at = {0, 3}) {
    SceneObject* o = engine.instantiate(TemplateRef{"templates/clothing/" + name + ".json"}, at, 0);
    if (!o) throw std::runtime_error("no clothing " + name);
    return *o->getComponent<ClothingAttachController>();
  }
  // The item's collider touches the segment.
  static void touch(ClothingAttachController& cloth, BodyPart& segment) {
    auto* trigger = cloth.getComponent<ClothesTriggerPart>();
    Collision c;
    // The collision is filled from the item's side: collider and object are the segment's,
    // otherCollider is the item's own. The callback runs at once, so callers can check the result
    // without running a frame.
    c.collider = segment.getComponent<Collider>();
    c.object = &segment.object();
    c.otherCollider = cloth.getComponent<Collider>();
    trigger->onCollisionEnter(c);
  }
};

const char* const kAll[] = {"Head",         "UpperTorso",   "MiddleTorso",   "LowerTorso",
                            "LeftUpperArm", "LeftLowerArm", "RightUpperArm", "RightLowerArm",
                            "LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"};

TEST_F(ClothingTest, AnOutfitDressesTheSegmentsItCoversAndLeaves) {
  ClothingAttachController& shirt = item("casual_clothes");
  // A Ref turns false once its object is gone, where the plain reference to the item would dangle.
  Ref<SceneObject> shirtObj(&shirt.object());
  touch(shirt, part(*man, "LeftLowerLeg"));  // any unhurt segment will do
  EXPECT_TRUE(man->clothApplied);
  // A t-shirt and jeans: the feet, forearms and head show.
  std::set<std::string> covered{"UpperTorso",   "MiddleTorso",   "LeftUpperArm", "RightUpperArm", "LowerTorso",
                                "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg"};
  // The comparison works both ways: a covered segment must change its sprite, and a bare one must
  // keep it.
  for (const char* s : kAll) EXPECT_EQ(dressed(*man, s), covered.count(s) == 1) << s;
  frames(1);
  EXPECT_FALSE(shirtObj) << "the item is used up";
}

TEST_F(ClothingTest, TheDressedPictureIsTheBodyWithTheClothesOverIt) {
  BodyPart& torso = part(*man, "RightUpperArm");  // a short sleeve: cloth and skin
  const Sprite& body = *torso.getComponent<SpriteRenderer>()->sprite;
  SpritePtr cloth = Sprites::get(engine, "art/clothing.json#shirt/man/arm_upper");
  ASSERT_NE(cloth, nullptr);
  // Equal sizes let the loops below use one x and y for both the cloth and the body picture.
  ASSERT_EQ(cloth->rect.w, body.rect.w);
  ASSERT_EQ(cloth->rect.h, body.rect.h);
  // The body's pixels are copied before dressing, so the comparison does not depend on what
  // dressing does to the texture.
  std::vector<Color32> bodyPx;
  for (int y = 0; y < body.rect.h; ++y)
    for (int x = 0; x < body.rect.w; ++x) bodyPx.push_back(body.texture->getPixel(body.rect.x + x, body.rect.y + y));
  touch(item("casual_clothes"), torso);
  const Sprite& now = *torso.getComponent<SpriteRenderer>()->sprite;
  ASSERT_EQ(now.rect.w, body.rect.w);
  // With the same size, pivot and scale, the new picture sits on the segment exactly where the old
  // one did.
  EXPECT_EQ(now.pivot, body.pivot);
  EXPECT_EQ(now.pixelsPerUnit, body.pixelsPerUnit);
  int clothes = 0, skin = 0;
  for (int y = 0; y < body.rect.h; ++y)
    for (int x = 0; x < body.rect.w; ++x) {
      Color32 c = cloth->texture->getPixel(cloth->rect.x + x, cloth->rect.y + y);
      Color32 got = now.texture->getPixel(now.rect.x + x, now.rect.y + y);
      // The copy is stored row by row: in a picture 10 wide, x 3 and y 2 would be entry 23.
      Color32 was = bodyPx[static_cast<size_t>(y) * body.rect.w + x];
      // Only fully opaque and fully clear cloth pixels have a plain expected colour. Partly clear
      // ones along the edges are left out.
      if (c.a == 255) {
        EXPECT_EQ(got, c) << x << "," << y;
        ++clothes;
      } else if (c.a == 0) {
        EXPECT_EQ(got, was) << x << "," << y;
        // Clear background around the arm matches too but is not counted, so the skin total stands
        // for visible arm.
        skin += was.a != 0;
      }
    }
  // Both totals are needed: without them, an empty cloth picture or one that hid the whole arm
  // could pass.
  EXPECT_GT(clothes, 50);
  EXPECT_GT(skin, 50) << "the arm shows below the sleeve";
}

TEST_F(ClothingTest, OnlyUnhurtSegmentsAreDressed) {
  BodyPart& arm = part(*man, "LeftUpperArm");
  // The damage comes as a neighbour's loss, which brings the arm to the hurt state without a
  // weapon's blow.
  state(arm).takeDamageToBodyPart(neighbourLoss(100, arm.transform().position2()));
  ASSERT_TRUE(in<BodyPartHurtState>(arm));
  ClothingAttachController& shirt = item("casual_clothes");
  touch(shirt, arm);
  EXPECT_FALSE(man->clothApplied) << "touching a hurt segment does nothing";
  EXPECT_FALSE(shirt.object().isDestroying());
  // The refused touch must leave the item usable, so the same shirt now dresses him from an unhurt
  // segment.
  touch(shirt, part(*man, "Head"));
  EXPECT_TRUE(man->clothApplied);
  // The hurt arm is skipped on its own; its unhurt twin on the right is still dressed.
  EXPECT_FALSE(dressed(*man, "LeftUpperArm"));
  EXPECT_TRUE(dressed(*man, "RightUpperArm"));
  EXPECT_TRUE(dressed(*man, "UpperTorso"));
}

TEST_F(ClothingTest, ADressedCharacterTakesNoSecondItem) {
  touch(item("casual_clothes"), part(*man, "LowerTorso"));
  EXPECT_TRUE(dressed(*man, "LowerTorso")) << "the hips hang from no joint but are dressed";
  EXPECT_TRUE(dressed(*man, "RightLowerLeg"));
  ClothingAttachController& helmet = item("armour");
  touch(helmet, part(*man, "Head"));
  // The first outfit left the head bare, so the refusal goes by the whole character being dressed
  // and not by whether this segment is free.
  EXPECT_FALSE(dressed(*man, "Head"));
  EXPECT_FALSE(helmet.used);
  frames(1);
  EXPECT_FALSE(helmet.object().isDestroying()) << "it stays in the scene";
}

TEST_F(ClothingTest, EachCharacterWearsItsOwnSet) {
  RagdollController& golem = spawn("golem", {4, 0});
  // The constructor remembered only the man, so the golem's own sprites have to be noted before
  // the armour touches it.
  remember(golem);
  BodyPart& head = part(golem, "Head");
  touch(item("armour"), head);
  ASSERT_TRUE(dressed(golem, "Head"));
  SpritePtr cloth = Sprites::get(engine, "art/clothing.json#armour/golem/head");
  const Sprite& now = *head.getComponent<SpriteRenderer>()->sprite;
  int same = 0, opaque = 0;
  for (int y = 0; y < cloth->rect.h; ++y)
    for (int x = 0; x < cloth->rect.w; ++x) {
      Color32 c = cloth->texture->getPixel(cloth->rect.x + x, cloth->rect.y + y);
      // Pixels that are not fully opaque may show the body beneath, so they cannot be expected to
      // equal the cloth.
      if (c.a != 255) continue;
      ++opaque;
      same += now.texture->getPixel(now.rect.x + x, now.rect.y + y) == c;
    }
  EXPECT_GT(opaque, 50);
  EXPECT_EQ(same, opaque);
  // The man stands in the same scene but was not touched, so the item must leave him alone.
  EXPECT_FALSE(man->clothApplied);
}

TEST_F(ClothingTest, AHeadPieceHangsFromTheHeadAndTheRightThighCanBeMirrored) {
  // The hat is registered from text under a path of its own, which headAttach then names like any
  // other template.
  engine.system<TemplateLibrary>().loadFromText(R"({
    "name": "Hat",
    "components": [ { "type": "Rigidbody2D", "mass": 0.2 }, { "type": "HingeJoint2D" } ]
  })",
                                                "test/hat.json");
  ClothingAttachController& pants = item("casual_clothes");
  pants.headAttach.path = "test/hat.json";
  pants.flipUpperLeg = true;
  // Casual clothes leave the head bare, so this test gives the first sprite set a head piece.
  pants.spriteSets[0].head = Sprites::get(engine, "art/clothing.json#helmet/man/head");
  touch(pants, part(*man, "Head"));
  SceneObject* hat = part(*man, "Head").object().find("Hat");
  ASSERT_NE(hat, nullptr);
  EXPECT_NEAR(hat->transform().localPosition().y, -0.35f, 1e-5);
  // The joint must be tied to the head's body, or the hat would not be held to the head as it
  // moves.
  EXPECT_EQ(hat->getComponent<HingeJoint2D>()->connectedBody.get(), part(*man, "Head").getComponent<Rigidbody2D>());
  EXPECT_TRUE(part(*man, "RightUpperLeg").getComponent<SpriteRenderer>()->flipX);
  EXPECT_FALSE(part(*man, "LeftUpperLeg").getComponent<SpriteRenderer>()->flipX);
}

TEST_F(ClothingTest, AClothingSetForACharacterWithoutOneDressesNothing) {
  ClothingAttachController& shirt = item("casual_clothes");
  // The shirt has no sprite set for this index, so the touch must neither mark the man as dressed
  // nor use up the item.
  man->characterIndex = 9;
  touch(shirt, part(*man, "Head"));
  EXPECT_FALSE(man->clothApplied);
  for (const char* s : kAll) EXPECT_FALSE(dressed(*man, s)) << s;
  EXPECT_FALSE(shirt.used) << "kept for someone it fits";
}

}  // namespace
}  // namespace bb::game

namespace bb::game {
namespace {

// In the real sandbox: a second outfit dropped on a dressed man falls past him, lies on the floor
// and can be picked up without taking him along.
struct LooseOutfit : testing::SandboxFixture {};

TEST_F(LooseOutfit, ASecondOutfitFallsPastADressedManAndIsPickedUpAlone) {
  loadSandbox(0);
  // Choosing the item that is already selected deselects it, so the later press picks up the
  // outfit and does not use a tool.
  ItemBarController::instance(engine)->setCurrentSelectedItem(
      ItemBarController::instance(engine)->selectedItem);  // hands free
  SceneObject* o = engine.instantiate(TemplateRef{"templates/characters/man.json"}, {0, 1.2f}, 0);
  ASSERT_NE(o, nullptr);
  RagdollController* man = o->getComponentInChildren<RagdollController>();
  ASSERT_NE(man, nullptr);
  frames(90);  // he stands
  BodyPart* head = nullptr;
  for (BodyPart* p : o->getComponentsInChildren<BodyPart>())
    if (p->name() == "Head") head = p;
  ASSERT_NE(head, nullptr);
  // Taken once while he stands undressed; both outfits are dropped from this same point, so only
  // his being dressed differs between the two falls.
  const glm::vec2 above = head->transform().position2() + glm::vec2(0, 0.8f);
  engine.instantiate(TemplateRef{"templates/clothing/casual_clothes.json"}, above, 0);
  frames(90);
  // The first outfit has to have dressed him by falling on him, or the second drop would prove
  // nothing.
  ASSERT_TRUE(man->clothApplied);
  SceneObject* second = engine.instantiate(TemplateRef{"templates/clothing/work_uniform.json"}, above, 0);
  // If he wrongly put on the second outfit the item would be used up, and this Ref would turn
  // false.
  Ref<SceneObject> item(second);
  frames(180);
  ASSERT_TRUE(item) << "it stays in the scene";
  EXPECT_LT(second->transform().position().y, 0.5f) << "it lies on the floor, not on his head";
  EXPECT_FALSE(second->getComponent<ClothingAttachController>()->used);
  // Picked up and lifted: he stays where he is.
  Rigidbody2D* hips = man->lowerBody ? man->lowerBody->getComponent<Rigidbody2D>() : nullptr;
  ASSERT_NE(hips, nullptr);
  // The hips stand for the whole man: if the outfit dragged him along, they would move with it.
  const glm::vec2 hipsBefore = hips->position();
  glm::vec2 finger = second->transform().position2();
  down(screenOf(finger));
  // The finger is held still for some frames first, so the outfit is in hand before the lift
  // begins.
  frames(18);
  // Forty steps of -0.04 and 0.05 carry the finger 1.6 to the left and 2 up, enough to bring an
  // outfit from the floor past the 1.2 checked below.
  for (int i = 0; i < 40; ++i) {
    finger += glm::vec2(-0.04f, 0.05f);
    move(screenOf(finger));
  }
  EXPECT_GT(second->transform().position().y, 1.2f) << "the outfit came up with the finger";
  // The small allowance leaves room for him to sway without counting that as being pulled.
  EXPECT_LT(glm::length(hips->position() - hipsBefore), 0.3f) << "and the man did not";
  up(screenOf(finger));
}

}  // namespace
}  // namespace bb::game

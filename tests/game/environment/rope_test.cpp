// The rope tool in the real sandbox scene, driven by touches, and the rope kinds on real bodies.
#include "game/environment/rope.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/platform/run_report.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/ui_text.h"
#include "game/app/rope_tool.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/environment/loop_index.h"
#include "game/environment/rope_bridge.h"
#include "game/environment/rope_controller.h"
#include "game/interaction/camera_drag.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/toast_message.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace bb::game {
namespace {

TEST(LoopIndexTest, WrapsIndicesAroundAListBothWays) {
  struct Case {
    int count, index, wrapped;
  };
  const Case cases[] = {{4, 5, 1}, {4, -1, 3}, {4, -4, 0}, {4, -5, 3}, {4, -8, 0},
                        {4, 3, 3}, {4, 8, 0},  {1, -3, 0}, {0, 7, 7},  {0, -2, -2}};
  for (const Case& c : cases) EXPECT_EQ(loopId(c.count, c.index), c.wrapped) << c.count << " " << c.index;
  std::array<char, 4> list{'a', 'b', 'c', 'd'};
  EXPECT_EQ(loop(list, 5), 'b');
  EXPECT_EQ(loop(list, -1), 'd');
}

// A weight hung on a chain's end body hangs 0.6 below that body's origin, wherever it started.
TEST(RopeWeightTest, HangsItsDistanceBelowTheEndBodysOrigin) {
  Engine engine;
  SceneObject& end = engine.createObject("end");
  end.transform().setPosition(glm::vec2(1, 3));
  end.addComponent<Rigidbody2D>().constraints = RigidbodyConstraints::FreezeAll;
  end.addComponent<CircleCollider2D>().radius = 0.1f;
  SceneObject& weight = engine.createObject("weight");
  weight.transform().setPosition(glm::vec2(1.5f, 1));
  auto& weightBody = weight.addComponent<Rigidbody2D>();
  weight.addComponent<BoxCollider2D>();
  engine.runFrame(0.02f);
  weight.addComponent<Weight>().connectRopeEnd(*end.getComponent<Rigidbody2D>());
  for (int i = 0; i < 200; ++i) engine.runFrame(0.02f);
  EXPECT_NEAR(weightBody.position().x, 1, 0.02f);
  EXPECT_NEAR(weightBody.position().y, 3 - 0.6f, 0.02f);
}

class RopeTest : public testing::SandboxFixture {
 protected:
  RopeTest() { loadSandbox(0); }

  RopeController& ropes() { return *RopeController::instance(engine); }

  SceneObject& crateAt(glm::vec2 p) {
    SceneObject* o = engine.instantiate(TemplateRef{"templates/items/wood_crate.json"}, p, 0);
    EXPECT_NE(o, nullptr);
    return *o;
  }
  static Rigidbody2D& body(SceneObject& o) { return *o.getComponent<Rigidbody2D>(); }

  // A rope of the kind's template tied directly, as the tool ties it.
  Rope& tie(RopeType kind, Rigidbody2D& start, glm::vec2 startPoint, Rigidbody2D& end, glm::vec2 endPoint,
            SceneObject* pin = nullptr) {
    SceneObject* o = engine.instantiate(ropes().ropeTemplate(kind), startPoint, 0);
    EXPECT_NE(o, nullptr);
    Rope& r = *o->getComponent<Rope>();
    r.setupRope(start, startPoint, end, endPoint, pin);
    return r;
  }
  SceneObject& pinAt(glm::vec2 p) { return *engine.instantiate(ropes().pinPrefab, p, 0); }

  // Chooses a kind as its button on the rope panel does.
  void choose(RopeType kind) {
    for (RopeSelector* s : engine.findObjectsOfType<RopeSelector>())
      if (s->rope == kind) s->buttonClicked();
    if (!ropes().isShowing) {
      ropes().showPanel();
      frames(1);
      for (RopeSelector* s : engine.findObjectsOfType<RopeSelector>())
        if (s->rope == kind) s->buttonClicked();
    }
    ASSERT_EQ(ropes().currentSelectedRope, kind);
  }

  // A press held well past a tap, dragged in steps from a to b (world points), and lifted there;
  // `hold` frames before it moves let the hand take what it pressed on.
  void drag(glm::vec2 a, glm::vec2 b, int steps = 15, int hold = 0) {
    down(screenOf(a));
    frames(hold);
    for (int i = 1; i <= steps; ++i) move(screenOf(a + (b - a) * (static_cast<float>(i) / steps)));
    up(screenOf(b));
  }

  std::vector<Rope*> liveRopes() {
    std::vector<Rope*> out;
    for (Rope* r : engine.findObjectsOfType<Rope>())
      if (!r->object().isDestroying()) out.push_back(r);
    return out;
  }
  std::vector<SceneObject*> pins() { return rootsNamed("Pin"); }
  static float length(Rope& r) { return r.currentLength(); }
  std::string toastText() {
    ToastMessage* t = ToastMessage::existing(engine);
    return t && t->toastMessage ? t->toastMessage->text : "";
  }
};

// Each kind under a crate hanging from a pin 1.1 above its top: the wire and the rod hold it at
// that length, the spring and the bandage stretch under its weight (the spring far more). Pushed
// towards the pin, the wire folds up and the rod holds its length; the spring keeps its rest
// length, so it pushes back, while the pull-only bandage rests wherever its ends now are.
TEST_F(RopeTest, EachKindHoldsACrateAsItsJointDoes) {
  enum class Closer { FoldsUp, HoldsItsLength, KeepsItsRest, RestFollows };
  struct Case {
    RopeType kind;
    float minStretch, maxStretch;
    Closer closer;
  };
  const Case cases[] = {{RopeType::Wire, -0.03f, 0.03f, Closer::FoldsUp},
                        {RopeType::Steel, -0.03f, 0.03f, Closer::HoldsItsLength},
                        {RopeType::Spring, 0.15f, 0.6f, Closer::KeepsItsRest},
                        {RopeType::Bandage, 0.01f, 0.12f, Closer::RestFollows}};
  float x = -6;
  for (const Case& c : cases) {
    SCOPED_TRACE(ropeTypeName(c.kind));
    SceneObject& crate = crateAt({x, 1.5f});
    SceneObject& pin = pinAt({x, 3.0f});
    Rope& rope = tie(c.kind, body(crate), {x, 1.9f}, body(pin), {x, 3.0f}, &pin);
    EXPECT_EQ(rope.kind, c.kind);
    frames(240);
    ASSERT_TRUE(rope.link() && rope.link()->holds());
    const float stretch = length(rope) - 1.1f;
    EXPECT_GE(stretch, c.minStretch);
    EXPECT_LE(stretch, c.maxStretch);
    EXPECT_NEAR(body(crate).position().x, x, 0.05f);

    body(crate).setVelocity({0, 4});
    frames(6);
    switch (c.closer) {
      case Closer::FoldsUp:
        EXPECT_LT(length(rope), 1.1f - 0.15f);
        break;
      case Closer::HoldsItsLength:
        EXPECT_NEAR(length(rope), 1.1f, 0.03f);
        break;
      case Closer::KeepsItsRest:
        EXPECT_NEAR(dynamic_cast<SpringJoint2D&>(*rope.link()->currentJoint).distance, 1.1f, 1e-4);
        break;
      case Closer::RestFollows:
        EXPECT_LT(dynamic_cast<SpringJoint2D&>(*rope.link()->currentJoint).distance, 1.1f - 0.02f);
        EXPECT_NEAR(dynamic_cast<SpringJoint2D&>(*rope.link()->currentJoint).distance, length(rope), 0.05f);
        break;
    }
    x += 4;
  }
}

// Pulled below its break force a rope holds; above it, it snaps and its pin goes with it.
TEST_F(RopeTest, ARopeSnapsPastItsBreakForceAndTakesItsPin) {
  struct Case {
    RopeType kind;
    float share;  // of the kind's break force
    bool snaps;
  };
  // (The soft spring would have to stretch across the room before it pulled that hard.)
  const Case cases[] = {{RopeType::Steel, 0.5f, false},   {RopeType::Steel, 1.6f, true},
                        {RopeType::Wire, 0.5f, false},    {RopeType::Wire, 1.6f, true},
                        {RopeType::Bandage, 0.5f, false}, {RopeType::Bandage, 1.6f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ropeTypeName(c.kind)) + (c.snaps ? " pulled hard" : " pulled gently"));
    SceneObject& crate = crateAt({2, 2});
    body(crate).gravityScale = 0;
    SceneObject& pin = pinAt({3, 2});
    Ref<SceneObject> pinRef(&pin);
    Rope& rope = tie(c.kind, body(crate), {2.4f, 2}, body(pin), {3, 2}, &pin);
    Ref<SceneObject> ropeRef(&rope.object());
    Ref<Rigidbody2D> crateBody(&body(crate));  // a crate flung at the wall may break
    const float pull = rope.breakForce * c.share;
    for (int i = 0; i < 90; ++i) {
      if (crateBody) crateBody->addForce({-pull, 0});
      frames(1);
    }
    EXPECT_EQ(static_cast<bool>(ropeRef), !c.snaps);
    EXPECT_EQ(static_cast<bool>(pinRef), !c.snaps);
    if (ropeRef) engine.destroy(*ropeRef);
    if (crateBody) engine.destroy(crateBody->object());
    frames(2);
  }
}

// A drag from one crate to another ties them at the points touched with the chosen kind, draws
// the rope between those points, grabs nothing meanwhile, switches the tool off and shows in the
// run report.
TEST_F(RopeTest, ADragFromBodyToBodyTiesThemAtThePointsTouched) {
  SceneObject& a = crateAt({-2, 0.5f});
  SceneObject& b = crateAt({2, 0.5f});
  frames(30);
  choose(RopeType::Wire);
  down(screenOf({-2, 0.6f}));
  for (int i = 1; i <= 15; ++i) move(screenOf({-2 + 0.27f * static_cast<float>(i), 0.6f}));
  EXPECT_FALSE(InteractorController::instance(engine)->holdingObject) << "the rope tool grabs nothing";
  LineRenderer* preview = ropes().previewR.get();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->enabled());
  up(screenOf({2, 0.7f}));
  frames(2);

  std::vector<Rope*> all = liveRopes();
  ASSERT_EQ(all.size(), 1u);
  Rope& rope = *all[0];
  EXPECT_EQ(rope.kind, RopeType::Wire);
  EXPECT_TRUE(pins().empty());
  auto* joint = dynamic_cast<DistanceJoint2D*>(rope.link()->currentJoint.get());
  ASSERT_NE(joint, nullptr);
  EXPECT_TRUE(joint->maxDistanceOnly);
  EXPECT_EQ(&joint->object(), &a);
  EXPECT_EQ(joint->connectedBody.get(), &body(b));
  EXPECT_NEAR(glm::distance(joint->anchorWorld(), glm::vec2(-2, 0.6f)), 0, 0.05f);
  EXPECT_NEAR(glm::distance(joint->connectedAnchorWorld(), glm::vec2(2, 0.7f)), 0, 0.05f);
  EXPECT_NEAR(joint->distance, 4.0f, 0.05f);

  RopeBridge& drawn = *rope.getComponent<RopeBridge>();
  LineRenderer& line = *rope.getComponent<LineRenderer>();
  ASSERT_EQ(line.points.size(), 10u);
  EXPECT_NEAR(glm::distance(line.points.front(), joint->anchorWorld()), 0, 1e-3);
  // The last relaxation pass moves the end point a little after pinning it there.
  EXPECT_NEAR(glm::distance(line.points.back(), joint->connectedAnchorWorld()), 0, 0.1f);
  EXPECT_EQ(drawn.startPoint.get(), rope.link());

  EXPECT_EQ(ropes().currentSelectedRope, RopeType::None) << "the tool is off after each rope";
  EXPECT_FALSE(preview->enabled());
  for (RopeSelector* s : engine.findObjectsOfType<RopeSelector>()) EXPECT_FALSE(s->isSelectedLook());

  RunReport& report = engine.system<RunReport>();
  addRopeReportSection(engine);
  const RunReport::Json listed = report.build()["ropes"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["kind"], "wire");
  EXPECT_EQ(listed[0]["start"]["item"], "Wood Crate");
  EXPECT_EQ(listed[0]["end"]["body"], "Wood Crate");
  EXPECT_EQ(listed[0]["pinned"], false);
  EXPECT_NEAR(listed[0]["length"].get<double>(), 4.0, 0.1);

  // With the tool off, the same drag takes the crate in the hand and ties nothing.
  down(screenOf({-2, 0.5f}));
  frames(20);
  EXPECT_EQ(InteractorController::instance(engine)->holdingObject.get(), &body(a));
  up(screenOf({-2, 0.5f}));
  EXPECT_EQ(liveRopes().size(), 1u);
}

// Gestures with a kind chosen that tie nothing: a tap (which also switches the tool off), a
// release on the body pressed (a toast), and a press far from any body (ignored, the tool stays).
TEST_F(RopeTest, GesturesThatTieNothing) {
  struct Case {
    const char* name;
    std::function<void()> gesture;
    std::string toast;
    RopeType after;
  };
  const Case cases[] = {
      {"a tap on the crate",
       [this] {
         tapWorld({0, 0.5f});
       },
       "", RopeType::None},
      {"a release on the crate pressed",
       [this] {
         drag({-0.3f, 0.5f}, {0.3f, 0.7f});
       },
       RopeController::kInvalidLocation, RopeType::None},
      {"a press on empty space",
       [this] {
         drag({-4, 3}, {0, 0.5f});
       },
       "", RopeType::Steel},
  };
  crateAt({0, 0.5f});
  frames(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (ToastMessage* t = ToastMessage::existing(engine); t && t->toastMessage) t->toastMessage->text.clear();
    choose(RopeType::Steel);
    c.gesture();
    frames(2);
    EXPECT_TRUE(liveRopes().empty());
    EXPECT_TRUE(pins().empty());
    EXPECT_EQ(toastText(), c.toast);
    EXPECT_EQ(ropes().currentSelectedRope, c.after);
    ropes().clearRope();
  }
}

// A drag from a crate to empty space ties it to a pin there; the hand moves the pin and the crate
// with it; erasing the pin takes the rope.
TEST_F(RopeTest, APinInEmptySpaceHoldsTheBodyMovesItAndTakesTheRopeWhenErased) {
  SceneObject& crate = crateAt({0, 0.5f});
  frames(30);
  choose(RopeType::Steel);
  drag({0, 0.9f}, {0, 2.0f});
  frames(2);
  ASSERT_EQ(pins().size(), 1u);
  SceneObject& pin = *pins()[0];
  ASSERT_EQ(liveRopes().size(), 1u);
  Rope& rope = *liveRopes()[0];
  EXPECT_EQ(rope.connectedPin.get(), &pin);
  EXPECT_EQ(rope.link()->currentJoint->connectedBody.get(), pin.getComponent<Rigidbody2D>());
  EXPECT_NEAR(pin.transform().position2().y, 2.0f, 0.05f);

  Ref<SceneObject> pinRef(&pin);
  drag({0, 2.0f}, {0, 3.5f}, 40, 20);
  frames(90);
  ASSERT_TRUE(pinRef) << "a steady lift does not snap the rod";
  EXPECT_NEAR(pin.transform().position2().y, 3.5f, 0.15f);
  EXPECT_NEAR(body(crate).position().y, 3.5f - 1.1f - 0.4f, 0.2f) << "the crate hangs from the moved pin";

  Ref<SceneObject> ropeRef(&rope.object());
  ItemBarController::instance(engine)->eraseChange();
  tapWorld(pin.transform().position2());
  frames(2);
  EXPECT_TRUE(pins().empty());
  EXPECT_FALSE(ropeRef);
  EXPECT_TRUE(crate.getComponents<RopeConnectJoint>().empty());
  EXPECT_TRUE(crate.getComponents<DistanceJoint2D>().empty());
}

// Within the pick radius the nearest body is taken; the radius grows as the camera zooms out.
TEST_F(RopeTest, ThePickRadiusFollowsTheZoom) {
  SceneObject& crate = crateAt({0, 0.5f});
  frames(30);
  const glm::vec2 beside{0.5f + 0.6f, 0.5f};  // 0.6 right of the crate's side
  EXPECT_EQ(ropes().pickBody(screenOf(beside)).body, nullptr) << "zoomed in the radius is 0.25";
  CameraDrag* cam = engine.findObjectOfType<CameraDrag>();
  ASSERT_NE(cam, nullptr);
  Camera::main(engine)->orthographicSize = cam->maxZoom;
  ASSERT_NEAR(cam->currentZoom(), 1, 1e-4);
  RopePick pick = ropes().pickBody(screenOf(beside));
  EXPECT_EQ(pick.body, &body(crate));
  EXPECT_NEAR(pick.point.x, 0.5f, 1e-3) << "the point on the crate nearest the finger";
}

// On a map the view pans over, a rope drawn from just beside a body drags the rope's end, not the
// view, so it can reach away from where it started.
TEST_F(RopeTest, DrawingARopeFromBesideABodyDoesNotPanTheView) {
  loadSandbox(1);
  crateAt({0, 0.5f});
  frames(30);
  Transform& view = Camera::main(engine)->transform();
  const glm::vec2 before = view.position2();
  choose(RopeType::Wire);
  drag({0.6f, 0.5f}, {3, 2.5f}, 30);
  frames(2);
  EXPECT_NEAR(glm::distance(view.position2(), before), 0, 1e-3);
  ASSERT_EQ(liveRopes().size(), 1u);
  ASSERT_EQ(pins().size(), 1u);
  EXPECT_NEAR(glm::distance(pins()[0]->transform().position2(), glm::vec2(3, 2.5f)), 0, 0.05f);
}

// A rope goes as soon as anything it holds goes: either body, the pin, or its own object; the
// link and the joint on the first body go with it.
TEST_F(RopeTest, ARopeGoesWithAnyOfItsPartsWithinAPhysicsStep) {
  enum class Gone { StartBody, EndBody, Pin, RopeObject };
  for (Gone gone : {Gone::StartBody, Gone::EndBody, Gone::Pin, Gone::RopeObject}) {
    SCOPED_TRACE(static_cast<int>(gone));
    SceneObject& a = crateAt({-2, 0.5f});
    SceneObject& b = crateAt({2, 0.5f});
    SceneObject& pin = pinAt({-2, 3});
    Rope& toB = tie(RopeType::Wire, body(a), {-2, 0.8f}, body(b), {2, 0.8f});
    Rope& toPin = tie(RopeType::Spring, body(a), {-2, 0.9f}, body(pin), {-2, 3}, &pin);
    frames(3);
    Ref<SceneObject> toBRef(&toB.object()), toPinRef(&toPin.object()), pinRef(&pin), aRef(&a), bRef(&b);
    switch (gone) {
      case Gone::StartBody:
        engine.destroy(a);
        break;
      case Gone::EndBody:
        engine.destroy(b);
        break;
      case Gone::Pin:
        engine.destroy(pin);
        break;
      case Gone::RopeObject:
        engine.destroy(toPin.object());
        break;
    }
    engine.runFrame(engine.time().fixedDeltaTime);
    engine.runFrame(engine.time().fixedDeltaTime);
    const bool toBGoes = gone == Gone::StartBody || gone == Gone::EndBody;
    const bool toPinGoes = gone != Gone::EndBody;
    EXPECT_EQ(static_cast<bool>(toBRef), !toBGoes);
    EXPECT_EQ(static_cast<bool>(toPinRef), !toPinGoes);
    EXPECT_EQ(static_cast<bool>(pinRef), !toPinGoes);
    if (aRef) {
      const std::size_t left = static_cast<std::size_t>(!toBGoes) + static_cast<std::size_t>(!toPinGoes);
      EXPECT_EQ(a.getComponents<RopeConnectJoint>().size(), left);
      EXPECT_EQ(a.getComponents<Joint>().size(), left);
    }
    for (SceneObject* o : {toBRef.get(), toPinRef.get(), pinRef.get(), aRef.get(), bRef.get()})
      if (o) engine.destroy(*o);
    frames(2);
  }
}

// A rope tied to a limb keeps holding it when the limb is cut off; when the limb is destroyed,
// the rope and its pin go at the next physics step, whichever end the limb was.
TEST_F(RopeTest, ARopeHoldsACutLimbAndGoesWithADestroyedOne) {
  for (bool limbIsStart : {true, false}) {
    SCOPED_TRACE(limbIsStart ? "the rope starts on the limb" : "the rope ends on the limb");
    testing::SandboxFixture::choose("Man");
    tapWorld({0, 2.2f});
    frames(60);
    std::vector<SceneObject*> men = rootsNamed("Man");
    ASSERT_EQ(men.size(), 1u);
    BodyPart* arm = nullptr;
    for (BodyPart* p : men[0]->getComponentsInChildren<BodyPart>())
      if (p->object().name() == "RightLowerArm") arm = p;
    ASSERT_NE(arm, nullptr);
    Rigidbody2D& armBody = *arm->getComponent<Rigidbody2D>();
    const glm::vec2 at = armBody.position();
    const glm::vec2 above = at + glm::vec2(0.3f, 1.2f);
    SceneObject& pin = pinAt(above);
    Ref<SceneObject> pinRef(&pin);
    Rope& rope = limbIsStart ? tie(RopeType::Wire, armBody, at, body(pin), above, &pin)
                             : tie(RopeType::Wire, body(pin), above, armBody, at);
    Ref<SceneObject> ropeRef(&rope.object());
    const float tied = glm::distance(at, above);

    Hit laser;
    laser.kind = HitKind::Laser;
    laser.point = at;
    arm->currentState->takeDamageToBodyPart(laser);
    frames(120);
    ASSERT_EQ(arm->getComponent<HingeJoint2D>(), nullptr) << "the limb is cut off";
    ASSERT_TRUE(ropeRef) << "a cut limb still hangs on its rope";
    EXPECT_LE(length(*rope.object().getComponent<Rope>()), tied + 0.05f);
    EXPECT_GT(armBody.position().y, 0.5f) << "held up off the floor";

    arm->destroyBodyPart();
    engine.runFrame(engine.time().fixedDeltaTime);
    engine.runFrame(engine.time().fixedDeltaTime);
    EXPECT_FALSE(ropeRef);
    if (limbIsStart) {
      EXPECT_FALSE(pinRef) << "the rope's end pin goes with it";
    }
    if (pinRef) engine.destroy(*pinRef);
    engine.destroy(*men[0]);
    frames(2);
  }
}

// A hundred ropes among ten crates are all drawn and reported; a crate that goes takes exactly the
// ropes that held it.
TEST_F(RopeTest, AHundredRopesAreDrawnAndACrateTakesOnlyItsOwn) {
  std::vector<SceneObject*> crates;
  for (int i = 0; i < 10; ++i) crates.push_back(&crateAt({-7 + 1.5f * static_cast<float>(i), 0.5f}));
  frames(30);
  int ofFirst = 0;
  for (int n = 0; n < 100; ++n) {
    const int i = n % 10, j = loopId(10, i + 1 + n / 10 % 9);
    SceneObject& from = *crates[static_cast<std::size_t>(i)];
    SceneObject& to = *crates[static_cast<std::size_t>(j)];
    const RopeType kind = static_cast<RopeType>(1 + n % 4);
    tie(kind, body(from), from.transform().position2(), body(to), to.transform().position2());
    ofFirst += (i == 0 || j == 0);
  }
  frames(30);
  ASSERT_EQ(liveRopes().size(), 100u);
  for (Rope* r : liveRopes()) EXPECT_EQ(r->getComponent<LineRenderer>()->points.size(), 10u);
  addRopeReportSection(engine);
  EXPECT_EQ(engine.system<RunReport>().build()["ropes"].size(), 100u);
  engine.destroy(*crates[0]);
  engine.runFrame(engine.time().fixedDeltaTime);
  engine.runFrame(engine.time().fixedDeltaTime);
  EXPECT_EQ(liveRopes().size(), static_cast<std::size_t>(100 - ofFirst));
}

}  // namespace
}  // namespace bb::game

// A man and a robot standing in the room, cut, shot and struck: the frame is drawn headless and
// written as a PNG (to the test run's folder, or $BONEBOX_SHOTS to keep it) for a look. The man shows
// stamped cuts and red blood in the air; the robot shows scraped steel and sparks, and no blood. The
// checks read the frame's pixels.
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/body_texture_handle.h"
#include "game/interaction/item_bar_controller.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/weapons/bullet.h"
#include "game/weapons/melee_attack.h"
#include "tests/game/sandbox_fixture.h"
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <cstdlib>

namespace bb::game {
namespace {

struct Screenshot : testing::SandboxFixture {
  OffscreenTarget target;
  std::filesystem::path shots;

  Screenshot() {
    shots = ::bb::test::shotsDir("ragdoll");
    Renderer& r = engine.system<Renderer>();
    if (!target.open(1280, 720) || !target.attachTo(r)) ADD_FAILURE() << target.error();
    r.setKeepLastFrame(true);
  }
  RagdollController* spawnAt(const std::string& who, float x) {
    choose(who);
    tapWorld({x, 3});
    for (RagdollController* r : engine.findObjectsOfType<RagdollController>())
      if (std::fabs(r->object().find("LowerTorso")->transform().position().x - x) < 0.2f) return r;
    return nullptr;
  }
  static BodyPart& part(RagdollController& c, const char* name) {
    return *c.object().find(name)->getComponent<BodyPart>();
  }
  // A blow of the source at a point of the segment, from the side the normal points to.
  void strike(TakeDamageBehavior& source, BodyPart& p, glm::vec2 offset, glm::vec2 normal) {
    Collision c;
    c.collider = p.getComponent<Collider>();
    c.object = &p.object();
    glm::vec2 at = p.transform().transformPoint(offset);
    c.contacts.push_back({at, normal, 300, 0, c.collider, nullptr});
    Hit blow = source.hit(HitKind::Melee);
    blow.point = at;
    blow.direction = normal;
    blow.contact = &c;
    p.takeHit(blow);
  }
  void shoot(TakeDamageBehavior& gun, BodyPart& p, glm::vec2 offset, glm::vec2 heading) {
    glm::vec2 at = p.transform().transformPoint(offset);
    Hit shot = gun.hit(HitKind::Bullet);
    shot.point = at;
    shot.direction = heading;
    p.takeHit(shot);
  }
  template <class T>
  T& weapon(int damage) {
    T& t = engine.createObject(std::string(T::kClassName)).addComponent<T>();
    t.damage = damage;
    return t;
  }
};

bool bloodRed(Color32 c) { return c.r > 110 && c.r > 2 * c.g && c.r > 2 * c.b; }
// The sparks of a blow on steel, from white-hot through yellow to orange.
bool sparkYellow(Color32 c) { return c.r > 200 && c.g > 70 && c.b < 120 && c.r > c.g + 20; }

TEST_F(Screenshot, WoundsAndBloodOnAStandingManAndSparksOnARobot) {
  loadSandbox(0);
  RagdollController* man = spawnAt("Man", -0.9f);
  RagdollController* robot = spawnAt("Robot", 0.9f);
  ASSERT_TRUE(man && robot);
  ItemBarController::instance(engine)->setCurrentSelectedItem(ItemBarController::instance(engine)->selectedItem);
  frames(120);
  // Close in on the two of them.
  Camera* cam = Camera::main(engine);
  cam->orthographicSize = 1.3f;
  cam->transform().setPosition(glm::vec3(0, 0.95f, cam->transform().position().z));

  // The frame before the blows, to tell the sparks from the art's own yellows.
  frames(1);
  PixelImage frame = engine.system<Renderer>().readPixels();
  // Pixels of the last frame read that pass the test, in a box of the world.
  auto countIn = [&](glm::vec2 worldMin, glm::vec2 worldMax, bool (*test)(Color32)) {
    glm::vec2 a = cam->worldToScreenPoint(worldMin), b = cam->worldToScreenPoint(worldMax);
    int n = 0;
    for (int y = std::max(0, static_cast<int>(a.y)); y < std::min(frame.height, static_cast<int>(b.y)); ++y)
      for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(frame.width, static_cast<int>(b.x)); ++x)
        n += test(frame.at(x, y));
    return n;
  };
  auto sparksIn = [&](glm::vec2 worldMin, glm::vec2 worldMax) { return countIn(worldMin, worldMax, sparkYellow); };
  auto redIn = [&](glm::vec2 worldMin, glm::vec2 worldMax) { return countIn(worldMin, worldMax, bloodRed); };
  const glm::vec2 aroundRobot[2] = {{0.3f, 0.9f}, {1.6f, 2.2f}}, aroundMan[2] = {{-2.2f, 0}, {-0.3f, 2.2f}};
  const int robotYellowBefore = sparksIn(aroundRobot[0], aroundRobot[1]);
  const int manYellowBefore = sparksIn(aroundMan[0], aroundMan[1]);

  auto& knife = weapon<Sword>(15);
  auto& pistol = weapon<Bullet>(12);
  strike(knife, part(*man, "UpperTorso"), {0.05f, 0.12f}, {-1, 0.2f});
  strike(knife, part(*man, "UpperTorso"), {-0.06f, 0.2f}, {-1, -0.3f});
  strike(knife, part(*man, "RightUpperArm"), {0.0f, -0.15f}, {-1, 0});
  strike(knife, part(*man, "RightLowerLeg"), {0.04f, -0.2f}, {-1, 0.5f});
  shoot(pistol, part(*man, "Head"), {0.07f, 0.22f}, {1, 0});
  shoot(pistol, part(*man, "MiddleTorso"), {0.02f, 0.08f}, {1, -0.2f});
  strike(knife, part(*robot, "UpperTorso"), {-0.08f, 0.1f}, {1, 0.2f});
  strike(knife, part(*robot, "Head"), {-0.1f, 0.2f}, {1, 0});
  frames(5);  // mid-splash

  const std::string path = (shots / "ragdoll_wounds.png").string();
  std::string error;
  ASSERT_TRUE(engine.system<Renderer>().savePng(path, &error)) << error;
  std::printf("  wrote %s\n", path.c_str());

  // The cuts are in the man's own pictures.
  int cuts = 0;
  for (BodyPart* p : man->object().getComponentsInChildren<BodyPart>()) {
    const auto& cols = p->textureHandle->cutColors;
    Color32 outer = painting::toPixel(cols[1]);
    for (Color32 c : p->getComponent<SpriteRenderer>()->sprite->texture->pixels()) cuts += c == outer;
  }
  EXPECT_GT(cuts, 6 * 12);
  // Blood shows around the man and not around the robot; sparks around the robot and not the man.
  frame = engine.system<Renderer>().readPixels();
  EXPECT_GT(redIn({-2.2f, 0}, {-0.3f, 2}), 150);
  EXPECT_LT(redIn({0.45f, 0}, {1.6f, 2}), 20);
  int sparkBursts = 0;
  for (SceneObject* r : engine.roots()) sparkBursts += r->name() == "Metal Hit";
  EXPECT_EQ(sparkBursts, 2) << "one for each blow on the robot, none for the man";
  EXPECT_GT(sparksIn(aroundRobot[0], aroundRobot[1]), robotYellowBefore + 40) << "sparks in the air around the robot";
  EXPECT_LT(sparksIn(aroundMan[0], aroundMan[1]), manYellowBefore + 5);
  EXPECT_TRUE(man->isAlive && robot->isAlive);

  // Half a second on the blood has fallen and the wounds drip.
  frames(30);
  const std::string later = (shots / "ragdoll_wounds_later.png").string();
  ASSERT_TRUE(engine.system<Renderer>().savePng(later, &error)) << error;
  std::printf("  wrote %s\n", later.c_str());
  frame = engine.system<Renderer>().readPixels();
  EXPECT_GT(redIn({-2.2f, -0.1f}, {-0.3f, 0.5f}), 20) << "blood on and near the floor";
}

}  // namespace
}  // namespace bb::game

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bb {
namespace {

class Hud : public ServiceOf<Hud> {
  BB_COMPONENT(Hud)
 public:
  int initializations = 0;
  int creations = 0;
  bool initializedBeforeCreate = false;
  void onCreate() override {
    ++creations;
    initializedBeforeCreate = initializations == 1;
  }

 protected:
  void onInitialize() override { ++initializations; }
};

class Speaker : public ServiceOf<Speaker, ServiceLifetime::Run> {
  BB_COMPONENT(Speaker)
 public:
  int creations = 0;
  void onCreate() override { ++creations; }
};

// Looks its HUD up as soon as it is created, as a button woken before the HUD would.
class HudReader : public Component {
  BB_COMPONENT(HudReader)
 public:
  Hud* seen = nullptr;
  int initializationsSeen = -1;
  void onCreate() override {
    seen = engine().service<Hud>();
    if (seen) initializationsSeen = seen->initializations;
  }
};

TEST(ServiceRegistryTest, EachEngineFindsOnlyItsOwnServices) {
  auto first = std::make_unique<Engine>();
  Hud& firstHud = first->createObject("hud").addComponent<Hud>();
  EXPECT_EQ(first->service<Hud>(), &firstHud);
  {
    Engine second;
    EXPECT_EQ(second.service<Hud>(), nullptr);  // the first engine's HUD is not visible here
    EXPECT_FALSE(second.hasService<Hud>());
    Hud& secondHud = second.createObject("hud").addComponent<Hud>();
    EXPECT_EQ(second.service<Hud>(), &secondHud);
    EXPECT_EQ(first->service<Hud>(), &firstHud);
  }
  EXPECT_EQ(first->service<Hud>(), &firstHud);  // the second engine's end took nothing of the first's
  first.reset();

  Engine third;  // made after the first is gone: starts empty
  EXPECT_EQ(third.services().size(), 0u);
  EXPECT_EQ(third.service<Hud>(), nullptr);
  Hud& thirdHud = third.createObject("hud").addComponent<Hud>();
  EXPECT_EQ(third.service<Hud>(), &thirdHud);
  EXPECT_EQ(thirdHud.initializations, 1);
}

// A lookup made before the service's own creation finds it in the scene and initialises it
// once; the service's creation later does not initialise it again.
TEST(ServiceRegistryTest, AnEarlyLookupFindsTheServiceAndInitialisesItOnce) {
  struct Case {
    const char* name;
    bool throughCopy;  // woken by a copy of a prototype instead of an activated subtree
  };
  for (const Case& c : {Case{"activated subtree", false}, Case{"copied prototype", true}}) {
    SCOPED_TRACE(c.name);
    Engine engine;
    SceneObject* root = nullptr;
    if (c.throughCopy) {
      SceneObject& proto = engine.createPrototype("canvas");
      engine.createPrototype("button", &proto).addComponent<HudReader>();
      engine.createPrototype("hud", &proto).addComponent<Hud>();
      root = &engine.instantiate(proto);
    } else {
      root = &engine.createObject("canvas");
      root->setActive(false);
      engine.createObject("button", root).addComponent<HudReader>();
      engine.createObject("hud", root).addComponent<Hud>();
      EXPECT_EQ(engine.service<Hud>(), nullptr);  // an inactive HUD is not found
      root->setActive(true);
    }
    auto* reader = root->find("button")->getComponent<HudReader>();
    auto* hud = root->find("hud")->getComponent<Hud>();
    EXPECT_EQ(reader->seen, hud);
    EXPECT_EQ(reader->initializationsSeen, 1);
    EXPECT_EQ(hud->creations, 1);
    EXPECT_EQ(hud->initializations, 1);
    EXPECT_EQ(engine.service<Hud>(), hud);
    engine.runFrame(0.02f);
    EXPECT_EQ(hud->initializations, 1);
  }
}

TEST(ServiceRegistryTest, ServiceIsInitialisedBeforeItsOwnCreation) {
  Engine engine;
  Hud& hud = engine.createObject("hud").addComponent<Hud>();
  EXPECT_TRUE(hud.initializedBeforeCreate);
  EXPECT_TRUE(hud.initialized());
  EXPECT_TRUE(engine.hasService<Hud>());
}

TEST(ServiceRegistryTest, ASecondSceneServiceIsRefusedWithAWarning) {
  Engine engine;
  log::Capture logged;
  Hud& first = engine.createObject("hud").addComponent<Hud>();
  Hud& second = engine.createObject("other hud").addComponent<Hud>();
  EXPECT_EQ(engine.service<Hud>(), &first);
  EXPECT_EQ(logged.count("a second Hud on 'other hud' is refused"), 1);
  EXPECT_EQ(second.creations, 1);  // it stays in the scene, unfiled
  EXPECT_EQ(second.initializations, 0);

  engine.destroy(first.object());
  engine.runFrame(0.02f);
  EXPECT_EQ(engine.service<Hud>(), &second);  // found by search once the first is gone
  EXPECT_EQ(second.initializations, 1);
}

TEST(ServiceRegistryTest, ASecondCopyOfARunServiceRemovesItselfQuietly) {
  Engine engine;
  // Each load of the scene brings a speaker; the first one stays for the run.
  engine.registerScene(0, "", [](Engine& e) { e.createObject("speaker").addComponent<Speaker>(); });
  engine.loadScene(0);
  Speaker* kept = engine.service<Speaker>();
  ASSERT_NE(kept, nullptr);
  Ref<Speaker> keptRef(kept);
  log::Capture logged;
  engine.loadScene(0);
  engine.runFrame(0.02f);
  EXPECT_TRUE(keptRef);
  EXPECT_EQ(engine.service<Speaker>(), kept);
  EXPECT_EQ(kept->creations, 1);
  EXPECT_EQ(engine.findObjectsOfType<Speaker>().size(), 1u);
  EXPECT_EQ(engine.find("speaker"), &kept->object());
  EXPECT_TRUE(logged.lines().empty());
}

TEST(ServiceRegistryTest, ADestroyedServiceLeavesTheRegistry) {
  struct Case {
    const char* name;
    bool wholeObject;
  };
  for (const Case& c : {Case{"object destroyed", true}, Case{"component destroyed", false}}) {
    SCOPED_TRACE(c.name);
    Engine engine;
    SceneObject& o = engine.createObject("hud");
    Hud& hud = o.addComponent<Hud>();
    ASSERT_TRUE(engine.hasService<Hud>());
    if (c.wholeObject)
      engine.destroy(o);
    else
      engine.destroy(hud);
    engine.runFrame(0.02f);
    EXPECT_FALSE(engine.hasService<Hud>());
    EXPECT_EQ(engine.service<Hud>(), nullptr);
    EXPECT_EQ(engine.services().size(), 0u);

    Hud& next = engine.createObject("new hud").addComponent<Hud>();
    EXPECT_EQ(engine.service<Hud>(), &next);
    EXPECT_EQ(next.initializations, 1);
  }
}

}  // namespace
}  // namespace bb

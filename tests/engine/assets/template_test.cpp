/*
 * Writes small JSON templates and scenes to a temporary folder, loads them through TemplateLibrary
 * and checks the objects the engine makes from them. The component classes declared here supply
 * fields of many types, and their declared names are the keys the JSON uses. A loaded template is
 * a prototype that engine.instantiate copies, and references between objects are written as paths,
 * then pointed at the matching objects in each copy. The rest covers variants built on a base,
 * error messages, printing an object back to JSON and loading scenes.
 */
#include "engine/assets/template_library.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bb {
namespace {

// Not a component but a plain value held in a list, so its reference checks that paths are
// resolved and remapped inside list elements as well.
struct Part {
  std::string label;
  float weight = 1;
  Ref<SceneObject> attached;
  static void declare(FieldList<Part>& f) {
    f.field("label", &Part::label).field("weight", &Part::weight).field("attached", &Part::attached);
  }
};

// Holds one field of each kind the tests need. Ref<SceneObject> and Ref<Limb> are both written as
// an object path in JSON; the second also needs a matching component on that object.
class Limb : public Component {
  BB_COMPONENT(Limb)
 public:
  float health = 100;
  int kind = 0;
  bool vital = false;
  std::string title;
  glm::vec2 anchor{0, 0};
  Color tint;
  Ref<SceneObject> neighbour;
  Ref<Limb> parentLimb;
  std::vector<Part> parts;
  TemplateRef drop;
  static void declare(Fields& f) {
    f.field("health", &Limb::health)
        .field("kind", &Limb::kind)
        .field("vital", &Limb::vital)
        .field("title", &Limb::title)
        .field("anchor", &Limb::anchor)
        .field("tint", &Limb::tint)
        .field("neighbour", &Limb::neighbour)
        .field("parentLimb", &Limb::parentLimb)
        .field("parts", &Limb::parts)
        .field("drop", &Limb::drop);
  }
};

// A derived class inherits its base's declared fields.
class Head : public Limb {
  BB_COMPONENT(Head)
 public:
  float brain = 1;
  static void declare(Fields& f) {
    // The base's fields have to be added by this call; without it keys such as "vital" and
    // "parentLimb" would be unknown on a Head.
    Limb::declare(f);
    f.field("brain", &Head::brain);
  }
};

// Shared by all tests in the process, so a test that counts must set it to 0 first.
int gCreated = 0;
class CountsCreation : public Component {
  BB_COMPONENT(CountsCreation)
 public:
  void onCreate() override { ++gCreated; }
};

// Members are built in the order written, so dir needs tempDir_ above it and lib needs engine
// above it. The constructor makes the templates folder because write opens a file but does not
// create folders.
struct TemplateTest : ::testing::Test {
  test::TempDir tempDir_{"templates"};
  std::filesystem::path dir = tempDir_.path();
  Engine engine;
  TemplateLibrary& lib = engine.system<TemplateLibrary>();

  TemplateTest() {
    ClassRegistry::global().add<Limb>().add<Head>().add<CountsCreation>();
    std::filesystem::create_directories(dir / "templates");
    lib.setRoot(dir.string());
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

// Paths start at the root of the template, not at the object holding the component: "." inside the
// child Head means Body, and "Head" in Body's component means that child. The leading comment line
// also checks that template files may contain comments.
constexpr const char* kBody = R"({
  // a small character
  "name": "Body", "position": [1, 2], "rotation": 15, "scale": [2, 2],
  "components": [ { "type": "Limb", "health": 80, "tint": "#ff000080", "title": "torso",
                    "neighbour": "Head", "drop": "templates/coin.json",
                    "parts": [ { "label": "skin", "weight": 2, "attached": "Head" } ] } ],
  "children": [
    { "name": "Head", "layer": 3, "components": [ { "type": "Head", "vital": true, "parentLimb": ".", "brain": 7 },
                                                   { "type": "CountsCreation" } ] }
  ]
})";

TEST_F(TemplateTest, LoadsFieldsTransformsAndPathsAndCopiesRemapInsideReferences) {
  write("templates/body.json", kBody);
  const SceneObject& proto = lib.load("templates/body.json");
  EXPECT_TRUE(proto.isPrototype());
  gCreated = 0;

  // The position and rotation given here replace the template's [1, 2] and 15, while its scale of
  // 2 is kept.
  SceneObject& a = engine.instantiate(proto, {5, 0}, 30);
  EXPECT_EQ(gCreated, 1);  // copies come to life; the prototype never did
  auto* limb = a.getComponent<Limb>();
  ASSERT_NE(limb, nullptr);
  EXPECT_FLOAT_EQ(limb->health, 80);
  EXPECT_EQ(limb->title, "torso");
  // Alpha 80 in hex is 128, so the float value is 128 / 255, about 0.502.
  EXPECT_NEAR(limb->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(limb->drop.path, "templates/coin.json");
  EXPECT_FLOAT_EQ(a.transform().rotation(), 30);
  EXPECT_FLOAT_EQ(a.transform().position().x, 5);
  EXPECT_FLOAT_EQ(a.transform().localScale().x, 2);

  SceneObject* head = a.find("Head");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->layer(), 3);
  auto* h = head->getComponent<Head>();
  EXPECT_FLOAT_EQ(h->brain, 7);
  EXPECT_TRUE(h->vital);
  // References inside the copied tree point at the copies.
  EXPECT_EQ(limb->neighbour.get(), head);
  EXPECT_EQ(h->parentLimb.get(), limb);
  ASSERT_EQ(limb->parts.size(), 1u);
  EXPECT_EQ(limb->parts[0].attached.get(), head);

  // Copying a live object remaps the same way; a reference outside the tree is kept.
  SceneObject& outside = engine.createObject("outside");
  // Set on the live object, so the next copy must carry over a changed value and not the one in
  // the template.
  limb->neighbour = &outside;
  SceneObject& b = engine.instantiate(a);
  EXPECT_EQ(b.getComponent<Limb>()->neighbour.get(), &outside);
  EXPECT_EQ(b.find("Head")->getComponent<Head>()->parentLimb.get(), b.getComponent<Limb>());
  EXPECT_EQ(gCreated, 2);
}

TEST_F(TemplateTest, VariantsOverrideAddAndRemove) {
  write("templates/body.json", kBody);
  // Components are matched to the base by type and children by name. Head therefore changes the
  // existing child, while Hat matches nothing and is added; its neighbour path again starts at the
  // root.
  write("templates/big.json", R"({
    "base": "templates/body.json", "name": "Big",
    "components": [ { "type": "Limb", "health": 300 } ],
    "children": [ { "name": "Head", "removeComponents": ["CountsCreation"] },
                  { "name": "Hat", "components": [ { "type": "Limb", "title": "hat", "neighbour": "Head" } ] } ]
  })");
  const SceneObject& big = lib.load("templates/big.json");
  SceneObject& o = engine.instantiate(big);
  EXPECT_EQ(o.name(), "Big");
  EXPECT_FLOAT_EQ(o.getComponent<Limb>()->health, 300);
  EXPECT_EQ(o.getComponent<Limb>()->title, "torso");  // kept from the base
  EXPECT_EQ(o.find("Head")->getComponent<CountsCreation>(), nullptr);
  EXPECT_EQ(o.find("Hat")->getComponent<Limb>()->neighbour.get(), o.find("Head"));
  // The base is untouched.
  EXPECT_FLOAT_EQ(lib.load("templates/body.json").getComponent<Limb>()->health, 80);
}

TEST_F(TemplateTest, BadFilesGiveOneErrorNamingFileAndKeyAndLeaveNothing) {
  // The numeric cases sit just past a limit: 4294967296 is 2^32 and would become 0 if cut to 32
  // bits, -2147483649 is one below the smallest 32-bit int, and 1e39 is too big for a float. 1e400
  // does not even fit a double, so the JSON parser reports it, with indexes in brackets instead of
  // dots. The NUL case passes its length, 13 + 1 + 13 = 27, because a plain C string would end at
  // byte 14.
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {R"({"components": [ {"type": "Nope"} ]})", "bad.json: components.0.type: unknown component class \"Nope\""},
      {R"({"components": [ {"type": "Limb", "helth": 1} ]})", "bad.json: components.0.helth: unknown field of Limb"},
      {R"({"components": [ {"type": "Limb", "health": "lots"} ]})", "bad.json: components.0.health: expected a number"},
      {R"({"components": [ {"type": "Limb", "kind": 1.5} ]})", "bad.json: components.0.kind: expected a whole number"},
      {R"({"components": [ {"type": "Limb", "neighbour": "Missing"} ]})",
       "bad.json: components.0.neighbour: no object at path \"Missing\""},
      {R"({"children": [ {"name": "A", "components": [ {"type": "Limb", "parentLimb": "."} ]} ]})",
       "object \".\" has no component of the referenced class"},
      {R"({"position": [1]})", "bad.json: position: expected a list of 2 or 3 numbers"},
      {R"({"colour": 1})", "bad.json: colour: unknown key"},
      {R"({"components": [ {"type": "Limb", "tint": "#12"} ]})", "bad.json: components.0.tint: expected a colour"},
      {R"({"base": "templates/bad.json"})", "the template is its own base"},
      {R"({"base": "templates/none.json"})", "cannot open file"},
      {R"({"name": "x",})", "bad.json: line 1"},
      // Numbers are checked as written, before they are narrowed to the field's type.
      {R"({"components": [ {"type": "Limb", "kind": 4294967296} ]})",
       "bad.json: components.0.kind: expected a number from"},
      {R"({"components": [ {"type": "Limb", "kind": -2147483649} ]})",
       "bad.json: components.0.kind: expected a number from"},
      {R"({"components": [ {"type": "Limb", "health": 1e39} ]})",
       "bad.json: components.0.health: expected a number from"},
      {R"({"components": [ {"type": "Limb", "anchor": [0, -1e300]} ]})",
       "bad.json: components.0.anchor: expected a number"},
      {R"({"components": [ {"type": "Limb", "parts": [ {"weight": 1e40} ]} ]})",
       "bad.json: components.0.parts.0.weight"},
      {R"({"scale": [0, 1]})", "bad.json: scale: expected a size from 0.001 to 1000"},
      {R"({"scale": [1, 1e38]})", "bad.json: scale: expected a size from 0.001 to 1000"},
      {R"({"position": [1e38, 0]})", "bad.json: position: expected a number from -100000 to 100000"},
      {R"({"rotation": 1e39})", "bad.json: rotation: expected a number from"},
      {std::string("{\"name\": \"x\"}\0{\"colour\": 1}", 27), "bad.json: byte 14: not valid JSON: a NUL byte"},
      {R"({"components": [ {"type": "Limb", "health": 1e400} ]})",
       "bad.json: components[0].health: not valid JSON: number overflow parsing '1e400'"},
      {R"({"position": [1, 1e999]})", "bad.json: position[1]: not valid JSON: number overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write("templates/bad.json", c.text);
    // Every case reuses one file name, so the library is emptied to make it read the new text.
    // This comes before the count, which must be the same after the failed load.
    lib.clear();
    std::size_t before = engine.objectCount();
    try {
      lib.load("templates/bad.json");
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(engine.objectCount(), before);
  }
}

TEST_F(TemplateTest, SpawningAMissingTemplateLogsAndReturnsNothing) {
  log::Capture cap;
  // Spawning by reference turns a failed load into a log entry and a null pointer, so game code
  // can carry on; load itself throws.
  EXPECT_EQ(engine.instantiate(TemplateRef{"templates/absent.json"}, {0, 0}, 0), nullptr);
  EXPECT_TRUE(cap.contains("templates/absent.json"));
  EXPECT_THROW(lib.load("../etc/passwd"), AssetError);
}

TEST_F(TemplateTest, InspectPrintsDeclaredFields) {
  write("templates/body.json", kBody);
  SceneObject& o = engine.instantiate(lib.load("templates/body.json"));
  // References are printed as paths from the inspected object, the same form the templates use, so
  // the parent limb comes back as ".".
  json j = inspect(o);
  EXPECT_EQ(j["name"], "Body");
  EXPECT_EQ(j["components"][0]["type"], "Limb");
  EXPECT_EQ(j["components"][0]["neighbour"], "Head");
  EXPECT_EQ(j["children"][0]["components"][0]["parentLimb"], ".");
  EXPECT_FLOAT_EQ(j["children"][0]["components"][0]["brain"].get<float>(), 7);
}

TEST_F(TemplateTest, ScenesLoadFromFilesSynchronouslyAndAsynchronously) {
  write("templates/scene.json", R"({"name": "scene", "children": [ {"name": "A"}, {"name": "B"}, {"name": "C"} ]})");
  // A scene number can stand for a file or, with an empty path, for a function that builds the
  // scene in code.
  engine.registerScene(1, "templates/scene.json");
  engine.registerScene(2, "", [](Engine& e) { e.createObject("built"); });
  SceneObject& keep = engine.createObject("keeper");
  engine.dontDestroyOnLoad(keep);
  engine.createObject("old");
  engine.loadScene(1);
  EXPECT_NE(engine.find("A"), nullptr);
  EXPECT_EQ(engine.find("old"), nullptr);
  EXPECT_NE(engine.find("keeper"), nullptr);

  auto op = engine.loadSceneAsync(2);
  std::vector<float> progress;
  // An asynchronous load advances as frames run. The cap of 20 frames makes a load that never
  // finishes fail at the check below instead of hanging.
  for (int i = 0; i < 20 && !op->done; ++i) {
    engine.runFrame(0.016f);
    progress.push_back(op->progress);
  }
  ASSERT_TRUE(op->done);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(engine.find("A"), nullptr);
  EXPECT_NE(engine.find("built"), nullptr);
  EXPECT_NE(engine.find("keeper"), nullptr);
  EXPECT_EQ(engine.activeScene(), 2);
}

}  // namespace
}  // namespace bb

// Every scenario in tests/scenarios/ played by the real program, headless, with --report, and its
// end state checked in the report: what was spawned is there, where it should be.
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kScenarios = fs::path(BONEBOX_SOURCE_DIR) / "tests" / "scenarios";

std::vector<std::string> scenarioNames() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(kScenarios))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<json> itemsNamed(const json& report, const std::string& item) {
  std::vector<json> out;
  for (const json& o : report["objects"])
    if (o["item"] == item) out.push_back(o);
  return out;
}

// What each scenario must leave behind, and the map it is written for (0 room unless said).
struct Expectation {
  int map = 0;
  std::function<void(const json&)> check;
};

const std::map<std::string, Expectation>& expectations() {
  static const std::map<std::string, Expectation> table = {
      {"spawn_each_category",
       {1,
        [](const json& r) {
          // The default item of each of the nine categories, each where it was dropped.
          EXPECT_EQ(r["counters"]["itemsSpawned"], 9);
          const std::pair<const char*, float> dropped[] = {{"Man", -6.5f}, {"Knife", -5},    {"Pistol", -3.5},
                                                           {"Bomb", -2},   {"Crate", -0.5f}, {"Spiked wall", 1.5f},
                                                           {"Car", 4},     {"Bee", 6},       {"Casual clothes", 7}};
          for (auto [item, x] : dropped) {
            SCOPED_TRACE(item);
            std::vector<json> found = itemsNamed(r, item);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_NEAR(found[0]["position"][0].get<double>(), x, 0.5);
            EXPECT_LT(found[0]["position"][1].get<double>(), 2.2);  // fallen from the spawn point at 2.2
          }
          ASSERT_EQ(r["characters"].size(), 1u);
          EXPECT_EQ(r["characters"][0]["alive"], true);
        }}},
      {"throw_plank",
       {0,
        [](const json& r) {
          // Dropped at x = -2 and hurled right: it (or every piece of it) lies near the right wall.
          EXPECT_EQ(r["counters"]["itemsSpawned"], 1);
          std::vector<json> plank = itemsNamed(r, "Plank");
          ASSERT_FALSE(plank.empty());
          for (const json& p : plank) EXPECT_GT(p["position"][0].get<double>(), 3) << p.dump();
        }}},
      {"cancel_a_hurl",
       {0,
        [](const json& r) {
          // Taken away at x = 4 mid-swing: the plank drops there whole, neither thrown into the
          // right wall nor dragged after a finger that is gone.
          EXPECT_EQ(r["counters"]["objectsDestroyed"], 0);
          std::vector<json> plank = itemsNamed(r, "Plank");
          ASSERT_EQ(plank.size(), 1u);
          EXPECT_NEAR(plank[0]["position"][0].get<double>(), 3, 1.5);
        }}},
      {"spawn_man_by_name",
       {0,
        [](const json& r) {
          EXPECT_EQ(r["counters"]["itemsSpawned"], 2);
          ASSERT_EQ(itemsNamed(r, "Sword").size(), 1u);
          ASSERT_EQ(r["characters"].size(), 1u);
          const json& man = r["characters"][0];
          EXPECT_EQ(man["item"], "Man");
          EXPECT_EQ(man["alive"], true);
          ASSERT_EQ(man["segments"].size(), 12u);
          for (const json& s : man["segments"]) {
            EXPECT_EQ(s["state"], "full") << s.dump();
            EXPECT_EQ(s["attached"], true) << s.dump();
          }
          EXPECT_NEAR(itemsNamed(r, "Man")[0]["position"][0].get<double>(), -1, 0.5);
          EXPECT_EQ(r["frames"]["count"], 211);  // the end at 3.5 s falls in frame 210
        }}},
      {"drop_on_spikes",
       {0,
        [](const json& r) {
          // The spikes hurt the man where he landed on them (each blow on flesh earns a coin); the
          // glass and the vase lie in pieces, and nothing of them is left whole.
          EXPECT_GE(r["counters"]["blows"].get<int>(), 1);
          EXPECT_GE(r["counters"]["coins"].get<int>(), 1);
          EXPECT_GE(r["counters"]["objectsDestroyed"].get<int>(), 2);
          for (const char* item : {"Glass", "Vase"}) {
            SCOPED_TRACE(item);
            std::vector<json> found = itemsNamed(r, item);
            EXPECT_GE(found.size(), 2u);
            for (const json& o : found) EXPECT_EQ(o["piece"], true);
          }
          ASSERT_EQ(r["characters"].size(), 1u);
          int hurt = 0;
          for (const json& s : r["characters"][0]["segments"]) hurt += s["health"].get<int>() < 100;
          EXPECT_GE(hurt, 1);
          EXPECT_EQ(itemsNamed(r, "Spiked wall").size(), 1u);
        }}},
      {"erase_with_button",
       {0,
        [](const json& r) {
          EXPECT_EQ(r["counters"]["itemsSpawned"], 1);
          EXPECT_EQ(r["counters"]["itemsErased"], 1);
          EXPECT_TRUE(r["objects"].empty()) << r["objects"].dump();
        }}},
      {"edit_sword_size",
       {0,
        [](const json& r) {
          // Tapped in edit mode and typed to 200 %: the one selected sword is twice its size.
          EXPECT_EQ(r["editMode"]["active"], true);
          ASSERT_EQ(r["editMode"]["selected"].size(), 1u);
          const json& sword = r["editMode"]["selected"][0];
          EXPECT_EQ(sword["name"], "Sword");
          EXPECT_EQ(sword["kind"], "melee");
          EXPECT_EQ(sword["size"], 200);
          EXPECT_EQ(sword["scale"], json::array({2, 2}));
        }}},
      {"weightless_segments",
       {0,
        [](const json& r) {
          // The rectangle from where the finger was after the second covers three segments.
          EXPECT_EQ(r["editMode"]["active"], true);
          std::vector<std::string> names;
          for (const json& s : r["editMode"]["selected"]) {
            EXPECT_EQ(s["kind"], "segment") << s.dump();
            EXPECT_EQ(s["gravity"], 0) << s.dump();
            names.push_back(s["name"]);
          }
          std::sort(names.begin(), names.end());
          EXPECT_EQ(names, (std::vector<std::string>{"Head", "MiddleTorso", "UpperTorso"}));
        }}},
      {"float_sword",
       {0,
        [](const json& r) {
          // Stopped at about 3.9 and made weightless: two seconds after edit mode it is still there.
          EXPECT_EQ(r["editMode"]["active"], false);
          EXPECT_TRUE(r["editMode"]["selected"].empty());
          std::vector<json> sword = itemsNamed(r, "Sword");
          ASSERT_EQ(sword.size(), 1u);
          EXPECT_GT(sword[0]["position"][1].get<double>(), 3.5) << sword[0].dump();
        }}},
      {"paint_man_red",
       {0,
        [](const json& r) {
          // All twelve segments, each red.
          ASSERT_EQ(r["editMode"]["selected"].size(), 12u);
          for (const json& s : r["editMode"]["selected"]) {
            EXPECT_GT(s["color"][0].get<double>(), 0.8) << s.dump();
            EXPECT_LT(s["color"][1].get<double>(), 0.2) << s.dump();
            EXPECT_LT(s["color"][2].get<double>(), 0.2) << s.dump();
          }
        }}},
  };
  return table;
}

class ScenarioRun : public ::testing::TestWithParam<std::string> {};

TEST_P(ScenarioRun, PlaysHeadlessToItsEndAndLeavesWhatItMade) {
  const std::string name = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("bonebox-scenario-" + name + "-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto it = expectations().find(name);
  const int map = it == expectations().end() ? 0 : it->second.map;
  const fs::path report = dir / "report.json";
  std::ostringstream cmd;
  cmd << BONEBOX_BINARY << " --headless --scenario " << (kScenarios / (name + ".json")) << " --map " << map
      << " --report " << report << " --data-dir " << dir << " --frames 3600 2>" << (dir / "stderr.txt");
  const int rc = std::system(cmd.str().c_str());
  std::ifstream err(dir / "stderr.txt");
  const std::string stderrText((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  ASSERT_EQ(rc, 0) << stderrText;
  std::ifstream in(report);
  ASSERT_TRUE(in) << "no report";
  const json r = json::parse(in);
  // Every scenario: it ended by itself, well before the frame limit, and nothing went wrong.
  EXPECT_LT(r["frames"]["count"].get<int>(), 3600);
  EXPECT_EQ(r["log"]["errors"], 0) << stderrText;
  EXPECT_EQ(r["map"]["index"], map);
  if (it != expectations().end()) it->second.check(r);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioRun, ::testing::ValuesIn(scenarioNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

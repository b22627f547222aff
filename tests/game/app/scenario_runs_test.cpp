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
#include <tuple>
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
      {"hang_crates_on_each_rope",
       {0,
        [](const json& r) {
          // Each crate hangs under its pin, lifted off the floor: the wire and the rod at the 1.1
          // they were tied at, the spring and the bandage stretched by the crate's weight.
          const std::tuple<const char*, double, double, double> hung[] = {{"wire", -4.5, 1.07, 1.13},
                                                                          {"steel", -1.5, 1.07, 1.13},
                                                                          {"spring", 1.5, 1.3, 1.6},
                                                                          {"bandage", 4.5, 1.11, 1.25}};
          ASSERT_EQ(r["ropes"].size(), 4u) << r["ropes"].dump();
          for (std::size_t i = 0; i < 4; ++i) {
            const auto& [kind, x, shortest, longest] = hung[i];
            SCOPED_TRACE(kind);
            const json& rope = r["ropes"][i];
            EXPECT_EQ(rope["kind"], kind);
            EXPECT_EQ(rope["start"]["item"], "Crate");
            EXPECT_EQ(rope["end"]["item"], "Pin");
            EXPECT_EQ(rope["pinned"], true);
            EXPECT_NEAR(rope["end"]["point"][0].get<double>(), x, 0.05);
            EXPECT_NEAR(rope["end"]["point"][1].get<double>(), 2.9, 0.1);
            EXPECT_GE(rope["length"].get<double>(), shortest);
            EXPECT_LE(rope["length"].get<double>(), longest);
          }
          std::vector<json> crates = itemsNamed(r, "Crate");
          ASSERT_EQ(crates.size(), 4u);
          for (const json& c : crates) EXPECT_GT(c["position"][1].get<double>(), 1.0) << c.dump();
        }}},
      {"drag_tied_men",
       {0,
        [](const json& r) {
          // The man on the right was pulled from x = 1.4 most of the way after the dragged one.
          ASSERT_EQ(r["ropes"].size(), 1u);
          EXPECT_EQ(r["ropes"][0]["kind"], "wire");
          EXPECT_EQ(r["ropes"][0]["start"]["item"], "Man");
          EXPECT_EQ(r["ropes"][0]["end"]["item"], "Man");
          std::vector<json> men = itemsNamed(r, "Man");
          ASSERT_EQ(men.size(), 2u);
          EXPECT_LT(men[0]["position"][0].get<double>(), -5.5);
          EXPECT_LT(men[1]["position"][0].get<double>(), -2.5);
          EXPECT_LE(r["ropes"][0]["length"].get<double>(), 3.6);
        }}},
      {"snap_steel_rope",
       {0,
        [](const json& r) {
          // Yanked along the floor, the rod snapped: no rope is left and the barrel lies far from
          // the pin that held it.
          EXPECT_TRUE(r["ropes"].empty()) << r["ropes"].dump();
          std::vector<json> barrel = itemsNamed(r, "Barrel");
          ASSERT_EQ(barrel.size(), 1u);
          EXPECT_LT(barrel[0]["position"][0].get<double>(), 0);
        }}},
      {"erase_rope_pin",
       {0,
        [](const json& r) {
          // The pin was erased: no rope is left, the crate stays, and nothing was counted as erased
          // but the pin.
          EXPECT_TRUE(r["ropes"].empty()) << r["ropes"].dump();
          EXPECT_EQ(itemsNamed(r, "Crate").size(), 1u);
          EXPECT_EQ(r["counters"]["itemsErased"], 1);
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

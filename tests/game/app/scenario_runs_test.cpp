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

// The running flags of the machines of one kind, in report order.
std::vector<bool> machinesOf(const json& report, const std::string& kind) {
  std::vector<bool> out;
  for (const json& m : report["machines"])
    if (m["kind"] == kind) out.push_back(m["running"].get<bool>());
  return out;
}

// How many segments of the i-th character lost health, were detached, or were reached by acid.
int countSegments(const json& report, std::size_t i, const std::function<bool(const json&)>& test) {
  if (report["characters"].size() <= i) return 0;
  int n = 0;
  for (const json& s : report["characters"][i]["segments"]) n += test(s);
  return n;
}
int hurtSegments(const json& r, std::size_t i) {
  return countSegments(r, i, [](const json& s) { return s["health"].get<int>() < 100 || s["state"] != "full"; });
}
int detachedSegments(const json& r, std::size_t i) {
  return countSegments(r, i, [](const json& s) { return !s["attached"].get<bool>(); });
}
int acidSegments(const json& r, std::size_t i) {
  return countSegments(r, i, [](const json& s) { return s["acid"].get<bool>(); });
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
            // Fallen from the spawn point at 2.2; a bee hovers where it appears (with nothing near,
            // it drifts only after 5 s).
            if (std::string(item) == "Bee")
              EXPECT_NEAR(found[0]["position"][1].get<double>(), 2.2, 0.05);
            else
              EXPECT_LT(found[0]["position"][1].get<double>(), 2.2);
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
      // ---- trap machines ----
      {"guillotine_cycle",
       {0,
        [](const json& r) {
          // The button started the drop (a second press during it changed nothing); the blade's
          // blows reached him.
          EXPECT_EQ(machinesOf(r, "guillotine"), (std::vector<bool>{true}));
          EXPECT_GE(r["counters"]["blows"].get<int>(), 1);
          EXPECT_GE(hurtSegments(r, 0), 1);
        }}},
      {"press_cycle",
       {0,
        [](const json& r) {
          // Closed on him (4 s, pressed again on the way down) and still holding at the end.
          EXPECT_EQ(machinesOf(r, "press"), (std::vector<bool>{true}));
          EXPECT_GE(r["counters"]["blows"].get<int>(), 1);
          EXPECT_GE(hurtSegments(r, 0), 1);
        }}},
      {"washing_spin",
       {0,
        [](const json& r) {
          // Switched on with its button; the man is still inside the cabinet at x = 0 +- 1.2.
          EXPECT_EQ(machinesOf(r, "washing machine"), (std::vector<bool>{true}));
          std::vector<json> man = itemsNamed(r, "Man");
          ASSERT_EQ(man.size(), 1u);
          EXPECT_NEAR(man[0]["position"][0].get<double>(), 0, 1.2);
        }}},
      {"laser_room",
       {0,
        [](const json& r) {
          // Six seconds of him inside started a shot, fired two seconds later: the beam cut
          // limbs off him (a laser hit takes no health, it detaches).
          const json& room = r["machines"].at(0);
          EXPECT_EQ(room["kind"], "laser room");
          EXPECT_EQ(room["running"], true);
          EXPECT_EQ(room["shots"], 1);
          EXPECT_GE(detachedSegments(r, 0), 1);
        }}},
      {"acid_room",
       {0,
        [](const json& r) {
          EXPECT_EQ(machinesOf(r, "acid room"), (std::vector<bool>{true}));
          EXPECT_GE(acidSegments(r, 0), 1);
        }}},
      {"mutant_room",
       {0,
        [](const json& r) {
          // Its guns fired while he stood inside, each hit leaving a copy of a limb.
          const json& room = r["machines"].at(0);
          EXPECT_EQ(room["kind"], "mutant room");
          EXPECT_EQ(room["running"], true);
          EXPECT_GE(room["copies"].get<int>(), 1);
        }}},
      {"skewer_cycle",
       {0,
        [](const json& r) {
          // The arms closed on the first man; the acid pool ate the second.
          EXPECT_EQ(machinesOf(r, "skewer"), (std::vector<bool>{true}));
          ASSERT_EQ(r["characters"].size(), 2u);
          EXPECT_GE(hurtSegments(r, 0), 1);
          EXPECT_GE(acidSegments(r, 1), 1);
          EXPECT_EQ(hurtSegments(r, 1), 0);
        }}},
      {"erase_trap_mid_cycle",
       {0,
        [](const json& r) {
          // Erased while its plate was coming down: the press is gone, the man is still there.
          EXPECT_EQ(r["counters"]["itemsErased"], 1);
          EXPECT_TRUE(r["machines"].empty()) << r["machines"].dump();
          EXPECT_TRUE(itemsNamed(r, "Press").empty());
          ASSERT_EQ(r["characters"].size(), 1u);
          EXPECT_EQ(r["characters"][0]["alive"], true);
        }}},
      // ---- creatures ----
      {"bee_sting",
       {0,
        [](const json& r) {
          const json& bee = r["creatures"].at(0);
          EXPECT_EQ(bee["kind"], "bee");
          EXPECT_EQ(bee["alive"], true);
          EXPECT_FALSE(bee["target"].is_null());
          EXPECT_GE(hurtSegments(r, 0), 1);
          EXPECT_GE(r["counters"]["coins"].get<int>(), 1);  // every sting earns a coin
        }}},
      {"leech_feed",
       {0,
        [](const json& r) {
          const json& leech = r["creatures"].at(0);
          EXPECT_EQ(leech["kind"], "leech");
          EXPECT_EQ(leech["state"], "attack");
          EXPECT_FALSE(leech["target"].is_null());
          EXPECT_GT(leech["growth"].get<double>(), 1.0);
          EXPECT_GE(hurtSegments(r, 0), 1);
        }}},
      {"piranha_bite",
       {0,
        [](const json& r) {
          const json& piranha = r["creatures"].at(0);
          EXPECT_EQ(piranha["kind"], "piranha");
          EXPECT_EQ(piranha["alive"], true);
          EXPECT_GE(hurtSegments(r, 0), 1);
        }}},
      {"fifty_bees",
       {0,
        [](const json& r) {
          EXPECT_EQ(r["counters"]["itemsSpawned"], 51);
          EXPECT_EQ(r["creatures"].size(), 50u);
          int targeting = 0;
          for (const json& b : r["creatures"]) targeting += !b["target"].is_null();
          EXPECT_GE(targeting, 1);
          EXPECT_GE(hurtSegments(r, 0), 1);
        }}},
      {"creature_target_erased",
       {0,
        [](const json& r) {
          // The man it fed on was erased: the leech let go and crawls, with nothing to go for.
          EXPECT_EQ(r["counters"]["itemsErased"], 1);
          EXPECT_TRUE(r["characters"].empty());
          const json& leech = r["creatures"].at(0);
          EXPECT_EQ(leech["alive"], true);
          EXPECT_EQ(leech["state"], "idle");
          EXPECT_TRUE(leech["target"].is_null());
          EXPECT_GT(leech["growth"].get<double>(), 1.0);  // it had fed
        }}},
      {"creature_killed",
       {0,
        [](const json& r) {
          // The blade's blow killed the leech (gone at once); the spikes killed the piranha,
          // which lies there dead until it goes.
          EXPECT_EQ(r["counters"]["itemsSpawned"], 4);
          EXPECT_TRUE(itemsNamed(r, "Leech").empty());
          ASSERT_EQ(r["creatures"].size(), 1u);
          EXPECT_EQ(r["creatures"][0]["kind"], "piranha");
          EXPECT_EQ(r["creatures"][0]["alive"], false);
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

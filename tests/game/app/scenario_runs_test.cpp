// Every scenario in tests/scenarios/ played by the real program, headless, with --report, and its
// end state checked in the report: what was spawned is there, where it should be.
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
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

// What each scenario must leave behind, the map it is written for (0 room unless said), the
// most frames it may run, and the frame size (long runs are drawn small: drawing is most of
// their time, and nothing they check depends on it).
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
  int frames = 3600;
  bool small = false;
};

// How far apart the two characters of a fight ended up.
double fightersApart(const json& r) {
  std::vector<json> men = itemsNamed(r, "Man");
  if (men.size() != 2) return 1e9;
  return std::fabs(men[0]["position"][0].get<double>() - men[1]["position"][0].get<double>());
}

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
      {"axe_fight",
       {1,
        [](const json& r) {
          // Each took up an axe and fought the other with it until one fell; the dead drop what
          // they held, and the blows show on the segments.
          ASSERT_EQ(r["characters"].size(), 2u);
          int dead = 0, blows = 0;
          for (const json& c : r["characters"]) {
            SCOPED_TRACE(c.dump());
            EXPECT_EQ(c["state"], "attack");
            EXPECT_EQ(c["weaponsTaken"], json::array({"Axe"}));
            if (c["alive"] == true) {
              EXPECT_EQ(c["heldItem"], "Axe");
              EXPECT_EQ(c["attackUpdater"], "SingleHandUpdater");
            } else {
              ++dead;
              EXPECT_TRUE(c["heldItem"].is_null());
            }
            blows += c["blowsDealt"].get<int>();
            int harmed = 0;
            for (const json& seg : c["segments"]) harmed += seg["state"] != "full";
            EXPECT_GE(harmed, 1);
          }
          EXPECT_GE(dead, 1) << "the fight ended with a death";
          EXPECT_GE(blows, 2);
        },
        5600, true}},
      {"pistol_duel",
       {1,
        [](const json& r) {
          // Each took up a pistol and shot the other from a distance until one fell; the dead
          // drop what they held.
          ASSERT_EQ(r["characters"].size(), 2u);
          int dead = 0;
          for (const json& c : r["characters"]) {
            SCOPED_TRACE(c.dump());
            EXPECT_EQ(c["weaponsTaken"], json::array({"Pistol"}));
            if (c["alive"] == false) {
              ++dead;
              EXPECT_TRUE(c["heldItem"].is_null());
            }
            int wounded = 0;
            for (const json& seg : c["segments"]) wounded += seg["health"].get<int>() < 100;
            EXPECT_GE(wounded, 1);
          }
          EXPECT_GE(dead, 1) << "the duel ended with a death";
          EXPECT_GE(r["shots"]["Pistol"].get<int>(), 2);
          EXPECT_EQ(r["counters"]["shots"], r["shots"]["Pistol"]);
        },
        4000, true}},
      {"fist_fight",
       {1,
        [](const json& r) {
          ASSERT_EQ(r["characters"].size(), 2u);
          for (const json& c : r["characters"]) {
            SCOPED_TRACE(c.dump());
            EXPECT_EQ(c["state"], "attack");
            EXPECT_TRUE(c["heldItem"].is_null());
            if (c["alive"] == true) {
              EXPECT_EQ(c["attackUpdater"], "FreehandUpdater");
            }
          }
          EXPECT_LT(fightersApart(r), 2.5) << "they walked up to each other";
          // Punches and kicks land: both come out of it wounded.
          for (const json& c : r["characters"]) {
            int wounded = 0;
            for (const json& seg : c["segments"]) wounded += seg["health"].get<int>() < 100;
            EXPECT_GE(wounded, 1) << c.dump();
          }
        },
        3600, true}},
      {"tap_each_gun",
       {1,
        [](const json& r) {
          // Every kind fired its one tapped shot at the man, counted by kind and in the counters.
          const char* kinds[] = {"Pistol",     "Rifle",    "Sniper",   "Shotgun",        "MachineGun",
                                 "BlasterGun", "LaserGun", "Crossbow", "RocketLauncher", "Bow"};
          for (const char* kind : kinds) EXPECT_EQ(r["shots"][kind], 1) << kind;
          EXPECT_EQ(r["counters"]["shots"], 10);
          EXPECT_EQ(r["counters"]["itemsErased"], 10);
          ASSERT_EQ(r["characters"].size(), 1u);
          int wounded = 0;
          for (const json& s : r["characters"][0]["segments"]) wounded += s["health"].get<int>() < 100;
          EXPECT_GE(wounded, 3) << r["characters"][0].dump();
        }}},
      {"erase_with_button",
       {0,
        [](const json& r) {
          EXPECT_EQ(r["counters"]["itemsSpawned"], 1);
          EXPECT_EQ(r["counters"]["itemsErased"], 1);
          EXPECT_TRUE(r["objects"].empty()) << r["objects"].dump();
        }}},
      {"bomb_sets_off_its_neighbours",
       {1,
        [](const json& r) {
          // The bomb on its fuse, then the three TNT crates in its range, each 0.1 to 1.5 s after it;
          // the fourth, beyond its range, stays where it was dropped.
          const json& blasts = r["explosions"]["blasts"];
          ASSERT_EQ(blasts.size(), 4u) << blasts.dump();
          EXPECT_EQ(r["explosions"]["count"], 4);
          EXPECT_EQ(r["counters"]["explosions"], 4);
          const double first = blasts[0]["time"].get<double>();
          EXPECT_NEAR(blasts[0]["position"][0].get<double>(), 0, 0.3);
          EXPECT_NEAR(first, 6.1, 0.2);  // spawned at 0.1 s on a 6 s fuse
          for (std::size_t i = 1; i < blasts.size(); ++i) {
            EXPECT_EQ(blasts[i]["kind"], "Bomb");
            EXPECT_GE(blasts[i]["time"].get<double>() - first, 0.1 - 1e-6);
            EXPECT_LE(blasts[i]["time"].get<double>() - first, 1.5 + 0.05);
          }
          std::vector<json> tnt = itemsNamed(r, "TNT");
          ASSERT_EQ(tnt.size(), 1u);
          EXPECT_NEAR(tnt[0]["position"][0].get<double>(), 16, 0.5);
          std::vector<json> crates = itemsNamed(r, "Crate");
          EXPECT_GE(crates.size(), 4u);
          for (const json& c : crates) EXPECT_EQ(c["piece"], true);
        }}},
      {"grenade_beside_a_man",
       {1,
        [](const json& r) {
          // Untouched, the grenade goes off on its 3 s timer; the man beside it loses segments or dies.
          const json& blasts = r["explosions"]["blasts"];
          ASSERT_EQ(blasts.size(), 1u);
          EXPECT_EQ(blasts[0]["kind"], "Grenade");
          EXPECT_NEAR(blasts[0]["time"].get<double>(), 3.8, 0.2);
          ASSERT_EQ(r["characters"].size(), 1u);
          const json& man = r["characters"][0];
          int lost = 0;
          for (const json& s : man["segments"]) lost += s["attached"] == false;
          EXPECT_TRUE(man["alive"] == false || lost >= 1) << man.dump();
        }}},
      {"bomb_at_half_range",
       {1,
        [](const json& r) {
          // Five units from a bomb of range 10 and damage 100: the segments it reaches lose about
          // half their health, are wounded, and he lives.
          ASSERT_EQ(r["explosions"]["count"], 1);
          ASSERT_EQ(r["characters"].size(), 1u);
          const json& man = r["characters"][0];
          EXPECT_EQ(man["alive"], true);
          int halved = 0;
          for (const json& s : man["segments"]) {
            EXPECT_EQ(s["state"], "full") << s.dump();
            const int h = s["health"].get<int>();
            halved += h >= 35 && h <= 60;
          }
          EXPECT_GE(halved, 8) << man.dump();
          EXPECT_GE(r["counters"]["coins"].get<int>(), 8);  // a coin for every wound
        }}},
      {"fire_on_a_man",
       {0,
        [](const json& r) {
          // Held beside him for three seconds: his limbs caught fire, he died, and the first to
          // catch burnt down on their timer (ten passes 5 s apart) and are gone.
          EXPECT_EQ(r["powers"]["selected"], "Fire");
          EXPECT_EQ(r["powers"]["uses"]["Fire"], 1);
          ASSERT_EQ(r["characters"].size(), 1u);
          EXPECT_EQ(r["characters"][0]["alive"], false);
          int destroyed = 0;
          for (const json& s : r["characters"][0]["segments"]) destroyed += s["state"] == "destroyed";
          EXPECT_GE(destroyed, 1);
        }}},
      {"ice_on_a_man",
       {0,
        [](const json& r) {
          EXPECT_EQ(r["powers"]["uses"]["Ice"], 1);
          EXPECT_GE(r["powers"]["frozenSegments"].get<int>(), 3);
          EXPECT_EQ(r["powers"]["burningSegments"], 0);
          ASSERT_EQ(r["characters"].size(), 1u);
          EXPECT_EQ(r["characters"][0]["alive"], false);  // a frozen torso kills
        }}},
      {"lightning_on_a_man",
       {0,
        [](const json& r) {
          // The limbs within the strike's reach burn and the man is flung from where he stood.
          EXPECT_EQ(r["powers"]["uses"]["Lightning"], 1);
          EXPECT_GE(r["powers"]["burningSegments"].get<int>(), 3);
          ASSERT_EQ(r["characters"].size(), 1u);
          EXPECT_EQ(r["characters"][0]["alive"], false);
          std::vector<json> man = itemsNamed(r, "Man");
          ASSERT_EQ(man.size(), 1u);
          EXPECT_GT(std::abs(man[0]["position"][0].get<double>()), 0.5);
        }}},
      {"gravity_pulls_crates",
       {0,
        [](const json& r) {
          // Dropped 2.5 to 4.5 units either side of x = 0, all three end up under the finger there.
          std::vector<json> crates = itemsNamed(r, "Crate");
          ASSERT_EQ(crates.size(), 3u);
          for (const json& c : crates) EXPECT_LT(std::abs(c["position"][0].get<double>()), 1.6) << c.dump();
          EXPECT_EQ(r["powers"]["uses"]["Gravity"], 1);
        }}},
      {"water_floats_and_thaws",
       {0,
        [](const json& r) {
          // Half the slider stands the water at 5: the crate floats near its surface, the frozen
          // limbs have thawed, and the touch on the scene ended the power with the water left up.
          EXPECT_NEAR(r["powers"]["waterLevel"].get<double>(), 0.5, 0.05);
          EXPECT_EQ(r["powers"]["waterShown"], true);
          EXPECT_EQ(r["powers"]["selected"], "None");
          EXPECT_EQ(r["powers"]["frozenSegments"], 0);
          EXPECT_EQ(r["powers"]["uses"]["Ice"], 1);
          std::vector<json> crate = itemsNamed(r, "Crate");
          ASSERT_EQ(crate.size(), 1u);
          EXPECT_GT(crate[0]["position"][1].get<double>(), 4.0);
          std::vector<json> man = itemsNamed(r, "Man");
          ASSERT_EQ(man.size(), 1u);
          EXPECT_LT(man[0]["position"][1].get<double>(), 2.0);  // flesh does not float
        }}},
      {"laser_cuts_a_man",
       {0,
        [](const json& r) {
          EXPECT_EQ(r["powers"]["uses"]["Laser"], 1);
          ASSERT_EQ(r["characters"].size(), 1u);
          int detached = 0;
          for (const json& s : r["characters"][0]["segments"]) detached += !s["attached"].get<bool>();
          EXPECT_GE(detached, 1);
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
      {"knife_cuts_standing_man",
       {0,
        [](const json& r) {
          // The blade went through him: at least one segment has left the full state, and the
          // knife is the weapon that dealt the blows.
          ASSERT_EQ(r["characters"].size(), 1u);
          int lostFull = 0;
          for (const json& s : r["characters"][0]["segments"]) lostFull += s["state"] != "full";
          EXPECT_GE(lostFull, 1) << r["characters"].dump();
          EXPECT_GE(r["weapons"]["Knife"]["blows"].get<int>(), 1) << r["weapons"].dump();
          EXPECT_EQ(itemsNamed(r, "Knife").size(), 1u);
        }}},
      {"ice_sword_freezes_standing_man",
       {0,
        [](const json& r) {
          // Every segment the ice sword struck is frozen.
          ASSERT_EQ(r["characters"].size(), 1u);
          int frozen = 0;
          for (const json& s : r["characters"][0]["segments"]) frozen += s["frozen"].get<bool>();
          EXPECT_GE(frozen, 1) << r["characters"].dump();
          EXPECT_GE(r["weapons"]["Ice sword"]["blows"].get<int>(), 1) << r["weapons"].dump();
        }}},
      {"melee_items_lying",
       {1,
        [](const json& r) {
          // All twelve landed (or hang where they were dropped) whole, and nothing was hit.
          EXPECT_EQ(r["counters"]["itemsSpawned"], 12);
          EXPECT_EQ(r["counters"]["objectsDestroyed"], 0);
          for (const char* item :
               {"Katana", "Ice sword", "Power hammer", "Drill", "Chainsaw", "Golden stick", "Wooden stick", "Match",
                "Shaver", "Chainsaw machine", "Spring glove", "Dragged saw"}) {
            SCOPED_TRACE(item);
            std::vector<json> found = itemsNamed(r, item);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0]["piece"], false);
            EXPECT_LT(found[0]["position"][1].get<double>(), 3);
          }
          EXPECT_TRUE(r["weapons"].empty()) << r["weapons"].dump();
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
      {"flame_thrower_lights_a_canister",
       {1,
        [](const json& r) {
          // One tapped burst, counted as one shot; its flame reached the canister, which went off
          // where it lay while the burst was still flowing (tapped at 1.5 s, for 0.5 s).
          EXPECT_EQ(r["shots"]["FlameThrower"], 1);
          const json& blasts = r["explosions"]["blasts"];
          ASSERT_EQ(blasts.size(), 1u) << blasts.dump();
          EXPECT_EQ(blasts[0]["kind"], "GasCanister");
          EXPECT_NEAR(blasts[0]["position"][0].get<double>(), 0, 0.5);
          EXPECT_GT(blasts[0]["time"].get<double>(), 1.5);
          EXPECT_LT(blasts[0]["time"].get<double>(), 2.2);
        }}},
      {"acid_gun_held_on_a_man",
       {1,
        [](const json& r) {
          // A second of held stream is one shot; its acid reached his legs and ate them, without
          // killing him.
          EXPECT_EQ(r["shots"]["WaterGun"], 1);
          ASSERT_EQ(r["characters"].size(), 1u);
          const json& man = r["characters"][0];
          EXPECT_EQ(man["alive"], true);
          int eaten = 0;
          for (const json& s : man["segments"]) eaten += s["acid"] == true;
          EXPECT_GE(eaten, 2) << man.dump();
        }}},
      {"flame_thrower_duel",
       {1,
        [](const json& r) {
          // The men took up the flame throwers and sprayed each other: limbs burn, and a burning
          // vital limb kills.
          EXPECT_GE(r["shots"]["FlameThrower"].get<int>(), 1);
          EXPECT_GE(r["counters"]["charactersKilled"].get<int>(), 1);
          EXPECT_GE(r["powers"]["burningSegments"].get<int>(), 2);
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
  const int frameLimit = it == expectations().end() ? 3600 : it->second.frames;
  const bool small = it != expectations().end() && it->second.small;
  const fs::path report = dir / "report.json";
  std::ostringstream cmd;
  cmd << BONEBOX_BINARY << " --headless --scenario " << (kScenarios / (name + ".json")) << " --map " << map
      << " --report " << report << " --data-dir " << dir << " --frames " << frameLimit
      << (small ? " --width 480 --height 320" : "") << " 2>" << (dir / "stderr.txt");
  const int rc = std::system(cmd.str().c_str());
  std::ifstream err(dir / "stderr.txt");
  const std::string stderrText((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  ASSERT_EQ(rc, 0) << stderrText;
  std::ifstream in(report);
  ASSERT_TRUE(in) << "no report";
  const json r = json::parse(in);
  // Every scenario: it ended by itself, well before the frame limit, and nothing went wrong.
  EXPECT_LT(r["frames"]["count"].get<int>(), frameLimit);
  EXPECT_EQ(r["log"]["errors"], 0) << stderrText;
  EXPECT_EQ(r["map"]["index"], map);
  if (it != expectations().end()) it->second.check(r);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioRun, ::testing::ValuesIn(scenarioNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

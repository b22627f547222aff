#include "game/app/scenario_actions.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_system.h"
#include "game/interaction/item_bar_controller.h"

#include <fmt/format.h>

namespace bb::game {
namespace {

// Every component of a class in the scene, shown or hidden (item rows are hidden until their tab
// opens).
template <class T>
std::vector<T*> allInScene(Engine& engine) {
  std::vector<T*> out;
  for (SceneObject* root : engine.roots())
    if (!root->isPrototype() && !root->isDestroying())
      for (T* c : root->getComponentsInChildren<T>(true)) out.push_back(c);
  return out;
}

ItemSelection* itemButton(Engine& engine, const std::string& item) {
  for (ItemSelection* s : allInScene<ItemSelection>(engine))
    if (s->itemData.name == item) return s;
  return nullptr;
}

bool names(const UiButton& b, const std::string& name) { return b.label == name || b.object().name() == name; }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

GameScenarioActions::GameScenarioActions(Engine& engine) : engine_(engine) {
  engine.system<ScenarioPlayer>().setActions(this);
}

std::string GameScenarioActions::checkItem(const std::string& item) {
  if (itemButton(engine_, item)) return "";
  std::vector<std::string> known;
  for (ItemSelection* s : allInScene<ItemSelection>(engine_)) known.push_back(s->itemData.name);
  if (known.empty()) return "no item " + quoted(item) + ": the item bar has no items";
  return fmt::format("no item {} in the item bar (it has {})", quoted(item), fmt::join(known, ", "));
}

std::string GameScenarioActions::checkButton(const std::string& button) {
  for (UiButton* b : allInScene<UiButton>(engine_))
    if (names(*b, button)) return "";
  return "no button " + quoted(button) + " (a button is named by its label or its object's name)";
}

std::string GameScenarioActions::selectItem(const std::string& item) {
  ItemSelection* button = itemButton(engine_, item);
  if (!button) return "no item " + quoted(item) + " in the item bar";
  ItemBarController* bar = button->category ? button->category->controller.get() : nullptr;
  if (!bar) return "the item bar is not set up";
  // A tap on the chosen item's button would unchoose it; the scripted spawn keeps it chosen and
  // leaves erase mode, as choosing an item does.
  if (bar->selectedItem.itemPrefab == button->itemData.itemPrefab) {
    if (!bar->eraseObject) return "";
    bar->clearSelected();
  }
  button->buttonClicked();
  return "";
}

ScenarioActions::Target GameScenarioActions::buttonTarget(const std::string& name) {
  // Labels first: "Quit" is what the player reads, whatever its object is called.
  const std::vector<UiButton*> all = allInScene<UiButton>(engine_);
  std::vector<UiButton*> matches;
  for (UiButton* b : all)
    if (b->label == name) matches.push_back(b);
  if (matches.empty())
    for (UiButton* b : all)
      if (b->object().name() == name) matches.push_back(b);
  if (matches.empty()) return {std::nullopt, "no such button"};
  std::vector<UiButton*> shown;
  for (UiButton* b : matches)
    if (b->isActiveAndEnabled() && !b->visibleRect().empty()) shown.push_back(b);
  if (shown.empty()) return {std::nullopt, "it is not shown"};
  if (shown.size() > 1) return {std::nullopt, fmt::format("{} buttons of that name are shown", shown.size())};
  UiButton& b = *shown.front();
  if (!b.interactable || !b.interactableInHierarchy()) return {std::nullopt, "it is shown but cannot be pressed now"};
  const glm::vec2 centre = b.visibleRect().center();
  // The tap goes to whatever is on top there; a dialog over the button would take it.
  UiElement* top = engine_.system<UiSystem>().hitTest(centre);
  if (!top) return {std::nullopt, "it is not shown"};
  bool reaches = false;
  for (SceneObject* o = &top->object(); o && !reaches; o = o->parent()) reaches = o == &b.object();
  if (!reaches) return {std::nullopt, "it is covered by " + quoted(top->object().name())};
  return {centre, ""};
}

}  // namespace bb::game

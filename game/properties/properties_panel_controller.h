#pragma once
// The properties panel: the sandbox's edit mode. The stop button freezes the world (physics
// steps only on request, every body stands still, the world's gravity is kept to be restored),
// hides the normal HUD behind a grid and clears the other tools (onEditModeEntered). In edit mode
// a tap selects the object under the finger, and a press held for a second draws a rectangle
// that adds every object it covers. Above the selection the select panel offers the editors that
// fit every selected kind; each editor (property_editors.h) changes the selected objects through
// their properties controls (properties_control.h). The stop button again lets physics run, the
// bodies starting from rest under the restored gravity.
//
// Edit mode (propertiesActive) blocks spawning, grabbing, tapping and camera movement.
#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace bb {
class LineRenderer;
class RectTransform;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class PropertiesControl;

// What edit mode reads of the first finger; the touch manager answers it, from above.
class EditModeInput {
 public:
  virtual ~EditModeInput() = default;
  virtual bool firstPointDown() const = 0;
  virtual bool pressBeganOverUi() const = 0;
  virtual glm::vec2 firstPointWorld() const = 0;
  // The body under or near a screen point, among the layers of the mask; null for none.
  virtual Rigidbody2D* bodyAt(glm::vec2 screenPos, uint32_t layerMask) const = 0;
};

// The kinds of selected object, as bits: which ones a select-panel button fits.
enum class SelectedKind : uint8_t { Segment = 1, Melee = 2, Ranged = 4 };

class PropertiesPanelController : public ServiceOf<PropertiesPanelController> {
  BB_COMPONENT(PropertiesPanelController)
 public:
  static constexpr Color kDefaultSelectedColor = Color{0.25f, 1.0f, 0.35f, 1.0f};

  // Raised by the select panel when the selection holds only segments, only firearms or only
  // melee weapons (none for a mixed one).
  Event<> onBodyInteractive;
  Event<> onRangedInteractive;
  Event<> onMeleeInteractive;
  // Raised on entering edit mode: the rope tool and the environment powers hide their panels and
  // clear what they made.
  Event<> onEditModeEntered;
  // Raised with the new state on entering and leaving (the stop button's look follows it).
  Event<bool> onEditModeChanged;
  // Set by the scene; without it taps and rectangles select nothing.
  std::shared_ptr<EditModeInput> input;

  bool propertiesActive = false;
  std::vector<Ref<SceneObject>> gridObjects;
  Ref<SceneObject> selectPanel;
  Ref<SceneObject> scalePanel, colorPanel, gravityPanel, materialPanel, healthPanel, rotationPanel, spinSpeedPanel,
      fireRatePanel, bulletSizePanel, bulletSpeedPanel;
  // The select panel's buttons: shown for the kinds they fit, placed in rows.
  Ref<SceneObject> scaleButton, flipButton, colorButton, gravityButton, materialButton, healthButton, rotationButton,
      spinSpeedButton, fireRateButton, bulletSizeButton, bulletSpeedButton;
  bool isInControl = false;                           // an editor panel is open
  std::vector<Ref<SceneObject>> totalDisableObjects;  // switched off whenever the select panel is shown
  Ref<RectTransform> rect;                            // the select panel is placed in its space
  bool isSelecting = false;                           // a selection rectangle is being drawn
  Color selectedColor = kDefaultSelectedColor;        // of the selection markers
  Ref<LineRenderer> lineRend;                         // draws the rectangle
  glm::vec2 initialMousePosition{0, 0};               // world; (0, 0) is not set
  glm::vec2 currentMousePosition{0, 0};
  std::vector<Ref<Component>> currentSelectedObjects;  // properties controls, in the order selected
  // What a tap or the rectangle can select: not the hand (2) nor the UI (5).
  uint32_t selectMask = 0xFFFFFFFFu & ~(1u << 2) & ~(1u << 5);
  float multiselectDelta = 0;
  float multiselectThreshold = 1;
  std::vector<Ref<SceneObject>> normalUiComponents;  // the normal HUD, hidden in edit mode
  glm::vec2 lastGravity{0, 0};                       // the world's gravity to restore; (0, 0) is not captured yet

  static void declare(Fields& f);

  void onStart() override;
  void update() override;
  void fixedUpdate() override;

  void stopClicked();  // into or out of edit mode

  // The editor openers.
  void gotoResize();
  void color();
  void gravity();
  void material();
  void health();
  void rotate();  // also lets physics run while the rotation editor is open
  void changeSpinSpeed();
  void changeFireRate();
  void changeBulletSpeed();
  void changeBulletSize();
  void flip();  // mirrors every selected object; the select panel stays

  void showSelectPanel();  // the way back from an editor, or hides all when nothing is selected
  void hideSelectPanel();
  void hideAllPropertiesPanel();
  void closeProperties();  // deselects everything
  void updateSelected(bool select);
  // Drops selected objects that no longer exist; whether any remain.
  bool isNotEmpty();
  std::vector<PropertiesControl*> selection();  // after isNotEmpty()
  glm::vec2 calculateCentroid();
  // Manual stepping, every body at rest.
  void freeze();

  void onSingleClicked(glm::vec2 pos);
  void onFirstPointUp(glm::vec2 pos);

  // Whether the select panel's button fits every kind in the selection (bits of SelectedKind).
  static bool buttonFits(uint8_t buttonKinds, uint8_t selectedKinds) {
    return selectedKinds != 0 && (buttonKinds & selectedKinds) == selectedKinds;
  }
  static uint8_t kindOf(PropertiesControl& control);

 private:
  void openEditor(const Ref<SceneObject>& panel);
  void addToSelection(PropertiesControl& control);
  void showButtonsFor(uint8_t kinds);
  void stopBodies();
  std::vector<Ref<SceneObject>> hiddenUi_;  // the normal HUD that was shown on entering
};

// Whether edit mode is on; false when the scene has no properties panel.
inline bool editModeActive(Engine& engine) {
  PropertiesPanelController* panel = PropertiesPanelController::existing(engine);
  return panel && panel->propertiesActive;
}

}  // namespace bb::game

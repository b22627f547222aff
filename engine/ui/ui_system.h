#pragma once
// The UI: lays out every UiCanvas tree, hands touches to its elements, and draws them with Dear
// ImGui onto the Renderer's SDL_Renderer after the world (order 200, after the renderer's 100).
//
// In the frame:
//   beginFrame  (after Input): each touch is given to the element under it, from the layout the
//               player saw last frame; buttons click, sliders and joysticks follow their finger,
//               scroll views scroll. Their events are raised here, before the game's updates.
//   draw        lays the trees out again (after this frame's updates), draws them in hierarchy
//               order, and keeps the raycast targets' rectangles for the next frame's hit test.
//
// The pointer ImGui sees (for text fields and the colour picker) is the first touch, which with a
// mouse is the left button; keys and typed text come from Input, so scripted runs type too.
// Headless, with no renderer attached, everything runs the same but nothing is drawn.
#include "engine/core/engine.h"
#include "engine/ui/ui_box.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_fonts.h"
#include "engine/ui/ui_rect.h"

#include <SDL.h>
#include <glm/vec2.hpp>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct ImGuiContext;
struct SDL_Renderer;

namespace bb {

class UiCanvas;
class UiDropdown;
struct UiDrawContext;

class UiSystem : public EngineSystem {
 public:
  static constexpr int kOrder = 200;

  explicit UiSystem(Engine& engine);
  ~UiSystem() override;

  int order() const override { return kOrder; }

  // Keys and text reach the UI through Input. This answers whether the UI wants the event for
  // itself — key and text events while a text field is being edited — so the host can keep typing
  // from triggering game shortcuts.
  bool handleEvent(const SDL_Event& e);
  // A text field is being edited (the game should not treat keys as shortcuts).
  bool wantsKeyboard() const { return editingText_; }

  // ---- hit test ----
  // Whether a screen position (pixels, origin lower-left) is over a raycast target in the layout
  // the player sees (the last drawn frame), or anywhere while a drop-down list is open. The game
  // asks this before letting a touch spawn or grab things.
  bool isPointerOverUI(glm::vec2 screenPos) const;
  // Whether a finger is held by a UI element (it went down on one).
  bool isTouchOnUI(int fingerId) const;
  // The topmost raycast target under the position, or nullptr.
  UiElement* hitTest(glm::vec2 screenPos) const;

  // The screen the UI lays out on: the renderer's output, else Input's screen size.
  glm::vec2 screenSize() const;

  // ---- used by the elements ----
  void openDropdown(UiDropdown* d);
  void closeDropdown();
  UiDropdown* openedDropdown() const;
  // The element that ImGui's pointer belongs to this frame (held by, else hovering); ImGui
  // widgets of other elements ignore the pointer so touches never reach two elements.
  UiElement* imguiPointerOwner() const { return static_cast<UiElement*>(imguiOwner_.get()); }
  // Runs after the frame is drawn (events raised from inside ImGui widgets).
  void defer(std::function<void()> f) { deferred_.push_back(std::move(f)); }
  UiFonts& fonts() { return *fonts_; }

  // The last UI pass: its wall time (layout, both passes, handing the draw data to the renderer)
  // and what it drew.
  struct Stats {
    double seconds = 0;
    int triangles = 0;
  };
  const Stats& stats() const { return stats_; }
  // Rounded boxes through the box painter (on by default); off, every layer is drawn in turn, as
  // tests compare.
  void setBoxPainting(bool on) { useBoxes_ = on; }
  // Flat rectangles filled straight into a software renderer's surface when the renderer names
  // it (on by default); off, everything goes through SDL, as tests compare.
  void setSoftwareFills(bool on) { useSoftwareFills_ = on; }

  void beginFrame() override;
  void draw() override;

  // Registration (UiCanvas does this itself when enabled and disabled).
  void addCanvas(UiCanvas& c);
  void removeCanvas(UiCanvas& c);
  uint64_t nextCanvasOrder() { return ++canvasOrder_; }

 private:
  struct Node {
    SceneObject* object;
    UiRect rect;
    UiRect clip;
    float scale;
    float alpha;
    bool interactable;
    bool blocks;
  };
  struct Hit {
    Ref<Component> element;
    UiRect rect;  // visible part, screen pixels
  };
  struct Capture {
    Ref<Component> element;  // empty: the finger is held by an open drop-down list or its blocker
    glm::vec2 press{0, 0};
    bool onList = false;  // went down on the open drop-down list
    bool listDragged = false;
  };

  void layout(SceneObject& o, const UiRect& parent, const UiRect& clip, float scale, float alpha, bool interactable,
              bool blocks);
  void collectCanvases(std::vector<UiCanvas*>& out) const;
  UiElement* handlerAt(glm::vec2 pos) const;
  void handleTouch(const struct Touch& t);
  void handOverToScrollView(Capture& c, UiElement& from, const UiPointer& p);
  void drawPass(UiDrawContext& ctx, std::vector<Hit>* hits);
  void feedImGui(float screenH);
  void ensureBackend(SDL_Renderer* renderer);

  Engine& engine_;
  ImGuiContext* imgui_ = nullptr;
  std::unique_ptr<UiFonts> fonts_;
  SDL_Renderer* backendRenderer_ = nullptr;

  std::vector<UiCanvas*> canvases_;  // enabled, in no particular order
  uint64_t canvasOrder_ = 0;
  std::vector<Node> nodes_;
  std::vector<Hit> hits_;            // last drawn frame, bottom to top
  std::map<int, Capture> captures_;  // finger id -> holder
  Ref<Component> dropdown_;
  UiRect dropdownListRect_;
  Ref<Component> imguiOwner_;
  int imguiFinger_ = -1;
  bool editingText_ = false;
  bool textInputStarted_ = false;
  std::vector<std::function<void()>> deferred_;
  UiBoxPainter boxes_;
  bool useBoxes_ = true;
  bool useSoftwareFills_ = true;
  Stats stats_;
};

}  // namespace bb

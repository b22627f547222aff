#pragma once
// The base of every drawn UI component. The UiSystem lays the hierarchy out each frame, then
// draws each object's elements in hierarchy order (a parent before its children, siblings in
// order), so later elements cover earlier ones and deactivating an object hides its subtree.
//
// Pointer input arrives at the start of the frame, from the last frame's layout: a finger that
// goes down on the topmost raycast target is given to the nearest element at or above it that
// handles the pointer (a button under its label, say) and stays with it until it lifts. A finger
// that drags far enough on something that does not drag itself (a button in a scrolling item bar)
// is handed to the scroll view around it, and the button's press is cancelled.
#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

#include <glm/vec2.hpp>

namespace bb {

struct UiDrawContext;

struct UiPointer {
  int fingerId = 0;
  glm::vec2 position{0, 0};       // screen pixels, origin lower-left
  glm::vec2 delta{0, 0};          // since the last frame
  glm::vec2 pressPosition{0, 0};  // where the finger went down
  bool over = false;              // this element is the one under the finger now
};

class UiElement : public Component {
 public:
  // Layout of the last frame (screen pixels) and the state of the hierarchy around it.
  const UiRect& rect() const { return rect_; }
  // The part of rect() that can be seen and touched (inside any scroll view around it).
  const UiRect& visibleRect() const { return clip_; }
  float uiScale() const { return scale_; }  // screen pixels per reference pixel
  float hierarchyAlpha() const { return alpha_; }
  bool interactableInHierarchy() const { return groupInteractable_; }

  // Blocks the pointer (and answers "is the pointer over UI") where it is drawn.
  virtual bool raycastTarget() const { return false; }
  // Takes fingers that go down on it (or on raycast targets below it in the hierarchy).
  virtual bool handlesPointer() const { return false; }
  // Uses drags itself (sliders, joysticks, scroll views), so a scroll view around it never takes them.
  virtual bool dragsItself() const { return false; }
  // Its own interactable flag (buttons and the like have one).
  virtual bool selfInteractable() const { return true; }
  bool acceptsPointer() const {
    return handlesPointer() && selfInteractable() && groupInteractable_ && isActiveAndEnabled();
  }

  virtual void draw(UiDrawContext& /*ctx*/) {}
  virtual void pointerDown(const UiPointer&) {}
  virtual void pointerDrag(const UiPointer&) {}
  // `inside`: the finger lifted over this element.
  virtual void pointerUp(const UiPointer&, bool /*inside*/) {}
  virtual void pointerCancel() {}
  // The mouse wheel over this element; true when it used it.
  virtual bool wheel(glm::vec2 /*delta*/) { return false; }

 private:
  friend class UiSystem;
  UiRect rect_;
  UiRect clip_;
  float scale_ = 1;
  float alpha_ = 1;
  bool groupInteractable_ = true;
  bool blocks_ = true;
};

}  // namespace bb

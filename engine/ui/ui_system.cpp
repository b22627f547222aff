/*
 * Turns the canvas trees into rectangles, touches into element calls, and elements into ImGui
 * geometry. draw rebuilds nodes_ through layout, runs drawPass over them twice, first to measure
 * fonts and then to draw, and leaves hits_ behind. beginFrame works from those hits_: handlerAt
 * picks the element under a new touch, and captures_ then ties the finger to it until the touch
 * ends, is cancelled or disappears. An open drop-down list takes new touches ahead of everything
 * else. The ImGui context is private to this class and is made current only around the work that
 * needs it.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/app_names.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_software_draw.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace bb {
namespace {

// The keys ImGui's text editing needs, as indices into io.KeysDown.
struct KeyMapping {
  ImGuiKey key;
  SDL_Keycode code;
};
// Position matters: entry i owns slot i + 1 of io.KeysDown, so Tab at index 0 uses slot 1 and slot
// 0 stays unused. The constructor's KeyMap and feedImGui's loop both rely on this numbering.
const KeyMapping kKeys[] = {
    {ImGuiKey_Tab, SDLK_TAB},
    {ImGuiKey_LeftArrow, SDLK_LEFT},
    {ImGuiKey_RightArrow, SDLK_RIGHT},
    {ImGuiKey_UpArrow, SDLK_UP},
    {ImGuiKey_DownArrow, SDLK_DOWN},
    {ImGuiKey_PageUp, SDLK_PAGEUP},
    {ImGuiKey_PageDown, SDLK_PAGEDOWN},
    {ImGuiKey_Home, SDLK_HOME},
    {ImGuiKey_End, SDLK_END},
    {ImGuiKey_Insert, SDLK_INSERT},
    {ImGuiKey_Delete, SDLK_DELETE},
    {ImGuiKey_Backspace, SDLK_BACKSPACE},
    {ImGuiKey_Space, SDLK_SPACE},
    {ImGuiKey_Enter, SDLK_RETURN},
    {ImGuiKey_Escape, SDLK_ESCAPE},
    {ImGuiKey_KeyPadEnter, SDLK_KP_ENTER},
    {ImGuiKey_A, SDLK_a},
    {ImGuiKey_C, SDLK_c},
    {ImGuiKey_V, SDLK_v},
    {ImGuiKey_X, SDLK_x},
    {ImGuiKey_Y, SDLK_y},
    {ImGuiKey_Z, SDLK_z},
};

// The cast is unchecked, so the Ref must hold a UiElement or be empty; an empty one gives nullptr,
// which callers test for.
UiElement* asElement(const Ref<Component>& r) { return static_cast<UiElement*>(r.get()); }

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  // CreateContext leaves an already current context in place, so the new one is selected by hand
  // for the setup below and the earlier one is put back at the end.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the UI's state belongs in a file
  io.LogFilename = nullptr;
  io.ConfigInputTextCursorBlink = true;
  for (std::size_t i = 0; i < std::size(kKeys); ++i) io.KeyMap[kKeys[i].key] = static_cast<int>(i + 1);
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowPadding = ImVec2(0, 0);
  style.WindowBorderSize = 0;
  style.FrameBorderSize = 0;
  style.AntiAliasedFill = true;
  style.AntiAliasedLines = true;
  fonts_ = std::make_unique<UiFonts>();
  if (previous) ImGui::SetCurrentContext(previous);
}

UiSystem::~UiSystem() {
  // The backend shutdown works on the current context, so ours has to be selected first, and the
  // context itself is destroyed last.
  ImGui::SetCurrentContext(imgui_);
  if (backendRenderer_) ImGui_ImplSDLRenderer_Shutdown();
  fonts_.reset();
  ImGui::DestroyContext(imgui_);
}

// Answers from editingText_, which the last draw set. The event is not consumed or stored here;
// the caller decides what to do with the answer.
bool UiSystem::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      return editingText_;
    default:
      return false;
  }
}

glm::vec2 UiSystem::screenSize() const {
  if (auto* r = engine_.findSystem<Renderer>())
    return {static_cast<float>(r->width()), static_cast<float>(r->height())};
  if (auto* in = engine_.findSystem<Input>()) return glm::vec2(in->screenSize());
  return {1280, 720};
}

// ---------------------------------------------------------------- hit test

UiElement* UiSystem::hitTest(glm::vec2 pos) const {
  // hits_ runs from bottom to top, so walking it backwards finds the topmost target first. The
  // list dates from the last drawn frame, and an element may have gone or been disabled since,
  // hence the checks on it.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    UiElement* e = asElement(it->element);
    if (e && e->isActiveAndEnabled() && it->rect.contains(pos)) return e;
  }
  return nullptr;
}

bool UiSystem::isPointerOverUI(glm::vec2 pos) const { return openedDropdown() != nullptr || hitTest(pos) != nullptr; }

bool UiSystem::isTouchOnUI(int fingerId) const { return captures_.count(fingerId) != 0; }

UiElement* UiSystem::handlerAt(glm::vec2 pos) const {
  UiElement* top = hitTest(pos);
  if (!top) return nullptr;
  // The nearest element at or above the target that takes the pointer; a disabled one keeps the
  // touch from falling through to its parents.
  for (SceneObject* o = &top->object(); o; o = o->parent()) {
    for (UiElement* e : o->getComponents<UiElement>())
      if (e->handlesPointer() && e->isActiveAndEnabled()) return e->acceptsPointer() ? e : nullptr;
    // The climb ends at the nearest canvas, after that object's own elements have had their
    // chance, so a nested canvas does not pass touches to the tree around it.
    if (o->getComponent<UiCanvas>()) break;
  }
  return nullptr;
}

// ---------------------------------------------------------------- dropdowns

void UiSystem::openDropdown(UiDropdown* d) {
  // The previous list closes while dropdown_ still refers to it. Reopening the same one skips
  // this, or it would be shut by its own opening.
  if (UiDropdown* old = openedDropdown(); old && old != d) old->setOpen(false);
  dropdown_ = d;
}

void UiSystem::closeDropdown() {
  if (UiDropdown* d = openedDropdown()) d->setOpen(false);
  dropdown_.reset();
}

// A stored reference is not enough: the list may have been closed, or its object hidden, without
// dropdown_ being reset. Callers therefore ask here instead of reading dropdown_.
UiDropdown* UiSystem::openedDropdown() const {
  auto* d = static_cast<UiDropdown*>(dropdown_.get());
  return d && d->isActiveAndEnabled() && d->isOpen() ? d : nullptr;
}

// ---------------------------------------------------------------- pointer

void UiSystem::handOverToScrollView(Capture& c, UiElement& from, const UiPointer& p) {
  const glm::vec2 d = p.position - c.press;
  for (SceneObject* o = from.object().parent(); o; o = o->parent()) {
    auto* sv = o->getComponent<UiScrollView>();
    if (!sv || !sv->acceptsPointer()) continue;
    // The scroll view must move along the drag's dominant axis. A drag of (3, -20) suits a
    // vertical view, while a horizontal-only one is passed over and the climb goes on; an exact
    // diagonal suits either. If no ancestor qualifies, the element keeps the finger.
    bool along = (sv->horizontal && std::abs(d.x) >= std::abs(d.y)) || (sv->vertical && std::abs(d.y) >= std::abs(d.x));
    if (!along) continue;
    from.pointerCancel();
    c.element = sv;
    // The scroll view gets a press at the finger's present position, not at the original press
    // point, with over forced to true because the finger may already be outside its rectangle.
    UiPointer start = p;
    start.over = true;
    sv->pointerDown(start);
    return;
  }
}

void UiSystem::handleTouch(const Touch& t) {
  UiPointer p{t.fingerId, t.position, t.deltaPosition, t.startPosition, false};
  auto it = captures_.find(t.fingerId);
  if (t.phase == TouchPhase::Began) {
    if (UiDropdown* d = openedDropdown()) {
      // While a list is open a touch either picks from it or closes it; nothing below sees it.
      Capture c;
      c.press = t.position;
      // The capture is stored with an empty element even when the touch misses the list. That way
      // the finger that closed the list stays held until it lifts and cannot act on what lies
      // below.
      c.onList = d->listRect().contains(t.position);
      if (!c.onList) closeDropdown();
      captures_[t.fingerId] = c;
      return;
    }
    UiElement* h = handlerAt(t.position);
    if (!h) return;
    // Recorded before pointerDown runs, so isTouchOnUI already answers true for this finger inside
    // the handler.
    captures_[t.fingerId] = Capture{Ref<Component>(h), t.position};
    p.over = true;
    h->pointerDown(p);
    return;
  }
  if (it == captures_.end()) return;
  Capture& c = it->second;
  const bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  if (c.onList) {
    UiDropdown* d = openedDropdown();
    // listDragged stays set once the finger has passed the threshold, so scrolling away and coming
    // back to the press point does not pick an option on release.
    if (d && glm::length(t.position - c.press) > ui_style::kDragThreshold * d->uiScale()) c.listDragged = true;
    if (d && c.listDragged && !ends) d->scrollList(t.deltaPosition.y);
    if (d && t.phase == TouchPhase::Ended && !c.listDragged) {
      int option = d->optionAt(t.position);
      if (option >= 0) d->select(option);
    }
    if (ends) captures_.erase(it);
    return;
  }
  UiElement* h = asElement(c.element);
  // h was read before the erase because c is a reference into the map entry and dies with it.
  if (!h || !h->isActiveAndEnabled()) {  // its element went away or was hidden: it lets the finger go
    captures_.erase(it);
    if (h) h->pointerCancel();
    return;
  }
  // Uses the same lookup as a new touch, so a child that takes the pointer itself makes its parent
  // count as not under the finger.
  p.over = handlerAt(t.position) == h;
  switch (t.phase) {
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      // Small wobbles below the scaled threshold stay with the pressed element, so a tap still
      // works inside a scroll view. Elements that drag themselves keep the finger at any distance.
      // After a handover h and p.over are read again, and a Moved touch then reaches the scroll
      // view as a drag in the same frame.
      if (!h->dragsItself() && glm::length(t.position - c.press) > ui_style::kDragThreshold * h->uiScale()) {
        handOverToScrollView(c, *h, p);
        h = asElement(c.element);
        p.over = handlerAt(t.position) == h;
      }
      if (t.phase == TouchPhase::Moved) h->pointerDrag(p);
      break;
    case TouchPhase::Ended: {
      // Copied out of the capture, since erasing the entry destroys c.
      Ref<Component> keep = c.element;
      captures_.erase(it);  // before the handler runs: it may start a new touch chain of its own
      if (UiElement* e = asElement(keep)) e->pointerUp(p, p.over);
      break;
    }
    case TouchPhase::Canceled: {
      Ref<Component> keep = c.element;
      captures_.erase(it);
      if (UiElement* e = asElement(keep)) e->pointerCancel();
      break;
    }
    default:
      break;
  }
}

void UiSystem::beginFrame() {
  Input* input = engine_.findSystem<Input>();
  if (!input) return;
  for (const Touch& t : input->touches()) handleTouch(t);
  // A finger that vanished without an end (a new scene, a reset input) lets go of its element.
  for (auto it = captures_.begin(); it != captures_.end();) {
    if (input->touchById(it->first)) {
      ++it;
      continue;
    }
    if (UiElement* e = asElement(it->second.element)) e->pointerCancel();
    it = captures_.erase(it);
  }

  const glm::vec2 wheel = input->mouseScrollDelta();
  if (wheel != glm::vec2(0, 0)) {
    const glm::vec2 at = input->pointerPosition();
    if (UiDropdown* d = openedDropdown(); d && d->listRect().contains(at)) {
      // One wheel step moves the list by the height of the closed control: at 60 pixels high, a
      // wheel.y of 1 scrolls by -60.
      d->scrollList(-wheel.y * d->rect().height());
    } else if (UiElement* top = hitTest(at)) {
      bool used = false;
      // The wheel climbs from the hit element through its ancestors until one reports that it used
      // it. Unlike handlerAt, this climb does not stop at a canvas.
      for (SceneObject* o = &top->object(); o && !used; o = o->parent())
        for (UiElement* e : o->getComponents<UiElement>())
          if (!used && e->isActiveAndEnabled() && e->wheel(wheel)) used = true;
    }
  }

  // ImGui's pointer is the first touch; its widgets answer only the element that finger belongs to.
  const auto& touches = input->touches();
  imguiFinger_ = touches.empty() ? -1 : touches.front().fingerId;
  auto held = captures_.find(imguiFinger_);
  if (held != captures_.end()) {
    imguiOwner_ = held->second.element;
  } else {
    // With no capture the owner is whatever lies under the pointer, which lets widgets react to
    // hovering before a press.
    imguiOwner_ = handlerAt(touches.empty() ? input->pointerPosition() : touches.front().position);
  }
}

// ---------------------------------------------------------------- layout and drawing

void UiSystem::addCanvas(UiCanvas& c) {
  // Repeated registration is harmless, but the list holds raw pointers, so a canvas has to leave
  // through removeCanvas before it is destroyed.
  if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}

void UiSystem::removeCanvas(UiCanvas& c) { std::erase(canvases_, &c); }

void UiSystem::collectCanvases(std::vector<UiCanvas*>& out) const {
  for (UiCanvas* c : canvases_) {
    if (!c->isActiveAndEnabled()) continue;
    // A canvas below another one is laid out by the outer tree's recursion; listing it here too
    // would draw it twice.
    bool nested = false;
    for (SceneObject* o = c->object().parent(); o && !nested; o = o->parent()) nested = o->getComponent<UiCanvas>();
    if (!nested) out.push_back(c);
  }
  // Equal orders draw in creation order.
  std::sort(out.begin(), out.end(), [](UiCanvas* a, UiCanvas* b) {
    // std::sort does not keep equal items in place, so creation order settles ties: (1,2), (0,5),
    // (1,1) as sort and creation order become (0,5), (1,1), (1,2).
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->creationOrder() < b->creationOrder();
  });
}

// Walks the tree depth first, passing rectangle, clip, scale and group state down by value so that
// siblings do not affect each other. An inactive object cuts off its whole subtree. A root canvas
// fills the rectangle it is given instead of computing one from its RectTransform.
void UiSystem::layout(SceneObject& o, const UiRect& parent, const UiRect& clip, float scale, float alpha,
                      bool interactable, bool blocks) {
  if (!o.activeInHierarchy()) return;
  UiRect r = parent;
  float childScale = scale;
  auto* rt = o.getComponent<RectTransform>();
  const bool root = o.getComponent<UiCanvas>() && (!o.parent() || !o.parent()->getComponentInParent<UiCanvas>());
  if (rt && rt->enabled() && !root) {
    r = rt->computeRect(parent, scale);
    const glm::vec3 s = o.transform().localScale();
    // Text and spacing need a single factor, so the two axes are averaged: scale 2 with a local
    // scale of (0.5, 1) gives the children 2 * 1.5 * 0.5 = 1.5. The object's own elements still
    // get the incoming scale.
    childScale = scale * (std::abs(s.x) + std::abs(s.y)) * 0.5f;
  }
  if (rt) rt->rect_ = r;
  if (auto* g = o.getComponent<UiCanvasGroup>(); g && g->enabled()) {
    // Groups multiply, so 0.5 inside 0.5 gives 0.25. The two flags are and-ed: an inner group can
    // switch them off but not back on.
    alpha *= clamp01(g->alpha);
    interactable = interactable && g->interactable;
    blocks = blocks && g->blocksRaycasts;
  }
  bool hasElements = false;
  for (UiElement* e : o.getComponents<UiElement>()) {
    e->rect_ = r;
    e->clip_ = r.intersect(clip);
    e->scale_ = scale;
    e->alpha_ = alpha;
    e->groupInteractable_ = interactable;
    e->blocks_ = blocks;
    hasElements = true;
  }
  // Added before the children are visited, which puts a parent beneath its children both in
  // drawing and in the hit order.
  if (hasElements) nodes_.push_back({&o, r, clip, scale, alpha, interactable, blocks});
  UiRect childClip = clip;
  // A scroll view clips its children to its rectangle but not its own elements, which are drawn
  // under the clip it inherited.
  if (auto* sv = o.getComponent<UiScrollView>(); sv && sv->isActiveAndEnabled()) childClip = clip.intersect(r);
  for (Transform* child : o.transform().children())
    layout(child->object(), r, childClip, childScale, alpha, interactable, blocks);
}

void UiSystem::drawPass(UiDrawContext& ctx, std::vector<Hit>* hits) {
  for (const Node& n : nodes_) {
    ctx.scale = n.scale;
    ctx.alpha = n.alpha;
    ctx.interactable = n.interactable;
    if (!ctx.dryRun()) ctx.list->PushClipRect(ctx.imMin(n.clip), ctx.imMax(n.clip), true);
    for (const auto& comp : n.object->components()) {
      auto* e = dynamic_cast<UiElement*>(comp.get());
      if (!e || !e->isActiveAndEnabled()) continue;
      // A throwing element is logged and skipped, so the rest of the frame is still drawn and the
      // clip rectangle pushed above is popped.
      try {
        e->draw(ctx);
      } catch (const std::exception& ex) {
        log::error("{}.draw on '{}' failed: {}", e->classInfo().name, n.object->name(), ex.what());
      }
      if (hits && n.blocks && e->raycastTarget()) {
        // Only the visible part can be hit: a target spanning 0 to 100 under a clip of 40 to 200
        // answers from 40 to 100, and one scrolled fully out of view is not recorded.
        UiRect visible = e->rect().intersect(n.clip);
        if (!visible.empty()) hits->push_back({Ref<Component>(e), visible});
      }
    }
    if (!ctx.dryRun()) ctx.list->PopClipRect();
  }
}

void UiSystem::feedImGui(float screenH) {
  ImGuiIO& io = ImGui::GetIO();
  io.MouseWheel = io.MouseWheelH = 0;  // the wheel belongs to scroll views and the camera, not ImGui
  Input* input = engine_.findSystem<Input>();
  if (!input) {
    io.MouseDown[0] = false;
    return;
  }
  glm::vec2 pos = input->pointerPosition();
  bool down = false;
  if (input->touchCount() > 0) {
    const Touch& t = input->touch(0);
    pos = t.position;
    down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  }
  // ImGui counts y downwards from the top, the UI upwards from the bottom: on a 720 pixel screen,
  // y = 100 becomes 620.
  io.MousePos = ImVec2(pos.x, screenH - pos.y);
  io.MouseDown[0] = down;
  for (std::size_t i = 0; i < std::size(kKeys); ++i) io.KeysDown[i + 1] = input->keyHeld(kKeys[i].code);
  io.KeyCtrl = input->keyHeld(SDLK_LCTRL) || input->keyHeld(SDLK_RCTRL);
  io.KeyShift = input->keyHeld(SDLK_LSHIFT) || input->keyHeld(SDLK_RSHIFT);
  io.KeyAlt = input->keyHeld(SDLK_LALT) || input->keyHeld(SDLK_RALT);
  io.KeySuper = input->keyHeld(SDLK_LGUI) || input->keyHeld(SDLK_RGUI);
  if (!input->textInput().empty()) io.AddInputCharactersUTF8(input->textInput().c_str());
}

void UiSystem::ensureBackend(SDL_Renderer* renderer) {
  // Does nothing while the renderer stays the same. On a change the old backend is shut down
  // first, and a failed Init leaves backendRenderer_ null, so the next draw tries again. The UI's
  // context must be current here.
  if (renderer == backendRenderer_) return;
  if (backendRenderer_) ImGui_ImplSDLRenderer_Shutdown();
  backendRenderer_ = nullptr;
  if (renderer && ImGui_ImplSDLRenderer_Init(renderer)) backendRenderer_ = renderer;
}

void UiSystem::draw() {
  const auto start = std::chrono::steady_clock::now();
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  Renderer* renderer = engine_.findSystem<Renderer>();
  SDL_Renderer* sdl = renderer ? renderer->sdl() : nullptr;
  // A screen of zero size is raised to 1 by 1, so scale computations do not start from zero.
  const glm::vec2 screen = glm::max(screenSize(), glm::vec2(1, 1));

  nodes_.clear();
  std::vector<UiCanvas*> canvases;
  collectCanvases(canvases);
  const UiRect whole{{0, 0}, screen};
  for (UiCanvas* c : canvases) layout(c->object(), whole, whole, c->scaleFor(screen), 1, true, true);

  UiDrawContext ctx;
  ctx.ui = this;
  ctx.fonts = fonts_.get();
  ctx.renderer = sdl;
  ctx.boxes = sdl && useBoxes_ ? &boxes_ : nullptr;
  boxes_.newFrame();
  ctx.screenHeight = screen.y;

  // Measuring pass: note every font size, so the atlas holds them before anything is drawn.
  fonts_->beginFrame();
  drawPass(ctx, nullptr);
  UiDropdown* open = openedDropdown();
  // The open list is measured as well, or its font sizes would be absent from the atlas when it is
  // drawn.
  if (open) {
    ctx.scale = open->uiScale();
    open->drawList(ctx);
  }
  // Has to happen before NewFrame, because ImGui locks the atlas until the frame ends.
  if (fonts_->needsBuild() || fonts_->builtCount() == 0) fonts_->build(*io.Fonts);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(fonts_->texture(sdl)));
  ensureBackend(sdl);

  io.DisplaySize = ImVec2(screen.x, screen.y);
  // ImGui requires a positive time step, so a frame of 0 seconds is passed as 0.0001.
  io.DeltaTime = std::max(engine_.time().unscaledDeltaTime, 1e-4f);
  feedImGui(screen.y);

  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse;
  std::string windowId = appNames().uiWindowId;
  // ImGui does not accept an empty window name.
  if (windowId.empty()) windowId = "##ui";
  ImGui::Begin(windowId.c_str(), nullptr, flags);
  ctx.list = ImGui::GetWindowDrawList();
  std::vector<Hit> hits;
  drawPass(ctx, &hits);
  if (open && open->isActiveAndEnabled()) {
    // Drawn after all nodes so it lies on top. The context still carries the last node's values,
    // hence the reset of scale, alpha and interactable, and the clip is the full screen, not an
    // intersection.
    ctx.scale = open->uiScale();
    ctx.alpha = 1;
    ctx.interactable = true;
    ctx.list->PushClipRect(ImVec2(0, 0), io.DisplaySize, false);
    open->drawList(ctx);
    ctx.list->PopClipRect();
  }
  ImGui::End();
  ImGui::Render();
  ImDrawData* drawData = ImGui::GetDrawData();
  if (backendRenderer_) {
    SDL_Surface* surface = renderer && useSoftwareFills_ ? renderer->softwareSurface() : nullptr;
    if (!renderDrawDataInSoftware(backendRenderer_, surface, drawData)) ImGui_ImplSDLRenderer_RenderDrawData(drawData);
  }
  stats_ = {};
  for (int i = 0; drawData && i < drawData->CmdListsCount; ++i) {
    // Three indices make a triangle, so a list of 300 counts as 100.
    stats_.triangles += drawData->CmdLists[i]->IdxBuffer.Size / 3;
  }
  // Replaced once the pass is complete, so a hit test made while elements draw still sees the
  // previous frame's whole list.
  hits_ = std::move(hits);

  editingText_ = io.WantTextInput;
  // On phones this shows and hides the on-screen keyboard.
  if (SDL_WasInit(SDL_INIT_VIDEO) && editingText_ != textInputStarted_) {
    if (editingText_) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
    textInputStarted_ = editingText_;
  }
  if (previous && previous != imgui_) ImGui::SetCurrentContext(previous);

  // Events raised from inside ImGui widgets run now, outside the ImGui frame.
  while (!deferred_.empty()) {
    // The batch is moved out first because a callback may call defer and grow deferred_ during the
    // loop. Such additions run in the next round of this same draw, so a callback must not
    // re-queue itself unconditionally.
    auto batch = std::move(deferred_);
    deferred_.clear();
    for (auto& f : batch) f();
  }
  stats_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bb

#include "game/body/body_texture_handle.h"

#include "engine/physics/joint.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/body_part.h"
#include "game/body/body_services.h"

#include <algorithm>
#include <cmath>

namespace bb::game {

namespace painting {

Color32 toPixel(const Color& c) {
  auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

std::vector<Color32> toPixels(const std::vector<Color>& palette) {
  std::vector<Color32> out;
  out.reserve(palette.size());
  for (const Color& c : palette) out.push_back(toPixel(c));
  return out;
}

glm::ivec2 pixelOf(const SpriteRenderer& renderer, glm::vec2 world) {
  if (!renderer.sprite) return {0, 0};
  const Sprite& s = *renderer.sprite;
  glm::vec2 l = renderer.transform().inverseTransformPoint(world);
  // A flipped renderer mirrors its sprite about the pivot, so the pixel under the point mirrors too.
  if (renderer.flipX) l.x = -l.x;
  if (renderer.flipY) l.y = -l.y;
  // Counted from the sprite's bottom-left corner: with a centred pivot this is the local point
  // plus the half size; segments have their pivot on a joint, which this keeps in place.
  const glm::vec2 fromCorner = (l - s.localMin()) * s.pixelsPerUnit;
  return {static_cast<int>(std::trunc(fromCorner.x)), static_cast<int>(std::trunc(fromCorner.y))};
}

bool adoptSprite(SpriteRenderer& renderer, SpritePtr& own) {
  if (!renderer.sprite) return false;
  if (own && renderer.sprite == own) return true;
  own = renderer.sprite->withOwnTexture();
  renderer.sprite = own;
  return true;
}

void markDisc(std::vector<Color32>& mask, int maskWidth, float width, float height, int cx, int cy, int diameter,
              Color32 mark) {
  const int r = diameter / 2;
  const long long r2 = static_cast<long long>(r) * r;
  for (int y = cy - r; y <= cy + r - 1; ++y) {
    if (y < 0 || static_cast<float>(y) >= height) continue;
    for (int x = cx - r; x <= cx + r - 1; ++x) {
      if (x < 0 || static_cast<float>(x) >= width) continue;
      const long long dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy > r2) continue;
      const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * maskWidth;
      if (i >= mask.size() || mask[i].a == 0) continue;
      mask[i] = mark;
    }
  }
}

}  // namespace painting

namespace {

// Wound colours for a segment whose scene gave fewer than two: dark rim, raw flesh.
constexpr Color32 kDefaultCut[2] = {{150, 18, 24, 255}, {92, 8, 14, 255}};

}  // namespace

void useBodyEffectTemplates(BodyServices& refs) {
  refs.fireParticlePrefab.path = "templates/effects/fire_body.json";
  refs.acidBodyParticlePrefab.path = "templates/effects/acid_body.json";
  refs.iceBodyParticlePrefab.path = "templates/effects/ice_body.json";
}

void BodyTextureHandle::declare(Fields& f) {
  f.field("diameter", &BodyTextureHandle::diameter)
      .field("targetColor", &BodyTextureHandle::targetColor)
      .field("cutColors", &BodyTextureHandle::cutColors)
      .field("acidSpeed", &BodyTextureHandle::acidSpeed)
      .field("acidColors", &BodyTextureHandle::acidColors)
      .field("fireColors", &BodyTextureHandle::fireColors)
      .field("fireSource", &BodyTextureHandle::fireSource);
}

Texture* BodyTextureHandle::spriteTexture() const {
  return spriteRenderer && spriteRenderer->sprite ? spriteRenderer->sprite->texture.get() : nullptr;
}

glm::ivec2 BodyTextureHandle::pixelOf(glm::vec2 world) const {
  return spriteRenderer ? painting::pixelOf(*spriteRenderer, world) : glm::ivec2(0, 0);
}

// ---------------------------------------------------------------- first frame

void BodyTextureHandle::onStart() { prepare(); }

bool BodyTextureHandle::prepare() {
  if (ready_) return true;
  auto* renderer = getComponent<SpriteRenderer>();
  if (!renderer || !renderer->sprite) return false;
  spriteRenderer = renderer;
  maskedTexture = renderer->sprite->texture;
  ppu = renderer->sprite->pixelsPerUnit;
  own_.reset();
  painting::adoptSprite(*renderer, own_);
  // The mask starts as the picture itself: its pure white pixels count as painted from the start.
  maskColors = own_->texture->pixels();
  maskWidth_ = own_->texture->width();
  ready_ = true;
  getMaskedSprite();
  image = own_;
  width = image->size().x * image->pixelsPerUnit;
  height = image->size().y * image->pixelsPerUnit;
  return true;
}

Texture* BodyTextureHandle::canvas() {
  if (!prepare() || !spriteRenderer) return nullptr;
  if (!painting::adoptSprite(*spriteRenderer, own_)) return nullptr;
  return own_->texture.get();
}

void BodyTextureHandle::show(const std::vector<Color32>& pixels) {
  Texture* tex = canvas();
  if (!tex || pixels.size() != tex->pixels().size()) return;
  tex->setPixels(pixels);
  tex->apply();
}

// ---------------------------------------------------------------- paint and wounds

void BodyTextureHandle::getMaskedSprite() {
  Texture* tex = canvas();
  if (!tex) return;
  const Color32 target = painting::toPixel(targetColor);
  const int w = tex->width();
  const std::vector<Color32>& s = tex->pixels();
  const std::size_t n = std::min(maskColors.size(), s.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (maskColors[i] != Color32::white()) continue;
    // A painted pixel that a wound has opened stays open.
    const Color32 want = s[i].a != 0 ? target : Color32::transparent();
    if (s[i] != want) tex->setPixel(static_cast<int>(i % w), static_cast<int>(i / w), want);
  }
  tex->apply();
}

void BodyTextureHandle::changePixels(int centreX, int centreY, int discDiameter) {
  painting::markDisc(maskColors, maskWidth_, width, height, centreX, centreY, discDiameter, Color32::white());
  getMaskedSprite();
}

void BodyTextureHandle::fillColorInPosition(glm::vec2 affectPos, Color newColor, int newDiameter) {
  targetColor = newColor;
  if (!canvas()) return;
  const glm::ivec2 p = pixelOf(affectPos);
  changePixels(p.x, p.y, newDiameter);
}

void BodyTextureHandle::takeBlood(glm::vec2 affectPos, Color /*newColor*/, int newDiameter) {
  diameter = newDiameter;
  if (!canvas()) return;
  const glm::ivec2 p = pixelOf(affectPos);
  cutToBody(p.x, p.y);
}

void BodyTextureHandle::cutToBody(int centreX, int centreY) {
  Texture* tex = canvas();
  if (!tex) return;
  const Color32 inner = cutColors.size() >= 2 ? painting::toPixel(cutColors[0]) : kDefaultCut[0];
  const Color32 outer = cutColors.size() >= 2 ? painting::toPixel(cutColors[1]) : kDefaultCut[1];
  const int w = tex->width();
  const std::size_t length = tex->pixels().size();
  // Rows and columns from centre - lo to centre + hi; only opaque pixels change, so the stamp
  // clips to the outline and a hole, once open, stays open.
  auto square = [&](int lo, int hi, Color32 c) {
    for (int y = centreY - lo; y <= centreY + hi; ++y)
      for (int x = centreX - lo; x <= centreX + hi; ++x) {
        if (x < 0 || y < 0 || static_cast<float>(x) >= width || static_cast<float>(y) >= height) continue;
        const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * maskWidth_;
        if (i >= length || tex->pixels()[i].a == 0) continue;
        tex->setPixel(static_cast<int>(i % w), static_cast<int>(i / w), c);
      }
  };
  square(3, 2, outer);
  square(2, 1, inner);
  square(1, 0, Color32::transparent());
  tex->apply();
}

void BodyTextureHandle::applyTexture(SpritePtr targetSprite) {
  if (!targetSprite) return;
  prepare();  // the first frame's sizes come from the segment's own sprite, not the clothing
  auto* renderer = spriteRenderer ? spriteRenderer.get() : getComponent<SpriteRenderer>();
  if (!renderer) return;
  spriteRenderer = renderer;
  renderer->sprite = targetSprite;
  own_.reset();
  painting::adoptSprite(*renderer, own_);
  maskedTexture = targetSprite->texture;
  maskColors = own_->texture->pixels();
  maskWidth_ = own_->texture->width();
  if (image) {
    width = image->size().x * image->pixelsPerUnit;
    height = image->size().y * image->pixelsPerUnit;
  }
}

void BodyTextureHandle::changeSprite(SpritePtr updatedSprite) {
  if (spriteRenderer) spriteRenderer->sprite = std::move(updatedSprite);
}

// ---------------------------------------------------------------- effects on the segment

bool BodyTextureHandle::routineRuns(RoutineHandle h) const { return h && engine().isRoutineRunning(h); }

HingeJoint2D* BodyTextureHandle::hinge() const { return getComponent<HingeJoint2D>(); }

bool BodyTextureHandle::insideWater() const {
  if (waterTest) return waterTest(object());
  BodyServices* services = bodyServices(engine());
  return services && services->isInsideWater(transform());
}

SceneObject* BodyTextureHandle::spawnEffect(const TemplateRef& effect) {
  if (effect.empty()) return nullptr;
  // Centred on the picture rather than on the pivot, which sits on a joint at the limb's end.
  glm::vec2 centre{0, 0};
  if (spriteRenderer && spriteRenderer->sprite) {
    centre = (spriteRenderer->localMin() + spriteRenderer->localMax()) * 0.5f;
    if (spriteRenderer->flipX) centre.x = -centre.x;
    if (spriteRenderer->flipY) centre.y = -centre.y;
  }
  return engine().instantiate(effect, transform().transformPoint(centre), transform().rotation(), &object());
}

void BodyTextureHandle::stopEmitting(SceneObject* effect) {
  if (!effect) return;
  for (ParticleEmitter* e : effect->getComponentsInChildren<ParticleEmitter>(true)) e->stop();
}

void BodyTextureHandle::destroyEffect(Ref<SceneObject>& effect) {
  if (SceneObject* o = effect.get()) engine().destroy(*o);
  effect.reset();
}

void BodyTextureHandle::detachSegment() {
  // A body part hurts the segment it hung from and applies the vital-segment rule; a bare
  // painted object just loses its hinge.
  if (BodyPart* part = getComponent<BodyPart>()) {
    part->destroyHingeJoint();
    return;
  }
  if (HingeJoint2D* h = hinge()) {
    h->setEnabled(false);  // out of the simulation now; the component goes at the next safe point
    engine().destroy(*h);
  }
}

void BodyTextureHandle::destroySegment() {
  if (BodyPart* part = getComponent<BodyPart>()) {
    part->destroyBodyPart();
    return;
  }
  engine().destroy(object());
}

namespace {
TemplateRef effectOf(Engine& e, TemplateRef BodyServices::*which) {
  const BodyServices* refs = e.service<BodyServices>();
  return refs ? refs->*which : TemplateRef{};
}
}  // namespace

// ---- fire

void BodyTextureHandle::hotBody() {
  if (isFiring || routineRuns(hotProcess)) return;
  if (insideWater()) {
    fireExit();
    return;
  }
  if (!isActiveAndEnabled()) return;  // an inactive segment cannot run the fire
  isFiring = true;
  hotProcess = startRoutine(fireToBody());
}

void BodyTextureHandle::fireExit() {
  if (routineRuns(hotProcess)) stopRoutine(hotProcess);
  hotProcess = {};
  destroyEffect(currentFireObject);
  isFiring = false;
}

Routine BodyTextureHandle::fireToBody() {
  if (iceBodyProcessing) {
    iceExit();
    co_await WaitSeconds{1};
  }
  if (routineRuns(acidProcessing)) {
    stopRoutine(acidProcessing);
    acidProcessing = {};
    destroyEffect(currentAcidObject);
  }
  Texture* tex = canvas();
  std::vector<Color32> original = tex ? tex->pixels() : std::vector<Color32>{};
  if (!currentFireObject) currentFireObject = spawnEffect(effectOf(engine(), &BodyServices::fireParticlePrefab));
  Random& random = engine().random();
  for (int n = 0; n <= 9; ++n) {
    // Flames flicker: each pass starts again from the picture the fire found, so about half the
    // pixels show fire at any time. Only the limb burns: the transparent margin of its picture
    // stays clear (a segment's picture is a rectangle wider than the limb, and fire specks there
    // would draw boxes); the fire effect carries the flames past the outline.
    if ((tex = canvas())) {
      if (original.size() != tex->pixels().size()) original = tex->pixels();  // dressed meanwhile
      const std::vector<Color32> palette = painting::toPixels(fireColors);
      scratch_.resize(original.size());
      for (std::size_t i = 0; i < original.size(); ++i) {
        const bool burn = random.range(0, 100) < 50 && original[i].a != 0 && !palette.empty();
        scratch_[i] = burn ? palette[random.range(0, static_cast<int>(palette.size()))] : original[i];
      }
      show(scratch_);
    }
    co_await WaitSeconds{5};
  }
  detachSegment();
  stopEmitting(currentFireObject.get());
  co_await WaitSeconds{static_cast<float>(random.range(1, 5))};
  destroySegment();
}

// ---- acid

void BodyTextureHandle::takeAcid() {
  if (acidApplied || routineRuns(acidProcessing) || routineRuns(hotProcess)) return;
  if (!isActiveAndEnabled()) return;
  acidProcessing = startRoutine(acidToBody());
  acidApplied = true;
}

Routine BodyTextureHandle::acidToBody() {
  Texture* tex = canvas();
  std::vector<Color32> eaten = tex ? tex->pixels() : std::vector<Color32>{};
  // Like fire, acid eats the limb and leaves the transparent margin of its picture alone.
  auto limbOf = [](const std::vector<Color32>& px) {
    std::vector<bool> limb(px.size());
    for (std::size_t i = 0; i < px.size(); ++i) limb[i] = px[i].a != 0;
    return limb;
  };
  std::vector<bool> limb = limbOf(eaten);
  if (!currentFireObject) currentAcidObject = spawnEffect(effectOf(engine(), &BodyServices::acidBodyParticlePrefab));
  Random& random = engine().random();
  for (int n = 0; n < 15; ++n) {
    // Acid accumulates: each pass eats into the previous one.
    if ((tex = canvas())) {
      if (eaten.size() != tex->pixels().size()) {  // dressed meanwhile
        eaten = tex->pixels();
        limb = limbOf(eaten);
      }
      const std::vector<Color32> palette = painting::toPixels(acidColors);
      for (std::size_t i = 0; i < eaten.size(); ++i)
        if (random.range(0, 100) < 50 && limb[i] && !palette.empty())
          eaten[i] = palette[random.range(0, static_cast<int>(palette.size()))];
      show(eaten);
    }
    if (n == 5) detachSegment();  // the sixth pass, 25 s in
    co_await WaitSeconds{5};
  }
  acidProcessing = {};
  stopEmitting(currentAcidObject.get());
  co_await WaitSeconds{static_cast<float>(random.range(1, 5))};
  destroySegment();
}

// ---- ice

void BodyTextureHandle::startIce() {
  if (iceBodyProcessing) return;
  if (isFiring) fireExit();
  iceBodyProcessing = true;
  destroyEffect(currentIceParticle);
  currentIceParticle = spawnEffect(effectOf(engine(), &BodyServices::iceBodyParticlePrefab));
  if (HingeJoint2D* h = hinge()) {
    lastLimit = {h->lowerAngle, h->upperAngle, h->useLimits};
    // Held where it is: both limits at the current angle (switched on if the hinge had none).
    const float angle = h->jointAngle();
    h->lowerAngle = angle;
    h->upperAngle = angle;
    h->useLimits = true;
  }
  Texture* tex = canvas();
  if (!tex) return;
  beforeIce = tex->pixels();
  afterIce = beforeIce;
  for (Color32& c : afterIce) {
    if (c.a == 0) continue;
    // Pale cyan whose red channel keeps the pixel's brightness.
    c = {static_cast<uint8_t>((c.r + c.g + c.b) / 3), 255, 255, 255};
  }
  show(afterIce);
}

void BodyTextureHandle::iceExit() {
  if (!iceBodyProcessing) return;
  if (HingeJoint2D* h = hinge()) {
    h->lowerAngle = lastLimit.lower;
    h->upperAngle = lastLimit.upper;
    h->useLimits = lastLimit.enabled;
  }
  if (Texture* tex = canvas()) {
    scratch_ = tex->pixels();
    const std::size_t n = std::min({scratch_.size(), afterIce.size(), beforeIce.size()});
    for (std::size_t i = 0; i < n; ++i)
      if (scratch_[i] == afterIce[i]) scratch_[i] = beforeIce[i];
    show(scratch_);
  }
  iceBodyProcessing = false;
  destroyEffect(currentIceParticle);
}

// ---- water

void BodyTextureHandle::fixedUpdate() {
  if (!isFiring && !iceBodyProcessing) return;
  if (isFiring && insideWater()) fireExit();
  if (iceBodyProcessing && insideWater()) iceExit();
}

}  // namespace bb::game

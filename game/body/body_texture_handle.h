#pragma once
// The pixel painter of one ragdoll segment. Damage is drawn into the segment's own sprite rather
// than with decals: wounds are stamped as small square cuts with a hole in the middle, paint is
// drawn as discs through a mask, fire and acid repaint the limb's pixels with palette colours
// every 5 s until it falls off and is destroyed, and frost tints it pale cyan and holds its joint.
// The transparent margin around the limb in its picture is left alone by fire and acid, so a
// burning or dissolving limb keeps its outline (clear palette entries open holes in it).
//
// Every change gives the segment a new look of the same size, point-filtered. The segment's
// sprite is first copied into a texture of its own (so one ragdoll's wounds never show on another
// sharing the art); from then on a change writes only its pixels into that texture and updates it
// in place, so fifty burning segments cost a few kilobytes of copying every 5 s and no
// allocation. A sprite that someone else puts on the renderer (clothing) is adopted the same way
// the next time it is painted.
//
// Pixels are addressed as textures are: (x, y) at index x + y * width, y = 0 the bottom row.
// A world point becomes a pixel by taking it into the segment's local space and counting pixels
// from the sprite's bottom-left corner (truncated toward zero), mirrored with the renderer's flip.
//
// Effects exclude one another: freezing puts out fire; burning thaws a frozen segment first
// (after 1 s) and ends acid; acid does not start on a burning segment (and is not remembered)
// and takes a segment only once; water, each physics step, puts out fire and thaws ice.
#include "engine/core/component.h"
#include "engine/render/sprite.h"

#include <glm/vec2.hpp>

#include <functional>
#include <vector>

namespace bb {
class SpriteRenderer;
class HingeJoint2D;
}  // namespace bb

namespace bb::game {

class BodyServices;

// Points the shared references at the fire, acid and ice effects a painted segment wears.
void useBodyEffectTemplates(BodyServices& refs);

// A hinge's angle limits as freezing found them (degrees).
struct JointLimits {
  float lower = 0;
  float upper = 0;
  bool enabled = false;  // whether the hinge used its limits
};

namespace painting {
// Colours become pixels with their channels rounded to 8 bits; two pixels are the same colour
// when all four channels are equal.
Color32 toPixel(const Color& c);
std::vector<Color32> toPixels(const std::vector<Color>& palette);
// The pixel under a world point for a renderer's current sprite (see the header comment); the
// result may lie outside the sprite.
glm::ivec2 pixelOf(const SpriteRenderer& renderer, glm::vec2 world);
// Makes sure the renderer shows a sprite whose texture only `own` holds: when the renderer's
// sprite is not `own`, it is copied (pixels, pivot, pixels per unit) and put on the renderer.
// Returns false when the renderer has no sprite.
bool adoptSprite(SpriteRenderer& renderer, SpritePtr& own);
// The mask entries a disc marks (see BodyTextureHandle::changePixels) receive `mark`.
void markDisc(std::vector<Color32>& mask, int maskWidth, float width, float height, int cx, int cy, int diameter,
              Color32 mark);
}  // namespace painting

class BodyTextureHandle : public Component {
  BB_COMPONENT(BodyTextureHandle)

 public:
  // ---- set in the scene ----
  int diameter = 50;                   // the diameter last asked of a wound stamp; recorded only
  Color targetColor = Color::white();  // what painted pixels show; every paint call replaces it
  std::vector<Color> cutColors;        // wound: [0] inner square, [1] outer square
  float acidSpeed = 1;                 // kept for the scenes; nothing reads it
  std::vector<Color> acidColors;       // acid palette
  std::vector<Color> fireColors;       // fire palette
  std::vector<Color> fireSource;       // kept for the scenes; nothing reads it

  // ---- what the first frame and the effects set (read freely; written by this class only) ----
  TexturePtr maskedTexture;     // the texture the paint mask was taken from
  float width = 0, height = 0;  // pixel size of the sprite of the first frame
  SpritePtr image;              // the masked sprite of the first frame
  Ref<SpriteRenderer> spriteRenderer;
  std::vector<Color32> maskColors;      // the paint mask: a white entry marks a painted pixel
  float ppu = 0;                        // pixels per unit of the segment's sprite
  bool acidApplied = false;             // acid took this segment once; never cleared
  RoutineHandle acidProcessing;         // the acid routine while it runs
  Ref<SceneObject> currentAcidObject;   // the acid effect on the segment
  RoutineHandle hotProcess;             // the burning routine while it runs
  Ref<SceneObject> currentFireObject;   // the fire effect on the segment
  bool isFiring = false;                // the segment is burning
  JointLimits lastLimit;                // the hinge's limits before freezing
  std::vector<Color32> beforeIce;       // the pixels just before freezing
  std::vector<Color32> afterIce;        // the frozen pixels
  bool iceBodyProcessing = false;       // the segment is frozen
  Ref<SceneObject> currentIceParticle;  // the ice effect on the segment

  static void declare(Fields& f);

  // The texture now on the renderer (null without a sprite).
  Texture* spriteTexture() const;
  // The pixel under a world point.
  glm::ivec2 pixelOf(glm::vec2 world) const;
  bool ready() const { return ready_; }

  // A disc of `newDiameter` pixels in `newColor`, through the mask: the colour shows on
  // opaque pixels and recolours everything painted before.
  void fillColorInPosition(glm::vec2 affectPos, Color newColor, int newDiameter);
  // A wound at a world point: a fixed 6 x 6 stamp (outer, inner colour and a 2 x 2 hole), only on
  // opaque pixels, so it clips to the outline and a second stamp at the same point changes
  // nothing. The diameter is recorded, the colour ignored.
  void takeBlood(glm::vec2 affectPos, Color newColor, int newDiameter);
  // Starts burning: ten passes 5 s apart, then the segment is detached and destroyed 1 to 4 s
  // later. Nothing happens while it burns; in water the fire goes out at once.
  void hotBody();
  // Starts acid: fifteen accumulating passes 5 s apart, detached on the sixth, destroyed 1 to 4 s
  // after the last. Once per segment, and never on a burning one.
  void takeAcid();
  // Freezes: the ice effect, the joint held at its angle, every opaque pixel pale cyan.
  void startIce();
  // Puts out the fire; the burnt look stays.
  void fireExit();
  // Thaws: the joint's limits come back, every pixel unchanged since freezing gets its old colour
  // (wounds and paint made while frozen stay).
  void iceExit();
  // Dresses the segment: the sprite becomes `targetSprite` and the paint mask is taken from it.
  void applyTexture(SpritePtr targetSprite);
  // Puts a sprite on the renderer.
  void changeSprite(SpritePtr updatedSprite);

  // Whether a scene object stands in water. By default the environment's water power answers,
  // through NaturalController::isInsideWater(Transform&) once it has one (until then nothing is
  // in water); a test or a tool may answer instead.
  static inline std::function<bool(const SceneObject&)> waterTest;
  bool insideWater() const;

  void onStart() override;
  void fixedUpdate() override;

 private:
  // The first-frame set-up; run early when a call comes before the first frame.
  bool prepare();
  // The renderer's sprite, adopted into a texture of our own; null without one.
  Texture* canvas();
  void getMaskedSprite();
  void changePixels(int centreX, int centreY, int discDiameter);
  void cutToBody(int centreX, int centreY);
  Routine acidToBody();
  Routine fireToBody();
  // Writes a whole pixel array into the canvas and updates it.
  void show(const std::vector<Color32>& pixels);
  SceneObject* spawnEffect(const TemplateRef& effect);
  static void stopEmitting(SceneObject* effect);
  void destroyEffect(Ref<SceneObject>& effect);
  HingeJoint2D* hinge() const;
  // Detaching and destroying go through the segment's body part when it has one.
  void detachSegment();
  void destroySegment();
  bool routineRuns(RoutineHandle h) const;

  bool ready_ = false;
  SpritePtr own_;                 // the sprite on the renderer whose texture is ours
  int maskWidth_ = 0;             // row length of the mask (the masked texture's width)
  std::vector<Color32> scratch_;  // reused by the whole-texture passes
};

}  // namespace bb::game

#pragma once
// The sprite slicer: cuts a scene object's picture into physical pieces.
//
// What is cut is the object's solid shape: the opaque pixels of its SpriteRenderer traced into
// convex parts (see sprite_outline.h), or, for a piece of an earlier cut, the polygons of its
// PolygonCollider2Ds (its PolygonPieceRenderers' own polygons when it has none). Every cut splits the parts it runs
// right through; parts that still touch along an edge no cut made stay together as one piece.
//
// Each piece is a new scene object beside the cut one (same parent, layer, tag, rotation and
// scale, placed at the piece's centre) carrying:
//  - a PolygonPieceRenderer showing the piece's part of the picture: the texels whose centres
//    lie inside the piece, copied into a texture of the piece's own, drawn over exactly the
//    rectangle of texels they came from. Every texture coordinate is a whole texel, so the art
//    lands on the very screen pixels it had, with every renderer (a software rasteriser rounds
//    fractional texture coordinates); each texel goes to one piece, so cuts leave no gap and no
//    texel twice, and a cut edge shows as a clean step of whole texels, as pixel art should;
//  - a PolygonCollider2D per convex part of the cut outline (its solid shape);
//  - a Rigidbody2D copied from the cut object's with its share of the mass (by area), the
//    velocity the cut object had at the piece's centre and its angular velocity.
// Colliders copy the cut object's first collider's material. A part too thin for the physics
// to make a shape from, or holding no opaque texel, gets no collider (its texels still show);
// a piece with texels but no such part (a sliver between two nearly parallel cuts) becomes a
// speck whose collider is the box of its texels; a piece with no opaque texel is not made.
//
// A piece is cut again the same way: its colliders are its solid shape and its renderer's
// texture is the picture.
//
// The cut object is deactivated at once (it leaves the physics world before the next step, so
// its pieces never fight it) and destroyed; its children go with it. A call that cuts nothing
// (the segment misses or does not run right through, or the object has nothing to cut, or it is
// already being destroyed) changes nothing and returns no result.
//
// Breaks spread over frames: the game asks for its cuts through schedule() rather than cutting at
// once, so that hundreds of objects breaking in one step do not all pay in one frame. Each frame
// cuts at most settings.cutsPerFrame objects: a request made while that frame's budget lasts and
// nothing waits is cut at once; the others wait, in the order asked, and are cut in the following
// frames (in the slicer's update). A waiting object stays as it is, in the world, until its turn;
// asking again for an object that already waits changes nothing (the first request wins); an
// object destroyed or deactivated before its turn is dropped with its request.
//
// A mass break: once settings.massBreakQueue objects wait, every waiting cut until none is left
// makes debris (Collider::setDebris): its pieces collide with the world, with whole objects and
// with the pieces of ordinary breaks, but not with each other. Hundreds of breaks then leave
// thousands of pieces lying where they fall, instead of one heap in which every piece touches
// its neighbours, which would cost the physics more than the rest of the frame together. The
// few breaks of ordinary play never wait that long, and their pieces heap.
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"
#include "engine/slicer/slice_geometry.h"
#include "engine/slicer/sprite_outline.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace bb {

// One cut object and the pieces it became.
struct SliceResult {
  Ref<SceneObject> slicedObject;         // destroyed by the cut
  std::vector<Ref<SceneObject>> pieces;  // new scene objects
};

struct SlicerSettings {
  slicer::OutlineOptions outline;
  // World units: a part thinner than this could not become a physics shape.
  float minPartThickness = 0.004f;
  // Objects cut in one frame through schedule() (at least one).
  int cutsPerFrame = 12;
  // Objects waiting from which on the waiting cuts are a mass break's (0: never).
  int massBreakQueue = 48;
};

class SpriteSlicer : public EngineSystem {
 public:
  explicit SpriteSlicer(Engine& engine);
  static SpriteSlicer& of(Engine& engine) { return engine.system<SpriteSlicer>(); }

  // Cuts the object along the world-space segment from `from` to `to`.
  std::vector<SliceResult> slice(SceneObject& target, glm::vec2 from, glm::vec2 to);
  // Breaks the object with `cuts` random cuts, then pushes every piece away from the object's
  // centre with `force` (newtons, over the next physics step). Each cut is a line through a
  // random point of the solid shape (area-weighted) that parts only the piece holding that point,
  // so `cuts` cuts make about `cuts` + 1 pieces.
  std::vector<SliceResult> explode(SceneObject& target, int cuts, float force);

  // ---- cuts spread over frames (see the header comment) ----
  // Runs `cut` for the target within the frame budget: now, or in a later frame while the target
  // is still alive and active. `cut` does the cutting (with slice() or explode()) and hands out
  // the pieces. False (and `cut` dropped) when the target cannot be cut: a prototype, inactive or
  // being destroyed.
  bool schedule(SceneObject& target, std::function<void()> cut);
  // Objects waiting for their turn.
  std::size_t pendingCuts() const { return waiting_.size(); }
  // Whether the waiting cuts are a mass break's: their pieces are debris.
  bool inMassBreak() const { return massBreak_; }
  // Scheduled cuts made in the last whole frame, and the seconds they took.
  int lastFrameCuts() const { return lastFrameCuts_; }
  double lastFrameCutSeconds() const { return lastFrameSeconds_; }

  void update() override;
  void endFrame() override;

  // Whether slice() along this segment would part the object (nothing is changed).
  bool wouldSlice(const SceneObject& target, glm::vec2 from, glm::vec2 to);

  // The convex parts a cut of this object would cut, in its local units (empty: nothing to cut).
  std::vector<slicer::ConvexPart> partsOf(const SceneObject& target);
  // The traced outline of a sprite, kept until its texture changes.
  const slicer::SpriteOutline& outlineOf(const SpritePtr& sprite);

  SlicerSettings settings;

 private:
  struct Source;
  struct Shape;
  // A piece's picture from one source: its texels in a texture of their own, and the texture
  // coordinates (in the source) of that texture's corners.
  struct PieceImage {
    int source = 0;
    TexturePtr texture;
    std::vector<glm::vec2> corners;
  };
  Shape shapeOf(const SceneObject& target);
  PieceImage pieceImage(const Source& src, int index, const std::vector<const slicer::ConvexPart*>& parts,
                        std::vector<uint8_t>& visible) const;
  std::vector<SliceResult> build(SceneObject& target, Shape& shape, float explodeForce);

  struct CachedOutline {
    std::weak_ptr<const Sprite> sprite;
    uint64_t version = 0;
    uint8_t alphaThreshold = 0;
    float tolerance = 0;
    int minPixels = 0;
    slicer::SpriteOutline outline;
  };
  struct Waiting {
    Ref<SceneObject> target;
    std::function<void()> cut;
  };
  // Starts the count again when a new frame has begun (cuts made between frames count with the
  // frame before).
  void countFrame();
  bool budgetLeft() {
    countFrame();
    return cutsThisFrame_ < std::max(1, settings.cutsPerFrame);
  }
  void runWaiting();
  void run(std::function<void()>& cut);

  Engine& engine_;
  std::unordered_map<const Sprite*, CachedOutline> outlines_;
  std::deque<Waiting> waiting_;
  int cutsThisFrame_ = 0;
  int lastFrameCuts_ = 0;
  uint64_t countedFrame_ = 0;
  double secondsThisFrame_ = 0, lastFrameSeconds_ = 0;
  bool running_ = false;    // inside runWaiting: new requests queue behind the ones being cut
  bool massBreak_ = false;  // the waiting cuts, run while running_, make debris
};

}  // namespace bb

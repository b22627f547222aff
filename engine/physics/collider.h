#pragma once
// Colliders: the shapes of bodies. A collider joins the nearest enabled Rigidbody2D on its
// object or an ancestor; without one it becomes part of a static body for its own object. Its
// shape is built in that body's frame from the collider object's transform relative to the
// body's object, at the lossy scale, mirrored when the scale is negative; a change of scale,
// offset, size or of a child's placement rebuilds it at the next step (or now, with rebuild()).
//
// Shape sizes are in the object's local units (scaled by its transform); offset too. The fields
// are Watched: a step after which none was written does not look at them.
#include "engine/core/component.h"
#include "engine/core/watched.h"
#include "engine/physics/physics_types.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

class b2Body;
class b2Fixture;
struct b2MassData;

namespace bb {

class PhysicsWorld;
class Rigidbody2D;
namespace detail {
struct BodyRecord;
class ShapeBuilder;
}  // namespace detail

class Collider : public Component {
 public:
  // ---- fields ----
  Watched<bool> isTrigger = false;    // reports overlaps (onTrigger...) instead of colliding
  Watched<glm::vec2> offset{{0, 0}};  // shape centre in the object's local space
  Watched<float> friction = 0.4f;
  Watched<float> bounciness = 0;  // restitution 0..1
  Watched<float> density = 1;     // kg/m², for bodies with automatic mass

  static void declare(Fields& f);

  // The body this collider belongs to; null when it is part of its object's static body or not
  // in the world.
  Rigidbody2D* attachedRigidbody() const;
  // In the world now (enabled, active, with at least one shape built).
  bool inWorld() const { return !fixtures_.empty(); }

  // World-space box around the shape; a zero-size box at the object's position when not in the
  // world.
  Bounds bounds() const;
  // The point of the collider nearest to p; p itself when p is inside.
  glm::vec2 closestPoint(glm::vec2 p) const;
  bool overlapPoint(glm::vec2 p) const;
  // Currently touching (a solid contact or, for triggers, an overlap).
  bool isTouching(const Collider& other) const;
  bool isTouchingLayers(uint32_t layerMask = kAllLayers) const;

  // Builds the shape again from the current fields and transforms.
  void rebuild();

  // Debris never collides with other debris; with everything else it collides as before. The
  // pieces of a mass break are debris (see SpriteSlicer): thousands of small pieces lie where
  // they fall instead of building one heap in which every piece touches its neighbours.
  bool isDebris() const { return debris_; }
  void setDebris(bool debris);

  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 protected:
  // Adds this collider's shapes, given in the collider object's local space (offset already
  // part of what the subclass passes).
  virtual void buildShapes(detail::ShapeBuilder& b) const = 0;
  // True when a shape field differs from the values of the last build; remember() records them.
  virtual bool shapeChanged() const = 0;
  virtual void rememberShape() = 0;

 private:
  friend class PhysicsWorld;
  friend class detail::ShapeBuilder;
  struct Applied {
    bool isTrigger = false;
    glm::vec2 offset{0, 0};
    float friction = 0.4f, bounciness = 0, density = 1;
    friend bool operator==(const Applied&, const Applied&) = default;
  };

  PhysicsWorld* world_ = nullptr;
  detail::BodyRecord* record_ = nullptr;
  std::vector<b2Fixture*> fixtures_;
  Applied applied_;
  int layer_ = 0;              // the object's layer when last filtered
  bool multiContact_ = false;  // more than one fixture or child edge: pairs need counting
  bool attached_ = false;      // registered with a body record (even if it built no shape)
  bool debris_ = false;
  // The contact moments (ContactMoments bits) the components of this collider's object and of its
  // body's object override, kept up to date as components come and go: pairs nobody hears in a
  // moment are neither copied nor delivered for it.
  uint8_t heard_ = 0;
  // Where the shape was built from: scale of this object, and for a collider below its body's
  // object, its pose in the body frame.
  glm::vec2 builtScale_{1, 1};
  glm::vec2 builtLocalPos_{0, 0};
  float builtLocalRot_ = 0;
  const Transform* builtParent_ = nullptr;  // the object's parent at build: a reparent re-resolves
  // Mass contribution in the body frame.
  float massKg_ = 0;
  glm::vec2 massCenter_{0, 0};
  float massInertia_ = 0;  // about the body origin
};

class BoxCollider2D : public Collider {
  BB_COMPONENT(BoxCollider2D)

 public:
  Watched<glm::vec2> size{{1, 1}};
  Watched<float> edgeRadius = 0;  // rounds the corners; the box grows by it

  static void declare(Fields& f);

 protected:
  void buildShapes(detail::ShapeBuilder& b) const override;
  bool shapeChanged() const override { return size != builtSize_ || edgeRadius != builtRadius_; }
  void rememberShape() override {
    builtSize_ = size;
    builtRadius_ = edgeRadius;
  }

 private:
  glm::vec2 builtSize_{1, 1};
  float builtRadius_ = 0;
};

class CircleCollider2D : public Collider {
  BB_COMPONENT(CircleCollider2D)

 public:
  Watched<float> radius = 0.5f;

  static void declare(Fields& f);

 protected:
  void buildShapes(detail::ShapeBuilder& b) const override;
  bool shapeChanged() const override { return radius != builtRadius_; }
  void rememberShape() override { builtRadius_ = radius; }

 private:
  float builtRadius_ = 0.5f;
};

enum class CapsuleDirection { Vertical, Horizontal };

// A box with round ends: size is the full extent; the ends' radius is half the smaller side
// (of the side across `direction`). A capsule no longer than it is wide is a circle.
class CapsuleCollider2D : public Collider {
  BB_COMPONENT(CapsuleCollider2D)

 public:
  Watched<glm::vec2> size{{0.5f, 1}};
  Watched<CapsuleDirection> direction = CapsuleDirection::Vertical;

  static void declare(Fields& f);

 protected:
  void buildShapes(detail::ShapeBuilder& b) const override;
  bool shapeChanged() const override { return size != builtSize_ || direction != builtDirection_; }
  void rememberShape() override {
    builtSize_ = size;
    builtDirection_ = direction;
  }

 private:
  glm::vec2 builtSize_{0.5f, 1};
  CapsuleDirection builtDirection_ = CapsuleDirection::Vertical;
};

// Any simple polygon (either winding), split into convex pieces.
class PolygonCollider2D : public Collider {
  BB_COMPONENT(PolygonCollider2D)

 public:
  Watched<std::vector<glm::vec2>> points{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};

  static void declare(Fields& f);

  // The convex pieces of the last build, in local space (before offset and scale).
  const std::vector<std::vector<glm::vec2>>& pieces() const { return pieces_; }

 protected:
  void buildShapes(detail::ShapeBuilder& b) const override;
  bool shapeChanged() const override { return points != builtPoints_; }
  void rememberShape() override;

 private:
  std::vector<glm::vec2> builtPoints_;
  std::vector<std::vector<glm::vec2>> pieces_;
};

// An open line of segments, solid from both sides.
class EdgeCollider2D : public Collider {
  BB_COMPONENT(EdgeCollider2D)

 public:
  Watched<std::vector<glm::vec2>> points{{{-0.5f, 0}, {0.5f, 0}}};

  static void declare(Fields& f);

 protected:
  void buildShapes(detail::ShapeBuilder& b) const override;
  bool shapeChanged() const override { return points != builtPoints_; }
  void rememberShape() override { builtPoints_ = points; }

 private:
  std::vector<glm::vec2> builtPoints_;
};

// A line of segments, optionally closed. Two-sided by default (like EdgeCollider2D, plus the
// loop); oneSided makes it a Box2D chain, smooth for rolling over its joints, solid only on the
// right-hand side walking the points (the outside of a counter-clockwise loop; walk terrain
// right to left to stand on it).
class ChainCollider2D : public Collider {
  BB_COMPONENT(ChainCollider2D)

 public:
  Watched<std::vector<glm::vec2>> points{{{-0.5f, 0}, {0.5f, 0}}};
  Watched<bool> loop = false;
  Watched<bool> oneSided = false;

  static void declare(Fields& f);

 protected:
  void buildShapes(detail::ShapeBuilder& b) const override;
  bool shapeChanged() const override {
    return points != builtPoints_ || loop != builtLoop_ || oneSided != builtOneSided_;
  }
  void rememberShape() override {
    builtPoints_ = points;
    builtLoop_ = loop;
    builtOneSided_ = oneSided;
  }

 private:
  std::vector<glm::vec2> builtPoints_;
  bool builtLoop_ = false, builtOneSided_ = false;
};

}  // namespace bb

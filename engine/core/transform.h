#pragma once
// Position, rotation about z (degrees) and scale of a scene object, relative to its parent, and
// the parent/child hierarchy. World values are composed through the parents on demand; the
// hierarchy is shallow in this game, so nothing is cached.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace bb {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  SceneObject& object() const { return owner_; }

  // Local values, relative to the parent.
  glm::vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(glm::vec3 p);
  void setLocalPosition(glm::vec2 p) { setLocalPosition(glm::vec3(p, localPosition_.z)); }
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float degrees);
  glm::vec3 localScale() const { return localScale_; }
  void setLocalScale(glm::vec3 s);

  // World values.
  glm::vec3 position() const;
  glm::vec2 position2() const { return glm::vec2(position()); }
  void setPosition(glm::vec3 p);
  void setPosition(glm::vec2 p) { setPosition(glm::vec3(p, position().z)); }
  float rotation() const;  // degrees
  void setRotation(float degrees);
  glm::vec3 lossyScale() const;
  // Both at once; gives back the world position and rotation the transform has now, exactly as
  // position() and rotation() would compose them (they may differ from p and degrees by rounding
  // under a parent).
  struct WorldPose2 {
    glm::vec2 position;
    float rotation;
  };
  WorldPose2 setPositionAndRotation(glm::vec2 p, float degrees);

  // Unit axes of the object in the world (with the sign of a mirrored scale).
  glm::vec2 right() const;
  glm::vec2 up() const;

  glm::vec2 transformPoint(glm::vec2 local) const;
  glm::vec2 inverseTransformPoint(glm::vec2 world) const;
  glm::vec2 transformDirection(glm::vec2 local) const;  // rotation only
  glm::vec2 inverseTransformDirection(glm::vec2 world) const;

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform* root();
  std::size_t childCount() const { return children_.size(); }
  Transform& child(std::size_t i) const { return *children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  // keepWorldPose keeps the world position, rotation and scale; otherwise the local values stay.
  void setParent(Transform* parent, bool keepWorldPose = true);
  bool isChildOf(const Transform& ancestor) const;
  // "a/b/c" below this transform; nullptr when absent.
  Transform* find(std::string_view path) const;
  std::size_t siblingIndex() const;
  void setSiblingIndex(std::size_t index);

  // Bumped on every change made through this transform (not through its parents). Physics uses
  // it with the composed pose to tell a teleport by code from its own writes.
  uint32_t version() const { return version_; }
  // Whether neither this transform nor any of its parents has changed since `stamp`, a value of
  // latestChange() taken before.
  bool unchangedSince(uint64_t stamp) const;
  static uint64_t latestChange();

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject& owner_;
  // First, together: what physics reads of every body each step to learn that nothing moved.
  uint64_t changeStamp_ = 0;
  Transform* parent_ = nullptr;
  uint32_t version_ = 0;
  float localRotation_ = 0;
  glm::vec3 localPosition_{0, 0, 0};
  glm::vec3 localScale_{1, 1, 1};
  std::vector<Transform*> children_;
  void changed();
};

}  // namespace bb

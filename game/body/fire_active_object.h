#pragma once
// Something that fire sets going: a match lights, a bomb's fuse starts. Bullets, flames and
// blasts find it on what they touch and activate it; each thing says what activation means.
namespace bb::game {

class FireActiveObject {
 public:
  virtual ~FireActiveObject() = default;
  virtual void activate() = 0;
};

}  // namespace bb::game

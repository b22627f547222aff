#pragma once
// The UI's fonts: DejaVu Sans and DejaVu Sans Bold rasterised at exactly the pixel sizes the
// screen asks for (sizes scale with the screen height), so text is crisp at any resolution even
// though textures are sampled without smoothing. Sizes are quantised to steps of about 4% and the
// atlas is rebuilt, outside the ImGui frame, only when a size appears that it does not hold yet.
// The atlas texture is a render-module Texture, so detaching a renderer releases it like any other.
#include "engine/render/texture.h"

#include <imgui.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace bb {

class UiFonts {
 public:
  static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr int kMinPixels = 8;
  static constexpr int kMaxPixels = 200;

  UiFonts();

  // The built font closest to the size; notes the size so the next build holds it exactly.
  // nullptr only before the first build.
  ImFont* get(float pixels, bool bold);
  static int quantize(float pixels);

  // Starts a frame's bookkeeping of sizes in use.
  void beginFrame();
  bool needsBuild() const;
  // Rebuilds the atlas with every wanted size; call between ImGui frames.
  void build(ImFontAtlas& atlas);
  // The atlas's texture on this renderer (made on first use), for ImGui's texture id.
  SDL_Texture* texture(SDL_Renderer* renderer);

  bool haveTrueType() const { return !regular_.empty(); }
  int builtCount() const { return static_cast<int>(built_.size()); }

 private:
  using Key = std::pair<int, bool>;  // pixels, bold
  std::vector<char> regular_, bold_;
  std::map<Key, ImFont*> built_;
  std::set<Key> wanted_;
  std::set<Key> usedThisFrame_;
  TexturePtr texture_;
};

}  // namespace bb

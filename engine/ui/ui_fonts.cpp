#include "engine/ui/ui_fonts.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace bb {
namespace {

std::vector<char> readAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Latin text plus the few symbols the HUD uses (dashes, arrows, shapes, stars, checks, gear).
const ImWchar kRanges[] = {
    0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2195, 0x25A0, 0x25CF, 0x2600,
    0x2606, 0x2660, 0x2667, 0x2690, 0x269C, 0x2713, 0x2718, 0,
};

// Sizes always built, so text can be measured before the first frame asks for anything.
constexpr int kBaseSize = 24;
}  // namespace

UiFonts::UiFonts() {
  regular_ = readAll(kRegularPath);
  bold_ = readAll(kBoldPath);
  if (regular_.empty()) log::warn("ui: {} is missing; the interface uses ImGui's built-in font", kRegularPath);
  if (bold_.empty()) bold_ = regular_;
  wanted_.insert({kBaseSize, false});
  wanted_.insert({kBaseSize, true});
}

int UiFonts::quantize(float pixels) {
  if (!(pixels > 0)) pixels = kMinPixels;
  pixels = std::clamp(pixels, static_cast<float>(kMinPixels), static_cast<float>(kMaxPixels));
  const double step = std::log(1.04);
  const double q = std::round(std::log(static_cast<double>(pixels)) / step);
  return std::clamp(static_cast<int>(std::lround(std::exp(q * step))), kMinPixels, kMaxPixels);
}

void UiFonts::beginFrame() { usedThisFrame_.clear(); }

ImFont* UiFonts::get(float pixels, bool bold) {
  Key key{quantize(pixels), bold};
  usedThisFrame_.insert(key);
  wanted_.insert(key);
  auto exact = built_.find(key);
  if (exact != built_.end()) return exact->second;
  // Closest built size of the same weight (by ratio), else anything.
  ImFont* best = nullptr;
  double bestScore = 1e9;
  for (auto& [k, f] : built_) {
    double score = std::abs(std::log(static_cast<double>(k.first) / key.first)) + (k.second == bold ? 0 : 10);
    if (score < bestScore) {
      bestScore = score;
      best = f;
    }
  }
  return best;
}

bool UiFonts::needsBuild() const {
  for (const Key& k : wanted_)
    if (!built_.count(k)) return true;
  return false;
}

void UiFonts::build(ImFontAtlas& atlas) {
  // A long session at changing window sizes must not grow the atlas without end: keep what the
  // screen uses now.
  if (wanted_.size() > 24 && !usedThisFrame_.empty()) {
    wanted_ = usedThisFrame_;
    wanted_.insert({kBaseSize, false});
    wanted_.insert({kBaseSize, true});
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    atlas.Clear();
    atlas.TexDesiredWidth = 2048;
    built_.clear();
    for (const Key& k : wanted_) {
      ImFontConfig cfg;
      cfg.FontDataOwnedByAtlas = false;  // the bytes stay ours, shared by every size
      cfg.OversampleH = 1;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = true;
      ImFont* f = nullptr;
      if (haveTrueType()) {
        std::vector<char>& data = k.second ? bold_ : regular_;
        f = atlas.AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), static_cast<float>(k.first), &cfg,
                                       kRanges);
      } else {
        cfg.SizePixels = static_cast<float>(k.first);
        f = atlas.AddFontDefault(&cfg);
      }
      if (f) built_[k] = f;
    }
    atlas.Build();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    if (w > 0 && h > 0 && w <= Texture::kMaxSide && h <= Texture::kMaxSide) {
      texture_ = Texture::create(w, h);
      std::vector<Color32> rows(static_cast<std::size_t>(w) * h);
      // ImGui's atlas is top row first; textures hold the bottom row first.
      for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const Color32*>(pixels) + static_cast<std::size_t>(h - 1 - y) * w, w,
                    &rows[static_cast<std::size_t>(y) * w]);
      texture_->setPixels(rows);
      atlas.ClearTexData();
      return;
    }
    log::warn("ui: the font atlas would be {} x {}; keeping only the sizes on screen", w, h);
    wanted_ = usedThisFrame_;
  }
  texture_.reset();
}

SDL_Texture* UiFonts::texture(SDL_Renderer* renderer) {
  return texture_ && renderer ? texture_->sdlTexture(renderer) : nullptr;
}

}  // namespace bb

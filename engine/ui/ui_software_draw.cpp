#include "engine/ui/ui_software_draw.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace bb {
namespace {

// Whether the six indices at `idx` are one of Dear ImGui's flat rectangles (PrimRect: corners
// a, (c.x, a.y), c, (a.x, c.y) as two triangles, one colour, the atlas's white pixel): its corners
// and colour when so.
bool flatRectangle(const ImDrawVert* vtx, const ImDrawIdx* idx, ImVec2 white, ImVec2& a, ImVec2& c, ImU32& color) {
  const unsigned k = idx[0];
  if (idx[1] != k + 1 || idx[2] != k + 2 || idx[3] != k || idx[4] != k + 2 || idx[5] != k + 3) return false;
  const ImDrawVert* v = vtx + k;
  if (v[0].col != v[1].col || v[0].col != v[2].col || v[0].col != v[3].col) return false;
  for (int i = 0; i < 4; ++i)
    if (v[i].uv.x != white.x || v[i].uv.y != white.y) return false;
  if (v[0].pos.y != v[1].pos.y || v[1].pos.x != v[2].pos.x || v[2].pos.y != v[3].pos.y || v[3].pos.x != v[0].pos.x)
    return false;
  a = v[0].pos;
  c = v[2].pos;
  color = v[0].col;
  return true;
}

// Blends one colour over the rectangle [x0, x1) x [y0, y1) of an ARGB8888 surface as SDL's
// blended fill does: the colour premultiplied by its alpha, the destination scaled by the rest,
// each product divided down to 8 bits.
#if defined(__GNUC__) && !defined(__clang__)
// The row loop is the UI's hottest: let the compiler vectorise it whatever the build's level.
__attribute__((optimize("O3")))
#endif
void blendFill(SDL_Surface* s, int x0, int y0, int x1, int y1, ImU32 color) {
  const unsigned r = (color >> IM_COL32_R_SHIFT) & 0xFF, g = (color >> IM_COL32_G_SHIFT) & 0xFF;
  const unsigned b = (color >> IM_COL32_B_SHIFT) & 0xFF, a = (color >> IM_COL32_A_SHIFT) & 0xFF;
  if (a == 0) return;
  auto* base = static_cast<uint8_t*>(s->pixels);
  if (a == 255) {
    const uint32_t p = 0xFF000000u | r << 16 | g << 8 | b;
    for (int y = y0; y < y1; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * s->pitch);
      std::fill(row + x0, row + x1, p);
    }
    return;
  }
  const uint32_t pr = r * a / 255, pg = g * a / 255, pb = b * a / 255, inva = 255 - a;
  // Two channels at a time, each in its own 16-bit lane (255 x 255 fits); v / 255 for v up to
  // 255 x 255 is exactly (v + 1 + (v >> 8)) >> 8.
  constexpr uint32_t kLanes = 0x00FF00FF;
  const uint32_t addRB = pr << 16 | pb, addAG = a << 16 | pg;
  auto div255 = [](uint32_t v) { return ((v + 0x00010001u + ((v >> 8) & kLanes)) >> 8) & kLanes; };
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = x0; x < x1; ++x) {
      const uint32_t d = row[x];
      const uint32_t rb = div255((d & kLanes) * inva) + addRB;
      const uint32_t ag = div255(((d >> 8) & kLanes) * inva) + addAG;
      row[x] = ag << 8 | rb;
    }
  }
}

}  // namespace

bool renderDrawDataInSoftware(SDL_Renderer* renderer, SDL_Surface* surface, ImDrawData* data) {
  if (!renderer || !surface || !data || !surface->format || surface->format->format != SDL_PIXELFORMAT_ARGB8888 ||
      SDL_MUSTLOCK(surface))
    return false;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer, &sx, &sy);
  if (sx != 1 || sy != 1) return false;
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
  const int fbW = std::min(static_cast<int>(data->DisplaySize.x), surface->w);
  const int fbH = std::min(static_cast<int>(data->DisplaySize.y), surface->h);
  if (fbW <= 0 || fbH <= 0) return true;

  SDL_Rect oldViewport;
  SDL_Rect oldClip;
  const bool oldClipEnabled = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
  SDL_RenderGetViewport(renderer, &oldViewport);
  SDL_RenderGetClipRect(renderer, &oldClip);
  SDL_RenderSetViewport(renderer, nullptr);
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_RenderFlush(renderer);  // what was drawn before lands before the UI's own fills
  bool queued = false;

  const ImVec2 off = data->DisplayPos;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
          SDL_RenderSetViewport(renderer, nullptr);
          SDL_RenderSetClipRect(renderer, nullptr);
        } else {
          cmd.UserCallback(list, &cmd);
        }
        continue;
      }
      // The clip rectangle as Dear ImGui's backend gives it to SDL.
      const float cx0 = std::max(0.0f, cmd.ClipRect.x - off.x), cy0 = std::max(0.0f, cmd.ClipRect.y - off.y);
      const float cx1 = std::min(static_cast<float>(fbW), cmd.ClipRect.z - off.x);
      const float cy1 = std::min(static_cast<float>(fbH), cmd.ClipRect.w - off.y);
      if (cx1 <= cx0 || cy1 <= cy0) continue;
      const SDL_Rect clip{static_cast<int>(cx0), static_cast<int>(cy0), static_cast<int>(cx1 - cx0),
                          static_cast<int>(cy1 - cy0)};
      SDL_RenderSetClipRect(renderer, &clip);

      const ImDrawVert* vtx = list->VtxBuffer.Data + cmd.VtxOffset;
      const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
      const int vertices = list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset);
      auto* texture = static_cast<SDL_Texture*>(cmd.GetTexID());
      auto send = [&](unsigned from, unsigned to) {
        if (to <= from) return;
        SDL_RenderGeometryRaw(renderer, texture, &vtx->pos.x, sizeof(ImDrawVert),
                              reinterpret_cast<const SDL_Color*>(&vtx->col), sizeof(ImDrawVert), &vtx->uv.x,
                              sizeof(ImDrawVert), vertices, idx + from, static_cast<int>(to - from), sizeof(ImDrawIdx));
        queued = true;
      };
      const unsigned count = cmd.ElemCount;
      unsigned from = 0;
      for (unsigned i = 0; i < count;) {
        ImVec2 a, c;
        ImU32 color;
        if (cmd.GetTexID() == atlas && i + 6 <= count && flatRectangle(vtx, idx + i, white, a, c, color)) {
          // SDL turns such a rectangle into a fill of its truncated corner and size.
          const int rx = static_cast<int>(a.x), ry = static_cast<int>(a.y);
          const int rw = static_cast<int>(c.x - a.x), rh = static_cast<int>(c.y - a.y);
          const int x0 = std::max(rx, clip.x), y0 = std::max(ry, clip.y);
          const int x1 = std::min(rx + rw, clip.x + clip.w), y1 = std::min(ry + rh, clip.y + clip.h);
          if (x1 > x0 && y1 > y0) {
            send(from, i);
            if (queued) SDL_RenderFlush(renderer);
            queued = false;
            blendFill(surface, x0, y0, x1, y1, color);
          } else {
            send(from, i);
          }
          i += 6;
          from = i;
        } else {
          i += 3;
        }
      }
      send(from, count);
    }
  }
  SDL_RenderSetViewport(renderer, &oldViewport);
  SDL_RenderSetClipRect(renderer, oldClipEnabled ? &oldClip : nullptr);
  return true;
}

}  // namespace bb

// The character and clothing sheets are read by the ragdoll templates by name and joint position, and
// clothing is laid over a body pixel for pixel, so their shape contract is checked here: a missing
// sprite, a clothing sprite one pixel off, or a joint that opens a gap would otherwise only show in play.
#include "engine/assets/pixel_art.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bb {
namespace {

constexpr const char* kCharacters[] = {"man", "woman", "robot", "golem"};
constexpr const char* kSegments[] = {"head",      "torso_upper", "torso_middle", "torso_lower",
                                     "arm_upper", "arm_lower",   "leg_upper",    "leg_lower"};
constexpr float kCharacterPpu = 64.0f;

struct Item {
  const char* name;
  std::vector<const char*> segments;
};
const Item kItems[] = {{"shirt", {"torso_upper", "torso_middle", "arm_upper"}},
                       {"pants", {"torso_lower", "leg_upper", "leg_lower"}},
                       {"helmet", {"head"}}};

const PixelArtSheet& characters() {
  static const PixelArtSheet sheet = loadPixelArt(std::string(BONEBOX_SOURCE_DIR) + "/assets/art/characters.json");
  return sheet;
}
const PixelArtSheet& clothing() {
  static const PixelArtSheet sheet = loadPixelArt(std::string(BONEBOX_SOURCE_DIR) + "/assets/art/clothing.json");
  return sheet;
}

bool opaque(const PixelImage& img, int x, int y) { return img.at(x, y).a == 255; }

// The pixel the pivot sits on (a pivot on the top or right edge belongs to the last row or column).
void pivotPixel(const PixelImage& img, int& x, int& y) {
  x = std::min(img.width - 1, static_cast<int>(std::floor(img.pivotX * static_cast<float>(img.width))));
  y = std::min(img.height - 1, static_cast<int>(std::floor(img.pivotY * static_cast<float>(img.height))));
}

TEST(CharacterArtTest, EveryCharacterHasEverySegmentOpaqueAtItsJoint) {
  for (const char* c : kCharacters) {
    for (const char* s : kSegments) {
      const std::string name = std::string(c) + "/" + s;
      SCOPED_TRACE(name);
      const PixelImage* img = characters().find(name);
      ASSERT_NE(img, nullptr);
      EXPECT_FLOAT_EQ(img->pixelsPerUnit, kCharacterPpu);
      // Limbs 14 to 26 px wide and no segment taller than a head-and-a-half: a sprite far outside this
      // was drawn at the wrong scale.
      EXPECT_GE(img->width, 14);
      EXPECT_LE(img->width, 40);
      EXPECT_GE(img->height, 16);
      EXPECT_LE(img->height, 40);
      EXPECT_GE(img->pivotX, 0.0f);
      EXPECT_LE(img->pivotX, 1.0f);
      EXPECT_GE(img->pivotY, 0.0f);
      EXPECT_LE(img->pivotY, 1.0f);
      int px = 0, py = 0;
      pivotPixel(*img, px, py);
      EXPECT_TRUE(opaque(*img, px, py)) << "the joint the segment turns about is not on the body";
    }
  }
}

TEST(CharacterArtTest, BodiesAreSolidSoWoundsStampEverywhere) {
  // Wounds and burns are stamped into opaque pixels only, so half-transparent pixels would take them
  // patchily; a body is mostly opaque so there is something to cut; no pure black, by the style rules.
  for (const char* c : kCharacters) {
    for (const char* s : kSegments) {
      const std::string name = std::string(c) + "/" + s;
      SCOPED_TRACE(name);
      const PixelImage& img = characters().get(name);
      int solid = 0;
      for (const Color32& p : img.pixels) {
        EXPECT_TRUE(p.a == 0 || p.a == 255);
        if (p.a == 255) {
          ++solid;
          EXPECT_FALSE(p.r == 0 && p.g == 0 && p.b == 0);
        }
      }
      EXPECT_GE(solid * 2, img.width * img.height);
    }
  }
}

// Where the next segment hangs from, in pixels from the bottom-left of the upper segment. These are the
// joints the ragdoll templates use. Below the joint the upper segment must cover a half-disc as wide as
// the lower segment, so the limb can swing any way without a gap opening at the joint (above the joint
// the upper segment's own body, or the torso over the hips, closes it).
struct Hinge {
  const char* character;
  const char* upper;
  const char* lower;
  int x, y;
};
const Hinge kHinges[] = {
    {"man", "arm_upper", "arm_lower", 9, 8},      {"man", "leg_upper", "leg_lower", 10, 8},
    {"man", "torso_lower", "leg_upper", 13, 9},   {"woman", "arm_upper", "arm_lower", 8, 7},
    {"woman", "leg_upper", "leg_lower", 9, 7},    {"woman", "torso_lower", "leg_upper", 13, 8},
    {"robot", "arm_upper", "arm_lower", 9, 8},    {"robot", "leg_upper", "leg_lower", 10, 8},
    {"robot", "torso_lower", "leg_upper", 14, 9}, {"golem", "arm_upper", "arm_lower", 12, 10},
    {"golem", "leg_upper", "leg_lower", 12, 11},  {"golem", "torso_lower", "leg_upper", 16, 11},
};

TEST(CharacterArtTest, LimbJointsAreCoveredAtAnyAngle) {
  for (const Hinge& h : kHinges) {
    SCOPED_TRACE(std::string(h.character) + " " + h.upper + " -> " + h.lower);
    const PixelImage& upper = characters().get(std::string(h.character) + "/" + h.upper);
    const PixelImage& lower = characters().get(std::string(h.character) + "/" + h.lower);
    // The lower segment's width across its pivot row is how wide the joint is.
    int px = 0, py = 0;
    pivotPixel(lower, px, py);
    int across = 0;
    for (int x = 0; x < lower.width; ++x) across += opaque(lower, x, py);
    ASSERT_GT(across, 0);
    const double r = across / 2.0 - 0.5;
    int gaps = 0;
    for (int y = 0; y < h.y; ++y) {
      for (int x = -2; x < upper.width + 2; ++x) {
        const double dx = x + 0.5 - h.x, dy = y + 0.5 - h.y;
        if (dx * dx + dy * dy <= r * r && !opaque(upper, x, y)) ++gaps;
      }
    }
    EXPECT_EQ(gaps, 0);
  }
}

TEST(ClothingArtTest, EveryItemFitsEveryCharacterPixelForPixel) {
  for (const Item& item : kItems) {
    for (const char* c : kCharacters) {
      for (const char* s : item.segments) {
        const std::string name = std::string(item.name) + "/" + c + "/" + s;
        SCOPED_TRACE(name);
        const PixelImage* cloth = clothing().find(name);
        ASSERT_NE(cloth, nullptr);
        const PixelImage& body = characters().get(std::string(c) + "/" + s);
        EXPECT_EQ(cloth->width, body.width);
        EXPECT_EQ(cloth->height, body.height);
        EXPECT_FLOAT_EQ(cloth->pivotX, body.pivotX);
        EXPECT_FLOAT_EQ(cloth->pivotY, body.pivotY);
        EXPECT_FLOAT_EQ(cloth->pixelsPerUnit, body.pixelsPerUnit);
        int solid = 0;
        for (const Color32& p : cloth->pixels) {
          EXPECT_TRUE(p.a == 0 || p.a == 255);
          solid += p.a == 255;
        }
        EXPECT_GT(solid, 40);
      }
    }
  }
}

TEST(ClothingArtTest, ClothesSitOnTheBodyTheyAreMadeFor) {
  for (const char* c : kCharacters) {
    SCOPED_TRACE(c);
    const auto body = [&](const char* s) -> const PixelImage& { return characters().get(std::string(c) + "/" + s); };
    const auto cloth = [&](const char* item, const char* s) -> const PixelImage& {
      return clothing().get(std::string(item) + "/" + c + "/" + s);
    };
    // Covered at the joint the garment turns with: a sleeve at the shoulder, jeans at hip and knee.
    for (const auto& [item, s] : {std::pair{"shirt", "torso_upper"},
                                  {"shirt", "torso_middle"},
                                  {"shirt", "arm_upper"},
                                  {"pants", "torso_lower"},
                                  {"pants", "leg_upper"},
                                  {"pants", "leg_lower"}}) {
      int px = 0, py = 0;
      pivotPixel(body(s), px, py);
      EXPECT_TRUE(opaque(cloth(item, s), px, py)) << item << " on " << s;
    }
    // No skin peeking out at the edges of the chest, belly or thighs: every body pixel is covered.
    for (const auto& [item, s] :
         {std::pair{"shirt", "torso_upper"}, {"shirt", "torso_middle"}, {"pants", "leg_upper"}}) {
      const PixelImage& b = body(s);
      const PixelImage& k = cloth(item, s);
      int bare = 0;
      for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) bare += opaque(b, x, y) && !opaque(k, x, y);
      EXPECT_EQ(bare, 0) << item << " on " << s;
    }
    // The helmet sits on the crown: the head's top row is under it.
    const PixelImage& head = body("head");
    const PixelImage& helmet = cloth("helmet", "head");
    int top = head.height - 1;
    while (top > 0) {
      bool any = false;
      for (int x = 0; x < head.width; ++x) any = any || opaque(head, x, top);
      if (any) break;
      --top;
    }
    for (int x = 0; x < head.width; ++x) {
      if (opaque(head, x, top)) {
        EXPECT_TRUE(opaque(helmet, x, top)) << "column " << x;
      }
    }
  }
}

TEST(ClothingArtTest, EachItemHasAnIconForTheItemBar) {
  for (const Item& item : kItems) {
    SCOPED_TRACE(item.name);
    const PixelImage* icon = clothing().find(std::string("icon/") + item.name);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    EXPECT_FLOAT_EQ(icon->pixelsPerUnit, kCharacterPpu);
    int solid = 0;
    for (const Color32& p : icon->pixels) solid += p.a == 255;
    EXPECT_GT(solid, 32 * 32 / 4);
  }
}

}  // namespace
}  // namespace bb

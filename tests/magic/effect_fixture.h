// The cast fixture with a cast record set by hand, effect files written where the loader finds
// them, and a frame of the effect as the tactical tick runs it.
#pragma once
#include <string>

#include "magic/effect_sprites.h"
#include "magic/cast_results.h"
#include "tests/magic/cast_fixture.h"
#include "tests/support/effect_writer.h"

namespace kt::test {

class EffectFixture : public CastFixture {
 protected:
  void SetUp() override {
    CastFixture::SetUp();
    EffectGraphicCount = 0;
    MagicHitCounter = 0;
    for (MagicNumberRecord& n : MagicNumber) n = {};
    for (EffectSpriteRecord& e : EffectSprite) e = {};
  }
  void TearDown() override {
    FreeEffectSprites(-1);
    FreeEffectBanks(-1);
    CastFixture::TearDown();
  }
  // A cast in its effect state, as a start leaves it.
  static void Cast(int kind, int caster, int spell, int facing = 4) {
    MagicCast = {};
    MagicCast.active = 1;
    MagicCast.casterKind = static_cast<uint8_t>(kind);
    MagicCast.caster = static_cast<int16_t>(caster);
    MagicCast.spell = static_cast<uint8_t>(spell);
    MagicCast.casterFacing = static_cast<int16_t>(facing);
    MagicCast.state = kCastEffect;
    for (int16_t& t : MagicCast.targets) t = -1;
    for (int32_t& l : MagicCast.levelUps) l = -1;
  }
  // A loose effect file the pack loader takes first.
  void EffectFile(const std::string& name, const Bytes& msa) const { folder.Write("data_ud/" + name, msa); }
  // The screen point of a tile.
  static void TilePoint(int x, int y, int* sx, int* sy) { TileToScreen(x, y, sx, sy); }
};

}  // namespace kt::test

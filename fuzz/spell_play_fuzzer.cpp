// Spells played to their end: "DAT\Magic.dat", "DAT\MgcAttr.dat" and one effect animation from
// the input; each spell the input names (up to four) is cast by the leader on the play floor
// (its choice, when it has one, made at once: monster 0, the leader or monster 0's place), or by
// monster 0 at the leader when the leader may not cast it, and ticks on until the cast has ended.
// Input: play_input.h's parts: the spell numbers, Magic.dat, MgcAttr.dat, the animation, which is
// every named spell's "mag%04d.msa".
#include <cstdint>
#include <cstdio>

#include "battle/monsters.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/play_floor.h"
#include "fuzz/play_input.h"
#include "magic/cast_results.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"

namespace {

constexpr int kSpells = 38;
constexpr int kMaxCasts = 4;

// The choice of a choice state, made as a player would make it.
void Choose() {
  kt::MagicCastRecord& c = kt::MagicCast;
  if (c.state == kt::kCastChooseMember || c.state == kt::kCastConfirmParty) {
    c.targets[0] = 0;
  } else {
    c.targets[0] = 0;
    int x = 0, y = 0;
    kt::GetMonsterScreenPos(0, &x, &y);
    c.cursorX = x;
    c.cursorY = y;
  }
  c.targetCount = 1;
  kt::SetCastState(kt::kCastEffect);
}

void Cast(int spell) {
  kt::fuzz::SetUpPlayFloor();
  if (!kt::StartMagicCast(kt::kCasterMember, 0, spell) &&
      !kt::StartMagicCastAt(1, 0, kt::fuzz::kPlayLeaderX, kt::fuzz::kPlayLeaderY, spell))
    return;
  const int state = kt::MagicCast.state;
  if (state == kt::kCastChooseMember || state == kt::kCastConfirmParty || state == kt::kCastChoosePlace ||
      state == kt::kCastChooseMonster)
    Choose();
  // A cast left in its set-up state (a target type outside 1-8) runs nothing and is not a freeze.
  if (kt::MagicCast.state == kt::kCastSetUp) return;
  for (int t = 0; t < kt::fuzz::kPlayTickLimit; ++t) {
    kt::fuzz::PlayTick();
    if (!kt::MagicCast.active || kt::EndMagicCast() != 0) return;
  }
  kt::fuzz::Freeze("spell", spell);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  kt::fuzz::StartPlay();
  const std::vector<kt::fuzz::Part> parts = kt::fuzz::SplitParts(data, size, 4);
  kt::fuzz::WriteGameFile("DAT/Magic.dat", parts[1].data, parts[1].size);
  kt::fuzz::WriteGameFile("DAT/MgcAttr.dat", parts[2].data, parts[2].size);
  kt::LoadMagicData();
  const size_t casts = parts[0].size < kMaxCasts ? parts[0].size : kMaxCasts;
  for (size_t i = 0; i < casts; ++i) {
    const int spell = parts[0].data[i] % kSpells;
    char name[32];
    std::snprintf(name, sizeof name, "data_ud/mag%04d.msa", (spell + 1) * 10);
    kt::fuzz::WriteGameFile(name, parts[3].data, parts[3].size);
    Cast(spell);
    kt::FreeEffectSprites(-1);
    kt::FreeEffectBanks(-1);
    std::remove((kt::fuzz::Folder() + "/" + name).c_str());
  }
  kt::fuzz::TearDownPlayFloor();
  kt::fuzz::EndRun();
  return 0;
}

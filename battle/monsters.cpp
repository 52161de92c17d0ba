/*
 * Keeps the table of monsters on the map: registers them from loaded kind slots, works out their
 * statistics, applies damage, finds who stands where and drives their sprites. A monster's index
 * is its identity, shared by its owner entry, its plan and its sprite ids. Kinds must be loaded
 * before a monster is registered, since graphics and base statistics come from the kind slot. A
 * killing blow marks the monster as dying and lowers the live count, while RemoveMonster later
 * frees the record. UpdateMonsterSprites turns action, direction and position into what is shown.
 */
#include "battle/monsters.h"

#include <algorithm>

#include "battle/monster_actions.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/party_turns.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/display.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/status.h"
#include "maps/actor_graphics.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "techniques/monster_tech.h"

namespace kt {

// A record with active 0 is free. Records are never moved, so an index stays valid until the
// monster is removed, after which a new registration may take it.
MonsterRecord Monsters[kMonsterCount] = {};
// The character number of the summoner, -1 for a monster nobody summoned.
int32_t MonsterOwner[kMonsterCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
MonsterSegment MonsterSegments[kMonsterSegmentCount] = {};
// AddMonsterParts takes from it and FreeMonsters refills it; while it is full,
// UpdateMonsterSprites skips the segments.
int32_t SegmentBudget = kMonsterSegmentCount;
// Indexed by kind slot, not by monster number. The value less 1 is the number of segments asked
// for: 2 in slots 0 and 3.
const int32_t SegmentsPerKindSlot[5] = {3, 1, 1, 3, 1};

namespace {

constexpr int kMonsterPri = 125;
constexpr int kSegmentAnime = 32;
constexpr int kBodySegmented = 15;
constexpr int kTensionCap = 200;
constexpr int kPlacementDrawLimit = 4096;

// Falls when a killing blow lands, not when the record is freed, so a dying monster is still
// active but no longer counted.
int32_t LiveMonsters = 0;
int32_t MaxMonsters = 0;
int32_t FloorMonsterRequest = 0;

bool ValidMonster(int m) { return m >= 0 && m < kMonsterCount; }
bool Active(int m) { return ValidMonster(m) && Monsters[m].active; }
bool ValidKindSlot(int k) { return k >= 0 && k < kKindSlotCount; }
bool KindLoaded(int k) { return ValidKindSlot(k) && MonsterKindSlots[k].number > 0; }
bool IsBossKind(int k) { return ValidKindSlot(k) && MonsterKindSlots[k].number == kBossMonsterNumber; }
// Reads the loaded kind record, so it needs a valid index and the kind's data still in its slot.
bool Segmented(int m) {
  const int k = Monsters[m].kindSlot;
  return ValidKindSlot(k) && KindMonsterData[k].bodyKind == kBodySegmented;
}
// Clears the low two bits to give the corner of a cell 4 units wide: 20 to 23 become 20, and -1
// becomes -4.
int Key(int v) { return v & ~3; }

int FirstFreeMonster() {
  for (int m = 0; m < kMonsterCount; ++m)
    if (!Monsters[m].active) return m;
  return -1;
}

// The parts shared by both registrations, up to the statistics.
int BeginRegistration(int k, int x, int y) {
  const int m = FirstFreeMonster();
  if (m < 0) {
    ErrorPrint("the monster table is full\n");
    return -1;
  }
  if (!KindLoaded(k)) {
    ErrorPrint("a monster of kind slot %d was registered without its graphics loaded\n", k);
    return -1;
  }
  MonsterRecord& r = Monsters[m];
  // The record stays inactive here, so the index remains free until the caller sets active; a
  // caller that gives up leaves nothing taken.
  r = {};
  MonsterOwner[m] = -1;
  r.kindSlot = k;
  // Added to kKindBodyData it gives the body's data slot, and one more the action variant's: kind
  // slot 3 uses 12 and 13.
  r.animeSlot = 2 * k;
  r.x = x;
  r.y = y;
  ClearMonsterPlan(m);
  return m;
}

// Position, height, direction and animeSlot must be set before the call, because the sprite is
// created from them.
void DefineMonsterSprite(int m) {
  const MonsterRecord& r = Monsters[m];
  int sx = 0, sy = 0;
  GetMonsterScreenPos(m, &sx, &sy);
  const int id = kMonsterSpriteAnime + m;
  SPR_DeleteSpriteAnime(id);
  SPR_SetSpriteAnime(id, sx, sy, r.animeSlot + kKindBodyData, r.direction);
  SPR_SetSpriteAnimePri(id, kMonsterPri);
}

void Tension(int m, int n) {
  StatBlock& s = Monsters[m].stats;
  // Clamped before the cast to 8 bits: 195 raised by 20 stops at 200, and a negative n stops at 0.
  s.tension = static_cast<uint8_t>(std::clamp(s.tension + n, 0, kTensionCap));
}

// Monster -1 addresses every active monster; an inactive or invalid index is ignored.
void TensionOf(int monster, int n) {
  if (monster == -1) {
    for (int m = 0; m < kMonsterCount; ++m)
      if (Monsters[m].active) Tension(m, n);
  } else if (Active(monster)) {
    Tension(monster, n);
  }
}

// Starts from the kind's level 1 block and adds growth once for each level above 1. The whole
// block is replaced, so HP, SP and tension gained earlier are lost.
void Stats(int m, int level, bool roll) {
  if (!ValidMonster(m)) return;
  MonsterRecord& r = Monsters[m];
  if (!ValidKindSlot(r.kindSlot)) return;
  const MonsterData& kind = KindMonsterData[r.kindSlot];
  StatBlock& s = r.stats;
  s = kind.stats;
  platform::SeedRandom(platform::TimeMs());
  // A rolled level lies up to 2 below the one asked for: level 5 gives 3, 4 or 5, and level 1 is
  // raised back to 1.
  int l = roll ? level - platform::RandomMod(3) : level;
  if (l < 1) l = 1;
  if (l > kMaxLevel) {
    ErrorPrint("monster %d: level %d, %d is used\n", m, l, kMaxLevel);
    l = kMaxLevel;
  }
  s.level = static_cast<uint8_t>(l);
  const int row = kind.growthRow;
  // Rows count from 1. With a row outside 1-8 the growth statistics stay at level 1, while
  // experience and gold still rise.
  const bool grows = row >= 1 && row <= 8;
  if (!grows && l > 1) ErrorPrint("monster kind %.*s: growth row %d outside 1-8, no growth\n",
                               static_cast<int>(sizeof kind.name), kind.name, row);
  // Growth is summed in tenths and divided once at the end, so fractions of single levels are not
  // lost. Row 1 gives 45 - 15 + 0 to 29, or 30 to 59 tenths of max HP a level; level 11 sums ten
  // of these and adds 30 to 59 points.
  int acc[5] = {};
  uint32_t exp = 0, gold = 0;
  for (int i = 1; i < l; ++i) {
    if (grows)
      for (int j = 0; j < 5; ++j) acc[j] += MonsterGrowthTable[row - 1][j] - 15 + platform::RandomMod(30);
    // The base is added once more below, so the reward is base times level: 12 experience at level
    // 5 gives 48 + 12 = 60.
    exp += kind.stats.exp;
    gold += kind.stats.gold;
  }
  s.maxHp = static_cast<int16_t>(static_cast<uint16_t>(s.maxHp) + static_cast<uint16_t>(acc[0] / 10));
  s.maxSp = static_cast<int16_t>(static_cast<uint16_t>(s.maxSp) + static_cast<uint16_t>(acc[1] / 10));
  s.strength = static_cast<int16_t>(s.strength + acc[2] / 10);
  s.durability = static_cast<int16_t>(s.durability + acc[3] / 10);
  s.magic = static_cast<int16_t>(s.magic + acc[4] / 10);
  s.exp += exp;
  s.gold += gold;
  // Must come before hp is copied: with 0 HP even a blow of 0 damage would kill, since HurtMonster
  // spares a monster only when damage is below its HP.
  if (s.maxHp == 0) s.maxHp = 1;
  s.hp = s.maxHp;
  s.sp = s.maxSp;
  s.word36 = 0;
}

// Segment s at its owner's screen position, drawn in front of or behind it by its angle.
void PlaceSegment(int s) {
  MonsterSegment& g = MonsterSegments[s];
  int ox = 0, oy = 0;
  GetMonsterScreenPos(g.owner, &ox, &oy);
  // A full turn is 256 steps, and 64 steps further in the sine table is the cosine, so the table
  // is read up to index 319.
  const int a = g.angle & 255;
  const int c = SineTable[a + 64], sn = SineTable[a];
  const int z = ((c >> 7) * 10) / 14 + (sn >> 9);
  int x = ox + ((c >> 7) * 10) / 14;
  bool front = a >= 129;
  // The second segment takes its x from half a turn further on and has the opposite front half: at
  // angle 200 segment 0 is in front and segment 1 behind.
  if (g.index == 1) {
    const int c1 = SineTable[((a + 128) & 255) + 64];
    x = ox + ((c1 >> 7) * 10) / 14;
    front = a < 128;
  }
  const int id = kSegmentSpriteAnime + s;
  // The monster's own priority is 125, so 255 and 1 put the segment on either side of it.
  SPR_SetSpriteAnimePri(id, front ? 255 : 1);
  SPR_SetSpriteAnimeLayer(id, front ? 200 : 1);
  SPR_ChangeSpriteAnime2(id, x, oy, z + 32, kSegmentAnime);
}

}  // namespace

// ---------------------------------------------------------------- registration

int RegisterMonster(int k, int level, int x, int y) {
  // Returns the new index, -1 when the table is full or the kind is not loaded, and -2 when the
  // segment budget is too small.
  const int m = BeginRegistration(k, x, y);
  if (m < 0) return -1;
  // Tested before anything but the record exists, so clearing the record undoes the registration.
  if (SegmentsPerKindSlot[k] - 1 > SegmentBudget) {
    Monsters[m] = {};
    return -2;
  }
  MonsterRecord& r = Monsters[m];
  // Set ahead of AddMonsterParts, which ignores inactive monsters.
  r.active = 1;
  r.direction = platform::RandomMod(8);
  r.actionTimer = platform::RandomMod(256);
  // The level may come out up to 2 lower; RegisterMonsterAt keeps the level exact.
  RollMonsterStats(m, level);
  DefineMonsterSprite(m);
  CreateMonsterShadow(0, m);
  if (Segmented(m)) AddMonsterParts(m);
  ++LiveMonsters;
  return m;
}

// For monsters whose place, level and direction are already decided. It does not check the segment
// budget and adds no segments.
int RegisterMonsterAt(int k, int level, int x, int y, int direction) {
  const int m = BeginRegistration(k, x, y);
  if (m < 0) return -1;
  MonsterRecord& r = Monsters[m];
  r.active = 1;
  if (direction < 0 || direction > 7) {
    // Masking wraps the direction into 0-7: 9 becomes 1 and -1 becomes 7.
    ErrorPrint("RegisterMonsterAt: direction %d, %d is used\n", direction, direction & 7);
    direction &= 7;
  }
  r.direction = direction;
  r.actionTimer = platform::RandomMod(256);
  SetMonsterStats(m, level);
  const bool boss = IsBossKind(k);
  if (boss) {
    // The two changes match, as 60 map units are 960 pixels. For y 100 the record holds 40,
    // GetMonsterScreenPos adds 960 / 16 = 60 and returns to row 100, and the update then draws the
    // body 960 pixels higher. Both must be set before the sprite is defined.
    r.y = y - 60;
    r.z = -960;
  }
  DefineMonsterSprite(m);
  if (boss) {
    SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + m, 0);
    SPR_SetSpriteAnimePri(kMonsterSpriteAnime + m, 0);
  } else {
    CreateMonsterShadow(0, m);
  }
  // The maximum follows the live count here, overriding a value set earlier through
  // SetMaxMonsters.
  MaxMonsters = LiveMonsters + 1;
  ++LiveMonsters;
  return m;
}

void RollMonsterStats(int monster, int level) { Stats(monster, level, true); }
void SetMonsterStats(int monster, int level) { Stats(monster, level, false); }

// ---------------------------------------------------------------- segments

void ClearMonsterSegments() {
  for (MonsterSegment& s : MonsterSegments) s = {};
}

void AddMonsterParts(int monster) {
  if (!Active(monster)) return;
  const MonsterRecord& r = Monsters[monster];
  // Gives 2 segments for kind slots 0 and 3 and 1 for the others.
  const int want = std::max(1, SegmentsPerKindSlot[r.kindSlot] - 1);
  int sx = 0, sy = 0;
  GetMonsterScreenPos(monster, &sx, &sy);
  int added = 0;
  for (int s = 0; s < kMonsterSegmentCount && added < want; ++s) {
    MonsterSegment& g = MonsterSegments[s];
    if (g.used) continue;
    // Segments of one monster start alike except for the last value, 0 and then 1, which lets
    // PlaceSegment set them on opposite sides.
    g = {1, r.kindSlot, monster, r.x, r.y, 0, r.animeSlot, 144, added};
    SPR_DeleteSpriteAnime(kSegmentSpriteAnime + s);
    SPR_SetSpriteAnime2(kSegmentSpriteAnime + s, sx, sy, 0, r.animeSlot + kKindBodyData, kSegmentAnime);
    ++added;
  }
  // Takes off what was really added, which is less than wanted when the segment table runs out.
  SegmentBudget -= added;
}

void RemoveMonsterSegments(int monster) {
  for (int s = 0; s < kMonsterSegmentCount; ++s) {
    MonsterSegment& g = MonsterSegments[s];
    if (!g.used || g.owner != monster) continue;
    g.used = 0;
    SPR_DeleteSpriteAnime(kSegmentSpriteAnime + s);
  }
}

void RemoveMonsterSegmentsAlias(int monster) { RemoveMonsterSegments(monster); }

// ---------------------------------------------------------------- summons, HP, removal

int SummonMonsterNear(int k, int character) {
  if (k < 0) return 0;
  if (!ValidKindSlot(k)) {
    ErrorPrint("SummonMonsterNear: kind slot %d outside 0-4\n", k);
    return 0;
  }
  const CharacterRecord* c = FindCharacter(character);
  if (!c) return 0;
  for (int d = 0; d < 8; ++d) {
    // Tries the eight neighbouring cells in direction order, each 4 units away, and takes the
    // first without a party member, a monster or a map attribute.
    const int x = c->x + 4 * kDirDx[d], y = c->y + 4 * kDirDy[d];
    if (FindMemberAtCell(x, y) || FindMonsterAt(x, y) || GetMapAttr(Key(x), Key(y)) != 0) continue;
    const int m = RegisterMonsterAt(k, c->stats.level, x, y, 0);
    // A full table or an unloaded kind would fail on the other cells too, so the search ends here.
    if (m < 0) return 0;
    Monsters[m].allied = 1;
    // Set after the registration, which resets the owner to -1.
    MonsterOwner[m] = character;
    SPR_SetSpriteAnimeMode(kMonsterSpriteAnime + m, 0x800);
    SPR_SetSpriteAnimeBright(kMonsterSpriteAnime + m, 0);
    return m + 1;
  }
  return 0;
}

// Returns 1 when the blow kills. Damage equal to the HP left is enough: 10 damage kills a monster
// with 10 HP.
int HurtMonster(int monster, int damage) {
  if (!Active(monster)) return 0;
  MonsterRecord& r = Monsters[monster];
  const int id = kMonsterSpriteAnime + monster;
  if (damage < r.stats.hp) {
    r.stats.hp = static_cast<int16_t>(r.stats.hp - damage);
    r.action = kActionHurt;
    r.actionTimer = 0;
    SPR_RestartSpriteAnime(id);
    RaiseMonsterTension(monster, 1);
    return 0;
  }
  r.stats.hp = 0;
  // A monster already dying has been counted out, so a further blow must not lower the count
  // again.
  if (r.action < kActionDying && LiveMonsters > 0) --LiveMonsters;
  r.action = kActionDying;
  r.actionTimer = 0;
  SPR_RestartSpriteAnime(id);
  SPR_SetSpriteAnimeFlags(id, kEndHold);
  RaiseMonsterTension(monster, 20);
  return 1;
}

int HurtMonsterFrom(int monster, int damage, int from) {
  if (!Active(monster)) return 0;
  MonsterRecord& r = Monsters[monster];
  const int id = kMonsterSpriteAnime + monster;
  // Turns the monster to face the blow, half a turn from its direction: from 1 gives 5. The added
  // 8 keeps a negative value in range, so -1 gives 3.
  r.direction = ((from % 8) + 8 + 4) % 8;
  if (damage < r.stats.hp) {
    r.stats.hp = static_cast<int16_t>(r.stats.hp - damage);
    r.action = kActionHurt;
    r.actionTimer = 0;
    SPR_RestartSpriteAnime(id);
    return 0;
  }
  r.stats.hp = 0;
  const bool wasDying = r.action >= kActionDying;
  if (!wasDying && LiveMonsters > 0) --LiveMonsters;
  // A second blow on a dying monster leaves its running animation alone; HurtMonster restarts it
  // instead. Tension is not raised in this function either.
  if (r.action != kActionDying) {
    SPR_RestartSpriteAnime(id);
    SPR_SetSpriteAnimeFlags(id, kEndHold);
  }
  r.action = kActionDying;
  r.actionTimer = 0;
  return 1;
}

// Does nothing for a free index, which lets FreeMonsters call it over the whole table. The live
// count is left to the functions that deal damage.
void RemoveMonster(int monster) {
  if (!Active(monster)) return;
  ClearStatusWords(kWhoMonster, monster);
  const bool segmented = Segmented(monster);
  Monsters[monster].active = 0;
  SPR_DeleteSpriteAnime(kMonsterSpriteAnime + monster);
  SPR_DeleteSpriteAnime(kMonsterIconAnime + monster);
  SetMonsterShadow(monster, 0);
  if (segmented) RemoveMonsterSegments(monster);
}

void FreeMonsters() {
  // Monsters go before the kind slots are emptied, so that they are taken down while their kinds
  // are still loaded.
  for (int m = 0; m < kMonsterCount; ++m) RemoveMonster(m);
  for (int s = 0; s < kMonsterSegmentCount; ++s)
    if (MonsterSegments[s].used) {
      MonsterSegments[s].used = 0;
      SPR_DeleteSpriteAnime(kSegmentSpriteAnime + s);
    }
  for (int k = 0; k < kKindSlotCount; ++k) {
    MonsterKindSlot& slot = MonsterKindSlots[k];
    // The number is the sign that graphics are loaded; slots at 0 or -1 are skipped.
    if (slot.number <= 0) continue;
    SPR_FreeMsa(kKindBodyData + 2 * k, 0);
    SPR_FreeMsa(kKindBodyData + 2 * k + 1, 0);
    slot.number = -1;
    slot.variant = -1;
  }
  LiveMonsters = 0;
  SegmentBudget = kMonsterSegmentCount;
  // The monster turn and the started action of a battle left mid-phase (a wipe) go with its
  // monsters.
  MonsterTurnIndex = 0;
  MonsterActionStarted = 0;
}

void FreeMonsterSystem() {
  // Covers the whole id range from the first monster sprite to the last segment, whether in use or
  // not, including any ids in between.
  for (int id = kMonsterSpriteAnime; id <= kSegmentSpriteAnime + kMonsterSegmentCount - 1; ++id)
    SPR_DeleteSpriteAnime(id);
  // Must precede ClearMonsterState, which sets the kind numbers to 0; FreeMonsters would then skip
  // the loaded graphics.
  FreeMonsters();
  ClearMonsterState();
}

// Resets records without deleting sprites or freeing graphics. Where some are still loaded,
// FreeMonsters has to run first.
void ClearMonsterState() {
  for (int m = 0; m < kMonsterCount; ++m) {
    Monsters[m] = {};
    MonsterOwner[m] = -1;
    ClearMonsterPlan(m);
  }
  ClearMonsterSegments();
  for (MonsterKindSlot& k : MonsterKindSlots) {
    k.number = 0;
    k.variant = -1;
  }
  MonsterTurnIndex = 0;
  ResetMonsterTech();
}

// ---------------------------------------------------------------- setters

void SetMonsterAllied(int monster, int flag) {
  for (int m = 0; m < kMonsterCount; ++m) {
    if ((monster != -1 && m != monster) || !Monsters[m].active) continue;
    Monsters[m].allied = flag;
    if (!flag) MonsterOwner[m] = -1;
  }
}

int GetMonsterOwner(int monster) { return ValidMonster(monster) ? MonsterOwner[monster] : -1; }

void SetMonsterVisible(int monster, int show) {
  if (monster == -1) {
    for (int m = 0; m < kMonsterCount; ++m)
      if (Monsters[m].active) SPR_SetSpriteAnimeDisp(kMonsterSpriteAnime + m, show);
    return;
  }
  if (!ValidMonster(monster)) return;
  if (Monsters[monster].active) SPR_SetSpriteAnimeDisp(kMonsterSpriteAnime + monster, show);
  for (int s = 0; s < kMonsterSegmentCount; ++s)
    if (MonsterSegments[s].used && MonsterSegments[s].owner == monster)
      SPR_SetSpriteAnimeDisp(kSegmentSpriteAnime + s, show);
}

void SetMonsterBright(int monster, int brightness) {
  if (!ValidMonster(monster)) return;
  SPR_SetSpriteAnimeMode(kMonsterSpriteAnime + monster, 0x800);
  SPR_SetSpriteAnimeBright(kMonsterSpriteAnime + monster, brightness);
  // Brightness 128 also switches the shadow off; other values leave the shadow as it is.
  if (brightness == 128) SetMonsterShadow(monster, 0);
  if (!Segmented(monster)) return;
  for (int s = 0; s < kMonsterSegmentCount; ++s) {
    if (!MonsterSegments[s].used || MonsterSegments[s].owner != monster) continue;
    SPR_SetSpriteAnimeMode(kSegmentSpriteAnime + s, 0x800);
    SPR_SetSpriteAnimeBright(kSegmentSpriteAnime + s, brightness);
  }
}

void RaiseMonsterTension(int monster, int n) { TensionOf(monster, n); }
void RaiseMonsterTensionBelow(int monster, int, int n) { TensionOf(monster, n); }
void AddMonsterTension(int monster, int n) { TensionOf(monster, n); }

// ---------------------------------------------------------------- positions

int GetMonsterPos(int monster, int* x, int* y) {
  if (!Active(monster)) return 0;
  if (x) *x = Monsters[monster].x;
  if (y) *y = Monsters[monster].y;
  return 1;
}

int GetMonsterCell(int monster, int* x, int* y) {
  if (!GetMonsterPos(monster, x, y)) return 0;
  if (x) *x = Key(*x);
  if (y) *y = Key(*y);
  return 1;
}

int GetMonsterPlannedCell(int monster, int* x, int* y) {
  int cx = 0, cy = 0;
  if (!GetMonsterCell(monster, &cx, &cy)) return 0;
  const MonsterPlanRecord& p = MonsterPlan[monster];
  // Plan action 4 counts as a step of one cell. A monster at (21, 18) is on cell (20, 16); with a
  // step of dx 1 and dy 0 it is reported at (24, 16). Other plans keep the present cell.
  if (p.action == 4) {
    const int d = static_cast<int>(p.direction & 7);
    cx += 4 * kDirDx[d];
    cy += 4 * kDirDy[d];
  }
  if (x) *x = cx;
  if (y) *y = cy;
  return 1;
}

// One map unit is 16 pixels: x 30 with scrollX 10 and no offsets gives 20 x 16 + 32 = 352. An
// invalid index gives 0, 0.
void GetMonsterScreenPos(int monster, int* x, int* y) {
  int sx = 0, sy = 0;
  if (ValidMonster(monster)) {
    const MonsterRecord& r = Monsters[monster];
    const DungeonViewRecord& v = DungeonView;
    const bool boss = IsBossKind(r.kindSlot);
    // The boss's height is taken back out, so the result is the point on the ground below it.
    const int cy = boss ? r.y - r.z / 16 : r.y;
    sx = (r.x - v.scrollX) * 16 + r.offsetX - v.pixelX + 32 + (boss ? 8 : 0);
    sy = (cy - v.scrollY) * 16 + r.offsetY - v.pixelY + 16;
  }
  if (x) *x = sx;
  if (y) *y = sy;
}

// Returns the index itself, so 0 is a hit and -1 means none, unlike FindMonsterAt.
int FindMonsterAtCell(int excluded, int x, int y) {
  // In the boss battle map attribute 0x80 decides which cells are taken, the answer is monster 0,
  // and excluded is not considered.
  if (IsBossBattle()) return (GetMapAttr(Key(x), Key(y)) & 0x80) ? 0 : -1;
  for (int m = 0; m < kMonsterCount; ++m) {
    const MonsterRecord& r = Monsters[m];
    if (m != excluded && r.active && Key(r.x) == Key(x) && Key(r.y) == Key(y)) return m;
  }
  return -1;
}

namespace {
// The first active monster but the excluded one on the cell of (x, y), the monsters below
// plannedBelow counted at their planned cells.
int FindAtPlanned(int excluded, int plannedBelow, int x, int y) {
  for (int m = 0; m < kMonsterCount; ++m) {
    if (m == excluded || !Monsters[m].active) continue;
    int cx = 0, cy = 0;
    if (m < plannedBelow)
      GetMonsterPlannedCell(m, &cx, &cy);
    else
      GetMonsterCell(m, &cx, &cy);
    if (cx == Key(x) && cy == Key(y)) return m;
  }
  return -1;
}
}  // namespace

// The limit kMonsterCount puts every monster at its planned cell.
int FindMonsterAtPlannedCell(int excluded, int x, int y) { return FindAtPlanned(excluded, kMonsterCount, x, y); }

// Monsters with a lower index count where they plan to be, the others where they are: for monster
// 5, indexes 0-4 are planned and 6 and up present.
int FindMonsterAtCellBefore(int monster, int x, int y) { return FindAtPlanned(monster, monster, x, y); }

// Returns the index plus 1, 0 for none.
int FindMonsterAt(int x, int y) {
  if (IsBossBattle()) return (GetMapAttr(x, y) & 0x80) ? 1 : 0;
  for (int m = 0; m < kMonsterCount; ++m) {
    const MonsterRecord& r = Monsters[m];
    // The box is not centred: a monster at (20, 20) covers x 18 to 21 and y 17 to 21.
    if (r.active && r.x - 2 <= x && x <= r.x + 1 && r.y - 3 <= y && y <= r.y + 1) return m + 1;
  }
  return 0;
}

// Compares exact positions, not cells, so a monster one unit away does not count. The result
// combines 1 monster, 2 party member and 4, 8, 16 from the map attribute: attribute 0xC1 alone
// gives 28.
int GetOccupant(int x, int y) {
  int bits = 0;
  for (const MonsterRecord& r : Monsters)
    if (r.active && r.x == x && r.y == y) bits |= 1;
  for (const FieldPartySlot& s : FieldParty) {
    if (!s.active) continue;
    const CharacterRecord* c = FindCharacter(static_cast<int>(s.character));
    if (c && c->present && c->x == x && c->y == y) bits |= 2;
  }
  const uint8_t a = GetMapAttr(x, y);
  if (a & 0x3F) bits |= 4;
  if (a & 0x40) bits |= 8;
  if (a & 0x80) bits |= 16;
  return bits;
}

int GetOccupantAt(int x, int y) { return GetOccupant(x, y); }

// ---------------------------------------------------------------- counts and placement

void SetMaxMonsters(int n) { MaxMonsters = n; }
int GetMaxMonsters() { return MaxMonsters; }
void SetMonsterCount(int n) { LiveMonsters = std::max(0, n); }
int GetMonsterCount() { return LiveMonsters; }
int GetFloorMonsterRequest() { return FloorMonsterRequest; }

void PlaceRandomMonster(int wide, int high, const int levels[5]) {
  bool any = false;
  for (int k = 0; k < kKindSlotCount; ++k) any = any || KindLoaded(k);
  // Needed for the draw of a kind below, which repeats until it hits a loaded slot and would never
  // end without one.
  if (!any) return;
  // The limit ends the search on a map with no free spot left.
  for (int draws = 0; draws < kPlacementDrawLimit; ++draws) {
    const int col = platform::RandomMod(wide);
    const int row = platform::RandomMod(high);
    if (GetMapPartsNo(col, row) <= 0) continue;
    // A map part is 64 units wide and the offset inside it a multiple of 4: column 2 gives x from
    // 148 to 208.
    const int x = 64 * col + 20 + (platform::RandomMod(64) & ~3);
    const int y = 64 * row + 17 + (platform::RandomMod(64) & ~3);
    if (GetOccupant(x, y) != 0) continue;
    // Drawn again until the slot is loaded, so loaded kinds are equally likely whatever their
    // position.
    int k = platform::RandomMod(5);
    while (!KindLoaded(k)) k = platform::RandomMod(5);
    RegisterMonster(k, levels[k], x, y);
    return;
  }
  ErrorPrint("no free spot for a monster after %d spots drawn\n", kPlacementDrawLimit);
}

// Returns the request n, not the number placed; LiveMonsters holds that. Without a placement
// record the request is still remembered, but 0 is returned.
int PlaceFloorMonsters(int n) {
  FloorMonsterRequest = n;
  const MonsterPlacement* p = FindMonsterPlacement(FloorState.dungeon, FloorState.floor);
  if (!p) return 0;
  int levels[5];
  for (int k = 0; k < kKindSlotCount; ++k) levels[k] = p->kinds[k].level;
  // Starts from 0 because each successful RegisterMonster adds 1.
  LiveMonsters = 0;
  for (int i = 0; i < n; ++i) PlaceRandomMonster(MapPartsWidth, MapPartsHeight, levels);
  return n;
}

void RegisterEventMonsters() {
  LiveMonsters = 0;
  MaxMonsters = 1;
  for (int u = 0; u < kEventUnitCount; ++u) {
    const EventUnitRecord& e = EventUnit[u];
    if (!e.active || e.monsterKind == 0) continue;
    // Event units number the kinds from 1, with 0 for none, so kind 1 is slot 0.
    const int k = static_cast<int>(e.monsterKind) - 1;
    if (!ValidKindSlot(k)) {
      ErrorPrint("event unit %d: monster kind slot %d outside 0-4\n", u, k);
      continue;
    }
    const CharacterRecord* c = FindCharacter(static_cast<int>(e.character));
    if (!c) {
      ErrorPrint("event unit %d: character %u unknown\n", u, e.character);
      continue;
    }
    // Copied before the unit is freed, so that the monster takes over the place and direction
    // whatever FreeNpcUnit does to the character.
    const int x = c->x, y = c->y, direction = c->direction, level = static_cast<int>(e.parameter);
    FreeNpcUnit(u);
    RegisterMonsterAt(k, level, x, y, direction);
  }
}

// ---------------------------------------------------------------- display

void UpdateMonsterSprites() {
  for (int m = 0; m < kMonsterCount; ++m) {
    MonsterRecord& r = Monsters[m];
    if (!r.active) continue;
    const int id = kMonsterSpriteAnime + m, d = r.direction & 7;
    int x = 0, y = 0;
    GetMonsterScreenPos(m, &x, &y);
    if (SPR_GetSpriteAnimeNo(kMonsterIconAnime + m) >= 0) SPR_SetSpriteAnimePos(kMonsterIconAnime + m, x, y, 0);
    bool action = false;
    int anime = d;
    switch (r.action) {
      case 4: case 5: anime = d + 8; break;
      case 8: case 17: {
        action = true;
        const int slot = r.actionSlot & 3;
        // Direction 3 with an attack base of 8 plays animation 11. The mask keeps the slot within
        // the four bases.
        anime = d + (ValidKindSlot(r.kindSlot) ? KindMonsterData[r.kindSlot].attackAnimeBase[slot] : 0);
        break;
      }
      case 10: action = true; break;
      case 18: action = true; anime = 0; break;
      case kActionHurt:
        anime = d + 16;
        ++r.hurtCounter;
        // A hurt monster returns to action 0 by itself once the animation ends; dying and down
        // stay until other code changes them.
        if (SPR_IsSpriteAnimeFinished(id)) {
          r.hurtCounter = 0;
          r.action = 0;
        }
        break;
      case kActionDying: case kActionDown: anime = d + 16; break;
      default: break;
    }
    if (r.action >= 8 && r.action <= 10 && (d == 2 || d == 6)) {
      SPR_SetSpriteAnimePartPri(id, 0, 255);
      SPR_SetSpriteAnimePartPri(id, 1, 255);
    }
    // The data slot is chosen before the animation, because the same number stands for different
    // animations in the body and in the action variant.
    SPR_SetSpriteAnimeData(id, r.animeSlot + (action ? kKindBodyData + 1 : kKindBodyData));
    // The height shifts the picture on screen; a negative z draws it higher.
    SPR_ChangeSpriteAnime2(id, x, y + r.z, r.z, anime);
  }
  if (SegmentBudget >= kMonsterSegmentCount) return;
  for (int s = 0; s < kMonsterSegmentCount; ++s) {
    MonsterSegment& g = MonsterSegments[s];
    if (!g.used) continue;
    // Eight of 256 steps a call, so a segment circles its owner in 32 calls.
    g.angle = (g.angle + 8) & 255;
    PlaceSegment(s);
  }
}

void AddMonstersToDrawList(int* count) {
  if (!count) return;
  const DungeonViewRecord& v = DungeonView;
  for (int m = 0; m < kMonsterCount; ++m) {
    const MonsterRecord& r = Monsters[m];
    // Skips monsters well outside the view: with scrollX 100, x from 82 to 154 is kept. The
    // margins let large sprites reach in from the edge.
    if (!r.active || r.x < v.scrollX - 18 || r.x > v.scrollX + 54 || r.y < v.scrollY - 14 || r.y > v.scrollY + 42)
      continue;
    const int id = kMonsterSpriteAnime + m;
    // Each part passes on the running count it gets back, so the caller's list grows in index
    // order.
    for (int k = 0, n = SPR_GetSpriteAnimePartCount(id); k < n; ++k)
      *count = DrawUnitSpriteOccluded(SPR_GetSpriteAnimeSpriteId(id, k), *count, r.x, r.y, r.offsetX, r.offsetY);
  }
}

void ShowMonsterInfo(platform::Surface* surface, int y) {
  if (!surface) return;
  SPR_DrawSmallTextSurface(surface, 32, y, "MNSTR INFOMATION.");
  // Shows live against maximum; empty kind slots on the next line appear as 00 or -1.
  SPR_DrawSmallTextSurface(surface, 32, y + 8, "MNSTR NUM   :%02d/%02d", LiveMonsters, MaxMonsters);
  SPR_DrawSmallTextSurface(surface, 32, y + 16, "MNSTR TYPE  :%02d %02d %02d %02d %02d", MonsterKindSlots[0].number,
                           MonsterKindSlots[1].number, MonsterKindSlots[2].number, MonsterKindSlots[3].number,
                           MonsterKindSlots[4].number);
}

}  // namespace kt

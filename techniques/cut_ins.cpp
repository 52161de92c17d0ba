/*
 * Plays the full-screen cut-in of one party technique, one phase step per call of RunSpecialTech.
 * An ordinary strike goes through phases 0 to 6: rush, arc, close-up, strike, hold, fade and
 * finish. Techniques 90 to 93 branch from phase 2 into 10 to 12, and the sequence techniques are
 * handed over whole before any phase runs. Positions, counters and the next sound cue live in
 * CutInState, the backdrop and the boss camera step in TechCutIn, and technique, target list,
 * phase and frame in PartyTechState. The trails are a small service of their own: start one, move
 * its head each frame, call StepTrails once, then stop it.
 */
#include "techniques/cut_ins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/damage.h"
#include "battle/hit_sequences.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/color_cycle.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "magic/screen_tint.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/field_mode.h"
#include "platform/system.h"
#include "techniques/cut_in_sequences.h"
#include "techniques/party_tech.h"
#include "techniques/support_techs.h"
#include "techniques/tech_target.h"

namespace kt {

// bossCameraStep in this record is 0 before a scene, 1 while the camera scrolls to the boss, 2
// once it is there and 3 when the way back has been requested. It must return to 0 when a scene
// ends, or the next boss scene would skip its opening scroll.
TechCutInRecord TechCutIn = {};
TechTrailRecord TechTrails[kTrailCount] = {};
CutInStateRecord CutInState = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0};

// clang-format off
const uint8_t TechVoiceTable[kVoiceTechCount][8] = {
    {0, 99, 99, 99, 99, 99, 99, 99},   // 90
    {99, 99, 99, 99, 99, 99, 99, 99},  // 91
    {99, 99, 99, 99, 99, 0, 99, 99},   // 92
    {99, 99, 99, 99, 99, 99, 0, 99},   // 93
    {99, 99, 99, 99, 99, 99, 99, 99},  // 94
    {99, 99, 99, 99, 99, 99, 99, 99},  // 95
    {1, 99, 99, 99, 99, 99, 99, 99},   // 96
    {99, 99, 0, 99, 99, 99, 99, 99},   // 97
    {99, 99, 99, 99, 99, 99, 1, 99},   // 98
    {2, 99, 99, 99, 99, 99, 99, 99},   // 99
    {99, 99, 1, 99, 99, 99, 99, 99},   // 100
    {99, 99, 99, 99, 99, 99, 99, 99},  // 101
    {99, 99, 99, 99, 99, 1, 99, 99},   // 102
    {99, 99, 99, 99, 0, 99, 99, 99},   // 103
    {99, 99, 99, 99, 99, 99, 2, 99},   // 104
    {99, 99, 2, 99, 99, 99, 99, 99},   // 105
    {99, 99, 3, 99, 1, 99, 99, 99},    // 106
    {99, 99, 99, 99, 99, 99, 99, 99},  // 107
    {3, 99, 99, 99, 99, 99, 99, 99},   // 108
    {99, 99, 99, 99, 99, 2, 99, 99},   // 109
    {99, 99, 4, 99, 99, 99, 99, 99},   // 110
    {99, 99, 5, 99, 2, 99, 99, 99},    // 111
    {99, 99, 99, 99, 99, 99, 3, 99},   // 112
    {99, 99, 99, 99, 99, 3, 99, 99},   // 113
};
// clang-format on

namespace {

// First sprite ids of the trails. The two of a pair lie 16 apart, so a longer trail would run into
// its neighbour's ids.
constexpr int kActorTrailSprite = 323, kTargetTrailSprite = 339;
constexpr int kSlashTrailSprite = 228, kSlashReturnSprite = 244;
// Shares its id with the first slash trail image. That works because only technique 102 uses the
// effect and only 90 to 93 use the slash trail.
constexpr int kEffectSprite = 228;
// A boss's own sprite is drawn at this fixed point, while the scenes use 160, 272 as its target
// position for damage and effects.
constexpr int kBossMonsterX = 152, kBossMonsterY = 432;

PartyTechStateRecord& S() { return PartyTechState; }
CutInStateRecord& C() { return CutInState; }

bool Boss() { return IsBossBattle() != 0; }

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Rounds towards minus infinity where plain division rounds towards zero: -1 by 4 gives -1, not 0.
// The divisor must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

CharacterRecord* Actor() { return FindCharacter(S().actor); }

void SetActorAction(int action) {
  if (CharacterRecord* a = Actor()) a->action = static_cast<int16_t>(action);
}
void SetActorDirection(int d) {
  if (CharacterRecord* a = Actor()) a->direction = static_cast<int16_t>(d);
}

// Gives -1 for no monster or a kind slot out of range. StepTrails takes a negative slot as "leave
// the sprite's data alone".
int MonsterBodySlot(int m) {
  return m >= 0 && Monsters[m].kindSlot >= 0 && Monsters[m].kindSlot < kKindSlotCount ? 2 * Monsters[m].kindSlot + kKindBodyData : -1;
}

// A turn is 256 steps, so the cosine is the sine read 64 entries further on. The index reaches
// 319, which the table must cover. Callers divide by 4096 to scale the result.
int Cos(int a) { return SineTable[(a & 255) + 64]; }
int Sin(int a) { return SineTable[a & 255]; }

// Strike factors in tenths.
int StrikeFactor(int t, int m) {
  // A monster without kind data counts as race 0 and gets no racial bonus.
  const MonsterData* k = m >= 0 ? GetMonsterKindData(m) : nullptr;
  const int race = k ? k->race : 0;
  switch (t) {
    case 99: return 23;
    case 100: return 20;
    case 101: return 28;
    case 102: return 30;
    // The factor is applied as damage * factor / 10, so 80 points become 120 against these four
    // races and stay 80 against the others.
    case 107: return race == 1 || race == 2 || race == 4 || race == 5 ? 15 : 10;
    case 108: return race == 4 ? 20 : 10;
    case 109: return race == 3 ? 20 : 10;
    default: return 10;
  }
}

void PlaceActor(int anime) {
  const int slot = TechActorSlot();
  if (slot >= 0) PlaceTechSprite(slot, C().actorX, C().actorY, anime);
}

void PlaceTarget(int m, int anime) {
  if (m < 0) return;
  if (Boss())
    PlaceTechSprite(kMonsterSpriteAnime, kBossMonsterX, kBossMonsterY, anime);
  else
    PlaceTechSprite(kMonsterSpriteAnime + m, C().targetX, C().targetY, anime);
}

// Requests the scroll once per scene; later calls do nothing because the step is no longer 0. The
// offset moves in blocks of four map units: an actor at x 18 to 21 gives 320, at 17 it gives 384.
// A missing actor counts as standing at 18, 14.
void StartBossCamera() {
  TechCutInRecord& t = TechCutIn;
  if (t.bossCameraStep == 0) {
    const CharacterRecord* a = Actor();
    const int ax = a ? a->x : 18, ay = a ? a->y : 14;
    C().bossOffsetX = 16 * (20 - 4 * FloorDiv(ax - 18, 4));
    C().bossOffsetY = 16 * (8 - 4 * FloorDiv(ay - 14, 4));
    RequestCameraScroll(C().bossOffsetX, C().bossOffsetY);
    t.bossCameraStep = 1;
  }
}

// Phase 0, the rush.
void Rush(int f) {
  // The slide counter grows by 4 and must pass 128, so the rush lasts 33 frames and carries the
  // actor 792 pixels to the right. A boss stays where it is and gets no trail; the trail calls for
  // it below do nothing because trail 1 was never started.
  CutInStateRecord& c = C();
  const int m = TechTargetMonster(0), slot = TechActorSlot();
  if (f == 0) {
    c.voiceCue = 1;
    GetCharScreenPos(S().actor, &c.actorX, &c.actorY);
    if (m >= 0) GetMonsterScreenPos(m, &c.targetX, &c.targetY);
    EnterCutInScene(1, 1);
    c.slide = 0;
    // StartTrail ignores a trail still marked as used, so leftovers of an earlier scene have to be
    // cleared first.
    ResetTrails();
    const CharacterRecord* a = Actor();
    if (slot >= 0) StartTrail(0, kActorTrailSprite, c.actorX, c.actorY, 2 * slot, a ? a->direction & 7 : 0);
    if (!Boss() && m >= 0)
      StartTrail(1, kTargetTrailSprite, c.targetX, c.targetY, MonsterBodySlot(m),
                 SPR_GetSpriteAnimeNo(kMonsterSpriteAnime + m));
    if (slot >= 0) SPR_SetSpriteAnimeLayer(slot, 255);
    if (m >= 0) SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + m, 255);
  }
  if (f == 1) ClearDrawList();
  if (!Boss() && m >= 0) c.targetX -= 24;
  c.actorX += 24;
  SetTrailParams(0, 3, c.actorX, c.actorY, 0, 0);
  SetTrailParams(1, 3, c.targetX, c.targetY, 0, 0);
  if (slot >= 0) SPR_SetSpriteAnimePos(slot, c.actorX, c.actorY, 0);
  if (!Boss() && m >= 0) SPR_SetSpriteAnimePos(kMonsterSpriteAnime + m, c.targetX, c.targetY, 0);
  StepTrails();
  if (!Boss()) SetTechBrightness(std::max(25, 100 - 5 * f));
  c.slide += 4;
  if (c.slide > 128) {
    if (!Boss()) SetTechBrightness(std::max(25, 100 - 5 * f));
    LoadCutInBackdrop();
    // From here until the arc ends these four hold the centres of the two arcs, not the positions
    // of the figures. Arc reads the real positions back from the sprites before it leaves.
    c.actorX = 8;
    c.actorY = 272;
    c.targetX = Boss() ? 160 : 640;
    c.targetY = Boss() ? 272 : 256;
    c.arcAngle = 192;
    c.holdFrames = 0;
    // -1 marks "no previous position", so the first arc frame keeps the present animation instead
    // of working out a facing from a jump.
    c.lastActorX = c.lastActorY = c.lastTargetX = c.lastTargetY = -1;
    GoToTechPhase(1);
  }
}

// Phase 1, the arc.
void Arc(int f) {
  // Actor and target run on ellipses of 568 by 192 pixels, half a turn apart. The angle goes from
  // 192 through 0 to 24 in 30 steps, so the actor starts above its centre and ends to the lower
  // right of it, while the target does the opposite. Both then hold their pose for 25 frames
  // before the close-up.
  CutInStateRecord& c = C();
  const int m = TechTargetMonster(0), slot = TechActorSlot();
  const int ax = c.actorX + 568 * Cos(c.arcAngle) / 4096, ay = c.actorY + 192 * Sin(c.arcAngle) / 4096;
  const uint8_t back = static_cast<uint8_t>(c.arcAngle + 128);
  const int tx = c.targetX + 568 * Cos(back) / 4096, ty = c.targetY + 192 * Sin(back) / 4096;
  if (slot >= 0) {
    int facing = c.holdFrames ? -1 : (c.lastActorX < 0 ? -1 : FacingOf(ax - c.lastActorX, ay - c.lastActorY));
    int x = 0, y = 0, anime = 0;
    SPR_GetSpriteAnime(slot, &x, &y, &anime);
    PlaceTechSprite(slot, ax, ay, c.holdFrames ? 11 : facing >= 0 ? facing : anime);
    SPR_SetSpriteAnimePri(slot, 255);
    // At the final angle the trail head is no longer moved. StepTrails then fills the history with
    // one repeated position, and the ghosts behind the first vanish one after another.
    if (c.arcAngle != 24) SetTrailParams(0, 3, ax, ay, 0, 0);
  }
  if (!Boss() && m >= 0) {
    const int facing = c.holdFrames ? -1 : (c.lastTargetX < 0 ? -1 : FacingOf(tx - c.lastTargetX, ty - c.lastTargetY));
    int x = 0, y = 0, anime = 0;
    SPR_GetSpriteAnime(kMonsterSpriteAnime + m, &x, &y, &anime);
    PlaceTechSprite(kMonsterSpriteAnime + m, tx, ty, c.holdFrames ? 7 : facing >= 0 ? facing : anime);
    if (c.arcAngle != 24) SetTrailParams(1, 3, tx, ty, 0, 0);
  }
  c.lastActorX = ax;
  c.lastActorY = ay;
  c.lastTargetX = tx;
  c.lastTargetY = ty;
  SetCutInTone(std::min(128, 4 * f));
  // Taken before the step, so the frame that reaches 24 is drawn in its final place before the
  // hold begins.
  const bool arrived = c.arcAngle == 24;
  c.arcAngle = StepArcAngle(c.arcAngle);
  StepTrails();
  if (!arrived) return;
  if (c.holdFrames == 0) {
    if (slot >= 0) PlaceTechSprite(slot, ax, ay, 11);
    if (!Boss() && m >= 0) PlaceTechSprite(kMonsterSpriteAnime + m, tx, ty, 7);
    SetActorDirection(3);
  }
  if (++c.holdFrames < 25) return;
  int x = 0, y = 0, anime = 0;
  if (slot >= 0) {
    SPR_GetSpriteAnime(slot, &x, &y, &anime);
    // Turns the field from arc centre back into figure position; the close-up and the slay phases
    // move on from it.
    c.actorX = x;
    c.actorY = y;
  }
  if (!Boss() && m >= 0) {
    SPR_GetSpriteAnime(kMonsterSpriteAnime + m, &x, &y, &anime);
    c.targetX = x;
    c.targetY = y;
  }
  SetViewZoom(1);
  c.slide = 0;
  c.holdFrames = 0;
  if (m >= 0) SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + m, 201);
  StopTrail(0);
  StopTrail(1);
  c.voiceCue = 2;
  if (Boss()) {
    c.targetX = 160;
    c.targetY = 272;
  }
  // Eight fraction bits, needed by the slow easing of the close-up.
  c.fixedActorX = c.actorX << 8;
  c.fixedActorY = c.actorY << 8;
  c.fixedTargetX = c.targetX << 8;
  c.fixedTargetY = c.targetY << 8;
  GoToTechPhase(2);
}

bool IsSlayTech(int t) { return t >= 90 && t <= 93; }

// Phase 2, the close-up.
void CloseUp(int f) {
  CutInStateRecord& c = C();
  const int m = TechTargetMonster(0), slot = TechActorSlot();
  // These techniques have no close-up. They leave on the first frame for phase 10, which has its
  // own zoom and starts its own trail.
  if (IsSlayTech(S().techId)) {
    PlaceActor(0);
    PlaceTarget(m, 7);
    StopTrail(0);
    StopTrail(1);
    SetActorAction(24);
    if (slot >= 0) SPR_SetSpriteAnimeLayer(slot, 255);
    if (m >= 0) SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + m, 255);
    StepTrails();
    GoToTechPhase(10);
    return;
  }
  // The last four numbers are the shrinking part of the view. At frame 9 it is 288 by 232,
  // starting at 176, 124, so its middle stays at 320, 240. Against a boss the left edge moves only
  // half as fast and the view ends up left of the middle.
  if (f < 10) SetViewZoomRect(32, 16, 576, 448, 32 + (Boss() ? 8 : 16) * f, 16 + 12 * f, 576 - 32 * f, 448 - 24 * f);
  if (f < 9) {
    const int goalY = Boss() ? 352 : 288;
    // Covers 1/64 of the remaining way each frame, so nine frames make only about 13 percent and
    // the goal is not reached. In whole pixels a gap below 64 would give no step at all; with the
    // fraction, 60 pixels still give 240/256 of one.
    c.fixedActorX += ((352 << 8) - c.fixedActorX) / 64;
    c.fixedActorY += ((goalY << 8) - c.fixedActorY) / 64;
    c.actorX = c.fixedActorX >> 8;
    c.actorY = c.fixedActorY >> 8;
    if (!Boss()) {
      c.fixedTargetX += ((288 << 8) - c.fixedTargetX) / 64;
      c.fixedTargetY += ((224 << 8) - c.fixedTargetY) / 64;
      c.targetX = c.fixedTargetX >> 8;
      c.targetY = c.fixedTargetY >> 8;
    }
  }
  PlaceActor(11);
  PlaceTarget(m, 7);
  if (f > 15) {
    SetActorAction(24);
    if (slot >= 0) SPR_SetSpriteAnimeFlags(slot, kEndHold);
    GoToTechPhase(3);
  }
  StepTrails();
}

// Phase 3, the strike.
void Strike(int f) {
  // Runs until the actor's technique animation ends. Damage is tied to tagged animation commands
  // and not to frame numbers, so the blows follow the animation data.
  CutInStateRecord& c = C();
  PartyTechStateRecord& s = S();
  const int m = TechTargetMonster(0), slot = TechActorSlot(), techSlot = TechAnimeSlot();
  if (f == 0) {
    ResetDefeats();
    // Counted once up front, because each blow's share of the damage is divided by this total.
    c.hitTotal = techSlot >= 0 ? CountAnimeHits(techSlot, 0) : 0;
    c.lastHitCommand = -1;
    c.strikeFrames = 0;
    if (s.techId == 102 && techSlot >= 0) {
      SPR_DeleteSpriteAnime(kEffectSprite);
      SPR_SetSpriteAnime(kEffectSprite, c.targetX, c.targetY, techSlot, 1);
      SPR_SetSpriteAnimeLayer(kEffectSprite, 255);
      SPR_SetSpriteAnimeFlags(kEffectSprite, kEndDelete);
    }
  }
  if (s.techId == 102 && f == 54) PlaySe("120");
  ++c.framesSinceHit;
  if (slot >= 0 && TakeTaggedFrame(slot, 0xF000, &c.lastHitCommand)) {
    PlayHitCountSound(&c.framesSinceHit);
    if (m >= 0) {
      const int element = s.tech ? s.tech->element : 0;
      // Worked out anew for each blow and then divided by the number of blows. With a result of
      // 230 and five blows, each of the first four does 46 plus a random part less 3, not below 0,
      // and the last does 92, twice its share. An animation with a single blow therefore does
      // double damage.
      const int damage = CalcDamage(0, s.actor, m, element) * StrikeFactor(s.techId, m) / 10;
      // At least 1, which guards the divisions below when the animation has no counted hits.
      const int total = std::max(1, c.hitTotal);
      const bool last = CountAnimeHitsPlayed(slot, techSlot, 0) >= total - 1;
      const int amount = last ? 2 * (damage / total) : std::max(0, damage / total + platform::RandomMod(5) - 3);
      DamageMonster(m, Boss() ? 160 : 288, Boss() ? 272 : 224, 0, 1, amount);
    }
  }
  SetCutInTone(128);
  PlaceActor(0);
  PlaceTarget(m, 7);
  // A held end shows its finish on one tick only: past the animation's length it has ended.
  if (slot < 0 || IsTechAnimeDone(slot) || ++c.strikeFrames > SPR_GetSpriteAnimeLength(slot) + 2) {
    // Leaves the picture in its flash layout for phases 4 and 5; phase 5 resets it when the tone
    // has reached 0.
    SetActorDirection(3);
    GoToTechPhase(4);
    StopTrail(0);
    StopTrail(1);
    c.slide = f;
    SetDisplayMode(5);
    TechCutIn.layout = 1;
    ShowMapObjectSprites(0);
  }
}

void Finish(int f) {
  CutInStateRecord& c = C();
  TechCutInRecord& t = TechCutIn;
  if (f == 0) {
    // Defeats were reset when the strike began and are enabled only here, after the picture has
    // gone.
    EnableDefeats(1);
    if (t.bossCameraStep == 2) RequestCameraScroll(-c.bossOffsetX, -c.bossOffsetY);
    // Also keeps RunSpecialTech from starting the opening scroll again during this phase, since
    // that runs for any step below 2.
    t.bossCameraStep = 3;
  }
  const int tint = std::min(128, 8 * f);
  SetSceneTint(tint, tint, tint);
  // The scene ends only when the camera is back, the tint has climbed to 128, which takes 16
  // frames, and the damage popups are through.
  if (!IsCameraScrolling() && tint >= 128 && ArePopupsFinished()) {
    FinishTechRoutine(kTechDone);
    EnterCutInScene(0, 0);
    ShowMapObjectSprites(1);
    t.bossCameraStep = 0;
  }
}

}  // namespace

// An unknown technique or character gives kNoVoice, so callers need no range check before the
// table.
int GetTechVoiceClip(int technique, int character) {
  if (technique < kVoiceFirstTech || technique >= kVoiceFirstTech + kVoiceTechCount || character < 0 || character >= 8)
    return kNoVoice;
  return TechVoiceTable[technique - kVoiceFirstTech][character];
}

// Character 2 with technique 106 has clip 3 and gives "abl0203". The name is built even when there
// is no clip, so check for kNoVoice first, as PlayTechVoice does.
void GetTechVoiceName(int technique, int character, char* name, int size) {
  std::snprintf(name, static_cast<size_t>(size), "abl0%d%02d", character, GetTechVoiceClip(technique, character));
}

void PlayTechVoice() {
  const int t = S().techId, c = S().actor;
  if (GetTechVoiceClip(t, c) == kNoVoice) return;
  char name[16];
  GetTechVoiceName(t, c, name, sizeof name);
  PlaySe(name);
}

// Rebuilds the display palette from the untouched palette of the picture, so repeated calls do not
// add up. The scenes fade between 0 and 128. Without a picture the palette is all zero.
void SetCutInTone(int v) {
  TechCutInRecord& t = TechCutIn;
  const uint8_t tone = static_cast<uint8_t>(std::clamp(v, 0, 255));
  if (t.picture.palette)
    MakeTonedPalette(t.tonedPalette, t.picture.palette, tone, tone, tone);
  else
    std::memset(t.tonedPalette, 0, sizeof t.tonedPalette);
}

void FlashCutInPicture() {
  SetCutInTone(128);
  SetDisplayMode(5);
  TechCutIn.layout = 1;
  ShowMapObjectSprites(0);
}

// Gives -1 for an index past the list, a target that is no monster or a monster number out of
// range. The scenes test for that wherever they use the target.
int TechTargetMonster(int i) {
  const PartyTechStateRecord& s = S();
  if (i < 0 || i >= s.targetCount || i >= kMaxTechTargets || s.targetKind[i] != kTechTargetMonster) return -1;
  const int m = s.targetIndex[i];
  return m >= 0 && m < kMonsterCount ? m : -1;
}

// An actor's animation data come in pairs: the even slot holds the body, which the rush trail
// uses, and the odd one the technique.
int TechAnimeSlot() {
  const int slot = TechActorSlot();
  return slot >= 0 ? 2 * slot + 1 : -1;
}

void PlaceTechSprite(int id, int x, int y, int anime) {
  if (id < 0 || id >= kSprAnimeCount || !SprAnimes[id].used) return;
  SPR_ChangeSpriteAnime(id, x, y, anime);
}

// Compares signs only, so even a move of 40, 1 counts as diagonal. Gives -1 if no direction has
// these signs, and the arc then keeps the present animation.
int FacingOf(int dx, int dy) {
  const int sx = Sign(dx), sy = Sign(dy);
  for (int d = 0; d < 8; ++d)
    if (kDirDx[d] == sx && kDirDy[d] == sy) return (d + 1) % 8;
  return -1;
}

// Moves 3 on and wraps at 256: 255 goes to 2. The range from 24 to 191 is the stopping zone; 23
// would go to 26 and is set to 24 exactly, which Arc compares for. An angle already in the zone is
// left as it is.
uint8_t StepArcAngle(uint8_t a) {
  if (a >= 24 && a < 192) return a;
  const uint8_t next = static_cast<uint8_t>(a + 3);
  return next >= 24 && next < 192 ? 24 : next;
}

// Reports each tagged command once, however many frames it stays on screen. An untagged frame sets
// the memory to -1, so the same command can fire again when the animation comes back to it.
int TakeTaggedFrame(int id, int mask, int32_t* last) {
  if (id < 0 || id >= kSprAnimeCount || !SprAnimes[id].used || !last) return 0;
  if (!(SPR_GetSpriteAnimeTag(id) & mask)) {
    *last = -1;
    return 0;
  }
  const int command = SPR_GetSpriteAnimeIndex(id);
  if (command == *last) return 0;
  *last = command;
  return 1;
}

void SetTechBrightness(int percent) { SetScreenTint(percent, percent, percent); }

// ---------------------------------------------------------------- trails

void ResetTrails() {
  // Only clears the records; the ghost sprites stay. StartTrail deletes each id before it makes a
  // new sprite there, and StopTrail is the one that removes them.
  for (TechTrailRecord& t : TechTrails) {
    t.used = 0;
    for (int k = 0; k < kTrailImages; ++k) t.pastX[k] = t.pastY[k] = -1;
  }
}

// Does nothing if the trail is already running; to change a running one, use SetTrailParams or
// stop it first. The ghosts start hidden and appear as the history fills.
void StartTrail(int t, int first, int x, int y, int slot, int anime) {
  if (t < 0 || t >= kTrailCount || TechTrails[t].used) return;
  TechTrailRecord& r = TechTrails[t];
  r.used = 1;
  r.x = x;
  r.y = y;
  r.length = kTrailImages;
  r.firstSprite = first;
  r.slot = slot;
  r.anime = anime;
  for (int k = 0; k < kTrailImages; ++k) r.pastX[k] = r.pastY[k] = -1;
  for (int k = 0; k < kTrailImages; ++k) {
    const int id = first + k;
    if (id < kTechSpriteFirst || id > kTechSpriteLast) continue;  // never past the effect sprites
    SPR_DeleteSpriteAnime(id);
    SPR_SetSpriteAnime(id, x, y, slot, anime);
    SPR_SetSpriteAnimeFlags(id, kEndHold);
    // Older images lie on lower layers, behind the newer ones.
    SPR_SetSpriteAnimeLayer(id, 215 - k);
    SPR_SetSpriteAnimeMode(id, 0x800);
    SPR_SetSpriteAnimeDisp(id, 0);
    // Fades with age towards blue: image 0 gets 34, 34, 136 and image 15 gets 2, 2, 8.
    const int rg = (16 - k) * 32 / 15, b = (16 - k) * 128 / 15;
    SPR_SetSpriteAnimeBright2(id, rg, rg, b);
  }
}

void StopTrail(int t) {
  if (t < 0 || t >= kTrailCount || !TechTrails[t].used) return;
  TechTrailRecord& r = TechTrails[t];
  for (int k = 0; k < kTrailImages; ++k) {
    const int id = r.firstSprite + k;
    if (id >= kTechSpriteFirst && id <= kTechSpriteLast) SPR_DeleteSpriteAnime(id);
    r.pastX[k] = r.pastY[k] = -1;
  }
  r.used = 0;
  r.x = r.y = 0;
  r.length = 0;
  r.firstSprite = r.slot = r.anime = -1;
}

// The mask selects what changes: 1 x, 2 y, 4 data slot, 8 animation. A trail that is not running
// is left alone, so callers need not check.
void SetTrailParams(int t, int mask, int x, int y, int slot, int anime) {
  if (t < 0 || t >= kTrailCount || !TechTrails[t].used) return;
  TechTrailRecord& r = TechTrails[t];
  if (mask & 1) r.x = x;
  if (mask & 2) r.y = y;
  if (mask & 4) r.slot = slot;
  if (mask & 8) r.anime = anime;
}

void SetTrailColour(int t, int colour) {
  if (t < 0 || t >= kTrailCount || !TechTrails[t].used) return;
  const TechTrailRecord& r = TechTrails[t];
  const int n = std::clamp(r.length, 0, kTrailImages);
  for (int k = 0; k < n; ++k) {
    const int id = r.firstSprite + k;
    if (id < kTechSpriteFirst || id > kTechSpriteLast) continue;
    // With five images the main channel runs 160, 128, 96, 64, 32, so the oldest is still visible.
    // A length of 1 would divide by zero and is handled apart.
    const int main = n > 1 ? 128 * (n - k) / (n - 1) : 128, low = n > 1 ? 32 * (n - k) / (n - 1) : 32;
    switch (colour) {
      case 0: SPR_SetSpriteAnimeBright2(id, low, low, main); break;
      case 1: SPR_SetSpriteAnimeBright2(id, main, low, low); break;
      case 2: SPR_SetSpriteAnimeBright2(id, low, main, low); break;
      default: SPR_SetSpriteAnimeBright2(id, low, low, low); break;
    }
  }
}

void SetTrailLength(int t, int n) {
  if (t < 0 || t >= kTrailCount || !TechTrails[t].used) return;
  TechTrails[t].length = std::clamp(n, 0, kTrailImages);
}

// Draws from the history first and only then takes in the head, so image 0 is one frame behind.
// With the head at 100, 124 and 148 in three frames, the third shows images at 124 and 100. Call
// it once a frame, or the images bunch up.
void StepTrails() {
  for (TechTrailRecord& r : TechTrails) {
    if (!r.used) continue;
    const int n = std::clamp(r.length, 0, kTrailImages);
    for (int k = 0; k < n; ++k) {
      const int id = r.firstSprite + k;
      if (id < kTechSpriteFirst || id > kTechSpriteLast) continue;
      const bool none = r.pastX[k] == -1 || r.pastY[k] == -1;
      // Two images on one spot would only brighten it, so the older is hidden; this is how a trail
      // dies away when its head stops.
      const bool repeated = k > 0 && r.pastX[k] == r.pastX[k - 1] && r.pastY[k] == r.pastY[k - 1];
      if (none || repeated) {
        SPR_SetSpriteAnimeDisp(id, 0);
        continue;
      }
      SPR_SetSpriteAnimeDisp(id, 1);
      if (SprAnimes[id].used && SprAnimes[id].dataSlot != r.slot && r.slot >= 0) SPR_SetSpriteAnimeData(id, r.slot);
      SPR_ChangeSpriteAnime(id, r.pastX[k], r.pastY[k], r.anime);
    }
    // Shifts from the oldest end, or one position would be copied through the whole history. The
    // full history moves on even when the trail is shown shorter.
    for (int k = kTrailImages - 1; k > 0; --k) {
      r.pastX[k] = r.pastX[k - 1];
      r.pastY[k] = r.pastY[k - 1];
    }
    r.pastX[0] = r.x;
    r.pastY[0] = r.y;
  }
}

// Takes the frames since the last hit and sets them back to 0, so blows in quick succession sound
// different from single ones.
void PlayHitCountSound(int* counter) {
  if (!counter) return;
  const int n = *counter;
  if (n < 5) {
    PlaySe("093");
    PlaySe("094");
  } else if (n < 10) {
    PlaySe("094");
  } else {
    PlaySe("095");
  }
  *counter = 0;
}

// ---------------------------------------------------------------- the cut-in display

void ShowMapObjectSprites(int show) {
  if (Boss()) return;
  for (int id = kAnimatedMapObjectSprite; id < kAnimatedMapObjectSprite + 64; ++id)
    if (SprAnimes[id].used) SPR_SetSpriteAnimeDisp(id, show ? 1 : 0);
}

void EnterCutInScene(int enter, int hideOthers) {
  const PartyTechStateRecord& s = S();
  const int actorSlot = TechActorSlot();
  if (enter) {
    SetDisplayMode(4);
    ClearDrawList();
    if (hideOthers) {
      for (int f = 0; f < kFieldSlots; ++f) {
        if (f == actorSlot || !FieldParty[f].active) continue;
        SetMemberShadow(static_cast<int>(FieldParty[f].rosterSlot), 0);
        SPR_SetSpriteAnimeDisp(f, 0);
      }
      for (int m = 0; m < kMonsterCount; ++m)
        if (Monsters[m].active) SetMonsterShadow(m, 0);
      SetMonsterVisible(-1, 0);
      // Must follow the hiding of all monsters above, which also took away the targets.
      for (int i = 0; i < std::min(s.targetCount, kMaxTechTargets); ++i) {
        const int m = TechTargetMonster(i);
        if (m >= 0 && Monsters[m].active) SPR_SetSpriteAnimeDisp(kMonsterSpriteAnime + m, 1);
      }
      SetChestSpritesVisible(-1, 0);
      SetTrapSpritesVisible(-1, 0);
    }
    TechTarget.promptShown = 1;
    SetLifeBarsVisible(0);
    return;
  }
  // The way out undoes everything the scenes may have changed, whether or not they did, so it also
  // serves after a scene that used only part of it.
  SetDisplayMode(0);
  SetViewZoomRect(32, 16, 576, 448, 32, 16, 576, 448);
  SetViewZoom(0);
  SetChestSpritesVisible(-1, 1);
  SetTrapSpritesVisible(-1, 1);
  SPR_DeleteSpriteAnime(kEffectSprite);
  SPR_FreeMsa(kTechTargetSlot, 1);
  if (actorSlot >= 0) SPR_SetSpriteAnimeLayer(actorSlot, 128);
  for (int m = 0; m < kMonsterCount; ++m) SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + m, 128);
  if (actorSlot >= 0) SPR_SetSpriteAnimeLayer(actorSlot, 128 - actorSlot);
  SetTechBrightness(100);
  for (int f = 0; f < kFieldSlots; ++f) {
    if (!FieldParty[f].active) continue;
    if (!Boss()) SetMemberShadow(static_cast<int>(FieldParty[f].rosterSlot), 1);
    SPR_SetSpriteAnimeDisp(f, 1);
  }
  const int first = TechTargetMonster(0);
  for (int m = 0; m < kMonsterCount; ++m) {
    if (!Monsters[m].active) continue;
    SetMonsterShadow(m, 1);
    // The first target is left out and keeps the state in which the scene left it.
    if (!Boss() && m != first) SetMonsterVisible(m, 1);
  }
  TechTarget.promptShown = 0;
}

void LoadCutInBackdrop() {
  TechCutInRecord& t = TechCutIn;
  FreeImage(&t.picture);
  t.layout = 0;
  // A picture without a palette counts as a failure, since toning needs one. The scene goes on
  // with a zeroed palette.
  if (!LoadPackBmp("grpdata.pac", "GRP001.BMP", &t.picture) || !t.picture.palette) {
    ErrorPrint("GRP001.BMP was not loaded: the cut-in shows no picture\n");
    FreeImage(&t.picture);
    std::memset(t.tonedPalette, 0, sizeof t.tonedPalette);
    return;
  }
  SetColorCycleRange(14, 32, 16);
  SetColorCycle(14, 2, 1, t.picture.palette);
  SetColorCycleRange(15, 48, 16);
  SetColorCycle(15, 2, 1, t.picture.palette);
  // Starts dark; Arc raises the tone by 4 a frame and reaches 128 after 32 frames.
  SetCutInTone(0);
}

void FreeCutInPicture() {
  FreeImage(&TechCutIn.picture);
  TechCutIn.layout = 0;
}

// ---------------------------------------------------------------- the scenes

void RunSpecialTech() {
  PartyTechStateRecord& s = S();
  CutInStateRecord& c = C();
  if (s.phase == -1) c.voiceCue = 0;  // a scene's first frame: nothing left from an aborted one
  // A cue is set in one frame and played at the start of the next, then cleared, so each sounds
  // once. The clearing must come before the handlers, which may set a new one.
  if (c.voiceCue == 1) {
    PlaySe("162");
  } else if (c.voiceCue == 2) {
    if (s.techId == 71)
      PlaySe("105");
    else if (s.techId >= 90 && s.techId <= 110)
      PlayTechVoice();
  }
  c.voiceCue = 0;
  if (IsSequenceTech(s.techId)) {
    c.voiceCue = RunSpecialSequence();
    return;
  }
  // Holds the scene at frame 0 until the camera has arrived, so the first-frame setup of the rush
  // sees the final screen positions.
  if (Boss() && TechCutIn.bossCameraStep < 2) {
    StartBossCamera();
    s.phaseFrame = 0;
    if (IsCameraScrolling()) return;
    TechCutIn.bossCameraStep = 2;
  }
  const int f = s.phaseFrame;
  switch (s.phase) {
    case 0: Rush(f); break;
    case 1: Arc(f); break;
    case 2: CloseUp(f); break;
    case 3: Strike(f); break;
    case 4:
      SetCutInTone(128);
      if (f > 16) GoToTechPhase(5);
      PlaceActor(0);
      PlaceTarget(TechTargetMonster(0), 7);
      break;
    case 5: {
      // Down to 0 in 16 frames; the view, display mode and map objects change back only when the
      // picture is dark.
      const int tone = std::max(0, 128 - 8 * f);
      SetCutInTone(tone);
      if (tone == 0) {
        SetViewZoomRect(32, 16, 576, 448, 32, 16, 576, 448);
        GoToTechPhase(6);
        SetDisplayMode(0);
        TechCutIn.layout = 0;
        ShowMapObjectSprites(1);
      }
      break;
    }
    case 6: Finish(f); break;
    case 10: case 11: case 12:
      RunSlaySequence(s.phase, &c.actorX, &c.actorY, &c.targetX, &c.targetY);
      if (s.state == kTechDone) TechCutIn.bossCameraStep = 0;
      break;
    default: break;
  }
}

// The positions are passed by reference and carried from frame to frame, so they must point to
// lasting storage and must not be null. Phase 10 holds the slash and the roll, 11 the return from
// the sides and 12 the end.
void RunSlaySequence(int phase, int* actorX, int* actorY, int* targetX, int* targetY) {
  PartyTechStateRecord& s = S();
  CutInStateRecord& c = C();
  TechCutInRecord& pic = TechCutIn;
  const int f = s.phaseFrame, m = TechTargetMonster(0), slot = TechActorSlot(), techSlot = TechAnimeSlot();
  int& ax = *actorX;
  int& ay = *actorY;
  int& tx = *targetX;
  int& ty = *targetY;
  if (phase == 10) {
    if (f == 0) {
      // Far beyond any frame reached, so the zoom back cannot begin before the roll has set a real
      // start.
      c.zoomOutStart = 1 << 20;
      c.slain = 0;
    }
    s.forcedActorAnime = f < 4 ? 0 : 1;
    if (f == 4 && slot >= 0) SPR_SetSpriteAnimeFlags(slot, kEndHold);
    if (f < 10) {
      ax += Boss() ? -48 : -36;
      ay += Boss() ? -6 : -25;
    }
    // Shrinks the view to 256 by 192 by frame 10; the zoom back below runs through the same sizes
    // in reverse.
    if (f < 11 && !Boss()) SetViewZoomRect(32, 16, 576, 448, 32, 16, 576 - 32 * f, 448 - 256 * f / 10);
    if (f == 0) {
      ResetTrails();
      StartTrail(0, kSlashTrailSprite, ax, ay, techSlot, s.forcedActorAnime);
    }
    SetTrailParams(0, 15, ax, ay, techSlot, s.forcedActorAnime);
    if (f == 14) {
      // Each row is class number, base chance and chance per class level above the first.
      static constexpr int kRoll[4][3] = {{17, 40, 4}, {20, 50, 3}, {22, 30, 5}, {23, 60, 2}};
      const int* r = kRoll[std::clamp(s.techId - 90, 0, 3)];
      int level = -1;
      bool found = false;
      if (const CharacterRecord* a = Actor())
        for (const ClassSlot& k : a->classSlots)
          if (k.classNumber == r[0]) {
            level = k.classLevel - 1;
            found = true;
            break;
          }
      if (!found) ErrorPrint("technique %d: character %d has no slot of class %d\n", s.techId, s.actor, r[0]);
      // Technique 90 at class level 10 has 40 + 9 * 4 = 76, so the threshold is 24 and rolls of 25
      // to 99 succeed. Because the comparison is strict, a roll of 0 fails even at threshold 0. A
      // character without the class is reckoned with level -1.
      const int threshold = std::max(0, 100 - (r[1] + level * r[2]));
      const bool may = m >= 0 && !IsEventBattle() && !Boss();
      if (may && platform::RandomMod(100) > threshold) {
        DamageMonster(m, 160, 160, 4, 4, 1);
        SetDisplayMode(5);
        ShowMapObjectSprites(0);
        pic.layout = 2;
        c.slain = 1;
        PlaySe("095");
      } else {
        if (m >= 0) DamageMonster(m, 160, Boss() ? 272 : 160, 4, -1, 0);
        // A failed roll shows no picture, so the zoom back starts at a fixed frame. After a
        // success it waits for the picture to fade, which is done at frame 40.
        c.zoomOutStart = 32;
        PlaySe("115");
      }
    }
    if (f == 16) EnableDefeats(1);
    if (f < 32) SetCutInTone(128);
    if (f >= 32 && pic.layout != 0) {
      const int tone = std::max(0, 128 - 16 * (f - 32));
      SetCutInTone(tone);
      if (tone == 0) {
        ShowMapObjectSprites(1);
        pic.layout = 0;
        c.zoomOutStart = f;
        SetDisplayMode(4);
      }
    }
    if (pic.layout == 0 && f >= c.zoomOutStart) {
      const int g = f - c.zoomOutStart;
      if (g < 11) {
        if (!Boss()) SetViewZoomRect(32, 16, 576, 448, 32, 16, 256 + 32 * g, 192 + 256 * g / 10);
      } else {
        if (!Boss() && !c.slain && m >= 0)
          StartTrail(1, kSlashReturnSprite, tx, ty, MonsterBodySlot(m), 7);
        s.forcedActorAnime = 0;
        GoToTechPhase(11);
      }
    }
    if (slot >= 0) PlaceTechSprite(slot, ax, ay, s.forcedActorAnime);
    if (!c.slain) PlaceTarget(m, 7);
    StepTrails();
    return;
  }
  if (phase == 11) {
    int realX = 0, realY = 0;
    if (m >= 0) GetMonsterScreenPos(m, &realX, &realY);
    if (f < 16) {
      ax -= 24;
      tx += 32;
    } else if (f == 16) {
      // Halfway through, both figures are moved to opposite edges and come in from there. The
      // actor needs ten frames from 640 to 320; both moves are clamped so that they cannot
      // overshoot.
      ax = 640;
      ay = 256;
      tx = 0;
      ty = realY;
    } else {
      if (ax > 320) ax = std::max(320, ax - 32);
      if (!Boss() && tx < realX) tx = std::min(realX, tx + 32);
    }
    if (f > 31) {
      GoToTechPhase(12);
      SetActorAction(kTechActionFinished);
    }
    SetTrailParams(0, 3, ax, ay, 0, 0);
    SetTrailParams(1, 3, tx, ty, 0, 0);
    if (slot >= 0) PlaceTechSprite(slot, ax, ay, s.forcedActorAnime);
    if (!c.slain && !Boss()) PlaceTarget(m, 7);
    StepTrails();
    return;
  }
  // Phase 12.
  const int tint = std::min(128, 8 * f);
  if (!Boss()) SetSceneTint(tint, tint, tint);
  StepTrails();
  // A boss scene sets no tint but still waits these 16 frames before the camera goes back.
  if (tint < 128) return;
  // Step 3 makes this request happen once; the following frames only wait for the scroll to
  // finish.
  if (Boss() && pic.bossCameraStep != 3) {
    RequestCameraScroll(-c.bossOffsetX, -c.bossOffsetY);
    pic.bossCameraStep = 3;
  }
  if (Boss() && IsCameraScrolling()) return;
  FinishTechRoutine(kTechDone);
  pic.layout = 0;
  EnterCutInScene(0, 0);
  ShowMapObjectSprites(1);
  StopTrail(0);
  StopTrail(1);
}

}  // namespace kt

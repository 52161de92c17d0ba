/*
 * Plays the monster techniques that draw their own effects: beams, breaths, orbiting balls,
 * falling particles and sweeping columns. Each sequence is called once a tick and acts on the
 * current step and frame, asking for its next step through SetMonsterTechStep. The usual path is
 * to prepare in step 1, dim the screen, draw and strike, bring the tint back, then wait for the
 * attack to end and let End apply the effect and tidy up. Drawn, Particles and Heads are shared by
 * the sequences, which works because only one technique runs at a time, and each sequence must
 * refill what it uses before drawing.
 */
#include "techniques/monster_tech_drawn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "battle/combat_fx.h"
#include "battle/hit_sequences.h"
#include "battle/monster_actions.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/weapon_attack.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/display.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "maps/map_file.h"
#include "platform/system.h"
#include "techniques/effect_primitives.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"
#include "techniques/monster_tech_sequences.h"

namespace kt {

namespace {

constexpr int kHitCodeArea = 0x2003;
// Screen directions by facing: 0 is +y, 2 is -x, 4 is -y and 6 is +x, with the odd facings as the
// diagonals between them. A diagonal step moves the full distance on both axes.
constexpr int kMoveX[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kMoveY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kBallCount = 3;

// The running drawn sequence's own values, reset by its step 1.
struct DrawnValues {
  int hitSeen;
  int width;
  int ox, oy;  // origin or remembered point
  int member;  // walking-party slot
  int ballsShown;
};
DrawnValues Drawn = {};

MonsterTechStateRecord& State() { return MonsterTechState; }
int User() { return MonsterTechState.user; }
int UserSprite() { return kMonsterSpriteAnime + User(); }
bool ValidMonster(int m) { return m >= 0 && m < kMonsterCount; }
// The mask keeps the facing within the eight entries of kMoveX and kMoveY, and an invalid user
// counts as facing 0.
int Facing() { return ValidMonster(User()) ? Monsters[User()].direction & 7 : 0; }
bool Diagonal(int d) { return kMoveX[d] != 0 && kMoveY[d] != 0; }
void Tint(int percent) { SetScreenTint(percent, percent, percent); }

// Gives -1 for a slot out of range or empty, so callers test the result before they strike or
// place anything.
int MemberCharacter(int slot) {
  if (slot < 0 || slot >= kFieldSlots || !FieldParty[slot].active) return -1;
  return static_cast<int>(FieldParty[slot].character);
}

void MemberScreenPos(int slot, int* x, int* y) {
  // Leaves x and y untouched for an empty slot, so the caller has to set a fallback point first.
  const int c = MemberCharacter(slot);
  if (c >= 0) GetCharScreenPos(c, x, y);
}

// Frames 0-7 bring the tint back by the given steps per channel; then the next step.
void UndimThen(int next, int r, int g, int b) {
  const int f = State().frame;
  if (f >= 8) {
    SetMonsterTechStep(next);
    return;
  }
  // At frame 0 a step of 8 gives 100 - 56 = 44 and a step of 4 gives 72, and frame 7 is back at
  // 100. Passing the same steps as the dimming used makes the tint return without a jump.
  const int k = 7 - f;
  SetScreenTint(100 - r * k, 100 - g * k, 100 - b * k);
}

// Frames 0-7 dim the screen step by step: true while they do.
bool Dimming() {
  // False from frame 8 on. Callers leave the step early while it is true, so their setup runs on
  // the first tick after the dimming.
  const int f = State().frame;
  if (f >= 8) return false;
  DimForMonsterTech(f);
  return true;
}

bool Wait() { return WaitMonsterTechAttack() != 0; }

// The common end; sprites from..to deleted (none when from is -1).
void End(int from, int to) {
  ApplyMonsterTechEffect();
  Tint(100);
  SetMonsterTechStep(-1);
  // The sprites go before their graphics slot is freed below, as they may still be playing from
  // it. The test of from keeps a call with -1 from deleting anything.
  for (int id = from; from >= 0 && id <= to; ++id) SPR_DeleteSpriteAnime(id);
  SPR_FreeMsa(kMonsterTechAnimeSlot, 1);
  ClearMonsterTechAttack();
}

void LoadIntoTechSlot(const char* name) {
  // The slot is shared by all techniques with their own graphics, so the former file is released
  // first. A failed load is only reported and the sequence carries on, so its timing and hits
  // still happen.
  SPR_FreeMsa(kMonsterTechAnimeSlot, 1);
  if (!SPR_LoadMsa("grpdata.pac", name, kMonsterTechAnimeSlot, kMonsterTechFirstGraphic, kMonsterTechGraphicEnd))
    ErrorPrint("%s could not be loaded\n", name);
}

// The common step 1: fresh values, the hit sequence begun, on to step 2.
void BeginDrawn() {
  Drawn = {};
  BeginHitSequence(1, User());
  SetMonsterTechStep(2);
}

// Step 1 of a sequence with its own graphics: loaded and the user held as well.
void BeginWithTechGraphics(const char* name) {
  Drawn = {};
  LoadIntoTechSlot(name);
  HoldMonsterTechUser();
  BeginHitSequence(1, User());
  SetMonsterTechStep(2);
}

// Clears whatever the id showed before, so an id can be reused freely. A layer of -1 keeps the
// layer the sprite gets by default.
void Show(int id, int x, int y, int z, int slot, int anime, int flags, int layer) {
  SPR_DeleteSpriteAnime(id);
  SPR_SetSpriteAnime2(id, x, y, z, slot, anime);
  SPR_SetSpriteAnimeFlags(id, flags);
  if (layer >= 0) SPR_SetSpriteAnimeLayer(id, layer);
}

// A member standing at a screen point: its walking-party slot, -1 none.
int MemberAtPoint(int x, int y) {
  int cx = 0, cy = 0;
  ScreenToTile(x, y, &cx, &cy);
  // FindMemberAtCell counts slots from 1 and uses 0 for nobody, so taking 1 off gives the slot, or
  // -1.
  return FindMemberAtCell(cx, cy) - 1;
}

// ---- the beam

struct BeamLook {
  uint8_t number;
  int8_t shapes[3];  // red, green, blue; -1 level 0
  uint8_t kind;
};
constexpr BeamLook kBeams[] = {
    {97, {1, 1, -1}, kPrimitiveSub}, {98, {1, -1, -1}, kPrimitiveAdd}, {99, {-1, -1, 2}, kPrimitiveAdd},
    {100, {1, 1, -1}, kPrimitiveAdd}, {101, {1, 1, 1}, kPrimitiveAdd}, {103, {-1, -1, 1}, kPrimitiveAdd},
};
// 118 by frame % 6.
constexpr int8_t kCycle[6][3] = {{1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}};

// Number 118 changes colour every tick by walking through kCycle: frame 7 gives row 1, red and
// green. The second modulo keeps the index in range for a negative frame. A number without a row
// gets the look of 98.
BeamLook BeamLookOf(int number, int frame) {
  if (number == 118) {
    const int c = ((frame % 6) + 6) % 6;
    return {118, {kCycle[c][0], kCycle[c][1], kCycle[c][2]}, kPrimitiveAdd};
  }
  for (const BeamLook& b : kBeams)
    if (b.number == number) return b;
  return kBeams[1];
}

// Growth and shrinkage are lines per tick. At 6 a tick the narrow beam reaches 31 lines in six
// ticks, and at 9 a tick it goes 31, 22, 13, 4, 0. Each line costs two primitives, so 118 at its
// widest uses 382.
void BeamGrowth(int number, int* grow, int* shrink, int* widest) {
  if (number == 103) *grow = 8, *shrink = 12, *widest = 63;
  else if (number == 118) *grow = 16, *shrink = 24, *widest = 191;
  else *grow = 6, *shrink = 9, *widest = 31;
}

// Each of the n lines has two parts: a nozzle spreading from the origin to (cx, cy), kept in
// primitive i, and a parallel run on to (ex, ey), kept in n + i.
void DrawBeam(int n, int ex, int ey, int cx, int cy) {
  const int d = Facing();
  const int dx = kMoveX[d], dy = kMoveY[d];
  const int ox = Drawn.ox, oy = Drawn.oy;
  const BeamLook look = BeamLookOf(State().number, State().frame);
  for (int i = 0; i < n; ++i) {
    int level[3];
    for (int k = 0; k < 3; ++k) level[k] = look.shapes[k] < 0 ? 0 : ArcIntensity(look.shapes[k], i, n);
    const uint16_t colour = PrimitiveColour(level[0], true, level[1], true, level[2], true);
    if (!Diagonal(d)) {
      // The lines are spread at right angles to the facing, along (dy, -dx). With n = 31 the
      // offsets run from 15 to -15, and the division by 8 squeezes them to 1 to -1 at the origin.
      const int px = (n / 2 - i) * dy, py = (n / 2 - i) * -dx;
      SetEffectPrimitive(i, ox + px / 8, oy + py / 8, cx + px, cy + py, colour, look.kind);
      SetEffectPrimitive(n + i, cx + px, cy + py, ex + px, ey + py, colour, look.kind);
    } else {
      // On a diagonal the x and y offsets step in turn, so neighbouring lines differ by one pixel
      // on one axis and leave no gaps. With n = 31 the first offsets are 7 and 8, then 7 and 7,
      // then 6 and 7.
      const int px = ((n + 1) / 4 - (i + 2) / 2) * dy, py = ((n + 1) / 4 - (i + 1) / 2) * -dx;
      // A diagonal nozzle of 64 on both axes would be longer than a straight one. Two thirds gives
      // 42 on each axis, which is about 59 along the beam.
      const int qx = ox + (cx - ox) * 2 / 3, qy = oy + (cy - oy) * 2 / 3;
      SetEffectPrimitive(i, ox + px / 4, oy + py / 4, qx + px, qy + py, colour, look.kind);
      SetEffectPrimitive(n + i, qx + px, qy + py, ex + px, ey + py, colour, look.kind);
    }
  }
}

// ---- the breath

struct BreathLook {
  uint8_t number;
  const char* sound;
  int hitType;
  const char* file;
};
constexpr BreathLook kBreaths[] = {
    {64, "113", 7, "brei%d.msa"}, {65, "108", 6, "bref%d.msa"}, {116, "108", 6, "bref%d.msa"}, {67, "108", 1, "breb%d.msa"},
};

// A number without a row falls back to the first one, so the caller always has a file name and a
// sound.
const BreathLook& BreathLookOf(int number) {
  for (const BreathLook& b : kBreaths)
    if (b.number == number) return b;
  return kBreaths[0];
}

bool LargeBody() {
  const int n = GetMonsterNo(User());
  return n >= 128 && n <= 130;
}

// Strikes whoever stands at a screen point and does nothing where nobody does. The member is
// recorded as a target as well, because the common end applies the effect afterwards. A hit type
// of 7 gives the code 0x7003.
void BreathStrike(int x, int y, int hitType) {
  const int slot = MemberAtPoint(x, y);
  const int c = MemberCharacter(slot);
  if (c < 0) return;
  AddMonsterTechTarget(slot);
  SpawnHits(hitType * 0x1000 + 3, c);
}

// Only spawns the hits. It adds no targets, so those must already have been set by whoever started
// the technique.
void StrikeEveryMember(int code) {
  for (int slot = 0; slot < kFieldSlots; ++slot)
    if (MemberCharacter(slot) >= 0) SpawnHits(code, MemberCharacter(slot));
}

// ---- falling particles of the storm and the meteors

constexpr int kStormParticles = 128;
constexpr int kMeteors = 32;
struct ParticleRecord {
  int x, y, z;
  int depth;
  int landed;
};
// Sized for the storm. The meteors use the first 32 records and overwrite them whole, so nothing
// left by a storm matters.
ParticleRecord Particles[kStormParticles] = {};

void PlaceStormParticle(int i) {
  ParticleRecord& p = Particles[i];
  // The draws stand in statements of their own so that their order is fixed.
  const int a = platform::RandomMod(20);
  const int b = platform::RandomMod(20);
  const int c = platform::RandomMod(20);
  // The three draws sum to 0 to 57, so the distance from 29 is 0 to 29 and small depths are the
  // most frequent. Depth sets the speed of fall and, in tens, one of the animations 1 to 3.
  p.depth = std::clamp(std::abs(a + b + c - 29), 0, 29);
  const int z = platform::RandomMod(480);
  const int x = platform::RandomMod(640);
  const int y = platform::RandomMod(480);
  p.z = z + 480;
  // Starts the particle to the right by its height, since it drifts left as it falls. At depth 15
  // it moves 33 left and 32 down a tick, so it lands close to x. The last term makes up in part
  // for depths that drift more or less.
  p.x = p.z + x - (p.depth - 15) * 10;
  p.y = y;
  p.landed = 0;
  const int id = kTechEffectAnime + i;
  SPR_DeleteSpriteAnime(id);
  SPR_SetSpriteAnime2(id, p.x, p.y, p.z, kMonsterTechAnimeSlot, p.depth / 10 + 1);
  SPR_SetSpriteAnimeLayer(id, 255);
}

// ---- the sweeping column and the vortex: a trail of 16 heads, newest first

constexpr int kHeads = 16;
struct HeadTrailRecord {
  int x[kHeads], y[kHeads];  // x -1: empty
};
HeadTrailRecord Heads = {};

void EmptyHeads() {
  for (int k = 0; k < kHeads; ++k) Heads.x[k] = -1, Heads.y[k] = 0;
}

void PushHead(int x, int y) {
  // Moves from the oldest entry down, so no head is overwritten before it is copied. The sixteenth
  // drops out, and pushing an x of -1 lets the trail run empty from its front.
  for (int k = kHeads - 1; k > 0; --k) {
    Heads.x[k] = Heads.x[k - 1];
    Heads.y[k] = Heads.y[k - 1];
  }
  Heads.x[0] = x;
  Heads.y[0] = y;
}

uint16_t ColumnColour() { return PrimitiveColour(10, false, 80, true, 30, false); }

// Four lines a metre wide from the origin towards a point.
void DrawColumn(int first, int ox, int oy, int tx, int ty, uint16_t colour) {
  for (int j = 0; j < 4; ++j) SetEffectPrimitive(first + j, ox - 2 + j, oy, tx - 2 + j, ty, colour, kPrimitiveAdd);
}

void DrawHeads(int ox, int oy) {
  for (int k = 0; k < kHeads; ++k) {
    if (Heads.x[k] == -1) {
      // Head k owns primitives 4k to 4k + 3. They must be cleared when it is empty, or the lines
      // of the last tick would stay.
      for (int j = 0; j < 4; ++j) ClearEffectPrimitive(4 * k + j);
      continue;
    }
    // Red and green fade from 80 to 0 over the first eight heads, while blue falls slowly from 30
    // to 1 over all sixteen, so older parts of the trail turn blue.
    const int level = std::max(10 * (8 - k), 0);
    DrawColumn(4 * k, ox, oy, Heads.x[k], Heads.y[k], PrimitiveColour(level, true, level, true, (16 - k) * 240 / 128, false));
  }
}

}  // namespace

// Packs a colour for the current pixel format. A channel flagged true is on the 8-bit scale and is
// shifted down, so 80 becomes 10 where three bits are lost; one flagged false is already on the
// format's own scale. Values are capped at the top only, so they must not be negative.
uint16_t PrimitiveColour(int r, bool r8, int g, bool g8, int b, bool b8) {
  const PixelFormatRecord& f = PixelFormat;
  const int rr = std::min(r8 ? r >> f.redLoss : r, int{f.redMax});
  const int gg = std::min(g8 ? g >> f.greenLoss : g, int{f.greenMax});
  const int bb = std::min(b8 ? b >> f.blueLoss : b, int{f.blueMax});
  return static_cast<uint16_t>((rr << f.redShift) | (gg << f.greenShift) | (bb << f.blueShift));
}

// Each active slot is equally likely. With nobody active it returns 0, which may be an empty slot,
// so callers check the member again before they strike.
int ChooseTechMember() {
  int active[kFieldSlots];
  int n = 0;
  for (int s = 0; s < kFieldSlots; ++s)
    if (FieldParty[s].active) active[n++] = s;
  if (n == 0) return 0;
  const int c = platform::RandomMod(n);
  return active[c];
}

void MonsterTechSeq97() {
  MonsterTechStateRecord& t = State();
  int step = t.step;
  int grow = 0, shrink = 0, widest = 0;
  BeamGrowth(t.number, &grow, &shrink, &widest);
  if (step == 1) {
    Drawn = {};
    SetAttackSpeed(64);
    HoldMonsterTechUser();
    SetMonsterTechStep(2);
    // Step 2 already runs in this tick at frame 0, and again at frame 0 in the next tick once the
    // request is taken. The other sequences here that set their local step do the same.
    step = 2;
  }
  switch (step) {
    case 2:
      if (t.number != 97) DimForMonsterTech(t.frame);
      // A pose without hit commands, or none at all, counts as the hit once it is over.
      if ((SPR_GetSpriteAnimeTag(UserSprite()) & 0xF000) || IsMonsterTechPoseDone()) Drawn.hitSeen = 1;
      // The hit is remembered in hitSeen because the pose may show its tag only briefly, before
      // the eight frames have passed.
      if (t.frame >= 8 && Drawn.hitSeen) {
        PlaySe("200b");
        GetMonsterPartCentre(User(), &Drawn.ox, &Drawn.oy);
        SetMonsterTechStep(3);
      }
      break;
    case 3: {
      const int d = Facing();
      // The tip moves 128 a frame, so frame 24 reaches 3072, the length that step 4 then holds.
      // The nozzle is shorter than 64 only at frame 0, when nothing is drawn yet because the width
      // is still 0.
      const int reach = 128 * t.frame;
      const int ex = Drawn.ox + kMoveX[d] * reach, ey = Drawn.oy + kMoveY[d] * reach;
      const int nozzle = std::min(64, reach);
      const int n = Drawn.width;
      Drawn.width = std::min(Drawn.width + grow, widest);
      DrawBeam(n, ex, ey, Drawn.ox + kMoveX[d] * nozzle, Drawn.oy + kMoveY[d] * nozzle);
      if (t.frame > 24) SetMonsterTechStep(4);
      break;
    }
    case 4: {
      const int d = Facing();
      // A thinner beam uses fewer primitives, so the ones beyond it have to be cleared first.
      // While the beam grows, the larger count overwrites them all.
      ClearEffectPrimitive(-1);
      const int n = Drawn.width;
      Drawn.width = std::max(Drawn.width - shrink, 0);
      DrawBeam(n, Drawn.ox + kMoveX[d] * 3072, Drawn.oy + kMoveY[d] * 3072, Drawn.ox + kMoveX[d] * 64,
               Drawn.oy + kMoveY[d] * 64);
      // Drawn.width is already the next width here. When it reaches 0, the thin beam drawn just
      // above is wiped in the same tick.
      if (Drawn.width == 0) {
        ClearEffectPrimitive(-1);
        SetMonsterTechStep(5);
      }
      break;
    }
    case 5:
      if (t.number != 97 && t.frame < 8) {
        UndimForMonsterTech(t.frame);
        break;
      }
      SetMonsterTechStep(6);
      break;
    case 6:
      if (Wait()) End(-1, -1);
      break;
    default: break;
  }
}

void PlayBreathFx() {
  MonsterTechStateRecord& t = State();
  const BreathLook& look = BreathLookOf(t.number);
  const int d = Facing();
  const int dx = kMoveX[d], dy = kMoveY[d];
  int step = t.step;
  if (step == 1) {
    Drawn = {};
    BeginHitSequence(1, User());
    char name[24];
    // Each facing has a file of its own, so facing 2 of number 64 loads brei2.msa.
    std::snprintf(name, sizeof name, look.file, d);
    LoadIntoTechSlot(name);
    HoldMonsterTechUser();
    // The breath gathers the members it strikes itself.
    t.targetCount = 0;
    for (int32_t& e : t.targets) e = -1;
    SetMonsterTechStep(2);
    step = 2;
  }
  switch (step) {
    case 2: {
      if (t.number != 67) DimForMonsterTech(t.frame);
      if (t.frame <= 16) break;
      int x = 0, y = 0, z = 0;
      GetMonsterScreenPos(User(), &x, &y);
      const bool diagonal = Diagonal(d);
      int layer = 129;
      if (!LargeBody()) {
        y -= 16;
        x += dx * (diagonal ? 20 : 25);
        y += dy * (diagonal ? 15 : 30);
      } else {
        y += 54;
        x += dx * (diagonal ? 40 : 50);
        y += dy * (diagonal ? 20 : 40);
        z = 70;
        // Facings 3 to 5 all point towards -y. There a large body keeps the default layer instead
        // of 129.
        if (!(d <= 2 || d >= 6)) layer = -1;
      }
      Drawn.ox = x;
      Drawn.oy = y;
      Show(kTechEffectAnime, x, y, z, kMonsterTechAnimeSlot, 0, kEndHold, layer);
      if (t.number != 67) SPR_SetSpriteAnimeBright(kTechEffectAnime, 255);
      PlaySe(look.sound);
      SetMonsterTechStep(3);
      break;
    }
    case 3: {
      const int f = t.frame;
      // Repeats the sound every 15 ticks, counted from its first playing on the last tick of step
      // 2.
      if (f == 14 || f == 29 || f == 44 || f == 59) PlaySe(look.sound);
      int ux = 0, uy = 0;
      GetMonsterScreenPos(User(), &ux, &uy);
      // The strikes follow the breath outward in cells of 64 pixels: the cell ahead at frame 10,
      // then the row behind it at frame 20. Straight ahead that row is three cells wide; facing 0
      // strikes x - 64, x and x + 64 at y + 128. On a diagonal it is the two side cells at frame
      // 20 and the far corner at frame 30.
      if (f == 10) BreathStrike(ux + dx * 64, uy + dy * 64, look.hitType);
      if (f == 20 && !Diagonal(d)) {
        for (int side = -1; side <= 1; ++side)
          BreathStrike(ux + dx * 128 + side * dy * 64, uy + dy * 128 - side * dx * 64, look.hitType);
      } else if (f == 20) {
        BreathStrike(ux + dx * 128, uy + dy * 64, look.hitType);
        BreathStrike(ux + dx * 64, uy + dy * 128, look.hitType);
      }
      if (f == 30 && Diagonal(d)) BreathStrike(ux + dx * 128, uy + dy * 128, look.hitType);
      NextEffectFrame();
      if (LargeBody()) {
        const int sway[7] = {0, 15, 30, 0, -15, -30, 0};
        const int bound[6] = {5, 15, 25, 35, 45, 55};
        // Counts the bounds already passed to pick the sway: frame 20 has passed 5 and 15, so k is
        // 2 and the sway is 30. Diagonals take two thirds, 20 in this case, because the shift
        // applies to both axes.
        int k = 0;
        while (k < 6 && f >= bound[k]) ++k;
        int s = sway[k];
        if (Diagonal(d)) s = s * 2 / 3;
        if (d == 0 || d >= 5) s = -s;
        SPR_SetSpriteAnimePos(kTechEffectAnime, Drawn.ox + s * dy, Drawn.oy - 10 - s * dx, 70);
      }
      if (IsSpriteAnimeDone(kTechEffectAnime)) {
        SPR_DeleteSpriteAnime(kTechEffectAnime);
        SetMonsterTechStep(4);
      }
      break;
    }
    case 4:
      if (t.number != 67 && t.frame < 8) {
        UndimForMonsterTech(t.frame);
        break;
      }
      SetMonsterTechStep(5);
      break;
    case 5:
      if (Wait()) End(kTechEffectAnime, kTechEffectAnime);
      break;
    default: break;
  }
}

void MonsterTechSeq113() {
  MonsterTechStateRecord& t = State();
  int step = t.step;
  if (step == 1) {
    BeginWithTechGraphics("mag0010.MSA");
    step = 2;
  }
  const auto ring = [](int cx, int cy, int frame, int anime, int z, bool restart) {
    for (int i = 0; i < kBallCount; ++i) {
      // Angles run to 256 for a full turn. The balls start at 192, 18 and 100, and turn by 20 a
      // frame. The cosine is read 64 entries further on, so the table must reach index 319.
      const int a = (82 * i + 192 + 20 * frame) & 255;
      const int x = cx + 32 * SineTable[a + 64] / 4096, y = cy + 32 * SineTable[a] / 4096;
      if (restart) {
        SPR_DeleteSpriteAnime(kTechEffectAnime + i);
        SPR_SetSpriteAnime2(kTechEffectAnime + i, x, y, z, kMonsterTechAnimeSlot, anime);
        SPR_SetSpriteAnimeLayer(kTechEffectAnime + i, 255);
      } else {
        SPR_SetSpriteAnimePos(kTechEffectAnime + i, x, y, z);
      }
    }
  };
  switch (step) {
    case 2:
      HoldMonsterTechUser();
      if (t.frame == 0) PlaySe("104");
      if (t.frame < 8) {
        SetScreenTint(100 - 4 * t.frame, 100 - 8 * t.frame, 100 - 8 * t.frame);
        break;
      }
      GetMonsterScreenPos(User(), &Drawn.ox, &Drawn.oy);
      ring(Drawn.ox, Drawn.oy, 0, 3, 64, true);
      for (int i = 0; i < kBallCount; ++i) SPR_SetSpriteAnimeBright(kTechEffectAnime + i, 0);
      SetMonsterTechStep(3);
      break;
    case 3: {
      const int f = t.frame;
      if (f == 0) {
        PlaySe("mgc8100");
        PlaySeChannel(15, "108b", 1);
        PlaySe("023");
      }
      for (int i = 0; i < kBallCount; ++i)
        SPR_SetSpriteAnimeBright(kTechEffectAnime + i, std::clamp(8 * f - 64 * i, 0, 128));
      const int d = Facing();
      // The ring stays in place until frame 32, when the last ball is lit, and then flies 16
      // pixels a tick.
      const int ahead = 16 * std::max(f - 32, 0);
      const int px = Drawn.ox + kMoveX[d] * ahead, py = Drawn.oy + kMoveY[d] * ahead;
      ring(px, py, f, 3, 64, false);
      int cx = 0, cy = 0;
      ScreenToTile(px, py, &cx, &cy);
      const int slot = FindMemberAtCell(cx, cy) - 1;
      if (slot >= 0 && MemberCharacter(slot) >= 0) {
        AddMonsterTechTarget(slot);
        // The ring's own position is the fallback should the member's not be found.
        int mx = px, my = py;
        MemberScreenPos(slot, &mx, &my);
        ring(mx, my, f, 6, 0, true);
        SpawnHits(kHitCodeArea, MemberCharacter(slot));
        SetMonsterTechStep(4);
      } else if (GetMapWallAttr(cx, cy) || f > 79) {
        // A wall or the end of the flight bursts the ring without a hit. At frame 80 it has
        // travelled 16 * 48 = 768 pixels.
        ring(px, py, f, 6, 0, true);
        SetMonsterTechStep(4);
      }
      // Requests are taken before the sequence runs, so a pending one here means that the ring
      // burst in this very tick.
      if (t.stepRequested)
        for (int i = 0; i < kBallCount; ++i) SPR_SetSpriteAnimeFlags(kTechEffectAnime + i, kEndDelete);
      NextEffectFrame();
      break;
    }
    case 4:
      if (t.frame == 0) {
        StopSeChannel(15);
        PlaySe("108");
      }
      if (IsSpriteAnimeDone(kTechEffectAnime)) SetMonsterTechStep(5);
      NextEffectFrame();
      break;
    case 5: UndimThen(6, 4, 8, 8); break;
    case 6:
      if (Wait()) End(kTechEffectAnime, kTechEffectAnime + kBallCount - 1);
      break;
    default: break;
  }
}

void MonsterTechSeq126() {
  MonsterTechStateRecord& t = State();
  int step = t.step;
  if (step == 1) {
    BeginDrawn();
    Drawn.member = ChooseTechMember();
    step = 2;
  }
  switch (step) {
    case 2: {
      if (Dimming()) break;
      const int c = MemberCharacter(Drawn.member);
      int x = 0, y = 0;
      if (c >= 0) {
        // Done once, on the tick after the dimming. If the chosen slot has no member, no status is
        // set and the animation plays at 0, 0, which still carries the sequence to its end.
        SetStatus(kWhoCharacter, c, 900, 1, 2);
        GetCharScreenPos(c, &x, &y);
      }
      Show(kTechEffectAnime, x, y, 0, GetMonsterEffectSlot(User()), 2, kEndHold, 255);
      SetMonsterTechStep(3);
      PlaySe("018");
      break;
    }
    case 3:
      if (IsSpriteAnimeDone(kTechEffectAnime)) SetMonsterTechStep(5);
      break;
    case 5: UndimThen(6, 8, 8, 8); break;
    case 6:
      if (Wait()) End(kTechEffectAnime, kTechEffectAnime);
      break;
    default: break;
  }
}

void MonsterTechSeq127() {
  constexpr int kStreaks = 16;
  // Kept between ticks, since each streak goes on from its last position. Step 2 refills it before
  // step 3 first reads it.
  static int phase[kStreaks];
  MonsterTechStateRecord& t = State();
  int step = t.step;
  if (step == 1) {
    BeginDrawn();
    Drawn.member = ChooseTechMember();
    step = 2;
  }
  switch (step) {
    case 2:
      if (Dimming()) break;
      GetMonsterScreenPos(User(), &Drawn.ox, &Drawn.oy);
      Drawn.oy -= 250;
      for (int& k : phase) {
        const int draw = platform::RandomMod(15);
        k = draw;
      }
      SetMonsterTechStep(3);
      break;
    case 3: {
      int tx = 0, ty = 0;
      MemberScreenPos(Drawn.member, &tx, &ty);
      const uint16_t colour = PrimitiveColour(30, false, 80, true, 10, false);
      for (int i = 0; i < kStreaks; ++i) {
        // The streaks start on a slanted line through the origin: the first at +240, -240, the
        // ninth on the origin itself and the last at -210, +210.
        const int sx = Drawn.ox + 240 - 30 * i, sy = Drawn.oy - 240 + 30 * i;
        const int k = phase[i];
        // Each streak covers one sixteenth of the way to the member, from k/16 to (k + 1)/16.
        // After 14 it starts over, so it repeats every 15 ticks, and the random phases keep the
        // streaks from moving together.
        SetEffectPrimitive(i, (sx * (16 - k) + tx * k) / 16, (sy * (16 - k) + ty * k) / 16,
                           (sx * (15 - k) + tx * (k + 1)) / 16, (sy * (15 - k) + ty * (k + 1)) / 16, colour,
                           kPrimitiveAdd);
        phase[i] = k >= 14 ? 0 : k + 1;
      }
      if (t.frame == 0 && MemberCharacter(Drawn.member) >= 0) SpawnHits(0xB213, MemberCharacter(Drawn.member));
      PlaySe("065b");
      if (t.frame > 40) {
        SetMonsterTechStep(5);
        // Clears the streaks drawn a moment ago, as step 5 no longer redraws them.
        ClearEffectPrimitive(-1);
      }
      NextEffectFrame();
      break;
    }
    case 5: UndimThen(6, 8, 8, 8); break;
    case 6:
      if (Wait()) End(-1, -1);
      break;
    default: break;
  }
}

void MonsterTechSeqBoss() {
  MonsterTechStateRecord& t = State();
  int step = t.step;
  if (step == 1) {
    Drawn = {};
    BeginHitSequence(1, User());
    GetMonsterScreenPos(User(), &Drawn.ox, &Drawn.oy);
    SetMonsterTechStep(2);
    Show(kTechEffectAnime + 1, Drawn.ox, Drawn.oy, 0, 7, 3, kEndDelete, 130);
    Drawn.member = ChooseTechMember();
    step = 2;
  }
  int mx = 0, my = 0;
  // Read again on every tick, so the falling sprite stays above the member if its screen position
  // changes.
  MemberScreenPos(Drawn.member, &mx, &my);
  switch (step) {
    case 2:
      if (Dimming()) break;
      Show(kTechEffectAnime, mx, my, 500, GetMonsterEffectSlot(User()), 1, kEndHold, 255);
      SetMonsterTechStep(3);
      PlaySe("060");
      break;
    case 3:
      // The height falls from 500 by 50 a frame and is 0 at frame 10, the same tick in which the
      // burst and the hits begin.
      SPR_SetSpriteAnimePos(kTechEffectAnime, mx, my, 500 - 50 * t.frame);
      if (t.frame > 9) {
        SPR_SetSpriteAnimeNo(kTechEffectAnime, 2, kEndHold);
        if (MemberCharacter(Drawn.member) >= 0) SpawnHits(kHitCodeArea, MemberCharacter(Drawn.member));
        SetMonsterTechStep(4);
        PlaySe("038");
      }
      break;
    case 4:
      NextEffectFrame();
      if (IsSpriteAnimeDone(kTechEffectAnime)) SetMonsterTechStep(5);
      break;
    case 5: UndimThen(6, 8, 8, 8); break;
    case 6:
      if (Wait()) End(kTechEffectAnime, kTechEffectAnime + 1);
      break;
    default: break;
  }
}

void MonsterTechSeq54() {
  MonsterTechStateRecord& t = State();
  int step = t.step;
  if (step == 1) {
    BeginWithTechGraphics("tec06390.msa");
    PlaySe("112");
    step = 2;
  }
  switch (step) {
    case 2:
      if (t.frame < 8) {
        SetScreenTint(100 - 8 * t.frame, 100 - 8 * t.frame, 100 - 4 * t.frame);
        break;
      }
      for (int i = 0; i < kStormParticles; ++i) PlaceStormParticle(i);
      SetMonsterTechStep(3);
      break;
    case 3:
      // Strikes once, in the middle of the storm, while the particles keep falling until frame 40.
      if (t.frame == 15) {
        StrikeEveryMember(0x7003);
        PlaySe("111");
      }
      NextEffectFrame();
      if (t.frame > 39) SetMonsterTechStep(4);
      for (int i = 0; i < kStormParticles; ++i) {
        ParticleRecord& p = Particles[i];
        // A particle that reaches the ground is placed anew at the top, which keeps all 128 in the
        // air during this step.
        if (p.z < 1) {
          PlaceStormParticle(i);
          continue;
        }
        p.x -= 40 - p.depth / 2;
        p.z -= p.depth / 2 + 25;
        SPR_SetSpriteAnimePos(kTechEffectAnime + i, p.x, p.y, p.z);
      }
      break;
    case 4: {
      // No particle is replaced any more. Each one is hidden as it lands, and the step ends on the
      // first tick in which none is left to move.
      bool moved = false;
      for (int i = 0; i < kStormParticles; ++i) {
        ParticleRecord& p = Particles[i];
        if (p.landed) continue;
        if (p.z < 1) {
          p.landed = 1;
          p.depth = 0;
          SPR_SetSpriteAnimeDisp(kTechEffectAnime + i, 0);
          continue;
        }
        p.x -= 40 - p.depth / 2;
        p.z -= p.depth / 2 + 25;
        SPR_SetSpriteAnimePos(kTechEffectAnime + i, p.x, p.y, p.z);
        moved = true;
      }
      if (!moved) SetMonsterTechStep(5);
      break;
    }
    case 5: UndimThen(6, 8, 8, 4); break;
    case 6:
      if (Wait()) End(kTechEffectAnime, kTechEffectAnime + kStormParticles - 1);
      break;
    default: break;
  }
}

void MonsterTechSeq115() {
  MonsterTechStateRecord& t = State();
  int step = t.step;
  if (step == 1) {
    BeginWithTechGraphics("tec08190.MSA");
    step = 2;
  }
  switch (step) {
    case 2:
      if (Dimming()) break;
      for (int i = 0; i < kMeteors; ++i) {
        ParticleRecord& p = Particles[i];
        const int z = platform::RandomMod(480);
        const int x = platform::RandomMod(640);
        const int y = platform::RandomMod(480);
        // A meteor moves 32 left and 32 down a tick, so starting it to the right by its height
        // lands it close to x. From x = 200 and a height of 580 it starts at 780 and comes down at
        // 172 after 19 ticks.
        p = {z + 480 + x, y, z + 480, 0, 0};
        const int id = kTechEffectAnime + i;
        SPR_DeleteSpriteAnime(id);
        SPR_SetSpriteAnime2(id, p.x, p.y, p.z, kMonsterTechAnimeSlot, 0);
        SPR_SetSpriteAnimeLayer(id, 255);
      }
      SetMonsterTechStep(3);
      PlaySeChannel(15, "108b", 1);
      break;
    case 3: {
      if (t.frame == 30) StopSeChannel(15);
      if (t.frame == 15) StrikeEveryMember(0x1003);
      NextEffectFrame();
      // The tint stays at 44 up to frame 15 and then climbs by 6 a frame, reaching 104 at frame 25
      // and the cap of 199 at frame 41. Brightness follows it from 128 up to 254.
      const int v = (t.frame - 15) * 6;
      Tint(std::clamp(v + 44, 44, 199));
      const int bright = std::min(std::clamp(v + 44, 100, 199) * 128 / 100, 255);
      for (int i = 0; i < kMeteors; ++i) {
        ParticleRecord& p = Particles[i];
        const int id = kTechEffectAnime + i;
        // Set before the landed test, so that the impacts brighten with the screen as well.
        SPR_SetSpriteAnimeBright(id, bright);
        if (p.landed) continue;
        if (p.z < 1) {
          p.landed = 1;
          SPR_SetSpriteAnimeNo(id, 1, kEndDelete);
          PlaySe("085");
          continue;
        }
        p.x -= 32;
        p.z -= 32;
        SPR_SetSpriteAnimePos(id, p.x, p.y, p.z);
      }
      // The highest meteor starts at 959 and lands at frame 30, so the remaining frames leave time
      // for the impacts.
      if (t.frame > 59) SetMonsterTechStep(4);
      break;
    }
    case 4:
      NextEffectFrame();
      // Frame 10 would give 99 and is held at 100, so the tint is normal when the step ends and no
      // undimming step is needed.
      if (t.frame <= 10) Tint(std::clamp(199 - 10 * t.frame, 100, 199));
      else SetMonsterTechStep(5);
      break;
    case 5:
      if (Wait()) End(kTechEffectAnime, kTechEffectAnime + kMeteors - 1);
      break;
    default: break;
  }
}

void MonsterTechSeq114() {
  MonsterTechStateRecord& t = State();
  int step = t.step;
  if (step == 1) {
    Drawn = {};
    SetMonsterTechStep(2);
    HoldMonsterTechUser();
    BeginHitSequence(1, User());
    EmptyHeads();
    step = 2;
  }
  switch (step) {
    case 2:
      if (Dimming()) break;
      PlaySe("200a");
      GetMonsterScreenPos(User(), &Drawn.ox, &Drawn.oy);
      Drawn.oy -= 32;
      SetMonsterTechStep(3);
      break;
    case 3:
      if (t.frame <= 4) {
        // The column rises 128 pixels a frame to 512, before the sweep in step 4 takes over its
        // primitives.
        DrawColumn(0, Drawn.ox, Drawn.oy, Drawn.ox, Drawn.oy - 128 * t.frame, ColumnColour());
        break;
      }
      SetMonsterTechStep(4);
      break;
    case 4: {
      // Eight units a frame make a full turn of 256 in 32 frames. Angle 0 points straight up,
      // where the column already stands, and 64 points to +x.
      const int a = (8 * t.frame) & 255;
      PushHead(Drawn.ox + 640 * SineTable[a] / 4096, Drawn.oy - 640 * SineTable[a + 64] / 4096);
      DrawHeads(Drawn.ox, Drawn.oy);
      if (t.frame > 31) SetMonsterTechStep(5);
      break;
    }
    case 5:
      UndimForMonsterTech(t.frame);
      if (t.frame == 0) StrikeEveryMember(0x1003);
      NextEffectFrame();
      // One empty head a tick eats the trail from its front. The step ends at frame 8 with part of
      // the trail left, which the clearing below removes.
      PushHead(-1, 0);
      DrawHeads(Drawn.ox, Drawn.oy);
      if (t.frame > 7) {
        ClearEffectPrimitive(-1);
        SetMonsterTechStep(6);
      }
      break;
    case 6:
      if (Wait()) End(-1, -1);
      break;
    default: break;
  }
}

void MonsterTechSeq125() {
  constexpr int kSparks = 48;
  MonsterTechStateRecord& t = State();
  int step = t.step;
  if (step == 1) {
    BeginDrawn();
    step = 2;
  }
  switch (step) {
    case 2:
      if (Dimming()) break;
      PlaySe("200a");
      GetMonsterScreenPos(User(), &Drawn.ox, &Drawn.oy);
      Drawn.ox += 32;
      Drawn.oy -= 280;
      // All the sparks wait outside the screen. The sweeps move them onto the column's tip and
      // restart their animation there.
      for (int i = 0; i < kSparks; ++i) Show(kTechEffectAnime + i, -40, -40, 0, GetMonsterEffectSlot(User()), 5, kEndHold, 255);
      EmptyHeads();
      SetMonsterTechStep(3);
      break;
    case 3:
      if (t.frame <= 4) {
        // The column grows down to 256 pixels, which is the radius and the direction at which the
        // first sweep begins.
        DrawColumn(0, Drawn.ox, Drawn.oy, Drawn.ox, Drawn.oy + 64 * t.frame, ColumnColour());
        break;
      }
      SetMonsterTechStep(4);
      PlaySe("200a");
      break;
    case 4: case 5: case 6: {
      const int f = t.frame;
      int a = 0, r = 0, spark = 0;
      // Three sweeps of 16 ticks share this code: out to an angle of 46, back from 50 to 3, and
      // out again. The radius grows by 4 a frame and goes on from one sweep to the next, from 256
      // to 316, 320 to 380 and 384 to 444.
      if (step == 4) a = (f * 100 / 32) & 255, r = 256 + 4 * f, spark = kTechEffectAnime + f;
      if (step == 5) a = (((16 - f) * 100 / 32) % 320) & 255, r = 320 + 4 * f, spark = kTechEffectAnime + 16 + f;
      if (step == 6) a = ((f * 100 / 32) % 320) & 255, r = 384 + 4 * f, spark = kTechEffectAnime + 24 + f;
      const int hx = Drawn.ox + r * SineTable[a] / 4096, hy = Drawn.oy + r * SineTable[a + 64] / 4096;
      PushHead(hx, hy);
      if (f < 16) {
        const int z = platform::RandomMod(30) - 15;
        SPR_SetSpriteAnimePos(spark, hx - 16, hy, z);
        SPR_SetSpriteAnimeNo(spark, 5, kEndDelete);
      }
      DrawHeads(Drawn.ox, Drawn.oy);
      if (f >= 15) {
        if (step == 4) PlaySe("200a");
        // Leads from sweep to sweep and, after step 6, into the fading step 7, so these step
        // numbers must stay consecutive.
        SetMonsterTechStep(step + 1);
      }
      break;
    }
    case 7:
      UndimForMonsterTech(t.frame);
      if (t.frame == 0) StrikeEveryMember(0x1003);
      NextEffectFrame();
      PushHead(-1, 0);
      DrawHeads(Drawn.ox, Drawn.oy);
      // Waits until the oldest head is empty too. The sweeps leave the trail full, so this takes
      // 16 empty pushes and the step ends at frame 15.
      if (t.frame > 7 && Heads.x[kHeads - 1] == -1) {
        ClearEffectPrimitive(-1);
        SetMonsterTechStep(8);
      }
      break;
    case 8:
      if (Wait()) End(kTechEffectAnime, kTechEffectAnime + kSparks - 1);
      break;
    default: break;
  }
}

}  // namespace kt

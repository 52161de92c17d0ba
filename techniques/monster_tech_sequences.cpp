/*
 * Plays monster techniques as step machines: a sequence is called again tick after tick, reads
 * step and frame from MonsterTechState, and moves on through SetMonsterTechStep, with -1 asking
 * for the end. Step 1 clears the shared Values, and the moving sequences also set up Trail, so one
 * sequence can run at a time. The attack behind the hits is advanced separately by
 * AdvanceMonsterTechAttack; closing steps poll its latched end before they free graphics.
 * AbandonMonsterTechSequence undoes the shared state when a sequence is broken off midway.
 */
#include "techniques/monster_tech_sequences.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "battle/combat_fx.h"
#include "battle/damage.h"
#include "battle/hit_sequences.h"
#include "battle/monster_actions.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/weapon_attack.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/choice.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "platform/system.h"
#include "techniques/effect_primitives.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"

namespace kt {

namespace {

constexpr int kHitCodeMember = 0x1003;
constexpr int kHitCodeArea = 0x2003;
constexpr int kKindEffectData = 7;
constexpr int kStealCandidateLimit = 32;
// Unit steps indexed by direction & 7. Callers scale them: by 64 for neighbouring strike points on
// the screen, by 4 when looking ahead in map cells.
constexpr int kMoveX[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kMoveY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// The running sequence's own values, reset by its step 1.
struct SequenceValues {
  // Left at 0, it makes LatchDone count the effect as finished, so a technique without a picture
  // does not wait for one.
  int effectShown;  // 227 shows
  int userDone, effectDone;  // finished flags, latched
  int x, y;  // a remembered screen position
  // Decided once and then kept, so later steps, and the clean-up of an abandoned theft, follow the
  // same outcome even if the member's evade state changes.
  int evading;
  int target;  // walking-party slot + 1 of the member leapt at, 0 none
  int memberX, memberY;  // the member's screen position before it moves
};
SequenceValues Values = {};
// The monster's attack has ended; runs alongside the steps, latched until the common end.
int AttackDone = 0;
// Keeps AttackDone from ending the user's pose when no attack was seen active.
int AttackRan = 0;  // an attack was running alongside

// The afterimages of a charge, dash or leap: sprites 227-234 on the cells the user left.
constexpr int kTrailLength = 8;
// Entry 0 is the newest cell and entry 7 the oldest; entry i is drawn by sprite kTechEffectAnime +
// i.
struct TrailRecord {
  int x[kTrailLength], y[kTrailLength];  // cells, -1 none
  int startX, startY;  // the user's cell before it moved
  // The member the charge hit last. The user may stay on the same member for several ticks, and
  // this stops a new hit on each of them.
  int lastStruck;  // character, -1 none
  int strikes;
};
TrailRecord Trail = {};

MonsterTechStateRecord& State() { return MonsterTechState; }
int User() { return MonsterTechState.user; }
int UserSprite() { return kMonsterSpriteAnime + User(); }
bool ValidMonster(int m) { return m >= 0 && m < kMonsterCount; }
bool ValidSlot(int s) { return s >= 0 && s < kFieldSlots; }

// The first target entry as a walking-party slot, -1 none.
int TargetSlot() {
  // An entry that is out of the slot range or names an inactive slot gives -1, so callers must
  // test the result before indexing FieldParty with it.
  const int s = State().targets[0];
  return ValidSlot(s) && FieldParty[s].active ? s : -1;
}
int TargetCharacter() {
  const int s = TargetSlot();
  return s < 0 ? -1 : static_cast<int>(FieldParty[s].character);
}

void Tint(int percent) { SetScreenTint(percent, percent, percent); }

// 227 of slot 32's animation, or of another slot, at a screen point; shown once.
void ShowEffect(int id, int x, int y, int slot, int anime) {
  // Whatever still plays under this id goes first, so the new animation starts from a fresh
  // sprite.
  SPR_DeleteSpriteAnime(id);
  SPR_SetSpriteAnime(id, x, y, slot, anime);
  SPR_SetSpriteAnimeFlags(id, kEndDelete);
  SPR_SetSpriteAnimeLayer(id, 255);
}

// The point over which the effect of a technique shows: the member for a member-aimed record,
// else the monster the first entry names, else the user.
void EffectPoint(int* x, int* y) {
  // A monster index such as 2 is also a valid party slot, so the entry alone cannot tell the two
  // apart. The record decides: aiKind 1 means the entry is a monster, even when an active member
  // stands in slot 2.
  const int c = TargetCharacter();
  const MonsterTech* t = GetMonsterTechRecord(State().number);
  if (c >= 0 && !(t && t->aiKind == 1)) {
    GetCharScreenPos(c, x, y);
    return;
  }
  const int m = ValidMonster(State().targets[0]) ? State().targets[0] : User();
  GetMonsterScreenPos(m, x, y);
}

bool RecordNamesAnime() {
  const MonsterTech* t = GetMonsterTechRecord(State().number);
  return t && t->animation;
}

// The effect the record names, over the technique's effect point; none when it names none.
void ShowRecordEffect() {
  if (!RecordNamesAnime()) return;
  int x = 0, y = 0;
  EffectPoint(&x, &y);
  ShowEffect(kTechEffectAnime, x, y, kMonsterTechAnimeSlot, 0);
  Values.effectShown = 1;
}

void FreeEffect() {
  // The animation goes before the graphics of the slot it draws from.
  SPR_DeleteSpriteAnime(kTechEffectAnime);
  SPR_FreeMsa(kMonsterTechAnimeSlot, 1);
}

// The user's pose is over: its held animation has finished, or the attack that ends the pose has
// ended (it sets the user's animation looping again).
bool UserPoseDone() { return IsSpriteAnimeDone(UserSprite()) || (AttackRan && AttackDone); }

// The two animations may end in different steps, so each end is remembered in Values. Steps that
// merely fade the screen call this too, or an end that falls within them could be missed.
void LatchDone() {
  if (UserPoseDone()) Values.userDone = 1;
  if (!Values.effectShown || IsSpriteAnimeDone(kTechEffectAnime)) Values.effectDone = 1;
}

// A user that is dying or down keeps that action; resetting it would break off its defeat.
void StandUser() {
  if (ValidMonster(User()) && Monsters[User()].action != kActionDying && Monsters[User()].action != kActionDown)
    Monsters[User()].action = 0;
}

// The last step of the self-status family: the animations to their ends, then the end, with the
// technique's effect applied first where asked.
void FinishOnAnimations(bool applyEffect) {
  // Returns without doing anything until both flags are latched. Sequences that applied their
  // effect at the middle of a fade pass false, since true would apply it a second time;
  // MonsterTechSeq40 has no such step and passes true.
  LatchDone();
  if (!Values.userDone || !Values.effectDone) return;
  if (applyEffect) ApplyMonsterTechEffect();
  Tint(100);
  SetMonsterTechStep(-1);
  if (Values.effectShown) FreeEffect();
  StandUser();
}

// Strikes a screen point: a member there by hits, a monster by direct damage; 1 when struck.
int StrikePoint(int x, int y, const char* sound) {
  // Both finders return an index plus one, with 0 for none, hence the - 1 on each use. A member is
  // looked for first, so a monster is struck only where no member is found. The user is left out,
  // so a technique cannot strike its own caster.
  int cx = 0, cy = 0;
  ScreenToTile(x, y, &cx, &cy);
  const int member = FindMemberAtCell(cx, cy);
  if (member > 0) {
    SpawnHits(kHitCodeArea, static_cast<int>(FieldParty[member - 1].character));
    if (sound) PlaySe(sound);
    return 1;
  }
  const int monster = FindMonsterAt(cx, cy);
  if (monster > 0 && monster - 1 != User()) {
    StrikeMonsterByTech(monster - 1);
    if (sound) PlaySe(sound);
    return 1;
  }
  return 0;
}

// Step 1 and 2 of 45 and 83: the off-screen check, the dimming and the summon fade.
void SelfStatusSteps(bool withEffect) {
  // Dims for 16 frames, applies the effect at the darkest point, then brightens for 16 frames
  // while a summoned monster fades in. Step 4 belongs to the caller, which finishes through
  // FinishOnAnimations. The margins let a monster 32 pixels beyond a 640 x 480 screen still count
  // as visible.
  MonsterTechStateRecord& t = State();
  switch (t.step) {
    case 1: {
      Values = {};
      const int m = ValidMonster(t.targets[0]) ? t.targets[0] : User();
      int x = 0, y = 0;
      GetMonsterScreenPos(m, &x, &y);
      if (x < -32 || x > 672 || y < -32 || y > 512) {
        ApplyMonsterTechEffect();
        // Off the screen there is nothing to watch: the effect is applied at once, the fades are
        // skipped, and with no picture shown either, step 4 can end on its first tick.
        Values.userDone = 1;
        SetMonsterTechStep(4);
      } else {
        if (withEffect && RecordNamesAnime()) {
          ShowEffect(kTechEffectAnime, x, y, kMonsterTechAnimeSlot, 0);
          Values.effectShown = 1;
        }
        SetMonsterTechStep(2);
      }
      PlaySe("105");
      break;
    }
    case 2:
      LatchDone();
      if (t.frame < 16) {
        // Runs from 100 at frame 0 to 55 at frame 15; step 3 climbs from 52 to 97, and the finish
        // sets 100.
        Tint(100 - 3 * t.frame);
        break;
      }
      ApplyMonsterTechEffect();
      // The new monster starts additive at brightness 0, so it is not seen yet. Step 3 raises it
      // by 8 a frame to 120, then restores the normal mode at 128.
      if (ValidMonster(SummonedMonster)) {
        SPR_SetSpriteAnimeMode(kMonsterSpriteAnime + SummonedMonster, kSprAdd);
        SPR_SetSpriteAnimeBright(kMonsterSpriteAnime + SummonedMonster, 0);
      }
      SetMonsterTechStep(3);
      break;
    case 3:
      LatchDone();
      if (t.frame < 16) {
        if (ValidMonster(SummonedMonster)) SPR_SetSpriteAnimeBright(kMonsterSpriteAnime + SummonedMonster, 8 * t.frame);
        Tint(52 + 3 * t.frame);
        break;
      }
      if (ValidMonster(SummonedMonster)) {
        SPR_SetSpriteAnimeMode(kMonsterSpriteAnime + SummonedMonster, 0);
        SPR_SetSpriteAnimeBright(kMonsterSpriteAnime + SummonedMonster, 128);
      }
      // The summon has been shown; a leftover index would make a later technique fade the same
      // monster in again.
      SummonedMonster = -1;
      SetMonsterTechStep(4);
      break;
    default: break;
  }
}

// The number of loaded kind slots, up to the first empty one.
int LoadedKindSlots() {
  int n = 0;
  while (n < kKindSlotCount && MonsterKindSlots[n].number > 0) ++n;
  return n;
}

// The user takes another of the loaded kinds at random.
void ChangeUserKind() {
  // Draws among the n - 1 slots other than the current one, so the kind really changes. With four
  // kinds loaded, the user in slot 1 and pick 1, slot 0 is passed over, slot 1 skipped and slot 2
  // taken, which gives animeSlot 4. Fewer than two loaded kinds leave the user as it is.
  if (!ValidMonster(User())) return;
  MonsterRecord& r = Monsters[User()];
  const int n = LoadedKindSlots();
  if (n < 2) return;
  const int pick = platform::RandomMod(n - 1);
  int k = 0;
  for (int s = 0, seen = 0; s < n; ++s) {
    if (s == r.kindSlot) continue;
    if (seen++ == pick) {
      k = s;
      break;
    }
  }
  r.kindSlot = k;
  r.animeSlot = 2 * k;
}

// The theft's text: an item's name with its particle, or the gold taken.
void StealSomething(char* text, size_t size) {
  // Half the draws try for an item from bag 0, where stacks of type 1 with a price qualify. If
  // none can be taken, the theft falls through to gold, so a text is written either way.
  const int r = platform::RandomMod(10);
  if (r < 5) {
    int stacks[kStealCandidateLimit];
    int count = 0;
    for (int s = 0; s < kBagStacks && count < kStealCandidateLimit; ++s) {
      if (ItemBag[0].stacks[s].count <= 0) continue;
      ItemRecord item = {};
      if (!GetBagItemData(0, s, &item) || item.type != 1 || item.price == 0) continue;
      stacks[count++] = s;
    }
    // A list filled to the limit is not drawn from; gold is taken instead.
    if (count > 0 && count < kStealCandidateLimit) {
      const int s = stacks[platform::RandomMod(count)];
      ItemRecord item = {};
      GetBagItemData(0, s, &item);
      RemoveItem(0, ItemBag[0].stacks[s].id, 1, 0);
      char name[sizeof item.name + 1] = {};
      // Copied with the field's size as the limit, because the stored name need not end in a zero.
      // The particle in the text then depends on whether the name ends in a vowel.
      std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof item.name), item.name);
      std::snprintf(text, size, EndsWithVowel(name) ? "<c3%s>를　도난당했다！" : "<c3%s>을　도난당했다！", name);
      return;
    }
  }
  // 64 bits: g x 99 passes 32 bits for large purses.
  const int64_t g = GetMoney();
  // Two percent plus a random part below one percent: from 10000 the thief takes 200 to 299. An
  // empty purse gives 0, and the text is shown all the same.
  const int64_t amount = g / 50 + g * platform::RandomMod(100) / 10000;
  std::snprintf(text, size, "<c3<d%d>Ｇ>　도난당했다！", static_cast<int>(amount));
  SubMoney(static_cast<int>(amount), 0);
}

// MonsterTechSeq121 stores its leap poses as direction + 8 and + 16; the mask brings back the
// plain direction, so 13 still reads as 5.
int UserDirection() { return ValidMonster(User()) ? Monsters[User()].direction & 7 : 0; }

// A cell kept inside the map.
void KeepOnMap(int* x, int* y) {
  *x = std::clamp(*x, 0, std::max(0, static_cast<int>(MapSize.width) - 1));
  *y = std::clamp(*y, 0, std::max(0, static_cast<int>(MapSize.height) - 1));
}

// The edge of the map is the sole limit here. Callers that must stop at walls test the next cell
// first.
void MoveUser(int dx, int dy) {
  if (!ValidMonster(User())) return;
  MonsterRecord& r = Monsters[User()];
  r.x += dx;
  r.y += dy;
  KeepOnMap(&r.x, &r.y);
}

void PlaceUser(int x, int y) {
  if (!ValidMonster(User())) return;
  KeepOnMap(&x, &y);
  Monsters[User()].x = x;
  Monsters[User()].y = y;
}

// Must run before the user moves, because it records the start cell that EndMove returns to. The
// eight images stay hidden until StepTrail gives them a cell, and older ones lie on lower layers.
void SetUpTrail(int anime) {
  Trail = {};
  Trail.lastStruck = -1;
  if (ValidMonster(User())) {
    Trail.startX = Monsters[User()].x;
    Trail.startY = Monsters[User()].y;
  }
  const int slot = GetMonsterEffectSlot(User());
  for (int i = 0; i < kTrailLength; ++i) {
    const int id = kTechEffectAnime + i;
    Trail.x[i] = Trail.y[i] = -1;
    SPR_DeleteSpriteAnime(id);
    SPR_SetSpriteAnime(id, 0, 0, slot, anime);
    SPR_SetSpriteAnimeFlags(id, kEndHold);
    SPR_SetSpriteAnimeLayer(id, 127 - i);
    // Fades with age: image 0 gets 36, 36 and 146, image 7 gets 4, 4 and 18.
    const int v = (8 - i) * 32 / 7;
    SPR_SetSpriteAnimeBright2(id, v, v, (8 - i) * 128 / 7);
    SPR_SetSpriteAnimeMode(id, kSprAdd);
    SPR_SetSpriteAnimeDisp(id, 0);
  }
}

// On even frames the trail moves up by one and takes the user's cell (or nothing).
void StepTrail(bool follow) {
  if (State().frame % 2 == 0) {
    // Goes from the oldest entry down, so each cell is copied before it is overwritten. Shifting
    // on even frames alone leaves two ticks between images.
    for (int i = kTrailLength - 1; i > 0; --i) {
      Trail.x[i] = Trail.x[i - 1];
      Trail.y[i] = Trail.y[i - 1];
    }
    Trail.x[0] = follow && ValidMonster(User()) ? Monsters[User()].x : -1;
    Trail.y[0] = follow && ValidMonster(User()) ? Monsters[User()].y : -1;
  }
  for (int i = 0; i < kTrailLength; ++i) {
    const int id = kTechEffectAnime + i;
    if (Trail.x[i] < 0) {
      SPR_SetSpriteAnimeDisp(id, 0);
      continue;
    }
    int sx = 0, sy = 0;
    TileToScreen(Trail.x[i], Trail.y[i], &sx, &sy);
    SPR_SetSpriteAnimePos(id, sx, sy, 0);
    SPR_SetSpriteAnimeDisp(id, 1);
  }
}

bool TrailEmpty() {
  for (int i = 0; i < kTrailLength; ++i)
    if (Trail.x[i] >= 0) return false;
  return true;
}

// The one-tick end of the moving sequences: the user back where it started, no wait, no effect.
void EndMove() {
  // Undoes what the move changed: start cell, the direction without its pose offset, the user's
  // looping animation, the looping sound on channel 15 and the tint. The start cell comes from
  // Trail, so SetUpTrail must have run earlier in the sequence.
  Trail.lastStruck = -1;
  Trail.strikes = 0;
  StopSeChannel(15);
  PlaceUser(Trail.startX, Trail.startY);
  if (ValidMonster(User())) Monsters[User()].direction &= 7;
  for (int i = 0; i < kTrailLength; ++i) SPR_DeleteSpriteAnime(kTechEffectAnime + i);
  SPR_SetSpriteAnimeFlags(UserSprite(), kEndLoop);
  Tint(100);
  SetMonsterTechStep(-1);
  SPR_FreeMsa(kMonsterTechAnimeSlot, 1);
  ClearEffectPrimitive(-1);
}

// The 24 points of the 5 x 5 grid round a screen point, its centre left out.
int StrikeGrid(int px, int py) {
  // Reaches 128 pixels to each side. The strikes are silent, and the count lets a caller play
  // sounds for them later.
  int n = 0;
  for (int gy = -2; gy <= 2; ++gy)
    for (int gx = -2; gx <= 2; ++gx)
      if (gx || gy) n += StrikePoint(px + 64 * gx, py + 64 * gy, nullptr);
  return n;
}

}  // namespace

// Stops calling UpdateAttack once it has reported the end, until ClearMonsterTechAttack resets the
// latch. The active flag is read first, since the update may be the one that finishes the attack.
void AdvanceMonsterTechAttack() {
  if (AttackDone) return;
  if (WeaponAttack.active) AttackRan = 1;
  if (UpdateAttack()) AttackDone = 1;
}

int WaitMonsterTechAttack() { return AttackDone; }

void ClearMonsterTechAttack() {
  AttackDone = 0;
  AttackRan = 0;
}

// The common end for sequences that apply their effect last. It does not wait for anything itself:
// callers come here after WaitMonsterTechAttack has returned true, because the attack flags are
// cleared as well.
void EndMonsterTechSequence() {
  ApplyMonsterTechEffect();
  Tint(100);
  SetMonsterTechStep(-1);
  FreeEffect();
  ClearMonsterTechAttack();
}

// Reads Values and Trail to learn what must be undone and wipes them at the end; clearing them
// earlier would lose the start cell. The technique's effect is not applied.
void AbandonMonsterTechSequence() {
  const MonsterTechStateRecord& t = State();
  const MonsterTechSequence sequence = GetMonsterTechSequence(t.number, t.user);
  // StealFromParty loads the window skin and opens the popup in step 2, and only for a member who
  // did not evade. The same condition guards their release here.
  if (sequence == MonsterTechSequence::Steal && t.step >= 3 && !Values.evading) {
    HidePopup();
    FreeWindowSkin();
  }
  const bool moves = sequence == MonsterTechSequence::Seq44 || sequence == MonsterTechSequence::Seq58 ||
                     sequence == MonsterTechSequence::Seq121;
  // The start cell is recorded in step 1. Before step 2 Trail may still be empty, and placing the
  // user from it would send the user to cell 0, 0.
  if (moves && t.step >= 2) {
    PlaceUser(Trail.startX, Trail.startY);
    if (ValidMonster(User())) Monsters[User()].direction &= 7;
  }
  StopSeChannel(15);
  Tint(100);
  for (int id = kTechEffectAnime; id <= kTechEffectAnimeLast; ++id) SPR_DeleteSpriteAnime(id);
  SPR_FreeMsa(kMonsterTechAnimeSlot, 1);
  ClearEffectPrimitive(-1);
  if (ValidMonster(User())) SPR_SetSpriteAnimeFlags(UserSprite(), kEndLoop);
  StandUser();
  Values = {};
  Trail = {};
  ClearMonsterTechAttack();
}

// Goes from 100 at frame 0 to 44 at frame 7; UndimForMonsterTech runs the same levels backwards.
// Other frames leave the tint alone.
void DimForMonsterTech(int frame) {
  if (frame >= 0 && frame < 8) Tint(100 - 8 * frame);
}

void UndimForMonsterTech(int frame) {
  if (frame >= 0 && frame < 8) Tint(100 - 8 * (7 - frame));
}

void HoldMonsterTechUser() { SPR_SetSpriteAnimeFlags(UserSprite(), kEndHold); }

int IsMonsterTechPoseDone() { return UserPoseDone() ? 1 : 0; }

void StrikeMonsterByTech(int monster) {
  const int n = CalcDamage(3, User(), monster, 0);
  DamageMonster(monster, -1, -1, 0, 1, n);
  EnableDefeats(1);
}

// A kind in slot 3 has animeSlot 6, so its effect graphics are in slot 13. An invalid monster gets
// the slot for animeSlot 0.
int GetMonsterEffectSlot(int monster) {
  return ValidMonster(monster) ? Monsters[monster].animeSlot + kKindEffectData : kKindEffectData;
}

// Each kind has one base animation per action slot, 0 to 3; anything out of range falls back to
// animation 0.
int GetMonsterEffectAnime(int monster) {
  if (!ValidMonster(monster)) return 0;
  const MonsterRecord& r = Monsters[monster];
  if (r.kindSlot < 0 || r.kindSlot >= kKindSlotCount || r.actionSlot < 0 || r.actionSlot > 3) return 0;
  return KindMonsterData[r.kindSlot].attackAnimeBase[r.actionSlot];
}

void MonsterTechSeq45() {
  SelfStatusSteps(true);
  if (State().step == 4) FinishOnAnimations(false);
}

// The kind changes on the tick that asks for the end, so the old shape stays until the animations
// are over and the change happens once. The pending request for step -1 shows that
// FinishOnAnimations got past its wait.
void MonsterTechSeq83() {
  SelfStatusSteps(false);
  if (State().step != 4) return;
  FinishOnAnimations(false);
  if (State().stepRequested && State().requestedStep == -1) ChangeUserKind();
}

// The green level rises from 100 to 160, the effect is applied at the peak, and the level then
// falls from 164 to 104 before the finish resets it to 100.
void MonsterTechSeq74() {
  MonsterTechStateRecord& t = State();
  switch (t.step) {
    case 1: {
      Values = {};
      ShowRecordEffect();
      SetMonsterTechStep(2);
      PlaySe("123");
      break;
    }
    case 2:
      LatchDone();
      if (t.frame < 16) {
        SetScreenTint(100, 100 + 4 * t.frame, 100);
        break;
      }
      ApplyMonsterTechEffect();
      SetMonsterTechStep(3);
      break;
    case 3:
      LatchDone();
      if (t.frame < 16) {
        SetScreenTint(100, 164 - 4 * t.frame, 100);
        break;
      }
      SetMonsterTechStep(4);
      break;
    case 4: FinishOnAnimations(false); break;
    default: break;
  }
}

// The effect waits for the end of the animations here, while MonsterTechSeq74 applies it between
// its two fades.
void MonsterTechSeq40() {
  MonsterTechStateRecord& t = State();
  if (t.step == 1) {
    Values = {};
    ShowRecordEffect();
    SetMonsterTechStep(2);
    PlaySe(t.number == 40 ? "028" : t.number == 53 ? "105" : "041");
    return;
  }
  FinishOnAnimations(true);
}

// After a short wait, strikes the eight neighbours one per frame, beginning below the user and
// going round. For a user at 320, 240, frame 1 strikes 256, 304. The end of the pose ends the
// step, so the pose has to last eight frames for a full round.
void MonsterTechSeq59() {
  MonsterTechStateRecord& t = State();
  switch (t.step) {
    case 1:
      Values = {};
      BeginHitSequence(1, User());
      ResetDefeats();
      HoldMonsterTechUser();
      SetMonsterTechStep(2);
      break;
    case 2:
      if (t.frame > 10) SetMonsterTechStep(3);
      break;
    case 3: {
      if (t.frame < 8) {
        int x = 0, y = 0;
        GetMonsterScreenPos(User(), &x, &y);
        StrikePoint(x + 64 * kMoveX[t.frame], y + 64 * kMoveY[t.frame], "093");
      }
      if (t.frame < 54 && t.frame % 6 == 0) PlaySe("115");
      if (UserPoseDone()) SetMonsterTechStep(4);
      NextEffectFrame();
      break;
    }
    case 4:
      SPR_SetSpriteAnimeFlags(UserSprite(), kEndLoop);
      ApplyMonsterTechEffect();
      Tint(100);
      SetMonsterTechStep(-1);
      break;
    default: break;
  }
}

// Plays one effect on the member, then a second on the user once the hit has been spawned. Both
// use the user's own effect graphics under neighbouring ids, and both are deleted at the end,
// after the attack has finished.
void MonsterTechSeq66() {
  MonsterTechStateRecord& t = State();
  const int c = TargetCharacter();
  switch (t.step) {
    case 1: {
      Values = {};
      BeginHitSequence(1, User());
      ResetDefeats();
      HoldMonsterTechUser();
      int x = 0, y = 0;
      if (c >= 0) GetCharScreenPos(c, &x, &y);
      SPR_DeleteSpriteAnime(kTechEffectAnime);
      SPR_SetSpriteAnime(kTechEffectAnime, x, y, GetMonsterEffectSlot(User()), GetMonsterEffectAnime(User()));
      SPR_SetSpriteAnimeFlags(kTechEffectAnime, kEndDelete);
      SetMonsterTechStep(2);
      break;
    }
    case 2:
      if (t.frame == 10) PlaySe("105");
      if (!IsSpriteAnimeDone(kTechEffectAnime)) break;
      // Evasion is judged when the first effect has finished, not when the technique starts. A
      // missing target counts as evading, which keeps step 3 from running with character -1.
      Values.evading = c < 0 || GetEvadeState(c) != 0;
      if (!Values.evading) {
        SpawnHits(kHitCodeMember, c);
        int x = 0, y = 0;
        GetMonsterScreenPos(User(), &x, &y);
        SPR_DeleteSpriteAnime(kTechEffectAnime + 1);
        SPR_SetSpriteAnime(kTechEffectAnime + 1, x, y, GetMonsterEffectSlot(User()), GetMonsterEffectAnime(User()));
        SPR_SetSpriteAnimeFlags(kTechEffectAnime + 1, kEndDelete);
        SetMonsterTechStep(3);
      } else {
        SetMonsterTechStep(4);
      }
      break;
    case 3:
      if (t.frame == 10) PlaySe("123");
      if (Values.evading) {
        SetMonsterTechStep(4);
      } else if (IsSpriteAnimeDone(kTechEffectAnime + 1)) {
        // Aimed at the user itself, with -1 where StrikeMonsterByTech passes 1.
        DamageMonster(User(), -1, -1, 1, -1, CalcDamage(1, User(), c, 0));
        EnableDefeats(1);
        SetMonsterTechStep(4);
      }
      NextEffectFrame();
      break;
    case 4:
      NextEffectFrame();
      if (!WaitMonsterTechAttack()) break;
      ApplyMonsterTechEffect();
      Tint(100);
      SetMonsterTechStep(-1);
      SPR_DeleteSpriteAnime(kTechEffectAnime);
      SPR_DeleteSpriteAnime(kTechEffectAnime + 1);
      ClearMonsterTechAttack();
      break;
    default: break;
  }
}

// Takes the item or gold as soon as the pose ends, then keeps the popup up for at least 16 frames
// and until it reports ready. An evading member loses nothing, but the sequence still goes through
// the same steps.
void StealFromParty() {
  MonsterTechStateRecord& t = State();
  switch (t.step) {
    case 1:
      Values = {};
      HoldMonsterTechUser();
      SetMonsterTechStep(2);
      break;
    case 2: {
      if (!UserPoseDone()) break;
      const int c = TargetCharacter();
      Values.evading = c < 0 || GetEvadeState(c) != 0;
      if (!Values.evading) {
        char text[96] = {};
        StealSomething(text, sizeof text);
        int x = 0, y = 0;
        GetMonsterScreenPos(User(), &x, &y);
        LoadWindowSkin();
        ShowPopup(1, 160, 200, 320, 40, x, y, 1, text);
      }
      SetMonsterTechStep(3);
      break;
    }
    case 3:
      if (t.frame <= 15) break;
      if (Values.evading) {
        SetMonsterTechStep(4);
      } else if (IsPopupReady()) {
        HidePopup();
        SetMonsterTechStep(4);
      }
      break;
    case 4:
      if (!WaitMonsterTechAttack()) break;
      // Loaded in step 2 under the same condition, so load and release stay paired.
      if (!Values.evading) FreeWindowSkin();
      EndMonsterTechSequence();
      break;
    default: break;
  }
}

// Darkens to half brightness while the pose plays, strikes the surroundings in one tick and hides
// the user under the effect. Technique 104 strikes the eight neighbours; other numbers strike the
// 24-point grid and show a different animation. The user's screen position is saved in step 1 and
// serves both the strikes and the effect.
void MonsterTechSeq104() {
  MonsterTechStateRecord& t = State();
  switch (t.step) {
    case 1:
      Values = {};
      ResetDefeats();
      BeginHitSequence(1, User());
      SPR_SetSpriteAnimeFlags(UserSprite(), kEndDelete);
      GetMonsterScreenPos(User(), &Values.x, &Values.y);
      SetMonsterTechStep(2);
      break;
    case 2: {
      if (t.frame <= 10) Tint(100 - 5 * t.frame);
      if (!UserPoseDone()) break;
      const int px = Values.x, py = Values.y;
      if (t.number == 104) {
        for (int d = 0; d < 8; ++d) StrikePoint(px + 64 * kMoveX[d], py + 64 * kMoveY[d], nullptr);
      } else {
        StrikeGrid(px, py);
      }
      EnableDefeats(1);
      SPR_SetSpriteAnimeDisp(UserSprite(), 0);
      SetMonsterShadow(User(), 0);
      PlaySe(t.number == 104 ? "084" : "085");
      ShowEffect(kTechEffectAnime, px, py, GetMonsterEffectSlot(User()), t.number == 104 ? 8 : 16);
      PlaySe("085");
      SetMonsterTechStep(3);
      break;
    }
    case 3:
      if (IsSpriteAnimeDone(kTechEffectAnime)) SetMonsterTechStep(4);
      NextEffectFrame();
      break;
    case 4:
      if (t.frame <= 10) Tint(50 + 5 * t.frame);
      else SetMonsterTechStep(5);
      NextEffectFrame();
      break;
    case 5:
      NextEffectFrame();
      if (WaitMonsterTechAttack()) EndMonsterTechSequence();
      break;
    default: break;
  }
}

// Sends an undrawn point out from the user, 64 pixels a frame, until it meets a member, a wall or
// frame 48. Facing right from 100, 200 it is at 292, 200 on frame 3. This settles where the effect
// shows; the sequence spawns no hits itself and waits for the attack running alongside.
void MonsterTechSeq106() {
  MonsterTechStateRecord& t = State();
  switch (t.step) {
    case 1:
      Values = {};
      HoldMonsterTechUser();
      GetMonsterScreenPos(User(), &Values.x, &Values.y);
      SetMonsterTechStep(2);
      break;
    case 2: {
      const int n = t.frame;
      const int d = ValidMonster(User()) ? Monsters[User()].direction & 7 : 0;
      const int qx = Values.x + kMoveX[d] * 64 * n, qy = Values.y + kMoveY[d] * 64 * n;
      int cx = 0, cy = 0;
      ScreenToTile(qx, qy, &cx, &cy);
      const int member = FindMemberAtCell(cx, cy);
      if (member > 0) {
        int mx = 0, my = 0;
        GetCharScreenPos(static_cast<int>(FieldParty[member - 1].character), &mx, &my);
        ShowEffect(kTechEffectAnime, mx, my, GetMonsterEffectSlot(User()), 8);
        SetMonsterTechStep(3);
      } else if (GetMapWallAttr(cx, cy) || n > 47) {
        ShowEffect(kTechEffectAnime, qx, qy, GetMonsterEffectSlot(User()), 8);
        SetMonsterTechStep(3);
      }
      break;
    }
    case 3:
      if (IsSpriteAnimeDone(kTechEffectAnime)) SetMonsterTechStep(4);
      break;
    case 4:
      if (WaitMonsterTechAttack()) EndMonsterTechSequence();
      break;
    default: break;
  }
}

// Holds for 32 frames, then runs one cell a tick in the user's direction for up to 17 ticks or
// until a wall is ahead. Step 3 lets the trail catch up with the standing user before EndMove puts
// it back. Technique 44 has one trail animation per direction; the others use a single one.
void MonsterTechSeq44() {
  MonsterTechStateRecord& t = State();
  const bool charge = t.number == 44;
  switch (t.step) {
    case 1:
      if (t.frame == 0) {
        Values = {};
        Trail = {};
        BeginHitSequence(1, User());
        PlaySe(charge ? "160a" : "028");
      }
      if (t.frame == 32) {
        PlaySeChannel(15, charge ? "160b" : "108b", 1);
        SetUpTrail(GetMonsterEffectAnime(User()) + (charge ? UserDirection() : 0));
        SetMonsterTechStep(2);
      }
      break;
    case 2: {
      StepTrail(true);
      const int d = UserDirection();
      if (ValidMonster(User()) && !GetMapWallAttr(Monsters[User()].x + kMoveX[d], Monsters[User()].y + kMoveY[d]))
        MoveUser(kMoveX[d], kMoveY[d]);
      else
        SetMonsterTechStep(3);
      if (ValidMonster(User())) {
        const int member = FindMemberAt(Monsters[User()].x, Monsters[User()].y);
        const int c = member > 0 ? static_cast<int>(FieldParty[member - 1].character) : -1;
        // Compared with the last one struck, so crossing a member's cells gives one hit, while
        // reaching a different member gives another.
        if (c >= 0 && c != Trail.lastStruck) {
          SpawnHits(kHitCodeArea, c);
          Trail.lastStruck = c;
        }
      }
      NextEffectFrame();
      if (t.frame > 15) SetMonsterTechStep(3);
      break;
    }
    case 3:
      NextEffectFrame();
      StepTrail(true);
      if (t.frame > 8) SetMonsterTechStep(4);
      break;
    case 4: EndMove(); break;
    default: break;
  }
}

void MonsterTechSeq58() {
  // Steps 3-7 move the user this far per tick for this many ticks.
  struct Leg {
    int dx, dy, ticks;
  };
  // Up, down-right, left, down-right, up: offsets from the start of 0, -8, then 8, 0, then -9, 0,
  // then -1, 8 and at last -1, 0. The path ends one cell left of the start, unless the map edge
  // cut a leg short, and EndMove corrects it.
  static constexpr Leg kLegs[5] = {{0, -1, 8}, {1, 1, 8}, {-1, 0, 17}, {1, 1, 8}, {0, -1, 8}};
  MonsterTechStateRecord& t = State();
  switch (t.step) {
    case 1:
      Values = {};
      ResetDefeats();
      BeginHitSequence(1, User());
      SetUpTrail(GetMonsterEffectAnime(User()));
      SetMonsterTechStep(2);
      PlaySe("028");
      break;
    case 2:
      if (t.frame > 31) {
        SetMonsterTechStep(3);
        PlaySeChannel(15, "028", 1);
      }
      break;
    case 3: case 4: case 5: case 6: case 7: {
      const Leg& leg = kLegs[t.step - 3];
      StepTrail(true);
      MoveUser(leg.dx, leg.dy);
      // The move for this frame is already made, so a leg of 8 ends on frame 7 with eight moves
      // done.
      if (t.frame + 1 < leg.ticks) break;
      if (t.step < 7) {
        SetMonsterTechStep(t.step + 1);
        break;
      }
      SPR_SetSpriteAnimeNo(UserSprite(), GetMonsterEffectAnime(User()) + 1, kEndHold);
      int x = 0, y = 0;
      GetMonsterScreenPos(User(), &x, &y);
      Trail.strikes = StrikeGrid(x, y);
      EnableDefeats(1);
      SetMonsterTechStep(8);
      break;
    }
    case 8:
      // One sound per struck point on successive frames: three strikes sound on frames 0, 1 and 2.
      if (t.frame < Trail.strikes) PlaySe("093");
      NextEffectFrame();
      StepTrail(true);
      if (t.frame > 24) SetMonsterTechStep(9);
      break;
    case 9: EndMove(); break;
    default: break;
  }
}

// Leaps up out of the picture, is set down above the target and falls on it. The target is chosen
// once in step 1; the later steps look up where that member stands or strike it directly. Step 5
// is followed by 7, which ends the move.
void MonsterTechSeq121() {
  MonsterTechStateRecord& t = State();
  const int d = UserDirection();
  switch (t.step) {
    case 1: {
      Values = {};
      HoldMonsterTechUser();
      BeginHitSequence(1, User());
      SetUpTrail(d);
      for (int k = 1; k <= 3; ++k) {
        // Looks 4, 8 and 12 cells ahead and takes the nearest member. The finder's slot + 1 is
        // kept as it is, so the 0 left by the reset means no target.
        const int member = FindMemberAtCell(Trail.startX + kMoveX[d] * 4 * k, Trail.startY + kMoveY[d] * 4 * k);
        if (member > 0) {
          AddMonsterTechTarget(member - 1);
          Values.target = member;
          break;
        }
      }
      SetMonsterTechStep(2);
      PlaySe("075");
      break;
    }
    case 2:
      if (t.frame > 7) {
        SetMonsterTechStep(3);
        // Offsets of 8 and 16 select the airborne and landing poses; d is unaffected, because
        // UserDirection masks them off.
        if (ValidMonster(User())) Monsters[User()].direction = d + 8;
        SPR_SetSpriteAnimeNo(UserSprite(), d + 8, kEndHold);
      }
      break;
    case 3:
      StepTrail(true);
      MoveUser(0, -4);
      if (t.frame > 7) {
        PlaySe("081");
        SetMonsterTechStep(4);
        // Without a member ahead the leap comes down on its start cell.
        int tx = Trail.startX, ty = Trail.startY;
        if (Values.target > 0) GetMemberCell(Values.target - 1, &tx, &ty);
        // Leaves room for the eight ticks of the fall. Facing right with the member at 40, 40, the
        // user is placed at 30, 4 and comes down at 38, 36.
        PlaceUser(tx - kMoveX[d] * 10, ty - kMoveY[d] * 10 - 36);
      }
      break;
    case 4:
      StepTrail(true);
      // Eight ticks of the fall (frames 0-7): two cells before the target, four above it.
      if (t.frame <= 7) MoveUser(kMoveX[d], kMoveY[d] + 4);
      if (t.frame > 7) {
        if (ValidMonster(User())) Monsters[User()].direction = d + 16;
        SPR_SetSpriteAnimeNo(UserSprite(), d + 16, kEndHold);
        if (Values.target > 0) SpawnHits(kHitCodeArea, static_cast<int>(FieldParty[Values.target - 1].character));
        SetMonsterTechStep(5);
        PlaySe("093");
      }
      break;
    case 5:
      // Nothing new is recorded after the landing, so the images drop out one by one until the
      // trail is empty.
      if (!TrailEmpty()) StepTrail(false);
      NextEffectFrame();
      if (UserPoseDone()) SetMonsterTechStep(7);
      break;
    case 7: EndMove(); break;
    default: break;
  }
}

// Draws the member into the user while shrinking it, hides it during the effect, then puts it back
// and spawns the hit. The slot and the character both come from the first target entry, so testing
// c covers the slot too.
void MonsterTechSeq107() {
  MonsterTechStateRecord& t = State();
  const int slot = TargetSlot();
  const int c = TargetCharacter();
  switch (t.step) {
    case 1:
      Values = {};
      SPR_FreeMsa(kMonsterTechAnimeSlot, 1);
      if (!SPR_LoadMsa("grpdata.pac", "mnst1082.msa", kMonsterTechAnimeSlot, kMonsterTechFirstGraphic,
                       kMonsterTechGraphicEnd))
        ErrorPrint("mnst1082.msa could not be loaded\n");
      HoldMonsterTechUser();
      BeginHitSequence(1, User());
      SetMonsterTechStep(2);
      PlaySe("125");
      GetMonsterScreenPos(User(), &Values.x, &Values.y);
      if (c >= 0) GetCharScreenPos(c, &Values.memberX, &Values.memberY);
      // Replaces the request for step 2 made above; there is no step 2 here.
      SetMonsterTechStep(3);
      break;
    case 3: {
      const int f = t.frame;
      if (c < 0) {
        SetMonsterTechStep(5);
        break;
      }
      const int cx = Values.memberX, cy = Values.memberY;
      CharacterRecord& r = CharacterTable[c];
      // Moves in tenths from the member's place to a point 32 pixels past the user's, and stores
      // the distance doubled. With the member at 100, the user at 200 and frame 5, the blend is
      // 150, the distance 50 + 16, and the offset 132.
      r.offsetX = static_cast<int16_t>(2 * ((Values.x * f + cx * (10 - f)) / 10 - cx + 32 * f / 10));
      r.offsetY = static_cast<int16_t>(2 * ((Values.y * f + cy * (10 - f)) / 10 - cy + 32 * f / 10));
      // Half size, 128, at frame 5 and 0 at frame 10. Frame 11 would give -25, hence the floor.
      const int scale = std::max(0, 256 - 256 * f / 10);
      SPR_SetSpriteAnimeScale(slot, scale, scale);
      SetMemberShadow(static_cast<int>(FieldParty[slot].rosterSlot), 0);
      if (f > 10) {
        SPR_SetSpriteAnimePos(slot, Values.x, Values.y, 0);
        SPR_SetSpriteAnimeDisp(slot, 0);
        ShowEffect(kTechEffectAnime, Values.x, Values.y, kMonsterTechAnimeSlot, UserDirection() + 16);
        SetMonsterTechStep(4);
      }
      break;
    }
    case 4:
      if (t.frame >= 11 && t.frame <= 29) PlaySe("093");
      // The member comes back before its hit is spawned, with the pull offsets cleared so that it
      // stands on its own cell again.
      if (t.frame == 30 && c >= 0) {
        CharacterRecord& r = CharacterTable[c];
        r.offsetX = r.offsetY = 0;
        SPR_SetSpriteAnimeDisp(slot, 1);
        SPR_DeleteSpriteAnime(slot);
        // The member's own body slot; the party display places it again.
        SPR_SetSpriteAnime(slot, 0, 0, 2 * slot, 0);
        SetMemberShadow(static_cast<int>(FieldParty[slot].rosterSlot), 1);
        SpawnHits(kHitCodeMember, c);
        PlaySe("095");
      }
      if (t.frame > 40) SetMonsterTechStep(5);
      NextEffectFrame();
      break;
    case 5:
      if (WaitMonsterTechAttack()) EndMonsterTechSequence();
      break;
    default: break;
  }
}

// Stretches up to two of the user's segments forward until the tip meets a member, a wall or its
// limit, then draws them back along the same line. The user's position is saved at the start, and
// the tip is worked out afresh from it on each tick.
void MonsterTechSeq11() {
  struct Arms {
    int segments[2];  // -1 none
    int reach;
  };
  // Static because the function is entered anew each tick; step 1 resets it for the next use.
  static Arms arms = {{-1, -1}, 0};
  MonsterTechStateRecord& t = State();
  const int d = UserDirection();
  // Both arms about the tip T, swinging sideways (added while reaching, taken off coming back).
  const auto place = [&](int n, int side) {
    const int tx = Values.x + kMoveX[d] * 16 * n, ty = Values.y + kMoveY[d] * 16 * n;
    // The index advances 32 a frame through 256 entries, so the swing repeats every eight frames.
    // The second arm reads half a table further on. Facing right, the swing shifts the arms up and
    // down.
    const int swing[2] = {SineTable[(32 * n) & 255] / 200, SineTable[(32 * n + 128) & 255] / 200};
    for (int k = 0; k < 2; ++k) {
      const int g = arms.segments[k];
      if (g < 0) continue;
      SPR_ChangeSpriteAnime2(kSegmentSpriteAnime + g, tx + side * kMoveY[d] * swing[k],
                             ty + side * kMoveX[d] * swing[k] - 32, 0, 32);
    }
  };
  // The segments are marked unused while this sequence places them and used again once they are
  // back. The search in step 1 depends on that mark.
  const auto follow = [&](uint32_t on) {
    for (int g : arms.segments)
      if (g >= 0) MonsterSegments[g].used = on;
  };
  switch (t.step) {
    case 1: {
      Values = {};
      arms = {{-1, -1}, 0};
      HoldMonsterTechUser();
      BeginHitSequence(1, User());
      SetMonsterTechStep(2);
      for (int g = 0, k = 0; g < kMonsterSegmentCount && k < 2; ++g)
        if (MonsterSegments[g].used && MonsterSegments[g].owner == User()) arms.segments[k++] = g;
      GetMonsterScreenPos(User(), &Values.x, &Values.y);
      PlaySe("102");
      break;
    }
    case 2: {
      const int n = t.frame;
      int cx = 0, cy = 0;
      ScreenToTile(Values.x + kMoveX[d] * 16 * n, Values.y + kMoveY[d] * 16 * n, &cx, &cy);
      // At 16 pixels a frame the limit is reached at frame 48, 768 pixels out. A member on the
      // same point is still struck, as the check below runs either way.
      if (GetMapWallAttr(cx, cy) || n > 47) {
        arms.reach = n;
        SetMonsterTechStep(3);
      }
      const int member = FindMemberAtCell(cx, cy);
      if (member > 0) {
        PlaySe("093");
        SetMonsterTechStep(3);
        SpawnHits(kHitCodeMember, static_cast<int>(FieldParty[member - 1].character));
        arms.reach = n;
      }
      follow(0);
      place(n, 1);
      break;
    }
    case 3:
      // Counts down before placing, so a reach of 10 takes ten ticks and ends with the arms at the
      // user. A tip stopped at frame 0 goes to -1 here, and the floor in the next line keeps it at
      // the start.
      --arms.reach;
      place(std::max(arms.reach, 0), -1);
      if (arms.reach < 1) {
        SetMonsterTechStep(4);
        follow(1);
      }
      NextEffectFrame();
      break;
    case 4:
      NextEffectFrame();
      if (WaitMonsterTechAttack()) EndMonsterTechSequence();
      break;
    default: break;
  }
}

}  // namespace kt

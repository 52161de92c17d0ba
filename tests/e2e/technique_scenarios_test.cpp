// Party techniques on dungeon 0's first floor, entered as the developer start enters it, one row
// a technique and actor: at the leader's turn the keys choose the technique from the technique
// menu (learned for the row), the player aims it at a square or a member with the keys and the pointer
// or cancels, and real ticks run until the technique has ended and the turn has passed on or
// come back. Then HP, SP, statuses and stance bits, the units, the minimap's flags, the scene
// state and the view are checked, and the choices' pictures compared with stored ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battle/hit_sequences.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/popups.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "engine/anime.h"
#include "engine/bmp.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "magic/cast_target.h"
#include "game/items.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "menus/cast_menus.h"
#include "menus/command_ring.h"
#include "menus/menu_window.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "techniques/melee_techs.h"
#include "techniques/party_tech.h"
#include "techniques/tech_target.h"
#include "tests/e2e/dungeon_ticks.h"
#include "tests/e2e/menu_keys.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/msa_writer.h"
#include "tests/support/picture.h"
#include "tests/support/table_writer.h"

namespace kt {
namespace {

namespace sc = platform::scan;

constexpr int kSlimeKind = 0, kBatKind = 1, kArcherKind = 2;  // the floor's kind slots
constexpr int kRandomTech = 87;
constexpr int kPotion = 20, kSword = 200;  // the sample monsters' stolen items
constexpr int kTickLimit = 3000;

// What the player does once the technique waits for a choice, one act after another.
enum class Act {
  Press,          // key a
  Point,          // the pointer to (a, b)
  PointMember,    // the pointer over character a
  PointMonster,   // the pointer over the placed monster
  Click,          // the left button where the pointer is
  RightClick,     // the right button where the pointer is
  CapturePrompt,  // the prompt line and the marker over character a, stored as name
  Capture,        // the view, stored as name
};
struct Step {
  Act act;
  int a = 0, b = 0;
  const char* name = nullptr;
};

struct TechRun;

// A picture of the view while the technique runs, on the tick its phase and phase frame are
// these (the support routines run in phase 0).
struct TechShot {
  const char* name = nullptr;
  int phase = 0, frame = 0;
};

struct TechRow {
  const char* name;
  std::vector<int> company;  // the walking characters, the actor first
  int tech;
  std::vector<Step> steps;
  int answer;  // 1 done, 2 cancelled
  void (*prepare)(TechRun&) = nullptr;  // before the start: HP, statuses, the slime
  void (*check)(const TechRun&) = nullptr;  // after the end
  int retypeKind = 0, retypeSubKind = 0;  // the kind this game's Tech.dat gives, 0 as sampled
  int monsterSlot = 0, monsterSteps = 2;  // the monster placed: the floor's kind slot, its distance
  TechShot shot = {};
};

struct TechRun {
  const TechRow& row;
  std::string folder;
  KeyHold keys;
  int ticks = 0;
  bool placed = false, started = false, ended = false, settled = false, failed = false;
  size_t step = 0;
  int slime = -1;
  int slimeDirection = -1;  // from the leader to the placed monster
  int actor = -1;
  int spBefore = 0, spAtStart = 0, spAfter = 0, cost = 0;
  int firstState = -1, lastState = -1, answerScene = -1;
  int actingBefore = -2, actingAfter = -2;
  int scrollBefore[2] = {}, scrollAfter[2] = {}, centreBefore[2] = {}, centreAfter[2] = {};
  int monstersBefore = 0, monstersAfter = 0;
  bool slimeActive = false, anyAllied = false;  // as the turn has settled
  bool slimeHurt = false;
  int slimeHpBefore = -1, slimeHpAfter = -1;
  int damageShown = -1;  // the weapon attack's numbers on the placed monster, -1 none
  bool evaded = false, critical = false;  // the weapon attack missed the placed monster, doubled its blow
  bool slid = false;  // the view moved while the area choice ran
  bool shotTaken = false;
  int targets = -1, firstTarget = -1;  // as the technique began to run
  int roll = -2;  // the melee roll on the first target as its phase 0 left it, -2 not seen
  bool missShown = false;  // a miss rose as a number
  int expBefore = 0, goldBefore = 0;
  std::vector<int> monsterStatus;  // the placed monster's statuses 0-255 as the technique ended
  std::vector<int> hpBefore;  // by character
  std::vector<std::pair<std::string, test::RgbPicture>> crops;
  test::MenuSteps menu;  // the keys that choose the technique
  size_t menuStep = 0;

  explicit TechRun(const TechRow& r) : row(r) {}

  static int Hp(int c) { return CharacterTable[c].stats.hp; }
  static int Status(int c, int id) { return GetStatus(kWhoCharacter, c, id); }
  static int Stance(int c) { return GetStatus(kWhoCharacter, c, kStatusStance); }

  void Centre(int* out) const {
    const int slot = ActingMember < 0 ? 0 : ActingMember;
    const CharacterRecord& c = CharacterTable[FieldParty[slot].character];
    TileToScreen(c.x, c.y, &out[0], &out[1]);
  }

  // The floor's monsters taken away, the row's monster (the slime unless told) two steps from
  // the leader, or as many as the row says.
  bool Place() {
    ClearFloorMonsters();
    const CharacterRecord& l = CharacterTable[FieldParty[0].character];
    const int far = 4 * row.monsterSteps;
    for (int d : {6, 2, 0, 4}) {
      if (!FreeCell(l.x + far * kDirDx[d], l.y + far * kDirDy[d]) || !FreeCell(l.x + 4 * kDirDx[d], l.y + 4 * kDirDy[d]))
        continue;
      slime = RegisterMonsterAt(row.monsterSlot, 1, l.x + far * kDirDx[d], l.y + far * kDirDy[d], (d + 4) & 7);
      slimeDirection = d;
      break;
    }
    return slime >= 0;
  }

  // The row's conditions, the state before, and the keys that choose the technique from the
  // technique menu (learned for the row), the pointer away from the rings and the list.
  void Start() {
    actor = static_cast<int>(FieldParty[0].character);
    if (row.prepare) row.prepare(*this);
    actingBefore = ActingMember;
    spBefore = CharacterTable[actor].stats.sp;
    scrollBefore[0] = DungeonView.scrollX;
    scrollBefore[1] = DungeonView.scrollY;
    Centre(centreBefore);
    monstersBefore = GetMonsterCount();
    expBefore = CharacterTable[actor].stats.exp;
    goldBefore = static_cast<int>(GetMoney());
    hpBefore.clear();
    for (const CharacterRecord& c : CharacterTable) hpBefore.push_back(c.stats.hp);
    if (slime >= 0) slimeHpBefore = Monsters[slime].stats.hp;
    TechLearnTable[actor][row.tech].flags |= kLearnable | kLearned;
    auto& in = platform::headless::Input();
    in.mouseX = 630;
    in.mouseY = 470;
    test::AddTechniqueFromList(menu, row.tech);
  }

  // The menu's keys a tick at a time until the technique runs; its first state then.
  void Choose() {
    if (IsTechRunning() == kTechIdle) {
      if (menuStep < menu.size() && menu[menuStep]()) ++menuStep;
      return;
    }
    test::ReleaseMenuKeys();
    started = true;
    firstState = IsTechRunning();
    spAtStart = CharacterTable[actor].stats.sp;
    cost = PartyTechState.tech ? PartyTechState.tech->spCost : -1;
  }

  void Click(int x, int y, bool right) { keys.Click(x, y, right); }

  void Grab(const std::string& name, int x, int y, int w, int h) {
    test::RgbPicture frame;
    const std::string path = folder + "/" + name + ".png";
    if (!platform::headless::SaveFramePng(path) || !test::ReadPng(path, &frame)) {
      failed = true;
      return;
    }
    crops.push_back({name, CropOf(frame, x, y, w, h)});
  }

  bool Act() {
    if (step >= row.steps.size()) return false;
    const Step& s = row.steps[step++];
    auto& in = platform::headless::Input();
    switch (s.act) {
      case Act::Press: keys.Press({static_cast<uint8_t>(s.a)}); break;
      case Act::Point:
        in.mouseX = s.a;
        in.mouseY = s.b;
        break;
      case Act::PointMember: {
        const CharacterRecord& c = CharacterTable[s.a];
        TilePoint(c.x, c.y, &in.mouseX, &in.mouseY);
        break;
      }
      case Act::PointMonster:
        if (slime >= 0) TilePoint(Monsters[slime].x, Monsters[slime].y, &in.mouseX, &in.mouseY);
        break;
      case Act::Click: Click(in.mouseX, in.mouseY, false); break;
      case Act::RightClick: Click(in.mouseX, in.mouseY, true); break;
      case Act::CapturePrompt: {
        int x = 0, y = 0;
        GetCharScreenPos(s.a, &x, &y);
        Grab(std::string(s.name) + "_marker", x - 20, y - 84, 32, 32);
        Grab(s.name, 0, 432, 640, 48);
        break;
      }
      case Act::Capture: Grab(s.name, 32, 16, 576, 448); break;
    }
    return true;
  }

  void Tick() {
    switch (OpenScenarioTick(&ticks, kTickLimit, &failed, &placed, [this] { return Place(); })) {
      case TickOpening::Waiting: return;
      case TickOpening::Placed:
        Start();
        return;
      case TickOpening::Running: break;
    }
    if (!started) {
      Choose();
      return;
    }
    const int state = IsTechRunning();
    if (!ended) {
      if (state == kTechIdle) {
        ended = true;
        spAfter = CharacterTable[actor].stats.sp;
        answerScene = GetSceneState();
        monstersAfter = GetMonsterCount();
        for (int id = 0; id < 256; ++id) monsterStatus.push_back(slime >= 0 ? GetStatus(kWhoMonster, slime, id) : 0);
        return;
      }
      lastState = state;
      if (state == kTechRunning && targets < 0) {
        targets = PartyTechState.targetCount;
        if (targets > 0 && PartyTechState.targetKind[0] == kTechTargetMonster) firstTarget = PartyTechState.targetIndex[0];
      }
      if (state == kTechRunning && roll == -2 && (PartyTechState.phase == 4 || PartyTechState.phase == 1))
        roll = MeleeTechState.result[0];
      for (const NumberPopupRecord& p : NumberPopup)
        if (p.active && p.value == -1) missShown = true;
      if (WeaponAttack.active && slime >= 0 && slime < 32) {
        damageShown = std::max(damageShown, static_cast<int>(UnitDamageShown[slime]));
        critical = critical || CriticalFlag != 0;
        for (const HitSequenceRecord& q : HitSequence)
          if ((q.flags & 1) && q.target == slime && q.evaded) evaded = true;
      }
      if (row.shot.name && !shotTaken && state == kTechRunning && PartyTechState.phase == row.shot.phase &&
          PartyTechState.phaseFrame == row.shot.frame) {
        shotTaken = true;
        Grab(row.shot.name, 32, 16, 576, 448);
      }
      if (state == kTechChooseArea && (DungeonView.scrollX != scrollBefore[0] || DungeonView.scrollY != scrollBefore[1]))
        slid = true;
      if (keys.Busy()) return;
      // Acts wait for the slide to end.
      if ((state == kTechChooseArea || state == kTechChooseAreaSpecial) && PartyTechState.step == 2) return;
      Act();
      return;
    }
    keys.Busy();
    if (!settled && GetSceneState() == 0 && !IsCameraScrolling() && AwaitingCommand()) {
      settled = true;
      actingAfter = ActingMember;
      slimeActive = slime >= 0 && Monsters[slime].active;
      if (slimeActive) slimeHurt = Monsters[slime].stats.hp < Monsters[slime].stats.maxHp;
      if (slimeActive) slimeHpAfter = Monsters[slime].stats.hp;
      for (const MonsterRecord& m : Monsters) anyAllied = anyAllied || (m.active && m.allied);
      scrollAfter[0] = DungeonView.scrollX;
      scrollAfter[1] = DungeonView.scrollY;
      Centre(centreAfter);
      platform::headless::PushClose();
    }
  }
};

Step Press(int key) { return {Act::Press, key}; }
Step Point(int x, int y) { return {Act::Point, x, y}; }
Step PointAt(int character) { return {Act::PointMember, character}; }
Step PointAtMonster() { return {Act::PointMonster}; }
Step Click() { return {Act::Click}; }
Step RightClick() { return {Act::RightClick}; }
Step PromptShot(int character, const char* name) { return {Act::CapturePrompt, character, 0, name}; }
Step Shot(const char* name) { return {Act::Capture, 0, 0, name}; }

// The company below: characters 1 (a spear), 3 and 2 (a bow), character 1 leading.
const std::vector<int> kCompany = {1, 3, 2};
constexpr int kActor = 1, kSecond = 3, kThird = 2;

void Hurt(TechRun&) {
  for (int c : kCompany) CharacterTable[c].stats.hp = 1;
}
// Conditions that keep the walking order: every one on the second and third members, all but
// memory loss (which forbids techniques) on the actor.
void Poisoned(TechRun&) {
  for (int c : {kSecond, kThird})
    for (int s : {200, 203, 204, 205}) SetStatus(kWhoCharacter, c, s, 1, 0);
  for (int s : {200, 203, 204}) SetStatus(kWhoCharacter, kActor, s, 1, 0);
}
void HurtAndPoisoned(TechRun& r) {
  Hurt(r);
  Poisoned(r);
}
void NearlyWhole(TechRun&) { CharacterTable[kSecond].stats.hp = static_cast<int16_t>(GetMaxHP(kSecond) - 1); }

void ExpectConditionsCleared(int c) {
  for (int s = 200; s <= 207; ++s) EXPECT_EQ(TechRun::Status(c, s), 0) << "character " << c << " status " << s;
}
void ExpectHealedBy(const TechRun& r, int c, int percent) {
  const int max = GetMaxHP(c), before = r.hpBefore[c];
  EXPECT_GE(TechRun::Hp(c), std::min(max, before + max * (percent - 1) / 100)) << c;
  EXPECT_LE(TechRun::Hp(c), std::min(max, before + max * (percent + 2) / 100)) << c;
}
void ExpectUnhurt(const TechRun& r, int c) { EXPECT_EQ(TechRun::Hp(c), r.hpBefore[c]) << c; }

// A stance bit of the actor once its one-action status has been taken off.
template <int Bit>
void StanceBit(const TechRun& r) {
  EXPECT_EQ(TechRun::Stance(r.actor) & (1 << Bit), 1 << Bit);
}
template <int Id>
void ActorStatus(const TechRun& r) {
  EXPECT_NE(TechRun::Status(r.actor, Id), 0);
  EXPECT_EQ(TechRun::Status(kSecond, Id), 0);
}
template <int Id>
void CharacterZero(const TechRun& r) {
  EXPECT_NE(TechRun::Status(0, Id), 0);
  EXPECT_EQ(TechRun::Status(r.actor, Id), 0);
}
template <int Id>
void PartyRaised(const TechRun&) {
  for (int c : kCompany) EXPECT_NE(TechRun::Status(c, Id), 0) << c;
}
template <int Percent>
void SecondHealed(const TechRun& r) {
  ExpectHealedBy(r, kSecond, Percent);
  ExpectUnhurt(r, kActor);
  ExpectUnhurt(r, kThird);
}
template <int Percent>
void ActorHealed(const TechRun& r) {
  ExpectHealedBy(r, kActor, Percent);
  ExpectUnhurt(r, kSecond);
}
template <int Percent>
void PartyHealed(const TechRun& r) {
  for (int c : kCompany) ExpectHealedBy(r, c, Percent);
}
template <int Id>
void SecondCured(const TechRun&) {
  EXPECT_EQ(TechRun::Status(kSecond, Id), 0);
  EXPECT_NE(TechRun::Status(kThird, Id), 0);
}
void SecondCuredOfAll(const TechRun&) {
  ExpectConditionsCleared(kSecond);
  EXPECT_NE(TechRun::Status(kActor, 200), 0);
}
void ActorCuredOfAll(const TechRun&) {
  ExpectConditionsCleared(kActor);
  EXPECT_NE(TechRun::Status(kSecond, 200), 0);
}
void HealedAndCured(const TechRun& r) {
  SecondHealed<100>(r);
  ExpectConditionsCleared(kSecond);
  EXPECT_NE(TechRun::Status(kActor, 200), 0);
}
void NoSlime(TechRun& r) {
  RemoveMonster(r.slime);
  r.slime = -1;
}
void Capped(const TechRun&) { EXPECT_EQ(TechRun::Hp(kSecond), GetMaxHP(kSecond)); }
void GuardsTheSecond(const TechRun& r) {
  StanceBit<4>(r);
  EXPECT_EQ(TechRun::Status(r.actor, 9), 0);
}
void Chests(const TechRun&) { EXPECT_EQ(DungeonView.allChests, 1); }
void AllMonsters(const TechRun&) { EXPECT_EQ(DungeonView.allMonsters, 1); }
void WholeFloor(const TechRun&) { EXPECT_EQ(DungeonView.revealAll, 1); }
void NobodyAllied(const TechRun& r) {
  EXPECT_FALSE(r.anyAllied);
  EXPECT_EQ(r.monstersAfter, r.monstersBefore);
}
void SlimeUntouched(const TechRun& r) {
  EXPECT_TRUE(r.slimeActive);
  EXPECT_EQ(r.monstersAfter, r.monstersBefore);
}
void Nothing(const TechRun& r) {
  for (int c : kCompany) {
    ExpectUnhurt(r, c);
    EXPECT_EQ(TechRun::Stance(c), 0) << c;
  }
}

// 41's ally beside the actor: one monster more, allied.
void Summoned(const TechRun& r) {
  EXPECT_TRUE(r.anyAllied);
  EXPECT_EQ(r.monstersAfter, r.monstersBefore + 1);
}
// The area and grid attacks reach the slime two steps away; it may fall.
void SlimeReached(const TechRun& r) {
  EXPECT_TRUE(!r.slimeActive || r.slimeHurt);
}
void HealingRain(const TechRun& r) {
  for (int c : kCompany) ExpectHealedBy(r, c, 30);
}

// The technique went to the placed monster alone.
void Targeted(const TechRun& r) {
  EXPECT_EQ(r.targets, 1);
  EXPECT_EQ(r.firstTarget, r.slime);
}
void TargetedAndReached(const TechRun& r) {
  Targeted(r);
  SlimeReached(r);
}
// A status the technique gives, on the placed monster as it ends, after its roll: Lands 1 always (a draw
// at or below the technique's threshold aside, 1 in 100 for 36), 0 never (the race forbids it).
template <int Id, int Lands>
void MonsterStatus(const TechRun& r) {
  Targeted(r);
  ASSERT_EQ(r.monsterStatus.size(), 256u);
  EXPECT_EQ(r.monsterStatus[Id] != 0, Lands == 1) << "status " << Id;
}
// 38 on a race it cannot fell: a miss, the monster stays, nothing is won.
void NotFelled(const TechRun& r) {
  Targeted(r);
  EXPECT_TRUE(r.slimeActive);
  EXPECT_FALSE(r.slimeHurt);
  EXPECT_EQ(r.monstersAfter, r.monstersBefore);
  EXPECT_EQ(static_cast<int>(GetMoney()), r.goldBefore);
  EXPECT_EQ(CharacterTable[r.actor].stats.exp, r.expBefore);
}
// 38 on the archer (race 3): felled, faded and removed, its gold won once; or a miss.
void ArcherFelledOrMissed(const TechRun& r) {
  Targeted(r);
  if (r.slimeActive) {
    EXPECT_FALSE(r.slimeHurt);
    EXPECT_EQ(static_cast<int>(GetMoney()), r.goldBefore);
    return;
  }
  EXPECT_EQ(r.monstersAfter, r.monstersBefore - 1);
  EXPECT_FALSE(Monsters[r.slime].active);
  // The level-1 archer's gold, once.
  const int gold = static_cast<int>(KindMonsterData[kArcherKind].stats.gold);
  EXPECT_GT(gold, 0);
  EXPECT_EQ(static_cast<int>(GetMoney()), r.goldBefore + gold);
  EXPECT_GT(CharacterTable[r.actor].stats.exp, r.expBefore);
}
void TheftAtTheBat(const TechRun& r) {
  Targeted(r);
  EXPECT_TRUE(r.slimeActive);
  // The bat's first item, or its second on a second win; the actor back on its own cell.
  EXPECT_EQ(CountItem(0, kPotion) + CountItem(0, kSword), 1);
  const CharacterRecord& a = CharacterTable[r.actor];
  EXPECT_EQ(FindMemberAtCell(a.x, a.y) != 0, true);
}
// The draws seeded anew: seed 1 lets the theft win, seed 13 lets 38 fell the archer.
template <unsigned Seed>
void Seeded(TechRun&) {
  platform::SeedRandom(Seed);
}
// Status 202 on the second member, which 15 takes off again: the turn passes on to it.
void SecondAsleep(TechRun&) { SetStatus(kWhoCharacter, kSecond, 202, 1, 0); }
void SecondAwake(const TechRun&) {
  EXPECT_EQ(TechRun::Status(kSecond, 202), 0);
  EXPECT_EQ(TechRun::Status(kActor, 202), 0);
}
// Character 0 under status 30: the theft's threshold is 40.
template <unsigned Seed>
void WithStatusThirty(TechRun& r) {
  Seeded<Seed>(r);
  SetStatus(kWhoCharacter, 0, 30, 1, 0);
}

// The melee status techniques: the status of the technique on the placed monster exactly when
// its roll landed (any of the six for 79); the dimmed ones show a miss otherwise.
void MeleeStatus(const TechRun& r) {
  Targeted(r);
  ASSERT_EQ(r.monsterStatus.size(), 256u);
  ASSERT_TRUE(r.roll == 0 || r.roll == 1) << "roll " << r.roll;
  static constexpr int kNap[6] = {202, 203, 201, 207, 204, 205};
  const int t = r.row.tech;
  std::vector<int> ids;
  if (t == 33) ids = {16};
  if (t == 34) ids = {201};
  if (t >= 35 && t <= 37) ids = {t - 33};
  if (t == 39) ids = {203};
  if (t >= 72 && t <= 77) ids = {kNap[t - 72]};
  if (t == 79) ids = {201, 202, 203, 204, 205, 207};
  ASSERT_FALSE(ids.empty()) << "technique " << t << " gives no status";
  bool given = false;
  for (int id : ids) given = given || r.monsterStatus[id] != 0;
  EXPECT_EQ(given, r.roll == 1) << "roll " << r.roll;
  if (t >= 72 && r.roll == 0) {
    EXPECT_TRUE(r.missShown);
  }
}
// The felling techniques (38, 78): the monster felled and removed exactly when the roll landed,
// else it stays unhurt.
void Felling(const TechRun& r) {
  Targeted(r);
  ASSERT_TRUE(r.roll == 0 || r.roll == 1) << "roll " << r.roll;
  if (r.roll == 1) {
    EXPECT_FALSE(r.slimeActive);
    EXPECT_EQ(r.monstersAfter, r.monstersBefore - 1);
  } else {
    EXPECT_TRUE(r.slimeActive);
    EXPECT_FALSE(r.slimeHurt);
    EXPECT_TRUE(r.missShown);
  }
}
// The actor turned to the placed monster, for the attacks along the facing.
void FacingTheMonster(TechRun& r) {
  if (r.slimeDirection >= 0) CharacterTable[r.actor].direction = static_cast<int16_t>(r.slimeDirection);
}
// Timed statuses on the members and the monster beside the conditions, which 23 keeps.
void TimedStatuses(TechRun& r) {
  Poisoned(r);
  for (int c : kCompany) SetStatus(kWhoCharacter, c, 2, 0, 10);
  if (r.slime >= 0) SetStatus(kWhoMonster, r.slime, 16, 1, 10);
}
template <unsigned Seed>
void FacingSeeded(TechRun& r) {
  Seeded<Seed>(r);
  FacingTheMonster(r);
}
// The weapon-style techniques: one weapon attack along the facing on the monster there. A blow
// takes from its HP exactly the numbers that rose, or fells it; a miss leaves it whole. 47 either
// doubles its blow or misses; 53 and 54 may add their status, and nothing else gives one.
void WeaponStyle(const TechRun& r) {
  ASSERT_GE(r.slime, 0);
  ASSERT_EQ(r.monsterStatus.size(), 256u);
  const int t = r.row.tech;
  if (r.evaded) {
    EXPECT_TRUE(r.slimeActive);
    EXPECT_EQ(r.slimeHpAfter, r.slimeHpBefore);
  } else {
    ASSERT_GT(r.damageShown, 0) << "no number rose";
    if (r.slimeActive) {
      EXPECT_EQ(r.slimeHpBefore - r.slimeHpAfter, r.damageShown);
    } else {
      EXPECT_EQ(r.monstersAfter, r.monstersBefore - 1);
      EXPECT_GE(r.damageShown, r.slimeHpBefore);
    }
  }
  if (t == 47) {
    EXPECT_NE(r.critical, r.evaded) << "47 doubles or misses";
  }
  const int own = t == 53 ? 206 : t == 54 ? 201 : -1;
  for (int id = 0; id < 256; ++id) {
    if (id == own && !r.evaded) continue;
    EXPECT_EQ(r.monsterStatus[id], 0) << "status " << id;
  }
}
// 47 with a draw that doubles its blow (Hit) or misses.
template <bool Hit>
void WeaponRoll(const TechRun& r) {
  WeaponStyle(r);
  EXPECT_EQ(r.critical, Hit);
  EXPECT_EQ(r.evaded, !Hit);
}
// 53 and 54 with a draw that lands their status.
void WeaponStatus(const TechRun& r) {
  WeaponStyle(r);
  EXPECT_FALSE(r.evaded);
  EXPECT_NE(r.monsterStatus[r.row.tech == 53 ? 206 : 201], 0);
}
// The ring's beams reached the monster on the facing, which lost HP or fell.
void WeaponStruck(const TechRun& r) {
  EXPECT_TRUE(r.slimeHurt || (!r.slimeActive && r.monstersAfter == r.monstersBefore - 1))
      << "the monster neither lost HP nor fell";
}
// The grid techniques: 23 clears the timed statuses of the members and of the monster and keeps
// the conditions; 67 and 68 give the monster their status or show a miss.
void GridEffect(const TechRun& r) {
  ASSERT_EQ(r.monsterStatus.size(), 256u);
  if (r.row.tech == 23) {
    for (int c : kCompany) {
      EXPECT_EQ(TechRun::Status(c, 2), 0) << c;
      EXPECT_NE(TechRun::Status(c, 200), 0) << c;
    }
    EXPECT_EQ(r.monsterStatus[16], 0);
    return;
  }
  const int id = r.row.tech == 67 ? 203 : 202;
  EXPECT_TRUE(r.monsterStatus[id] != 0 || r.missShown) << "neither status " << id << " nor a miss";
}

const TechRow kRows[] = {
    // Kind 1, on the actor.
    {"t00_actor", kCompany, 0, {}, 1, nullptr, StanceBit<0>},
    {"t01_actor", kCompany, 1, {}, 1, nullptr, StanceBit<1>},
    {"t02_actor", kCompany, 2, {}, 1, nullptr, ActorStatus<2>},
    {"t03_actor", kCompany, 3, {}, 1, nullptr, ActorStatus<3>},
    {"t04_actor", kCompany, 4, {}, 1, nullptr, ActorStatus<4>},
    {"t05_actor", kCompany, 5, {}, 1, nullptr, ActorStatus<5>},
    {"t06_actor", kCompany, 6, {}, 1, nullptr, ActorStatus<6>},
    {"t07_actor", kCompany, 7, {}, 1, nullptr, StanceBit<2>},
    {"t08_actor", kCompany, 8, {}, 1, nullptr, StanceBit<3>},
    {"t11_actor", kCompany, 11, {}, 1, nullptr, ActorStatus<11>},
    {"t19_actor_cured", kCompany, 19, {}, 1, Poisoned, ActorCuredOfAll},
    {"t24_actor", kCompany, 24, {}, 1, nullptr, ActorStatus<13>},
    {"t25_actor", kCompany, 25, {}, 1, nullptr, ActorStatus<14>},
    {"t26_actor", kCompany, 26, {}, 1, nullptr, ActorStatus<15>},
    {"t29_nothing", kCompany, 29, {}, 1, nullptr, Nothing},
    // Kind 3, on the member chosen with the mouse.
    {"t09_guard_mouse", kCompany, 9, {PointAt(kSecond), PromptShot(kSecond, "tech_prompt9"), Click()}, 1, nullptr,
     GuardsTheSecond},
    {"t12_heal20", kCompany, 12, {PointAt(kSecond), Click()}, 1, Hurt, SecondHealed<20>},
    {"t13_heal40", kCompany, 13, {PointAt(kSecond), Click()}, 1, Hurt, SecondHealed<40>},
    {"t14_heal50", kCompany, 14, {PointAt(kSecond), Click()}, 1, Hurt, SecondHealed<50>},
    {"t16_cure203", kCompany, 16, {PointAt(kSecond), Click()}, 1, Poisoned, SecondCured<203>},
    {"t17_cure204", kCompany, 17, {PointAt(kSecond), Click()}, 1, Poisoned, SecondCured<204>},
    {"t18_cure205", kCompany, 18, {PointAt(kSecond), Click()}, 1, Poisoned, SecondCured<205>},
    {"t20_cure_all", kCompany, 20, {PointAt(kSecond), Click()}, 1, Poisoned, SecondCuredOfAll},
    {"t62_heal_cure",
     kCompany,
     62,
     {PointAt(kSecond), PromptShot(kSecond, "tech_prompt62"), Click()},
     1,
     HurtAndPoisoned,
     HealedAndCured},
    {"t62_capped", kCompany, 62, {PointAt(kSecond), Click()}, 1, NearlyWhole, Capped},
    // The member choice with the pad: right steps to the second member, button 1 confirms.
    {"t09_guard_pad", kCompany, 9, {Point(620, 40), Press(sc::Right), Press(sc::Right), Press(sc::Z)}, 1, nullptr,
     GuardsTheSecond},
    {"t09_cancelled_pad", kCompany, 9, {Point(620, 40), Press(sc::Right), Press(sc::X)}, 2, nullptr, Nothing},
    {"t15_cancelled_mouse", kCompany, 15, {PointAt(kSecond), PromptShot(kSecond, "tech_prompt15"), RightClick()}, 2,
     nullptr, Nothing},
    // Kind 4, on the whole party.
    {"t10_actor_guards_all", kCompany, 10, {}, 1, nullptr, StanceBit<4>},
    {"t28_on_character0", kCompany, 28, {}, 1, nullptr, CharacterZero<30>},
    {"t61_party_heal", kCompany, 61, {}, 1, Hurt, PartyHealed<50>},
    {"t64_party_attack", kCompany, 64, {}, 1, nullptr, PartyRaised<2>},
    {"t65_party_defence", kCompany, 65, {}, 1, nullptr, PartyRaised<3>},
    {"t66_party_magic", kCompany, 66, {}, 1, nullptr, PartyRaised<4>},
    {"t88_on_character0", kCompany, 88, {}, 1, nullptr, CharacterZero<31>},
    // Kind 6 and kind 7.
    {"t89_on_character0", kCompany, 89, {}, 1, nullptr, CharacterZero<32>},
    {"t30_chests", kCompany, 30, {}, 1, nullptr, Chests},
    {"t31_monsters", kCompany, 31, {}, 1, nullptr, AllMonsters},
    {"t32_floor", kCompany, 32, {}, 1, nullptr, WholeFloor},
    // The actor's dark script, the summon, the healing rain.
    {"t70_dark", kCompany, 70, {}, 1, nullptr, ActorStatus<19>},
    {"t41_summon", kCompany, 41, {}, 1, nullptr, Summoned},
    {"t86_rain", kCompany, 86, {}, 1, Hurt, HealingRain},
    // Area attacks around the actor and the grid: no choice, the slime in reach.
    {"t63_rain", kCompany, 63, {}, 1, nullptr, SlimeReached},
    {"t80_whirl", kCompany, 80, {}, 1, nullptr, SlimeReached},
    {"t81_rain_impacts", kCompany, 81, {}, 1, nullptr, SlimeReached},
    {"t82_rain", kCompany, 82, {}, 1, nullptr, SlimeReached},
    {"t83_whirl", kCompany, 83, {}, 1, nullptr, SlimeReached},
    {"t84_impacts", kCompany, 84, {}, 1, nullptr, SlimeReached},
    {"t85_impacts", kCompany, 85, {}, 1, nullptr, SlimeReached},
    {"t63_no_monster", kCompany, 63, {}, 1, NoSlime, nullptr},
    {"t23_sparks", kCompany, 23, {}, 1, TimedStatuses, GridEffect},
    {"t67_projectiles", kCompany, 67, {}, 1, nullptr, GridEffect},
    {"t68_projectiles", kCompany, 68, {}, 1, nullptr, GridEffect},
    {"t67_no_monster", kCompany, 67, {}, 1, NoSlime, nullptr},
    // Melee techniques aimed at the slime's step.
    {"t33_status", kCompany, 33, {Press(sc::Down), Press(sc::Down), Press(sc::Z), Press(sc::Z)}, 1, nullptr,
     MeleeStatus},
    {"t38_death", kCompany, 38, {Press(sc::Down), Press(sc::Down), Press(sc::Z), Press(sc::Z)}, 1, nullptr, Felling},
    {"t74_dimmed", kCompany, 74, {Press(sc::Down), Press(sc::Down), Press(sc::Z), Press(sc::Z)}, 1, nullptr,
     MeleeStatus},
    // Weapon-style techniques: the weapon attack along the facing.
    {"t47_weapon", kCompany, 47, {}, 1, FacingSeeded<4>, WeaponRoll<true>, 0, 0, kSlimeKind, 2},
    {"t47_weapon_missed", kCompany, 47, {}, 1, FacingSeeded<1>, WeaponRoll<false>, 0, 0, kSlimeKind, 2},
    {"t42_weapon_reach", kCompany, 42, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 1},
    {"t69_ring", kCompany, 69, {}, 1, FacingTheMonster, WeaponStruck},
    // Technique 40 as an attack around the actor with nobody near: nobody is allied.
    {"t40_no_target", kCompany, 40, {}, 1, NoSlime, NobodyAllied, 2, 4},
    // The area attack: the keys take the cursor down to the slime's step, the view slides there and
    // shows the area marks, button 1 confirms; or the right button cancels there.
    {"t72_area", kCompany, 72, {Press(sc::Down), Press(sc::Down), Press(sc::Z), Shot("tech_area_marks"), Press(sc::Z)},
     1, nullptr, SlimeUntouched},
    {"t72_area_cancelled", kCompany, 72, {Press(sc::Down), Press(sc::Down), Press(sc::Z), RightClick()}, 2, nullptr,
     SlimeUntouched},
    {"t72_aim_cancelled", kCompany, 72, {Shot("tech_range_marks"), RightClick()}, 2, nullptr, SlimeUntouched},
};

// The pointer on the placed monster's step, and a click for the aim and one for the area.
const std::vector<Step> kAimAtMonster = {PointAtMonster(), Click(), Click()};

// The rows of the support, melee, weapon-style and area routines, with the pictures they take.
const TechRow kWorkRows[] = {
    {"t70_dark_picture", kCompany, 70, {}, 1, nullptr, ActorStatus<19>, 0, 0, 0, 2, {"tech_70_dark", 0, 12}},
    {"t86_rain_numbers", kCompany, 86, {}, 1, Hurt, HealingRain, 0, 0, 0, 2, {"tech_86_rain", 0, 78}},
    {"t41_fade_in", kCompany, 41, {}, 1, nullptr, Summoned, 0, 0, 0, 2, {"tech_41_fade", 0, 18}},
    {"t89_dimmed", kCompany, 89, {}, 1, nullptr, CharacterZero<32>, 0, 0, 0, 2, {"tech_89_dimmed", 0, 14}},
    // Style 4 without a case of its own: the hits of the actor's strike frame, a step away.
    {"t15_cure202", kCompany, 15, {PointAt(kSecond), Click()}, 1, SecondAsleep, SecondAwake},
    {"t40_ally", kCompany, 40, kAimAtMonster, 1, nullptr, Targeted},
    {"t21_strike", kCompany, 21, kAimAtMonster, 1, nullptr, TargetedAndReached, 0, 0, kSlimeKind, 1},
    {"t22_strike", kCompany, 22, kAimAtMonster, 1, nullptr, TargetedAndReached, 0, 0, kSlimeKind, 1},
    {"t27_theft_bat", kCompany, 27, kAimAtMonster, 1, WithStatusThirty<1>, TheftAtTheBat, 0, 0, kBatKind, 1,
     {"tech_27_theft", 6, 31}},
    {"t33_never_race1", kCompany, 33, kAimAtMonster, 1, nullptr, MonsterStatus<16, 0>},
    {"t34_never_race1", kCompany, 34, kAimAtMonster, 1, nullptr, MonsterStatus<201, 0>},
    {"t35_status", kCompany, 35, kAimAtMonster, 1, nullptr, MeleeStatus},
    {"t36_status", kCompany, 36, kAimAtMonster, 1, nullptr, MonsterStatus<3, 1>},
    {"t37_status", kCompany, 37, kAimAtMonster, 1, nullptr, MeleeStatus},
    {"t38_archer", kCompany, 38, kAimAtMonster, 1, Seeded<13>, ArcherFelledOrMissed, 0, 0, kArcherKind, 2,
     {"tech_38_fade", 1, 34}},
    {"t38_slime", kCompany, 38, kAimAtMonster, 1, nullptr, NotFelled},
    {"t39_bat", kCompany, 39, kAimAtMonster, 1, nullptr, MeleeStatus, 0, 0, kBatKind},
    {"t39_slime", kCompany, 39, kAimAtMonster, 1, nullptr, MonsterStatus<203, 0>},
    {"t73_area", kCompany, 73, kAimAtMonster, 1, nullptr, MeleeStatus},
    {"t75_area", kCompany, 75, kAimAtMonster, 1, nullptr, MeleeStatus},
    {"t76_area", kCompany, 76, kAimAtMonster, 1, nullptr, MeleeStatus},
    {"t77_area", kCompany, 77, kAimAtMonster, 1, nullptr, MeleeStatus},
    {"t78_area_death", kCompany, 78, kAimAtMonster, 1, nullptr, Felling},
    {"t79_area", kCompany, 79, kAimAtMonster, 1, nullptr, MeleeStatus},
    {"t43_weapon", kCompany, 43, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 2},
    {"t44_weapon", kCompany, 44, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 1},
    {"t45_weapon", kCompany, 45, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 2},
    {"t46_weapon", kCompany, 46, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 1},
    {"t48_weapon", kCompany, 48, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 1},
    {"t49_weapon_kind7", kCompany, 49, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 2},
    {"t50_weapon", kCompany, 50, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 1},
    {"t51_weapon", kCompany, 51, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 2},
    {"t52_weapon", kCompany, 52, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 1},
    {"t53_weapon", kCompany, 53, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 2},
    {"t53_weapon_status", kCompany, 53, {}, 1, FacingSeeded<2>, WeaponStatus, 0, 0, kSlimeKind, 2},
    {"t54_weapon", kCompany, 54, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 1},
    {"t54_weapon_status", kCompany, 54, {}, 1, FacingSeeded<2>, WeaponStatus, 0, 0, kSlimeKind, 1},
    {"t55_weapon_kind7", kCompany, 55, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 2},
    {"t56_weapon", kCompany, 56, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 1},
    {"t57_weapon", kCompany, 57, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 2},
    {"t58_weapon", kCompany, 58, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 1},
    {"t59_weapon", kCompany, 59, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 2},
    {"t60_weapon", kCompany, 60, {}, 1, FacingTheMonster, WeaponStyle, 0, 0, kSlimeKind, 1},
    {"t69_ring_beams", kCompany, 69, {}, 1, nullptr, nullptr, 0, 0, 0, 2, {"tech_69_ring", 1, 30}},
    {"t63_rain_picture", kCompany, 63, {}, 1, nullptr, SlimeReached, 0, 0, 0, 2, {"tech_63_rain", 1, 60}},
    {"t80_whirl_picture", kCompany, 80, {}, 1, nullptr, SlimeReached, 0, 0, 0, 2, {"tech_80_whirl", 1, 60}},
    {"t84_impacts_picture", kCompany, 84, {}, 1, nullptr, SlimeReached, 0, 0, 0, 2, {"tech_84_impacts", 1, 45}},
    {"t87_random", kCompany, 87, {}, 1, nullptr, SlimeReached},
    {"t23_sparks_picture", kCompany, 23, {}, 1, Poisoned, nullptr, 0, 0, 0, 2, {"tech_23_sparks", 1, 10}},
    {"t67_projectiles_picture", kCompany, 67, {}, 1, nullptr, nullptr, 0, 0, 0, 2, {"tech_67_projectiles", 1, 24}},
};

void PrintTo(const TechRow& row, std::ostream* out) { *out << row.name; }

class TechniqueScenario : public SampleGame, public ::testing::WithParamInterface<TechRow> {};

TEST_P(TechniqueScenario, RunsToItsEnd) {
  const TechRow& row = GetParam();
  if (row.retypeKind) {
    std::vector<uint8_t> table = ReadBytes(Game("DAT/Tech.dat"));
    const size_t at = 4 + test::kTechRecordBytes * static_cast<size_t>(row.tech);
    ASSERT_LT(at + 0x14, table.size());
    table[at + 0x13] = static_cast<uint8_t>(row.retypeKind);
    table[at + 0x14] = static_cast<uint8_t>(row.retypeSubKind);
    folder.Write("DAT/Tech.dat", table);
  }
  TechRun run(row);
  run.folder = Game("captures").string();
  fs::create_directories(run.folder);
  DungeonTicks road;
  road.formCompany = LevelTenCompany(row.company);
  road.onTick = [&] { run.Tick(); };
  EXPECT_EQ(road.PlayThrough(log, [&](const char* script) { return Play(script); }), 0);

  ASSERT_TRUE(run.placed) << "the party never waited for a command";
  ASSERT_FALSE(run.failed) << "ticks " << run.ticks << ", last state " << run.lastState;
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.ended) << "last state " << run.lastState;
  ASSERT_TRUE(run.settled);

  // Paid at the start only without a choice; once when done, nothing when cancelled.
  const bool choice = run.firstState != kTechRunning;
  EXPECT_EQ(run.spAtStart, run.spBefore - (choice ? 0 : run.cost));
  EXPECT_EQ(run.spAfter, run.spBefore - (row.answer == 1 ? run.cost : 0));
  if (row.tech == kRandomTech) {
    EXPECT_GE(GetTechId(), 81);
    EXPECT_LE(GetTechId(), 85);
  } else {
    EXPECT_EQ(GetTechId(), row.tech);
  }
  if (row.shot.name) { EXPECT_TRUE(run.shotTaken) << row.shot.name; }
  EXPECT_EQ(IsTechPromptShown(), 0);
  if (row.check) row.check(run);
  for (int c : row.company) EXPECT_EQ(CharacterTable[c].action, 0) << c;
  if (row.answer == 1) {
    // The turn passes on to the next member, with the view on it.
    EXPECT_EQ(run.actingAfter, 1);
    EXPECT_EQ(run.centreAfter[0], run.centreBefore[0]);
    EXPECT_EQ(run.centreAfter[1], run.centreBefore[1]);
  } else {
    // The same member chooses again, the view back where it was.
    EXPECT_EQ(run.answerScene, 0);
    EXPECT_LE(run.actingAfter, 0);
    EXPECT_EQ(run.scrollAfter[0], run.scrollBefore[0]);
    EXPECT_EQ(run.scrollAfter[1], run.scrollBefore[1]);
  }
  if (row.tech == 72 && row.steps.size() > 2) { EXPECT_TRUE(run.slid); }

  const std::string stored = std::string(KT_SOURCE_DIR) + "/tests/e2e/";
  for (const auto& [name, picture] : run.crops) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(test::MatchesStoredPicture(picture, stored + name + ".png", kBuild + "/" + name + "_actual.png"));
  }
  FreeDungeonMap();
}

INSTANTIATE_TEST_SUITE_P(Techniques, TechniqueScenario, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TechRow>& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(WorkTechniques, TechniqueScenario, ::testing::ValuesIn(kWorkRows),
                         [](const ::testing::TestParamInfo<TechRow>& i) { return std::string(i.param.name); });

// The whole program on the sample data: the developer start takes characters 1, 2 and 3 (walking
// in that order, at level 5) into dungeon 0, floor 1. At each member's turn the keys choose the
// technique from the technique menu (the command ring, the action ring's technique slot, the
// list down to the technique, Z), and the member's choice follows: the leader's 62 on the hurt
// second member under the pointer, whose click pays and heals; the second member's area
// technique 72, whose keys are refused by a wall, whose pointer takes the slime's step, whose view
// slides there and shows the area marks, and whose cancel costs nothing and brings the view back.
std::string LauncherScript() {
  const int lines[][2] = {{1008, 1}, {1005, 0}, {1012, 1}, {1031, 0}, {1017, 1}, {1024, 5}, {1032, 1},
                          {1018, 1}, {1025, 5}, {1033, 1}, {1019, 1}, {1026, 5}, {1034, 1}};
  std::string script;
  for (const auto& l : lines) script += "at 500 launcher " + std::to_string(l[0]) + " " + std::to_string(l[1]) + "\n";
  return script + "at 600 launcher go\nat 120000 close\n";
}

struct ProgramTechniques {
  std::string folder;
  KeyHold keys;
  int phase = 0, wait = 0, ticks = 0, tries = 0;
  int slime = -1, hurt = -1, healer = -1, aimer = -1;
  int hpBefore = 0, hpAfter = 0, healerSp[2] = {}, aimerSp[2] = {};
  int hurtPoison = -1;
  int scrollBefore[2] = {}, scrollSlid[2] = {}, scrollAfter[2] = {};
  int refusedX = -1, cursorAfterKey[2] = {};
  uint8_t wallKeys[2] = {};
  int wallCursor[2] = {};
  int answerState = -1;
  std::vector<std::pair<std::string, test::RgbPicture>> crops;
  bool failed = false;
  test::MenuSteps menu;  // the keys that choose the current technique
  size_t menuStep = 0;

  void Fail() {
    failed = true;
    platform::headless::PushClose();
  }
  void Grab(const std::string& name, int x, int y, int w, int h) {
    TechRun grabber(kRows[0]);
    grabber.folder = folder;
    grabber.Grab(name, x, y, w, h);
    if (grabber.failed || grabber.crops.empty()) return Fail();
    crops.push_back(grabber.crops.back());
  }
  // The technique chosen by the menu's keys, the pointer away from the rings and the list.
  void ChooseFromMenu(int technique) {
    auto& in = platform::headless::Input();
    in.mouseX = 630;
    in.mouseY = 470;
    menu.clear();
    menuStep = 0;
    test::AddTechniqueFromList(menu, technique);
  }
  // One tick of the menu's keys; true once the technique runs.
  bool MenuDone() {
    if (menuStep < menu.size()) {
      if (menu[menuStep]()) ++menuStep;
      return false;
    }
    return IsTechRunning() != 0;
  }
  static void PointAtTile(int x, int y) {
    auto& in = platform::headless::Input();
    TilePoint(x, y, &in.mouseX, &in.mouseY);
  }
  // Two keys: the first moves the cursor a step to a free one, the second would take it on
  // into a wall (the step cells the keys test are those of the pointer's cell). False when no
  // such pair is found around the pointer.
  bool WallKeys() {
    int16_t mx = 0, my = 0;
    GetMousePos(&mx, &my);
    int tx = 0, ty = 0;
    ScreenToTile(mx, my, &tx, &ty);
    const int sx = 18 + 4 * ((tx - 18) >> 2), sy = 14 + 4 * ((ty - 14) >> 2);
    struct Dir {
      uint8_t key;
      int dx, dy;
    };
    const Dir dirs[4] = {{sc::Right, 1, 0}, {sc::Left, -1, 0}, {sc::Down, 0, 1}, {sc::Up, 0, -1}};
    for (const Dir& a : dirs) {
      if (GetMapWallAttr(sx + 4 * a.dx, sy + 4 * a.dy)) continue;
      for (const Dir& b : dirs) {
        if (a.dx * b.dx + a.dy * b.dy != 0) continue;  // perpendicular only
        if (!GetMapWallAttr(sx + 4 * (a.dx + b.dx), sy + 4 * (a.dy + b.dy))) continue;
        wallKeys[0] = a.key;
        wallKeys[1] = b.key;
        wallCursor[0] = 320 + 64 * a.dx;
        wallCursor[1] = 240 + 64 * a.dy;
        return true;
      }
    }
    return false;
  }

  void Tick() {
    // Only the passes that run a tactical tick.
    if (NextTickTime != kNoTick && static_cast<int32_t>(platform::TimeMs() - NextTickTime) <= 0) return;
    if (++ticks > kTickLimit) return Fail();
    if (keys.Busy()) return;
    if (wait > 0) {
      --wait;
      return;
    }
    switch (phase) {
      case 0: {  // the leader's turn: the slime placed, the second member hurt, 62 started
        if (!AwaitingCommand() || ActingMember > 0) return;
        ClearFloorMonsters();
        const CharacterRecord& l = CharacterTable[FieldParty[0].character];
        for (int d : {0, 4, 6, 2}) {
          if (!FreeCell(l.x + 8 * kDirDx[d], l.y + 8 * kDirDy[d])) continue;
          slime = RegisterMonsterAt(kSlimeKind, 1, l.x + 8 * kDirDx[d], l.y + 8 * kDirDy[d], (d + 4) & 7);
          break;
        }
        healer = static_cast<int>(FieldParty[0].character);
        hurt = static_cast<int>(FieldParty[1].character);
        CharacterTable[hurt].stats.hp = 3;
        SetStatus(kWhoCharacter, hurt, 200, 1, 0);
        hpBefore = CharacterTable[hurt].stats.hp;
        healerSp[0] = CharacterTable[healer].stats.sp;
        if (slime < 0) return Fail();
        ChooseFromMenu(62);
        phase = 10;
        return;
      }
      case 10:  // the menu's keys, then the pointer over the hurt member
        if (!MenuDone()) return;
        if (GetTechId() != 62) return Fail();
        PointAtTile(CharacterTable[hurt].x, CharacterTable[hurt].y);
        phase = 1;
        wait = 3;
        return;
      case 1: {  // the prompt and the marker over the member under the pointer, then the click
        // The pointer goes over the member until the choice has seen it there.
        if (!IsTechPromptShown()) {
          if (++tries > 20) return Fail();
          PointAtTile(CharacterTable[hurt].x, CharacterTable[hurt].y);
          return;
        }
        int x = 0, y = 0;
        GetCharScreenPos(hurt, &x, &y);
        Grab("tech_program_marker", x - 20, y - 84, 32, 32);
        Grab("tech_program_prompt", 0, 432, 640, 48);
        auto& in = platform::headless::Input();
        keys.Click(in.mouseX, in.mouseY);
        phase = 2;
        return;
      }
      case 2:  // the heal done, the turn on the second member
        if (IsTechRunning()) return;
        if (hpAfter == 0) {
          hpAfter = CharacterTable[hurt].stats.hp;
          hurtPoison = GetStatus(kWhoCharacter, hurt, 200);
          healerSp[1] = CharacterTable[healer].stats.sp;
        }
        if (!AwaitingCommand() || ActingMember != 1 || IsCameraScrolling()) return;
        aimer = static_cast<int>(FieldParty[1].character);
        aimerSp[0] = CharacterTable[aimer].stats.sp;
        scrollBefore[0] = DungeonView.scrollX;
        scrollBefore[1] = DungeonView.scrollY;
        ChooseFromMenu(72);
        phase = 20;
        return;
      case 20:
        if (!MenuDone()) return;
        if (GetTechId() != 72) return Fail();
        phase = 3;
        wait = 2;
        return;
      case 3:  // a step to a free square, then a key toward a wall moves nothing
        refusedX = WallKeys() ? 1 : 0;
        if (!refusedX) return Fail();
        keys.Press({wallKeys[0]});
        phase = 30;
        return;
      case 30:
        keys.Press({wallKeys[1]});
        phase = 4;
        return;
      case 4: {
        int x = 0, y = 0;
        SPR_GetSpriteAnime(kTechCursorAnime, &x, &y, nullptr);
        cursorAfterKey[0] = x;
        cursorAfterKey[1] = y;
        PointAtTile(Monsters[slime].x, Monsters[slime].y);
        wait = 2;
        phase = 5;
        return;
      }
      case 5:
        keys.Press({sc::Z});
        phase = 6;
        return;
      case 6:  // the slide, then the area marks
        if (PartyTechState.state != kTechChooseArea) return Fail();
        if (PartyTechState.step != 3) return;
        scrollSlid[0] = DungeonView.scrollX;
        scrollSlid[1] = DungeonView.scrollY;
        Grab("tech_program_area", 32, 16, 576, 448);
        keys.Click(620, 40, true);
        phase = 7;
        return;
      case 7:  // cancelled: nothing paid, the view back, the member to choose again
        if (IsTechRunning()) return;
        if (IsCameraScrolling() || !AwaitingCommand()) return;
        aimerSp[1] = CharacterTable[aimer].stats.sp;
        scrollAfter[0] = DungeonView.scrollX;
        scrollAfter[1] = DungeonView.scrollY;
        answerState = GetSceneState();
        phase = 8;
        platform::headless::PushClose();
        return;
      default: return;
    }
  }
};

TEST_F(SampleGame, TheLaunchersPartyHealsWithSixtyTwoAndAimsTheAreaTechniqueAndCancelsIt) {
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;
  ProgramTechniques seen;
  seen.folder = Game("captures").string();
  fs::create_directories(seen.folder);
  log.onStep = [&seen](const std::string& step) {
    if (step == "DungeonFrame") seen.Tick();
  };
  EXPECT_EQ(Play(LauncherScript()), 0);
  log.onStep = nullptr;
  ASSERT_FALSE(seen.failed) << "phase " << seen.phase << " after " << seen.ticks << " ticks";
  ASSERT_EQ(seen.phase, 8);
  // 62 healed the member it was pointed at to full HP (99-102 percent) and cured its poison,
  // for its cost.
  EXPECT_EQ(seen.hpAfter, GetMaxHP(seen.hurt));
  EXPECT_EQ(seen.hurtPoison, 0);
  EXPECT_EQ(seen.healerSp[1], seen.healerSp[0] - TechTable[62].spCost);
  // The area choice: the view slid to the slime's step and came back; nothing paid.
  EXPECT_TRUE(seen.scrollSlid[0] != seen.scrollBefore[0] || seen.scrollSlid[1] != seen.scrollBefore[1]);
  EXPECT_EQ(seen.scrollAfter[0], seen.scrollBefore[0]);
  EXPECT_EQ(seen.scrollAfter[1], seen.scrollBefore[1]);
  EXPECT_EQ(seen.aimerSp[1], seen.aimerSp[0]);
  EXPECT_EQ(seen.answerState, 0);
  EXPECT_EQ(seen.refusedX, 1);
  EXPECT_EQ(seen.cursorAfterKey[0], seen.wallCursor[0]);
  EXPECT_EQ(seen.cursorAfterKey[1], seen.wallCursor[1]);
  const std::string stored = std::string(KT_SOURCE_DIR) + "/tests/e2e/";
  for (const auto& [name, picture] : seen.crops) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(test::MatchesStoredPicture(picture, stored + name + ".png", kBuild + "/" + name + "_actual.png"));
  }
  FreeDungeonMap();
}


// The member choice's prompt line at the view's foot reads over the walls of each sample dungeon:
// the line drawn over a strip of the sheet's wall chip, each of its text pixels differs in
// luminance from the wall behind it by a clear margin.
double Luminance(uint16_t colour) {
  const PixelFormatRecord& f = PixelFormat;
  const auto part = [](uint16_t c, uint16_t mask, int shift, int loss) { return ((c & mask) >> shift) << loss; };
  return 0.299 * part(colour, f.redMask, f.redShift, f.redLoss) + 0.587 * part(colour, f.greenMask, f.greenShift, f.greenLoss) +
         0.114 * part(colour, f.blueMask, f.blueShift, f.blueLoss);
}

TEST_F(SampleGame, TheTechniquePromptReadsOverEveryDungeonsWalls) {
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;
  std::vector<std::string> failures;
  int checked = 0;
  log.onStep = [&](const std::string& step) {
    if (step != "DungeonFrame" || checked > 0) return;
    for (const char* sheet : {"DUN_00f.bmp", "DUN_01f.bmp"}) {
      ImageRecord chips{};
      if (LoadPackImage16("mapdata.pac", sheet, &chips) != 1 || chips.width < 32 || chips.height < 16) {
        failures.push_back(std::string(sheet) + " not loaded");
        continue;
      }
      // chip 1, the wall, under the whole line
      Surface* strip = CreateOffscreenSurface(640, 480, kCapsOffscreen);
      SurfaceDesc d{};
      if (!strip || LockSurface(strip, &d) != 0) {
        failures.push_back("no surface");
        platform::ReleaseSurface(strip);
        FreeImage(&chips);
        continue;
      }
      const auto row = [&d](int y) { return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch); };
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) row(y)[x] = Pixels16(chips)[(y % 16) * chips.width + 16 + x % 16];
      UnlockSurface(strip);
      DrawPromptLine(strip, "ＨＰ·스테이터스를　회복시킬　캐릭터를　선택해　주십시오．");
      int text = 0;
      const bool locked = LockSurface(strip, &d) == 0;
      double closest = 1e9;
      for (int y = 440; y < 480 && locked; ++y)
        for (int x = 0; x < 640; ++x) {
          const uint16_t wall = Pixels16(chips)[(y % 16) * chips.width + 16 + x % 16];
          if (row(y)[x] == wall) continue;
          ++text;
          closest = std::min(closest, std::abs(Luminance(row(y)[x]) - Luminance(wall)));
        }
      if (locked) UnlockSurface(strip);
      platform::ReleaseSurface(strip);
      FreeImage(&chips);
      if (text < 200 || closest < 40)
        failures.push_back(std::string(sheet) + ": " + std::to_string(text) + " text pixels, closest luminance " +
                           std::to_string(closest));
    }
    checked = 1;
    platform::headless::PushClose();
  };
  EXPECT_EQ(Play(LauncherScript()), 0);
  log.onStep = nullptr;
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  FreeDungeonMap();
}

// Every technique the sample's table flags (the special ones aside) has the files the flags name:
// the actor's for each member of the sample party in the weapon variant it walks in, each of its
// 16 animations with one hit; the target side's. A melee technique's target-side animation ends
// before the actor's (the targets' effects wait for it while the actor's lasts).
TEST_F(SampleGame, TheSampleTechniquesHaveTheFilesTheirFlagsName) {
  ASSERT_EQ(LoadCharacterTables(), 1);
  ASSERT_EQ(test::StartSpriteSystem(), 1);
  constexpr int kSlot = 900;
  const int members[][2] = {{0, 0}, {1, 2}, {2, 2}, {3, 3}};  // character, weapon variant
  auto load = [](const char* format, int n, int a, int b) {
    char name[32];
    std::snprintf(name, sizeof name, format, n, a, b);
    return SPR_LoadMsa("grpdata.pac", name, kSlot, 0) > 0;
  };
  int actors = 0, targets = 0;
  for (int n = 0; n < static_cast<int>(TechCount); ++n) {
    SCOPED_TRACE(n);
    const TechRecord& t = TechTable[n];
    if (t.kind == 2 && t.special) continue;  // the cut-ins' files are of their own
    int actorLength = 0;
    if (t.actorAnime) {
      ++actors;
      for (const auto& m : members) {
        ASSERT_TRUE(load("tec%03d%1d%1d.msa", n, m[0], m[1])) << "character " << m[0];
        for (int a = 0; a < 16; ++a) EXPECT_EQ(CountAnimeHits(kSlot, a), 1) << a;
        actorLength = SPR_GetAnimeLength(kSlot, 0);
        SPR_FreeMsa(kSlot, 1);
      }
    }
    if (t.targetAnime) {
      ++targets;
      ASSERT_TRUE(load("tec%03d%1d%1d.msa", n, 9, 0));
      const int length = SPR_GetAnimeLength(kSlot, 0);
      EXPECT_GT(length, 0);
      if (n >= 33 && n <= 40 && t.actorAnime) { EXPECT_LT(length, actorLength); }
      SPR_FreeMsa(kSlot, 1);
    }
  }
  EXPECT_GE(actors, 17);
  EXPECT_GE(targets, 17);
  test::StopSpriteSystem();
}

// ---------------------------------------------------------------------------------------------
// The whole program through the technique menu: the launcher's party of characters 1, 2 and 3
// (level 5) on floor 1 of dungeon 0, with the techniques 27, 38, 63 and 86 learned in this
// game's "DAT\TechLarn.dat". At the leader's turn the menu button turns the command ring in, up
// and Z open the action ring, right and Z the technique list, down steps to the technique and Z
// starts it; a technique that aims takes the pointer on its monster and two clicks.

constexpr int kTheft = 27, kDeath = 38, kRain = 63, kHealingRain = 86;

void LearnProgramTechniques(test::TempGameFolder& folder, const fs::path& table) {
  std::vector<uint8_t> learn = ReadBytes(table);
  ASSERT_GE(learn.size(), 4u);
  const size_t n = learn[0] | learn[1] << 8 | learn[2] << 16 | static_cast<size_t>(learn[3]) << 24;
  ASSERT_EQ(learn.size(), 4 + 8 * 3 * n);
  for (size_t c = 0; c < 8; ++c)
    for (size_t t : {kTheft, kDeath, kRain, kHealingRain}) learn[4 + 3 * (c * n + t)] = 0x81;
  folder.Write("DAT/TechLarn.dat", learn);
}

// The player's steps on the tactical ticks, each asked every tick until it answers true.
struct MenuDriver {
  std::vector<std::function<bool()>> steps;
  size_t step = 0;
  int ticks = 0, wait = 0;
  bool done = false;
  std::set<uint8_t> held;
  KeyHold keys;  // the pointer's clicks

  void Hold(uint8_t k) {
    platform::headless::Input().keys[k] = 0x80;
    held.insert(k);
  }
  void Release() {
    for (uint8_t k : held) platform::headless::Input().keys[k] = 0;
    held.clear();
  }
  void Tick() {
    if (done) return;
    if (NextTickTime != kNoTick && static_cast<int32_t>(platform::TimeMs() - NextTickTime) <= 0) return;
    if (++ticks > kTickLimit || step >= steps.size()) {
      done = true;
      platform::headless::PushClose();
      return;
    }
    if (keys.Busy()) return;
    if (steps[step]()) {
      ++step;
      wait = 0;
    }
  }
  void Then(std::function<bool()> s) { steps.push_back(std::move(s)); }
  // A ring's slot: the direction held until the highlight stands on it, then Z.
  void RingSlot(int menu, int slot, uint8_t direction) {
    Then([this, menu] {
      Release();
      return GetCurrentMenu() == menu && MenuWindow[menu].shown && MenuStack.opening == -1;
    });
    Then([this, slot, direction] {
      Hold(direction);
      if (RingSettledSlot != slot || RingCursor != slot) return false;
      Hold(sc::Z);
      return true;
    });
  }
  // At the leader's turn, prepare, then the technique from the menu.
  void Choose(int tech, std::function<void()> prepare) {
    Then([this, prepare] {
      if (!AwaitingCommand() || ActingMember > 0 || ++wait < 10) return false;
      if (prepare) prepare();
      Hold(sc::Space);
      return true;
    });
    RingSlot(kCommandRingMenu, 1, sc::Up);
    RingSlot(kActionRingMenu, 2, sc::Right);
    Then([this] {
      Release();
      return GetCurrentMenu() == kTechCastMenu && MenuWindow[kTechCastMenu].STATE == kCastMenuChoosing;
    });
    Then([this, tech] {
      if (GetCastMenuEntry(kTechCastMenu, MenuWindow[kTechCastMenu].PRM4) == tech) {
        Release();  // before this tick's update steps the line on
        return true;
      }
      if (held.count(sc::Down))
        Release();
      else
        Hold(sc::Down);
      return false;
    });
    Then([this, tech] {
      if (++wait < 3) return false;
      if (GetCastMenuEntry(kTechCastMenu, MenuWindow[kTechCastMenu].PRM4) != tech) return false;  // stuck: the test says
      Hold(sc::Z);
      return true;
    });
    Then([this] {
      Release();
      return IsTechRunning() != 0;
    });
  }
  // The pointer on the monster's step, a click for the aim and one for the area.
  void AimAt(const int* monster) {
    for (int k = 0; k < 2; ++k) {
      Then([this, monster, k] {
        const int state = IsTechRunning();
        if (k == 1 && state != kTechChooseArea) return true;  // the aim alone chose
        if (state != kTechChooseArea || PartyTechState.step == 2 || ++wait < 3) return false;
        int x = 0, y = 0;
        TilePoint(Monsters[*monster].x, Monsters[*monster].y, &x, &y);
        keys.Click(x, y);
        return true;
      });
    }
  }
  // Until the technique has ended (each on every tick until then, atEnd once then) and the party
  // awaits a command again.
  void ToTheEnd(std::function<void()> each, std::function<void()> atEnd) {
    Then([each, atEnd] {
      if (each) each();
      if (IsTechRunning() != 0) return false;
      if (atEnd) atEnd();
      return true;
    });
    Then([this] { return GetSceneState() == 0 && !IsCameraScrolling() && AwaitingCommand() && ++wait > 5; });
  }
};

// A monster of the floor's kind slot k, steps steps from the leader in the first free direction.
int PlaceNear(int k, int steps) {
  const CharacterRecord& l = CharacterTable[FieldParty[0].character];
  for (int d : {0, 6, 2, 4, 7, 1, 5, 3}) {
    const int x = l.x + 4 * steps * kDirDx[d], y = l.y + 4 * steps * kDirDy[d];
    if (FreeCell(x, y)) return RegisterMonsterAt(k, 1, x, y, (d + 4) & 7);
  }
  return -1;
}

int UsedRosterHp(std::vector<int>* hp) {
  int n = 0;
  for (const RosterSlot& r : Roster)
    if (r.used && r.character < static_cast<uint32_t>(kCharacterCount)) {
      hp->push_back(CharacterTable[r.character].stats.hp);
      ++n;
    }
  return n;
}

// The number popups up at once (a heal of a whole member shows 0), the miss marks aside.
int NumbersShown() {
  int n = 0;
  for (const NumberPopupRecord& p : NumberPopup) n += p.active && p.value >= 0 ? 1 : 0;
  return n;
}

class ProgramTechnique : public SampleGame {
 protected:
  void SetUp() override {
    SampleGame::SetUp();
    LearnProgramTechniques(folder, Game("DAT/TechLarn.dat"));
    captures = Game("captures").string();
    fs::create_directories(captures);
  }
  void Run(MenuDriver& d) {
    platform::headless::SetDeveloperStart(true);
    NextTickTime = kNoTick;
    log.onStep = [&d](const std::string& step) {
      if (step == "DungeonFrame") d.Tick();
    };
    EXPECT_EQ(Play(LauncherScript()), 0);
    log.onStep = nullptr;
    d.Release();
    ASSERT_TRUE(d.done);
    ASSERT_EQ(d.step, d.steps.size()) << "stuck after " << d.ticks << " ticks, technique " << PartyTechState.techId
                                      << " in state " << IsTechRunning() << " step " << PartyTechState.step
                                      << " phase " << static_cast<int>(PartyTechState.phase) << " frame "
                                      << PartyTechState.phaseFrame;
  }
  // The view now, compared with the stored picture of that name.
  void ExpectView(const std::string& name) {
    test::RgbPicture frame;
    const std::string path = captures + "/" + name + ".png";
    ASSERT_TRUE(platform::headless::SaveFramePng(path) && test::ReadPng(path, &frame));
    EXPECT_TRUE(test::MatchesStoredPicture(CropOf(frame, 32, 16, 576, 448),
                                           std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                           kBuild + "/" + name + "_actual.png"))
        << name;
  }
  std::string captures;
};

TEST_F(ProgramTechnique, TheHealingRainHealsTheHurtPartyAndShowsTheirNumbers) {
  MenuDriver d;
  std::vector<int> hpBefore, hpAfter;
  int numbers = 0;
  bool shot = false;
  d.Choose(kHealingRain, [&] {
    for (const RosterSlot& r : Roster)
      if (r.used && r.character < static_cast<uint32_t>(kCharacterCount)) CharacterTable[r.character].stats.hp = 5;
    UsedRosterHp(&hpBefore);
  });
  d.ToTheEnd([&] {
    numbers = std::max(numbers, NumbersShown());
    if (!shot && PartyTechState.techId == kHealingRain && PartyTechState.routineCounter == 78) {
      shot = true;
      ExpectView("tech_program_rain");
    }
  }, nullptr);
  Run(d);
  EXPECT_TRUE(shot);
  const int used = UsedRosterHp(&hpAfter);
  ASSERT_EQ(used, static_cast<int>(hpBefore.size()));
  int k = 0;
  for (const RosterSlot& r : Roster) {
    if (!r.used || r.character >= static_cast<uint32_t>(kCharacterCount)) continue;
    const int max = GetMaxHP(static_cast<int>(r.character));
    EXPECT_GE(hpAfter[k], 5 + max * 28 / 100) << "character " << r.character;
    EXPECT_LE(hpAfter[k], 5 + max * 33 / 100) << "character " << r.character;
    ++k;
  }
  EXPECT_EQ(numbers, used);
  FreeDungeonMap();
}

TEST_F(ProgramTechnique, TheTheftLungesAtTheBatAndItsItemIsInTheBag) {
  MenuDriver d;
  int bat = -1, actor = -1, homeX = 0, homeY = 0, farthest = 0, bagBefore = -1, bagAfter = -1;
  bool back = false, batStays = false;
  bool shot = false;
  d.Choose(kTheft, [&] {
    ClearFloorMonsters();
    bat = PlaceNear(kBatKind, 1);
    actor = static_cast<int>(FieldParty[0].character);
    homeX = CharacterTable[actor].x;
    homeY = CharacterTable[actor].y;
    bagBefore = CountItem(0, kPotion);
    platform::SeedRandom(4);  // draws under which the theft wins
  });
  d.AimAt(&bat);
  d.ToTheEnd([&] {
    const CharacterRecord& a = CharacterTable[actor];
    farthest = std::max({farthest, std::abs(a.x - homeX), std::abs(a.y - homeY)});
    if (!shot && PartyTechState.techId == kTheft && PartyTechState.phase == 6 && PartyTechState.phaseFrame == 31) {
      shot = true;
      ExpectView("tech_program_theft");
    }
  }, [&] {
    back = CharacterTable[actor].x == homeX && CharacterTable[actor].y == homeY;
    bagAfter = CountItem(0, kPotion);
    batStays = Monsters[bat].active != 0;
  });
  Run(d);
  ASSERT_GE(bat, 0);
  EXPECT_TRUE(shot) << "the theft did not win";
  EXPECT_EQ(farthest, 2);  // the lunge of two cells, and back
  EXPECT_TRUE(back);
  EXPECT_EQ(bagAfter, bagBefore + 1);
  EXPECT_TRUE(batStays);
  FreeDungeonMap();
}

TEST_F(ProgramTechnique, TheRainStrikesThreeMonstersInPacedOrderAndTheirDefeatsPay) {
  MenuDriver d;
  std::vector<int> monsters, hp, order;
  std::vector<std::pair<int, int>> hit;  // the monsters in the order their HP first fell, with the frame
  uint32_t goldBefore = 0, goldAfter = 0;
  int expBefore = 0, expAfter = 0, actor = -1, alive = 0;
  d.Choose(kRain, [&] {
    ClearFloorMonsters();
    // Weakened, so that the rain fells them.
    for (int k : {kSlimeKind, kBatKind, kArcherKind}) monsters.push_back(PlaceNear(k, 2 + (k == kBatKind)));
    for (int m : monsters)
      if (m >= 0) Monsters[m].stats.hp = 2;
    for (int m : monsters) hp.push_back(m >= 0 ? Monsters[m].stats.hp : 0);
    goldBefore = GetMoney();
    actor = static_cast<int>(FieldParty[0].character);
    expBefore = CharacterTable[actor].stats.exp;
  });
  d.ToTheEnd([&] {
    for (size_t i = 0; i < monsters.size(); ++i) {
      const int m = monsters[i];
      const bool fell = !Monsters[m].active || Monsters[m].stats.hp < hp[i];
      if (fell && std::none_of(hit.begin(), hit.end(), [m](const std::pair<int, int>& h) { return h.first == m; }))
        hit.push_back({m, static_cast<int>(PartyTechState.phaseFrame)});
    }
  }, [&] {
    for (int i = 0; i < PartyTechState.targetCount; ++i) order.push_back(PartyTechState.targetIndex[i]);
    for (int m : monsters) alive += Monsters[m].active ? 1 : 0;
    goldAfter = GetMoney();
    expAfter = CharacterTable[actor].stats.exp;
  });
  Run(d);
  for (int m : monsters) ASSERT_GE(m, 0);
  // Every one struck, one after another in the list's order, all within the 64 frames from 49.
  ASSERT_EQ(hit.size(), 3u);
  ASSERT_EQ(order.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(hit[i].first, order[i]) << i;
    EXPECT_GE(hit[i].second, 49);
    EXPECT_LE(hit[i].second, 49 + 64);
    if (i > 0) { EXPECT_GT(hit[i].second, hit[i - 1].second); }
  }
  // All three fell; their defeats paid the gold of each once, and experience.
  EXPECT_EQ(alive, 0);
  uint32_t gold = 0;
  for (int k : {kSlimeKind, kBatKind, kArcherKind}) gold += KindMonsterData[k].stats.gold;
  EXPECT_EQ(goldAfter, goldBefore + gold);
  EXPECT_GT(expAfter, expBefore);
  FreeDungeonMap();
}

TEST_F(ProgramTechnique, InstantDeathFellsTheArcherOrShowsAMiss) {
  MenuDriver d;
  int archer = -1, misses = 0;
  bool felled = false;
  uint32_t goldBefore = 0, goldAfter = 0;
  d.Choose(kDeath, [&] {
    ClearFloorMonsters();
    archer = PlaceNear(kArcherKind, 2);
    goldBefore = GetMoney();
  });
  d.AimAt(&archer);
  d.ToTheEnd([&] {
    for (const NumberPopupRecord& p : NumberPopup) misses += p.active && p.value == -1 && p.arcStep == 1 ? 1 : 0;
  }, [&] {
    felled = !Monsters[archer].active;
    goldAfter = GetMoney();
  });
  Run(d);
  ASSERT_GE(archer, 0);
  if (!felled) {
    EXPECT_EQ(misses, 1);
    EXPECT_EQ(goldAfter, goldBefore);
  } else {
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(goldAfter, goldBefore + KindMonsterData[kArcherKind].stats.gold);
  }
  FreeDungeonMap();
}

// The same run as a script of timed keys, as the built program plays it: at the leader's turn the
// menu button, up and Z, right and Z, eight steps down to 86 and Z; the rain with its numbers and
// the floor after it are captured.
std::string HealingRainScript() {
  std::string script = LauncherScript();
  script.erase(script.find("at 120000 close"));
  const struct {
    int at;
    const char* key;
    const char* how;
  } keys[] = {{66882, "39", "down"}, {66913, "39", "up"}, {67440, "c8", "down"}, {67595, "2c", "down"},
              {67626, "2c", "up"},   {67626, "c8", "up"}, {67967, "cd", "down"}, {68122, "2c", "down"},
              {68153, "2c", "up"},   {68153, "cd", "up"}};
  for (const auto& k : keys) script += "at " + std::to_string(k.at) + " key " + k.key + " " + k.how + "\n";
  for (int i = 0; i < 8; ++i)
    script += "at " + std::to_string(68463 + 62 * i) + " key d0 down\nat " + std::to_string(68494 + 62 * i) +
              " key d0 up\n";
  return script + "at 69052 key 2c down\nat 69083 key 2c up\nat 71600 capture rain.png\nat 72800 capture after.png\n"
                  "at 73000 close\n";
}
const char* const kRainCaptures[] = {"rain", "after"};

void ExpectRainCaptures(const fs::path& captures) {
  for (const char* name : kRainCaptures) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng((captures / (std::string(name) + ".png")).string(), &picture));
    const std::string stored = std::string("tech_program_script_") + name;
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + stored + ".png",
                                           kBuild + "/" + stored + "_actual.png"));
  }
}

TEST_F(ProgramTechnique, TheScriptedHealingRainShowsEveryMembersNumber) {
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;
  platform::headless::SetCaptureDir(captures);
  int started = -1, numbers = 0, used = 0;
  bool ended = false;
  log.onStep = [&](const std::string& step) {
    if (step != "DungeonFrame") return;
    if (IsTechRunning() && started < 0) started = PartyTechState.techId;
    if (started >= 0 && !IsTechRunning()) ended = true;
    numbers = std::max(numbers, NumbersShown());
  };
  EXPECT_EQ(Play(HealingRainScript()), 0);
  platform::headless::SetCaptureDir("");
  log.onStep = nullptr;
  std::vector<int> hp;
  used = UsedRosterHp(&hp);
  EXPECT_EQ(started, kHealingRain);
  EXPECT_TRUE(ended);
  EXPECT_EQ(numbers, used);
  ExpectRainCaptures(captures);
  FreeDungeonMap();
}

TEST_F(ProgramTechnique, TheBuiltProgramPlaysTheScriptedHealingRain) {
  EXPECT_EQ(RunProgram(HealingRainScript(), "KT_DEVELOPER_START=1 KT_MAX_MS=80000 KT_TRACE=1"), 0) << programErrors;
  // The technique's own animation was loaded (its trace); the captures are those of the run in
  // this process.
  EXPECT_NE(programErrors.find("tec08622.msa"), std::string::npos) << programErrors;
  ExpectRainCaptures(captures);
}

}  // namespace
}  // namespace kt

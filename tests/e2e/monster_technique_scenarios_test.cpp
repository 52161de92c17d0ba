// Monster techniques on dungeon 0's first floor with floor 2's kinds loaded, one row a technique
// number: the test places the user beside or in line with the leader through the game's calls,
// starts the technique as the monster turn does (the record's animation, the technique, its
// target, the weapon attack of its execution kind) and runs real ticks until the end answers 1.
// Then the members' HP and statuses, the user's cell, HP, kind and statuses, the bag, the gold,
// the live count, slot 32, channel 15 and the tint are checked, and the telling frames compared
// with stored pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "battle/combat_fx.h"
#include "battle/damage.h"
#include "battle/monster_actions.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/weapon_attack.h"
#include "engine/anime.h"
#include "engine/sound.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/items.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "techniques/effect_primitives.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"
#include "tests/e2e/dungeon_ticks.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/item_writer.h"
#include "tests/support/monster_writer.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// Monster numbers of the sample kinds, and the two the test adds to its own kind table.
constexpr int kSlime = 1, kBat = 2, kArcher = 3, kHealer = 4, kBomb = 5, kWisp = 12, kLargeBody = 128, kBoss = 138;
constexpr int kTickLimit = 900;

int Key(int v) { return v & ~3; }

bool FreeCell(int x, int y) {
  return GetMapAttr(Key(x), Key(y)) == 0 && GetMapWallAttr(Key(x), Key(y)) == 0 && !FindMemberAtCell(x, y) &&
         FindMonsterAtCell(-1, x, y) < 0;
}

// The execution kind the monster AI gives a technique of this AI kind, and whether it plans the
// technique on a member (else on the user itself).
int ExecutionKindOf(int aiKind) {
  switch (aiKind) {
    case 1: return 0;
    case 2: case 6: return 1;
    case 3: case 4: return aiKind - 1;
    case 5: return 4;
    case 8: case 10: return 7;
    case 9: return 8;
    default: return 10;
  }
}

// Unchecked: rows whose strike depends on what stands in the way, or that check only a clean end.
enum class Hurt { None, Leader, Any, Unchecked };

// A user at the map's top-left corner facing up-left, or on its top row above the leader facing up.
enum class Edge { None, Corner, TopRow };

struct Seen;
void CheckEnd(Seen& seen);

struct TechRow {
  const char* name;
  int number;
  int user;          // monster number
  int distance;      // moves from the user to the leader along a free line
  Hurt hurt;         // which members lose HP
  int status = 0;    // a member status the technique tries on the leader (it lands or a miss shows)
  const char* capture = nullptr;  // the telling frame, stored as monster_tech_<capture>.png
  int captureStep = 0, captureFrame = 0;
  std::function<void(Seen&)> setUp = nullptr;  // before the start
  std::function<void(Seen&)> check = nullptr;  // after the end
  bool bystander = false;  // a slime one move from the user, on the far side from the leader
  bool large = false;      // the kinds of the large body (128) and the boss (138) loaded
  bool spins = false;      // the user's technique slot shows its spin (animation 24 on)
  int stealables = 0;      // item records 300 on made stealable (copies of item 5)
  int from = -1;           // the direction from the leader to the user, -1 the first free one
  Edge edge = Edge::None;  // or the user at the map's corner or top row instead
  void (*damage)(test::TempGameFolder& folder) = nullptr;  // the game folder's data spoilt
};

struct Seen {
  const TechRow& row;
  std::string folder;
  int ticks = 0, endTick = -1;
  bool placed = false, ended = false, failed = false, captured = false;
  int user = -1, bystander = -1, direction = 0;  // direction from the user to the leader
  int userX = 0, userY = 0, userHpBefore = 0, userKindBefore = -1;
  int bystanderHpBefore = 0, bystanderLow = 0, bystanderHigh = 0;
  int liveBefore = 0, goldBefore = 0;
  std::vector<int> hpBefore, hpAfter, hpLosses;  // per walking slot; losses counted by tick
  std::vector<int> bagBefore, bagAfter;          // counts of the candidate items
  std::vector<int> candidates;                   // item ids
  std::vector<std::pair<int, int>> userCells;    // the user's cell each tick
  std::vector<int> offsetsX, scales;             // 107: the leader's offset and scale each tick
  std::vector<int> fade;                         // 45: the summoned monster's brightness each tick
  bool missShown = false, popupShown = false;
  int summoned = -1;
  int lastStep = 0, lastFrame = 0;
  test::RgbPicture picture;
  // Each sound begun: the step and frame that began it, its channel and buffer; the channel-15
  // sound's last step and frame.
  struct SoundStart {
    int step, frame, channel;
    uint32_t serial;
  };
  std::vector<SoundStart> sounds;
  uint32_t channelSerials[kSoundSlotCount] = {};
  int loopStopStep = 0, loopStopFrame = 0;
  bool loopPlaying = false;
  uint32_t loopSerial = 0;

  explicit Seen(const TechRow& r) : row(r) {}

  std::vector<int> walkers;  // characters
  std::string gameFolder;
  int Leader() const { return walkers.empty() ? static_cast<int>(FieldParty[0].character) : walkers[0]; }

  // HP of the members that walked in slots 0-2 at the start, in that order (a member that can no
  // longer act may change places).
  void Record(std::vector<int>& hp) {
    if (walkers.empty())
      for (const FieldPartySlot& f : FieldParty) walkers.push_back(f.active ? static_cast<int>(f.character) : -1);
    hp.clear();
    for (int c : walkers) hp.push_back(c >= 0 ? CharacterTable[c].stats.hp : -1);
  }

  // The user's kinds: floor 2's five (the bat in the archer's slot for its own rows), or the
  // large body and the boss in the slots of the wisp and the healer.
  void LoadKinds() {
    const int32_t numbers[kKindSlotCount] = {row.large ? kBoss : kHealer, kSlime, row.user == kBat ? kBat : kArcher,
                                             row.large ? kLargeBody : kWisp, kBomb};
    LoadMonsterGraphics(numbers);
  }

  bool Place() {
    for (int m = 0; m < kMonsterCount; ++m) RemoveMonster(m);
    SetMonsterCount(0);
    for (int m = 0; m < kMonsterCount; ++m) ClearMonsterPlan(m);
    LoadKinds();
    const int slot = FindKindSlot(row.user);
    if (slot < 0) return false;
    const CharacterRecord& l = CharacterTable[Leader()];
    if (row.edge != Edge::None) {
      userX = row.edge == Edge::Corner ? 0 : l.x;
      userY = 0;
      direction = row.edge == Edge::Corner ? 3 : 4;
      user = RegisterMonsterAt(slot, 2, userX, userY, direction);
      return user >= 0;
    }
    for (int d : {4, 6, 2, 0, 5, 3, 7, 1}) {
      if (row.from >= 0 && d != row.from) continue;
      // the user row.distance moves from the leader in direction d, the cells between free
      bool free = true;
      for (int k = 1; k <= row.distance + (row.bystander ? 1 : 0); ++k)
        free = free && FreeCell(l.x + 4 * k * kDirDx[d], l.y + 4 * k * kDirDy[d]);
      if (!free) continue;
      userX = l.x + 4 * row.distance * kDirDx[d];
      userY = l.y + 4 * row.distance * kDirDy[d];
      direction = (d + 4) & 7;
      user = RegisterMonsterAt(slot, 2, userX, userY, direction);
      if (user < 0) return false;
      if (row.bystander) {
        bystander = RegisterMonsterAt(FindKindSlot(kSlime), 2, userX + 4 * kDirDx[d], userY + 4 * kDirDy[d], direction);
        if (bystander < 0) return false;
      }
      return true;
    }
    return false;
  }

  // As the monster turn starts an action-8 plan of this number.
  void Start() {
    MonsterRecord& r = Monsters[user];
    userHpBefore = r.stats.hp;
    userKindBefore = r.kindSlot;
    liveBefore = GetMonsterCount();
    goldBefore = static_cast<int>(Gold);
    Record(hpBefore);
    hpLosses.assign(hpBefore.size(), 0);
    for (int id : candidates) bagBefore.push_back(CountItem(0, id));
    if (bystander >= 0) {
      bystanderHpBefore = Monsters[bystander].stats.hp;
      platform::ScriptRandomMod({4, 0});
      bystanderHigh = CalcDamage(3, user, bystander, 0);
      platform::ScriptRandomMod({0, 4});
      bystanderLow = CalcDamage(3, user, bystander, 0);
      platform::ScriptRandomMod({});
    }
    const MonsterTech* t = GetMonsterTechRecord(row.number);
    const int exec = t ? ExecutionKindOf(t->aiKind) : 1;
    r.action = 8;
    r.actionSlot = row.number < 40 ? 0 : 1;  // the blow's slot, or the technique's
    r.direction = direction;
    SPR_RestartSpriteAnime(kMonsterSpriteAnime + user);
    // A blow loads the melee variant; the boss's strike from above draws on the one file the
    // sample holds of monster 138, its variant 2.
    LoadMonsterParts(user, row.number < 40 && row.user != kBoss ? 1 : 2);
    if (row.number >= 40) LoadMonsterTechAnimation(row.number);
    StartMonsterTech(user, row.number);
    const int side = 1;
    switch (exec) {
      case 0: case 7:
        AddMonsterTechTarget(user);
        break;
      case 8:
        AddMonsterTechTarget(0);
        break;
      case 1: case 4: case 5: case 11:
        AddMonsterTechTarget(0);
        BeginAttack(side, user, 1, 1, t ? t->element : 0);
        break;
      case 2: case 3: {
        const int record = row.number - 40;
        const int reach = t->range + ((record >= 57 && record <= 61) || record == 63 ? 2 : 0);
        BeginAttack(side, user, t->projectileFlags * 4 + 3, reach, t->element);
        break;
      }
      default:
        break;
    }
  }

  void WatchSounds() {
    const int step = MonsterTechState.step, frame = MonsterTechState.frame - 1;  // the tick that ran
    for (int c = 0; c < kSoundSlotCount; ++c) {
      const uint32_t serial = platform::headless::SoundBufferSerial(SoundSlots[c]);
      if (serial != 0 && serial != channelSerials[c]) sounds.push_back({step, frame, c, serial});
      channelSerials[c] = serial;
    }
    // the looping sound is the first on channel 15; it has stopped once the channel is silent or
    // holds another
    const bool loop = IsSeChannelPlaying(15) != 0 && (loopSerial == 0 || channelSerials[15] == loopSerial);
    if (loop && loopSerial == 0) loopSerial = channelSerials[15];
    if (loopPlaying && !loop && loopStopStep == 0) {
      loopStopStep = step;
      loopStopFrame = frame;
    }
    loopPlaying = loop;
  }

  void Watch() {
    WatchSounds();
    std::vector<int> hp;
    Record(hp);
    for (size_t s = 0; s < hp.size() && s < hpBefore.size(); ++s)
      if (s < hpAfter.size() ? hp[s] < hpAfter[s] : hp[s] < hpBefore[s]) ++hpLosses[s];
    hpAfter = hp;
    for (const NumberPopupRecord& p : NumberPopup)
      if (p.active && p.value == -1) missShown = true;
    if (IsPopupReady()) popupShown = true;
    if (user >= 0 && Monsters[user].active) userCells.push_back({Monsters[user].x, Monsters[user].y});
    const CharacterRecord& l = CharacterTable[Leader()];
    offsetsX.push_back(l.offsetX);
    scales.push_back(SprAnimes[0].scaleX);  // the leader's sprite animation
    if (SummonedMonster >= 0) summoned = SummonedMonster;
    if (summoned >= 0 && MonsterTechState.step >= 2) fade.push_back(SprAnimes[kMonsterSpriteAnime + summoned].r);
  }

  void Tick() {
    switch (OpenScenarioTick(&ticks, kTickLimit + 400, &failed, &placed, [this] { return Place(); })) {
      case TickOpening::Waiting: return;
      case TickOpening::Placed:
        if (row.setUp) row.setUp(*this);
        Start();
        return;
      case TickOpening::Running: break;
    }
    if (!ended) {
      Watch();
      if (row.capture && !captured && MonsterTechState.step == row.captureStep &&
          MonsterTechState.frame == row.captureFrame) {
        captured = true;
        const std::string path = folder + "/frame.png";
        if (!platform::headless::SaveFramePng(path) || !test::ReadPng(path, &picture)) failed = true;
      }
      lastStep = MonsterTechState.step;
      lastFrame = MonsterTechState.frame;
      const bool done = EndMonsterTech() == 1;
      if (done || ticks > kTickLimit) {
        ended = done;
        endTick = ticks;
        Watch();
        if (done) CheckEnd(*this);
        platform::headless::PushClose();
      }
    }
  }
};

// The candidate items of a theft: type 1 with a price.
std::vector<int> StealableItems() {
  std::vector<int> ids;
  for (int id = 1; id < kItemTableSize; ++id) {
    const ItemRecord* r = GetItemRecord(id);
    if (r && r->type == 1 && r->price != 0) ids.push_back(id);
  }
  return ids;
}

void EmptyBag() {
  for (int s = 0; s < kBagStacks; ++s) ItemBag[0].stacks[s] = {};
  ItemBag[0].used = 0;
}

// Rows with a check of their own.
void LeaderStatusOrMiss(Seen& s, int id) {
  const int v = GetStatus(kWhoCharacter, s.Leader(), id);
  EXPECT_TRUE(v != 0 || s.missShown) << "status " << id << " neither landed nor missed";
}

void UserStatus(Seen& s, int id) { EXPECT_NE(GetStatus(kWhoMonster, s.user, id), 0) << "status " << id; }

void BackOnStart(Seen& s) {
  ASSERT_TRUE(Monsters[s.user].active);
  EXPECT_EQ(Monsters[s.user].x, s.userX);
  EXPECT_EQ(Monsters[s.user].y, s.userY);
}

void BystanderByFormula(Seen& s) {
  ASSERT_GE(s.bystander, 0);
  const int loss = s.bystanderHpBefore - std::max(0, static_cast<int>(Monsters[s.bystander].stats.hp));
  EXPECT_GE(loss, std::min(s.bystanderLow, s.bystanderHpBefore));
  EXPECT_LE(loss, s.bystanderHigh);
}

void Summoned(Seen& s) {
  ASSERT_GE(s.summoned, 0) << "no monster was summoned";
  EXPECT_TRUE(Monsters[s.summoned].active);
  EXPECT_EQ(GetMonsterNo(s.summoned), kWisp);
  EXPECT_EQ(GetMonsterCount(), s.liveBefore + 1);
  // brightness 8f over the 16 ticks of step 3, then 128
  ASSERT_GE(s.fade.size(), 17u);
  std::vector<int> rising;
  for (int b : s.fade)
    if (rising.empty() || rising.back() != b) rising.push_back(b);
  const std::vector<int> expected = {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128};
  EXPECT_EQ(rising, expected);
  EXPECT_EQ(SummonedMonster, -1);
}

void HealedBy(Seen& s, int percent) {
  const int max = Monsters[s.user].stats.maxHp;
  EXPECT_EQ(Monsters[s.user].stats.hp, std::min(max, s.userHpBefore + max * percent / 100));
}

void HalfHp(Seen& s) { Monsters[s.user].stats.hp = Monsters[s.user].stats.maxHp / 2; }

void Gone(Seen& s) {
  EXPECT_FALSE(Monsters[s.user].active);
  EXPECT_EQ(GetMonsterCount(), s.liveBefore - 1 - (s.bystander >= 0 && !Monsters[s.bystander].active ? 1 : 0));
}

// A bag with n stealable stacks and 10,000 gold.
void Bag(Seen& s, size_t n) {
  EmptyBag();
  const std::vector<int> ids = StealableItems();
  Gold = 10000;
  ASSERT_GE(ids.size(), n) << "the sample has too few stealable items";
  for (size_t i = 0; i < n; ++i) {
    AddItem(0, ids[i], 2, 0);
    ASSERT_EQ(CountItem(0, ids[i]), 2);
    s.candidates.push_back(ids[i]);
  }
}

void ItemTaken(Seen& s) {
  int taken = 0;
  for (size_t i = 0; i < s.candidates.size(); ++i) taken += s.bagBefore[i] - CountItem(0, s.candidates[i]);
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(static_cast<int>(Gold), s.goldBefore);
  EXPECT_TRUE(s.popupShown);
}

void GoldTaken(Seen& s) {
  for (size_t i = 0; i < s.candidates.size(); ++i) EXPECT_EQ(CountItem(0, s.candidates[i]), s.bagBefore[i]);
  // g / 50 + g x (0-99) / 10000 of 10,000
  EXPECT_GE(s.goldBefore - static_cast<int>(Gold), 200);
  EXPECT_LE(s.goldBefore - static_cast<int>(Gold), 299);
  EXPECT_TRUE(s.popupShown);
}

// The effect's name from the bytes its buffer delivered: the WAV whose samples they begin with.
std::string SoundName(const Seen& s, uint32_t serial, const std::vector<std::string>& names) {
  platform::headless::UpdateSound();
  const std::vector<uint8_t>& played = platform::headless::SoundDelivered(serial);
  if (played.size() < 64) return "?";
  for (const std::string& name : names) {
    const std::vector<uint8_t> wav = ReadBytes(fs::path(s.gameFolder) / ("WAV/" + name + ".wav"));
    if (wav.size() >= 44 + 64 && std::equal(played.begin(), played.begin() + 64, wav.begin() + 44)) return name;
  }
  return "?";
}

// The sounds a sequence plays, by the step and frame that plays them; the looping one's stop.
struct SoundAt {
  int step, frame;
  const char* name;
};
struct SoundRow {
  int number;
  std::vector<SoundAt> sounds;
  int loopStopStep = 0, loopStopFrame = 0;  // 0: none looped
};
const SoundRow kSoundRows[] = {
    {40, {{1, 0, "028"}}},
    {64, {{2, 17, "113"}, {3, 14, "113"}, {3, 29, "113"}, {3, 44, "113"}, {3, 59, "113"}}},
    {115, {{2, 8, "108b"}}, 3, 30},
    {44, {{1, 0, "160a"}, {1, 32, "160b"}}, 4, 0},
};

void CheckSounds(const Seen& s, const SoundRow& r) {
  std::vector<std::string> names;
  for (const SoundAt& a : r.sounds) names.push_back(a.name);
  std::vector<std::string> seen;
  for (const Seen::SoundStart& p : s.sounds)
    seen.push_back(std::to_string(p.step) + ":" + std::to_string(p.frame) + " " + SoundName(s, p.serial, names));
  for (const SoundAt& a : r.sounds) {
    const std::string want = std::to_string(a.step) + ":" + std::to_string(a.frame) + " " + a.name;
    EXPECT_NE(std::find(seen.begin(), seen.end(), want), seen.end()) << want << " among " << ::testing::PrintToString(seen);
  }
  if (r.loopStopStep) {
    EXPECT_EQ(s.loopStopStep, r.loopStopStep);
    EXPECT_EQ(s.loopStopFrame, r.loopStopFrame);
  }
}

// The state as the end answers 1: nothing of the technique left behind, the members' HP, the
// row's own checks.
void CheckEnd(Seen& seen) {
  const TechRow& row = seen.row;
  // Nothing of the technique is left behind.
  EXPECT_EQ(IsMonsterTechRunning(), 0);
  EXPECT_EQ(IsSeChannelPlaying(15), 0);
  if (row.number != 66) {
    EXPECT_EQ(Animes[kMonsterTechAnimeSlot].animeCount, 0) << "slot 32 still holds data";
  }
  EXPECT_LT(SPR_GetSpriteAnimeNo(kMonsterTechSprite), 0);
  EXPECT_EQ(EffectPrimitiveLayer, 0u);
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ(r + g + b, 300);
  int live = 0;
  for (int m = 0; m < kMonsterCount; ++m)
    if (Monsters[m].active && Monsters[m].action < kActionDying) ++live;
  EXPECT_EQ(GetMonsterCount(), live);
  // The members' HP.
  ASSERT_EQ(seen.hpAfter.size(), seen.hpBefore.size());
  bool anyHurt = false;
  for (size_t s = 0; s < seen.hpAfter.size(); ++s) {
    if (seen.hpBefore[s] < 0) continue;
    EXPECT_GE(seen.hpAfter[s], 0);
    EXPECT_LE(seen.hpAfter[s], seen.hpBefore[s]);
    anyHurt = anyHurt || seen.hpAfter[s] < seen.hpBefore[s];
  }
  switch (row.hurt) {
    case Hurt::None: EXPECT_EQ(seen.hpAfter, seen.hpBefore); break;
    case Hurt::Leader: EXPECT_LT(seen.hpAfter[0], seen.hpBefore[0]) << "the leader was not hurt"; break;
    case Hurt::Any: EXPECT_TRUE(anyHurt) << "no member was hurt"; break;
    case Hurt::Unchecked: break;
  }
  if (row.status) LeaderStatusOrMiss(seen, row.status);
  if (row.check) row.check(seen);
  for (const SoundRow& r : kSoundRows)
    if (r.number == row.number && !row.damage && !row.large) CheckSounds(seen, r);
}

const TechRow kRows[] = {
    {"ordinary_blow", 1, kSlime, 1, Hurt::Leader},
    {"arms_11", 11, kHealer, 2, Hurt::Leader},
    {"boss_default", 1, kBoss, 2, Hurt::Any, 0, "boss", 3, 9, nullptr, nullptr, false, true},
    {"sting_40", 40, kSlime, 1, Hurt::None, 20},
    {"spray_41", 41, kSlime, 1, Hurt::None, 200},
    {"numbing_42", 42, kSlime, 1, Hurt::None, 202},
    {"arrow_43", 43, kArcher, 2, Hurt::Leader},
    {"charge_44", 44, kSlime, 2, Hurt::Leader, 0, nullptr, 0, 0, nullptr,
     [](Seen& s) {
       BackOnStart(s);
       EXPECT_EQ(s.hpLosses[0], 1) << "the charge strikes the leader once";
       // it ran at the leader and came back
       int nearest = 99;
       for (auto [x, y] : s.userCells)
         nearest = std::min(nearest, std::max(std::abs(x - CharacterTable[s.Leader()].x), std::abs(y - CharacterTable[s.Leader()].y)));
       EXPECT_LT(nearest, 4);
     }},
    // A blow begun beside the charge, as a record of a melee execution kind starts it: the
    // sequence steps the blow to its end beside its own run, and the leader is struck once.
    {"charge_44_beside_a_blow", 44, kSlime, 2, Hurt::Leader, 0, nullptr, 0, 0,
     [](Seen&) { const_cast<MonsterTech*>(GetMonsterTechRecord(44))->aiKind = 2; },
     [](Seen& s) {
       const_cast<MonsterTech*>(GetMonsterTechRecord(44))->aiKind = 11;
       BackOnStart(s);
       EXPECT_EQ(s.hpLosses[0], 1) << "the leader is struck once";
       EXPECT_EQ(WeaponAttack.active, 0) << "the blow is left running";
     }},
    {"call_45", 45, kHealer, 2, Hurt::None, 0, "call", 3, 8, nullptr, Summoned},
    {"rage_46", 46, kSlime, 2, Hurt::None, 0, nullptr, 0, 0, nullptr, [](Seen& s) { UserStatus(s, 0); }},
    {"fire_arrow_47", 47, kArcher, 2, Hurt::Leader},
    {"poison_arrow_48", 48, kArcher, 1, Hurt::Leader, 200},
    {"ice_arrow_49", 49, kArcher, 2, Hurt::Leader},
    {"stone_50", 50, kArcher, 2, Hurt::Leader},
    {"bite_51", 51, kSlime, 1, Hurt::Leader},
    {"call_52", 52, kHealer, 2, Hurt::None, 0, nullptr, 0, 0, nullptr, Summoned},
    {"sleep_53", 53, kSlime, 1, Hurt::None, 201},
    {"storm_54", 54, kArcher, 1, Hurt::Any, 206, "storm", 3, 10},
    {"ice_claw_55", 55, kSlime, 1, Hurt::Leader, 206},
    {"boulder_56", 56, kArcher, 2, Hurt::Leader},
    {"charge_57", 57, kSlime, 2, Hurt::Leader, 0, nullptr, 0, 0, nullptr, BackOnStart},
    {"spin_58", 58, kSlime, 1, Hurt::Any, 0, nullptr, 0, 0, nullptr,
     [](Seen& s) {
       BackOnStart(s);
       BystanderByFormula(s);
     },
     true},
    {"whirl_59", 59, kSlime, 1, Hurt::Leader, 0, nullptr, 0, 0, nullptr, BystanderByFormula, true, false, true},
    {"thorn_60", 60, kArcher, 2, Hurt::Leader},
    {"scratch_61", 61, kSlime, 1, Hurt::Leader},
    {"spear_62", 62, kArcher, 2, Hurt::Leader},
    {"whirl_63", 63, kSlime, 1, Hurt::Leader, 0, nullptr, 0, 0, nullptr, BystanderByFormula, true, false, true},
    {"ice_breath_64", 64, kSlime, 1, Hurt::Leader, 206, "breath_ice", 3, 20},
    {"fire_breath_65", 65, kSlime, 1, Hurt::Leader, 0, "breath_fire", 3, 20},
    {"drain_66", 66, kSlime, 1, Hurt::Leader, 0, nullptr, 0, 0, HalfHp,
     [](Seen& s) { EXPECT_GT(Monsters[s.user].stats.hp, s.userHpBefore); }},
    {"dark_breath_67", 67, kSlime, 1, Hurt::Leader, 207, "breath_dark", 3, 20},
    {"fire_shot_68", 68, kArcher, 2, Hurt::Leader},
    {"cold_shot_69", 69, kArcher, 1, Hurt::Leader, 206},
    {"poison_ball_70", 70, kArcher, 1, Hurt::Leader, 201},
    {"headbutt_71", 71, kSlime, 1, Hurt::Leader},
    {"spit_72", 72, kArcher, 2, Hurt::Leader},
    {"guard_73", 73, kSlime, 2, Hurt::None, 0, nullptr, 0, 0, nullptr, [](Seen& s) { UserStatus(s, 7); }},
    {"heal_74", 74, kHealer, 2, Hurt::None, 0, nullptr, 0, 0, HalfHp, [](Seen& s) { HealedBy(s, 20); }},
    {"heal_75", 75, kHealer, 2, Hurt::None, 0, nullptr, 0, 0, HalfHp, [](Seen& s) { HealedBy(s, 50); }},
    {"defence_76", 76, kSlime, 2, Hurt::None, 0, nullptr, 0, 0, nullptr, [](Seen& s) { UserStatus(s, 3); }},
    {"focus_77", 77, kSlime, 2, Hurt::None, 0, nullptr, 0, 0, nullptr, [](Seen& s) { UserStatus(s, 2); }},
    {"haste_78", 78, kSlime, 2, Hurt::None, 0, nullptr, 0, 0, nullptr, [](Seen& s) { UserStatus(s, 4); }},
    {"bolt_79", 79, kArcher, 2, Hurt::Leader},
    {"tail_80", 80, kSlime, 1, Hurt::Leader},
    {"ice_thorn_81", 81, kArcher, 1, Hurt::Leader, 206},
    {"venom_fang_82", 82, kSlime, 1, Hurt::Leader, 201},
    {"change_83", 83, kSlime, 2, Hurt::None, 0, nullptr, 0, 0, nullptr,
     [](Seen& s) {
       const int k = Monsters[s.user].kindSlot;
       EXPECT_NE(k, s.userKindBefore);
       EXPECT_GE(k, 0);
       EXPECT_LE(k, 4);
       EXPECT_GT(MonsterKindSlots[k].number, 0);
       EXPECT_EQ(Monsters[s.user].animeSlot, 2 * k);  // its pictures follow
     }},
    {"theft_item_84", 84, kBat, 1, Hurt::Leader, 0, nullptr, 0, 0, [](Seen& s) { Bag(s, 3); },
     [](Seen& s) {
       // with three candidates an item on a draw below 5, else gold
       if (static_cast<int>(Gold) == s.goldBefore) ItemTaken(s);
       else GoldTaken(s);
     }},
    {"theft_gold_85", 85, kBat, 1, Hurt::Leader, 0, nullptr, 0, 0, [](Seen& s) { Bag(s, 32); }, GoldTaken, false,
     false, false, 32},
    {"stomp_86", 86, kSlime, 1, Hurt::Leader},
    {"frost_arrow_87", 87, kArcher, 1, Hurt::Leader, 206},
    {"body_blow_88", 88, kSlime, 1, Hurt::Leader},
    {"fire_ball_89", 89, kArcher, 2, Hurt::Leader},
    {"poison_thorn_90", 90, kSlime, 1, Hurt::Leader, 201},
    {"wind_blade_91", 91, kArcher, 2, Hurt::Leader},
    {"arrow_rain_92", 92, kArcher, 2, Hurt::Leader},
    {"sling_93", 93, kArcher, 2, Hurt::Leader},
    {"regrow_94", 94, kHealer, 2, Hurt::None, 0, nullptr, 0, 0, HalfHp, [](Seen& s) { HealedBy(s, 30); }},
    {"life_light_95", 95, kSlime, 1, Hurt::None},
    {"blessing_96", 96, kSlime, 1, Hurt::None},
    {"beam_97", 97, kArcher, 2, Hurt::Leader, 0, "beam_97", 3, 24},
    {"beam_98", 98, kArcher, 1, Hurt::Leader, 202},
    {"beam_99", 99, kArcher, 1, Hurt::Leader, 206},
    {"beam_100", 100, kArcher, 1, Hurt::Leader, 201},
    {"flash_101", 101, kArcher, 2, Hurt::Leader},
    {"arms_102", 102, kHealer, 2, Hurt::Leader},
    {"blue_beam_103", 103, kArcher, 2, Hurt::Leader},
    {"blast_104", 104, kBomb, 1, Hurt::Leader, 0, "blast", 3, 6, nullptr,
     [](Seen& s) {
       Gone(s);
       BystanderByFormula(s);
     },
     true},
    {"burst_105", 105, kBomb, 1, Hurt::Leader, 0, nullptr, 0, 0, nullptr,
     [](Seen& s) {
       Gone(s);
       BystanderByFormula(s);
     },
     true},
    {"probe_106", 106, kArcher, 2, Hurt::Unchecked},
    {"swallow_107", 107, kSlime, 1, Hurt::Leader, 0, "swallow", 3, 5, nullptr,
     [](Seen& s) {
       // pulled in and shrunk over ten ticks, then given back whole at its own place
       EXPECT_NE(*std::min_element(s.scales.begin(), s.scales.end()), 256);
       EXPECT_NE(*std::max_element(s.offsetsX.begin(), s.offsetsX.end()) -
                     *std::min_element(s.offsetsX.begin(), s.offsetsX.end()),
                 0);
       EXPECT_EQ(CharacterTable[s.Leader()].offsetX, 0);
       EXPECT_EQ(CharacterTable[s.Leader()].offsetY, 0);
     }},
    {"sleep_shot_108", 108, kArcher, 1, Hurt::Leader, 201},
    {"freeze_shot_109", 109, kArcher, 1, Hurt::Leader, 206},
    {"confusing_hand_110", 110, kSlime, 1, Hurt::Leader, 204},
    {"thunder_shot_111", 111, kArcher, 2, Hurt::Leader},
    {"poison_claw_112", 112, kSlime, 1, Hurt::Leader, 200},
    {"fireballs_113", 113, kArcher, 3, Hurt::Leader, 0, "fireballs", 3, 40},
    {"column_114", 114, kArcher, 2, Hurt::Any, 0, "column", 4, 12},
    {"meteors_115", 115, kArcher, 2, Hurt::Any, 0, "meteors", 3, 20},
    {"fire_breath_116", 116, kSlime, 1, Hurt::Leader},
    {"waking_117", 117, kSlime, 2, Hurt::None},
    {"ruin_beam_118", 118, kArcher, 2, Hurt::Leader, 0, "beam_118", 3, 14},
    {"thunder_spear_119", 119, kArcher, 2, Hurt::Leader},
    {"fang_120", 120, kSlime, 1, Hurt::Leader},
    {"leap_121", 121, kSlime, 2, Hurt::Leader, 0, nullptr, 0, 0, nullptr,
     [](Seen& s) {
       BackOnStart(s);
       // it landed beside the leader on the way
       int nearest = 99;
       for (auto [x, y] : s.userCells)
         nearest = std::min(nearest, std::abs(x - CharacterTable[s.Leader()].x) + std::abs(y - CharacterTable[s.Leader()].y));
       EXPECT_LT(nearest, 8);
     }},
    {"arrow_storm_122", 122, kArcher, 2, Hurt::Leader},
    {"smash_123", 123, kSlime, 1, Hurt::Leader},
    {"press_124", 124, kSlime, 1, Hurt::Leader},
    {"vortex_125", 125, kArcher, 2, Hurt::Any, 0, "vortex", 5, 8},
    {"mark_126", 126, kArcher, 2, Hurt::None, 0, nullptr, 0, 0, nullptr,
     [](Seen&) {
       int marked = 0;
       for (const FieldPartySlot& f : FieldParty)
         if (f.active && GetStatus(kWhoCharacter, static_cast<int>(f.character), 900)) ++marked;
       EXPECT_EQ(marked, 1);
     }},
    {"streaks_127", 127, kArcher, 2, Hurt::Any, 0, "streaks", 3, 10},
    {"dark_arrow_128", 128, kArcher, 2, Hurt::Leader},
    {"large_breath_65", 65, kLargeBody, 2, Hurt::Unchecked, 0, "breath_large", 3, 30, nullptr, nullptr, false, true},
};

// Spoilt data: the technique table cut to its first 40 records, or counting 200 over its 89; a
// pack entry renamed so that the game no longer finds it.
void ShortTechTable(test::TempGameFolder& folder) {
  std::vector<uint8_t> table = folder.Read("DAT/MnstTech.dat");
  table.resize(4 + 40 * test::kMonsterTechBytes);
  table[0] = 40;
  table[1] = table[2] = table[3] = 0;
  folder.Write("DAT/MnstTech.dat", table);
}

void TechCountPast89(test::TempGameFolder& folder) {
  std::vector<uint8_t> table = folder.Read("DAT/MnstTech.dat");
  table[0] = 200;
  folder.Write("DAT/MnstTech.dat", table);
}

void HideEntry(test::TempGameFolder& folder, const std::string& name) {
  std::vector<uint8_t> pack = folder.Read("grpdata.pac");
  const auto at = std::search(pack.begin(), pack.end(), name.begin(), name.end());
  ASSERT_NE(at, pack.end()) << name;
  *at = 'x';  // its first letter changed: no such entry
  folder.Write("grpdata.pac", pack);
}

void HideBreath3(test::TempGameFolder& folder) { HideEntry(folder, "bref3.msa"); }
void HideStorm(test::TempGameFolder& folder) { HideEntry(folder, "tec06390.msa"); }

void StaysOnTheMap(Seen& s) {
  for (auto [x, y] : s.userCells) {
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
  }
  BackOnStart(s);
}

// Bad data and edges: each still ends, with nothing left behind, under the sanitizers.
const TechRow kBadRows[] = {
    {"beam_beyond_a_short_table", 97, kArcher, 2, Hurt::Unchecked, 0, nullptr, 0, 0, nullptr, nullptr, false, false,
     false, 0, -1, Edge::None, ShortTechTable},
    {"shot_of_a_table_counting_past_89", 128, kArcher, 2, Hurt::Leader, 0, nullptr, 0, 0, nullptr, nullptr, false,
     false, false, 0, -1, Edge::None, TechCountPast89},
    {"breath_without_bref3", 65, kSlime, 1, Hurt::Unchecked, 0, nullptr, 0, 0, nullptr, nullptr, false, false, false, 0,
     7, Edge::None, HideBreath3},
    {"storm_without_tec06390", 54, kArcher, 1, Hurt::Unchecked, 0, nullptr, 0, 0, nullptr, nullptr, false, false, false,
     0, -1, Edge::None, HideStorm},
    {"breath_at_the_corner", 64, kSlime, 1, Hurt::Unchecked, 0, nullptr, 0, 0, nullptr, nullptr, false, false, false, 0,
     -1, Edge::Corner},
    {"leap_from_the_top_row", 121, kSlime, 1, Hurt::Unchecked, 0, nullptr, 0, 0, nullptr, StaysOnTheMap, false, false,
     false, 0, -1, Edge::TopRow},
};

void PrintTo(const TechRow& row, std::ostream* out) { *out << row.name; }

class MonsterTechnique : public SampleGame, public ::testing::WithParamInterface<TechRow> {
 protected:
  // The kinds of the large body and the boss beside the sample's: copies of the slime's record.
  void AddLargeKinds() {
    std::vector<uint8_t> kinds = ReadBytes(Game("DAT/mnstr.dat"));
    const size_t record = test::kMonsterKindBytes;
    ASSERT_GE(kinds.size(), 4 + 2 * record);
    const std::vector<uint8_t> slime(kinds.begin() + 4 + record, kinds.begin() + 4 + 2 * record);
    kinds.resize(4 + record * (kBoss + 1), 0);
    for (int n : {kLargeBody, kBoss}) std::copy(slime.begin(), slime.end(), kinds.begin() + 4 + record * n);
    folder.Write("DAT/mnstr.dat", kinds);
  }
};

TEST_P(MonsterTechnique, RunsToItsEnd) {
  const TechRow& row = GetParam();
  if (row.damage) row.damage(folder);
  if (row.large) AddLargeKinds();
  if (row.spins) {
    std::vector<uint8_t> kinds = ReadBytes(Game("DAT/mnstr.dat"));
    kinds.at(4 + test::kMonsterKindBytes * row.user + 70 + 1) = 24;
    folder.Write("DAT/mnstr.dat", kinds);
  }
  if (row.stealables) {
    std::vector<uint8_t> items = ReadBytes(Game("DAT/item.dat"));
    const size_t n = 300 + static_cast<size_t>(row.stealables);
    const std::vector<uint8_t> herb(items.begin() + 4 + 5 * test::kItemRecordBytes,
                                    items.begin() + 4 + 6 * test::kItemRecordBytes);
    if (items.size() < 4 + n * test::kItemRecordBytes) items.resize(4 + n * test::kItemRecordBytes, 0);
    for (size_t id = 300; id < n; ++id) std::copy(herb.begin(), herb.end(), items.begin() + 4 + id * test::kItemRecordBytes);
    const uint32_t count = std::max<uint32_t>(static_cast<uint32_t>(n), items[0] | items[1] << 8);
    for (int k = 0; k < 4; ++k) items[k] = static_cast<uint8_t>(count >> (8 * k));
    folder.Write("DAT/item.dat", items);
  }
  Seen seen(row);
  seen.folder = Game("captures").string();
  seen.gameFolder = folder.path();
  fs::create_directories(seen.folder);
  DungeonTicks road;
  road.formCompany = [] {
    platform::SeedRandom(2024);
    ClearParty();
    for (int c = 0; c < 3; ++c) AddCharacter(c, 10);
    for (int c = 0; c < 3; ++c) JoinFieldParty(FindRosterSlot(c));
  };
  road.onTick = [&] { seen.Tick(); };
  EXPECT_EQ(road.PlayThrough(log, [&](const char* script) { return Play(script); }), 0);

  ASSERT_TRUE(seen.placed) << "the party never waited for a command";
  ASSERT_FALSE(seen.failed) << "ticks " << seen.ticks;
  ASSERT_TRUE(seen.ended) << "step " << seen.lastStep << " frame " << seen.lastFrame;
  EXPECT_LE(seen.endTick, kTickLimit) << "the technique did not end";
  if (row.capture) {
    ASSERT_TRUE(seen.captured) << "step " << row.captureStep << " frame " << row.captureFrame << " never ran";
    const std::string name = std::string("monster_tech_") + row.capture;
    EXPECT_TRUE(test::MatchesStoredPicture(seen.picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                           kBuild + "/" + name + "_actual.png"));
  }
  FreeDungeonMap();
}

INSTANTIATE_TEST_SUITE_P(Techniques, MonsterTechnique, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TechRow>& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(DamagedTechniques, MonsterTechnique, ::testing::ValuesIn(kBadRows),
                         [](const ::testing::TestParamInfo<TechRow>& i) { return std::string(i.param.name); });

// The whole program: the launcher's party of characters 1-3 (level 5) on a floor of dungeon 0
// swings at nothing every 400 ms until swingsUntil while the floor's monsters act; then the
// captures and the close.
std::string PartySwingsScript(int floor, int swingsUntil, const std::string& ending) {
  std::string script = "at 500 launcher 1008 1\nat 500 launcher 1005 0\nat 500 launcher 1012 " + std::to_string(floor) +
                       "\nat 500 launcher 1015 0\n"
                       "at 500 launcher 1031 0\nat 500 launcher 1016 1\nat 500 launcher 1023 5\nat 500 launcher 1032 1\n"
                       "at 500 launcher 1018 1\nat 500 launcher 1025 5\nat 500 launcher 1034 1\nat 500 launcher 1017 1\n"
                       "at 500 launcher 1024 5\nat 500 launcher 1033 1\nat 600 launcher go\n";
  for (int t = 1200; t < swingsUntil; t += 400)
    script += "at " + std::to_string(t) + " key 2c down\nat " + std::to_string(t + 60) + " key 2c up\n";
  return script + ending;
}

// Floor 1: the archer in line fires its beam across the screen twice, captured at its spread.
std::string FloorOneScript() {
  return PartySwingsScript(1, 17200, "at 9700 capture beam_first.png\nat 15700 capture beam_second.png\nat 17500 close\n");
}
const std::vector<std::string> kFloorOneCaptures = {"beam_first", "beam_second"};

// Floor 2: the bomb walks up beside the party and blows itself up; the blast strikes round it and
// the bomb is gone.
std::string FloorTwoScript() {
  return PartySwingsScript(2, 57800, "at 58600 capture blast.png\nat 60500 capture after_blast.png\nat 60600 close\n");
}
const std::vector<std::string> kFloorTwoCaptures = {"blast", "after_blast"};

void ExpectProgramCaptures(const fs::path& captures, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng((captures / (name + ".png")).string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/monster_tech_program_" +
                                                        name + ".png",
                                           kBuild + "/monster_tech_program_" + name + "_actual.png"));
  }
}

// The monster techniques of a run in this process as they begin and end: onBegin and onEnd see
// the engine's state.
struct TechniqueWatch {
  std::vector<int> started;
  int ended = 0, last = 0;
  std::function<void()> onBegin, onEnd;
  void Tick() {
    const int s = MonsterTechState.step;
    if (s != 0 && last == 0) {
      started.push_back(MonsterTechState.number);
      if (onBegin) onBegin();
    }
    if (s == 0 && last != 0) {
      ++ended;
      if (onEnd) onEnd();
    }
    last = s;
  }
};

class ProgramRun : public SampleGame {
 protected:
  void PlayWatched(const std::string& script, TechniqueWatch& watch) {
    platform::headless::SetDeveloperStart(true);
    NextTickTime = kNoTick;
    fs::create_directories(Game("captures"));
    platform::headless::SetCaptureDir(Game("captures").string());
    log.onStep = [&watch](const std::string& step) {
      if (step == "DungeonFrame") watch.Tick();
    };
    EXPECT_EQ(Play(script), 0);
    platform::headless::SetCaptureDir("");
    log.onStep = nullptr;
  }
};

int PartyHp() {
  int hp = 0;
  for (const FieldPartySlot& f : FieldParty)
    if (f.active) hp += CharacterTable[f.character].stats.hp;
  return hp;
}

TEST_F(ProgramRun, OnFloorOneTheArchersBeamCrossesTheScreen) {
  TechniqueWatch watch;
  int hpAtStart = -1, hpAfter = -1;
  watch.onBegin = [&] {
    if (hpAtStart < 0) hpAtStart = PartyHp();
  };
  watch.onEnd = [&] {
    if (hpAfter < 0) hpAfter = PartyHp();
  };
  PlayWatched(FloorOneScript(), watch);
  EXPECT_LT(hpAfter, hpAtStart) << "the first beam hurt no member";
  // The archer's beam twice, each to its end.
  ASSERT_GE(watch.started.size(), 2u);
  EXPECT_EQ(watch.started[0], 97);
  EXPECT_EQ(watch.started[1], 97);
  EXPECT_GE(watch.ended, 2) << ::testing::PrintToString(watch.started);
  ExpectProgramCaptures(Game("captures"), kFloorOneCaptures);
  FreeDungeonMap();
}

TEST_F(ProgramRun, TheBuiltProgramShowsTheArchersBeamOnFloorOne) {
  EXPECT_EQ(RunProgram(FloorOneScript(), "KT_DEVELOPER_START=1"), 0) << programErrors;
  ExpectProgramCaptures(Game("captures"), kFloorOneCaptures);
}

TEST_F(ProgramRun, OnFloorTwoTheBombBlowsItselfUpBesideTheParty) {
  int bomb = -1, liveAtStart = -1, liveAfter = -1, hpAtStart = 0, hpAfter = 0;
  TechniqueWatch watch;
  watch.onBegin = [&] {
    if (MonsterTechState.number != 104 || bomb >= 0) return;
    bomb = MonsterTechState.user;
    liveAtStart = GetMonsterCount();
    hpAtStart = PartyHp();
  };
  watch.onEnd = [&] {
    if (bomb < 0 || liveAfter >= 0) return;
    liveAfter = GetMonsterCount();
    hpAfter = PartyHp();
  };
  PlayWatched(FloorTwoScript(), watch);
  ASSERT_GE(bomb, 0) << "the bomb never blew up: " << ::testing::PrintToString(watch.started);
  EXPECT_EQ(liveAfter, liveAtStart - 1);
  EXPECT_LT(hpAfter, hpAtStart);
  EXPECT_FALSE(Monsters[bomb].active && GetMonsterNo(bomb) == kBomb);
  ExpectProgramCaptures(Game("captures"), kFloorTwoCaptures);
  FreeDungeonMap();
}

TEST_F(ProgramRun, TheBuiltProgramShowsTheBombsBlastOnFloorTwo) {
  // the run is longer than the program's usual minute
  EXPECT_EQ(RunProgram(FloorTwoScript(), "KT_DEVELOPER_START=1 KT_MAX_MS=70000"), 0) << programErrors;
  ExpectProgramCaptures(Game("captures"), kFloorTwoCaptures);
}

}  // namespace
}  // namespace kt

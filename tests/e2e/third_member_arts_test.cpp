// The arts (비기) of the sample slot on the way to the dungeon: its third member, character 2, has
// learned one of each kind of cut-in, and the sample holds what each shows and sounds. A road
// loads the slot from the title, walks down into dungeon 0 and, on floor 1, uses each art at the
// third member's turn from the command ring: the ring, the action ring and the list by keys, the
// monster by the pointer. It hears each art's voice and checks every number shown against the HP
// the monsters lost on that tick. The other members turn away from the monsters and strike the
// air, the third passes while no monster is in its art's reach. The road presses its keys through
// the input script at the virtual time it presses them; the built program plays that script and
// shows the same pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/hit_sequences.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/bmp.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/save.h"
#include "game/script_vm.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/map_file.h"
#include "menus/command_ring.h"
#include "menus/menu_window.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "techniques/cut_ins.h"
#include "techniques/party_tech.h"
#include "tests/e2e/dungeon_ticks.h"
#include "tests/e2e/input_lines.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/sound_heard.h"
#include "tests/support/msa_writer.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

constexpr int kArtist = 2;  // the slot's third walking member
constexpr int kStrike = 100, kVolley = 97, kLight = 111;
constexpr int kWhirl = 0;  // 돌개바람, on the member itself

// Each art of the third member: its kind's routine (a strike of one monster, a volley on an area,
// the light round the actor), the animation the routine shows it with, learned in the slot and only
// by a grant in the new game's table, usable with the member's weapon, its animation in every weapon
// variant, the cut-in's picture and the member's voice clip for it.
TEST_F(SampleGame, TheSlotOnTheWayToTheDungeonHasLearnedOneArtOfEachFamily) {
  ASSERT_EQ(LoadCharacterTables(), 1);
  ASSERT_EQ(LoadItemData(), 1);
  for (int t : {kStrike, kVolley, kLight}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(TechLearnTable[kArtist][t].flags & 0x80, 0) << "a new game starts with it";
    EXPECT_NE(TechLearnTable[kArtist][t].flags & 0x03, 0) << "no grant can teach it";
  }
  ASSERT_EQ(LoadGame(0), 1);
  ASSERT_EQ(FieldParty[2].active, 1u);
  ASSERT_EQ(FieldParty[2].character, static_cast<uint32_t>(kArtist));

  struct Art {
    int tech, subKind;
    bool area;
    int hits;  // the tagged frames the routine needs of the animation it shows
  };
  // The strike deals its damage on its hits; the volley fires on every tagged frame and bursts
  // on the thirteenth; the light shows animations 0 and 1 and needs no tag.
  const Art arts[] = {{kStrike, 3, false, 1}, {kVolley, 3, true, 13}, {kLight, 4, false, 0}};
  ASSERT_EQ(test::StartSpriteSystem(), 1);
  constexpr int kSlot = 900;
  for (const Art& a : arts) {
    SCOPED_TRACE(a.tech);
    const TechRecord& t = TechTable[a.tech];
    EXPECT_EQ(t.kind, 2);
    EXPECT_EQ(t.subKind, a.subKind);
    EXPECT_NE(t.special, 0);
    EXPECT_EQ(t.area > 0, a.area);
    EXPECT_NE(t.actorAnime, 0);
    EXPECT_NE(TechLearnTable[kArtist][a.tech].flags & 0x80, 0) << "not learned in the slot";
    EXPECT_EQ(CanUseTech(kArtist, a.tech), 1);
    for (int v = 0; v < 5; ++v) {
      char name[32];
      std::snprintf(name, sizeof name, "tec%03d%d%d.msa", a.tech, kArtist, v);
      ASSERT_GT(SPR_LoadMsa("grpdata.pac", name, kSlot, 0), 0) << name;
      EXPECT_GE(CountAnimeHits(kSlot, 0), a.hits) << name;
      EXPECT_GT(SPR_GetAnimeLength(kSlot, 0), 0) << name;
      EXPECT_GT(SPR_GetAnimeLength(kSlot, 1), 0) << name;
      SPR_FreeMsa(kSlot, 1);
    }
    EXPECT_NE(GetTechVoiceClip(a.tech, kArtist), kNoVoice);
    char voice[16];
    GetTechVoiceName(a.tech, kArtist, voice, sizeof voice);
    EXPECT_TRUE(fs::exists(Game(std::string("WAV/") + voice + ".wav"))) << voice;
  }
  test::StopSpriteSystem();
  ImageRecord picture = {};
  ASSERT_EQ(LoadPackBmp("grpdata.pac", "GRP001.BMP", &picture), 1);
  EXPECT_EQ(picture.width, 576);
  EXPECT_EQ(picture.height, 448);
  FreeImage(&picture);
}


// ---------------------------------------------------------------------------------------------
// The road.

namespace sc = platform::scan;

constexpr uint32_t kClockStart = 0x00010000;  // the headless clock at a start; script times count from it
constexpr uint32_t kLimitMs = 240000;

// The opening skipped with Enter held, the title's load item (down twice), its window, slot 0
// (one step down), decide; the pointer aside once the field is up.
const char* const kLoadSlotZero =
    "at 100 key 1c down\nat 2300 key 1c up\nat 3400 key d0 down\nat 3450 key d0 up\n"
    "at 3600 key d0 down\nat 3650 key d0 up\nat 3800 key 1c down\nat 3850 key 1c up\n"
    "at 4200 key d0 down\nat 4250 key d0 up\nat 4600 key 1c down\nat 4650 key 1c up\n"
    "at 6000 mouse 630 470\n";

struct ArtRoad {
  int tech;
  const char* name;  // the pictures' part
};
const ArtRoad kStrikeRoad = {kStrike, "strike"}, kVolleyRoad = {kVolley, "volley"}, kLightRoad = {kLight, "light"};

// One art's run as the road saw it.
struct ArtSeen {
  bool started = false, ended = false, heard = false;
  int spBefore = -1, spAfter = -1, targets = 0;
  std::vector<int> numbers;      // every damage number shown, in order
  std::map<int, int> hpLost;     // by monster
  std::vector<std::string> faults;  // ticks whose numbers and HP disagree
  bool cutIn = false, blow = false;  // the pictures taken
  int passesBefore = 0;  // the third member's turns passed since the art before (or the floor's start)
  int brightest = 0;     // the highest screen tint while it ran
  bool pictureShown = false;  // the cut-in's picture over the whole view on a drawn frame
};

struct Block {
  int x = 0, y = 0;
  bool operator==(const Block&) const = default;
};
Block BlockOf(int x, int y) { return {x / 4, y / 4}; }
CharacterRecord& Member(int slot) { return CharacterTable[FieldParty[slot].character]; }

// The third member's voice clip for an art.
std::string VoiceName(int tech) {
  char name[16];
  GetTechVoiceName(tech, kArtist, name, sizeof name);
  return name;
}

bool FieldIdle() { return GetGameMode() == 4 && EventScript.state == kScriptIdle && FieldFade.r == 128; }

class ThirdMemberArts : public SampleGame {
 protected:
  // Plays the road until the arts have run in their order and the party waits again, then
  // closes. Answers the script the road made.
  std::string PlayRoad(std::vector<ArtRoad> arts = {kStrikeRoad, kVolleyRoad, kLightRoad}) {
    arts_ = std::move(arts);
    seen.assign(arts_.size(), ArtSeen{});
    lines_.Add(kLoadSlotZero);
    EXPECT_EQ(lines_.PlayRoad(log, Game("captures").string(), kLimitMs, [this] { Watch(); }, [this] { Frame(); },
                              [this](const std::string& script) { return Play(script); }),
              0)
        << "the road ran out of time at art " << art_ << ", step " << step_;
    FreeDungeonMap();
    return lines_.Text();
  }

  // The stored pictures against the captures of the last run in the game folder.
  void ExpectCaptures() {
    std::vector<std::string> names = {"list"};
    for (const ArtRoad& a : arts_)
      for (const char* part : {"_cut_in", "_blow"}) names.push_back(std::string(a.name) + part);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      test::RgbPicture picture;
      ASSERT_TRUE(test::ReadPng(Game("captures/" + name + ".png").string(), &picture));
      const std::string stored = "third_member_arts_" + name;
      EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + stored + ".png",
                                             kBuild + "/" + stored + "_actual.png"));
    }
  }

  int ArtCount() const { return static_cast<int>(arts_.size()); }

  std::vector<ArtRoad> arts_;
  std::vector<ArtSeen> seen;
  test::InputLines lines_{kClockStart};

 private:
  enum Step { kToField, kWalking, kOnFloor, kRing, kActionRing, kList, kChosen, kAim, kAimed, kConfirm, kRunning,
              kClosed };

  // The walking-party slot whose turn it is.
  static int Acting() { return GetActingMember() < 0 ? 0 : GetActingMember(); }

  // In the dungeon the party waits for a command.
  static bool PartyWaits() {
    return GetGameMode() == 7 && AwaitingCommand() && !IsTechRunning() && !IsCameraScrolling();
  }

  // The line of an art in the third member's list: the learned techniques below it.
  static int LineOf(int tech) {
    int line = 0;
    for (int t = 0; t < tech; ++t) line += (TechLearnTable[kArtist][t].flags & 0x80) ? 1 : 0;
    return line;
  }

  // The point of a monster the art can be aimed at, as the area choice reads the pointer: its
  // step within the art's reach of the view's centre, on a step without a wall.
  static bool AimPoint(int tech, int* x, int* y) {
    const int reach = 64 * TechTable[tech].range;
    for (int m = 0; m < kMonsterCount; ++m) {
      const MonsterRecord& r = Monsters[m];
      if (!r.active || r.stats.hp <= 0 || r.allied) continue;
      int sx = 0, sy = 0;
      TilePoint(r.x, r.y, &sx, &sy);
      if (!(288 - reach < sx && sx < 352 + reach && 208 - reach < sy && sy < 272 + reach)) continue;
      if (sx < 40 || sx > 600 || sy < 24 || sy > 430) continue;
      int tx = 0, ty = 0;
      ScreenToTile(sx, sy, &tx, &ty);
      if (FindMonsterAt(tx, ty) != m + 1) continue;
      if (GetMapWallAttr(18 + 4 * FloorBy4(tx - 18), 14 + 4 * FloorBy4(ty - 14)) != 0) continue;
      *x = sx;
      *y = sy;
      return true;
    }
    return false;
  }

  static int FloorBy4(int v) { return v >= 0 ? v / 4 : -((3 - v) / 4); }

  // Whether the third member's next art has a monster to strike.
  static bool InReach(int tech) {
    if (TechTable[tech].kind == 1) return true;  // on the member itself: no monster needed
    if (TechTable[tech].subKind == 4) {
      const CharacterRecord& a = Member(2);
      for (int m = 0; m < kMonsterCount; ++m) {
        const MonsterRecord& r = Monsters[m];
        if (!r.active || r.stats.hp <= 0 || r.allied) continue;
        bool near = false;
        for (int dy = -3; dy <= 3 && !near; ++dy)
          for (int dx = -4; dx <= 4 && !near; ++dx) near = FindMonsterAt(a.x + 4 * dx, a.y + 4 * dy) == m + 1;
        if (near) return true;
      }
      return false;
    }
    int x = 0, y = 0;
    return AimPoint(tech, &x, &y);
  }

  // A monster within a weapon's reach ahead of the block (a blow may reach past the block beside).
  static bool MonsterAhead(Block at, int d) {
    for (int m = 0; m < kMonsterCount; ++m) {
      const MonsterRecord& r = Monsters[m];
      if (!r.active || r.allied) continue;
      const Block b = BlockOf(r.x, r.y);
      for (int k = 1; k <= 3; ++k)
        if (b == Block{at.x + k * kDirDx[d], at.y + k * kDirDy[d]}) return true;
    }
    return false;
  }

  // The leader's or the second member's turn: turned away from the monsters (the leader with the
  // turn key held), a blow at the air.
  void PassTurn(int slot) {
    const Block at = BlockOf(Member(slot).x, Member(slot).y);
    const int facing = Member(slot).direction & 7;
    if (!MonsterAhead(at, facing)) {
      lines_.Tap(sc::Z);
      return;
    }
    for (int k = 1; k < 8; ++k) {
      const int t = (facing + 4 + (k % 2 ? k / 2 : -(k / 2)) + 8) % 8;
      if (MonsterAhead(at, t)) continue;
      lines_.Tap(kStepKeys[t], slot == 0 ? sc::LControl : 0);
      return;
    }
    lines_.Tap(sc::Z);
  }

  // Every tick: an art's start, the numbers its tick showed against the HP it took, its voice,
  // its end.
  void Watch() {
    if (art_ >= ArtCount()) return;
    ArtSeen& a = seen[art_];
    const int state = IsTechRunning();
    if (!a.started) {
      if (state == 0 || GetTechId() != arts_[art_].tech) return;
      a.started = true;
      voice_ = test::WaveHead(Game(std::string("WAV/") + VoiceName(arts_[art_].tech) + ".wav"));
      Snapshot();
      return;
    }
    if (a.ended) return;
    if (state == kTechRunning && a.targets == 0) a.targets = PartyTechState.targetCount;
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    a.brightest = std::max({a.brightest, r, g, b});
    a.heard = a.heard || test::SlotPlays(voice_);
    Compare(a);
    if (state == 0) {
      a.ended = true;
      a.spAfter = Member(2).stats.sp;
    }
  }

  void Snapshot() {
    for (int m = 0; m < kMonsterCount; ++m) hp_[m] = Monsters[m].active ? Monsters[m].stats.hp : -1;
    for (int p = 0; p < kNumberPopups; ++p) popups_[p] = NumberPopup[p];
    bounce_ = PopupBounceCounter;
  }

  // The numbers that rose since the last tick against the HP the monsters lost: a monster still
  // standing lost one of the numbers; the numbers left fell on monsters felled on this tick or
  // earlier in the art, which lost at most those.
  void Compare(ArtSeen& a) {
    std::multiset<int> numbers;
    int added = 0;
    for (int p = 0; p < kNumberPopups; ++p) {
      const NumberPopupRecord &now = NumberPopup[p], &was = popups_[p];
      if (!now.active) continue;
      if (was.active && was.x == now.x && was.y == now.y && was.value == now.value && was.style == now.style &&
          was.bounceSide == now.bounceSide)
        continue;
      ++added;
      if (now.style == 0) {
        numbers.insert(now.value);
        a.numbers.push_back(now.value);
      }
    }
    const int calls = static_cast<uint8_t>(PopupBounceCounter - bounce_);
    std::string fault;
    if (added != calls) fault += " popups seen " + std::to_string(added) + " of " + std::to_string(calls) + ";";
    int felledLoss = 0;
    bool felled = false;
    for (int m = 0; m < kMonsterCount; ++m) {
      if (hp_[m] == 0 && Monsters[m].active) felled = true;  // felled earlier in the art
      if (hp_[m] < 0 || !Monsters[m].active) continue;
      const int lost = hp_[m] - Monsters[m].stats.hp;
      if (lost == 0) continue;
      a.hpLost[m] += lost;
      if (Monsters[m].stats.hp == 0) {
        felledLoss += lost;
        felled = true;
        continue;
      }
      const auto it = numbers.find(lost);
      if (it == numbers.end()) {
        fault += " monster " + std::to_string(m) + " lost " + std::to_string(lost) + " with no such number;";
      } else {
        numbers.erase(it);
      }
    }
    int rest = 0;
    for (int n : numbers) rest += n;
    if (felled ? felledLoss > rest : rest != 0) {
      fault += " numbers left " + std::to_string(rest) + " against " + std::to_string(felledLoss) + " lost by felled ones;";
    }
    if (!fault.empty()) a.faults.push_back("tick " + std::to_string(PartyTechState.frameCounter) + ":" + fault);
    Snapshot();
  }

  // The pictures of an art while it runs.
  void Pictures(ArtSeen& a) {
    const int tech = arts_[art_].tech;
    const std::string name = arts_[art_].name;
    bool cutIn = false, blow = false;
    if (tech == kLight) {
      // the light gathering, then the whitened view's picture as the blow lands
      cutIn = PartyTechState.cutInStep == 0 && PartyTechState.cutInFrames >= 60;
      blow = PartyTechState.cutInStep == 0 && PartyTechState.cutInFrames >= 84;
    } else {
      // a few frames after the first number, and the cut-in's picture over the whole view: the
      // strike's after its last hit, the volley's flash after its last shots
      if (!a.numbers.empty() && ++framesSinceNumber_ == 4) blow = true;
      cutIn = tech == kStrike ? PartyTechState.phase == 4 && PartyTechState.phaseFrame >= 4
                              : PartyTechState.phase == 3 && PartyTechState.cutInFrames >= 80;
    }
    if (cutIn && !a.cutIn) {
      a.cutIn = true;
      lines_.Now("capture " + name + "_cut_in.png");
    }
    if (blow && !a.blow) {
      a.blow = true;
      lines_.Now("capture " + name + "_blow.png");
    }
  }

  // A ring's slot: once the ring stands open, its direction held until the highlight stands on
  // the slot, then Z with it. True once Z is pressed.
  bool RingSlot(int menu, int slot, uint8_t direction) {
    if (!holding_) {
      if (GetCurrentMenu() != menu || !MenuWindow[menu].shown || MenuStack.opening != -1) return false;
      lines_.Key(direction, true);
      holding_ = true;
      return false;
    }
    if (RingSettledSlot != slot || RingCursor != slot) return false;
    lines_.Tap(sc::Z, direction);
    holding_ = false;
    return true;
  }

  // Every shown frame: the key let go, the next command.
  void Frame() {
    if (art_ < ArtCount() && seen[art_].started && !seen[art_].ended && GetDisplayMode() == 5 && TechCutIn.layout == 1)
      seen[art_].pictureShown = true;
    if (lines_.Tapping()) return;
    const int tech = art_ < ArtCount() ? arts_[art_].tech : 0;
    switch (step_) {
      case kToField:  // down off the slot's place into the way down
        if (!FieldIdle() || CurrentEventMap != 1) return;
        lines_.Key(sc::Down, true);
        step_ = kWalking;
        return;
      case kWalking:
        if (FieldIdle()) return;
        lines_.Key(sc::Down, false);
        step_ = kOnFloor;
        return;
      case kOnFloor: {
        if (!PartyWaits()) return;
        if (art_ >= ArtCount()) {
          lines_.Now("close");
          step_ = kClosed;
          return;
        }
        const int slot = Acting();
        if (slot != 2) return PassTurn(slot);
        if (!InReach(tech)) {
          ++seen[art_].passesBefore;
          lines_.Tap(sc::LShift);  // the third member passes
          return;
        }
        seen[art_].spBefore = Member(2).stats.sp;
        lines_.Tap(sc::Space);
        step_ = kRing;
        return;
      }
      case kRing:  // the command ring's action slot, above
        if (RingSlot(kCommandRingMenu, 1, sc::Up)) step_ = kActionRing;
        return;
      case kActionRing:  // the action ring's technique slot, right
        if (RingSlot(kActionRingMenu, 2, sc::Right)) step_ = kList;
        return;
      case kList: {  // down the list a line at a time onto the art, Z
        const MenuWindowRecord& w = MenuWindow[kTechCastMenu];
        if (GetCurrentMenu() != kTechCastMenu || !w.shown || w.STATE != 1) return;
        const int line = w.PRM4 + w.PRM5, wanted = LineOf(tech);
        if (line != wanted) {
          lines_.Tap(line < wanted ? sc::Down : sc::Up, 0, 1);
          return;
        }
        if (art_ == 0 && !listTaken_) {
          listTaken_ = true;
          lines_.Now("capture list.png");
          return;
        }
        lines_.Tap(sc::Z);
        step_ = kChosen;
        return;
      }
      case kChosen:  // an art on the member itself may have run to its end by now
        if (IsTechRunning() == kTechRunning || (seen[art_].started && TechTable[tech].kind == 1)) {
          step_ = kRunning;
          return;
        }
        if (IsTechRunning() != kTechChooseAreaSpecial || PartyTechState.frameCounter < 2) return;
        step_ = kAim;
        return;
      case kAim: {  // the pointer onto the monster, a click
        int x = 0, y = 0;
        if (!AimPoint(tech, &x, &y)) return;
        aimX_ = x;
        aimY_ = y;
        lines_.Now("mouse " + std::to_string(x) + " " + std::to_string(y));
        step_ = kAimed;
        return;
      }
      case kAimed:
        if (!clicking_) {
          lines_.Now("mouse " + std::to_string(aimX_) + " " + std::to_string(aimY_) + " left down");
          clicking_ = true;
          return;
        }
        lines_.Now("mouse " + std::to_string(aimX_) + " " + std::to_string(aimY_) + " left up");
        lines_.Now("mouse 630 470");
        clicking_ = false;
        step_ = kConfirm;
        return;
      case kConfirm:  // an area is confirmed with Z once the view has slid there
        if (IsTechRunning() == kTechRunning) {
          step_ = kRunning;
          return;
        }
        if (IsTechRunning() == kTechChooseAreaSpecial && PartyTechState.step == 3) lines_.Tap(sc::Z);
        return;
      case kRunning:
        if (art_ < ArtCount() && seen[art_].started && !seen[art_].ended) Pictures(seen[art_]);
        if (art_ < ArtCount() && seen[art_].ended) {
          ++art_;
          framesSinceNumber_ = 0;
          step_ = kOnFloor;
        }
        return;
      default:
        return;
    }
  }

  int art_ = 0, step_ = kToField, framesSinceNumber_ = 0, aimX_ = 0, aimY_ = 0;
  bool listTaken_ = false, clicking_ = false, holding_ = false;
  std::vector<uint8_t> voice_;
  int hp_[kMonsterCount] = {};
  NumberPopupRecord popups_[kNumberPopups] = {};
  uint8_t bounce_ = 0;
};

// The three arts from the command ring on floor 1: each starts, is heard, strikes a monster and
// takes the HP its numbers show; then the built program on the road's script shows the same.
TEST_F(ThirdMemberArts, EachArtFromTheCommandRingShowsItsCutInAndTheHpItTook) {
  const std::string script = PlayRoad();
  for (int i = 0; i < ArtCount(); ++i) {
    const ArtSeen& a = seen[i];
    SCOPED_TRACE(arts_[i].tech);
    ASSERT_TRUE(a.started) << "the art never started";
    ASSERT_TRUE(a.ended);
    EXPECT_TRUE(a.heard) << VoiceName(arts_[i].tech);
    EXPECT_GE(a.targets, 1);
    EXPECT_FALSE(a.numbers.empty());
    EXPECT_FALSE(a.hpLost.empty()) << "no monster lost HP";
    EXPECT_TRUE(a.faults.empty()) << ::testing::PrintToString(a.faults);
    EXPECT_TRUE(a.cutIn && a.blow) << "pictures taken";
    if (arts_[i].tech == kLight) {
      EXPECT_EQ(a.spAfter, 0) << "the light spends all the member's SP";
    } else {
      EXPECT_EQ(a.spAfter, a.spBefore - TechTable[arts_[i].tech].spCost);
    }
    std::printf("art %d: numbers %s, HP lost %s, targets %d, SP %d -> %d\n", arts_[i].tech,
                ::testing::PrintToString(a.numbers).c_str(), ::testing::PrintToString(a.hpLost).c_str(), a.targets,
                a.spBefore, a.spAfter);
  }
  ExpectCaptures();

  fs::remove_all(Game("captures"));
  const std::string limit = std::to_string(lines_.LastAt() + 5000);
  EXPECT_EQ(RunProgram(script, "KT_MAX_MS=" + limit), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  ExpectCaptures();
}

// The gathering light at the third member's very next turn after other arts in the same battle
// runs whole as it does first thing after a load: the streaks, the whitening, the picture over
// the whole view, a number on every monster it reached and all the member's SP spent. The built
// program plays the road's script to its end without a report.
class GatheringLightAfterArts : public ThirdMemberArts {
 protected:
  void PlayAndExpectTheLightWhole(std::vector<ArtRoad> arts) {
    const std::string script = PlayRoad(std::move(arts));
    ASSERT_GE(ArtCount(), 2);
    ASSERT_EQ(arts_.back().tech, kLight);
    for (int i = 0; i + 1 < ArtCount(); ++i) {
      SCOPED_TRACE(arts_[i].tech);
      ASSERT_TRUE(seen[i].started && seen[i].ended);
      std::printf("art %d: numbers %s, HP lost %s, SP %d -> %d\n", arts_[i].tech,
                  ::testing::PrintToString(seen[i].numbers).c_str(), ::testing::PrintToString(seen[i].hpLost).c_str(),
                  seen[i].spBefore, seen[i].spAfter);
    }
    const ArtSeen& light = seen.back();
    ASSERT_TRUE(light.started) << "the light never started";
    ASSERT_TRUE(light.ended);
    EXPECT_EQ(light.passesBefore, 0) << "the light did not come at the member's next turn";
    EXPECT_GT(light.spBefore, 0);
    EXPECT_EQ(light.spAfter, 0);
    EXPECT_GE(light.targets, 1);
    EXPECT_TRUE(light.heard) << VoiceName(kLight);
    EXPECT_GT(light.brightest, 100) << "no whitening";
    EXPECT_TRUE(light.pictureShown) << "no picture over the view";
    EXPECT_FALSE(light.numbers.empty()) << "no number";
    EXPECT_FALSE(light.hpLost.empty()) << "no monster lost HP";
    EXPECT_TRUE(light.faults.empty()) << ::testing::PrintToString(light.faults);
    EXPECT_TRUE(light.cutIn && light.blow);
    std::printf("the light: numbers %s, HP lost %s, targets %d, SP %d -> %d, brightest %d\n",
                ::testing::PrintToString(light.numbers).c_str(), ::testing::PrintToString(light.hpLost).c_str(),
                light.targets, light.spBefore, light.spAfter, light.brightest);

    const std::string limit = std::to_string(lines_.LastAt() + 5000);
    EXPECT_EQ(RunProgram(script, "KT_MAX_MS=" + limit), 0) << programErrors;
    EXPECT_EQ(FaultReports(programErrors), "");
  }
};

TEST_F(GatheringLightAfterArts, RightAfterTheStrikeItRunsWhole) { PlayAndExpectTheLightWhole({kStrikeRoad, kLightRoad}); }

// The strike, the volley and 돌개바람 (the first line of the list, on the member itself), then the
// light: SP 29, 25, 17, 15 and 0.
TEST_F(GatheringLightAfterArts, AfterTheStrikeTheVolleyAndTheWhirlItRunsWhole) {
  PlayAndExpectTheLightWhole({kStrikeRoad, kVolleyRoad, {kWhirl, "whirl"}, kLightRoad});
}

}  // namespace
}  // namespace kt

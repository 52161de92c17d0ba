// The story slice on the sample data, from the opening to loading the player's own save, played
// by one input script (tests/e2e/golden/slice.txt): the opening skipped, a new game, the arrival's
// story, the villager's talk and its choice, map 63's south edge onto the world map, place 5 and
// map 1, its trigger into dungeon 0, a fight and the chests on floor 1, the stairs to floor 2 and
// back, the up stairs out to map 1, its east edge back to map 63, the save point into slot 3, F4
// to the title, the load window and the load.
//
// The road is one list of stages that read the game's state once a shown frame. Recording
// (KT_RECORD_SLICE=1) lets the stages press the keys: each press goes into the script at the
// virtual time it is made, so that the stored script plays the same run again. The checks replay
// the stored script, with the stages only watching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "frontend/facility.h"
#include "frontend/title_windows.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/save.h"
#include "game/script_vm.h"
#include "game/transitions.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "maps/world_map.h"
#include "magic/screen_tint.h"
#include "frontend/scene.h"
#include "engine/sprite_anime.h"
#include "engine/anime.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/e2e/road_cells.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace sc = platform::scan;
using namespace road;

const std::string kScriptPath = std::string(KT_SOURCE_DIR) + "/tests/e2e/golden/slice.txt";
// The headless clock at a program's start; script times count from it.
constexpr uint32_t kClockStart = 0x00010000;
constexpr int kSaveSlot = 3;
// The whole slice's time limit.
int EndMs() { return std::getenv("KT_SLICE_MAX_MS") ? std::atoi(std::getenv("KT_SLICE_MAX_MS")) : 400000; }

uint32_t Elapsed() { return platform::TimeMs() - kClockStart; }

// The script as it is made: every line with its time; the lines not yet due are handed to the
// backend again after each addition.
class Recorder {
 public:
  explicit Recorder(bool on) : on_(on) {}
  bool on() const { return on_; }
  void Add(uint32_t at, const std::string& what) {
    lines_.push_back({at, what});
    if (on_) Resubmit();
  }
  void Now(const std::string& what) { Add(Elapsed(), what); }
  void Key(uint8_t code, bool down) {
    char text[32];
    std::snprintf(text, sizeof text, "key %x %s", code, down ? "down" : "up");
    Now(text);
  }
  void Vk(uint8_t code, bool down) {
    char text[32];
    std::snprintf(text, sizeof text, "vk %x %s", code, down ? "down" : "up");
    Now(text);
  }
  void Mouse(int x, int y) { Now("mouse " + std::to_string(x) + " " + std::to_string(y)); }
  void Capture(const std::string& name) { Now("capture " + name + ".png"); }
  std::string Text(uint32_t from = 0) const {
    std::ostringstream out;
    for (const auto& l : lines_)
      if (l.at >= from) out << "at " << l.at << " " << l.what << "\n";
    return out.str();
  }

 private:
  struct Line {
    uint32_t at;
    std::string what;
  };
  // A game pass runs one ms after the last look at the script, so the lines from now on are
  // all still to come.
  void Resubmit() {
    std::string error;
    EXPECT_TRUE(platform::headless::ParseInputScript(Text(Elapsed()), &error)) << error;
  }
  bool on_;
  std::vector<Line> lines_;
};

// The leader's record (a blank one before the party is formed).


// In the dungeon: the party waits for a command.
bool DungeonWaits() {
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  return GetGameMode() == 7 && GetSceneState() == 0 && Leader().action == 0 && GetDisplayMode() == 0 && r == 100;
}

uint32_t PartyExp() {
  uint32_t exp = 0;
  for (const FieldPartySlot& f : FieldParty)
    if (f.active && f.character < kCharacterCount) exp += CharacterTable[f.character].stats.exp;
  return exp;
}

// What the road saw, stage by stage.
struct Seen {
  std::vector<std::string> stages;
  // map 63
  Cell arrival;
  uint32_t storyVar = 0, talkVar = 0;
  std::string talkText;
  int talkChoices = 0;
  // world map and map 1
  int worldPlace = -1, worldBoxes = -1;
  Cell map1Arrival;
  // dungeon
  std::vector<int> floors;
  int numberShown = -1;
  int monsterHpBefore = -1, monsterHpAfter = -1, defeats = 0;
  uint32_t expBefore = 0, expAfter = 0, goldBeforeFight = 0, goldAfterFight = 0;
  int itemChest = -1, itemId = 0, bagBefore = 0, bagAfter = 0;
  int goldChestGold = -1;
  uint32_t goldBeforeChest = 0, goldAfterChest = 0;
  int trapHpBefore = -1, trapHpAfter = -1;
  // back on the field
  Cell map1Back, map63Back, savePointStand;
  uint32_t goldAtSave = 0;
  std::vector<uint8_t> slot;
  int titleAfterF4 = 0, loadCursor = -1;
  uint32_t loadedMap = 0;
  Cell loadedCell;
  uint32_t loadedGold = 0;
  int loadedMode = -1;
};

class StorySlice : public SampleGame {
 protected:
  using Stage = std::function<bool()>;

  // ---- input, through the recorder while recording
  void Down(uint8_t key) {
    if (rec->on()) rec->Key(key, true);
    held = key;
  }
  void Release() {
    if (held && rec->on()) rec->Key(held, false);
    held = 0;
  }
  void Tap(uint8_t key) {
    Release();
    if (rec->on()) rec->Key(key, true);
    tapUp = key;
    tapFrames = 2;
  }
  void Capture(const std::string& name) {
    if (rec->on()) rec->Capture(name);
    captures.push_back(name);
  }

  // ---- stages
  Stage Note(const std::string& what) {
    return [this, what] {
      seen.stages.push_back(what);
      return true;
    };
  }
  Stage Do(std::function<void()> f) {
    return [f] {
      f();
      return true;
    };
  }
  Stage Until(std::function<bool()> f) { return f; }
  Stage Wait(int frames) {
    return [this, frames] {
      if (++waited < frames) return false;
      waited = 0;
      return true;
    };
  }
  // Holds the arrow until the condition holds (then lets go).
  Stage HoldUntil(uint8_t key, std::function<bool()> done) {
    return [this, key, done] {
      if (done()) {
        Release();
        return true;
      }
      if (held != key) {
        Release();
        Down(key);
      }
      return false;
    };
  }
  // Holds the arrow until the leader has stood still for 20 frames.
  Stage WalkUntilBlocked(uint8_t key) {
    return [this, key] {
      if (held != key) {
        Release();
        Down(key);
        still = 0;
        lastAt = -1;
        return false;
      }
      const int at = Leader().x * 1000 + Leader().y;
      still = at == lastAt ? still + 1 : 0;
      lastAt = at;
      if (still < 20) return false;
      Release();
      return true;
    };
  }
  Stage Press(uint8_t key) {
    return [this, key] {
      Tap(key);
      return true;
    };
  }
  // A function key down for two frames. The recording writes it into the script; a replay plays
  // it from there.
  void PressFunctionKey(int code) {
    const auto vk = [this, code](bool down) {
      return Do([this, code, down] {
        if (rec->on()) rec->Vk(static_cast<uint8_t>(code), down);
      });
    };
    stages.push_back(vk(true));
    stages.push_back(Wait(2));
    stages.push_back(vk(false));
  }
  static bool FieldIdle() {
    return GetGameMode() == 4 && EventScript.state == kScriptIdle && FieldFade.r == 128 && !Facility.active;
  }
  // Enter through a message's waits and a choice's boxes (the first, or the pointer's) until the
  // condition holds.
  Stage TalkThrough(std::function<bool()> done) {
    return [this, done] {
      if (done()) return true;
      if (ChoiceBoxes.opened && ChoiceBoxes.state == 2) {
        Tap(ChoiceBoxes.selection < 0 ? sc::Down : sc::Return);
      } else if (MessageWindow.visible && MessageWindow.keyWait == 2) {
        Tap(sc::Return);
      }
      return false;
    };
  }

  // ---- one shown frame
  void Frame() {
    // the fight's rewards, once its blows are over
    if (seen.defeats > 0 && !rewardsSeen && DungeonWaits() && !WeaponAttack.active) {
      rewardsSeen = true;
      seen.expAfter = PartyExp();
      seen.goldAfterFight = Gold;
    }
    if (tapFrames > 0 && --tapFrames == 0) {
      if (rec->on()) rec->Key(tapUp, false);
      return;
    }
    // KT_SLICE_DEBUG=1: the road's state now and then, for a recording that stops on the way
    if (std::getenv("KT_SLICE_DEBUG") && ++debugFrames % 150 == 0)
      std::printf("stage %zu at %u: mode %u state %d action %d leader (%d,%d) floor %d chest %d trap %d\n", next, Elapsed(),
                  GetGameMode(), GetSceneState(), Leader().action, Leader().x, Leader().y, FloorState.floor, chestTarget,
                  trapTarget);
    if (tapFrames > 0) return;
    if (next >= stages.size()) return;
    if (stages[next]()) {
      ++next;
      if (next == stages.size() && rec->on()) rec->Now("close");
    }
  }

  void Run(bool recording) {
    Recorder recorder(recording);
    rec = &recorder;
    BuildRoad();
    int frames = platform::headless::PresentedFrames();
    log.onStep = [&](const std::string&) {
      if (platform::headless::PresentedFrames() == frames) return;
      frames = platform::headless::PresentedFrames();
      Frame();
    };
    fs::create_directories(Game("captures"));
    platform::headless::SetCaptureDir(Game("captures").string());
    platform::headless::SetMaxMs(EndMs());
    platform::headless::SetTime(kClockStart);
    NextTickTime = kNoTick;
    std::string script;
    if (recording) {
      script = "";
    } else {
      std::ifstream in(kScriptPath);
      std::stringstream text;
      text << in.rdbuf();
      script = text.str();
    }
    exitCode = Play(script);
    platform::headless::SetMaxMs(0);
    log.onStep = nullptr;
    if (recording) {
      std::ofstream out(kScriptPath);
      out << "# The story slice, recorded by tests/e2e/story_slice_test.cpp (KT_RECORD_SLICE=1).\n"
          << recorder.Text();
    }
    rec = nullptr;
    // the captures beside the build, to look at
    const fs::path shown = fs::path(kBuild) / "story_slice";
    fs::create_directories(shown);
    for (const auto& name : captures)
      if (fs::exists(Game("captures/" + name + ".png")))
        fs::copy_file(Game("captures/" + name + ".png"), shown / (name + ".png"), fs::copy_options::overwrite_existing);
  }

  void BuildRoad();
  Stage Fight();
  bool FightBeside();
  Stage OpenChest(bool gold);
  Stage SpringTrap();
  Stage TakeStairs(bool down, int floor);

  Recorder* rec = nullptr;
  std::vector<Stage> stages;
  size_t next = 0;
  uint8_t held = 0, tapUp = 0;
  int tapFrames = 0, waited = 0, still = 0, lastAt = -1, exitCode = -1;
  std::vector<std::string> captures;
  Seen seen;

  // the dungeon's state
  int fightMonster = -1, chestTarget = -1, dungeonTicks = 0;
  Cell chestFront;
  int chestFacing = -1;
  Cell trapSide;
  int rounds = 0;
  int trapTarget = -1, debugFrames = 0;
  bool chestPopup = false, stairsTaken = false, numberShown = false, rewardsSeen = false;
};


// The fight: toward the nearest monster, turn to it and strike (Z) until it is down; the other
// members strike when their turn comes.
StorySlice::Stage StorySlice::Fight() {
  return [this] {
    if (fightMonster >= 0 && !Monsters[fightMonster].active) {
      ++seen.defeats;
      seen.monsterHpAfter = Monsters[fightMonster].stats.hp;
      return true;
    }
    if (fightMonster >= 0 && UnitDamageShown[fightMonster] > 0 && !numberShown) {
      numberShown = true;
      seen.numberShown = UnitDamageShown[fightMonster];
      Capture("fight_number");
    }
    if (!DungeonWaits()) return false;
    if (fightMonster < 0) {
      int best = 1 << 30;
      for (int m = 0; m < kMonsterCount; ++m) {
        if (!Monsters[m].active) continue;
        const Cell b = BlockOf(Monsters[m].x, Monsters[m].y), l = LeaderBlock();
        const int d = std::abs(b.x - l.x) + std::abs(b.y - l.y);
        if (d < best && StepTowards(l, b) != -1) best = d, fightMonster = m;
      }
      if (fightMonster < 0) return false;
      seen.monsterHpBefore = Monsters[fightMonster].stats.hp;
      seen.expBefore = PartyExp();
      seen.goldBeforeFight = Gold;
    }
    const int acting = GetActingMember() < 0 ? 0 : GetActingMember();
    const CharacterRecord& a = CharacterTable[FieldParty[acting].character];
    const Cell at = BlockOf(a.x, a.y), target = BlockOf(Monsters[fightMonster].x, Monsters[fightMonster].y);
    const int d = Towards(at, target);
    if (d >= 0) {
      Tap(a.direction == d ? sc::Z : Arrow(d));
      return false;
    }
    if (acting != 0) {
      Tap(sc::Z);
      return false;
    }
    const int step = StepTowards(at, target);
    if (step >= 0) Tap(Arrow(step & 6));
    return false;
  };
}

// A monster in a block beside the leader is fought first: the leader turns to it and strikes.
bool StorySlice::FightBeside() {
  const Cell l = LeaderBlock();
  for (int m = 0; m < kMonsterCount; ++m) {
    if (!Monsters[m].active || Monsters[m].stats.hp <= 0) continue;
    const int d = Towards(l, BlockOf(Monsters[m].x, Monsters[m].y));
    if (d < 0) continue;
    Tap(Leader().direction == d ? sc::Z : Arrow(d));
    return true;
  }
  return false;
}

// A chest of the floor with an item (or gold): to its front, turn, Z, the popup, Z again.
StorySlice::Stage StorySlice::OpenChest(bool gold) {
  return [this, gold] {
    if (!DungeonWaits()) {
      if (chestTarget >= 0 && GetSceneState() == 19 && FoundPopup.active && IsPopupReady() && !chestPopup) {
        chestPopup = true;
        Capture(gold ? "chest_gold" : "chest_item");
        Tap(sc::Z);
      }
      return false;
    }
    if (chestTarget >= 0 && chestPopup) {
      if (gold) {
        seen.goldAfterChest = Gold;
        seen.stages.push_back("gold chest");
      } else {
        seen.bagAfter = CountItem(0, seen.itemId);
        seen.stages.push_back("item chest");
      }
      chestTarget = -1;
      chestPopup = false;
      return true;
    }
    if (chestTarget < 0 && (gold ? seen.goldChestGold >= 0 : seen.itemChest >= 0)) return true;  // opened before
    if (FightBeside()) return false;
    if (chestTarget < 0) {
      const int sides[4] = {0, 4, 2, 6};
      for (int i = 0; i < kTreasureChests && chestTarget < 0; ++i) {
        const TreasureChestRecord& c = TreasureChest[i];
        if (c.state != 1 || (gold ? c.item > 0 : c.item <= 0)) continue;
        const Cell b = BlockOf(c.x, c.y);
        for (int side : sides) {
          const Cell front = {b.x + kDx[side], b.y + kDy[side]};
          if (!FreeBlock(front) || StepTowards(LeaderBlock(), front) == -1) continue;
          chestTarget = i;
          chestFront = front;
          chestFacing = (side + 4) % 8;
          break;
        }
      }
      if (chestTarget < 0) return true;  // none here: a floor after may have one
      if (gold) {
        seen.goldChestGold = TreasureChest[chestTarget].gold;
      } else {
        seen.itemChest = chestTarget;
        seen.itemId = TreasureChest[chestTarget].item;
        seen.bagBefore = CountItem(0, seen.itemId);
      }
    }
    const int step = StepTowards(LeaderBlock(), chestFront);
    if (step >= 0) {
      Tap(Arrow(step & 6));
    } else if (step == -2) {
      // the purse as the chest opens: a fight on the way there may have added to it
      if (gold && Leader().direction == chestFacing) seen.goldBeforeChest = Gold;
      Tap(Leader().direction == chestFacing ? sc::Z : Arrow(chestFacing));
    } else {
      chestTarget = -1;
    }
    return false;
  };
}

// The floor's trap: to a block beside it, then onto it; done once the sequence is over.
StorySlice::Stage StorySlice::SpringTrap() {
  return [this] {
    if (!DungeonWaits()) return false;
    if (trapTarget >= 0 && FloorTrap[trapTarget].state == 2) {
      seen.trapHpAfter = PartyHp();
      seen.stages.push_back("trap");
      trapTarget = -1;
      return true;
    }
    if (trapTarget < 0 && seen.trapHpAfter >= 0) return true;  // sprung before
    if (FightBeside()) return false;
    if (trapTarget < 0) {
      for (int i = 0; i < kFloorTraps && trapTarget < 0; ++i) {
        if (FloorTrap[i].state != 1) continue;
        const Cell b = BlockOf(FloorTrap[i].x, FloorTrap[i].y);
        for (int d : {0, 4, 2, 6}) {
          const Cell side = {b.x + kDx[d], b.y + kDy[d]};
          if (!FreeBlock(side) || StepTowards(LeaderBlock(), side) == -1) continue;
          trapTarget = i;
          trapSide = side;
          break;
        }
      }
      if (trapTarget < 0) return true;  // none to reach here
      seen.trapHpBefore = PartyHp();
    }
    const Cell b = BlockOf(FloorTrap[trapTarget].x, FloorTrap[trapTarget].y);
    const int step = StepTowards(LeaderBlock(), trapSide);
    if (step >= 0) {
      Tap(Arrow(step & 6));
    } else if (step == -2) {
      seen.trapHpBefore = PartyHp();
      Tap(Arrow(Towards(trapSide, b)));
    } else {
      trapTarget = -1;
    }
    return false;
  };
}

// The down (or up) stairs: below them, then up onto them; done on the floor given (0: the field).
StorySlice::Stage StorySlice::TakeStairs(bool down, int floor) {
  return [this, down, floor] {
    if (floor == 0 && GetGameMode() == 4) return true;
    if (floor > 0 && DungeonWaits() && FloorState.floor == floor && stairsTaken) {
      stairsTaken = false;
      return true;
    }
    if (!DungeonWaits() || stairsTaken) return false;
    if (FightBeside()) return false;
    const int sx = down ? FloorState.downStairsX : FloorState.upStairsX, sy = down ? FloorState.downStairsY : FloorState.upStairsY;
    const Cell stairs = {(sx + 2) / 4, (sy + 3) / 4}, below = {stairs.x, stairs.y + 1};
    const int step = StepTowards(LeaderBlock(), below);
    if (step >= 0) {
      Tap(Arrow(step & 6));
    } else if (step == -2) {
      Tap(sc::Up);
      stairsTaken = true;
    }
    return false;
  };
}

void StorySlice::BuildRoad() {
  const int kVillager = 8;
  auto& s = stages;
  // the opening's logo, Enter held through the opening, the title's menu and its new game
  s.push_back(Until([] { return GetGameMode() == 1 && Elapsed() >= 1500; }));
  s.push_back(Do([this] { Capture("logo"); }));
  s.push_back(HoldUntil(sc::Return, [] { return GetGameMode() == 2; }));
  s.push_back(Until([] { return GetGameMode() == 2 && SceneState.step == 1 && SceneState.stepFrames > 4; }));
  s.push_back(Do([this] { Capture("title"); }));
  s.push_back(Note("title"));
  s.push_back(Press(sc::Down));
  s.push_back(Press(sc::Return));
  s.push_back(Until([] { return SystemWindow.active && SystemWindow.windowStep == 1 && SystemWindow.frame > 12; }));
  s.push_back(Press(sc::Down));
  s.push_back(Press(sc::Return));
  // map 63 after the new game: the first frame after its fade in, then the arrival's story, its
// first line typed whole
  s.push_back(Until([] { return GetGameMode() == 4 && CurrentEventMap == 63 && FieldFade.r < 128; }));
  s.push_back(Until([] { return GetGameMode() == 4 && CurrentEventMap == 63 && FieldFade.r == 128; }));
  s.push_back(Do([this] {
    Capture("map63");
    seen.arrival = LeaderCell();
  }));
  s.push_back(Note("map 63"));
  s.push_back(Until([] { return MessageWindow.visible && MessageWindow.keyWait == 2; }));
  s.push_back(Do([this] { Capture("first_message"); }));
  s.push_back(TalkThrough([] { return ScenarioVars[20] != 0 && FieldIdle() && !MessageWindow.visible; }));
  s.push_back(Do([this] { seen.storyVar = ScenarioVars[20]; }));
  // the villager: right, down to the row above its loop, enter as it passes below
  s.push_back(HoldUntil(sc::Right, [] { return Leader().x >= 83; }));
  s.push_back(HoldUntil(sc::Down, [kVillager] { return Leader().y >= 50 || CharacterTable[kVillager].y <= Leader().y + 4; }));
  s.push_back(Until([this, kVillager] {
    if (EventScript.state != kScriptIdle) return true;
    const CharacterRecord& npc = CharacterTable[kVillager];
    if (std::abs(npc.x - Leader().x) <= 4 && npc.y > Leader().y && ++waited % 8 == 1) Tap(sc::Return);
    return false;
  }));
  s.push_back(Do([this] { waited = 0; }));
  s.push_back(Until([this] {
    if (!(ChoiceBoxes.opened && ChoiceBoxes.state == 2)) {
      if (MessageWindow.visible && MessageWindow.keyWait == 2) Tap(sc::Return);
      return false;
    }
    seen.talkText = MessageWindow.text;
    seen.talkChoices = ChoiceBoxes.count;
    Capture("talk_choice");
    return true;
  }));
  s.push_back(Wait(2));
  s.push_back(TalkThrough([] { return ScenarioVars[90] != 0 && FieldIdle() && !MessageWindow.visible; }));
  s.push_back(Do([this] { seen.talkVar = ScenarioVars[90]; }));
  s.push_back(Note("talked"));
  // south off the map onto the world map: left to the arrival's column first
  s.push_back(HoldUntil(sc::Left, [] { return Leader().x <= 64; }));
  s.push_back(HoldUntil(sc::Down, [] { return GetGameMode() != 4; }));
  s.push_back(Until([this] {
    const WorldMapRecord& w = WorldMapState;
    if (!(w.step == 1 && ChoiceBoxes.opened && w.brightness == 128 && w.progress == 0)) return false;
    seen.worldPlace = w.place;
    seen.worldBoxes = ChoiceBoxes.count;
    Capture("world_map");
    return true;
  }));
  s.push_back(Note("world map"));
  s.push_back(Do([this] {
    if (rec->on()) rec->Mouse(320, ChoiceBoxY(3, 5) + 10);  // place 5
  }));
  s.push_back(Wait(3));
  s.push_back(Press(sc::Return));
  s.push_back(Until([] { return FieldIdle() && CurrentEventMap == 1; }));
  s.push_back(Do([this] { seen.map1Arrival = LeaderCell(); }));
  s.push_back(Note("map 1"));
  // map 1's trigger: right, then up into it
  s.push_back(HoldUntil(sc::Right, [] { return Leader().x >= 42; }));
  s.push_back(HoldUntil(sc::Up, [] { return GetGameMode() != 4; }));
  // floor 1
  s.push_back(Until([] { return DungeonWaits() && FloorState.floor == 1; }));
  s.push_back(Do([this] {
    seen.floors.push_back(FloorState.floor);
    Capture("floor1");
  }));
  s.push_back(Note("floor 1"));
  // the fight: the nearest monster until it is down
  s.push_back(Fight());
  s.push_back(Note("fight"));
  // F12: the floors built from now on hold no monsters, so that the level-1 party lasts the trip
  PressFunctionKey(platform::vk::F12);
  // the chests: one with an item, one with gold, on this floor or the next ones
  auto treasures = [this] {
    stages.push_back(OpenChest(false));
    stages.push_back(OpenChest(true));
    stages.push_back(SpringTrap());
  };
  treasures();
  // down to floor 2 and back up
  const size_t down = s.size();
  s.push_back(TakeStairs(true, 2));
  s.push_back(Do([this] {
    seen.floors.push_back(FloorState.floor);
    Capture("floor2");
  }));
  s.push_back(Note("floor 2"));
  treasures();
  s.push_back(TakeStairs(false, 1));
  s.push_back(Do([this] {
    seen.floors.push_back(FloorState.floor);
    Capture("floor1_again");
  }));
  s.push_back(Note("floor 1 again"));
  treasures();
  // a treasure not found yet: down and up again, to floors built afresh
  s.push_back([this, down] {
    if ((seen.itemChest < 0 || seen.goldChestGold < 0 || seen.trapHpAfter < 0) && ++rounds < 10) next = down - 1;
    return true;
  });
  // out by the up stairs onto map 1, then its east edge back to map 63
  s.push_back(TakeStairs(false, 0));
  s.push_back(Until([] { return FieldIdle() && CurrentEventMap == 1; }));
  s.push_back(Do([this] { seen.map1Back = LeaderCell(); }));
  s.push_back(Note("map 1 again"));
  s.push_back(HoldUntil(sc::Right, [] { return CurrentEventMap != 1 || GetGameMode() != 4; }));
  s.push_back(Until([] { return FieldIdle() && CurrentEventMap == 63; }));
  s.push_back(Do([this] { seen.map63Back = LeaderCell(); }));
  s.push_back(Note("map 63 again"));
  // the save point: right, up below the torch, enter; save into the slot
  auto facilityAt = [](int page) { return [page] { return Facility.active && Facility.step == 5 && Facility.page == page; }; };
  s.push_back(HoldUntil(sc::Right, [] { return Leader().x >= 48; }));
  s.push_back(WalkUntilBlocked(sc::Up));
  s.push_back(Do([this] { seen.savePointStand = LeaderCell(); }));
  s.push_back(Press(sc::Return));
  s.push_back(Until(facilityAt(0)));
  s.push_back(Do([this] { Capture("save_point"); }));
  s.push_back(Press(sc::Up));
  s.push_back(Press(sc::Return));
  s.push_back(Until(facilityAt(2)));
  for (int k = 0; k < kSaveSlot; ++k) s.push_back(Press(sc::Down));
  s.push_back(Press(sc::Return));
  s.push_back(Until(facilityAt(3)));
  s.push_back(Press(sc::Return));
  s.push_back(Until(facilityAt(0)));
  s.push_back(Do([this] {
    seen.goldAtSave = Gold;
    seen.slot = ReadBytes(Game("tpdata0" + std::to_string(kSaveSlot) + ".kts"));
  }));
  s.push_back(Press(sc::Escape));
  s.push_back(Until(FieldIdle));
  s.push_back(Note("saved"));
  // F4, the prompt's first box: the title
  PressFunctionKey(platform::vk::F1 + 3);
  s.push_back(Until([] { return ChoiceBoxes.opened && ChoiceBoxes.state == 2; }));
  s.push_back(Press(sc::Up));
  s.push_back(Press(sc::Return));
  s.push_back(Until([] { return GetGameMode() == 2 && SceneState.step == 1 && SceneState.stepFrames > 4; }));
  s.push_back(Note("title"));
  // the load window, the slot, the load
  s.push_back(Press(sc::Down));
  s.push_back(Press(sc::Down));
  s.push_back(Press(sc::Return));
  s.push_back(Until([] { return SystemWindow.active && SystemWindow.windowStep == 1 && SystemWindow.frame > 12; }));
  s.push_back(Until([this] {
    if (SystemWindow.windowCursor == kSaveSlot) return true;
    Tap(sc::Down);
    return false;
  }));
  s.push_back(Wait(4));
  s.push_back(Do([this] {
    seen.loadCursor = SystemWindow.windowCursor;
    Capture("load_window");
  }));
  s.push_back(Wait(2));
  s.push_back(Press(sc::Return));
  s.push_back(Until([] { return FieldIdle() && CurrentEventMap == 63; }));
  s.push_back(Do([this] {
    seen.loadedMode = static_cast<int>(GetGameMode());
    seen.loadedMap = CurrentEventMap;
    seen.loadedCell = LeaderCell();
    seen.loadedGold = Gold;
    Capture("loaded");
  }));
  s.push_back(Note("loaded"));
  s.push_back(Wait(4));
}

// The captures that the replay compares with the stored pictures, in this process and from the
// built program.
const std::vector<std::string> kPictures = {"logo",         "title",      "map63",       "first_message", "talk_choice",
                                            "world_map",    "floor1",     "fight_number", "chest_item",   "floor2",
                                            "chest_gold",   "floor1_again", "save_point", "load_window",  "loaded"};

::testing::AssertionResult MatchesStored(const fs::path& captured, const std::string& name) {
  test::RgbPicture picture;
  if (!test::ReadPng(captured.string(), &picture)) return ::testing::AssertionFailure() << captured << " was not written";
  return test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/story_slice_" + name + ".png",
                                    kBuild + "/story_slice_" + name + "_actual.png");
}

TEST_F(StorySlice, TheStorySlicePlaysFromTheOpeningToLoadingItsSave) {
  const bool recording = std::getenv("KT_RECORD_SLICE") && std::getenv("KT_RECORD_SLICE")[0] == '1';
  if (!recording) {
    ASSERT_TRUE(fs::exists(kScriptPath)) << "record it with KT_RECORD_SLICE=1";
  }
  Run(recording);
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(next, stages.size()) << "the road stopped at stage " << next << ", mode " << GetGameMode() << ", map "
                                 << CurrentEventMap << ", leader " << LeaderCell() << ", at " << Elapsed();
  if (recording) GTEST_SKIP() << "recorded " << kScriptPath;

  // The road's stages in order, each treasure once (one missing after the first floors sends the
  // party down and up again, to floors built afresh).
  std::vector<std::string> road;
  for (const std::string& stage : seen.stages)
    if (road.empty() || (stage != road.back() && stage != "item chest" && stage != "gold chest" && stage != "trap" &&
                         !(stage == "floor 2" && road.back() == "floor 1 again")))
      road.push_back(stage);
  EXPECT_EQ(road, (std::vector<std::string>{"title", "map 63", "talked", "world map", "map 1", "floor 1", "fight",
                                            "floor 2", "floor 1 again", "map 1 again", "map 63 again", "saved",
                                            "title", "loaded"}));
  for (const char* treasure : {"item chest", "gold chest", "trap"})
    EXPECT_EQ(std::count(seen.stages.begin(), seen.stages.end(), treasure), 1) << treasure;
  // Map 63: the arrival, the story's and the villager's answers, the villager's question.
  EXPECT_EQ(seen.arrival, (Cell{64, 48}));
  EXPECT_TRUE(seen.storyVar == 1 || seen.storyVar == 2) << seen.storyVar;
  EXPECT_EQ(seen.talkVar, 1u) << "the first box";
  EXPECT_EQ(seen.talkChoices, 2);
  EXPECT_NE(seen.talkText.find("바람이　멎으면　무엇을　하겠나？"), std::string::npos);
  // The world map at map 63's place with its five boxes; map 1 at the place's arrival.
  EXPECT_EQ(seen.worldPlace, 0);
  EXPECT_EQ(seen.worldBoxes, 5);
  EXPECT_EQ(seen.map1Arrival, (Cell{38, 64}));
  // Dungeon 0: floor 1, 2 and 1 again.
  ASSERT_GE(seen.floors.size(), 3u);
  EXPECT_EQ(std::vector<int>(seen.floors.begin(), seen.floors.begin() + 3), (std::vector<int>{1, 2, 1}));
  // The fight: the monster's HP shown falling, the monster down, its experience and gold for the
  // party.
  EXPECT_GT(seen.monsterHpBefore, 0);
  EXPECT_GT(seen.numberShown, 0);
  EXPECT_EQ(seen.monsterHpAfter, 0);
  EXPECT_EQ(seen.defeats, 1);
  EXPECT_GT(seen.expAfter, seen.expBefore);
  EXPECT_GT(seen.goldAfterFight, seen.goldBeforeFight);
  // The chests: the item in the bag, the gold in the purse.
  EXPECT_GT(seen.itemId, 0);
  EXPECT_EQ(seen.bagAfter, seen.bagBefore + 1);
  EXPECT_GT(seen.goldChestGold, 0);
  EXPECT_EQ(seen.goldAfterChest, seen.goldBeforeChest + static_cast<uint32_t>(seen.goldChestGold));
  // The trap sprung, the party's HP after it.
  EXPECT_GE(seen.trapHpBefore, 0);
  EXPECT_GE(seen.trapHpAfter, 0);
  std::printf("trap: party HP %d before, %d after\n", seen.trapHpBefore, seen.trapHpAfter);
  // Map 1 by the up stairs' exit, map 63 by map 1's east edge at its west arrival, the stand
  // below the save point's torch.
  EXPECT_EQ(seen.map1Back, (Cell{44, 38}));
  EXPECT_EQ(seen.map63Back, (Cell{40, 52}));
  EXPECT_EQ(seen.savePointStand, (Cell{48, 46}));
  // The slot: its header names map 63, the leader at level 1 or more, the play time run.
  ASSERT_EQ(seen.slot.size(), kSaveFileSize);
  SaveHeader header;
  std::memcpy(&header, seen.slot.data(), sizeof header);
  EXPECT_EQ(header.used, 2);
  EXPECT_EQ(header.map, 63);
  EXPECT_EQ(header.characters[0], 0);
  EXPECT_GE(header.levels[0], 1);
  EXPECT_GT(header.maxHp[0], 0);
  EXPECT_GT(header.playTime, 0u);
  // The load window on the slot; the loaded game on map 63 at its cell with the saved purse.
  EXPECT_EQ(seen.loadCursor, kSaveSlot);
  EXPECT_EQ(seen.loadedMode, 4);
  EXPECT_EQ(seen.loadedMap, 63u);
  EXPECT_EQ(seen.loadedCell, seen.savePointStand);  // where it was saved, not the first arrival
  EXPECT_EQ(seen.loadedGold, seen.goldAtSave);
  EXPECT_GT(seen.goldAtSave, 0u);

  for (const std::string& name : kPictures) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(MatchesStored(Game("captures/" + name + ".png"), name));
  }
}

// The built program plays the same script to its close line and shows the same pictures.
TEST_F(StorySlice, TheBuiltProgramPlaysTheSliceScript) {
  ASSERT_TRUE(fs::exists(kScriptPath));
  std::ifstream in(kScriptPath);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(RunProgram(text.str(), "KT_MAX_MS=" + std::to_string(EndMs())), 0) << programErrors;
  for (const std::string& name : kPictures) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(MatchesStored(Game("captures/" + name + ".png"), name));
  }
}

}  // namespace
}  // namespace kt

// The whole story on the sample data, from the opening to the staff roll, the title and a load,
// played by one input script (tests/e2e/golden/story.txt):
// - the opening skipped, the title's new game, map 63's arrival story and the villager's choice;
// - the gold chest north of the arrival, through the walled yard onto the street: a herb at the
//   item shop, the mace bought and worn by the leader at the weapon shop; back through the yard,
//   the save point into slot 3;
// - the world map to place 5, map 1 and dungeon 0: on floor 1 the party menu lets characters 1
//   and 2 walk and opens the status and equipment pages; a fight where the leader casts the bolt
//   from the action ring and a member uses technique 62 from it, the monsters' techniques as they
//   come; F12, so that the floors built after it hold no monsters; the herb from the item menu;
//   up the stairs to map 1 and down into the way again: floor 1 afresh with a chest and a trap,
//   floor 2; F11, so that floor 3 is built with its monsters: the party waits there until a
//   healer or a mage has cast a spell, then F12, up to floor 2 and down to floor 3, both afresh,
//   and down to the lower exit, which comes out in the town;
// - the second chapter told; on the street the item shop's longer stock, coins from the coin
//   exchange and a game at the slot machine; the save point into slot 8, the last save before the
//   ending (the sample data may hold a game there already: it is saved over);
// - the yard's east wall: the ending, its staff roll and the title; its load window, slot 3 and
//   the game loaded at the save point.
// Each stage is checked on the game's state and on a capture compared with a stored picture.
//
// The road is one list of stages that read the game's state once a shown frame. Recording
// (KT_RECORD_STORY=1) lets the stages press the keys: each press goes into the script at the
// virtual time it is made, so that the stored script plays the same run again. The check replays
// the stored script, with the stages only watching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "engine/utils.h"
#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/scene.h"
#include "frontend/slot_machine.h"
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
#include "game/settings.h"
#include "game/stats.h"
#include "magic/cast_results.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "maps/trap_effects.h"
#include "maps/world_map.h"
#include "menus/cast_menus.h"
#include "menus/command_ring.h"
#include "menus/item_menu.h"
#include "menus/menu_window.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "techniques/monster_tech.h"
#include "techniques/party_tech.h"
#include "tests/e2e/road_cells.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace sc = platform::scan;
using namespace road;

const std::string kScriptPath = std::string(KT_SOURCE_DIR) + "/tests/e2e/golden/story.txt";
// The headless clock at a program's start; script times count from it.
constexpr uint32_t kClockStart = 0x00010000;
constexpr int kTownSlot = 3, kLastSlot = 8;
constexpr int kHerb = 1, kMace = 260;
constexpr int kBolt = 0, kHealTech = 62;
constexpr int kStreet = 70;
// A pointer place over none of the menus' cells.
constexpr int kAside[2] = {636, 476};
// The street's counters by cell column: the item shop, the weapon shop.
constexpr int kStreetShopColumn[2] = {18, 20};
// The whole story's time limit.
int EndMs() { return std::getenv("KT_STORY_MAX_MS") ? std::atoi(std::getenv("KT_STORY_MAX_MS")) : 900000; }

uint32_t Elapsed() { return platform::TimeMs() - kClockStart; }

// The script as it is made: every line with its time; the lines not yet due are handed to the
// backend again after each addition.
class Recorder {
 public:
  explicit Recorder(bool on) : on_(on) {}
  bool on() const { return on_; }
  void Now(const std::string& what) {
    lines_.push_back({Elapsed(), what});
    if (on_) Resubmit();
  }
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


// In the dungeon: the party waits for a command.
bool DungeonWaits() {
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  return GetGameMode() == 7 && GetSceneState() == 0 && Leader().action == 0 && GetDisplayMode() == 0 && r == 100 &&
         !IsMenuActive();
}

// A menu window standing open, its opening over.
bool MenuShown(int menu) {
  return IsMenuActive() && GetCurrentMenu() == menu && MenuWindow[menu].shown && MenuStack.opening == -1;
}

bool FieldIdle() {
  return GetGameMode() == 4 && EventScript.state == kScriptIdle && FieldFade.r == 128 && !Facility.active &&
         !SlotMachine.active;
}

// A facility of the type standing on the page, its panels settled.
bool FacilityOn(int type, int page) {
  return Facility.active && Facility.type == type && Facility.step == 5 && Facility.page == page;
}

// What the road saw, stage by stage.
struct Seen {
  std::vector<std::string> stages;
  // town, chapter 1
  Cell arrival;
  uint32_t chapterAtStart = 0, storyVar = 0, talkVar = 0;
  std::string talkText;
  int talkChoices = 0;
  Cell savePointStand;
  uint32_t goldAtSave = 0;
  uint32_t goldBeforeChest = 0, goldAfterChest = 0;
  int herbsBefore = -1, herbsAfter = -1;
  uint32_t goldBeforeHerb = 0, goldAfterHerb = 0, goldAfterMace = 0;
  int weaponBefore = -1, weaponAfter = -1;
  int stockChapter1 = -1, stockChapter2 = -1;
  std::vector<uint8_t> townSlot, lastSlot;
  // the world map and map 1
  int worldPlace = -1, worldBoxes = -1;
  Cell map1Arrival;
  // dungeon
  std::vector<int> floors;
  int fightNumber = -1;
  uint32_t expBefore = 0, expAfter = 0, goldBeforeFight = 0, goldAfterFight = 0;
  int spellCastState = -1, spellCaster = -1, spellMonster = -1, spellHpBefore = -1, spellHpAfter = -1;
  int spellNumber = -1, spellShownNumber = -1;
  int techUser = -1, techTargetHpBefore = -1, techTargetHpAfter = -1;
  bool techStarted = false;
  int monsterTechs = 0, monsterSpells = 0, defeats = 0;
  // the first monster's cast that changed anything: its spell, caster and kind, the furthest state
  // it reached, the monsters' and the characters' HP and SP as it began and ended (by monster and
  // character index) and the numbers it showed
  struct Points {
    int hp = -1, sp = -1, maxHp = -1, maxSp = -1;
    bool operator==(const Points&) const = default;
  };
  struct MonsterCast {
    int spell = -1, caster = -1, kind = -1, furthestState = -1;
    bool ended = false;
    std::vector<Points> monstersBefore, monstersAfter, charactersBefore, charactersAfter;
    std::vector<MagicNumberRecord> numbers;
  } monsterCast;
  int monsterCastsEnded = 0;
  int herbMember = -1, herbHpBefore = -1, herbHpAfter = -1, herbsInBagBefore = -1, herbsInBagAfter = -1;
  bool partyMenuShown = false, statusPageShown = false, equipPageShown = false;
  int walkers = 0;
  int itemChest = -1, itemId = 0, bagBefore = 0, bagAfter = 0;
  int trapHpBefore = -1, trapHpAfter = -1;
  // back in the town
  Cell map1Back, wayOut;
  uint32_t chapterAfter = 0;
  uint32_t coinsBefore = 0, coinsBought = 0, coinsBeforeGame = 0, coinsAfterGame = 0;
  int slotStatesSeen = 0;
  uint32_t goldBeforeCoins = 0, goldAfterCoins = 0;
  // the end
  int endingSteps = 0;
  int endingQuestionAt = 0;  // the leader's x against the east wall
  uint32_t endingFlag = 0;
  int titleAfterEnding = 0;
  // the load of the town's slot from the title
  int loadCursor = -1, loadedMode = -1;
  uint32_t loadedMap = 0, loadedGold = 0;
  Cell loadedCell;
};

uint32_t PartyExp() {
  uint32_t exp = 0;
  for (const FieldPartySlot& f : FieldParty)
    if (f.active && f.character < kCharacterCount) exp += CharacterTable[f.character].stats.exp;
  return exp;
}

class WholeGame : public SampleGame {
 protected:
  using Stage = std::function<bool()>;

  // ---- input, through the recorder while recording
  void KeyDown(uint8_t key) {
    if (rec->on()) rec->Key(key, true);
  }
  void KeyUp(uint8_t key) {
    if (rec->on()) rec->Key(key, false);
  }
  void Down(uint8_t key) {
    KeyDown(key);
    held = key;
  }
  void Release() {
    if (held) KeyUp(held);
    held = 0;
  }
  // A key down for two frames; with keep the held key stays down.
  void Tap(uint8_t key, bool keep = false, int frames = 2) {
    if (!keep) Release();
    KeyDown(key);
    tapUp = key;
    tapFrames = frames;
  }
  // A cast list's cursor onto the line that holds the entry: a press of one frame a line.
  Stage ToCastLine(int menu, int entry) {
    return [this, menu, entry] {
      const MenuWindowRecord& r = MenuWindow[menu];
      if (GetCastMenuEntry(menu, r.PRM4) == entry) {
        waited = 0;
        return true;
      }
      int line = 0;
      while (line < 8 && GetCastMenuEntry(menu, line) != entry) ++line;
      if (++waited % 4 == 1) Tap(line > r.PRM4 ? sc::Down : sc::Up, false, 1);
      return false;
    };
  }
  void Capture(const std::string& name) {
    if (rec->on()) rec->Capture(name);
    captures.push_back(name);
  }
  void Mouse(int x, int y) {
    if (rec->on()) rec->Mouse(x, y);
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
  // Holds left or right until the leader stands at half-cell column x.
  Stage WalkAlongTo(int x) {
    return [this, x] {
      if (Leader().x == x) {
        Release();
        return true;
      }
      const uint8_t key = Leader().x > x ? sc::Left : sc::Right;
      if (held != key) {
        Release();
        Down(key);
      }
      return false;
    };
  }
  // Holds the arrow for the time given.
  Stage HoldFor(uint8_t key, uint32_t ms) {
    return [this, key, ms] {
      if (held != key) {
        Release();
        Down(key);
        heldSince = Elapsed();
        return false;
      }
      if (Elapsed() - heldSince < ms) return false;
      Release();
      return true;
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
  // Taps the key every few frames until the condition holds.
  Stage TapUntil(uint8_t key, std::function<bool()> done, int every = 6) {
    return [this, key, done, every] {
      if (done()) {
        waited = 0;
        return true;
      }
      if (++waited % every == 1) Tap(key);
      return false;
    };
  }
  void PressFunctionKey(std::vector<Stage>& s, int code) {
    const auto vk = [this, code](bool down) {
      return Do([this, code, down] {
        if (rec->on()) rec->Vk(static_cast<uint8_t>(code), down);
      });
    };
    s.push_back(vk(true));
    s.push_back(Wait(2));
    s.push_back(vk(false));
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
  // Stages that run before the road's next one, in their order.
  void Insert(std::vector<Stage> more) { inserted.insert(inserted.begin(), more.begin(), more.end()); }

  // ---- the pieces of the road
  void NewGame(std::vector<Stage>& s);
  void Map63Story(std::vector<Stage>& s);
  void GoldChest(std::vector<Stage>& s);
  void IntoTheYard(std::vector<Stage>& s, const char* capture = nullptr);
  void IntoTheStreet(std::vector<Stage>& s);
  void BackIntoTheYard(std::vector<Stage>& s);
  void OutOfTheYard(std::vector<Stage>& s);
  void Buy(std::vector<Stage>& s, int shop, int item);
  void LookAtTheStock(std::vector<Stage>& s, int* count, const char* capture);
  void ToCounter(std::vector<Stage>& s, int column);
  void SaveAtTheTorch(std::vector<Stage>& s, int slot, std::vector<uint8_t>* bytes, const char* capture = nullptr);
  void ToTheDungeon(std::vector<Stage>& s);
  void CoinsAndSlots(std::vector<Stage>& s);
  void TheEnd(std::vector<Stage>& s);
  void LoadTheTownSlot(std::vector<Stage>& s);
  std::vector<Stage> RingChoice(int menu, int slot, uint8_t direction);
  std::vector<Stage> CastTheBolt();
  std::vector<Stage> UseTheTechnique();
  std::vector<Stage> UseTheHerb();
  Stage Fight(bool magic);
  bool FightBeside();
  Stage MeetACaster();
  Stage OpenChest();
  Stage SpringTrap();
  Stage TakeStairs(bool down, int floor);
  void BuildRoad();

  // ---- one shown frame
  void Watch() {
    if (fighting && fightMonster >= 0 && UnitDamageShown[fightMonster] > 0 && seen.fightNumber < 0) {
      seen.fightNumber = UnitDamageShown[fightMonster];
      Capture("fight_number");
    }
    if (fighting && seen.defeats > 0 && DungeonWaits() && !WeaponAttack.active && !MagicCast.active) {
      fighting = false;
      seen.expAfter = PartyExp();
      seen.goldAfterFight = Gold;
    }
    if (teching && (PartyTechState.state != kTechIdle || IsTechRunning())) seen.techStarted = true;
    if (teching && IsTechRunning() && ++techFrames == 20) Capture("technique");
    if (trapTarget >= 0 && GetSceneState() == 20 && TrapSequence.step == 1 && ++trapFrames == 12) Capture("trap");
    if (IsMonsterTechRunning() && !monsterTechOn) ++seen.monsterTechs;
    monsterTechOn = IsMonsterTechRunning() != 0;
    const bool monsterCast = MagicCast.active && MagicCast.casterKind == kCasterMonster;
    if (monsterCast && !monsterCastOn) ++seen.monsterSpells;
    WatchMonsterCast(monsterCast);
    monsterCastOn = monsterCast;
    if (GetGameMode() == 11) seen.endingSteps = std::max<int>(seen.endingSteps, SceneState.step);
  }
  static std::vector<Seen::Points> CharacterPoints() {
    std::vector<Seen::Points> points;
    for (int c = 0; c < kCharacterCount; ++c)
      points.push_back({CharacterTable[c].stats.hp, CharacterTable[c].stats.sp, GetMaxHP(c), GetMaxMP(c)});
    return points;
  }
  static std::vector<Seen::Points> MonsterPoints() {
    std::vector<Seen::Points> points;
    for (const MonsterRecord& m : Monsters)
      points.push_back(m.active ? Seen::Points{m.stats.hp, m.stats.sp, m.stats.maxHp, m.stats.maxSp} : Seen::Points{});
    return points;
  }
  void WatchMonsterCast(bool on) {
    Seen::MonsterCast& c = seen.monsterCast;
    if (c.ended) return;
    if (on && !monsterCastOn && c.spell < 0) {
      c.spell = MagicCast.spell;
      c.caster = MagicCast.caster;
      c.kind = GetMonsterNo(MagicCast.caster);
      c.monstersBefore = MonsterPoints();
      c.charactersBefore = CharacterPoints();
      std::fill(std::begin(castNumberSeen), std::end(castNumberSeen), false);
    }
    if (c.spell < 0) return;
    if (on) {
      c.furthestState = std::max<int>(c.furthestState, MagicCast.state);
      for (int n = 0; n < kMagicNumberCount; ++n)
        if (MagicNumber[n].used && !castNumberSeen[n]) {
          castNumberSeen[n] = true;
          c.numbers.push_back(MagicNumber[n]);
          if (c.numbers.size() == 1) numberFrames = 0;
        }
      if (!c.numbers.empty() && ++numberFrames == 8) Capture("monster_spell");
    } else {
      c.monstersAfter = MonsterPoints();
      c.charactersAfter = CharacterPoints();
      c.ended = true;
      ++seen.monsterCastsEnded;
      std::printf("monster %d (kind %d) cast spell %d, state %d, numbers:", c.caster, c.kind, c.spell, c.furthestState);
      for (const MagicNumberRecord& n : c.numbers) std::printf(" [style %d unit %d value %d]", n.style, n.unit, n.value);
      std::printf("\n");
      // a cast that changed nothing (a heal on a monster healed meanwhile) is not the one kept
      bool changed = c.monstersAfter != c.monstersBefore || c.charactersAfter != c.charactersBefore;
      for (const MagicNumberRecord& n : c.numbers) changed = changed || n.value > 0;
      if (!changed) c = {};
    }
  }
  void Frame() {
    Watch();
    if (tapFrames > 0 && --tapFrames == 0) {
      KeyUp(tapUp);
      return;
    }
    if (std::getenv("KT_STORY_DEBUG") && debugFrames % 60 == 59) {
      std::printf("  acting %d target %d", GetActingMember(), fightMonster);
      for (const FieldPartySlot& f : FieldParty)
        if (f.active) std::printf(" [c%u L%d %d/%d]", f.character, CharacterTable[f.character].stats.level,
                                  CharacterTable[f.character].stats.hp, GetMaxHP(static_cast<int>(f.character)));
      for (int m = 0; m < kMonsterCount; ++m)
        if (Monsters[m].active) std::printf(" m%d k%d(%d,%d)%d", m, GetMonsterNo(m), Monsters[m].x, Monsters[m].y, Monsters[m].stats.hp);
      if (IsMenuActive() && GetCurrentMenu() == kTechCastMenu) {
        const MenuWindowRecord& r = MenuWindow[kTechCastMenu];
        std::printf(" techs: lines %d cursor %d scroll %d state %u:", r.PRM3, r.PRM4, r.PRM5, r.STATE);
        for (int l = 0; l < 6; ++l) std::printf(" %d", GetCastMenuEntry(kTechCastMenu, l));
      }
      std::printf("\n");
    }
    if (std::getenv("KT_STORY_DEBUG") && ++debugFrames % 60 == 0)
      std::printf("[techs %d spells %d hp %d] stage %zu (+%zu) after %s at %u: mode %u map %u state %d action %d leader (%d,%d) floor %d fac %d/%d/%d menu %d\n",
                  seen.monsterTechs, seen.monsterSpells, PartyHp(), next, inserted.size(), seen.stages.empty() ? "-" : seen.stages.back().c_str(), Elapsed(), GetGameMode(),
                  CurrentEventMap, GetSceneState(), Leader().action,
                  Leader().x, Leader().y, FloorState.floor, Facility.active ? Facility.type : -1, Facility.step,
                  Facility.page, IsMenuActive() ? GetCurrentMenu() : -1);
    if (tapFrames > 0) return;
    if (next >= stages.size()) return;
    // A stage that stands for 90 s of the clock is stuck: the run closes and the test names it.
    const size_t shown = next * 1000 + inserted.size();
    if (shown != stageShown) stageShown = shown, stageSince = Elapsed();
    if (Elapsed() - stageSince > 90000 && GetGameMode() != 11) {
      platform::headless::PushClose();
      return;
    }
    if (!inserted.empty()) {
      if (inserted.front()()) inserted.pop_front();
      return;
    }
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
    if (!recording) {
      std::ifstream in(kScriptPath);
      std::stringstream text;
      text << in.rdbuf();
      script = text.str();
    }
    timespec started = {}, ended = {};
    clock_gettime(CLOCK_MONOTONIC, &started);
    exitCode = Play(script);
    clock_gettime(CLOCK_MONOTONIC, &ended);
    runSeconds = static_cast<double>(ended.tv_sec - started.tv_sec) + 1e-9 * static_cast<double>(ended.tv_nsec - started.tv_nsec);
    platform::headless::SetMaxMs(0);
    log.onStep = nullptr;
    if (recording) {
      std::ofstream out(kScriptPath);
      out << "# The whole story, recorded by tests/e2e/whole_game_test.cpp (KT_RECORD_STORY=1).\n" << recorder.Text();
    }
    rec = nullptr;
    const fs::path shown = fs::path(kBuild) / "whole_game";
    fs::create_directories(shown);
    for (const auto& name : captures)
      if (fs::exists(Game("captures/" + name + ".png")))
        fs::copy_file(Game("captures/" + name + ".png"), shown / (name + ".png"), fs::copy_options::overwrite_existing);
  }

  Recorder* rec = nullptr;
  std::vector<Stage> stages;
  std::deque<Stage> inserted;
  size_t next = 0;
  uint8_t held = 0, tapUp = 0;
  int tapFrames = 0, waited = 0, menuTries = 0, still = 0, lastAt = -1, exitCode = -1, debugFrames = 0;
  double runSeconds = 0;
  uint32_t heldSince = 0, stageSince = 0;
  size_t stageShown = 0;
  std::vector<std::string> captures;
  Seen seen;
  bool monsterTechOn = false, monsterCastOn = false;
  bool castNumberSeen[kMagicNumberCount] = {};
  int numberFrames = 0;

  // the dungeon's state
  int fightMonster = -1, fightLive = -1, chestTarget = -1, trapTarget = -1;
  Cell chestFront, trapSide;
  int chestFacing = -1;
  bool chestPopup = false, stairsTaken = false, teching = false, shownSpell = false, wornShown = false, fighting = false;
  int techFrames = 0, trapFrames = 0;
};

// ---------------------------------------------------------------------------------------- town

void WholeGame::NewGame(std::vector<Stage>& s) {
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
}

void WholeGame::Map63Story(std::vector<Stage>& s) {
  const int kVillager = 8;
  // the first frame after its fade in, then the arrival's story, its first line typed whole
  s.push_back(Until([] { return GetGameMode() == 4 && CurrentEventMap == 63 && FieldFade.r < 128; }));
  s.push_back(Until([] { return GetGameMode() == 4 && CurrentEventMap == 63 && FieldFade.r == 128; }));
  s.push_back(Do([this] {
    Capture("map63");
    seen.arrival = LeaderCell();
    seen.chapterAtStart = ScenarioVars[0];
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
}

// The gold chest north of the arrival, from the yard's warp point: right, up until the leader
// stops below it, enter; enter again to close its popup. Then back into the yard.
void WholeGame::GoldChest(std::vector<Stage>& s) {
  s.push_back(HoldFor(sc::Right, 136));
  s.push_back(WalkUntilBlocked(sc::Up));
  s.push_back(Do([this] { seen.goldBeforeChest = Gold; }));
  s.push_back(TapUntil(sc::Return, [] { return FoundPopup.active && IsPopupReady(); }, 10));
  s.push_back(Do([this] {
    seen.goldAfterChest = Gold;
    Capture("gold_chest");
  }));
  s.push_back(TapUntil(sc::Return, [] { return !FoundPopup.active && FieldIdle(); }, 10));
  s.push_back(Note("gold chest"));
  s.push_back(HoldUntil(sc::Down, [] { return Leader().y >= 48; }));
}

// Left above the yard's door and down through it into the yard.
void WholeGame::IntoTheYard(std::vector<Stage>& s, const char* capture) {
  s.push_back(HoldUntil(sc::Left, [] { return Leader().x <= 64; }));
  s.push_back(HoldUntil(sc::Up, [] { return Leader().y <= 48; }));
  s.push_back(HoldUntil(sc::Left, [] { return Leader().x <= 58; }));
  s.push_back(HoldUntil(sc::Down, [] { return Leader().y >= 60 && FieldIdle(); }));
  s.push_back(Until(FieldIdle));
  if (capture) {
    s.push_back(Wait(4));
    s.push_back(Do([this, capture] { Capture(capture); }));
  }
}

// From inside the yard, enter at its south wall: the street.
void WholeGame::IntoTheStreet(std::vector<Stage>& s) {
  s.push_back(TapUntil(sc::Return, [] { return CurrentEventMap == kStreet && FieldIdle(); }, 20));
  s.push_back(Do([this] { Capture("street"); }));
  s.push_back(Note("street"));
}

// Down across the street's south part: back in the yard.
void WholeGame::BackIntoTheYard(std::vector<Stage>& s) {
  s.push_back(HoldUntil(sc::Down, [] { return CurrentEventMap == 63 && FieldIdle(); }));
}

// West onto the yard's warp point: out above the yard.
void WholeGame::OutOfTheYard(std::vector<Stage>& s) {
  s.push_back(HoldUntil(sc::Left, [] { return CurrentEventMap == 63 && Leader().y < 56 && FieldIdle(); }));
  s.push_back(Until(FieldIdle));
}

// On the street: along the arrival's row to below the counter of the column, up into it, enter.
void WholeGame::ToCounter(std::vector<Stage>& s, int column) {
  const int x = 2 * column;
  s.push_back(HoldUntil(sc::Down, [] { return Leader().y >= 50; }));
  s.push_back(WalkAlongTo(x));
  s.push_back(WalkUntilBlocked(sc::Up));
  s.push_back(Do([this] { Mouse(600, 20); }));
  s.push_back(TapUntil(sc::Return, [] { return Facility.active && Facility.step == 5; }, 20));
}

// At a shop's counter (item shop 0 or weapon shop 1): buy, the item, one, yes; at the weapon shop
// the leader wears it; out of the shop.
void WholeGame::Buy(std::vector<Stage>& s, int shop, int item) {
  s.push_back([this, shop, item] {
    const FacilityRecord& f = Facility;
    if (!f.active) return false;
    if (f.step != 5) return false;
    if (++waited % 8 != 1) return false;
    const bool bought = shop == 1 ? CharacterTable[0].equipment[kWeaponSlot] == item : CountItem(0, item) > seen.herbsBefore;
    switch (f.page) {
      case 0:
        if (bought) {
          waited = 0;
          return true;
        }
        Tap(f.cursor[0] != 0 ? sc::Down : sc::Return);
        break;
      case 1: {
        if (bought && shop == 1 && !wornShown) {
          wornShown = true;
          Capture("weapon_worn");
          break;
        }
        if (bought) {
          Tap(sc::Escape);
          break;
        }
        const int index = f.list[0].top + f.list[0].row;
        Tap(f.list[0].row < 0 || f.stock[index].item < item ? sc::Down : f.stock[index].item > item ? sc::Up : sc::Return);
        break;
      }
      case 2: Tap(sc::Return); break;
      case 3:
        if (f.message == 0) Tap(f.cursor[3] != 0 ? sc::Left : sc::Return);
        break;
      case 4: Tap(f.cursor[4] != 0 ? sc::Down : sc::Return); break;
      default: Tap(sc::Escape); break;
    }
    return false;
  });
  s.push_back(TapUntil(sc::Escape, [] { return FieldIdle(); }, 20));
}

// The item shop's buy list, its length noted, and out.
void WholeGame::LookAtTheStock(std::vector<Stage>& s, int* count, const char* capture) {
  s.push_back([this, count] {
    const FacilityRecord& f = Facility;
    if (!f.active || f.step != 5 || ++waited % 8 != 1) return false;
    if (f.page == 0) {
      Tap(f.cursor[0] != 0 ? sc::Down : sc::Return);
    } else {
      *count = f.list[0].count;
      waited = 0;
      return true;
    }
    return false;
  });
  s.push_back(Wait(8));
  s.push_back(Do([this, capture] { Capture(capture); }));
  s.push_back(TapUntil(sc::Escape, [] { return FieldIdle(); }, 20));
}

// Map 63's torch: left, up below it, enter; save into the slot.
void WholeGame::SaveAtTheTorch(std::vector<Stage>& s, int slot, std::vector<uint8_t>* bytes, const char* capture) {
  auto facilityAt = [](int page) { return [page] { return FacilityOn(3, page); }; };
  s.push_back(HoldUntil(sc::Left, [] { return Leader().x <= 48; }));
  s.push_back(WalkUntilBlocked(sc::Up));
  s.push_back(Do([this, slot] {
    if (slot == kTownSlot) seen.savePointStand = LeaderCell();
    Mouse(600, 20);
  }));
  s.push_back(TapUntil(sc::Return, facilityAt(0), 20));
  s.push_back(Wait(6));
  if (capture) s.push_back(Do([this] { Capture("save_point"); }));
  s.push_back(Press(sc::Up));
  s.push_back(Press(sc::Return));
  s.push_back(Until(facilityAt(2)));
  s.push_back(Wait(6));
  s.push_back([this, slot] {
    if (Facility.cursor[2] == slot) return true;
    if (++waited % 6 == 1) Tap(sc::Down);
    return false;
  });
  s.push_back(Do([this, capture] {
    waited = 0;
    if (capture) Capture(capture);
  }));
  s.push_back(Wait(4));
  s.push_back(Press(sc::Return));
  s.push_back(Until(facilityAt(3)));
  s.push_back(Wait(6));
  // Yes to each question until the save is told, whether the slot was empty or held a game.
  s.push_back([this] {
    if (waited > 0 && FacilityOn(3, 0)) {
      waited = 0;
      return true;
    }
    if (FacilityOn(3, 3) && Facility.message == 0 && ++waited % 8 == 1)
      Tap(Facility.cursor[3] != 0 ? sc::Left : sc::Return);
    return false;
  });
  s.push_back(Do([this, slot, bytes] {
    *bytes = ReadBytes(Game("tpdata0" + std::to_string(slot) + ".kts"));
    if (slot == kTownSlot) seen.goldAtSave = Gold;
  }));
  s.push_back(TapUntil(sc::Escape, FieldIdle, 20));
}

// South off map 63 onto the world map, place 5, map 1, up into its trigger.
void WholeGame::ToTheDungeon(std::vector<Stage>& s) {
  s.push_back(HoldUntil(sc::Right, [] { return Leader().x >= 64; }));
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
  s.push_back(Do([this] { Mouse(320, ChoiceBoxY(3, 5) + 10); }));  // place 5
  s.push_back(Wait(3));
  s.push_back(Press(sc::Return));
  s.push_back(Until([] { return FieldIdle() && CurrentEventMap == 1; }));
  s.push_back(Do([this] { seen.map1Arrival = LeaderCell(); }));
  s.push_back(Note("map 1"));
  s.push_back(HoldUntil(sc::Right, [] { return Leader().x >= 42; }));
  s.push_back(HoldUntil(sc::Up, [] { return GetGameMode() != 4; }));
}

// The coin exchange: buy, five coins, yes, out; then machine 0: one unit, the start, the three
// stops, and away at the replay prompt.
void WholeGame::CoinsAndSlots(std::vector<Stage>& s) {
  const int kExchangeColumn = 33, kMachineColumn = 25;
  ToCounter(s, kExchangeColumn);
  s.push_back(Do([this] {
    seen.coinsBefore = Coins;
    seen.goldBeforeCoins = Gold;
  }));
  s.push_back([this] {
    const FacilityRecord& f = Facility;
    if (!f.active || f.step != 5 || ++waited % 8 != 1) return false;
    if (Coins > seen.coinsBefore) {
      waited = 0;
      return true;
    }
    switch (f.page) {
      case 0: Tap(f.cursor[0] != 0 ? sc::Down : sc::Return); break;
      case 1: Tap(f.amount < 5 ? sc::Up : sc::Return); break;
      case 2:
        if (f.message == 0) Tap(f.cursor[3] != 0 ? sc::Left : sc::Return);
        break;
      default: Tap(sc::Escape); break;
    }
    return false;
  });
  s.push_back(Do([this] {
    seen.coinsBought = Coins - seen.coinsBefore;
    seen.goldAfterCoins = Gold;
    Capture("coins");
  }));
  s.push_back(TapUntil(sc::Escape, FieldIdle, 20));
  s.push_back(Note("coins"));
  // machine 0
  const int x = 2 * (kMachineColumn - 1);
  s.push_back(WalkAlongTo(x));
  s.push_back(WalkUntilBlocked(sc::Up));
  s.push_back(TapUntil(sc::Return, [] { return SlotMachine.active && SlotMachine.playState == 2; }, 20));
  s.push_back(Do([this] { seen.coinsBeforeGame = Coins; }));
  s.push_back([this] {
    const SlotMachineRecord& m = SlotMachine;
    if (!m.active) return true;
    if (++waited % 6 != 1) return false;
    ++seen.slotStatesSeen;
    switch (m.playState) {
      case 2: Tap(sc::Return); break;
      case 3: Tap(sc::Escape); break;
      case 5:
        if (SlotStopWait > 15) Tap(sc::Return);
        break;
      case 6:
        if (SlotReels[0].state == 0) Tap(sc::Return);
        break;
      case 8: Tap(sc::Return); break;
      case 10:
      case 11:
        if (seen.coinsAfterGame == 0 && !seen.stages.empty() && seen.stages.back() != "slot game") {
          seen.coinsAfterGame = Coins;
          seen.stages.push_back("slot game");
          Capture("slot_game");
        }
        Tap(sc::Escape);
        break;
      default: break;
    }
    return false;
  });
  s.push_back(Until(FieldIdle));
}

// The yard's east wall: right until the leader stands against it, enter; its question opens with
// its first box, "그만둔다", lit; down onto the second, "끝낸다", the ending, the roll, a press
// once it has run, the title.
void WholeGame::TheEnd(std::vector<Stage>& s) {
  s.push_back(WalkUntilBlocked(sc::Right));
  s.push_back(Do([this] { seen.endingQuestionAt = Leader().x; }));
  s.push_back(TapUntil(sc::Return, [] { return EventScript.state != kScriptIdle; }, 10));
  s.push_back(Do([this] { Mouse(600, 450); }));
  s.push_back(Until([] { return ChoiceBoxes.opened && ChoiceBoxes.state == 2; }));
  s.push_back(TapUntil(sc::Down, [] { return ChoiceBoxes.selection == 1; }, 10));
  s.push_back(Do([this] { Capture("ending_question"); }));
  s.push_back(TalkThrough([] { return GetGameMode() == 11; }));
  s.push_back(Note("ending"));
  s.push_back(Until([] { return GetGameMode() == 11 && SceneState.step >= 1 && platform::TimeMs() - SceneState.startTime > 20000; }));
  s.push_back(Do([this] { Capture("staff_roll"); }));
  s.push_back(Until([] { return GetGameMode() == 11 && platform::TimeMs() - SceneState.startTime > 157000; }));
  s.push_back(TapUntil(sc::Return, [] { return GetGameMode() == 2; }, 30));
  s.push_back(Until([] { return GetGameMode() == 2 && SceneState.step == 1 && SceneState.stepFrames > 4; }));
  s.push_back(Do([this] {
    seen.titleAfterEnding = 1;
    seen.endingFlag = 0;
    SelectSettingsKey();
    uint32_t value = 0, size = sizeof value;
    if (QueryRegValue("EndingFlag", &value, &size) == 0) seen.endingFlag = value;
    Capture("title_again");
  }));
  s.push_back(Note("title again"));
  s.push_back(Wait(4));
}

// The title's load window, the town's slot, the load: map 63 at the save point.
void WholeGame::LoadTheTownSlot(std::vector<Stage>& s) {
  s.push_back(Press(sc::Down));
  s.push_back(Press(sc::Down));
  s.push_back(Press(sc::Return));
  s.push_back(Until([] { return SystemWindow.active && SystemWindow.windowStep == 1 && SystemWindow.frame > 12; }));
  s.push_back([this] {
    if (SystemWindow.windowCursor == kTownSlot) return true;
    if (++waited % 6 == 1) Tap(SystemWindow.windowCursor < kTownSlot ? sc::Down : sc::Up);
    return false;
  });
  s.push_back(Do([this] { waited = 0; }));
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

// ------------------------------------------------------------------------------------- dungeon

// The command ring (or the action ring) opened, the arrow held until its highlight stands on the
// slot, then Z with it.
std::vector<WholeGame::Stage> WholeGame::RingChoice(int menu, int slot, uint8_t direction) {
  std::vector<Stage> s;
  if (menu == kCommandRingMenu) s.push_back(Press(sc::Space));
  s.push_back(Until([menu] { return GetCurrentMenu() == menu && MenuWindow[menu].shown && MenuStack.opening == -1; }));
  s.push_back([this, slot, direction] {
    if (held != direction) {
      Release();
      Down(direction);
      return false;
    }
    if (RingSettledSlot != slot || RingCursor != slot) return false;
    Tap(sc::Z, true);
    return true;
  });
  s.push_back(Do([this] { Release(); }));
  return s;
}

// The leader's bolt from the action ring's spell list, in the direction the leader faces.
std::vector<WholeGame::Stage> WholeGame::CastTheBolt() {
  std::vector<Stage> s = {Do([this] { Mouse(kAside[0], kAside[1]); })};
  for (Stage& t : RingChoice(kCommandRingMenu, 1, sc::Up)) s.push_back(t);
  for (Stage& t : RingChoice(kActionRingMenu, 0, sc::Left)) s.push_back(t);
  s.push_back(Until([] { return GetCurrentMenu() == kSpellCastMenu && MenuWindow[kSpellCastMenu].STATE == kCastMenuChoosing; }));
  s.push_back(ToCastLine(kSpellCastMenu, kBolt));
  s.push_back(Wait(3));
  s.push_back(Do([this] {
    Capture("spell_list");
    seen.spellHpBefore = Monsters[fightMonster].stats.hp;
    seen.spellMonster = fightMonster;
  }));
  s.push_back(Press(sc::Z));
  s.push_back(Until([this] {
    if (!MagicCast.active) return false;
    seen.spellCastState = MagicCast.state;
    seen.spellNumber = MagicCast.spell;
    seen.spellCaster = MagicCast.caster;
    return true;
  }));
  s.push_back(Until([this] {
    for (const MagicNumberRecord& n : MagicNumber)
      if (n.used && n.unit == seen.spellMonster && n.frame >= 6 && !shownSpell) {
        shownSpell = true;
        seen.spellShownNumber = n.value;
        Capture("spell_number");
      }
    if (MagicCast.active) return false;
    seen.spellHpAfter = Monsters[seen.spellMonster].active ? Monsters[seen.spellMonster].stats.hp : 0;
    seen.stages.push_back("spell");
    return true;
  }));
  return s;
}

// Technique 62 from the action ring's technique list on the member under its cursor.
std::vector<WholeGame::Stage> WholeGame::UseTheTechnique() {
  std::vector<Stage> s = {Do([this] { Mouse(kAside[0], kAside[1]); })};
  for (Stage& t : RingChoice(kCommandRingMenu, 1, sc::Up)) s.push_back(t);
  for (Stage& t : RingChoice(kActionRingMenu, 2, sc::Right)) s.push_back(t);
  s.push_back(Until([] { return GetCurrentMenu() == kTechCastMenu && MenuWindow[kTechCastMenu].STATE == kCastMenuChoosing; }));
  s.push_back(ToCastLine(kTechCastMenu, kHealTech));
  s.push_back(Wait(3));
  s.push_back(Do([this] {
    Capture("tech_list");
    seen.techUser = static_cast<int>(FieldParty[std::max(0, GetActingMember())].character);
    seen.techTargetHpBefore = PartyHp();
  }));
  s.push_back(Do([this] { teching = true; }));
  s.push_back(Press(sc::Z));
  s.push_back(Until([this] { return seen.techStarted || ++waited > 30; }));
  s.push_back(Do([this] { waited = 0; }));
  // The member choice starts on no member: right picks the first, Z confirms.
  s.push_back(Press(sc::Right));
  s.push_back(Wait(3));
  s.push_back(TapUntil(sc::Z, [] { return !IsTechRunning() && PartyTechState.state == kTechIdle; }, 6));
  s.push_back(Do([this] {
    seen.techTargetHpAfter = PartyHp();
    seen.stages.push_back("technique");
    teching = false;
  }));
  return s;
}

// The herb from the item menu on the member under its cursor (the leader).
std::vector<WholeGame::Stage> WholeGame::UseTheHerb() {
  auto item = [] { return MenuWindow[kItemMenu]; };
  std::vector<Stage> s = {Do([this] { Mouse(kAside[0], kAside[1]); })};
  for (Stage& t : RingChoice(kCommandRingMenu, 2, sc::Right)) s.push_back(t);
  s.push_back(Until([item] { return GetCurrentMenu() == kItemMenu && item().shown && MenuStack.opening == -1; }));
  s.push_back(TapUntil(sc::Z, [item] { return item().STATE == kItemList && item().shown; }, 8));
  s.push_back([this, item] {
    if (ItemListIds[item().PRM1] == kHerb) return true;
    int cell = 0;
    while (cell < kItemListSize - 1 && ItemListIds[cell] != kHerb) ++cell;
    if (++waited % 4 == 1) Tap(cell > item().PRM1 ? sc::Right : sc::Left, false, 1);
    return false;
  });
  s.push_back(Do([this] {
    seen.herbMember = static_cast<int>(FieldParty[0].character);
    seen.herbHpBefore = CharacterTable[seen.herbMember].stats.hp;
    seen.herbsInBagBefore = CountItem(0, kHerb);
  }));
  s.push_back(Press(sc::Z));
  s.push_back(Until([item] { return item().STATE == kItemChooseMember && item().shown; }));
  s.push_back(Wait(3));
  s.push_back(Press(sc::Z));
  s.push_back(Until([this, item] {
    if (item().STATE != kItemResult) return false;
    Capture("herb_result");
    seen.herbHpAfter = CharacterTable[seen.herbMember].stats.hp;
    seen.herbsInBagAfter = CountItem(0, kHerb);
    return true;
  }));
  s.push_back(TapUntil(sc::X, [] { return !IsMenuActive(); }, 8));
  s.push_back(Do([this] { seen.stages.push_back("herb"); }));
  return s;
}

// The fight, until one monster is down: the acting member strikes (Z) a monster in a block beside
// it, turning to it first; otherwise the leader steps toward the nearest monster it can reach
// and the other members strike when their turn comes. With magic, the leader's first strike is
// the bolt and a member's first turn technique 62.
WholeGame::Stage WholeGame::Fight(bool magic) {
  return [this, magic] {
    int live = 0;
    for (int m = 0; m < kMonsterCount; ++m) live += Monsters[m].active ? 1 : 0;
    if (fightLive < 0) fightLive = live;
    if (live < fightLive) {
      ++seen.defeats;
      fightLive = live;
      if (!magic || seen.techUser >= 0) {
        fightLive = -1;
        return true;
      }
    }
    if (!DungeonWaits()) return false;
    const int acting = GetActingMember() < 0 ? 0 : GetActingMember();
    int walking = 0;
    for (const FieldPartySlot& f : FieldParty) walking += f.active ? 1 : 0;
    if (magic && seen.spellNumber >= 0 && seen.techUser < 0 && (acting != 0 || walking == 1)) {
      Insert(UseTheTechnique());
      return false;
    }
    const CharacterRecord& a = CharacterTable[FieldParty[acting].character];
    const Cell at = BlockOf(a.x, a.y);
    int best = 1 << 30, target = -1;
    for (int m = 0; m < kMonsterCount; ++m) {
      if (!Monsters[m].active || Monsters[m].stats.hp <= 0) continue;
      const Cell b = BlockOf(Monsters[m].x, Monsters[m].y);
      const int d = std::abs(b.x - at.x) + std::abs(b.y - at.y);
      if (d < best && (Towards(at, b) >= 0 || StepTowards(at, b) != -1)) best = d, target = m;
    }
    if (target < 0) {
      fightLive = -1;
      return true;  // none left to reach
    }
    fightMonster = target;
    const Cell b = BlockOf(Monsters[target].x, Monsters[target].y);
    const int d = Towards(at, b);
    if (d >= 0) {
      if (a.direction != d) {
        Tap(Arrow(d));
      } else if (magic && acting == 0 && seen.spellNumber < 0) {
        Insert(CastTheBolt());
      } else {
        Tap(sc::Z);
      }
      return false;
    }
    if (acting != 0) {
      Tap(sc::Z);
      return false;
    }
    const int step = StepTowards(at, b);
    if (step >= 0) Tap(Arrow(step & 6));
    return false;
  };
}

// A monster in a block beside the acting member is fought first: it turns to it and strikes; a
// member other than the leader with none beside strikes where it faces, which passes its turn.
bool WholeGame::FightBeside() {
  const int acting = GetActingMember() < 0 ? 0 : GetActingMember();
  const CharacterRecord& a = CharacterTable[FieldParty[acting].character];
  const Cell l = BlockOf(a.x, a.y);
  for (int m = 0; m < kMonsterCount; ++m) {
    if (!Monsters[m].active || Monsters[m].stats.hp <= 0) continue;
    const int d = Towards(l, BlockOf(Monsters[m].x, Monsters[m].y));
    if (d < 0) continue;
    Tap(a.direction == d ? sc::Z : Arrow(d));
    return true;
  }
  if (acting != 0) {
    Tap(sc::Z);
    return true;
  }
  return false;
}

// Until a monster's cast has ended: the acting member strikes a monster beside it (turning to it
// first), a healer or mage only while it is unhurt, so that a healer has a wound to heal;
// otherwise the leader steps toward the nearest healer or mage and Z lets a turn pass.
WholeGame::Stage WholeGame::MeetACaster() {
  constexpr int kHealer = 4, kMage = 121;
  return [this] {
    if (seen.monsterCast.ended) return true;
    if (!DungeonWaits()) return false;
    const auto caster = [](int m) { return GetMonsterNo(m) == kHealer || GetMonsterNo(m) == kMage; };
    const int acting = GetActingMember() < 0 ? 0 : GetActingMember();
    const CharacterRecord& a = CharacterTable[FieldParty[acting].character];
    const Cell at = BlockOf(a.x, a.y);
    for (int m = 0; m < kMonsterCount; ++m) {
      const MonsterRecord& r = Monsters[m];
      if (!r.active || r.stats.hp <= 0 || (caster(m) && r.stats.hp < r.stats.maxHp)) continue;
      const int d = Towards(at, BlockOf(r.x, r.y));
      if (d < 0) continue;
      Tap(a.direction == d ? sc::Z : Arrow(d));
      return false;
    }
    int best = 1 << 30, step = -1;
    for (int m = 0; m < kMonsterCount && acting == 0; ++m) {
      if (!Monsters[m].active || !caster(m)) continue;
      const Cell b = BlockOf(Monsters[m].x, Monsters[m].y);
      const int distance = std::abs(b.x - at.x) + std::abs(b.y - at.y), toward = StepTowards(at, b);
      if (distance < best && toward >= 0) best = distance, step = toward;
    }
    Tap(best > 1 && step >= 0 ? Arrow(step & 6) : sc::Z);
    return false;
  };
}

// A chest of the floor with an item: to its front, turn, Z, the popup, Z again.
WholeGame::Stage WholeGame::OpenChest() {
  return [this] {
    if (!DungeonWaits()) {
      if (chestTarget >= 0 && GetSceneState() == 19 && FoundPopup.active && IsPopupReady() && !chestPopup) {
        chestPopup = true;
        Capture("chest");
        Tap(sc::Z);
      }
      return false;
    }
    if (chestTarget >= 0 && chestPopup) {
      seen.bagAfter = CountItem(0, seen.itemId);
      seen.stages.push_back("chest");
      chestTarget = -1;
      chestPopup = false;
      return true;
    }
    if (chestTarget < 0 && seen.itemChest >= 0) return true;  // opened before
    if (FightBeside()) return false;
    if (chestTarget < 0) {
      const int sides[4] = {0, 4, 2, 6};
      for (int i = 0; i < kTreasureChests && chestTarget < 0; ++i) {
        const TreasureChestRecord& c = TreasureChest[i];
        if (c.state != 1 || c.item <= 0) continue;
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
      seen.itemChest = chestTarget;
      seen.itemId = TreasureChest[chestTarget].item;
      seen.bagBefore = CountItem(0, seen.itemId);
    }
    const int step = StepTowards(LeaderBlock(), chestFront);
    if (step >= 0) {
      Tap(Arrow(step & 6));
    } else if (step == -2) {
      Tap(Leader().direction == chestFacing ? sc::Z : Arrow(chestFacing));
    } else {
      chestTarget = -1;
    }
    return false;
  };
}

// The floor's trap: to a block beside it, then onto it; done once the sequence is over.
WholeGame::Stage WholeGame::SpringTrap() {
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
WholeGame::Stage WholeGame::TakeStairs(bool down, int floor) {
  return [this, down, floor] {
    if (floor == 0 && GetGameMode() == 4) {
      stairsTaken = false;
      return true;
    }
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

void WholeGame::BuildRoad() {
  auto& s = stages;
  // 1. The opening, the title, a new game on map 63.
  NewGame(s);
  Map63Story(s);
  // 2. The town: the gold, the street's shops, the save point.
  IntoTheYard(s, "yard");
  OutOfTheYard(s);
  GoldChest(s);
  IntoTheYard(s);
  IntoTheStreet(s);
  ToCounter(s, kStreetShopColumn[0]);
  s.push_back(Do([this] {
    seen.herbsBefore = CountItem(0, kHerb);
    seen.goldBeforeHerb = Gold;
  }));
  Buy(s, 0, kHerb);
  s.push_back(Do([this] {
    seen.herbsAfter = CountItem(0, kHerb);
    seen.goldAfterHerb = Gold;
  }));
  ToCounter(s, kStreetShopColumn[0]);
  LookAtTheStock(s, &seen.stockChapter1, "item_shop");
  ToCounter(s, kStreetShopColumn[1]);
  s.push_back(Do([this] { seen.weaponBefore = CharacterTable[0].equipment[kWeaponSlot]; }));
  Buy(s, 1, kMace);
  s.push_back(Do([this] {
    seen.weaponAfter = CharacterTable[0].equipment[kWeaponSlot];
    seen.goldAfterMace = Gold;
  }));
  s.push_back(Note("shopped"));
  BackIntoTheYard(s);
  OutOfTheYard(s);
  SaveAtTheTorch(s, kTownSlot, &seen.townSlot, "save_window");
  s.push_back(Note("saved"));
  // 3. The world map to dungeon 0 and its floors.
  ToTheDungeon(s);
  s.push_back(Until([] { return DungeonWaits() && FloorState.floor == 1; }));
  s.push_back(Do([this] {
    seen.floors.push_back(FloorState.floor);
    Capture("floor1");
  }));
  s.push_back(Note("floor 1"));
  // The party menu (F2, through the hot-key frame): C on the cards of characters 1 and 2 lets them
  // walk beside the leader; Z on a card opens the status page, right the equipment page; X closes
  // the pages and the menu.
  s.push_back(Do([this] { Mouse(kAside[0], kAside[1]); }));
  PressFunctionKey(s, platform::vk::F1 + 1);
  s.push_back(Until([this] { return MenuShown(kPartyMenu) || ++waited > 90; }));
  s.push_back(Do([this] {
    waited = 0;
    seen.partyMenuShown = MenuShown(kPartyMenu);
    Capture("party_menu");
  }));
  for (int card : {1, 2}) {
    s.push_back([this, card] {
      const MenuWindowRecord& m = MenuWindow[kPartyMenu];
      const int column = card % 2, row = card / 2;
      if (Roster[card].used && Roster[card].fieldSlot >= 0) {
        menuTries = 0;
        return true;
      }
      if (!MenuShown(kPartyMenu) || ++menuTries > 240) return true;
      if (menuTries % 8 != 1) return false;
      if (m.PRM4 != row) Tap(m.PRM4 < row ? sc::Down : sc::Up, false, 1);
      else if (m.PRM3 != column) Tap(m.PRM3 < column ? sc::Right : sc::Left, false, 1);
      else Tap(sc::C);
      return false;
    });
  }
  s.push_back(Do([this] {
    menuTries = 0;
    for (const FieldPartySlot& f : FieldParty) seen.walkers += f.active ? 1 : 0;
    Capture("party_joined");
  }));
  s.push_back(TapUntil(sc::Z, [this] { return MenuShown(kStatusMenu) || ++menuTries > 120; }, 10));
  s.push_back(Do([this] {
    menuTries = 0;
    seen.statusPageShown = MenuShown(kStatusMenu);
    Capture("status_page");
  }));
  s.push_back(TapUntil(sc::Right, [this] { return MenuShown(kEquipPageMenu) || ++menuTries > 120; }, 10));
  s.push_back(Do([this] {
    menuTries = 0;
    seen.equipPageShown = MenuShown(kEquipPageMenu);
    Capture("equipment_page");
  }));
  s.push_back(TapUntil(sc::X, [] { return !IsMenuActive(); }, 12));
  s.push_back(Until(DungeonWaits));
  s.push_back(Do([this] {
    seen.expBefore = PartyExp();
    seen.goldBeforeFight = Gold;
    fighting = true;
  }));
  s.push_back(Fight(true));
  s.push_back(Note("fight"));
  // F12: the floors built from now on hold no monsters, so that the party lasts the trip; the herb,
  // then up the stairs beside the arrival and down from map 1's exit into the way down again, onto
  // floor 1 built afresh.
  PressFunctionKey(s, platform::vk::F12);
  s.push_back(Until(DungeonWaits));
  s.push_back([this] {
    Insert(UseTheHerb());
    return true;
  });
  s.push_back(Until(DungeonWaits));
  s.push_back(TakeStairs(false, 0));
  s.push_back(Until([] { return FieldIdle() && CurrentEventMap == 1; }));
  s.push_back(Do([this] { seen.map1Back = LeaderCell(); }));
  s.push_back(Note("map 1 again"));
  s.push_back(HoldUntil(sc::Down, [] { return GetGameMode() != 4; }));
  s.push_back(Until([] { return DungeonWaits() && FloorState.floor == 1; }));
  s.push_back(Do([this] {
    seen.floors.push_back(FloorState.floor);
    Capture("floor1_again");
  }));
  s.push_back(Note("floor 1 again"));
  s.push_back(OpenChest());
  s.push_back(SpringTrap());
  s.push_back(TakeStairs(true, 2));
  s.push_back(Do([this] {
    seen.floors.push_back(FloorState.floor);
    Capture("floor2");
  }));
  s.push_back(Note("floor 2"));
  s.push_back(OpenChest());
  s.push_back(SpringTrap());
  // F11: floor 3 is built with its monsters. The party holds at its arrival until a monster's
  // spell has run; F12 again, up to floor 2 and down to floor 3, both built afresh and empty.
  PressFunctionKey(s, platform::vk::F1 + 10);
  s.push_back(TakeStairs(true, 3));
  s.push_back(Do([this] {
    seen.floors.push_back(FloorState.floor);
    Capture("floor3");
  }));
  s.push_back(Note("floor 3"));
  s.push_back(MeetACaster());
  s.push_back(Note("monster spell"));
  PressFunctionKey(s, platform::vk::F12);
  s.push_back(TakeStairs(false, 2));
  s.push_back(Do([this] { seen.floors.push_back(FloorState.floor); }));
  s.push_back(Note("floor 2 again"));
  s.push_back(TakeStairs(true, 3));
  s.push_back(Do([this] { seen.floors.push_back(FloorState.floor); }));
  s.push_back(Note("floor 3 again"));
  s.push_back(OpenChest());
  s.push_back(SpringTrap());
  // 4. Down out of the dungeon into the town: the second chapter.
  s.push_back(TakeStairs(true, 0));
  s.push_back(Until([] { return GetGameMode() == 4 && CurrentEventMap == 63 && FieldFade.r == 128; }));
  s.push_back(Do([this] { seen.wayOut = LeaderCell(); }));
  s.push_back(Until([] { return MessageWindow.visible && MessageWindow.keyWait == 2; }));
  s.push_back(Do([this] {
    seen.chapterAfter = ScenarioVars[0];
    Capture("second_chapter");
  }));
  s.push_back(TalkThrough([] { return FieldIdle() && !MessageWindow.visible; }));
  s.push_back(Note("second chapter"));
  // 5. The street: the longer stock, the casino.
  IntoTheYard(s);
  IntoTheStreet(s);
  ToCounter(s, kStreetShopColumn[0]);
  LookAtTheStock(s, &seen.stockChapter2, "item_shop_chapter2");
  CoinsAndSlots(s);
  BackIntoTheYard(s);
  OutOfTheYard(s);
  SaveAtTheTorch(s, kLastSlot, &seen.lastSlot);
  s.push_back(Note("saved again"));
  // 6. The yard's east wall: the ending, the staff roll, the title.
  s.push_back(HoldUntil(sc::Right, [] { return Leader().x >= 58; }));
  s.push_back(HoldUntil(sc::Down, [] { return Leader().y >= 60 && FieldIdle(); }));
  TheEnd(s);
  LoadTheTownSlot(s);
}

// A monster's cast: each number it showed on the unit that changed by it. Damage and SP loss fall
// on characters and stop at 0, a heal and SP gain on monsters and stop at the maximum.
::testing::AssertionResult CastNumbersMatch(const Seen::MonsterCast& c) {
  if (c.numbers.empty()) return ::testing::AssertionFailure() << "no number";
  std::map<std::pair<int, int>, int> sums;  // (style, unit): the numbers' sum
  for (const MagicNumberRecord& n : c.numbers) sums[{n.style, n.unit}] += n.value;
  for (const auto& [key, sum] : sums) {
    const auto [style, unit] = key;
    const bool onCharacter = style == 0 || style == 2;
    const auto& before = onCharacter ? c.charactersBefore : c.monstersBefore;
    const auto& after = onCharacter ? c.charactersAfter : c.monstersAfter;
    if (unit < 0 || static_cast<size_t>(unit) >= std::min(before.size(), after.size()))
      return ::testing::AssertionFailure() << "a number of style " << style << " on unit " << unit;
    const bool hp = style == 0 || style == 1, loss = style == 0 || style == 2;
    const int was = hp ? before[unit].hp : before[unit].sp, now = hp ? after[unit].hp : after[unit].sp;
    const int most = hp ? before[unit].maxHp : before[unit].maxSp;
    const bool ok = loss ? was - now == std::min(sum, was) : now - was == std::max(0, std::min(sum, most - was));
    if (!ok)
      return ::testing::AssertionFailure() << "style " << style << " number " << sum << " on unit " << unit << ": from "
                                           << was << " to " << now;
  }
  return ::testing::AssertionSuccess();
}

// The stages' captures that the replay compares with the stored pictures, and the few of them
// that the built program's run is held to as well.
const std::vector<std::string> kPictures = {
    "logo",          "title",          "map63",          "first_message",  "talk_choice",
    "gold_chest",    "yard",           "item_shop",      "weapon_worn",    "save_point",
    "save_window",   "world_map",      "floor1",         "party_menu",     "status_page",
    "equipment_page", "spell_list",    "spell_number",   "tech_list",      "technique",
    "fight_number",  "herb_result",    "floor1_again",   "chest",          "trap",
    "floor2",        "floor3",         "monster_spell",  "second_chapter", "item_shop_chapter2",
    "coins",         "slot_game",      "ending_question", "staff_roll",    "title_again",
    "load_window",   "loaded"};
const std::vector<std::string> kProgramPictures = {"title",      "floor1",      "spell_number", "slot_game",
                                                   "staff_roll", "title_again", "loaded"};

::testing::AssertionResult MatchesStored(const fs::path& captured, const std::string& name) {
  test::RgbPicture picture;
  if (!test::ReadPng(captured.string(), &picture)) return ::testing::AssertionFailure() << captured << " was not written";
  return test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/whole_game_" + name + ".png",
                                    kBuild + "/whole_game_" + name + "_actual.png");
}

TEST_F(WholeGame, TheStoryPlaysFromTheOpeningToTheStaffRollAndTheTitle) {
  const bool recording = std::getenv("KT_RECORD_STORY") && std::getenv("KT_RECORD_STORY")[0] == '1';
  if (!recording && !fs::exists(kScriptPath)) GTEST_SKIP() << "no recorded story: record it with KT_RECORD_STORY=1";
  Run(recording);
  std::printf("the story ran %.1f s (virtual %u ms); gold %u, coins %u, party HP %d\n", runSeconds, Elapsed(), Gold, Coins,
              PartyHp());
  for (const std::string& stage : seen.stages) std::printf("  %s\n", stage.c_str());
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(next, stages.size()) << "the road stopped at stage " << next << ", mode " << GetGameMode() << ", map "
                                 << CurrentEventMap << ", leader " << LeaderCell() << ", at " << Elapsed();

  // The road's stages in order.
  std::vector<std::string> road;
  for (const std::string& stage : seen.stages)
    if (road.empty() || stage != road.back()) road.push_back(stage);
  EXPECT_EQ(road, (std::vector<std::string>{
                      "title",         "map 63",        "talked",        "gold chest",    "street",
                      "shopped",       "saved",         "world map",     "map 1",         "floor 1",
                      "spell",         "technique",     "fight",         "herb",          "map 1 again",
                      "floor 1 again", "chest",         "trap",          "floor 2",       "floor 3",
                      "monster spell", "floor 2 again", "floor 3 again", "second chapter", "street",
                      "coins",         "slot game",     "saved again",   "ending",        "title again",
                      "loaded"}));

  // Map 63: the arrival, the story's and the villager's answers, the villager's question.
  EXPECT_EQ(seen.arrival, (Cell{64, 48}));
  EXPECT_TRUE(seen.storyVar == 1 || seen.storyVar == 2) << seen.storyVar;
  EXPECT_EQ(seen.talkChoices, 2);
  EXPECT_NE(seen.talkText.find("바람이　멎으면　무엇을　하겠나？"), std::string::npos);

  // The town in chapter 1: the villager's first answer, the chest's 300 gold, a herb for 10 gold
  // and the mace worn by the leader in place of the wooden sword.
  EXPECT_EQ(seen.chapterAtStart, 1u);
  EXPECT_EQ(seen.talkVar, 1u);
  EXPECT_EQ(seen.goldAfterChest, seen.goldBeforeChest + 300);
  EXPECT_EQ(seen.herbsAfter, seen.herbsBefore + 1);
  EXPECT_EQ(seen.goldAfterHerb, seen.goldBeforeHerb - 10);
  EXPECT_EQ(seen.weaponBefore, 170);
  EXPECT_EQ(seen.weaponAfter, kMace);
  EXPECT_EQ(seen.goldAfterMace, seen.goldAfterHerb - 275);
  // The save point's stand below the torch; the town's slot: its header names map 63, the leader
  // at level 1 or more, the play time run.
  EXPECT_EQ(seen.savePointStand, (Cell{48, 46}));
  ASSERT_EQ(seen.townSlot.size(), kSaveFileSize);
  EXPECT_EQ(seen.townSlot[1], 1) << "chapter 1";
  EXPECT_EQ(seen.townSlot[3], 63) << "map 63";
  SaveHeader header;
  std::memcpy(&header, seen.townSlot.data(), sizeof header);
  EXPECT_EQ(header.used, 2);
  EXPECT_EQ(header.map, 63);
  EXPECT_EQ(header.characters[0], 0);
  EXPECT_GE(header.levels[0], 1);
  EXPECT_GT(header.maxHp[0], 0);
  EXPECT_GT(header.playTime, 0u);
  // The world map at map 63's place with its five boxes; map 1 at the place's arrival.
  EXPECT_EQ(seen.worldPlace, 0);
  EXPECT_EQ(seen.worldBoxes, 5);
  EXPECT_EQ(seen.map1Arrival, (Cell{38, 64}));
  // The dungeon: the bolt from the spell list, its number and damage; technique 62; the
  // monsters' techniques and spells; the herb; the treasure; three floors.
  EXPECT_EQ(seen.spellNumber, kBolt);
  EXPECT_EQ(seen.spellCastState, kCastEffect);
  EXPECT_LT(seen.spellHpAfter, seen.spellHpBefore);
  EXPECT_GT(seen.spellShownNumber, 0);
  if (seen.spellHpAfter > 0) { EXPECT_EQ(seen.spellShownNumber, seen.spellHpBefore - seen.spellHpAfter); }
  EXPECT_TRUE(seen.techStarted);
  EXPECT_GE(seen.techTargetHpAfter, seen.techTargetHpBefore);
  EXPECT_GT(seen.monsterTechs, 0);
  std::printf("monster techniques %d, monster spells %d\n", seen.monsterTechs, seen.monsterSpells);
  EXPECT_GT(seen.defeats, 0);
  // A blow's number over the monster; the fight's experience and gold for the party.
  EXPECT_GT(seen.fightNumber, 0);
  EXPECT_GT(seen.expAfter, seen.expBefore);
  EXPECT_GT(seen.goldAfterFight, seen.goldBeforeFight);
  // Out by floor 1's up stairs onto map 1 at the way down's exit.
  EXPECT_EQ(seen.map1Back, (Cell{44, 38}));
  // The floor's chest with an item, in the bag; the trap sprung.
  EXPECT_GT(seen.itemId, 0);
  EXPECT_EQ(seen.bagAfter, seen.bagBefore + 1);
  EXPECT_GE(seen.trapHpBefore, 0);
  EXPECT_GE(seen.trapHpAfter, 0);
  EXPECT_GE(seen.herbHpAfter, seen.herbHpBefore);
  EXPECT_EQ(seen.herbsInBagAfter, seen.herbsInBagBefore - 1);
  EXPECT_TRUE(seen.partyMenuShown);
  EXPECT_GE(seen.walkers, 2);
  EXPECT_NE(seen.techUser, 0) << "a member other than the leader";
  EXPECT_TRUE(seen.statusPageShown);
  EXPECT_TRUE(seen.equipPageShown);
  EXPECT_EQ(seen.floors, (std::vector<int>{1, 1, 2, 3, 2, 3}));
  // A monster's cast on floor 3: a healer's heal (spell 18) or one of the mage's spells, run to its
  // effect, whose numbers match what changed.
  const Seen::MonsterCast& cast = seen.monsterCast;
  ASSERT_TRUE(cast.ended);
  EXPECT_GE(cast.furthestState, kCastEffect);
  if (cast.kind == 4) {
    EXPECT_EQ(cast.spell, 18) << "the healer's heal";
  } else {
    EXPECT_EQ(cast.kind, 121) << "a mage";
    EXPECT_TRUE(cast.spell == 0 || cast.spell == 1 || cast.spell == 27 || cast.spell == 31) << cast.spell;
  }
  EXPECT_TRUE(CastNumbersMatch(cast));
  // Out in the town in chapter 2, the item shop's stock longer; coins and a slot game.
  EXPECT_EQ(seen.wayOut, (Cell{64, 48}));
  EXPECT_EQ(seen.chapterAfter, 2u);
  EXPECT_GT(seen.stockChapter2, seen.stockChapter1);
  EXPECT_EQ(seen.coinsBought, 5u);
  EXPECT_EQ(seen.goldAfterCoins, seen.goldBeforeCoins - 50);
  ASSERT_EQ(seen.lastSlot.size(), kSaveFileSize);
  EXPECT_EQ(seen.lastSlot[1], 2) << "chapter 2";
  EXPECT_NE(seen.lastSlot, ReadBytes(fs::path(SampleTemplate::Path()) / ("tpdata0" + std::to_string(kLastSlot) + ".kts")));
  // The ending, its flag, the title.
  EXPECT_GE(seen.endingSteps, 1);
  EXPECT_EQ(seen.endingFlag, 1u);
  EXPECT_EQ(seen.titleAfterEnding, 1);
  // The load window on the town's slot; the loaded game on map 63 where it was saved, with the
  // purse it had then.
  EXPECT_EQ(seen.loadCursor, kTownSlot);
  EXPECT_EQ(seen.loadedMode, 4);
  EXPECT_EQ(seen.loadedMap, 63u);
  EXPECT_EQ(seen.loadedCell, seen.savePointStand);
  EXPECT_EQ(seen.loadedGold, seen.goldAtSave);
  EXPECT_GT(seen.goldAtSave, 0u);

  for (const std::string& name : kPictures) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(MatchesStored(Game("captures/" + name + ".png"), name));
  }
}

// The built program plays the same script to its close line and ends with 0, saying nothing on
// standard error: every file the title, the menus, the battles, the facilities and the ending ask
// for is there, and neither the casts of its battles nor the ending report anything.
TEST_F(WholeGame, TheBuiltProgramPlaysTheStoryScript) {
  if (!fs::exists(kScriptPath)) GTEST_SKIP() << "no recorded story: record it with KT_RECORD_STORY=1";
  std::ifstream in(kScriptPath);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(RunProgram(text.str(), "KT_MAX_MS=" + std::to_string(EndMs())), 0) << programErrors;
  EXPECT_EQ(programErrors, "");
  const std::vector<uint8_t> store = ReadBytes(Game("program-config/SoftWare_VRX_KT.txt"));
  EXPECT_NE(std::string(store.begin(), store.end()).find("EndingFlag=1\n"), std::string::npos);
  // Both slots saved in the story's chapters, over whatever the sample data held there.
  const std::pair<int, int> chapters[] = {{kTownSlot, 1}, {kLastSlot, 2}};
  for (const auto& [slot, chapter] : chapters) {
    const std::string name = "tpdata0" + std::to_string(slot) + ".kts";
    const std::vector<uint8_t> bytes = ReadBytes(Game(name));
    ASSERT_EQ(bytes.size(), kSaveFileSize) << name;
    EXPECT_NE(bytes, ReadBytes(fs::path(SampleTemplate::Path()) / name)) << name;
    EXPECT_EQ(bytes[1], chapter) << name;
  }
  for (const std::string& name : kProgramPictures) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(MatchesStored(Game("captures/" + name + ".png"), name));
  }
}

}  // namespace
}  // namespace kt

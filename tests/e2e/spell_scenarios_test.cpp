// Spell casts on dungeon 0's first floor, entered as the developer start enters it, one row a
// target type and caster: a member's talisman (button 3) starts the cast and the player chooses a
// member, the whole party, a place or a monster with the keys and the pointer, or cancels; a
// monster starts its cast as its turn does. Real ticks run until the cast has ended; then the
// records, the scene, the view and the turn are checked, and the choices' pictures compared with
// stored ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/monster_ai.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/launcher.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "battle/popups.h"
#include "maps/trap_effects.h"
#include "magic/spells_heal.h"
#include "magic/spells_status_shot.h"
#include "magic/cast_results.h"
#include "magic/cast_target.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "menus/menu_window.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/e2e/dungeon_ticks.h"
#include "tests/e2e/menu_keys.h"
#include "tests/e2e/road_cells.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/monster_writer.h"
#include "tests/support/picture.h"
#include "tests/support/table_writer.h"

namespace kt {
namespace {

namespace sc = platform::scan;

constexpr int kSlimeKind = 0, kBatKind = 1;  // kind slots of floor 1
constexpr int kTickLimit = 3000;

// What the player does once the cast waits for a choice, one act after another.
enum class Act {
  Press,           // key a
  Point,           // the pointer to (a, b)
  PointMember,     // the pointer over walking slot a
  Click,           // the left button where the pointer is
  RightClick,      // the right button where the pointer is
  ClickMonster,    // the left button on the slime
  ClickEmpty,      // the left button on a free tile two cells from the caster
  Capture,         // the frame, stored as name
  CapturePrompt,   // the prompt line of the frame, stored as name
  CaptureMarkers,  // the marker over walking slot a in four successive cells, as name0-3
};
struct Step {
  Act act;
  int a = 0, b = 0;
  const char* name = nullptr;
};

// A unit of the records beside the walking slots 0-2.
constexpr int kSlimeUnit = 100, kBatUnit = 101, kBenchUnit = 102;
// What a row sets before the cast, or expects it to leave beside its numbers: on a unit, its HP
// (kHp), its SP (kSp) or a status (2, 3, 200-208); kAny a status set to any value.
constexpr int kHp = -1, kSp = -2, kAny = -100, kFull = -101;  // kFull: HP at its maximum
struct Change {
  int unit, id, value;
};

struct SpellRow {
  const char* name;
  std::vector<int> company;  // the walking characters, the caster first
  int monsterSpell = -1;     // a monster casts this spell (the leader's talisman otherwise)
  bool monsterAtLeader = false;  // ... with StartMagicCastAt at the leader's tile
  int retype = 0;            // the target type this game's Magic.dat gives the spell, 0 as sampled
  int targetType = 0;        // of the spell cast
  int firstState = 0, prompt = 0;
  bool paidAtStart = false;
  std::vector<Step> steps = {};
  int answer = 1;                // 1 done, 2 cancelled
  std::vector<int> choices = {};  // the member choices state 4 showed, in turn
  std::vector<int> cursorX = {};  // the cursor's x as it moved in states 7 and 9
  // The targets as the effect starts, in order: walking slots, -1 the slime, -2 the bat;
  // unchecked when empty.
  std::vector<int> targets = {};
  // A bolt: the leader's talisman gives this spell, the slime stands two cells ahead of the
  // leader, who faces it; its affinity for the spell's group and the slime's HP (0 as rolled).
  int bolt = -1;
  int affinity = -1;
  int slimeHp = 0;
  int talisman = -1;  // the leader's talisman gives this spell, without the bolt's checks
  bool pictures = false;  // the gathering, the fullest frame and the numbers, stored as spell_<name>_*
  bool monsterAtBat = false;  // a monster's cast with StartMagicCastAt at the bat's tile
  int benched = -1;           // a character on the roster, not walking, fallen
  std::vector<Change> prepare = {};  // set before the cast starts
  // What the cast leaves beside its numbers; for a shot that may miss, only when no miss mark
  // was shown.
  std::vector<Change> changes = {};
  bool mayMiss = false;
  bool escapes = false;  // the party leaves the dungeon for the field map
  bool fromMenu = false;  // started as the spell menu starts it, on the benched character
  int popupUnit = -1;     // a popup showed the HP this unit gained
  int fromList = -1;  // the keys choose this spell from the spell menu in place of the talisman
  // The slime is allied and casts as an ally (kind 3); for a shot the bat stands two cells from it
  // away from the party, and the slime faces it.
  bool allied = false;
};

// HP, SP and the statuses 2, 3 and 200-208 of one unit.
constexpr int kStatusIds[11] = {2, 3, 200, 201, 202, 203, 204, 205, 206, 207, 208};
struct UnitState {
  int hp = -1, sp = -1, maxHp = -1, maxSp = -1;
  std::array<int, 11> statuses = {};
  // The limits only bound the expected values: a removed monster's record is cleared.
  bool operator==(const UnitState& o) const { return hp == o.hp && sp == o.sp && statuses == o.statuses; }
};
void PrintTo(const UnitState& u, std::ostream* out) {
  *out << "{hp " << u.hp << ", sp " << u.sp << ", statuses";
  for (size_t i = 0; i < u.statuses.size(); ++i)
    if (u.statuses[i]) *out << " " << kStatusIds[i] << "=" << u.statuses[i];
  *out << "}";
}

// The party's talismans: character c casts kTalisman[c].
constexpr int kTalisman[8] = {0, 1, 18, 16, 19, 5, 36, 37};

struct Crop {
  std::string name;
  test::RgbPicture picture;
};


struct Cast {
  const SpellRow& row;
  std::string folder;
  KeyHold keys;
  int ticks = 0;
  bool placed = false, started = false, ended = false, settled = false, failed = false;
  size_t step = 0;
  int slime = -1, bat = -1;
  int emptyX = 0, emptyY = 0;  // the free tile of ClickEmpty
  int caster = -1;             // character
  int spBefore = 0, spAtStart = 0, spAfter = 0;
  int firstState = -1, prompt = -1, lastState = -1;
  bool confirmed = false;
  std::vector<int> targets;
  int confirmCursorX = 0, confirmCursorY = 0, slimeScreenX = 0, slimeScreenY = 0;
  std::vector<std::pair<int, int>> walkers;  // the walkers' tiles as the effect starts
  int sceneAfter = -1, actingBefore = -2, actingAfter = -2;
  int scrollBefore[2] = {}, scrollAfter[2] = {};
  int centreBefore[2] = {}, centreAfter[2] = {};  // the acting member's tile on the screen
  std::vector<UnitState> before, after;  // walkers, slime, bat and the benched character
  bool sawMiss = false;
  std::vector<int> popups;  // the values the number popups showed
  bool popupSeen[kNumberPopups] = {};
  bool numberSeen[kMagicNumberCount] = {};
  int effectTicks = 0, fullest = 0, castTicks = 0, hitsTick = -1;
  int modeAfter = -1, damageFloorsBefore = -1, damageFloorsAfter = -1;
  std::vector<int> choices, cursorX;
  std::vector<int> stateAfterEmpty;  // the state after a click on an empty tile
  std::vector<Crop> crops;
  std::vector<std::string> frames;  // full captures
  int markerSlot = -1, markerTicks = 0;
  const char* markerName = nullptr;
  std::vector<test::RgbPicture> markers;
  test::MenuSteps menu;  // the keys that choose the spell from the spell menu
  size_t menuStep = 0;
  // A bolt's course: the direction to the slime, the flight frame of the hit, the animations,
  // the numbers as the results begin, the calls of spell 3's last phase, the gains.
  int slimeDir = -1;
  int lastFlightFrame = -1, hitFrame = -1, boltAnime = -1, burstAnime = -1, phase5Ticks = 0;
  bool sawFade = false, sawGains = false, sawLevelUp = false;
  std::vector<MagicNumberRecord> numbers;
  uint32_t expBefore = 0, goldBefore = 0;
  int levelBefore = 0, slimeGold = 0, slimeExp = 0;
  bool slimeAfter = false;  // the slime still in the map when the cast has ended

  explicit Cast(const SpellRow& r) : row(r) {}

  bool Monster() const { return row.monsterSpell >= 0; }
  int CasterKind() const { return row.allied ? kCasterAlly : kCasterMonster; }

  // The walkers (in their slots), the slime, the bat and the benched character, in this order.
  int UnitIndex(int unit) const {
    int walkers = 0;
    for (const FieldPartySlot& f : FieldParty) walkers += f.active ? 1 : 0;
    if (unit < kSlimeUnit) return unit;
    return walkers + (unit - kSlimeUnit);
  }
  static UnitState CharacterState(int c) {
    UnitState u;
    const CharacterRecord& r = CharacterTable[c];
    u.hp = r.stats.hp;
    u.sp = r.stats.sp;
    u.maxHp = GetMaxHP(c);
    u.maxSp = GetMaxMP(c);
    for (size_t i = 0; i < u.statuses.size(); ++i) u.statuses[i] = GetStatus(kWhoCharacter, c, kStatusIds[i]);
    return u;
  }
  static UnitState MonsterState(int m) {
    UnitState u;
    if (m < 0) return u;
    u.hp = Monsters[m].stats.hp;
    u.sp = Monsters[m].stats.sp;
    u.maxHp = Monsters[m].stats.maxHp;
    u.maxSp = Monsters[m].stats.maxSp;
    for (size_t i = 0; i < u.statuses.size(); ++i) u.statuses[i] = GetStatus(kWhoMonster, m, kStatusIds[i]);
    return u;
  }
  void Record(std::vector<UnitState>& units) const {
    units.clear();
    for (const FieldPartySlot& f : FieldParty)
      if (f.active) units.push_back(CharacterState(static_cast<int>(f.character)));
    units.push_back(MonsterState(slime));
    units.push_back(MonsterState(bat));
    if (row.benched >= 0) units.push_back(CharacterState(row.benched));
  }

  // A row's change made on the game's records.
  void Apply(const Change& c) {
    const bool monster = c.unit == kSlimeUnit || c.unit == kBatUnit;
    const int index = c.unit == kSlimeUnit ? slime
                      : c.unit == kBatUnit ? bat
                      : c.unit == kBenchUnit ? row.benched
                                             : static_cast<int>(FieldParty[c.unit].character);
    StatBlock& stats = monster ? Monsters[index].stats : CharacterTable[index].stats;
    if (c.id == kHp) stats.hp = static_cast<int16_t>(c.value);
    else if (c.id == kSp) stats.sp = static_cast<int16_t>(c.value);
    else SetStatus(monster ? kWhoMonster : kWhoCharacter, index, c.id, c.value, 10);
    if (c.unit == kBenchUnit && c.id == kStatusKnockedOut && c.value) CharacterTable[index].action = 28;
  }

  void Centre(int* out) const {
    const int slot = ActingMember < 0 ? 0 : ActingMember;
    const CharacterRecord& c = CharacterTable[FieldParty[slot].character];
    TileToScreen(c.x, c.y, &out[0], &out[1]);
  }

  // The slime two cells from the leader, the bat three cells off in another direction; the floor's
  // own monsters taken away.
  bool Place() {
    ClearFloorMonsters();
    const CharacterRecord& l = CharacterTable[FieldParty[0].character];
    for (int d : {6, 2, 0, 4}) {
      if (!FreeCell(l.x + 8 * kDirDx[d], l.y + 8 * kDirDy[d]) || !FreeCell(l.x + 4 * kDirDx[d], l.y + 4 * kDirDy[d]))
        continue;
      slime = RegisterMonsterAt(kSlimeKind, 1, l.x + 8 * kDirDx[d], l.y + 8 * kDirDy[d], (d + 4) & 7);
      slimeDir = d;
      break;
    }
    if (slime >= 0 && row.talisman >= 0 && row.targetType == 2)
      CharacterTable[FieldParty[0].character].direction = static_cast<int16_t>(slimeDir);
    if (row.bolt >= 0 && slime >= 0) {
      CharacterTable[FieldParty[0].character].direction = static_cast<int16_t>(slimeDir);
      Monsters[slime].stats.hp = static_cast<int16_t>(row.slimeHp > 0 ? row.slimeHp : 300);
      slimeGold = static_cast<int>(Monsters[slime].stats.gold);
      slimeExp = static_cast<int>(Monsters[slime].stats.exp);
    }
    if (slime >= 0 && row.allied) SetMonsterAllied(slime, 1);
    if (slime >= 0 && row.allied && row.targetType == 2)
      for (int d : {(slimeDir + 2) & 7, (slimeDir + 6) & 7, slimeDir}) {
        const int x = Monsters[slime].x + 8 * kDirDx[d], y = Monsters[slime].y + 8 * kDirDy[d];
        if (!FreeCell(x, y) || !FreeCell(Monsters[slime].x + 4 * kDirDx[d], Monsters[slime].y + 4 * kDirDy[d]))
          continue;
        bat = RegisterMonsterAt(kBatKind, 1, x, y, (d + 4) & 7);
        Monsters[slime].direction = d;
        break;
      }
    for (int d : {2, 6, 4, 0}) {
      if (bat >= 0) break;
      if (d == slimeDir || !FreeCell(l.x + 12 * kDirDx[d], l.y + 12 * kDirDy[d])) continue;
      bat = RegisterMonsterAt(kBatKind, 1, l.x + 12 * kDirDx[d], l.y + 12 * kDirDy[d], (d + 4) & 7);
      break;
    }
    for (int d : {4, 0, 2, 6}) {
      const int x = l.x + 8 * kDirDx[d], y = l.y + 8 * kDirDy[d];
      if (d == slimeDir || !FreeCell(x, y) || FindMonsterAtCell(-1, x + 4, y + 4) >= 0) continue;
      emptyX = x;
      emptyY = y;
      break;
    }
    return slime >= 0 && bat >= 0 && emptyX != 0;
  }

  void Start() {
    caster = static_cast<int>(FieldParty[0].character);
    actingBefore = ActingMember;
    spBefore = CharacterTable[caster].stats.sp;
    scrollBefore[0] = DungeonView.scrollX;
    scrollBefore[1] = DungeonView.scrollY;
    Centre(centreBefore);
    for (const Change& c : row.prepare) Apply(c);
    Record(before);
    damageFloorsBefore = AreDamageFloorsEnabled();
    expBefore = CharacterTable[caster].stats.exp;
    levelBefore = CharacterTable[caster].stats.level;
    goldBefore = Gold;
    if (row.bolt >= 0) {
      // Just short of the next level: the slime's experience raises it.
      CharacterTable[caster].stats.exp = expBefore = ExpTable[caster][levelBefore];
      if (row.affinity >= 0) CharacterTable[caster].elements[row.bolt / 3] = static_cast<int16_t>(row.affinity);
    }
    if (row.fromMenu) {
      // As the spell menu starts the revival on the character it chose.
      if (!StartMagicCast(kCasterMember, static_cast<int>(FieldParty[0].rosterSlot), kReviveSpell)) failed = true;
      SetReviveTarget(row.benched);
      SetSceneState(9);
      return;
    }
    if (!Monster() && row.fromList >= 0) {
      // The command ring, the action ring's spell slot, the list down to the spell, Z; the
      // pointer away from the rings and the list.
      auto& in = platform::headless::Input();
      in.mouseX = 630;
      in.mouseY = 470;
      test::AddSpellFromList(menu, row.fromList);
      return;
    }
    if (!Monster()) {
      keys.Press({sc::C});
      return;
    }
    const CharacterRecord& l = CharacterTable[caster];
    const int kind = CasterKind();
    const int ok = row.monsterAtLeader ? StartMagicCastAt(kind, slime, l.x, l.y, row.monsterSpell)
                   : row.monsterAtBat  ? StartMagicCastAt(kind, slime, Monsters[bat].x, Monsters[bat].y, row.monsterSpell)
                                       : StartMagicCast(kind, slime, row.monsterSpell);
    if (!ok) failed = true;
  }

  void Click(int x, int y, bool right) {
    auto& in = platform::headless::Input();
    in.mouseX = x;
    in.mouseY = y;
    keys.Click(x, y, right);
  }

  void Grab(const std::string& name, int x, int y, int w, int h) {
    test::RgbPicture frame;
    const std::string path = folder + "/" + name + ".png";
    if (!platform::headless::SaveFramePng(path) || !test::ReadPng(path, &frame)) {
      failed = true;
      return;
    }
    crops.push_back({name, CropOf(frame, x, y, w, h)});
  }

  // The next act of the row; false once none is left.
  bool Act() {
    if (step >= row.steps.size()) return false;
    const Step& s = row.steps[step++];
    auto& in = platform::headless::Input();
    int x = 0, y = 0;
    switch (s.act) {
      case Act::Press: keys.Press({static_cast<uint8_t>(s.a)}); break;
      case Act::Point:
        in.mouseX = s.a;
        in.mouseY = s.b;
        break;
      case Act::PointMember: {
        const CharacterRecord& c = CharacterTable[FieldParty[s.a].character];
        TilePoint(c.x, c.y, &in.mouseX, &in.mouseY);
        break;
      }
      case Act::Click: Click(in.mouseX, in.mouseY, false); break;
      case Act::RightClick: Click(in.mouseX, in.mouseY, true); break;
      case Act::ClickMonster:
        TilePoint(Monsters[slime].x, Monsters[slime].y, &x, &y);
        Click(x, y, false);
        break;
      case Act::ClickEmpty:
        TilePoint(emptyX, emptyY, &x, &y);
        Click(x, y, false);
        stateAfterEmpty.push_back(-1);  // filled in once the click has been taken
        break;
      case Act::Capture:
        Grab(s.name, 0, 0, 640, 480);
        break;
      case Act::CapturePrompt: Grab(s.name, 0, 432, 640, 48); break;
      case Act::CaptureMarkers:
        markerSlot = s.a;
        markerName = s.name;
        markerTicks = 0;
        break;
    }
    return true;
  }

  // The bolt's course as each tick left it (the routine saw the frame before), and its pictures.
  void WatchBolt(int state) {
    const std::string base = std::string("spell_") + row.name;
    const int phase = MagicCast.phase, frame = MagicCast.frame;
    if (state == kCastEffect) {
      if ((phase == 1 || phase == 99) && EffectSprite[1].used) boltAnime = EffectSprite[1].animation;
      if (phase == 2) lastFlightFrame = frame - 1;
      if ((phase == 4 || phase == 3) && hitFrame < 0) {
        hitFrame = lastFlightFrame;
        burstAnime = EffectSprite[1].used ? EffectSprite[1].animation : -1;
      }
      if (phase == 5) ++phase5Ticks;
      if (!row.slimeHp && phase == 0 && frame == 17) Grab(base + "_gather", 0, 0, 640, 480);
      if (!row.slimeHp && phase == 2 && frame == 3) Grab(base + "_flight", 0, 0, 640, 480);
      if (!row.slimeHp && phase == 4 && frame == 3) Grab(base + "_burst", 0, 0, 640, 480);
    }
    if (!row.slimeHp) return;
    if (state == kCastResults && frame == 8 && !sawFade) {
      sawFade = true;
      Grab(base + "_fade", 0, 0, 640, 480);
    }
    if (state == kCastGains && phase == 0 && frame == 8 && !sawGains) {
      sawGains = true;
      Grab(base + "_gains", 0, 0, 640, 480);
    }
    if (state == kCastGains && phase == 1 && frame == 9 && !sawLevelUp) {
      sawLevelUp = true;
      Grab(base + "_level_up", 0, 0, 640, 480);
    }
  }

  // The records each unit should hold after the numbers shown and the row's changes, in
  // Record's order; the caster's SP less the cost paid.
  std::vector<UnitState> Expected(int spell, int cost) const {
    std::vector<UnitState> want = before;
    std::vector<int> walkers;
    for (const FieldPartySlot& f : FieldParty)
      if (f.active) walkers.push_back(static_cast<int>(f.character));
    const int party = static_cast<int>(walkers.size());
    auto character = [&](int c) {
      for (int i = 0; i < party; ++i)
        if (walkers[i] == c) return i;
      return c == row.benched ? party + 2 : -1;
    };
    auto monster = [&](int m) { return m == slime ? party : m == bat ? party + 1 : -1; };
    // A spell of class 1 strikes the other side, the rest help the caster's own; an SP gain goes
    // to the caster's side.
    const bool attack = GetMagicRecord(spell)->spellClass == 1;
    if (!Monster() && row.answer == 1) want[static_cast<size_t>(character(caster))].sp -= cost;
    for (const MagicNumberRecord& n : numbers) {
      // an ally's spells, shots and drains too, stay among the monsters
      const bool onMonsters = row.allied || (n.style == kMagicNumberSpGain ? Monster() : attack != Monster());
      const int at = onMonsters ? monster(n.unit) : character(n.unit);
      if (at < 0) continue;
      UnitState& u = want[static_cast<size_t>(at)];
      switch (n.style) {
        case 0: u.hp = std::max(0, u.hp - n.value); break;
        case kMagicNumberHeal: u.hp = std::min(u.maxHp, u.hp + n.value); break;
        case kMagicNumberSpLoss: u.sp -= n.value; break;
        case kMagicNumberSpGain:
          u.sp = std::min(u.maxSp, u.sp + n.value);
          break;
        default: break;
      }
    }
    if (!row.mayMiss || !sawMiss)
      for (const Change& c : row.changes) {
        UnitState& u = want[static_cast<size_t>(UnitIndex(c.unit))];
        if (c.id == kHp) u.hp = c.value == kFull ? u.maxHp : c.value;
        else if (c.id == kSp) u.sp = c.value;
        const int seen = UnitIndex(c.unit);
        for (size_t i = 0; i < u.statuses.size(); ++i)
          if (kStatusIds[i] == c.id)
            u.statuses[i] = c.value == kAny && after[static_cast<size_t>(seen)].statuses[i] != 0
                                ? after[static_cast<size_t>(seen)].statuses[i]
                                : c.value;
      }
    return want;
  }

  // The gathering (the twelfth effect tick), the frame with the most effect sprites alive (looked
  // at every fourth tick) and the numbers or marks six ticks after the first came.
  void WatchPictures(int state) {
    const std::string base = std::string("spell_") + row.name;
    if (state == kCastEffect && ++effectTicks == 12) Grab(base + "_gather", 0, 0, 640, 480);
    if (state == kCastEffect && effectTicks % 4 == 0) {
      int alive = 0;
      for (int i = 0; i < kEffectSpriteCount; ++i) alive += EffectSprite[i].used ? 1 : 0;
      if (alive > fullest) {
        fullest = alive;
        std::erase_if(crops, [&](const Crop& c) { return c.name == base + "_fullest"; });
        Grab(base + "_fullest", 0, 0, 640, 480);
      }
    }
    ++castTicks;
    if (hitsTick < 0 && (!numbers.empty() || !popups.empty())) hitsTick = castTicks + 6;
    if (castTicks == hitsTick) Grab(base + "_hits", 0, 0, 640, 480);
  }

  // One marker cell each tick until four different ones have been seen, in their order.
  void WatchMarker() {
    int x = 0, y = 0;
    GetCharScreenPos(static_cast<int>(FieldParty[markerSlot].character), &x, &y);
    test::RgbPicture frame;
    const std::string path = folder + "/marker.png";
    if (!platform::headless::SaveFramePng(path) || !test::ReadPng(path, &frame)) {
      failed = true;
      markerSlot = -1;
      return;
    }
    const test::RgbPicture cell = CropOf(frame, x - 20, y - 84, 32, 32);
    if (markers.empty() || markers.back().rgb != cell.rgb) markers.push_back(cell);
    if (markers.size() == 5 || ++markerTicks > 40) {
      markers.resize(std::min<size_t>(markers.size(), 4));
      markerSlot = -1;
    }
  }

  void Tick() {
    switch (OpenScenarioTick(&ticks, kTickLimit, &failed, &placed, [this] { return Place(); })) {
      case TickOpening::Waiting: return;
      case TickOpening::Placed:
        Start();
        return;
      case TickOpening::Running: break;
    }
    const int state = GetCastState();
    if (!started) {
      if (state == kCastNone) {
        if (menuStep < menu.size()) {
          if (menu[menuStep]()) ++menuStep;
          return;
        }
        keys.Busy();
        if (ticks > (menu.empty() ? 200 : 600)) {
          failed = true;
          platform::headless::PushClose();
        }
        return;
      }
      started = true;
      if (!menu.empty()) {
        // Z's tick started the cast: what is left of the menu's steps is its release.
        test::ReleaseMenuKeys();
        if (menuStep + 1 == menu.size()) menuStep = menu.size();
      }
      firstState = state;
      prompt = GetMagicPromptId();
      spAtStart = CharacterTable[caster].stats.sp;
    }
    if (!ended) {
      if (state == kCastNone) {
        ended = true;
        slimeAfter = slime >= 0 && Monsters[slime].active;
        spAfter = CharacterTable[caster].stats.sp;
        sceneAfter = GetSceneState();
        Record(after);
        damageFloorsAfter = AreDamageFloorsEnabled();
        return;
      }
      lastState = state;
      for (int n = 0; n < kMagicNumberCount; ++n) {
        if (MagicNumber[n].used && !numberSeen[n]) numbers.push_back(MagicNumber[n]);
        numberSeen[n] = MagicNumber[n].used != 0;
      }
      for (int i = 0; i < kNumberPopups; ++i) {
        const NumberPopupRecord& p = NumberPopup[i];
        if (p.active && p.value == -1) sawMiss = true;
        if (p.active && !popupSeen[i]) popups.push_back(p.value);
        popupSeen[i] = p.active != 0;
      }
      if (row.pictures) WatchPictures(state);
      if (row.bolt >= 0) WatchBolt(state);
      if (state == kCastChooseMember && MagicCast.cursorX >= 1 && MagicCast.cursorX <= kFieldSlots &&
          (choices.empty() || choices.back() != MagicCast.cursorX))
        choices.push_back(MagicCast.cursorX);
      if ((state == kCastChoosePlace || state == kCastChooseMonster) && MagicCast.phase == 1 &&
          (cursorX.empty() || cursorX.back() != MagicCast.cursorX))
        cursorX.push_back(MagicCast.cursorX);
      if (state >= kCastEffect && !confirmed) {
        confirmed = true;
        const bool monsters = row.allied || (!Monster() && (row.targetType == 3 || row.targetType == 7));
        for (int i = 0; i < MagicCast.targetCount && i < kMaxCastTargets; ++i) {
          const int t = MagicCast.targets[i];
          targets.push_back(!monsters ? t : t == slime ? -1 : t == bat ? -2 : 100 + t);
        }
        confirmCursorX = MagicCast.cursorX;
        confirmCursorY = MagicCast.cursorY;
        if (slime >= 0) GetMonsterScreenPos(slime, &slimeScreenX, &slimeScreenY);
        for (const FieldPartySlot& f : FieldParty)
          if (f.active) walkers.push_back({CharacterTable[f.character].x, CharacterTable[f.character].y});
      }
      if (Monster()) {
        // The monster's turn polls the end of its cast.
        if (EndMagicCast() != 0) {
          ended = true;
          spAfter = CharacterTable[caster].stats.sp;
          sceneAfter = GetSceneState();
          Record(after);
          damageFloorsAfter = AreDamageFloorsEnabled();
        }
        return;
      }
      if (markerSlot >= 0) {
        WatchMarker();
        return;
      }
      if (keys.Busy()) return;
      if (!stateAfterEmpty.empty() && stateAfterEmpty.back() == -1) stateAfterEmpty.back() = state;
      Act();
      return;
    }
    keys.Busy();
    if (row.escapes) return;  // the field map's pass closes the run
    // After the end: the turn passed on (the camera on the next member) or came back.
    if (!settled && GetSceneState() == 0 && !IsCameraScrolling() && AwaitingCommand()) {
      settled = true;
      actingAfter = ActingMember;
      scrollAfter[0] = DungeonView.scrollX;
      scrollAfter[1] = DungeonView.scrollY;
      Centre(centreAfter);
      platform::headless::PushClose();
    }
    if (Monster() && !settled) {
      settled = true;
      actingAfter = ActingMember;
      scrollAfter[0] = DungeonView.scrollX;
      scrollAfter[1] = DungeonView.scrollY;
      Centre(centreAfter);
      platform::headless::PushClose();
    }
  }
};

Step Press(int key) { return {Act::Press, key}; }
Step Point(int x, int y) { return {Act::Point, x, y}; }
Step Shot(Act act, const char* name, int a = 0) { return {act, a, 0, name}; }

const SpellRow kRows[] = {
    // Type 1, the caster itself: spell 0 given type 1 in this game's table.
    {"type1_caster_itself", {0, 1, 2}, -1, false, 1, 1, kCastEffect, 0, true, {}, 1},
    // Type 2, a shot: the effect at once.
    {"type2_shot", {0, 1, 2}, -1, false, 0, 2, kCastEffect, 0, true, {}, 1},
    // Type 3, a place: the pointer leaves the range and the cursor stays; the arrows move it one
    // cell each, it holds at the range's edge; button 1 takes the slime's place.
    {"type3_place",
     {1, 0, 2},
     -1,
     false,
     0,
     3,
     kCastChoosePlace,
     kPromptPlace,
     false,
     {Point(620, 40), Press(sc::Right), Press(sc::Right), Press(sc::Right), Shot(Act::Capture, "spell_place_marks"),
      Press(sc::Z)},
     1,
     {},
     {320, 384, 448},
     {-1}},
    // The place choice cancelled with the right button: nothing paid, the member chooses again.
    {"type3_place_cancelled",
     {1, 0, 2},
     -1,
     false,
     0,
     3,
     kCastChoosePlace,
     kPromptPlace,
     false,
     {Press(sc::Left), Shot(Act::RightClick, nullptr)},
     2,
     {},
     {320, 256}},
    // Type 4, around the caster: the effect at once.
    {"type4_around", {5, 0, 1}, -1, false, 0, 4, kCastEffect, 0, true, {}, 1},
    // Type 5, one member: right runs the choice 1, 2, 3, 1, left back to 3; the pointer over the
    // second member chooses it and the left button confirms.
    {"type5_member",
     {2, 0, 1},
     -1,
     false,
     0,
     5,
     kCastChooseMember,
     kPromptCharacter,
     false,
     {Point(620, 40), Press(sc::Right), Press(sc::Right), Press(sc::Right), Press(sc::Left),
      Shot(Act::CapturePrompt, "spell_member_prompt"), Shot(Act::CaptureMarkers, "spell_marker", 2),
      Shot(Act::PointMember, nullptr, 1), Shot(Act::Click, nullptr)},
     1,
     {1, 2, 3, 1, 3, 2},
     {},
     {1}},
    // The heal chosen from the spell list by the keys: right onto the second member, the
    // pointer over it, the left button.
    {"type5_member_from_list", {2, 0, 1}, -1, false, 0, 5, kCastChooseMember, kPromptCharacter, false,
     {Point(620, 40), Press(sc::Right), Shot(Act::PointMember, nullptr, 1), Shot(Act::Click, nullptr)}, 1, {1, 2},
     {}, {1}, -1, -1, 0, -1, false, false, -1, {}, {}, false, false, false, -1, 18},
    // With two members the choice runs 1, 2, 1; button 2 cancels.
    {"type5_member_cancelled",
     {2, 0},
     -1,
     false,
     0,
     5,
     kCastChooseMember,
     kPromptCharacter,
     false,
     {Point(620, 40), Press(sc::Right), Press(sc::Right), Press(sc::X)},
     2,
     {1, 2, 1}},
    // Type 6, the whole party: button 1 confirms all three.
    {"type6_party", {4, 0, 1}, -1, false, 0, 6, kCastConfirmParty, kPromptCharacter, false, {Press(sc::Z)}, 1, {}, {},
     {0, 1, 2}},
    // Type 7, a monster: a click on an empty tile does nothing, a click on the slime takes it.
    {"type7_monster",
     {3, 0, 1},
     -1,
     false,
     0,
     7,
     kCastChooseMonster,
     kPromptMonster,
     false,
     {Shot(Act::Capture, "spell_monster_prompt"), Shot(Act::ClickEmpty, nullptr), Shot(Act::ClickMonster, nullptr)},
     1,
     {},
     {},
     {-1}},
    // Type 8, the party as a whole: the effect at once.
    {"type8_party_whole", {7, 0, 1}, -1, false, 0, 8, kCastEffect, 0, true, {}, 1},
    // Monsters: straight to the effect, nothing paid; a cast at the leader's tile takes the
    // members within three cells of it.
    {"monster_shot", {0, 1, 2}, 0, false, 0, 2, kCastEffect, 0, false, {}, 1},
    {"monster_place_at_leader", {0, 1, 2}, 1, true, 0, 3, kCastEffect, 0, false, {}, 1, {}, {}, {0, 1, 2}},
    // The bolts: character 0's talisman gives each in turn; it faces the slime two cells ahead.
    // Spell 0 at power levels 0 and 2; spell 0 again on a slime of 1 HP, which dies.
    {"bolt0", {0, 1, 2}, -1, false, 0, 2, kCastEffect, 0, true, {}, 1, {}, {}, {}, 0, 0},
    {"bolt0_power2", {0, 1, 2}, -1, false, 0, 2, kCastEffect, 0, true, {}, 1, {}, {}, {}, 0, 8000},
    {"bolt3", {0, 1, 2}, -1, false, 0, 2, kCastEffect, 0, true, {}, 1, {}, {}, {}, 3, 0},
    {"bolt6", {0, 1, 2}, -1, false, 0, 2, kCastEffect, 0, true, {}, 1, {}, {}, {}, 6, 0},
    {"bolt9", {0, 1, 2}, -1, false, 0, 2, kCastEffect, 0, true, {}, 1, {}, {}, {}, 9, 0},
    {"bolt12", {0, 1, 2}, -1, false, 0, 2, kCastEffect, 0, true, {}, 1, {}, {}, {}, 12, 0},
    {"bolt0_kill", {0, 1, 2}, -1, false, 0, 2, kCastEffect, 0, true, {}, 1, {}, {}, {}, 0, 0, 1},
    // The place spells, the spells around the caster, the death spell and the line: the
    // leader's talisman gives each; then a monster casts each at the leader or from its place.
    {"area_place1", {1, 0, 2}, -1, false, 0, 3, kCastChoosePlace, kPromptPlace, false,
     {Point(620, 40), Press(sc::Right), Press(sc::Right), Press(sc::Right), Press(sc::Z)}, 1, {}, {320, 384, 448}, {-1},
     -1, -1, 0, 1, true},
    {"area_place4", {1, 0, 2}, -1, false, 0, 3, kCastChoosePlace, kPromptPlace, false,
     {Point(620, 40), Press(sc::Right), Press(sc::Right), Press(sc::Right), Press(sc::Z)}, 1, {}, {320, 384, 448}, {-1},
     -1, -1, 0, 4, true},
    {"area_place7", {1, 0, 2}, -1, false, 0, 3, kCastChoosePlace, kPromptPlace, false,
     {Point(620, 40), Press(sc::Right), Press(sc::Right), Press(sc::Right), Press(sc::Z)}, 1, {}, {320, 384, 448}, {-1},
     -1, -1, 0, 7, true},
    {"area_place10", {1, 0, 2}, -1, false, 0, 3, kCastChoosePlace, kPromptPlace, false,
     {Point(620, 40), Press(sc::Right), Press(sc::Right), Press(sc::Right), Press(sc::Z)}, 1, {}, {320, 384, 448}, {-1},
     -1, -1, 0, 10, true},
    {"area_place13", {1, 0, 2}, -1, false, 0, 3, kCastChoosePlace, kPromptPlace, false,
     {Point(620, 40), Press(sc::Right), Press(sc::Right), Press(sc::Right), Press(sc::Z)}, 1, {}, {320, 384, 448}, {-1},
     -1, -1, 0, 13, true},
    {"area_around2", {5, 0, 1}, -1, false, 0, 4, kCastEffect, 0, true, {}, 1, {}, {}, {}, -1, -1, 0, 2, true},
    {"area_around5", {5, 0, 1}, -1, false, 0, 4, kCastEffect, 0, true, {}, 1, {}, {}, {}, -1, -1, 0, 5, true},
    {"area_around8", {5, 0, 1}, -1, false, 0, 4, kCastEffect, 0, true, {}, 1, {}, {}, {}, -1, -1, 0, 8, true},
    {"area_around11", {5, 0, 1}, -1, false, 0, 4, kCastEffect, 0, true, {}, 1, {}, {}, {}, -1, -1, 0, 11, true},
    {"area_around14", {5, 0, 1}, -1, false, 0, 4, kCastEffect, 0, true, {}, 1, {}, {}, {}, -1, -1, 0, 14, true},
    {"area_around15", {5, 0, 1}, -1, false, 0, 4, kCastEffect, 0, true, {}, 1, {}, {}, {}, -1, -1, 0, 15, true},
    {"death16", {3, 0, 1}, -1, false, 0, 7, kCastChooseMonster, kPromptMonster, false, {Shot(Act::ClickEmpty, nullptr), Shot(Act::ClickMonster, nullptr)},
     1, {}, {}, {-1}, -1, -1, 0, 16, true},
    {"line17", {0, 1, 2}, -1, false, 0, 2, kCastEffect, 0, true, {}, 1, {}, {}, {}, -1, -1, 0, 17, true},
    {"monster_place1", {0, 1, 2}, 1, true, 0, 3, kCastEffect, 0, false, {}, 1, {}, {}, {0, 1, 2}, -1, -1, 0, -1, true},
    {"monster_place4", {0, 1, 2}, 4, true, 0, 3, kCastEffect, 0, false, {}, 1, {}, {}, {0, 1, 2}, -1, -1, 0, -1, true},
    {"monster_place7", {0, 1, 2}, 7, true, 0, 3, kCastEffect, 0, false, {}, 1, {}, {}, {0, 1, 2}, -1, -1, 0, -1, true},
    {"monster_place10", {0, 1, 2}, 10, true, 0, 3, kCastEffect, 0, false, {}, 1, {}, {}, {0, 1, 2}, -1, -1, 0, -1, true},
    {"monster_place13", {0, 1, 2}, 13, true, 0, 3, kCastEffect, 0, false, {}, 1, {}, {}, {0, 1, 2}, -1, -1, 0, -1, true},
    {"monster_spell2", {0, 1, 2}, 2, false, 0, 4, kCastEffect, 0, false, {}, 1, {}, {}, {}, -1, -1, 0, -1, true},
    {"monster_spell5", {0, 1, 2}, 5, false, 0, 4, kCastEffect, 0, false, {}, 1, {}, {}, {}, -1, -1, 0, -1, true},
    {"monster_spell8", {0, 1, 2}, 8, false, 0, 4, kCastEffect, 0, false, {}, 1, {}, {}, {}, -1, -1, 0, -1, true},
    {"monster_spell11", {0, 1, 2}, 11, false, 0, 4, kCastEffect, 0, false, {}, 1, {}, {}, {}, -1, -1, 0, -1, true},
    {"monster_spell14", {0, 1, 2}, 14, false, 0, 4, kCastEffect, 0, false, {}, 1, {}, {}, {}, -1, -1, 0, -1, true},
    {"monster_spell15", {0, 1, 2}, 15, false, 0, 4, kCastEffect, 0, false, {}, 1, {}, {}, {}, -1, -1, 0, -1, true},
    {"monster_spell17", {0, 1, 2}, 17, false, 0, 2, kCastEffect, 0, false, {}, 1, {}, {}, {}, -1, -1, 0, -1, true},
    // The death spell at the leader's tile: its strikes play on the members, and nothing dies.
    {"monster_spell16", {0, 1, 2}, 16, true, 0, 7, kCastEffect, 0, false, {}, 1, {}, {}, {}, -1, -1, 0, -1, true},
    // Heals, cures, shots, the drain, raisings and lowerings, the escape and the ward: a member's
    // talisman gives each (the revival started as the spell menu starts it), on the second member
    // or the slime ahead; then the slime casts each, on the bat (a tile the aim chose) or the
    // member it faces.
    {.name = "heal18", .company = {2, 0, 1}, .targetType = 5, .firstState = kCastChooseMember, .prompt = kPromptCharacter, .paidAtStart = false, .steps = {Point(620, 40), Press(sc::Right), Press(sc::Z)}, .answer = 1, .choices = {1, 2}, .targets = {1}, .talisman = 18, .pictures = true, .prepare = {{1, kHp, 10}}},
    {.name = "heal19", .company = {2, 0, 1}, .targetType = 6, .firstState = kCastConfirmParty, .prompt = kPromptCharacter, .paidAtStart = false, .steps = {Press(sc::Z)}, .answer = 1, .targets = {0, 1, 2}, .talisman = 19, .pictures = true, .prepare = {{0, kHp, 20}, {1, kHp, 10}, {2, kHp, 30}}},
    {.name = "mend20", .company = {2, 0, 1}, .targetType = 5, .firstState = kCastChooseMember, .prompt = kPromptCharacter, .paidAtStart = false, .steps = {Point(620, 40), Press(sc::Right), Press(sc::Z)}, .answer = 1, .choices = {1, 2}, .targets = {1}, .talisman = 20, .pictures = true, .prepare = {{1, kHp, 10}, {1, 200, 1}, {1, 203, 1}}, .changes = {{1, kHp, kFull}, {1, 200, 0}, {1, 203, 0}}, .popupUnit = 1},
    {.name = "revive21", .company = {2, 0, 1}, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = true, .answer = 1, .talisman = 21, .pictures = true, .benched = 4, .prepare = {{kBenchUnit, kHp, 0}, {kBenchUnit, 208, 1}}, .changes = {{kBenchUnit, kHp, 1}, {kBenchUnit, 208, 0}}, .fromMenu = true},
    {.name = "cure22", .company = {2, 0, 1}, .targetType = 5, .firstState = kCastChooseMember, .prompt = kPromptCharacter, .paidAtStart = false, .steps = {Point(620, 40), Press(sc::Right), Press(sc::Z)}, .answer = 1, .choices = {1, 2}, .targets = {1}, .talisman = 22, .pictures = true, .prepare = {{1, 200, 1}}, .changes = {{1, 200, 0}}},
    {.name = "cure23", .company = {2, 0, 1}, .targetType = 5, .firstState = kCastChooseMember, .prompt = kPromptCharacter, .paidAtStart = false, .steps = {Point(620, 40), Press(sc::Right), Press(sc::Z)}, .answer = 1, .choices = {1, 2}, .targets = {1}, .talisman = 23, .pictures = true, .prepare = {{1, 201, 1}}, .changes = {{1, 201, 0}}},
    {.name = "cure25", .company = {2, 0, 1}, .targetType = 5, .firstState = kCastChooseMember, .prompt = kPromptCharacter, .paidAtStart = false, .steps = {Point(620, 40), Press(sc::Right), Press(sc::Z)}, .answer = 1, .choices = {1, 2}, .targets = {1}, .talisman = 25, .pictures = true, .prepare = {{1, 206, 1}}, .changes = {{1, 206, 0}}},
    {.name = "cure26", .company = {2, 0, 1}, .targetType = 5, .firstState = kCastChooseMember, .prompt = kPromptCharacter, .paidAtStart = false, .steps = {Point(620, 40), Press(sc::Right), Press(sc::Z)}, .answer = 1, .choices = {1, 2}, .targets = {1}, .talisman = 26, .pictures = true, .prepare = {{1, 207, 1}}, .changes = {{1, 207, 0}}},
    {.name = "cure24", .company = {2, 0, 1}, .targetType = 5, .firstState = kCastChooseMember, .prompt = kPromptCharacter, .paidAtStart = false, .steps = {Point(620, 40), Press(sc::Right), Press(sc::Z)}, .answer = 1, .choices = {1, 2}, .targets = {1}, .talisman = 24, .pictures = true, .prepare = {{1, 202, 1}, {1, 200, 1}}, .changes = {{1, 202, 0}}},
    {.name = "shot27", .company = {2, 0, 1}, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = true, .answer = 1, .talisman = 27, .pictures = true, .changes = {{kSlimeUnit, 204, kAny}}, .mayMiss = true},
    {.name = "shot28", .company = {2, 0, 1}, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = true, .answer = 1, .talisman = 28, .pictures = true, .changes = {{kSlimeUnit, 205, kAny}}, .mayMiss = true},
    {.name = "shot29", .company = {2, 0, 1}, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = true, .answer = 1, .talisman = 29, .pictures = true, .changes = {{kSlimeUnit, 203, kAny}}, .mayMiss = true},
    {.name = "shot30", .company = {2, 0, 1}, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = true, .answer = 1, .talisman = 30, .pictures = true, .changes = {{kSlimeUnit, 202, kAny}}, .mayMiss = true},
    {.name = "drain31", .company = {2, 0, 1}, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = true, .answer = 1, .talisman = 31, .pictures = true, .prepare = {{kSlimeUnit, kSp, 5}}},
    {.name = "raise32", .company = {2, 0, 1}, .targetType = 5, .firstState = kCastChooseMember, .prompt = kPromptCharacter, .paidAtStart = false, .steps = {Point(620, 40), Press(sc::Right), Press(sc::Z)}, .answer = 1, .choices = {1, 2}, .targets = {1}, .talisman = 32, .pictures = true, .changes = {{1, 2, 10}}},
    {.name = "lower33", .company = {2, 0, 1}, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = true, .answer = 1, .talisman = 33, .pictures = true, .changes = {{kSlimeUnit, 2, 26}}, .mayMiss = true},
    {.name = "guard34", .company = {2, 0, 1}, .targetType = 5, .firstState = kCastChooseMember, .prompt = kPromptCharacter, .paidAtStart = false, .steps = {Point(620, 40), Press(sc::Right), Press(sc::Z)}, .answer = 1, .choices = {1, 2}, .targets = {1}, .talisman = 34, .pictures = true, .changes = {{1, 3, 10}}},
    {.name = "break35", .company = {2, 0, 1}, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = true, .answer = 1, .talisman = 35, .pictures = true, .changes = {{kSlimeUnit, 3, 26}}, .mayMiss = true},
    {.name = "escape36", .company = {2, 0, 1}, .targetType = 8, .firstState = kCastEffect, .prompt = 0, .paidAtStart = true, .answer = 1, .talisman = 36, .pictures = true, .escapes = true},
    {.name = "ward37", .company = {2, 0, 1}, .targetType = 8, .firstState = kCastEffect, .prompt = 0, .paidAtStart = true, .answer = 1, .talisman = 37, .pictures = true},
    {.name = "monster_heal18", .company = {0, 1, 2}, .monsterSpell = 18, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, kHp, 3}}},
    {.name = "monster_heal19", .company = {0, 1, 2}, .monsterSpell = 19, .targetType = 6, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true},
    {.name = "monster_mend20", .company = {0, 1, 2}, .monsterSpell = 20, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, kHp, 3}, {kBatUnit, 200, 1}}, .changes = {{kBatUnit, kHp, 12}, {kBatUnit, 200, 0}}},
    {.name = "monster_revive21", .company = {0, 1, 2}, .monsterSpell = 21, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .monsterAtBat = true},
    {.name = "monster_cure22", .company = {0, 1, 2}, .monsterSpell = 22, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, 200, 1}}, .changes = {{kBatUnit, 200, 0}}},
    {.name = "monster_cure23", .company = {0, 1, 2}, .monsterSpell = 23, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, 201, 1}}, .changes = {{kBatUnit, 201, 0}}},
    {.name = "monster_cure24", .company = {0, 1, 2}, .monsterSpell = 24, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, 202, 1}}, .changes = {{kBatUnit, 202, 0}}},
    {.name = "monster_cure25", .company = {0, 1, 2}, .monsterSpell = 25, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, 206, 1}}, .changes = {{kBatUnit, 206, 0}}},
    {.name = "monster_cure26", .company = {0, 1, 2}, .monsterSpell = 26, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, 207, 1}}, .changes = {{kBatUnit, 207, 0}}},
    {.name = "monster_shot27", .company = {0, 1, 2}, .monsterSpell = 27, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{0, 204, kAny}}, .mayMiss = true},
    {.name = "monster_shot28", .company = {0, 1, 2}, .monsterSpell = 28, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{0, 205, kAny}}, .mayMiss = true},
    {.name = "monster_shot29", .company = {0, 1, 2}, .monsterSpell = 29, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{0, 203, kAny}}, .mayMiss = true},
    {.name = "monster_shot30", .company = {0, 1, 2}, .monsterSpell = 30, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{0, 202, kAny}}, .mayMiss = true},
    {.name = "monster_drain31", .company = {0, 1, 2}, .monsterSpell = 31, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true},
    {.name = "monster_raise32", .company = {0, 1, 2}, .monsterSpell = 32, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .monsterAtBat = true, .changes = {{kBatUnit, 2, 10}}},
    {.name = "monster_lower33", .company = {0, 1, 2}, .monsterSpell = 33, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{0, 2, 26}}, .mayMiss = true},
    {.name = "monster_guard34", .company = {0, 1, 2}, .monsterSpell = 34, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .monsterAtBat = true, .changes = {{kBatUnit, 3, 10}}},
    {.name = "monster_break35", .company = {0, 1, 2}, .monsterSpell = 35, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{0, 3, 26}}, .mayMiss = true},
    {.name = "monster_escape36", .company = {0, 1, 2}, .monsterSpell = 36, .targetType = 8, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true},
    {.name = "monster_ward37", .company = {0, 1, 2}, .monsterSpell = 37, .targetType = 8, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true},
    // The slime allied (kind 3): its heals and cures aim at the bat, its shots fly at the bat it faces.
    {.name = "allied_heal18", .company = {0, 1, 2}, .monsterSpell = 18, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .targets = {-2, -1}, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, kHp, 3}}, .allied = true},
    {.name = "allied_mend20", .company = {0, 1, 2}, .monsterSpell = 20, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .targets = {-2, -1}, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, kHp, 3}, {kBatUnit, 200, 1}}, .changes = {{kBatUnit, kHp, kFull}, {kBatUnit, 200, 0}}, .allied = true},
    {.name = "allied_cure22", .company = {0, 1, 2}, .monsterSpell = 22, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .targets = {-2, -1}, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, 200, 1}}, .changes = {{kBatUnit, 200, 0}}, .allied = true},
    {.name = "allied_cure23", .company = {0, 1, 2}, .monsterSpell = 23, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .targets = {-2, -1}, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, 201, 1}}, .changes = {{kBatUnit, 201, 0}}, .allied = true},
    {.name = "allied_cure24", .company = {0, 1, 2}, .monsterSpell = 24, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .targets = {-2, -1}, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, 202, 1}}, .changes = {{kBatUnit, 202, 0}}, .allied = true},
    {.name = "allied_cure25", .company = {0, 1, 2}, .monsterSpell = 25, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .targets = {-2, -1}, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, 206, 1}}, .changes = {{kBatUnit, 206, 0}}, .allied = true},
    {.name = "allied_cure26", .company = {0, 1, 2}, .monsterSpell = 26, .targetType = 5, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .targets = {-2, -1}, .pictures = true, .monsterAtBat = true, .prepare = {{kBatUnit, 207, 1}}, .changes = {{kBatUnit, 207, 0}}, .allied = true},
    {.name = "allied_shot27", .company = {0, 1, 2}, .monsterSpell = 27, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{kBatUnit, 204, kAny}}, .mayMiss = true, .allied = true},
    {.name = "allied_shot28", .company = {0, 1, 2}, .monsterSpell = 28, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{kBatUnit, 205, kAny}}, .mayMiss = true, .allied = true},
    {.name = "allied_shot29", .company = {0, 1, 2}, .monsterSpell = 29, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{kBatUnit, 203, kAny}}, .mayMiss = true, .allied = true},
    {.name = "allied_shot30", .company = {0, 1, 2}, .monsterSpell = 30, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{kBatUnit, 202, kAny}}, .mayMiss = true, .allied = true},
    {.name = "allied_drain31", .company = {0, 1, 2}, .monsterSpell = 31, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .prepare = {{kBatUnit, kSp, 5}}, .allied = true},
    {.name = "allied_lower33", .company = {0, 1, 2}, .monsterSpell = 33, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{kBatUnit, 2, 26}}, .mayMiss = true, .allied = true},
    {.name = "allied_break35", .company = {0, 1, 2}, .monsterSpell = 35, .targetType = 2, .firstState = kCastEffect, .prompt = 0, .paidAtStart = false, .answer = 1, .pictures = true, .changes = {{kBatUnit, 3, 26}}, .mayMiss = true, .allied = true},
};

void PrintTo(const SpellRow& row, std::ostream* out) { *out << row.name; }

class SpellScenario : public SampleGame, public ::testing::WithParamInterface<SpellRow> {};

TEST_P(SpellScenario, RunsToItsEnd) {
  const SpellRow& row = GetParam();
  const int spell = row.monsterSpell >= 0 ? row.monsterSpell
                    : row.bolt >= 0       ? row.bolt
                    : row.talisman >= 0   ? row.talisman
                                          : kTalisman[row.company[0]];
  if (row.retype) {
    std::vector<uint8_t> table = ReadBytes(Game("DAT/Magic.dat"));
    const size_t at = 4 + test::kMagicRecordBytes * static_cast<size_t>(spell) + 0x1C;
    ASSERT_LT(at, table.size());
    table[at] = static_cast<uint8_t>(row.retype);
    folder.Write("DAT/Magic.dat", table);
  }
  MagicHitCounter = 0;  // the first number's side, whatever the rows before struck
  Cast cast(row);
  cast.folder = Game("captures").string();
  fs::create_directories(cast.folder);
  DungeonTicks road;
  road.formCompany = [&row, company = LevelTenCompany(row.company)] {
    company();
    if (row.bolt >= 0) CharacterTable[row.company[0]].equipment[kTalismanSlot] = static_cast<int16_t>(row.bolt + 1);
    if (row.talisman >= 0)
      CharacterTable[row.company[0]].equipment[kTalismanSlot] = static_cast<int16_t>(row.talisman + 1);
    if (row.benched >= 0) AddCharacter(row.benched, 10);
  };
  road.onTick = [&] { cast.Tick(); };
  log.onStep = [&](const std::string& step) {
    road.Step(log, step);
    if (row.escapes && cast.ended && !cast.settled && step == "RunFieldMode") {
      cast.settled = true;
      cast.modeAfter = static_cast<int>(GetGameMode());
      platform::headless::PushClose();
    }
  };
  platform::headless::SetMaxMs(0xF0000000u);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  platform::headless::SetMaxMs(0);
  log.onStep = nullptr;

  ASSERT_TRUE(cast.placed) << "the party never waited for a command";
  ASSERT_FALSE(cast.failed) << "ticks " << cast.ticks << ", started " << cast.started << ", ended " << cast.ended
                            << ", last state " << cast.lastState;
  ASSERT_TRUE(cast.started);
  ASSERT_TRUE(cast.ended) << "last state " << cast.lastState;
  ASSERT_TRUE(cast.settled);
  ASSERT_EQ(GetMagicRecord(spell)->targetType, row.targetType);
  if (row.fromList >= 0) { EXPECT_EQ(cast.menuStep, cast.menu.size()) << "the spell menu's keys did not all run"; }

  // The start: its first state and prompt; SP paid at once only when no choice runs.
  EXPECT_EQ(cast.firstState, row.firstState);
  EXPECT_EQ(cast.prompt, row.prompt);
  const int cost = GetMagicMpCost(spell);
  EXPECT_EQ(cast.spAtStart, cast.spBefore - (row.paidAtStart ? cost : 0));
  // The end: paid once when done, nothing when cancelled or for a monster caster; a drain's gain
  // shown besides.
  int gained = 0;
  for (const MagicNumberRecord& n : cast.numbers)
    if (n.style == kMagicNumberSpGain && !cast.Monster()) gained += n.value;
  if (!cast.Monster()) {
    EXPECT_EQ(cast.spAfter, cast.spBefore - (row.answer == 1 ? cost : 0) + gained);
  }
  EXPECT_EQ(cast.choices, row.choices);
  if (!row.cursorX.empty()) {
    EXPECT_EQ(cast.cursorX, row.cursorX);
  }
  if (!row.targets.empty()) {
    std::sort(cast.targets.begin(), cast.targets.end());
    EXPECT_EQ(cast.targets, row.targets) << ::testing::PrintToString(cast.walkers);
  }
  if (row.targetType == 7 && row.answer == 1 && !cast.Monster()) {
    EXPECT_EQ(cast.confirmCursorX, cast.slimeScreenX);
    EXPECT_EQ(cast.confirmCursorY, cast.slimeScreenY);
    EXPECT_EQ(cast.stateAfterEmpty, std::vector<int>{kCastChooseMonster});
  }
  // Every unit's HP and SP moved by exactly the numbers shown (or all of its HP for an instant
  // death), the caster's SP by the cost; the statuses as the row says, nothing else changed.
  std::vector<UnitState> wanted = cast.Expected(spell, cost);
  if (spell == 16 || spell == 17)
    for (size_t i = 0; i < wanted.size() && i < cast.after.size(); ++i)
      if (cast.after[i].hp == 0) wanted[i].hp = 0;
  std::string shown;
  for (const MagicNumberRecord& n : cast.numbers)
    shown += " (style " + std::to_string(n.style) + ", unit " + std::to_string(n.unit) + ", " + std::to_string(n.value) + ")";
  EXPECT_EQ(cast.after, wanted) << "before " << ::testing::PrintToString(cast.before) << ", a miss mark "
                                << cast.sawMiss << ", numbers" << shown;
  if (row.popupUnit >= 0) {
    const size_t u = static_cast<size_t>(cast.UnitIndex(row.popupUnit));
    EXPECT_EQ(cast.popups, std::vector<int>{cast.after[u].hp - cast.before[u].hp});
  }
  EXPECT_EQ(GetMagicPromptId(), 0);
  EXPECT_EQ(MagicCast.active, 0);
  if (row.escapes) {
    EXPECT_EQ(cast.modeAfter, 4) << "the party came out on the field map";
  } else if (row.monsterSpell >= 0) {
    // A monster's cast leaves the party's turn alone.
    EXPECT_EQ(cast.actingAfter, cast.actingBefore);
    EXPECT_EQ(Monsters[cast.slime].action, 0);
  } else if (row.answer == 1) {
    // Done, the turn passes on to the next member with the view on it.
    EXPECT_EQ(cast.actingAfter, 1);
    EXPECT_EQ(cast.centreAfter[0], cast.centreBefore[0]);
    EXPECT_EQ(cast.centreAfter[1], cast.centreBefore[1]);
  } else {
    // Cancelled, the same member chooses again with the view where it was.
    EXPECT_EQ(cast.sceneAfter, 0);
    EXPECT_LE(cast.actingAfter, 0);
    EXPECT_EQ(cast.scrollAfter[0], cast.scrollBefore[0]);
    EXPECT_EQ(cast.scrollAfter[1], cast.scrollBefore[1]);
  }
  if (spell == 37 && !cast.Monster()) {
    EXPECT_EQ(cast.damageFloorsBefore, 1);
    EXPECT_EQ(cast.damageFloorsAfter, 0) << "the ward";
  }

  if (row.bolt >= 0) {
    // The hit in the flight frame whose point first lies in the slime's body box two cells
    // ahead (x - 2 .. x + 1, y - 3 .. y + 1): down the fifth point, left and up the seventh,
    // right the sixth.
    static constexpr int kHitFrame[8] = {4, -1, 6, -1, 6, -1, 5, -1};
    EXPECT_EQ(cast.hitFrame, kHitFrame[cast.slimeDir]) << "direction " << cast.slimeDir;
    const int power = row.affinity >= 8000 ? 2 : 0;
    EXPECT_EQ(cast.boltAnime, power + 1);
    EXPECT_EQ(cast.burstAnime, row.bolt == 0 ? power + 4 : 4);
    ASSERT_EQ(cast.numbers.size(), 1u);
    EXPECT_EQ(cast.numbers[0].unit, cast.slime);
    if (row.bolt == 3) { EXPECT_GT(cast.phase5Ticks, 10) << "the ring outlasts the burst"; }
    if (row.slimeHp) {
      EXPECT_TRUE(cast.sawFade && cast.sawGains && cast.sawLevelUp);
      EXPECT_FALSE(cast.slimeAfter);
      EXPECT_EQ(Gold, cast.goldBefore + static_cast<uint32_t>(cast.slimeGold));
      EXPECT_EQ(CharacterTable[cast.caster].stats.exp, cast.expBefore + static_cast<uint32_t>(cast.slimeExp));
      EXPECT_EQ(CharacterTable[cast.caster].stats.level, cast.levelBefore + 1);
    } else {
      EXPECT_TRUE(cast.slimeAfter);
    }
  }

  const std::string stored = std::string(KT_SOURCE_DIR) + "/tests/e2e/";
  for (const Crop& c : cast.crops) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(test::MatchesStoredPicture(c.picture, stored + c.name + ".png", kBuild + "/" + c.name + "_actual.png"));
  }
  if (const Step* s = [&]() -> const Step* {
        for (const Step& s : row.steps)
          if (s.act == Act::CaptureMarkers) return &s;
        return nullptr;
      }()) {
    // The four cells of the blinking marker, in their order from whichever the counter showed.
    ASSERT_EQ(cast.markers.size(), 4u);
    const std::string base = stored + s->name;
    if (std::getenv("KT_UPDATE_PICTURES")) {
      for (int k = 0; k < 4; ++k) test::WritePng(base + std::to_string(k) + ".png", cast.markers[k]);
    } else {
      std::vector<test::RgbPicture> cells(4);
      for (int k = 0; k < 4; ++k) ASSERT_TRUE(test::ReadPng(base + std::to_string(k) + ".png", &cells[k])) << k;
      // cells 1 and 3 are alike: the rotation whose every cell matches
      int first = -1;
      for (int k = 0; k < 4 && first < 0; ++k) {
        bool all = true;
        for (int i = 0; i < 4; ++i) all = all && cells[(k + i) % 4].rgb == cast.markers[i].rgb;
        if (all) first = k;
      }
      ASSERT_GE(first, 0) << "the marker cells seen are not the stored ones in their order";
      for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(test::MatchesStoredPicture(cast.markers[k], base + std::to_string((first + k) % 4) + ".png",
                                               kBuild + "/" + s->name + std::to_string(k) + "_actual.png"))
            << k;
    }
  }
  FreeDungeonMap();
}

INSTANTIATE_TEST_SUITE_P(Spells, SpellScenario, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SpellRow>& i) { return std::string(i.param.name); });

// The whole program: the launcher takes characters 1, 2 and 3 (walking in that order) into
// dungeon 0, floor 1, and the party walks five steps down to the slime below it. Character 1's
// place choice: the arrows move the cursor two cells and it holds at the range's edge, F4 opens
// nothing, the right button cancels; the second cast is confirmed with button 1. Character 2
// chooses the second member, whose marker blinks; character 3 clicks an empty tile, which does
// nothing, then the slime.
constexpr char kProgramLauncher[] =
    "at 500 launcher 1008 1\n"
    "at 500 launcher 1005 0\n"
    "at 500 launcher 1012 1\n"
    "at 500 launcher 1015 0\n"
    "at 500 launcher 1031 0\n"
    "at 500 launcher 1016 1\n"
    "at 500 launcher 1023 5\n"
    "at 500 launcher 1032 1\n"
    "at 500 launcher 1018 1\n"
    "at 500 launcher 1025 5\n"
    "at 500 launcher 1034 1\n"
    "at 500 launcher 1017 1\n"
    "at 500 launcher 1024 5\n"
    "at 500 launcher 1033 1\n"
    "at 600 launcher go\n";
constexpr char kProgramWalk[] =
    "at 1155 key d0 down\n"
    "at 1215 key d0 up\n"
    "at 3170 key d0 down\n"
    "at 3230 key d0 up\n"
    "at 5309 key d0 down\n"
    "at 5369 key d0 up\n"
    "at 5681 key d0 down\n"
    "at 5741 key d0 up\n"
    "at 6053 key d0 down\n"
    "at 6113 key d0 up\n";
constexpr char kProgramCasts[] =
    "at 6425 key 2e down\n"
    "at 6485 key 2e up\n"
    "at 6625 capture place_marks.png\n"
    "at 6725 key cd down\n"
    "at 6785 key cd up\n"
    "at 6925 key cd down\n"
    "at 6985 key cd up\n"
    "at 7125 key cd down\n"
    "at 7185 key cd up\n"
    "at 7325 capture place_edge.png\n"
    "at 7425 vk 73 down\n"
    "at 7485 vk 73 up\n"
    "at 7625 capture place_f4.png\n"
    "at 7725 mouse 448 240 right down\n"
    "at 7785 mouse 448 240 right up\n"
    "at 7925 capture place_cancelled.png\n"
    "at 8025 key 2e down\n"
    "at 8085 key 2e up\n"
    "at 8225 key 2c down\n"
    "at 8285 key 2c up\n"
    "at 8325 capture place_cast.png\n"
    "at 15275 capture member_turn.png\n"
    "at 15375 mouse 620 40\n"
    "at 15475 key 2e down\n"
    "at 15535 key 2e up\n"
    "at 15675 key cd down\n"
    "at 15735 key cd up\n"
    "at 15875 capture member_marker0.png\n"
    "at 16025 capture member_marker1.png\n"
    "at 16075 key 2c down\n"
    "at 16135 key 2c up\n"
    "at 16175 capture member_cast.png\n"
    "at 23175 capture monster_turn.png\n"
    "at 23275 key 2e down\n"
    "at 23335 key 2e up\n"
    "at 23475 capture monster_choice.png\n"
    "at 23575 mouse 200 264 left down\n"
    "at 23635 mouse 200 264 left up\n"
    "at 23775 capture monster_empty.png\n"
    "at 23875 mouse 328 424 left down\n"
    "at 23935 mouse 328 424 left up\n"
    "at 24000 capture monster_cast.png\n"
    "at 34300 close\n";

std::string ProgramScript() { return std::string(kProgramLauncher) + kProgramWalk + kProgramCasts; }

// The captures stored, looked at: after F4 the choice goes on with no window over it.
const char* const kProgramCaptures[] = {"place_marks",    "place_edge",     "place_f4",       "place_cancelled",
                                        "place_cast",     "member_marker0", "member_marker1", "monster_choice",
                                        "monster_empty",  "monster_cast"};

// The floor's monsters with their blows, the archer's arrow and the healer's spell only, as the
// lines' timing was set: their other techniques left out of the action table.
void BlowsAndArrowsOnly(test::TempGameFolder& folder) {
  std::vector<int> categories(148, 0);
  categories[1 - 1] = 1;
  categories[43 - 1] = 3;
  categories[148 - 1] = 2;
  folder.Write("DAT/MnstrAct.dat", test::MonsterActionFile(categories));
}

// What the same lines do to the game in this process.
struct ProgramCasts {
  struct Seen {
    int character, firstState, lastState, spBefore, spAfter;
    std::vector<int> targets;
  };
  std::vector<Seen> casts;
  std::vector<int> acting;
  std::vector<int> stateAfterEmpty;  // each tick of the monster choice with the left button held
  bool menuDuringCast = false;
  int slime = -1;

  void Tick() {
    if (acting.empty() || acting.back() != ActingMember) acting.push_back(ActingMember);
    const int state = GetCastState();
    if (state != kCastNone && IsMenuActive()) menuDuringCast = true;
    if (state == kCastNone) {
      if (!casts.empty() && casts.back().spAfter < 0)
        casts.back().spAfter = CharacterTable[casts.back().character].stats.sp;
      return;
    }
    if (casts.empty() || casts.back().spAfter >= 0) {
      const int c = CastCharacter();
      casts.push_back({c, state, state, CharacterTable[c].stats.sp, -1, {}});  // a choice pays nothing at once
    }
    Seen& s = casts.back();
    if (state == kCastChooseMonster && platform::headless::Input().mouseLeft) stateAfterEmpty.push_back(state);
    if (state >= kCastEffect && s.lastState < kCastEffect) {
      for (int i = 0; i < MagicCast.targetCount; ++i) s.targets.push_back(MagicCast.targets[i]);
      if (MagicCast.spell == 16) slime = FindMonsterAtCell(-1, 164, 125);
    }
    s.lastState = state;
  }
};

TEST_F(SampleGame, TheLauncherPartysTalismansChooseAPlaceAMemberAndAMonster) {
  BlowsAndArrowsOnly(folder);
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;
  ProgramCasts seen;
  log.onStep = [&seen](const std::string& step) {
    if (step == "DungeonFrame") seen.Tick();
  };
  EXPECT_EQ(Play(ProgramScript()), 0);
  log.onStep = nullptr;
  ASSERT_EQ(seen.casts.size(), 4u);
  // Character 1's place spell (8 SP): cancelled, then cast; character 2's member spell (5 SP) on
  // the second member; character 3's monster spell (24 SP) on the slime below the leader.
  const int characters[4] = {1, 1, 2, 3}, firstStates[4] = {7, 7, 4, 9}, costs[4] = {0, 8, 5, 24};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const ProgramCasts::Seen& c = seen.casts[k];
    EXPECT_EQ(c.character, characters[k]);
    EXPECT_EQ(c.firstState, firstStates[k]);
    EXPECT_EQ(c.spAfter, c.spBefore - costs[k]);
  }
  EXPECT_EQ(seen.casts[0].lastState, kCastCancelled);
  EXPECT_TRUE(seen.casts[0].targets.empty());
  EXPECT_FALSE(seen.casts[1].targets.empty());  // the slime next to the place
  EXPECT_EQ(seen.casts[2].targets, std::vector<int>{1});
  ASSERT_GE(seen.slime, 0);
  EXPECT_EQ(seen.casts[3].targets, std::vector<int>{seen.slime});
  // The empty tile's click (two ticks held) left the choice waiting; the slime's was taken at once.
  EXPECT_GE(seen.stateAfterEmpty.size(), 2u);
  EXPECT_FALSE(seen.menuDuringCast);  // F4 opened nothing
  // The turn: the leader (twice, the cancel giving it back), then members 1 and 2.
  std::vector<int> turn;
  for (int a : seen.acting)
    if (a >= 1 && (turn.empty() || turn.back() != a)) turn.push_back(a);
  EXPECT_EQ(std::vector<int>(turn.begin(), turn.begin() + std::min<size_t>(turn.size(), 2)), (std::vector<int>{1, 2}));
  FreeDungeonMap();
}

TEST_F(SampleGame, TheBuiltProgramShowsTheTalismanCastsChoicesAndCancel) {
  BlowsAndArrowsOnly(folder);
  EXPECT_EQ(RunProgram(ProgramScript(), "KT_DEVELOPER_START=1"), 0) << programErrors;
  for (const char* name : kProgramCaptures) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game("captures/" + std::string(name) + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/spell_program_" + name + ".png",
                                           kBuild + "/spell_program_" + name + "_actual.png"));
  }
}

// The whole program with the bolt: the launcher takes character 0 alone (its talisman spell 0,
// power level 2) into dungeon 0, floor 1; it walks five steps down to face the slime below it and
// casts four times, the fourth killing it; then it steps left and casts into the wall there.
constexpr char kBoltLauncher[] =
    "at 500 launcher 1008 1\n"
    "at 500 launcher 1005 0\n"
    "at 500 launcher 1012 1\n"
    "at 500 launcher 1015 1\n"
    "at 500 launcher 1022 5\n"
    "at 500 launcher 1031 1\n"
    "at 600 launcher go\n";
constexpr char kBoltCasts[] =
    "at 6425 key 2e down\n"
    "at 6485 key 2e up\n"
    "at 6900 capture bolt_gather.png\n"
    "at 7400 capture bolt_burst.png\n"
    "at 9800 key 2e down\n"
    "at 9860 key 2e up\n"
    "at 13200 key 2e down\n"
    "at 13260 key 2e up\n"
    "at 17900 key 2e down\n"
    "at 17960 key 2e up\n"
    "at 19400 capture bolt_fade.png\n"
    "at 20000 capture bolt_exp.png\n"
    "at 20500 capture bolt_gold.png\n"
    "at 24500 key cb down\n"
    "at 24560 key cb up\n"
    "at 26500 key 2e down\n"
    "at 26560 key 2e up\n"
    "at 27450 capture bolt_wall_flight.png\n"
    "at 27750 capture bolt_wall_burst.png\n"
    "at 31000 close\n";

std::string BoltScript() { return std::string(kBoltLauncher) + kProgramWalk + kBoltCasts; }

const char* const kBoltCaptures[] = {"bolt_gather", "bolt_burst", "bolt_fade", "bolt_exp", "bolt_gold",
                                     "bolt_wall_flight", "bolt_wall_burst"};

// What the bolt lines do in this process: each cast's numbers and its burst, the slime's HP, the
// experience and gold, and the scene once each cast has ended.
struct ProgramBolts {
  struct Seen {
    std::vector<int> numbers;
    int slimeHpBefore = -1, slimeHpAfter = -1;
    int burstX = 0, burstY = 0, burstZ = -1, boltX = 0, boltY = 0;
    int casterX = 0, casterY = 0;
    bool ended = false, passed = false;
  };
  std::vector<Seen> casts;
  int slime = -1;
  uint32_t expBefore = 0, goldBefore = 0;

  void Tick() {
    const int state = GetCastState();
    if (state == kCastNone) {
      if (!casts.empty() && casts.back().ended && !casts.back().passed && GetSceneState() == 0 && ActingMember < 1)
        casts.back().passed = true;
      if (!casts.empty() && !casts.back().ended) {
        casts.back().ended = true;
        casts.back().slimeHpAfter = slime >= 0 && Monsters[slime].active ? Monsters[slime].stats.hp : 0;
      }
      return;
    }
    if (casts.empty() || casts.back().ended) {
      if (casts.empty()) {
        slime = FindMonsterAtCell(-1, 164, 125);
        expBefore = CharacterTable[0].stats.exp;
        goldBefore = Gold;
      }
      casts.push_back({});
      casts.back().slimeHpBefore = slime >= 0 && Monsters[slime].active ? Monsters[slime].stats.hp : 0;
      GetCasterPos(&casts.back().casterX, &casts.back().casterY);
    }
    Seen& c = casts.back();
    if (state == kCastEffect && MagicCast.phase == 2 && EffectSprite[1].used && EffectSprite[1].z == 16) {
      c.boltX = EffectSprite[1].x >> 8;
      c.boltY = EffectSprite[1].y >> 8;
    }
    if (state == kCastEffect && MagicCast.phase == 4 && c.burstZ < 0) {
      c.burstX = EffectSprite[1].x >> 8;
      c.burstY = EffectSprite[1].y >> 8;
      c.burstZ = EffectSprite[1].z;
    }
    if (state == kCastResults && c.numbers.empty())
      for (const MagicNumberRecord& n : MagicNumber)
        if (n.used) c.numbers.push_back(n.value);
  }
};

TEST_F(SampleGame, TheLaunchersBoltStrikesTheSlimeUntilItDiesAndBurstsOnAWall) {
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;
  ProgramBolts seen;
  log.onStep = [&seen](const std::string& step) {
    if (step == "DungeonFrame") seen.Tick();
  };
  BlowsAndArrowsOnly(folder);
  EXPECT_EQ(Play(BoltScript()), 0);
  log.onStep = nullptr;
  ASSERT_GE(seen.slime, 0);
  ASSERT_EQ(seen.casts.size(), 5u);
  // Four hits: each number is the HP lost; the fourth leaves the slime removed, its experience
  // and gold granted.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const ProgramBolts::Seen& c = seen.casts[k];
    ASSERT_EQ(c.numbers.size(), 1u);
    EXPECT_EQ(c.slimeHpBefore - c.slimeHpAfter, std::min(c.numbers[0], c.slimeHpBefore));
    EXPECT_EQ(c.burstZ, 0);
    EXPECT_TRUE(c.passed) << "the turn went on";
  }
  EXPECT_EQ(seen.casts[3].slimeHpAfter, 0);
  EXPECT_FALSE(Monsters[seen.slime].active && Monsters[seen.slime].x == 164 && Monsters[seen.slime].y == 125);
  EXPECT_GT(CharacterTable[0].stats.exp, seen.expBefore);
  EXPECT_GT(Gold, seen.goldBefore);
  // The wall: no number; the bolt seen last before the hit moved one step more in the hit's
  // frame, and the burst stands one step beyond that, 48 lower with z 48.
  const ProgramBolts::Seen& wall = seen.casts[4];
  EXPECT_TRUE(wall.numbers.empty());
  EXPECT_EQ(wall.burstZ, 48);
  EXPECT_EQ(wall.burstX, wall.boltX - 2 * 16);
  EXPECT_EQ(wall.burstY, wall.boltY + 48);
  EXPECT_EQ(wall.boltY, wall.casterY);
  EXPECT_LT(wall.boltX, wall.casterX - 16 * 5);
  EXPECT_TRUE(wall.ended);
  FreeDungeonMap();
}

TEST_F(SampleGame, TheBuiltProgramShowsTheBoltGatherBurstFadeRewardAndWall) {
  BlowsAndArrowsOnly(folder);
  EXPECT_EQ(RunProgram(BoltScript(), "KT_DEVELOPER_START=1"), 0) << programErrors;
  for (const char* name : kBoltCaptures) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game("captures/" + std::string(name) + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/spell_program_" + name + ".png",
                                           kBuild + "/spell_program_" + name + "_actual.png"));
  }
}

// The whole program on floor 3 and floor 1, alone in the party: character 5's spell around
// itself, then character 6's escape. The same lines run here, watched, and in the built program,
// whose captures are compared with stored ones.
std::string SoloLauncher(int floor, int character) {
  char lines[400];
  std::snprintf(lines, sizeof lines,
                "at 500 launcher 1008 1\nat 500 launcher 1005 0\nat 500 launcher 1012 %d\nat 500 launcher 1015 0\n"
                "at 500 launcher 1031 0\nat 500 launcher %d 1\nat 500 launcher %d 5\nat 500 launcher %d 1\n"
                "at 600 launcher go\n",
                floor, 1015 + character, 1022 + character, 1031 + character);
  return lines;
}
constexpr char kAroundCast[] =
    "at 1100 key 2e down\n"
    "at 1160 key 2e up\n"
    "at 1500 capture around_gather.png\n"
    "at 2300 capture around_burst.png\n"
    "at 3100 capture around_hits.png\n"
    "at 6000 close\n";
std::string AroundScript() { return SoloLauncher(3, 5) + kAroundCast; }
constexpr char kEscapeCast[] =
    "at 1100 key 2e down\n"
    "at 1160 key 2e up\n"
    "at 1600 capture escape_cast.png\n"
    "at 4000 capture escape_field.png\n"
    "at 4100 close\n";
std::string EscapeScript() { return SoloLauncher(1, 6) + kEscapeCast; }

// Each cast of a run: its spell and caster, its targets, the numbers it showed, and every
// monster's HP and the members' HP and SP as it began and ended.
struct ProgramSpells {
  struct Seen {
    int spell = -1, casterKind = -1, caster = -1;
    std::vector<int> targets;
    std::vector<MagicNumberRecord> numbers;
    std::vector<int> monsterHpBefore, monsterHpAfter, memberHpBefore, memberHpAfter;
    std::vector<int> silenceBefore, silenceAfter;  // the members' status 204, by roster slot
    int scrollBefore[2] = {}, scrollAfter[2] = {};
    std::vector<std::pair<int, int>> scrolls;  // the view's corner each tick it moved
    bool effect = false, ended = false;
  };
  std::vector<Seen> casts;
  bool numberSeen[kMagicNumberCount] = {};
  int modeAfter = -1;

  static std::vector<int> MonsterHp() {
    std::vector<int> hp;
    for (const MonsterRecord& m : Monsters) hp.push_back(m.active ? m.stats.hp : -1);
    return hp;
  }
  static std::vector<int> MemberSilence() {
    std::vector<int> s;
    for (const RosterSlot& r : Roster) s.push_back(r.used ? GetStatus(kWhoCharacter, static_cast<int>(r.character), 204) : -1);
    return s;
  }
  static std::vector<int> MemberHp() {
    std::vector<int> hp;
    for (const RosterSlot& r : Roster) hp.push_back(r.used ? CharacterTable[r.character].stats.hp : -1);
    return hp;
  }

  void Tick() {
    const int state = GetCastState();
    if (state == kCastNone) {
      if (!casts.empty() && !casts.back().ended) {
        Seen& c = casts.back();
        c.ended = true;
        c.monsterHpAfter = MonsterHp();
        c.memberHpAfter = MemberHp();
        c.silenceAfter = MemberSilence();
        // the view as the cast's last tick left it, before the turn moves it on
        c.scrollAfter[0] = c.scrolls.back().first;
        c.scrollAfter[1] = c.scrolls.back().second;
      }
      return;
    }
    if (casts.empty() || casts.back().ended) {
      Seen c;
      c.spell = MagicCast.spell;
      c.casterKind = MagicCast.casterKind;
      c.caster = MagicCast.caster;
      c.monsterHpBefore = MonsterHp();
      c.memberHpBefore = MemberHp();
      c.silenceBefore = MemberSilence();
      casts.push_back(c);
      std::fill(std::begin(numberSeen), std::end(numberSeen), false);
    }
    Seen& c = casts.back();
    if (state >= kCastEffect && !c.effect) {
      // The effect begins: its targets, and the view it starts from.
      c.effect = true;
      for (int i = 0; i < MagicCast.targetCount && i < kMaxCastTargets; ++i) c.targets.push_back(MagicCast.targets[i]);
      c.scrollBefore[0] = DungeonView.scrollX;
      c.scrollBefore[1] = DungeonView.scrollY;
    }
    for (int n = 0; n < kMagicNumberCount; ++n) {
      if (MagicNumber[n].used && !numberSeen[n]) c.numbers.push_back(MagicNumber[n]);
      numberSeen[n] = MagicNumber[n].used != 0;
    }
    const std::pair<int, int> view = {DungeonView.scrollX, DungeonView.scrollY};
    if (c.scrolls.empty() || c.scrolls.back() != view) c.scrolls.push_back(view);
  }
};

TEST_F(SampleGame, TheSpellAroundCharacterFiveStrikesTheThirdFloorsMonstersNearItOnce) {
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;
  ProgramSpells seen;
  log.onStep = [&seen](const std::string& step) {
    if (step == "DungeonFrame") seen.Tick();
  };
  EXPECT_EQ(Play(AroundScript()), 0);
  log.onStep = nullptr;
  ASSERT_FALSE(seen.casts.empty());
  const ProgramSpells::Seen& c = seen.casts[0];
  EXPECT_EQ(c.spell, 5);
  EXPECT_EQ(c.casterKind, kCasterMember);
  ASSERT_TRUE(c.ended);
  // Each monster struck once, by exactly the HP it lost; the others untouched.
  std::vector<int> struck(kMonsterCount, 0), lost(kMonsterCount, 0);
  for (const MagicNumberRecord& n : c.numbers)
    if (n.style == 0 && n.unit >= 0 && n.unit < kMonsterCount) {
      ++struck[n.unit];
      lost[n.unit] += n.value;
    }
  int hit = 0;
  for (int m = 0; m < kMonsterCount; ++m) {
    SCOPED_TRACE(m);
    EXPECT_LE(struck[m], 1);
    hit += struck[m];
    if (c.monsterHpBefore[m] < 0) continue;
    const int after = std::max(0, c.monsterHpAfter[m]);
    EXPECT_EQ(c.monsterHpBefore[m] - after, std::min(lost[m], c.monsterHpBefore[m]));
  }
  EXPECT_GT(hit, 0) << "no monster stood near the caster";
  EXPECT_EQ(c.memberHpAfter, c.memberHpBefore);
  FreeDungeonMap();
}

TEST_F(SampleGame, TheEscapeOfCharacterSixBringsThePartyOutOnTheFieldMap) {
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;
  ProgramSpells seen;
  bool field = false;
  log.onStep = [&](const std::string& step) {
    if (step == "DungeonFrame") seen.Tick();
    if (step == "RunFieldMode" && !seen.casts.empty()) field = true;
  };
  EXPECT_EQ(Play(EscapeScript()), 0);
  log.onStep = nullptr;
  ASSERT_EQ(seen.casts.size(), 1u);
  EXPECT_EQ(seen.casts[0].spell, 36);
  EXPECT_TRUE(field) << "the field map never ran after the cast";
  EXPECT_EQ(GetGameMode(), 4u);
}

// The captures of both runs in the built program, looked at and stored.
TEST_F(SampleGame, TheBuiltProgramShowsTheSpellAroundTheCasterAndTheEscape) {
  EXPECT_EQ(RunProgram(AroundScript(), "KT_DEVELOPER_START=1"), 0) << programErrors;
  std::vector<std::pair<std::string, test::RgbPicture>> shots;
  for (const char* name : {"around_gather", "around_burst", "around_hits"}) {
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game("captures/" + std::string(name) + ".png").string(), &picture)) << name;
    shots.push_back({name, picture});
  }
  fs::remove(Game("kt00.dbg"));  // the launcher's last choices, which would add character 5
  EXPECT_EQ(RunProgram(EscapeScript(), "KT_DEVELOPER_START=1"), 0) << programErrors;
  for (const char* name : {"escape_cast", "escape_field"}) {
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game("captures/" + std::string(name) + ".png").string(), &picture)) << name;
    shots.push_back({name, picture});
  }
  for (const auto& [name, picture] : shots) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/spell_program_" + name + ".png",
                                           kBuild + "/spell_program_" + name + "_actual.png"));
  }
}

// Floor 3 in this process, the launcher's party of characters 1, 3 and 5 (level 30): each turn the
// leader steps towards the nearest monster until a group of two or more stands in a 5 x 5 block
// its place spell reaches; then it casts there. Character 3 casts its death spell on a slime, then
// on the golem, once either stands within four cells; otherwise the followers wait. The slimes
// start wounded, and the monsters' own spells are watched: the mage's bolt and silence, the
// healer's heal.
// The launcher's party of the characters given, all walking (the launcher orders the walkers by
// their numbers), at one level, on a floor of dungeon 0.
std::string PartyLauncher(int floor, std::initializer_list<int> characters, int level) {
  std::string lines = "at 500 launcher 1008 1\nat 500 launcher 1005 0\nat 500 launcher 1012 " + std::to_string(floor) +
                      "\nat 500 launcher 1015 0\nat 500 launcher 1031 0\n";
  for (int c : characters)
    lines += "at 500 launcher " + std::to_string(DebugPartyBox(c)) + " 1\nat 500 launcher " +
             std::to_string(DebugLevelEdit(c)) + " " + std::to_string(level) + "\nat 500 launcher " +
             std::to_string(DebugWalkerBox(c)) + " 1\n";
  return lines + "at 600 launcher go\n";
}
std::string FloorThreeLauncher() { return PartyLauncher(3, {1, 3, 5}, 30); }

constexpr int kGolemRace = 8;

struct FloorThreeWalk {
  bool mage = false;  // only walk towards the nearest monster until a mage's bolt and silence have struck
  std::string folder;  // where the frames below are saved
  // the place spell's hits (four ticks after its first number), the golem's miss; the mage's first
  // bolt hit (as the place spell's) and the frame its first landed silence ends in
  std::vector<std::string> saved;
  KeyHold keys;
  ProgramSpells spells;
  int turns = 0, ticks = 0;
  bool wounded = false, placeCast = false, slimeCast = false, golemCast = false, golemMiss = false, done = false;
  int deathTarget = -1;  // the monster of the death spell being cast
  int clicks = 0;
  bool retry = false;
  bool* pending = nullptr;  // the flag of the death spell being cast
  std::vector<int> deathTargets;
  int placeX = 0, placeY = 0;  // the place chosen, tile
  std::vector<std::pair<int, int>> cursorMoves;  // arrows still to press in the place choice
  int statusesAfterSilence = -1;

  int placeHitTicks = 0, boltTicks = 0;
  bool silenceSaved = false;

  static int Cell(int v) { return v >> 2; }

  void Save(const std::string& name) {
    if (folder.empty()) return;
    if (platform::headless::SaveFramePng(folder + "/" + name + ".png")) saved.push_back(name);
  }

  // A mage's bolt has ended and one of its silences has left status 204 on a member.
  bool MageDone() const {
    bool bolt = false, silence = false;
    for (const ProgramSpells::Seen& c : spells.casts) {
      if (c.casterKind != kCasterMonster || !c.ended) continue;
      bolt = bolt || c.spell == 0;
      for (size_t i = 0; c.spell == 27 && i < c.silenceAfter.size(); ++i)
        silence = silence || (c.silenceBefore[i] == 0 && c.silenceAfter[i] > 0);
    }
    return bolt && silence;
  }
  static bool Standing(int m) { return Monsters[m].active && Monsters[m].action < kActionDying; }

  // The centre tile of a block the leader's place spell reaches with two or more monsters in it.
  bool FindGroup(const CharacterRecord& l, int* cx, int* cy) const {
    for (int j = -2; j <= 2; ++j)
      for (int i = -2; i <= 2; ++i) {
        int n = 0;
        for (int m = 0; m < kMonsterCount; ++m)
          if (Standing(m) && std::abs(Cell(Monsters[m].x) - Cell(l.x) - i) <= 2 &&
              std::abs(Cell(Monsters[m].y - 1) - Cell(l.y - 1) - j) <= 2)
            ++n;
        if (n >= 2) {
          *cx = i;
          *cy = j;
          return true;
        }
      }
    return false;
  }

  int Nearest(const CharacterRecord& c, int race) const {
    int best = -1, far = 1 << 30;
    for (int m = 0; m < kMonsterCount; ++m) {
      if (!Standing(m)) continue;
      const int k = Monsters[m].kindSlot;
      if (race >= 0 && (k < 0 || k >= kKindSlotCount || KindMonsterData[k].race != race)) continue;
      const int d = std::max(std::abs(Monsters[m].x - c.x), std::abs(Monsters[m].y - c.y));
      if (d < far) {
        far = d;
        best = m;
      }
    }
    return best;
  }

  void Step(const CharacterRecord& c, int m) {
    const int dx = (Monsters[m].x > c.x) - (Monsters[m].x < c.x), dy = (Monsters[m].y > c.y) - (Monsters[m].y < c.y);
    int d = 0;
    for (int k = 0; k < 8; ++k)
      if (kDirDx[k] == dx && kDirDy[k] == dy) d = k;
    if (turns % 5 == 4) d = (d + 1 + turns % 3) & 7;  // round a wall now and then
    keys.Press({kStepKeys[d]});
  }

  void Tick() {
    ++ticks;
    spells.Tick();
    if (done) return;
    if (golemCast && deathTarget >= 0 && GetCastState() != kCastNone)
      for (const NumberPopupRecord& p : NumberPopup)
        if (p.active && p.value == -1 && !golemMiss) {
          golemMiss = true;
          Save("floor3_golem_miss");
        }
    if (!spells.casts.empty() && spells.casts.back().spell == 1 && spells.casts.back().casterKind == kCasterMember &&
        !spells.casts.back().ended && placeHitTicks >= 0 && (!spells.casts.back().numbers.empty() || placeHitTicks > 0) &&
        ++placeHitTicks == 5)
      Save("floor3_place_hits");
    if (mage && !spells.casts.empty()) {
      const ProgramSpells::Seen& c = spells.casts.back();
      if (c.casterKind == kCasterMonster && c.spell == 0 && !c.ended && !c.numbers.empty() && boltTicks >= 0 &&
          ++boltTicks == 5) {
        Save("floor3_mage_bolt");
        boltTicks = -1;
      }
      if (!silenceSaved && MageDone()) {
        silenceSaved = true;
        Save("floor3_mage_silence");
      }
    }
    if (!wounded && AwaitingCommand()) {
      wounded = true;
      for (int m = 0; m < kMonsterCount; ++m)
        if (Monsters[m].active && KindMonsterData[Monsters[m].kindSlot].race == 1) Monsters[m].stats.hp = 5;
    }
    if (keys.Busy()) return;
    const int state = GetCastState();
    if (state == kCastChoosePlace && MagicCast.phase == 1) {
      if (!cursorMoves.empty()) {
        const auto [i, j] = cursorMoves.back();
        cursorMoves.pop_back();
        keys.Press({i > 0 ? sc::Right : i < 0 ? sc::Left : j > 0 ? sc::Down : sc::Up});
      } else {
        keys.Press({sc::Z});
      }
      return;
    }
    if (state == kCastChooseMonster && deathTarget >= 0) {
      if (++clicks > 3) {
        keys.Press({sc::X});  // out of reach: cancelled, tried again on a later turn
        retry = true;
        return;
      }
      int x = 0, y = 0;
      TilePoint(Monsters[deathTarget].x, Monsters[deathTarget].y, &x, &y);
      keys.Click(x, y);
      return;
    }
    if (state != kCastNone || !AwaitingCommand()) return;
    if (deathTarget >= 0 && retry) {
      *pending = false;
      deathTargets.pop_back();
      retry = false;
    }
    deathTarget = -1;
    clicks = 0;
    if (turns >= (mage ? 200 : 120) || (!mage && placeCast && slimeCast && golemCast) || (mage && MageDone())) {
      done = true;
      platform::headless::PushClose();
      return;
    }
    ++turns;
    const int slot = ActingMember < 0 ? 0 : ActingMember;
    const CharacterRecord& c = CharacterTable[FieldParty[slot].character];
    if (mage) {
      const int m = Nearest(c, -1);
      if (slot == 0 && m >= 0) Step(c, m);
      else keys.Press({sc::X});
      return;
    }
    if (slot == 0) {
      int i = 0, j = 0;
      if (!placeCast && FindGroup(c, &i, &j)) {
        placeCast = true;
        placeX = c.x + 4 * i;
        placeY = c.y + 4 * j;
        for (int k = 0; k < std::abs(i); ++k) cursorMoves.push_back({i > 0 ? 1 : -1, 0});
        for (int k = 0; k < std::abs(j); ++k) cursorMoves.push_back({0, j > 0 ? 1 : -1});
        keys.Press({sc::C});
        return;
      }
      // A step moves the whole party; a swing passes the turn on to the followers.
      const int m = Nearest(c, -1);
      if (m >= 0 && !placeCast) Step(c, m);
      else keys.Press({sc::Z});
      return;
    }
    if (FieldParty[slot].character == 3) {
      for (auto [wanted, race] : {std::pair{&slimeCast, 1}, std::pair{&golemCast, kGolemRace}}) {
        if (*wanted) continue;
        int m = Nearest(c, race);
        if (m < 0) continue;
        if (std::abs(Monsters[m].x - c.x) > 8 || std::abs(Monsters[m].y - c.y) > 8) {
          // The nearest of the kind taken off its place and set down two cells from the caster.
          const int kind = Monsters[m].kindSlot, level = Monsters[m].stats.level;
          int x = -1, y = -1;
          for (int d : {0, 4, 2, 6, 1, 3, 5, 7})
            if (x < 0 && FreeCell(c.x + 8 * kDirDx[d], c.y + 8 * kDirDy[d])) {
              x = c.x + 8 * kDirDx[d];
              y = c.y + 8 * kDirDy[d];
            }
          if (x < 0) continue;
          RemoveMonster(m);
          ClearMonsterPlan(m);
          SetMonsterCount(GetMonsterCount() - 1);  // the registration counts it again
          m = RegisterMonsterAt(kind, level, x, y, 0);
          if (m < 0) continue;
        }
        *wanted = true;
        pending = wanted;
        deathTarget = m;
        deathTargets.push_back(m);
        keys.Press({sc::C});
        return;
      }
    }
    keys.Press({sc::X});
  }
};

// The launcher's start on floor 3 with the walk's input each tick, the clock put just past the
// next tick's time.
class FloorThree : public SampleGame {
 protected:
  void Walk(FloorThreeWalk& walk) { Walk(walk, FloorThreeLauncher()); }
  // The launcher's lines given, with the walk's input each tick.
  template <typename W>
  void Walk(W& walk, const std::string& launcher) {
    platform::headless::SetDeveloperStart(true);
    log.onStep = [&](const std::string& step) {
      if (step != "DungeonFrame") return;
      if (NextTickTime != kNoTick) platform::headless::SetTime(NextTickTime + 1);
      walk.Tick();
    };
    platform::headless::SetMaxMs(0xF0000000u);
    EXPECT_EQ(Play(launcher), 0);
    platform::headless::SetMaxMs(0);
    log.onStep = nullptr;
  }
  static void ExpectStoredFrames(const FloorThreeWalk& walk) { ExpectStoredFrames(walk.folder, walk.saved); }
  static void ExpectStoredFrames(const std::string& folder, const std::vector<std::string>& saved) {
    for (const std::string& name : saved) {
      SCOPED_TRACE(name);
      test::RgbPicture picture;
      ASSERT_TRUE(test::ReadPng(folder + "/" + name + ".png", &picture));
      EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/spell_" + name + ".png",
                                             kBuild + "/spell_" + name + "_actual.png"));
    }
  }
};

TEST_F(FloorThree, ThePlaceSpellStrikesAGroupAndDeathTakesASlimeButNotTheGolem) {
  FloorThreeWalk walk;
  walk.folder = Game("captures").string();
  fs::create_directories(walk.folder);
  Walk(walk);
  // The frames of the place spell's hits and of the golem's miss, looked at and stored.
  EXPECT_EQ(walk.saved, (std::vector<std::string>{"floor3_place_hits", "floor3_golem_miss"}));
  ExpectStoredFrames(walk);
  ASSERT_TRUE(walk.placeCast && walk.slimeCast && walk.golemCast) << walk.placeCast << walk.slimeCast << walk.golemCast;
  const ProgramSpells::Seen* place = nullptr;
  std::vector<const ProgramSpells::Seen*> deaths;
  for (const ProgramSpells::Seen& c : walk.spells.casts) {
    if (c.casterKind == kCasterMember && c.spell == 1) place = &c;
    if (c.casterKind == kCasterMember && c.spell == 16) deaths.push_back(&c);
  }
  // The place spell: the view slid over and back, each monster of the group struck once by the
  // HP it lost, no other monster touched.
  ASSERT_NE(place, nullptr);
  ASSERT_TRUE(place->ended);
  EXPECT_GE(place->targets.size(), 2u);
  EXPECT_GT(place->scrolls.size(), 2u) << "the view never moved";
  EXPECT_EQ(place->scrollAfter[0], place->scrollBefore[0]);
  EXPECT_EQ(place->scrollAfter[1], place->scrollBefore[1]);
  std::vector<int> struck(kMonsterCount, 0), lost(kMonsterCount, 0);
  for (const MagicNumberRecord& n : place->numbers)
    if (n.style == 0 && n.unit >= 0 && n.unit < kMonsterCount) {
      ++struck[n.unit];
      lost[n.unit] += n.value;
    }
  for (int m = 0; m < kMonsterCount; ++m) {
    SCOPED_TRACE(m);
    const bool target = std::find(place->targets.begin(), place->targets.end(), m) != place->targets.end();
    EXPECT_EQ(struck[m], target ? 1 : 0);
    if (place->monsterHpBefore[m] < 0) continue;
    EXPECT_EQ(place->monsterHpBefore[m] - std::max(0, place->monsterHpAfter[m]), std::min(lost[m], place->monsterHpBefore[m]));
  }
  // Death: the slime falls at once, the golem (race 8) keeps its HP.
  ASSERT_EQ(deaths.size(), 2u);
  ASSERT_EQ(walk.deathTargets.size(), 2u);
  const int slime = walk.deathTargets[0], golem = walk.deathTargets[1];
  EXPECT_EQ(deaths[0]->targets, std::vector<int>{slime});
  EXPECT_LE(deaths[0]->monsterHpAfter[slime], 0) << "the slime still stands";
  EXPECT_EQ(deaths[1]->targets, std::vector<int>{golem});
  EXPECT_EQ(deaths[1]->monsterHpAfter[golem], deaths[1]->monsterHpBefore[golem]);
  EXPECT_TRUE(walk.golemMiss) << "no miss mark over the golem";
  // The healers heal the wounded slimes (and others) by the numbers they show.
  int heals = 0;
  for (const ProgramSpells::Seen& c : walk.spells.casts) {
    if (c.casterKind != kCasterMonster || !c.ended || c.spell != 18) continue;
    for (const MagicNumberRecord& n : c.numbers) {
      if (n.style != kMagicNumberHeal || n.unit < 0 || n.unit >= kMonsterCount || c.monsterHpAfter[n.unit] < 0) continue;
      ++heals;
      EXPECT_EQ(c.monsterHpAfter[n.unit] - c.monsterHpBefore[n.unit], n.value) << "monster " << n.unit;
    }
  }
  EXPECT_GT(heals, 0);
  FreeDungeonMap();
}

// The same party walks towards the nearest monster until a mage's bolt and silence have struck.
TEST_F(FloorThree, TheMagesBoltStrikesAMemberAndItsSilenceLands) {
  FloorThreeWalk walk;
  walk.mage = true;
  walk.folder = Game("captures").string();
  fs::create_directories(walk.folder);
  Walk(walk);
  EXPECT_EQ(walk.saved, (std::vector<std::string>{"floor3_mage_bolt", "floor3_mage_silence"}));
  ExpectStoredFrames(walk);
  // The monsters' own spells : each bolt's and each heal's number is the HP it moved; a
  // silence that lands leaves status 204 on one member.
  int bolts = 0, heals = 0, silences = 0, landed = 0;
  for (const ProgramSpells::Seen& c : walk.spells.casts) {
    if (c.casterKind != kCasterMonster || !c.ended) continue;
    bolts += c.spell == 0;
    heals += c.spell == 18;
    if (c.spell == 27) {
      ++silences;
      int now = 0;
      for (size_t i = 0; i < c.silenceAfter.size(); ++i) now += c.silenceBefore[i] == 0 && c.silenceAfter[i] > 0;
      EXPECT_LE(now, 1);
      landed += now;
    }
    SCOPED_TRACE("spell " + std::to_string(c.spell) + " of monster " + std::to_string(c.caster));
    for (const MagicNumberRecord& n : c.numbers) {
      if (c.spell == 0 && n.style == 0) {
        const int slot = FindRosterSlot(n.unit);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(c.memberHpBefore[slot] - c.memberHpAfter[slot], std::min(n.value, c.memberHpBefore[slot]));
      }
      if (c.spell == 18 && n.style == kMagicNumberHeal && c.monsterHpAfter[n.unit] >= 0) {
        EXPECT_EQ(c.monsterHpAfter[n.unit] - c.monsterHpBefore[n.unit], n.value);
      }
    }
  }
  std::printf("the monsters' spells: %d bolts, %d heals, %d silences (%d landed)\n", bolts, heals, silences, landed);
  EXPECT_GT(bolts, 0);
  EXPECT_GT(landed, 0);
  FreeDungeonMap();
}

// Floor 1 in this process, the launcher's party of characters 2 and 4 (level 10), both wounded:
// character 2's talisman heals the second member, chosen with the right arrow; then character 4's
// heals the whole party. The frame four ticks after each cast's first number is saved.
struct HealWalk {
  std::string folder;
  std::vector<std::string> saved;
  KeyHold keys;
  ProgramSpells spells;
  bool wounded = false, done = false;
  int pressed = 0;             // talismans pressed
  int spBefore[2] = {}, spAfter[2] = {-1, -1};  // the caster's SP around each cast
  int hitTicks = 0;

  void Tick() {
    spells.Tick();
    if (done) return;
    const size_t n = spells.casts.size();
    if (n > 0 && !spells.casts.back().ended && !spells.casts.back().numbers.empty() && ++hitTicks == 5)
      if (platform::headless::SaveFramePng(folder + "/" + (n == 1 ? "program_heal_member" : "program_heal_party") + ".png"))
        saved.push_back(n == 1 ? "program_heal_member" : "program_heal_party");
    if (n > 0 && spells.casts.back().ended && spAfter[n - 1] < 0 && n <= 2) {
      spAfter[n - 1] = CharacterTable[n == 1 ? 2 : 4].stats.sp;
      hitTicks = 0;
    }
    if (!wounded && AwaitingCommand()) {
      wounded = true;
      CharacterTable[2].stats.hp = 10;
      CharacterTable[4].stats.hp = 12;
      auto& in = platform::headless::Input();
      in.mouseX = 620;  // away from the members
      in.mouseY = 40;
    }
    if (keys.Busy()) return;
    const int state = GetCastState();
    if (state == kCastChooseMember) {
      keys.Press({MagicCast.cursorX == 2 ? sc::Z : sc::Right});
      return;
    }
    if (state == kCastConfirmParty) {
      keys.Press({sc::Z});
      return;
    }
    if (state != kCastNone || !AwaitingCommand()) return;
    if (spAfter[1] >= 0 || pressed > 2) {
      done = true;
      platform::headless::PushClose();
      return;
    }
    const int slot = ActingMember < 0 ? 0 : ActingMember;
    if (slot == pressed && slot < 2) {
      spBefore[slot] = CharacterTable[slot == 0 ? 2 : 4].stats.sp;
      ++pressed;
      keys.Press({sc::C});
      return;
    }
    keys.Press({sc::X});
  }
};

TEST_F(FloorThree, CharacterTwoHealsAMemberAndCharacterFourHealsTheParty) {
  BlowsAndArrowsOnly(folder);
  HealWalk walk;
  walk.folder = Game("captures").string();
  fs::create_directories(walk.folder);
  Walk(walk, PartyLauncher(1, {2, 4}, 10));
  ASSERT_TRUE(walk.done) << "the casts never both ended";
  EXPECT_EQ(walk.saved, (std::vector<std::string>{"program_heal_member", "program_heal_party"}));
  ExpectStoredFrames(walk.folder, walk.saved);
  std::vector<const ProgramSpells::Seen*> heals;
  for (const ProgramSpells::Seen& c : walk.spells.casts)
    if (c.casterKind == kCasterMember) heals.push_back(&c);
  ASSERT_EQ(heals.size(), 2u);
  const int spells[2] = {18, 19}, casters[2] = {2, 4};
  const std::vector<int> targets[2] = {{1}, {0, 1}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const ProgramSpells::Seen& c = *heals[k];
    EXPECT_EQ(c.spell, spells[k]);
    ASSERT_TRUE(c.caster >= 0 && c.caster < kRosterSlots);
    EXPECT_EQ(static_cast<int>(Roster[c.caster].character), casters[k]);
    std::vector<int> t = c.targets;
    std::sort(t.begin(), t.end());
    EXPECT_EQ(t, targets[k]);
    EXPECT_EQ(walk.spAfter[k], walk.spBefore[k] - GetMagicMpCost(spells[k]));
    // One heal number a target, each the HP its member gained; nobody else changed.
    std::vector<int> gained(c.memberHpBefore.size(), 0);
    int numbers = 0;
    for (const MagicNumberRecord& n : c.numbers) {
      if (n.style != kMagicNumberHeal) continue;
      ++numbers;
      const int slot = FindRosterSlot(n.unit);
      ASSERT_GE(slot, 0);
      gained[static_cast<size_t>(slot)] += n.value;
    }
    EXPECT_EQ(numbers, static_cast<int>(targets[k].size()));
    for (size_t r = 0; r < gained.size(); ++r) {
      if (c.memberHpBefore[r] < 0) continue;
      const int character = static_cast<int>(Roster[r].character);
      EXPECT_EQ(c.memberHpAfter[r] - c.memberHpBefore[r], std::min(gained[r], GetMaxHP(character) - c.memberHpBefore[r]))
          << "character " << character;
      if (k == 0) { EXPECT_EQ(gained[r] > 0, character == 4); }
    }
  }
  FreeDungeonMap();
}

// A clock from `from` on whose draws the next floor of dungeon 0 is built of the second
// variation's pieces, which hold a room of damage floors: the layout's first draw, then the
// variation's.
uint32_t SecondVariationClock(uint32_t from) {
  for (uint32_t t = from;; ++t) {
    platform::SeedRandom(t);
    platform::RandomMod(15);
    if (platform::RandomMod(2) == 1) return t;
  }
}

// Floors 1 and 2 in this process, the launcher's character 7 (level 10) alone (the launcher walks
// its characters in their order, and without monsters the spell list is the leader's), each floor
// built without monsters from a clock that gives it the damage floors. Character 7 casts the ward
// from the spell list and walks onto the nearest damage floor, then down the stairs and onto the
// nearest damage floor of the next floor. The cast, the step that cost nothing and the step that
// hurt are saved.
struct WardWalk {
  enum Phase { kWait, kMenu, kCasting, kToFloor, kOnFloor, kToStairs, kDown, kToNextFloor, kHurt, kDone };
  // One floor's record: as the party first waited on it, and as the leader stood on its damage floor.
  struct Floor {
    int number = -1, variation = -1, damageFloors = -1, damageBlocks = 0;
    std::vector<int> hpBefore, hpAfter;  // the walking members' HP, by walking slot
    std::vector<bool> onDamage;          // each member's cell a damage floor as the leader arrived
    int hpChanges = 0, flashes = 0, flashKind = 0;
    int damageFloorsOnArrival = -1;  // as the leader stood on the damage floor
  };
  std::string folder;
  std::vector<std::string> saved;
  KeyHold keys;
  test::MenuSteps menu;
  size_t menuStep = 0;
  Phase phase = kWait;
  int ticks = 0, wait = 0, entries = 0, castTicks = 0;
  bool entering = false, failed = false, hurtShot = false;
  Phase failedIn = kDone;
  int spell = -1, caster = -1, spBefore = -1, spAfter = -1, wardAfterCast = -1;
  Floor floors[2];
  std::vector<int> lastHp;

  static std::vector<int> WalkerHp() {
    std::vector<int> hp;
    for (const FieldPartySlot& f : FieldParty)
      if (f.active) hp.push_back(CharacterTable[f.character].stats.hp);
    return hp;
  }
  static int CountDamageBlocks() {
    int n = 0;
    for (int y = 1; y < MapSize.height / 4; ++y)
      for (int x = 1; x < MapSize.width / 4; ++x) n += road::DamageFloorBlock({x, y});
    return n;
  }
  static void Arrive(Floor& f) {
    f.number = FloorState.floor;
    f.variation = FloorState.variation;
    f.damageFloors = AreDamageFloorsEnabled();
    f.damageBlocks = CountDamageBlocks();
    f.hpBefore = WalkerHp();
  }
  Floor& Here() { return floors[entries >= 2 ? 1 : 0]; }
  void Save(const std::string& name) {
    if (platform::headless::SaveFramePng(folder + "/" + name + ".png")) saved.push_back(name);
  }
  void Fail() {
    failed = true;
    failedIn = phase;
    phase = kDone;
    platform::headless::PushClose();
  }
  // One step of the leader towards b; false once it stands there (or no way leads there).
  bool WalkTo(road::Cell b) {
    const int d = road::StepTowards(road::LeaderBlock(), b);
    if (d == -1) Fail();
    if (d < 0) return false;
    keys.Press({kStepKeys[d]});
    return true;
  }

  void Tick() {
    if (++ticks > 4000) Fail();
    if (phase == kDone) return;
    if (GetSceneState() == 21) {
      if (!entering) {
        // the floor is built on the next pass, from this clock and without monsters
        entering = true;
        ++entries;
        platform::headless::SetTime(SecondVariationClock((platform::TimeMs() / 10000 + 1) * 10000));
        FloorState.monsterMax = 0;
      }
      return;
    }
    entering = false;
    // Every change of a member's HP and every flash of the floor.
    if (phase >= kToFloor) {
      const std::vector<int> hp = WalkerHp();
      if (!lastHp.empty() && hp != lastHp) ++Here().hpChanges;
      lastHp = hp;
      if (hurtShot) {
        hurtShot = false;
        Save("program_ward_hurt");  // the frame the flash was drawn in
      }
      if (const int flash = GetStepDamageFlash()) {
        if (Here().flashes++ == 0 && entries >= 2) hurtShot = true;
        Here().flashKind = flash;
      }
    }
    if (keys.Busy()) return;
    switch (phase) {
      case kWait: {
        if (!AwaitingCommand() || ++wait < 10) return;
        Arrive(floors[0]);
        spBefore = CharacterTable[7].stats.sp;
        // The command ring, the action ring's spell slot, the list down to the ward, Z; the
        // pointer away from the rings and the list.
        auto& in = platform::headless::Input();
        in.mouseX = 630;
        in.mouseY = 470;
        test::AddSpellFromList(menu, 37);
        phase = kMenu;
        return;
      }
      case kMenu:
        if (GetCastState() != kCastNone) {
          test::ReleaseMenuKeys();  // Z's tick started the cast
          spell = MagicCast.spell;
          caster = CastCharacter();
          phase = kCasting;
          return;
        }
        if (menuStep < menu.size() && menu[menuStep]()) ++menuStep;
        if (ticks > 1500) Fail();
        return;
      case kCasting:
        if (GetCastState() != kCastNone) {
          if (++castTicks == 12) Save("program_ward_cast");
          return;
        }
        wardAfterCast = AreDamageFloorsEnabled();
        spAfter = CharacterTable[7].stats.sp;
        phase = kToFloor;
        return;
      case kToFloor:
      case kToNextFloor: {
        if (!AwaitingCommand()) return;
        const road::Cell here = road::LeaderBlock();
        if (!road::DamageFloorBlock(here)) {
          const road::Cell goal = road::NearestDamageFloor(here);
          if (goal.x < 0) Fail();
          else WalkTo(goal);
          return;
        }
        Floor& f = Here();
        f.damageFloorsOnArrival = AreDamageFloorsEnabled();
        for (const FieldPartySlot& s : FieldParty)
          if (s.active) {
            const CharacterRecord& c = CharacterTable[s.character];
            f.onDamage.push_back(road::DamageFloorBlock(road::BlockOf(c.x, c.y)));
          }
        wait = 0;
        phase = phase == kToFloor ? kOnFloor : kHurt;
        return;
      }
      case kOnFloor:
        // the frame a flash would have been drawn in, as on the next floor
        if (++wait == 2) Save("program_ward_free_step");
        if (wait < 8) return;
        Here().hpAfter = WalkerHp();
        phase = kToStairs;
        return;
      case kToStairs: {
        if (!AwaitingCommand()) return;
        // below the down stairs, then up into them
        const road::Cell stairs = {(FloorState.downStairsX + 2) / 4, (FloorState.downStairsY + 3) / 4};
        if (WalkTo({stairs.x, stairs.y + 1}) || phase == kDone) return;
        keys.Press({sc::Up});
        wait = 0;
        phase = kDown;
        return;
      }
      case kDown: {
        if (entries < 2 || !AwaitingCommand() || ++wait < 10) return;
        Arrive(floors[1]);
        lastHp = floors[1].hpBefore;
        phase = kToNextFloor;
        return;
      }
      case kHurt:
        if (++wait < 8) return;
        Here().hpAfter = WalkerHp();
        phase = kDone;
        platform::headless::PushClose();
        return;
      case kDone:
        return;
    }
  }
};

TEST_F(FloorThree, CharacterSevensWardMakesTheDamageFloorsHarmlessUntilTheNextFloor) {
  WardWalk walk;
  walk.folder = Game("captures").string();
  fs::create_directories(walk.folder);
  Walk(walk, PartyLauncher(1, {7}, 10));
  test::ReleaseMenuKeys();
  ASSERT_FALSE(walk.failed) << "stopped in phase " << walk.failedIn << " after " << walk.menuStep << " menu steps";
  ASSERT_EQ(walk.phase, WardWalk::kDone);
  // The ward from the spell list, paid, switches the damage floors off.
  EXPECT_EQ(walk.spell, 37);
  EXPECT_EQ(walk.caster, 7);
  EXPECT_EQ(walk.spAfter, walk.spBefore - GetMagicMpCost(37));
  EXPECT_EQ(walk.wardAfterCast, 0);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const WardWalk::Floor& f = walk.floors[k];
    EXPECT_EQ(f.number, k + 1);
    EXPECT_EQ(f.variation, 1);
    EXPECT_GT(f.damageBlocks, 0);
    EXPECT_EQ(f.damageFloors, 1) << "a floor's entry switches the damage floors on";
    ASSERT_EQ(f.hpBefore.size(), 1u);
    ASSERT_EQ(f.hpAfter.size(), 1u);
    ASSERT_EQ(f.onDamage.size(), 1u);
    EXPECT_TRUE(f.onDamage[0]);
  }
  // Under the ward, walking onto the damage floor costs nothing and shows no flash.
  const WardWalk::Floor& warded = walk.floors[0];
  EXPECT_EQ(warded.damageFloorsOnArrival, 0);
  EXPECT_EQ(warded.hpAfter, warded.hpBefore);
  EXPECT_EQ(warded.hpChanges, 0);
  EXPECT_EQ(warded.flashes, 0);
  // On the next floor the step onto it hurts whoever stands on one, with the flash.
  const WardWalk::Floor& next = walk.floors[1];
  EXPECT_EQ(next.damageFloorsOnArrival, 1);
  EXPECT_GT(next.flashes, 0);
  EXPECT_TRUE(next.flashKind == 1 || next.flashKind == 2) << next.flashKind;
  for (size_t s = 0; s < next.hpBefore.size(); ++s) {
    SCOPED_TRACE(s);
    if (next.onDamage[s]) {
      EXPECT_EQ(next.hpBefore[s] - next.hpAfter[s], 4) << "a step onto one costs 4 HP, as without the ward";
    } else {
      EXPECT_EQ(next.hpAfter[s], next.hpBefore[s]);
    }
  }
  EXPECT_EQ(walk.saved, (std::vector<std::string>{"program_ward_cast", "program_ward_free_step", "program_ward_hurt"}));
  ExpectStoredFrames(walk.folder, walk.saved);
  FreeDungeonMap();
}

}  // namespace
}  // namespace kt

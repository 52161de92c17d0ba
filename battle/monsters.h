// Monster instances, positions and display.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/characters.h"

namespace platform {
struct Surface;
}

namespace kt {

constexpr int kMonsterCount = 32;

// One monster on the tactical map.
struct MonsterRecord {
  uint32_t active;
  int32_t kindSlot;    // 0-4
  int32_t animeSlot;   // kind slot x 2
  int32_t x, y;        // map cell
  int32_t z;           // pixels
  int32_t action;      // 0 standing, 4 walking, 5 running, 8 attacking, 26 hurt, 28 dying, 29 down
  int32_t direction;   // 0-7
  int32_t offsetX, offsetY;
  int32_t actionTimer;
  int32_t hurtCounter;
  StatBlock stats;
  StatusBlock status;  // packed as a character's
  int32_t provoked;
  int32_t allied;
  int32_t actionSlot;  // running action slot 0-3
};
static_assert(offsetof(MonsterRecord, stats) == 48 && offsetof(MonsterRecord, status) == 88);
static_assert(offsetof(MonsterRecord, provoked) == 128 && sizeof(MonsterRecord) == 140);

extern MonsterRecord Monsters[kMonsterCount];
// The owner of an allied monster: the character index of the member who summoned it, -1 none (a
// monster allied by a technique or a race has none). The allied flag stays 0/1; a kill by an
// owned monster gives its owner the killer's share of the experience.
extern int32_t MonsterOwner[kMonsterCount];

// A trailing segment of a body-kind-15 monster; segment s is sprite animation 171 + s.
struct MonsterSegment {
  uint32_t used;
  int32_t kindSlot;
  int32_t owner;
  int32_t x, y, z;
  int32_t animeSlot;
  int32_t angle;  // 0-255
  int32_t index;  // 0 or 1
};
constexpr int kMonsterSegmentCount = 32;
extern MonsterSegment MonsterSegments[kMonsterSegmentCount];
// Segments still to hand out; back to 32 only when the monsters are freed.
extern int32_t SegmentBudget;
// Segments a segmented monster of each kind slot drags, plus one.
extern const int32_t SegmentsPerKindSlot[5];

constexpr int kMonsterSpriteAnime = 107;  // + monster
constexpr int kSegmentSpriteAnime = 171;  // + segment

void FreeMonsterSystem();
// Every record inactive with its plan cleared, every segment unused, the kind slots empty
// (number 0, variant -1), the turn index and the monster technique state reset.
void ClearMonsterState();
// Every segment unused.
void ClearMonsterSegments();
// The segments of a monster of body kind 15, and their removal.
void AddMonsterParts(int monster);
void RemoveMonsterSegments(int monster);
void RemoveMonsterSegmentsAlias(int monster);

// Registers a monster of kind slot k at cell (x, y): its index, -1 table full or empty kind slot,
// -2 segment budget exhausted.
int RegisterMonster(int kindSlot, int level, int x, int y);
// At an exact level and direction: its index or -1.
int RegisterMonsterAt(int kindSlot, int level, int x, int y, int direction);
void RollMonsterStats(int monster, int level);
void SetMonsterStats(int monster, int level);
// Monster index + 1 of a monster summoned beside a character, 0 none.
int SummonMonsterNear(int kindSlot, int character);
void RemoveMonster(int monster);
// HP loss: 1 when the blow kills.
int HurtMonster(int monster, int damage);
int HurtMonsterFrom(int monster, int damage, int from);
// Flag 0 also clears the owner.
void SetMonsterAllied(int monster, int flag);
// The character index of the monster's owner, -1 none.
int GetMonsterOwner(int monster);
void SetMonsterVisible(int monster, int show);
void SetMonsterBright(int monster, int brightness);
void RaiseMonsterTension(int monster, int n);
void RaiseMonsterTensionBelow(int monster, int limit, int n);
void AddMonsterTension(int monster, int n);
// The cell key (position rounded down to 4): 1, or 0 when inactive.
int GetMonsterCell(int monster, int* x, int* y);
void GetMonsterScreenPos(int monster, int* x, int* y);
// The cell key after the monster's planned move: 1, or 0 when inactive.
int GetMonsterPlannedCell(int monster, int* x, int* y);
int FindMonsterAtPlannedCell(int excluded, int x, int y);
int FindMonsterAtCellBefore(int monster, int x, int y);

// 1 and the cell of an active monster, else 0.
int GetMonsterPos(int monster, int* x, int* y);
// The event units that carry a monster kind become monsters.
void RegisterEventMonsters();
// Every monster removed, the kinds' graphics freed, the counts, the monster turn and the started
// action reset.
void FreeMonsters();
// The floor's monster maximum.
void SetMaxMonsters(int n);
int GetMaxMonsters();
void SetMonsterCount(int n);
// Places n monsters of the floor's set; answers n, 0 without a placement record. The count asked
// for is kept (GetFloorMonsterRequest).
int PlaceFloorMonsters(int n);
int GetFloorMonsterRequest();
// One monster at a free spot of a non-filler piece, of a loaded kind drawn at random at its
// level; given up after 4096 spots drawn.
void PlaceRandomMonster(int piecesWide, int piecesHigh, const int levels[5]);
// What stands at cell (x, y): 1 a monster, 2 a walking member, 4 attribute 0x01-0x20, 8 a chest (0x40),
// 16 a trap (0x80).
int GetOccupantAt(int x, int y);
int GetOccupant(int x, int y);
// The first active monster other than the excluded one (-1 none) on the cell of (x, y), by the
// block keys; -1 none. In the boss battle 0 when the cell's top-left has attribute 0x80.
int FindMonsterAtCell(int excluded, int x, int y);
// Index + 1 of the active monster whose body box holds (x, y), 0 none.
int FindMonsterAt(int x, int y);
// Live monsters.
int GetMonsterCount();
// Every tick: the monsters' poses.
void UpdateMonsterSprites();
// Adds the occlusion pieces over the monsters to the view's draw list.
void AddMonstersToDrawList(int* count);
// Debug panel: the live count, the maximum and the five kinds.
void ShowMonsterInfo(platform::Surface* surface, int y);

}  // namespace kt

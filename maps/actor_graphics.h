// Field actor graphics: animation banks, event graphics, units, event sprites, emotion marks.
//
// Banks: walking slot s 2s (normal) and 2s + 1 (special pose); monster kind slot k 6 + 2k; event
// graphics entry e 86 + e (entries 2n and 2n + 1 the two banks of NPC animation slot n, 96 + m
// event animation m); 215 the emotion marks. Sprite animations: walking slot s, NPC unit n
// 107 + n, event sprite n 171 + n, emotion mark n 521 + n.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kEventUnitCount = 64;
constexpr int kEventSpriteCount = 32;
constexpr int kFeelMarkCount = 16;
constexpr int kNpcAnimeSlots = 48;
constexpr int kEventAnimeSlots = 16;
constexpr int kEventGraphicsEntries = 128;
constexpr int kEventGraphicsFirst = 1152;  // GraphicTable index of the pool's first graphic
constexpr int kEventGraphicsMax = 1280;    // graphics of the pool, up to index 2431
constexpr int kEventBank = 86;             // + entry
constexpr int kEventAnimeEntry = 96;       // + event animation
constexpr int kMonsterKindBank = 6;        // + 2 kind slot
constexpr int kFeelMarkBank = 215;
constexpr int kFeelMarkGraphic = 5136;
constexpr int kFeelMarkGraphicEnd = 5208;
constexpr int kNpcSpriteAnime = 107;    // + NPC unit
constexpr int kEventSpriteAnime = 171;  // + event sprite
constexpr int kFeelMarkAnime = 521;     // + mark
constexpr int kFeelMarkClosing = 11;    // the closing animation of mark a is a + 11
constexpr int kShadeBrightness = 80;

// Actor kinds of the per-kind setters: 0 walking slot, 1 and 2 NPC unit, 3 event sprite.
constexpr int kActorKindMember = 0;
constexpr int kActorKindNpc = 1;
constexpr int kActorKindNpcMonster = 2;
constexpr int kActorKindEventSprite = 3;

// The NPC units of the field map: NPC unit n is character 8 + n.
struct EventUnitRecord {
  uint32_t character;
  uint32_t monsterKind;  // monster kind slot + 1; 0 for an NPC animation
  uint32_t parameter;
  uint32_t active;
  int32_t priority;  // the sprite's layer is 128 + priority
};
extern EventUnitRecord EventUnit[kEventUnitCount];

struct EventSpriteRecord {
  uint32_t active;
  uint32_t visible;
  int32_t x, y, z;  // map pixels, unit frame
  uint32_t animeSlot;  // event animation: bank 182 + slot
  uint32_t pattern;    // animation within the bank
  int32_t priority;    // the sprite's layer is 128 + priority
};
extern EventSpriteRecord EventSprite[kEventSpriteCount];

// Entry e's graphics are GraphicTable 1152 + first .. 1152 + first + count - 1.
struct EventGraphicsEntry {
  uint32_t used;
  uint32_t first;
  uint32_t count;
};
extern EventGraphicsEntry EventGraphicsPool[kEventGraphicsEntries];
extern uint32_t EventGraphicsUsed;

struct FeelMarkRecord {
  int32_t character;
  int32_t dx, dz;
  int32_t animation;
};
extern FeelMarkRecord FeelMark[kFeelMarkCount];

// Loading and freeing. Slots and banks outside their ranges are reported and refused; a load
// that would take the pool past 1280 graphics is refused before any GraphicTable entry is
// written.
void LoadNpcAnime(int n, int number, int letter, int half, int monsterFile);
void LoadEventAnime(int m, int number);
// kind 0 the special pose of walking slot n; 1 and 4 the first, 2 and 5 the second bank of NPC
// animation slot n; 3 event animation n. The entries above a freed one move down.
void FreeEventGraphics(int n, int kind);
// Graphics of the walking party (all 0: only the special poses) and of the event actors (all 0:
// only the per-event graphics; the map's NPCs and event sprites stay).
void FreePartyFieldGraphics(int all);
void FreeEventActors(int all);
// Both, whole: when the field mode ends.
void FreeAllFieldActors();
// Level 0 grey .. 32 unchanged, in place on the palette of the bank's first graphic.
void SetAnimeSaturation(int bank, int level);
// The sprite animation's brightness, only when it is shown.
void SetSpriteBrightIfShown(int id, int value);

// Units.
void SetupPartyFieldUnits();
void ResetPartyOnMap();
void InitNpcUnit(int n, int animeSlot);
void InitMonsterNpcUnit(int n, int kindSlot, int parameter);
void FreeNpcUnit(int n);
void InitEventSprite(int n, int slot);
void FreeEventSprite(int n);
void GetEventSpritePos(int n, int32_t* x, int32_t* y, int32_t* z, int32_t* pattern);
void SetEventSpritePos(int n, int x, int y, int z, int pattern);

// The special pose: the sprite of walking slot or NPC unit `slot` is recreated on the next bank.
void StartUnitExPose(int slot, int kind, int character, int pattern);
void EndUnitExPose(int slot, int kind, int character, int pattern);
void ClearActorMotion(int slot, int kind, int character);

// Per kind of actor.
void SetActorAnimeNo(int slot, int kind, int character, int value);
void SetActorVisible(int slot, int kind, int on);
void SetActorPriority(int slot, int kind, int value);
void SetActorShadow(int slot, int kind, int on);
void SetActorAnimeMode(int slot, int kind, int flags);
int IsActorAnimePlaying(int slot, int kind);

// Emotion marks.
void LoadFeelMarks();
void FreeFeelMarks();
void SetFeel(int slot, int id, int dx, int dz, int animation, int flags);
void ShowFeelMark(int slot, int character, int dx, int dz, int animation, int flags);
// The mark switches to its closing animation.
void EndFeel(int slot);

// The screen position of a map point of the unit frame under the scroll and the shake.
int FieldScreenX(int x);
int FieldScreenY(int y);

// Once per field frame: the sprites of the walking party, NPC units, event sprites and emotion
// marks at their units' screen positions.
void PlaceFieldSprites();

}  // namespace kt

// The party technique engine: the single running technique of a walking member, its check and
// start, its per-tick state machine, the dispatch to the routine of its kind and its end.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

struct InputRecord;

// One technique of "DAT\Tech.dat"; the record's index is the technique number.
struct TechRecord {
  char name[17];
  uint8_t spCost;
  uint8_t style;
  uint8_t kind;  // 1-7
  uint8_t subKind;
  uint8_t unused15;
  int16_t range;  // steps of 4 cells
  int16_t area;   // steps of 4 cells
  uint16_t weaponKinds;  // bit t - 7 for a weapon of item type t
  uint8_t element;
  uint8_t unused1D[3];
  uint8_t special;
  uint8_t unused21;
  int16_t actorAnime;
  int16_t targetAnime;
  char description[164];  // zero-terminated
};
static_assert(sizeof(TechRecord) == 202);
static_assert(offsetof(TechRecord, spCost) == 0x11);
static_assert(offsetof(TechRecord, range) == 0x16);
static_assert(offsetof(TechRecord, weaponKinds) == 0x1A);
static_assert(offsetof(TechRecord, special) == 0x20);
static_assert(offsetof(TechRecord, targetAnime) == 0x24);
static_assert(offsetof(TechRecord, description) == 0x26);

constexpr int kMaxTechRecords = 128;
// The widest range or area the tactical view can use, in steps: from 5 steps on the aim's box
// holds the whole 640-pixel view, and a square of 11 steps is wider than the view.
constexpr int kMaxTechSteps = 5;

// States of the party technique.
constexpr int kTechIdle = 0;
constexpr int kTechStarting = 1;
constexpr int kTechChooseArea = 3;
constexpr int kTechChooseAreaSpecial = 4;
constexpr int kTechChooseMember = 5;
constexpr int kTechChooseMemberSpecial = 6;
constexpr int kTechRunning = 13;
constexpr int kTechCancelled = 14;
constexpr int kTechWaitHits = 15;
constexpr int kTechDone = 16;

constexpr int kMaxTechTargets = 32;
constexpr int kTechTargetMember = 0;
constexpr int kTechTargetMonster = 1;

// Resources: effect sprites 227-354, the target-side animation in data slot 33, the actor's in
// slot 2 x walking slot + 1; both files take GraphicTable entries 3712-4191.
constexpr int kTechSpriteFirst = 227;
constexpr int kTechSpriteLast = 354;
constexpr int kTechTargetSlot = 33;
constexpr int kTechFirstGraphic = 3712;
constexpr int kTechGraphicEnd = 4192;

// The common marks "grp003.msa" (animation 0 range mark, 1 cursor mark).
constexpr int kCommonMarksSlot = 241;
constexpr int kCommonMarksGraphic = 5304;

// Action states of the acting member.
constexpr int kTechActionTaken = 20;
constexpr int kTechActionPlain = 21;
constexpr int kTechActionFinished = 22;
constexpr int kTechActionSpecial = 23;

struct PartyTechStateRecord {
  uint8_t state;
  int32_t phase;  // -1 before the first phase
  uint8_t phaseFrame;
  uint8_t phaseRequestPending;
  uint8_t requestedPhase;
  int32_t techId;
  const TechRecord* tech;
  int32_t actor;  // character index
  int32_t step;
  int32_t frameCounter;
  int32_t areaOffsetX, areaOffsetY;  // cells, multiples of 4
  int32_t markerX, markerY;
  int32_t targetCount;
  uint8_t targetKind[kMaxTechTargets];  // 0xFF free
  int32_t targetIndex[kMaxTechTargets];  // walking slot or monster index, -1 free
  int32_t forcedActorAnime;  // -1 none
  int32_t routineCounter;
  int32_t cutInStep, cutInFrames, pendingCutInStep;
};
extern PartyTechStateRecord PartyTechState;

int CanUseTech(int character, int technique);
int StartTech(int character, int technique);
// 0, or in state 14 the answer of EndTech. A routine still running after kMaxTechTicks ticks is
// ended with a report, as if it had finished.
int UpdateTech();
constexpr int kMaxTechTicks = 1800;
int EndTech();
void AbortTech();
int IsTechRunning();
int GetTechId();
void GoToTechPhase(int n);
int GetTechActorAnime();
int LoadTechAnime(int fieldSlot, int technique);
void LoadTechCommonAnime();
void FreeTechCommonAnime();
int HandleTechInput(const InputRecord& held, const InputRecord& pressed);
void RunTechByKind();
void ResetTechSubStep();
void TakeTechSubStep();

// The record of technique n, null past the records read.
const TechRecord* GetTechRecord(int n);
// The target list emptied; a target appended (at most 32, further ones dropped).
void ClearTechTargets();
void AddTechTarget(int kind, int index);
// How a kind routine hands the technique to its end: the actor's action state 22, then state
// (15 or 16) with step 0.
void FinishTechRoutine(int state);
// The actor's walking-party slot, -1 when it does not walk.
int TechActorSlot();
// The state emptied: the target list free, cut-in sub-steps as at program start.
void ResetPartyTech();
// For tests of the blows that read the running technique: technique n marked as running
// (0: none), nothing else set up.
void SetRunningTech(int number);

}  // namespace kt

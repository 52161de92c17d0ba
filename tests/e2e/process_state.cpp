#include "tests/e2e/process_state.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "battle/hit_sequences.h"
#include "battle/monster_actions.h"
#include "battle/monster_ai.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "engine/input.h"
#include "frontend/slot_draw.h"
#include "game/characters.h"
#include "game/ev_game_commands.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/party.h"
#include "game/triggers.h"
#include "magic/cast_target.h"
#include "maps/chests_traps.h"
#include "maps/event_map.h"
#include "menus/command_ring.h"
#include "menus/menu_window.h"
#include "techniques/tech_target.h"
#include "platform/system.h"

namespace kt {
namespace {

// A global and the bytes it held when the program was loaded.
struct StartBytes {
  void* at;
  std::vector<uint8_t> bytes;
};

template <typename T>
StartBytes Keep(T& global) {
  static_assert(std::is_trivially_copyable_v<T>);
  const auto* first = reinterpret_cast<const uint8_t*>(&global);
  return {&global, std::vector<uint8_t>(first, first + sizeof(T))};
}

// Read while the test program is loaded, before any game runs: the globals still hold their
// initial values.
const std::vector<StartBytes> kStart = {
    // rotating counters: the leader arrow's bob, the number popups' side, the hit-effect slots,
    // the markers' blink, the menus' frames, the skipped frames
    Keep(LeaderArrowPhase), Keep(BounceSideCounter), Keep(PopupBounceCounter), Keep(HitEffectCounter),
    Keep(TopEffectCounter), Keep(MarkerCounter), Keep(BlinkCounter), Keep(MenuFrameCounter), Keep(FrameSkipCounter),
    // the company, the story, the chests, the bags and purse, the field's fade
    Keep(CharacterTable), Keep(Roster), Keep(FieldParty), Keep(FollowerTrail), Keep(ScenarioVars),
    Keep(ChestOpenedFlags), Keep(TreasureChest), Keep(FloorTrap), Keep(ItemBag), Keep(Gold), Keep(BankBalance),
    Keep(FieldFade),
    // a scripted battle, the view's draw mode, both sides' turns, the input latches
    Keep(EventBattleFlag), Keep(MapBattleActive), Keep(MapBattlePoll), Keep(DisplayMode), Keep(TacticalScene),
    Keep(ActingMember), Keep(ActedFlags), Keep(RequestedStep), Keep(AttackKind), Keep(AttackTarget),
    Keep(StepDamageFlag), Keep(MonsterPlan), Keep(MonsterTurnIndex), Keep(MonsterActionStarted), Keep(CounterState),
    Keep(TechPulse), Keep(MonsterStepCounter), Keep(PressLatches),
    // the hit sequences, their targets and context; the weapon attack started last, whose hit
    // frames share a later technique's damage among its points
    Keep(HitSequence), Keep(HitTarget), Keep(HitSequenceContext), Keep(WeaponAttack), Keep(AttackTargets),
    Keep(UnitDamageShown), Keep(CriticalFlag), Keep(MissFlag), Keep(FlashFlag),
    // the technique cursor's square and whether it was placed
    Keep(TechTarget),
};

const int kStartMaxMonsters = GetMaxMonsters();

}  // namespace

void StartAsANewProgram() {
  platform::SeedRandom(1);  // the C runtime's seed before any srand
  platform::ScriptRandomMod({});
  platform::SetRandomModLog(nullptr);
  // a game closed at the slot machine left its pictures loaded
  FreeSlotPictures();
  for (const StartBytes& s : kStart) std::memcpy(s.at, s.bytes.data(), s.bytes.size());
  SetMaxMonsters(kStartMaxMonsters);  // the floor's monster maximum
}

}  // namespace kt

// Monster techniques played to their end: "DAT\MnstTech.dat", the technique's animation and its
// user's animation from the input. Monster 0, of the monster number the input names, is planned
// with the technique as the monster AI plans it by the record's AI kind (a member beside it, in
// line, itself or the monster beside it), started as the monster phase starts an action, and
// ticks on through the monster phase until its action has ended. The technique's animation stands
// under every name its sequence loads: "tec%03d90.msa" of the record's animation byte, the
// breaths' eight facings, "tec06390.msa" and "mnst1082.msa"; the user's is the technique variant
// "mnst%03d2.msa" of its number.
// Input: play_input.h's parts: the technique (40 + byte % 89) and the user's monster number (a
// byte, 0 or none the sample's slime), MnstTech.dat, the technique's animation, the user's.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/monster_actions.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "engine/sprite_anime.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/play_floor.h"
#include "fuzz/play_input.h"
#include "techniques/monster_tech.h"

namespace {

constexpr int kFirstTechnique = 40;
constexpr int kLastTechnique = 128;

// The action table as the sample's: the techniques are actions of category 3.
void StartActions() {
  static bool started = false;
  if (started) return;
  started = true;
  kt::MonsterActionCount = kt::kMonsterActionCount;
  for (kt::MonsterAction& a : kt::MonsterActions) a = {};
  for (int n = kFirstTechnique; n <= kLastTechnique; ++n) kt::MonsterActions[n - 1].category = 3;
}

// The names the technique's sequence loads its animation under.
std::vector<std::string> TechniqueFiles(int number, const kt::MonsterTech* record) {
  std::vector<std::string> names;
  char name[24];
  if (record && record->animation) {
    std::snprintf(name, sizeof name, "tec%03d90.msa", record->animation - 1);
    names.push_back(name);
  }
  const char* breath = number == 64 ? "brei" : number == 65 || number == 116 ? "bref" : number == 67 ? "breb" : nullptr;
  for (int d = 0; breath && d < 8; ++d) {
    std::snprintf(name, sizeof name, "%s%d.msa", breath, d);
    names.push_back(name);
  }
  if (number == 54) names.push_back("tec06390.msa");
  if (number == 107) names.push_back("mnst1082.msa");
  return names;
}

// Monster 0's plan of its action slot 0 as the planner writes it for the record's AI kind, the
// monster moved where that planner finds its target; false for a kind that plans nothing.
bool Plan(const kt::MonsterTech& t) {
  constexpr int kDown = 0, kDownRight = 7;
  int kind = 0, target = 0, direction = kDown;
  switch (t.aiKind) {
    case 1: case 10: kind = t.aiKind == 1 ? 0 : 7; break;  // the user itself
    case 2: case 6: kind = 1; break;                       // a member beside it
    case 9: kind = 8; break;
    case 3: case 4: case 11: kind = t.aiKind == 11 ? 10 : t.aiKind - 1; break;  // a member in line
    case 5: kind = 4; break;                                                      // the party's cone
    case 8: kind = 7; target = 1; direction = kDownRight; break;                  // the monster beside it
    default: return false;
  }
  if (kind == 1 || kind == 8) kt::Monsters[0].y = kt::fuzz::kPlayLeaderY - 4;
  kt::MonsterPlanRecord& p = kt::MonsterPlan[0];
  p.marker = 0;
  p.done = 0;
  p.action = 8;
  p.direction = static_cast<uint32_t>(direction);
  p.executionKind = static_cast<uint32_t>(kind);
  p.target = target;
  p.actionSlot = 0;
  p.healTarget = -1;
  return true;
}

// The monster phase hands the action over: the plan taken, the pose played once from its start,
// the action's graphics loaded.
void HandOver() {
  kt::MonsterRecord& r = kt::Monsters[0];
  const kt::MonsterPlanRecord& p = kt::MonsterPlan[0];
  r.action = p.action;
  r.direction = static_cast<int32_t>(p.direction & 7);
  r.actionSlot = static_cast<int32_t>(p.actionSlot);
  kt::ResetCombat();
  kt::SPR_SetSpriteAnimeFlags(kt::kMonsterSpriteAnime, kt::kEndHold);
  kt::SPR_RestartSpriteAnime(kt::kMonsterSpriteAnime);
  r.provoked = 1;
  kt::LoadActionParts(0);
  kt::MonsterTurnIndex = 0;
  kt::SetSceneState(13);
}

void Play(int number, int user) {
  kt::fuzz::SetUpPlayFloor();
  const kt::MonsterTech* t = kt::GetMonsterTechRecord(number);
  kt::MonsterKindSlots[0].number = user;
  kt::MonsterData& kind = kt::KindMonsterData[0];
  kind.actions[0] = static_cast<uint16_t>(number);
  kind.attackAnimeBase[0] = 8;
  kind.projectileAnimeBase[0] = 16;
  for (int m = 0; m < kt::kMonsterCount; ++m) kt::ClearMonsterPlan(m);
  // A number past the records read is planned as a ranged one: its start reports and ends it.
  if (!Plan(t ? *t : kt::MonsterTech{.aiKind = 3})) return;
  HandOver();
  for (int tick = 0; tick < kt::fuzz::kPlayTickLimit; ++tick) {
    kt::RunMonsterActions();
    kt::fuzz::PlayTick();
    if (kt::GetSceneState() != 13) return;
  }
  std::fprintf(stderr, "monster technique %d of monster number %d: step %d, the user's action %d\n", number, user,
               kt::MonsterTechState.step, kt::Monsters[0].action);
  kt::fuzz::Freeze("monster technique", number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  kt::fuzz::StartPlay();
  StartActions();
  const std::vector<kt::fuzz::Part> parts = kt::fuzz::SplitParts(data, size, 4);
  kt::fuzz::WriteGameFile("DAT/MnstTech.dat", parts[1].data, parts[1].size);
  kt::MonsterTechCount = 0;
  kt::LoadMonsterTechs();
  if (parts[0].size > 0) {
    const int number = kFirstTechnique + parts[0].data[0] % (kLastTechnique - kFirstTechnique + 1);
    const int user = parts[0].size > 1 && parts[0].data[1] ? parts[0].data[1] : 1;
    std::vector<std::string> files;
    for (const std::string& name : TechniqueFiles(number, kt::GetMonsterTechRecord(number)))
      files.push_back("data_ud/" + name);
    char name[24];
    std::snprintf(name, sizeof name, "mnst%03d2.msa", user - 1);
    for (const std::string& f : files) kt::fuzz::WriteGameFile(f, parts[2].data, parts[2].size);
    files.push_back(std::string("data_ud/") + name);
    kt::fuzz::WriteGameFile(files.back(), parts[3].data, parts[3].size);
    Play(number, user);
    for (const std::string& f : files) std::remove((kt::fuzz::Folder() + "/" + f).c_str());
  }
  kt::fuzz::TearDownPlayFloor();
  kt::fuzz::EndRun();
  return 0;
}

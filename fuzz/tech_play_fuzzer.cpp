// Party techniques played to their end: "DAT\Tech.dat" and a technique's two animations from the
// input; each technique the input names (up to two) is started by the leader on the play floor
// with StartTech and ticks on, taken as the leader's action as the turn code takes it, until the
// technique is idle again. A target choice is made as a player makes it: the pointer on monster 0
// (or on the leader, for a member), a click every other tick, and a cancel when the choice is
// still open after kChoiceTicks. The leader's weapon passes the record's weapon check.
// Input: play_input.h's parts: the technique numbers, Tech.dat, the actor's animation
// ("tec%03d00.msa"), the target side's ("tec%03d90.msa").
#include <cstdint>
#include <cstdio>

#include "battle/monsters.h"
#include "engine/mouse.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/play_floor.h"
#include "fuzz/play_input.h"
#include "game/items.h"
#include "platform/input.h"
#include "techniques/party_tech.h"
#include "techniques/tech_target.h"

namespace {

namespace hl = platform::headless;

constexpr int kMaxTechniques = 2;
constexpr int kChoiceTicks = 300;
constexpr int kWeapon = 1;
constexpr uint32_t kWeaponType = 7;

bool Choosing() {
  const int s = kt::PartyTechState.state;
  return s == kt::kTechChooseArea || s == kt::kTechChooseAreaSpecial || s == kt::kTechChooseMember ||
         s == kt::kTechChooseMemberSpecial;
}

// The pointer at (x, y) with the buttons as given, polled as the tactical frame polls it.
void Pointer(int x, int y, bool left, bool right) {
  hl::Input().mouseX = x;
  hl::Input().mouseY = y;
  hl::Input().vk[platform::vk::LButton] = left ? 0x80 : 0;
  hl::Input().vk[platform::vk::RButton] = right ? 0x80 : 0;
  kt::PollMouse();
  kt::UpdateMouseState();
}

void Play(int technique) {
  kt::fuzz::SetUpPlayFloor();
  kt::ItemCount = kWeapon + 1;
  kt::ItemTable[kWeapon] = {};
  kt::ItemTable[kWeapon].type = kWeaponType;
  kt::CharacterTable[0].equipment[kt::kWeaponSlot] = kWeapon;
  if (technique < static_cast<int>(kt::TechCount)) kt::TechTable[technique].weaponKinds |= 1u << (kWeaponType - 7);
  if (!kt::StartTech(0, technique)) return;
  int choice = 0;
  for (int t = 0; t < kt::fuzz::kPlayTickLimit; ++t) {
    const bool choosing = Choosing();
    if (choosing) {
      int x = 0, y = 0;
      if (kt::PartyTechState.state >= kt::kTechChooseMember)
        kt::GetCharScreenPos(0, &x, &y);
      else
        kt::GetMonsterScreenPos(0, &x, &y);
      const bool cancel = ++choice > kChoiceTicks;
      Pointer(x, y, !cancel && t % 2 == 1, cancel);
      kt::PressedInput = {};
      if (!cancel && t % 2 == 1) kt::PressedInput.field[kt::InputButton(1)] = 1;
    }
    kt::fuzz::PlayTick();
    if (choosing) {
      kt::PressedInput = {};
      Pointer(hl::Input().mouseX, hl::Input().mouseY, false, false);
    }
    // The turn code takes the running technique as the leader's action and polls its end.
    kt::CharacterRecord& leader = kt::CharacterTable[0];
    if (kt::PartyTechState.state == kt::kTechRunning && leader.action == 0) leader.action = kt::kTechActionTaken;
    if (kt::PartyTechState.state == kt::kTechDone) kt::EndTech();
    if (kt::PartyTechState.state == kt::kTechIdle) return;
  }
  kt::fuzz::Freeze("technique", technique);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  kt::fuzz::StartPlay();
  const std::vector<kt::fuzz::Part> parts = kt::fuzz::SplitParts(data, size, 4);
  kt::fuzz::WriteGameFile("DAT/Tech.dat", parts[1].data, parts[1].size);
  kt::LoadCharacterTables();
  const size_t plays = parts[0].size < kMaxTechniques ? parts[0].size : kMaxTechniques;
  for (size_t i = 0; i < plays; ++i) {
    const int technique = parts[0].data[i] % kt::kMaxTechRecords;
    char actor[40], target[40];
    std::snprintf(actor, sizeof actor, "data_ud/tec%03d00.msa", technique);
    std::snprintf(target, sizeof target, "data_ud/tec%03d90.msa", technique);
    kt::fuzz::WriteGameFile(actor, parts[2].data, parts[2].size);
    kt::fuzz::WriteGameFile(target, parts[3].data, parts[3].size);
    Play(technique);
    kt::AbortTech();
    std::remove((kt::fuzz::Folder() + "/" + actor).c_str());
    std::remove((kt::fuzz::Folder() + "/" + target).c_str());
  }
  kt::fuzz::TearDownPlayFloor();
  kt::fuzz::EndRun();
  return 0;
}

/*
 * Runs event script opcodes through the script machine and checks what each does to the game's
 * globals and to the flow of the script. A large table pairs opcodes with operands, an expected
 * state and a flow letter; one test walks it with a reset, a start, a setup, a frame and a
 * comparison. Waits, battles, script loading, operand encoding, damaged operands and ids out of
 * range have tests of their own. Helpers flatten game records into integer lists so that unlike
 * results compare in one way. The tests share the EventScript context and the globals, which
 * ResetRequests puts back.
 */
#include "game/event_ops.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "engine/color_cycle.h"
#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "frontend/coins_race.h"
#include "frontend/house.h"
#include "frontend/slot_draw.h"
#include "frontend/slot_machine.h"
#include "game/actors.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/ev_game_commands.h"
#include "game/ev_map_commands.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/launcher.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/script_vm.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "game/transitions.h"
#include "game/triggers.h"
#include "game/visual.h"
#include "maps/actor_graphics.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/field_camera.h"
#include "maps/field_mode.h"
#include "maps/field_render.h"
#include "maps/map_file.h"
#include "maps/unit_movement.h"
#include "maps/weather.h"
#include "maps/world_map.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "tests/support/bmp_writer.h"
#include "platform/system.h"
#include "tests/support/map_writer.h"
#include "tests/support/script_asm.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace {

using kt::test::B;
using kt::test::Operand;
using kt::test::S;
using kt::test::ScriptAsm;
using kt::test::T1;
using kt::test::T1L;
using kt::test::T2;
using kt::test::T2L;
using kt::test::T4;
using kt::test::T4L;
using Ints = std::vector<int32_t>;

kt::ScriptContext& Ctx() { return kt::EventScript; }
// A script has locals 0 to 47; the bad-operand test expects 48 and above to be refused. Starting a
// block clears them, so a test writes its locals after Start and not before.
int32_t Local(int i) { return Ctx().local[i]; }

// The first n words of a request record.
template <class T>
Ints Words(const T& record, size_t n = sizeof(T) / 4) {
  // The copy is raw, so the list matches the record field by field only where the fields are 32
  // bits wide. A smaller n stops early: the camera cases take six words and read the path text
  // separately.
  Ints v(n);
  std::memcpy(v.data(), &record, n * 4);
  return v;
}

Ints Cat(Ints a, const Ints& b) {
  // a is a copy owned by this function, so the caller's list is not changed.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Characters 0, 1, 2 ... in the roster at these levels, nobody walking, the other records unbuilt.
void RosterOfLevels(std::initializer_list<int> levels) {
  // A roster entry is a used flag, a character and a field slot, where -1 means not walking.
  // Clearing the whole character table first leaves everyone outside the list at level 0, the
  // state of a record never built. Levels {10, 13, 15} fill roster slots 0 to 2, so the next to
  // join takes slot 3.
  kt::ClearParty();
  for (kt::CharacterRecord& r : kt::CharacterTable) r = {};
  int c = 0;
  for (int level : levels) {
    kt::Roster[c] = {1, static_cast<uint32_t>(c), -1};
    kt::CharacterTable[c].present = 1;
    kt::CharacterTable[c].fieldSlot = -1;
    kt::CharacterTable[c].stats.level = static_cast<uint8_t>(level);
    ++c;
  }
}

// Puts the globals the cases touch back to known values; a case that writes another global needs
// it added here, or the next case inherits the change. Where something is held, the release call
// comes before the record is wiped: CloseVisual before the visual records, and FreeSlotPictures
// only while the slot machine is active.
void ResetRequests() {
  kt::ClearEventTables();
  std::memset(kt::ChestOpenedFlags, 0, sizeof kt::ChestOpenedFlags);
  kt::CloseVisual();
  std::memset(kt::VisualLayer, 0, sizeof kt::VisualLayer);
  kt::VisualState = {};
  kt::FacilityActive = kt::SlotsActive = kt::MapBattleActive = 0;
  if (kt::SlotMachine.active) kt::FreeSlotPictures();
  kt::ClearParty();
  std::memset(kt::CharacterTable, 0, sizeof kt::CharacterTable);
  kt::Gold = 0;
  for (kt::ItemBagRecord& b : kt::ItemBag) b = {};
  kt::ItemCount = 0;
  kt::BgmState = {-1, -1, {0, 0, 0}};
  for (kt::VolumeFade& f : kt::SeChannelFades) f = {};
  kt::Race = {0, {-1, -1, -1, -1, -1}, {}, {}, 0, 0xFFFF, 0};
  kt::SetLifeBarsVisible(0);
  kt::SetFieldFrameRate(30);
  kt::SetFieldSubState(0);
  kt::TransitionRequest = {};
  kt::FieldState.FieldExitFlag = 0;
  kt::PartyDisp = 0;
  kt::CurrentEventMap = 0;
  // Releasing actors works from the registry and its slots, so this comes before both are cleared.
  kt::FreeEventActors(1);
  kt::FreeFeelMarks();
  kt::SPR_DeleteSpriteAnime(0);
  kt::ClearActorRegistry();
  std::memset(kt::EventSpriteSlotUsed, 0, sizeof kt::EventSpriteSlotUsed);
  std::memset(kt::NpcSlotUsed, 0, sizeof kt::NpcSlotUsed);
  for (kt::CharacterRecord& c : kt::CharacterTable) {
    c.x = c.y = c.z = c.direction = c.action = c.offsetX = c.offsetY = c.fieldUnit = 0;
    c.present = 0;
  }
  for (kt::MovementRecord& m : kt::Movement) m = {};
  for (kt::FeelMarkRecord& f : kt::FeelMark) f = {};
  kt::FreeEventMap();
  kt::FieldScroll = {};
  // Every colour value is 128, so the current and the target colour are equal and no fade is under
  // way. IsFading would otherwise hold a script that merely follows another case.
  kt::FieldFade = {128, 128, 128, 32, 128, 128, 128, 128, 128, 128, 1, 0};
  kt::TransparentChip = 1;
  kt::ClearColorCycles();
  kt::SetWorldMapPlace(0);
  // On by default, because a script with MapBattle skips the battle while this is 0; the battle
  // test switches it itself.
  kt::ScriptedBattlesOn = 1;
  kt::ClearScenarioVars();
  // The wait counters live outside the script context. One left half done by a held case would
  // change the length of the next case's wait.
  kt::ResetEventWaits();
  for (kt::FieldPartySlot& slot : kt::FieldParty) slot = {0, uint32_t(-1), uint32_t(-1)};
  kt::ResetChoices();
  kt::CloseFoundPopup();
  kt::PopupShown = 0;
  kt::MessageWindow = {};
  kt::ClearInputRecord(&kt::PressedInput);
  // Some setups turn this on to get through an opening in one step. Left on, it would carry over
  // into cases that expect the opening to take time.
  kt::SettingsBlock.EffectSkip = 0;
  kt::ResetCamera();
  kt::SetGameMode(0);
  kt::QuakeState = {};
  kt::ClearWeather();
}

// n: on in this frame; e: the frame ends, done when met; w: on in this frame once met;
// x: never leaves the instruction.
struct EvCase {
  // Looked up as an opcode and shown in the failure trace, so it has to be the exact name the
  // assembler knows. The same name may stand in several entries with different operands.
  const char* name;
  std::vector<Operand> operands;
  char flow;
  // Read once, after the first frame of the pass in which nothing is held. The held pass checks
  // only the flow, since hold may have changed the very fields read here.
  std::function<Ints()> got;
  Ints want;
  // Left null by entries with no text to compare; wantText is then ignored.
  std::function<std::string()> gotText = nullptr;
  std::string wantText = "";
  // Runs after the script has started and the locals have been filled, so it can replace a local
  // or set state the command is to find.
  std::function<void()> setup = nullptr;
  // Called with true before the held frames and with false to let the command go on. Entries
  // without it have no held pass.
  std::function<void(bool)> hold = nullptr;  // true: the command's condition is not met
};

std::string Text(const char* s) { return s; }

// The window as a script left it: open at step 7, frame style 9, text "x".
void WindowInUse() {
  // Step 7 and style 9 are values no opening in the table leaves behind, so a command that keeps
  // the window cannot be mistaken for one that opens it anew.
  kt::MessageWindow.openStep = 7;
  kt::MessageWindow.frameStyle = 9;
  kt::AppendMessageText("x");
}

// Visible, open step, frame style, the text's first byte.
Ints WindowLeftAlone() {
  // The OpenMessage entry with 254 and the OpenMessageShort entry with 253 expect 1, 7, 9, 'x':
  // the window is shown, and nothing else about it changes.
  const kt::MessageWindowRecord& w = kt::MessageWindow;
  return {int(w.visible), w.openStep, int(w.frameStyle), w.text[0]};
}

// Visible, frame style, open style and step, zoom point, face scale, face, variant, columns.
Ints WindowOpening() {
  // A window opened with a face has 16 text columns, one without has 25; a face variant of 256
  // goes with having no face. OpenNarration starts at step 10, already open, where the spoken
  // forms start at step 0.
  const kt::MessageWindowRecord& w = kt::MessageWindow;
  return {int(w.visible), int(w.frameStyle), w.openStyle, w.openStep, w.zoomX, w.zoomY, w.faceScale, w.face,
          w.faceVariant, w.columns};
}

// The leader, character 0 at half-cell (40, 30) under the scroll (30, 20), is actor 125 named
// "카렌" in colour 4 with face 0.
void LeaderSpeaks() {
  // A half-cell is 8 pixels, so the leader stands (40 - 30) * 8 = 80 pixels right and (30 - 20) *
  // 8 = 80 down on the screen. OpenMessageMember zooms from exactly that point, while OpenMessage,
  // which shows a face here, expects an x of 112.
  kt::FieldParty[0] = {1, 0, 0};
  kt::CharacterTable[0].x = 40;
  kt::CharacterTable[0].y = 30;
  kt::FieldScroll.x = 30;
  kt::FieldScroll.y = 20;
  kt::RegisterPartyActor(125, 0, 0, "카렌", 4);
}

// Characters 0-2 walk in the field, away from the view's centre.
void WalkingParty() {
  // Cells 100 to 102 lie far from where the placing commands should put the party, and they differ
  // per member, so a follower that was left behind shows up in PartyCells.
  kt::SetGameMode(4);
  for (int slot = 0; slot < 3; ++slot) {
    kt::FieldParty[slot] = {1, uint32_t(slot), uint32_t(slot)};
    kt::CharacterTable[slot].x = kt::CharacterTable[slot].y = static_cast<int16_t>(100 + slot);
  }
}

// The leader's half-cell, offsets and height, then each follower's half-cell and height.
Ints PartyCells() {
  const auto& c = kt::CharacterTable;
  // With the scroll at (10, 20), offsets 3 and 5 and height 16, LineUpParty expects 10 + 36 = 46
  // and 20 + 30 + 16 / 8 = 52. The height is added back to y in half-cells, and the followers land
  // on the leader's cell.
  return {c[0].x, c[0].y, c[0].offsetX, c[0].offsetY, c[0].z, c[1].x, c[1].y, c[1].z, c[2].x, c[2].y, c[2].z};
}

// n boxes in place with the selection on box k.
void OpenChoices(int n, int k) {
  // With EffectSkip on, one opening step brings the boxes straight into place; it is switched off
  // again so that the choice itself runs under the normal setting. The selection is written last,
  // once the boxes are open.
  kt::SettingsBlock.KeyMode = 1;
  for (int i = 0; i < n; ++i) kt::AddChoice("c");
  kt::SettingsBlock.EffectSkip = 1;
  kt::StepChoiceOpen();
  kt::SettingsBlock.EffectSkip = 0;
  kt::ChoiceBoxes.selection = k;
}

// The popup's active flag, kind, box, zoom point, open mode, and whether EvShowPopup still waits.
Ints QuakeWords() {
  // In the order of QuakeEx's operands. Quake takes only the first three and is expected to leave
  // the amplitude at 100.
  const kt::QuakeRecord& q = kt::QuakeState;
  return {q.mode, q.wave, q.speed, q.amplitude};
}

Ints PopupWords() {
  // EvShowPopup takes the box as given. EvShowPopupSized works out the size from the text and
  // centres it on the point: for a 76 x 64 box at (320, 240), x is 320 - 76 / 2 = 282 and y is 240
  // - 64 / 2 = 208.
  const kt::FoundPopupRecord& p = kt::FoundPopup;
  return {int(p.active), p.kind, p.x, p.y, p.w, p.h, p.zoomX, p.zoomY, p.openMode, int(kt::PopupShown)};
}

// Held: the popup opens step by step; released: it is fully open.
void HoldPopup(bool on) {
  // The popup setups switch EffectSkip on so that the popup opens within one frame; holding it
  // means taking that back. Step 10 is the end of the opening, so writing it lets the next frame
  // finish the command.
  kt::SettingsBlock.EffectSkip = 0;
  if (!on) kt::FoundPopup.step = 10;
}

Ints FadeTarget() {
  // 128 in each channel is the unfaded picture, so FadeIn(8) expects 128, 128, 128, 8 and
  // FadeOut(10) expects 0, 0, 0, 10. The command only sets the target; nothing here steps the fade
  // itself.
  const auto& f = kt::FieldFade;
  return {f.targetR, f.targetG, f.targetB, f.frames};
}

// The home village's map, 4 x 1 cells, alone in "mapdata.pac"; the house has no rooms.
void HomeVillageFixture() {
  // The entry number 073 has to agree with the 73 the case expects in CurrentEventMap, and the
  // width of 4 shows that the map was really loaded. The pack is written through GameFolder
  // because a free function cannot reach the fixture's folder member.
  kt::test::PackWriter pack;
  pack.AddEntry("evt_073.map", kt::test::MakeMapFile(kt::test::MapLayers::Blank(4, 1)));
  const std::vector<uint8_t> bytes = pack.Build();
  std::ofstream(platform::GameFolder() + "/mapdata.pac", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  kt::HouseRooms = {};
  for (kt::HouseRoom& r : kt::HouseRooms.rooms) r = {-1, 1};
}

// A 4 x 1 field map in "mapdata.pac" and a 2 x 1 piece of chips 7 and 9, pasted at (3, local 2 = 0):
// its second column lies outside the map.
void PasteFixture() {
  // Pasting at column 3 puts chip 7 into the last cell; chip 9 would go to column 4 of a map that
  // ends at 3 and is dropped, so the chips read 0, 0, 0, 7. The attribute case uses the same map
  // and expects its rectangle to cover cells 0 to 2 and leave cell 3 at 0.
  kt::test::MapLayers field = kt::test::MapLayers::Blank(4, 1), piece = kt::test::MapLayers::Blank(2, 1);
  piece.chips = {7, 9};
  kt::test::PackWriter pack;
  pack.AddEntry("Evt_010.map", kt::test::MakeMapFile(field)).AddEntry("piece01", kt::test::MakeMapFile(piece));
  const std::vector<uint8_t> bytes = pack.Build();
  std::ofstream(platform::GameFolder() + "/mapdata.pac", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The field map must be loaded before the command runs, as pasting changes the map in memory. A
  // failed ASSERT leaves only this helper.
  ASSERT_EQ(kt::LoadEventMap("Evt_010.map"), 1);
  // Replaces the 1002 the table test has put into local 2, so the y operand read from that local
  // is row 0.
  Ctx().local[2] = 0;
}

// The 16-bit fields of a trigger-table record.
template <class T>
Ints Shorts(const T& record, size_t n = sizeof(T) / 2) {
  // Going through int16_t keeps negative fields negative in the list, such as the -1 that stands
  // in a money chest's item field. The chest cases pass n = 10 to stop before the gold, which they
  // read by name.
  std::vector<int16_t> v(n);
  std::memcpy(v.data(), &record, n * 2);
  return Ints(v.begin(), v.end());
}

// Actor id as an NPC of unit slot n (character 8 + n), present at half-cell (x, y).
void NpcActor(int id, int n, int x = 0, int y = 0) {
  // Four records have to agree: the registry entry holds slot n, NpcSlotUsed marks it as taken,
  // EventUnit names the character, and the character is 8 + n. NpcActor(5, 2) thus makes actor 5
  // character 10.
  kt::ActorRegistry[id] = {1, "npc", 3, 256, uint32_t(n), kt::kActorNpc};
  kt::NpcSlotUsed[n] = 1;
  kt::EventUnit[n] = {uint32_t(8 + n), 0, 0, 1, 0};
  kt::CharacterRecord& c = kt::CharacterTable[8 + n];
  c.present = 1;
  c.x = static_cast<int16_t>(x);
  c.y = static_cast<int16_t>(y);
}

// "grpdata.pac" with a 16 x 8 picture "visu12b.bmp" and a 24 x 4 overlay "visuh03.bmp".
void VisualPack() {
  // The file names are built from a two-digit number, so the cases ask for picture 12 with the
  // letter b and for overlay 3. The two pictures differ in size, which tells in Size which one was
  // loaded.
  std::vector<kt::test::Rgb> palette(256, kt::test::Rgb{10, 20, 30});
  kt::test::PackWriter pack;
  pack.AddEntry("visu12b.bmp", kt::test::MakeBmp8(16, 8, std::vector<uint8_t>(16 * 8, 1), palette))
      .AddEntry("visuh03.bmp", kt::test::MakeBmp8(24, 4, std::vector<uint8_t>(24 * 4, 1), palette));
  const std::vector<uint8_t> bytes = pack.Build();
  std::ofstream(platform::GameFolder() + "/grpdata.pac", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Used, visible, priority, kind, slot, blend, r, g, b, no-tint, alpha, key, then the geometry.
Ints LayerWords(int layer) {
  // The kind reads 0 for a picture, 1 for an overlay and 2 for a plain colour. The first two take
  // their width and height from the loaded image, 16 x 8 or 576 x 448 in the cases; a colour layer
  // leaves all eight geometry values at 0.
  const kt::VisualLayerRecord& l = kt::VisualLayer[layer];
  return {l.used, l.visible, l.priority, l.kind, l.slot, l.blend, l.r, l.g, l.b, l.noTint, l.alpha, int32_t(l.key),
          l.x, l.y, l.w, l.h, l.sx, l.sy, l.sw, l.sh};
}

// The third value tells whether pixels are held, so a freed slot reads 0, 0, 0.
Ints Size(const kt::ImageRecord& image) { return {image.width, image.height, image.pixels != nullptr}; }

// Actor 5 is NPC unit 0 (character 8) of NPC animation slot 0 at pixel (100, 200), facing down;
// actor 7 is event sprite 0 of event animation 2 at (40, 48).
void ActorsOnTheMap() {
  // Needs the empty tables ResetRequests leaves: a registration takes the first free slot, so the
  // NPC becomes unit 0 and the flag event sprite 0. The sprite animation ids in the cases follow
  // from that: 107 for this NPC, 171 for this event sprite, and 521 plus the mark's number for a
  // feel mark.
  kt::RegisterNpc(5, 0, 21, "npc", 3);
  kt::SetUnitPixelPos(8, 100, 200, 0, 0);
  kt::RegisterEventSprite(7, 2);
  kt::SetEventSpritePos(0, 40, 48, 0, 0);
}

// The NPC's pixel position, height, direction, action and present flag.
Ints NpcUnit() {
  // Cells are turned back into pixels at 8 to a half-cell. SetUnitPos with x from local 5 expects
  // 1005 * 8 = 8040 and y 20 * 8 = 160. MoveUnitPos works in pixels, 100 + 5 = 105 and 200 - 6 =
  // 194, and keeps the height and the direction.
  const kt::CharacterRecord& c = kt::CharacterTable[8];
  return {c.x * 8 + c.offsetX, c.y * 8 + c.offsetY, c.z, c.direction, c.action, int(c.present)};
}

// The NPC's movement: target, mode, parameter, speed.
Ints NpcMove() {
  // SetUnitMove and SetUnitJump take half-cells, so a target of (2, 3, 1) is stored as 16, 24, 8,
  // while the pixel forms store 2, 3, 1 as they are. A speed operand of 6 is expected back as 8; 2
  // and 4 stay.
  const kt::MovementRecord& m = kt::Movement[8];
  return {m.targetX, m.targetY, m.targetZ, m.mode, m.param, m.speed};
}

// The event sprite's position and pattern, visible flag and priority offset.
Ints FlagSprite() {
  // SetUnitPosPixel expects its operands here unchanged, the negative x of -3 included, with the
  // direction operand taken as the sprite's pattern.
  const kt::EventSpriteRecord& e = kt::EventSprite[0];
  return {e.x, e.y, e.z, int32_t(e.pattern), int32_t(e.visible), e.priority};
}

// A sprite animation's used flag, data slot, animation and flags.
Ints SpriteAnime(int id) {
  // The other fields outlive the used flag: after FreeFeelMarks the mark's animation reads 0 for
  // used but still shows data slot 215.
  const kt::SprAnime& a = kt::SprAnimes[id];
  return {a.used, a.dataSlot, a.animeNo, a.flags};
}

// Each entry is run with locals 0 to 46 holding 1000 plus their index, so an operand taken from
// local 3 is 1003 and SetScenarioVar writes variable 1003 & 255 = 235. A bare byte operand may
// name the local that receives a result, as 20 does for GetScenarioVar. An opcode with neither an
// entry here nor a test of its own fails the range check at the end of the table test.
std::vector<EvCase> Cases() {
  // R and W are bound to globals, so the lambdas that capture them by reference still reach those
  // globals after this function has returned.
  auto& R = kt::TransitionRequest;
  auto& W = kt::MessageWindow;
  // Some entries go past a limit on purpose. Gold 300 less 500 and tension 30 less 50 both stop at
  // 0. A fade of 300 steps is cut to 255 on an effect channel but kept whole for the music.
  // SetAnimePri counts from 128, so 129 is stored as 1. RaceResult gives the stake back: 100 + 50
  // = 150 coins.
  return {
      {"SetScenarioVar", {T1L(3), T4(-123456)}, 'n', [] { return Ints{int32_t(kt::ScenarioVars[1003 & 255])}; },
       {-123456}},
      {"GetScenarioVar", {T1(9), B(20)}, 'n', [] { return Ints{Local(20)}; }, {77}, nullptr, "",
       [] { kt::ScenarioVars[9] = 77; }},
      {"ChangeEventMap", {T1(12)}, 'n', [] { return Ints{kt::CurrentEventMap}; }, {12}},
      {"EvSetupHomeVillage", {}, 'n', [] { return Ints{kt::CurrentEventMap, kt::MapSize.width}; }, {73, 4},
       nullptr, "", [] { HomeVillageFixture(); }},
      {"EvPasteMapPiece", {S("piece01"), T4(3), T4L(2)}, 'n',
       [] { return Ints{kt::EventMap.chips[0], kt::EventMap.chips[1], kt::EventMap.chips[2], kt::EventMap.chips[3]}; },
       {0, 0, 0, 7}, nullptr, "", [] { PasteFixture(); }},
      {"SetMapAttrRect", {T4(0), T4(0), T4(5), T4(1), T1(255)}, 'n',
       [] { return Ints(kt::EventMap.attributes, kt::EventMap.attributes + 4); }, {255, 255, 255, 0}, nullptr, "",
       [] { PasteFixture(); }},
      {"SetMapColorCycle", {T1(1), T1(2), T1(3), T1(4), T1(2)}, 'n',
       [] {
         const auto& c = kt::ColorCycle[1];
         return Ints{int32_t(c.first), int32_t(c.count), int32_t(c.delay), int32_t(c.mode)};
       },
       {2, 3, 4, 2}},
      {"LoadBgPicture", {T1(3), T1(4), T1(5)}, 'n',
       [] { return Ints{kt::BgMode, kt::BgScrollFactor, kt::TransparentChip}; }, {1, 4, 5}},
      {"SetBgParam", {T1(6)}, 'n', [] { return Ints{kt::BgMode, kt::IrisDivisor}; }, {2, 6}},
      {"SetMapCenter", {T1(125)}, 'n', [] { return Words(kt::FieldScroll); }, {4, 0, 0, 0, 16}, nullptr, "",
       [] {
         // SetScrollPixel follows the same centring in pixels: 403 - 288 = 115, which is 14
         // half-cells and 3 pixels, and 300 - 240 - 20 = 40, which is 5 half-cells. The camera
         // moves aim at such a scroll, and their sixth word is the two distances added: 112 + 40 =
         // 152.
         LeaderSpeaks();
         // SetMapCenter copies this height into the scroll but leaves y at 30 - 30 = 0. SetScroll,
         // given height 2, also takes it off y: 30 - 30 - 2 = -2, with the height stored as 2 * 8
         // = 16.
         kt::CharacterTable[0].z = 16;
       }},
      {"SetScroll", {T4(40), T4(30), T4(2)}, 'n', [] { return Words(kt::FieldScroll); }, {4, -2, 0, 0, 16}},
      {"SetScrollPixel", {T4(403), T4(300), T4(20)}, 'n', [] { return Words(kt::FieldScroll); }, {14, 5, 3, 0, 20}},
      {"MoveCamera", {T4(40), T4(30), T4(2), T1(4)}, 'n', [] { return Words(kt::FieldCamera, 6); },
       {32, -16, 16, 2, 4, 48}},
      {"MoveCameraPixel", {T4(400), T4(300), T4(20), T1(3)}, 'n', [] { return Words(kt::FieldCamera, 6); },
       {112, 40, 20, 2, 3, 152}},
      {"MoveCameraPath", {T1(5), S("8U2R")}, 'n', [] { return Words(kt::FieldCamera, 6); }, {0, 0, 0, 4, 5, 0},
       [] { return Text(kt::FieldCamera.path); }, "8U2R"},
      {"WaitCameraMove", {}, 'w', [] { return Ints{}; }, {}, nullptr, "", nullptr,
       [](bool on) { kt::FieldCamera.mode = on ? kt::kCameraToPoint : kt::kCameraIdle; }},
      {"LoadPartyActorGraphics", {T1(1)}, 'n', [] { return SpriteAnime(0); }, {1, 0, 3, 3}, nullptr, "",
       [] {
         kt::FieldParty[0] = {1, 0, 0};
         kt::CharacterTable[0].present = 1;
         // Expected back as the animation number, which shows that the loaded graphics face the
         // way the character does.
         kt::CharacterTable[0].direction = 3;
       }},
      {"LoadActorGraphics", {T1(16), T1(1), T1(53), B('a')}, 'n',
       [] { return Words(kt::EventGraphicsPool[32]); }, {1, 0, 0}},
      {"LoadNpcGraphics", {T1(17), T1(23), B('0')}, 'n', [] { return Words(kt::EventGraphicsPool[35]); },
       {1, 0, 0}},
      {"LoadEventMonsterGraphics", {T4(-1), T4(0), T4(4), T4L(2), T4(99)}, 'n', [] { return Ints{}; }, {}},
      {"FreeActorGraphics", {T1(3), T1(2)}, 'n', [] { return Words(kt::EventGraphicsPool[7]); }, {0, 0, 0},
       nullptr, "", [] { kt::LoadActorGraphics(3, 2, 1, '0'); }},
      {"LoadFeelMarks", {}, 'n', [] { return Ints{kt::Animes[215].animeCount}; }, {0}},
      {"FreeFeelMarks", {}, 'n', [] { return SpriteAnime(521 + 2); }, {0, 215, 0, 1}, nullptr, "",
       [] {
         // The sprites must be registered before the mark, because the mark hangs on actor 5 and
         // records its character, 8.
         ActorsOnTheMap();
         kt::SetFeel(2, 5, 0, 0, 0, 1);
       }},
      {"SetFeel", {T1(2), T1(5), T2(-4), T2(6), T1(7), T1(1)}, 'n',
       [] { return Cat(Words(kt::FeelMark[2]), SpriteAnime(521 + 2)); }, {8, -4, 14, 7, 1, 215, 7, 1}, nullptr,
       "", ActorsOnTheMap},
      {"EndFeel", {T1(2)}, 'n', [] { return Cat(Words(kt::FeelMark[2]), SpriteAnime(521 + 2)); },
       {8, 0, 0, 18, 1, 215, 18, 1}, nullptr, "",
       [] {
         ActorsOnTheMap();
         // Animation 7 is expected to become 18 in both the mark's record and its sprite
         // animation. Both stay in use: ending a mark does not free it.
         kt::SetFeel(2, 5, 0, 0, 7, 1);
       }},
      {"RegisterPartyActor", {T1(126), T1(1), T1(3), S("name"), T1(12)}, 'n',
       [] {
         // The kind reads 0 for a party member here, 1 for an NPC and 3 for an event sprite in the
         // cases that follow.
         const auto& a = kt::ActorRegistry[126];
         return Ints{int32_t(a.used), int32_t(a.kind), int32_t(a.slot), int32_t(a.face), int32_t(a.nameColour)};
       },
       {1, 0, 1, 3, 12}, [] { return Text(kt::ActorRegistry[126].name); }, "name"},
      {"RegisterNpc", {T1(5), T1(2), T1(21), S("npc"), T1L(4)}, 'n',
       [] {
         const auto& a = kt::ActorRegistry[5];
         // The colour comes from local 4 and reads back as 1004, so a byte-sized operand taken
         // from a local is not cut to a byte. The last three values show that registering also
         // makes the unit active and gives character 8 its animation slot and footprint.
         return Ints{int32_t(a.used), int32_t(a.kind), int32_t(a.slot), int32_t(a.face), int32_t(a.nameColour),
                     int32_t(kt::EventUnit[0].active), kt::CharacterTable[8].animeSlot, kt::CharacterTable[8].footWidth};
       },
       {1, 1, 0, 21, 1004, 1, 90, 6}, [] { return Text(kt::ActorRegistry[5].name); }, "npc"},
      {"RegisterNpcNoName", {T1(6), T1(1), T1(9)}, 'n',
       [] {
         const auto& a = kt::ActorRegistry[6];
         // The three registry values are followed by the five words of the unit, which begin with
         // character 8. Without a name the actor has no face either, which is stored as 256.
         return Cat({int32_t(a.used), int32_t(a.kind), int32_t(a.face)}, Words(kt::EventUnit[0]));
       },
       {1, 1, 256, 8, 2, 9, 1, 0}},
      {"UnregisterActor", {T1(5)}, 'n',
       [] { return Ints{int32_t(kt::ActorRegistry[5].used), kt::EventSpriteSlotUsed[2]}; }, {0, 0}, nullptr, "",
       [] {
         // Slot 2 here has to match the table entry set next, since the release finds that entry
         // through the record.
         kt::ActorRegistry[5] = {1, "flag", 0, 256, 2, kt::kActorEventSprite};
         kt::EventSpriteSlotUsed[2] = 1;
       }},
      {"RegisterEventSprite", {T1(7), T1(2)}, 'n',
       [] { return Ints{int32_t(kt::ActorRegistry[7].kind), kt::EventSpriteSlotUsed[0], SpriteAnime(171)[1]}; },
       {3, 1, 184}},
      {"UnregisterEventSprite", {T1(7)}, 'n',
       [] { return Ints{int32_t(kt::ActorRegistry[7].used), kt::EventSpriteSlotUsed[0], SpriteAnime(171)[0]}; },
       {0, 0, 0}, nullptr, "", ActorsOnTheMap},
      {"SetUnitEx", {T1(5), T1(3)}, 'n', [] { return Cat(NpcUnit(), SpriteAnime(107)); },
       {100, 200, 0, 3, 6, 1, 1, 87, 1, 3}, nullptr, "", ActorsOnTheMap},
      {"ResetUnitEx", {T1(5), T1(4)}, 'n', [] { return Cat(NpcUnit(), SpriteAnime(107)); },
       {100, 200, 0, 4, 0, 1, 1, 86, 1, 3}, nullptr, "",
       [] {
         ActorsOnTheMap();
         // Leaves the unit in action 6 on data slot 87, so the reset can be seen to go back to
         // action 0 and slot 86 without moving it.
         kt::SetUnitEx(5, 3);
       }},
      {"SetAnimeNo", {T1(5), T1(6)}, 'n', [] { return Ints{NpcUnit()[3]}; }, {6}, nullptr, "", ActorsOnTheMap},
      {"SetAnimeMode", {T1(7), T1(2)}, 'n', [] { return Ints{SpriteAnime(171)[3]}; }, {2}, nullptr, "",
       ActorsOnTheMap},
      {"SetAnimePri", {T1(5), T1(129)}, 'n', [] { return Ints{kt::EventUnit[0].priority}; }, {1}, nullptr, "",
       ActorsOnTheMap},
      {"WaitAnime", {T1(7)}, 'e', [] { return Ints{}; }, {}, nullptr, "", ActorsOnTheMap,
       [](bool on) { kt::SPR_SetSpriteAnimeFlags(171, on ? kt::kEndHold : kt::kEndHold | kt::kAnimeFinished); }},
      {"SetAnimeDisp", {T1(5), T1(0)}, 'n', [] { return Ints{NpcUnit()[5], kt::IsMonsterShadowOn(0)}; }, {0, 0},
       nullptr, "", ActorsOnTheMap},
      {"SetPartyDisp", {T1(0)}, 'n',
       [] { return Ints{int32_t(kt::PartyDisp), kt::CharacterTable[0].present, kt::IsMemberShadowOn(0)}; },
       {0, 0, 0}, nullptr, "",
       [] {
         // Makes character 0 the walking leader. The present and PartyDisp flags are then switched
         // on, so that the zeros the case expects can only come from the command.
         LeaderSpeaks();
         kt::CharacterTable[0].present = 1;
         kt::PartyDisp = 1;
       }},
      {"SetAnimeShadow", {T1(5), T1(0)}, 'n', [] { return Ints{kt::IsMonsterShadowOn(0)}; }, {0}, nullptr, "",
       ActorsOnTheMap},
      {"GetUnitPos", {T1(5), B(10), B(11), B(12), B(13)}, 'n',
       [] { return Ints{Local(10), Local(11), Local(12), Local(13)}; }, {12, 25, 2, 6}, nullptr, "",
       [] {
         ActorsOnTheMap();
         // The command answers in whole half-cells and drops the remainder: 100 / 8 gives 12, 207
         // / 8 gives 25 and 17 / 8 gives 2.
         kt::SetUnitPixelPos(8, 100, 207, 17, 6);
       }},
      {"SetUnitPos", {T1(5), T4L(5), T4(20), T4(0), T1(2)}, 'n', NpcUnit, {8040, 160, 0, 2, 0, 1}, nullptr, "",
       ActorsOnTheMap},
      {"SetUnitPosPixel", {T1(7), T4(-3), T4(7), T4(9), T1(4)}, 'n', FlagSprite, {-3, 7, 9, 4, 1, 0}, nullptr, "",
       ActorsOnTheMap},
      {"MoveUnitPos", {T1(5), T4(5), T4(-6)}, 'n', NpcUnit, {105, 194, 8, 3, 0, 1}, nullptr, "",
       [] {
         ActorsOnTheMap();
         kt::SetUnitPixelPos(8, 100, 200, 8, 3);
       }},
      {"SetNpcNoTurn", {T1(4), T1(1)}, 'n', [] { return Ints{kt::TalkBinding[3].noTurn}; }, {1}, nullptr, "",
       [] { NpcActor(4, 3); }},
      {"SetUnitMotion", {T1(5), T1(4)}, 'n', [] { return Ints{NpcUnit()[4]}; }, {4}, nullptr, "", ActorsOnTheMap},
      {"SetUnitDir", {T1(5), T1(7)}, 'n', [] { return Ints{kt::Movement[8].mode, kt::Movement[8].turnTarget}; },
       {9, 7}, nullptr, "", ActorsOnTheMap},
      {"SetUnitDel", {T1(5), T1(30)}, 'n',
       [] { return Ints{kt::Movement[8].mode, kt::Movement[8].speed, kt::Movement[8].work[2], NpcUnit()[5]}; },
       {10, 30, 0, 1}, nullptr, "", ActorsOnTheMap},
      {"SetUnitMove", {T1(5), T4(2), T4(3), T4(1), T1(2), T1(4)}, 'n', NpcMove, {16, 24, 8, 2, 0, 4}, nullptr, "",
       ActorsOnTheMap},
      {"SetUnitMovePixel", {T1(5), T4(2), T4(3), T4(1), T1(3), T1(6)}, 'n', NpcMove, {2, 3, 1, 3, 0, 8}, nullptr,
       "", ActorsOnTheMap},
      {"SetUnitMovePath", {T1(5), T1(4), T1(2), S("2u3l")}, 'n', NpcMove, {0, 0, 0, 4, 0, 2},
       [] { return Text(kt::Movement[8].path); }, "2U3L", ActorsOnTheMap},
      {"SetUnitJump", {T1(5), T4(2), T4(3), T4(1), T1(24), T1(16)}, 'n', NpcMove, {16, 24, 8, 8, 24, 16}, nullptr,
       "", ActorsOnTheMap},
      {"SetUnitJumpPixel", {T1(5), T4(2), T4(3), T4(1), T1(24), T1(16)}, 'n', NpcMove, {2, 3, 1, 8, 24, 16},
       nullptr, "", ActorsOnTheMap},
      {"SetUnitRandom", {T1(5), T1L(40), T1(30), T4(-1), T4(2), T4(40), T4(-1), T1(4)}, 'n',
       [] {
         const kt::MovementRecord& m = kt::Movement[8];
         // The left edge was given as -1 and is expected back as 0, while the top and right edges
         // keep their values.
         return Ints{m.mode, m.walkSteps, m.waitFrames, m.boxLeft, m.boxTop, m.boxRight, m.speed};
       },
       {1, 4464, 30, 0, 2, 40, 4}, nullptr, "",
       [] {
         ActorsOnTheMap();
         // The step count is stored in 16 bits, so 70000 is expected back as 70000 - 65536 = 4464.
         Ctx().local[40] = 70000;
       }},
      {"WaitUnitMove", {T1(5)}, 'w', [] { return Ints{}; }, {}, nullptr, "", ActorsOnTheMap,
       [](bool on) { kt::Movement[8].mode = on ? kt::kMoveWalk : kt::kMovePathLoopIdle; }},
      {"LineUpParty", {}, 'n', PartyCells, {46, 52, 3, 5, 16, 46, 52, 16, 46, 52, 16}, nullptr, "",
       [] {
         // PlacePartyLeader below starts from the same party. It drops odd half-cells, so (41, 31)
         // becomes (40, 30), and then sets the scroll from that: 40 - 36 = 4 and 30 - 30 - 2 = -2
         // for height 2.
         WalkingParty();
         kt::FieldScroll = {10, 20, 3, 5, 16};
       }},
      {"PlacePartyLeader", {T4(41), T4(31), T4(2), T1(6)}, 'n',
       [] { return Cat(Words(kt::FieldScroll), PartyCells()); },
       {4, -2, 0, 0, 16, 40, 30, 0, 0, 16, 40, 30, 16, 40, 30, 16}, nullptr, "", WalkingParty},
      {"OpenMessage", {T1(5), T1(254), T1(2), T1(1)}, 'n', WindowLeftAlone, {1, 7, 9, 'x'}, nullptr, "",
       WindowInUse},
      {"OpenMessage", {T1(125), T1(3), T1(0), T1(1)}, 'n', WindowOpening, {1, 1, 0, 0, 112, 80, 10, 0, 3, 16},
       [&] { return Text(W.text); }, "<w0<c4카렌\n>>", LeaderSpeaks},
      {"OpenMessageShort", {T1(5), T1(253)}, 'n', WindowLeftAlone, {1, 7, 9, 'x'}, nullptr, "", WindowInUse},
      {"OpenNarration", {T1(2)}, 'n', WindowOpening, {1, 2, 3, 10, 0, 0, 10, 256, 256, 25},
       [&] { return Text(W.text); }, "", WindowInUse},
      {"OpenMessageMember", {T1(255), T1(254), T1(1), S("who"), T1(4)}, 'n', WindowOpening,
       {1, 1, 1, 0, 80, 80, 10, 0, 256, 25}, [&] { return Text(W.text); }, "<w0<c4who\n>>", LeaderSpeaks},
      {"CloseMessage", {}, 'n', WindowLeftAlone, {0, 7, 9, 'x'}, nullptr, "", WindowInUse},
      {"SetMessageFrame", {T1(3)}, 'n', [&] { return Ints{int(W.frameSource), W.frameNumber}; }, {0, 3}},
      {"MoveMessageWindow", {T4(-10), T4(300)}, 'n', [&] { return Ints{W.x, W.y}; }, {-10, 300}},
      {"ShakeMessageWindow", {T1(1)}, 'w', [&] { return Ints{W.x, W.shakeStep}; }, {46, 0}, nullptr, "",
       [&] { W.shakeStep = 11; }, [&](bool on) { W.shakeStep = on ? 0 : 11; }},
      {"WaitFaceScale", {T1(10)}, 'e', [&] { return Ints{W.faceScale}; }, {10}, nullptr, "",
       [&] { W.faceScale = 10, W.openStep = 10; }, [&](bool on) { W.faceScale = on ? 5 : 10; }},
      {"SetFace", {T2(0xFFFF), T1(254)}, 'n', [&] { return Ints{W.face, W.faceVariant, W.columns}; }, {-1, 256, 25}},
      {"ChangeFace", {T1(5), T1(254)}, 'n', [&] { return Ints{W.face, W.faceVariant, W.columns}; }, {0, 256, 25},
       nullptr, "", [&] { W.face = 9; }},
      {"SetName", {T1(5), S("nm"), T1(255)}, 'n', [] { return Ints{int(kt::ActorRegistry[5].nameColour)}; }, {6},
       [] { return Text(kt::ActorRegistry[5].name); }, "nm", [] { kt::ActorRegistry[5].nameColour = 6; }},
      {"ChangeFaceText", {T1(5), T1(2), S("hello")}, 'n', [&] { return Ints{W.face, W.faceVariant}; }, {0, 2},
       [&] { return Text(W.text); }, "<w0<c2주민\n>>hello",
       [] { kt::CopyActorName(kt::ActorRegistry[5].name, "주민"), kt::ActorRegistry[5].nameColour = 2; }},
      {"SetNarrationText", {S("tale")}, 'n', [&] { return Ints{W.face, W.faceVariant}; }, {256, 256},
       [&] { return Text(W.text); }, "tale", [] { kt::AppendMessageText("old"); }},
      {"AddText", {S("more")}, 'n', [&] { return Ints{int(W.typing), W.keyWait}; }, {1, 1},
       [&] { return Text(W.text); }, "somemore", [] { kt::AppendMessageText("some"); }},
      {"ClearName", {}, 'n', [&] { return Ints{int(W.typing), W.readPos}; }, {1, 0}, [&] { return Text(W.text); },
       "", [] { kt::AppendMessageText("some"), kt::MessageWindow.readPos = 2; }},
      {"WaitText", {}, 'e', [] { return Ints{kt::IsSeChannelPlaying(0)}; }, {0}, nullptr, "",
       [] { kt::PressedInput.field[kt::InputButton(1)] = 1, kt::PlaySeChannel(0, "se", 1); },
       [&](bool on) { W.visible = 1, W.typing = on ? 1 : 0; }},
      {"WaitFrame", {T1(0)}, 'w', [] { return Ints{kt::WaitFrameCounter}; }, {0}},
      {"EvAddChoice", {S("yes")}, 'n', [] { return Ints{kt::ChoiceBoxes.count, kt::IsChoiceActive()}; }, {1, 0}},
      {"WaitChoice", {B(21)}, 'e', [] { return Ints{Local(21), kt::IsChoiceActive()}; }, {2, 0}, nullptr, "",
       [] { OpenChoices(3, 2), kt::PressedInput.field[kt::InputButton(1)] = 1; },
       [](bool on) { kt::PressedInput.field[kt::InputButton(1)] = on ? 0 : 1; }},
      {"Quake", {T1(1), T1(2), T1(3)}, 'n', QuakeWords, {1, 2, 3, 100}},
      {"RegisterAreaTrigger", {T1(3), T4(1), T4(2), T4(3), T4(4), T4(5), T4(6), T1(7), T1(2)}, 'n',
       [] { return Words(kt::AreaTrigger[3]); }, {1, 2, 48, 5, 5, 96, 7, 2}},
      {"ClearAreaTrigger", {T1(3)}, 'n', [] { return Ints{kt::AreaTrigger[3].type}; }, {0}, nullptr, "",
       [] { kt::RegisterAreaTrigger(3, 1, 2, 3, 4, 5, 6, 7, 1); }},
      {"SetTalkEvent", {T1(5), T1(9)}, 'n', [] { return Words(kt::TalkBinding[2]); }, {2, 9, 0, 0, 0, 1, 0},
       nullptr, "", [] { NpcActor(5, 2); }},
      {"SetTalkEventAt", {T1(5), T1(9), T1(2), T1(3)}, 'n', [] { return Words(kt::TalkBinding[2]); },
       {2, 9, 1, 2, 3, 1, 0}, nullptr, "", [] { NpcActor(5, 2); }},
      {"ClearTalkEvent", {T1(5)}, 'n', [] { return Ints{kt::TalkBinding[2].active, kt::TalkBinding[2].event}; },
       {0, 9}, nullptr, "", [] { NpcActor(5, 2), kt::SetTalkEvent(5, 9, 0, 0, 0); }},
      {"FadeIn", {T1(8)}, 'n', [] { return FadeTarget(); }, {128, 128, 128, 8}, nullptr, "",
       [] { kt::FieldFade.r = 0; }},
      {"FadeOut", {T1(10)}, 'n', [] { return FadeTarget(); }, {0, 0, 0, 10}},
      {"FadeScreen", {T1(1), T1(2), T1(3), T1(4)}, 'n', [] { return FadeTarget(); }, {1, 2, 3, 4}},
      {"IsFading", {}, 'w', [] { return Ints{}; }, {}, nullptr, "", nullptr,
       [](bool on) { kt::FieldFade.targetG = on ? 0 : kt::FieldFade.g; }},
      {"SetMapSaturation", {T1(16)}, 'n', [] { return Ints{kt::FieldFade.saturation}; }, {16}},
      {"TintActorGraphic", {T1(1), T1(2), T1(0)}, 'n', [] { return Ints{}; }, {}},
      {"RegisterWarpPoint",
       {T1(4), T2(1), T2(2), T2(3), T2(4), T2(5), T2(6), T2(7), T2(8), T2(-9), T1(2), T1(255)}, 'n',
       [] { return Shorts(kt::WarpPoint[4]); }, {2, 1, 2, 3, 4, 5, 6, 7, 8, -10, 1, 0, 0, 255}},
      {"RegisterDoor", {T1(1), T2(10), T2(20), T2(0), T2(30), T2(40), T2(2), T1(5), T1(17)}, 'n',
       [] {
         // A door's picture sits at 256 plus the door's number, here 257, so doors and other map
         // objects do not share entries.
         const kt::MapObjectRecord& o = kt::MapObjects[257];
         // A door at half-cell (10, 20) gets the box from (9, 18) to (10, 19), one to the left and
         // two up from the given cell. Its object stands at half those numbers, (5, 10).
         return Cat(Shorts(kt::DoorRecord[1]), {o.used, o.x, o.y, o.dataSlot, o.animation, o.flags});
       },
       {2, 9, 18, 0, 10, 19, 0, 30, 40, 2, 1, 1, 0, 17, 1, 5, 10, 48, 5, 0}},
      {"RegisterWarpEvent", {T1(4), T2(1), T2(2), T2(3), T2(4), T2(5), T2(6), T1(3), T1(50), T1(255)}, 'n',
       [] { return Shorts(kt::WarpPoint[4]); }, {3, 1, 2, 3, 4, 5, 6, 0, 0, 0, 1, 0, 50, 255}},
      {"RegisterDoorEvent", {T1(2), T2(10), T2(20), T2(0), T1(5), T1(60), T1(0), T1(9)}, 'n',
       [] { return Shorts(kt::DoorRecord[2]); }, {2, 9, 18, 0, 10, 19, 0, 0, 0, 0, 1, 0, 60, 9}},
      {"SetDoorOpen", {T1(3), T1(1)}, 'n', [] { return Ints{kt::MapObjects[259].flags}; }, {2}, nullptr, "",
       [] { kt::MapObjects[259].flags = 9; }},
      {"SetDoorOpen", {T1(4), T1(0)}, 'n', [] { return Ints{kt::MapObjects[260].flags}; }, {0}, nullptr, "",
       [] { kt::MapObjects[260].flags = 9; }},
      {"RegisterChest", {T1(12), T2(10), T2(20), T2(0), T2(33)}, 'n',
       [] {
         // Chests are stored in the order they are registered, so chest number 12 lands in record
         // 0 and object 0, and ChestCount becomes 1.
         const kt::MapObjectRecord& o = kt::EventObjects[0];
         // A chest at (10, 20) gets the wider box from (8, 20) to (11, 21). The chest's own
         // number, 12, is kept in the record beside its item, 33.
         return Cat(Shorts(kt::ChestRecord[0], 10), {kt::ChestRecord[0].gold, kt::ChestCount, o.used, o.x, o.y,
                                                     o.dataSlot, o.animation});
       },
       {8, 20, 0, 11, 21, 0, 1, 33, 12, 0, 0, 1, 1, 6, 11, 84, 0}},
      {"RegisterMoneyChest", {T1(13), T2(10), T2(20), T2(0), T4(5000)}, 'n',
       [] {
         // A money chest has -1 in place of the item and 5000 as its gold. Its opened flag is set
         // beforehand, so the object starts in animation 1, where an unopened chest starts in 0.
         return Cat(Shorts(kt::ChestRecord[0], 10),
                    {kt::ChestRecord[0].gold, kt::ChestCount, kt::EventObjects[0].animation});
       },
       {8, 20, 0, 11, 21, 0, 1, -1, 13, 0, 5000, 1, 1}, nullptr, "", [] { kt::ChestOpenedFlags[13] = 1; }},
      {"VisitFacility", {T1(4), T1(1)}, 'e',
       [] { return Ints{int32_t(kt::FacilityActive), kt::GetFieldSubState()}; }, {0, 0}},
      {"PlaySlots", {T1(1), T1(5)}, 'x',
       [] { return Ints{int32_t(kt::SlotsActive), int32_t(kt::FieldState.framePeriod)}; }, {1, 16}, nullptr, "",
       [] { kt::SetFieldFrameRate(20); }},
      {"NullWaitCommand", {}, 'x', [] { return Ints{}; }, {}},
      {"EvOpenVisual", {T1(0)}, 'n', [] { return Ints{kt::GetVisualState(), kt::GetFieldSubState()}; }, {1, 7},
       nullptr, "", [] { kt::SetFieldSubState(0); }},
      {"EvOpenVisual", {T1(1)}, 'n', [] { return Ints{kt::GetVisualState(), kt::GetFieldSubState()}; }, {2, 0},
       nullptr, "", [] { kt::SetFieldSubState(0); }},
      {"EvCloseVisual", {}, 'n',
       [] { return Cat({kt::GetVisualState(), kt::GetFieldSubState()}, Size(kt::VisualOverlaySlot[3])); },
       {0, 0, 0, 0, 0}, nullptr, "", [] { kt::OpenVisual(0), kt::AllocVisualWork(3); }},
      {"EvLoadVisualPicture", {T1(0), T1(12), B('b')}, 'n', [] { return Size(kt::VisualPictureSlot[0]); },
       {16, 8, 1}, nullptr, "", VisualPack},
      {"EvLoadVisualOverlay", {T1(1), T1(3)}, 'n',
       [] { return Cat(Size(kt::VisualOverlaySlot[1]), {int32_t(kt::VisualState.captureRequest)}); },
       {24, 4, 1, 0}, nullptr, "", VisualPack},
      {"EvLoadVisualOverlay", {T1(2), T1(255)}, 'e',
       [] {
         // Number 255 loads no file: it makes a 576 x 448 work picture and asks for a capture into
         // that slot. This form ends the frame, while loading a numbered overlay lets the script
         // go on at once.
         return Cat(Size(kt::VisualOverlaySlot[2]),
                    {int32_t(kt::VisualState.captureRequest), kt::VisualState.captureSlot});
       },
       {576, 448, 1, 1, 2}},
      {"EvFreeVisualPicture", {T1(1)}, 'n', [] { return Size(kt::VisualPictureSlot[1]); }, {0, 0, 0}, nullptr, "",
       [] { VisualPack(), kt::LoadVisualPicture(1, 12, 'b'); }},
      {"EvFreeVisualOverlay", {T1(2)}, 'n', [] { return Size(kt::VisualOverlaySlot[2]); }, {0, 0, 0},
       nullptr, "", [] { kt::AllocVisualWork(2); }},
      {"EvSetVisualPictureLayer", {T1(1), T1(2), T1(3), T1(4), T1(5)}, 'n', [] { return LayerWords(1); },
       {1, 4, 3, 0, 2, 0, 128, 128, 128, 0, 0, 0, 0, 0, 16, 8, 0, 0, 16, 8}, nullptr, "",
       [] { VisualPack(), kt::LoadVisualPicture(2, 12, 'b'); }},
      {"EvSetVisualOverlayLayer", {T1(1), T1(2), T1(3), T1(4)}, 'n', [] { return LayerWords(1); },
       {1, 4, 3, 1, 2, 0, 128, 128, 128, 0, 0, 0x10000, 0, 0, 576, 448, 0, 0, 576, 448}, nullptr, "",
       [] { kt::AllocVisualWork(2); }},
      {"EvSetVisualColourLayer", {T1(1), T1(2), T1(3), T1(4), T1(5), T1(6), T1(7), T1(8)}, 'n',
       [] { return LayerWords(1); }, {1, 3, 2, 2, 0, 4, 6, 7, 8, 0, 5, 0x10000, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"EvSetVisualLayerVisible", {T1(2), T1(1)}, 'n', [] { return Ints{kt::VisualLayer[2].visible}; }, {1}},
      {"EvSetVisualLayerPriority", {T1(2), T1(7)}, 'n', [] { return Ints{kt::VisualLayer[2].priority}; }, {7}},
      {"EvSetVisualLayerColour", {T1(1), T1(2), T1(3), T1(4), T1(5), T1(6), T1(7)}, 'n',
       [] {
         const kt::VisualLayerRecord& l = kt::VisualLayer[1];
         // In operand order after the layer number, so the expected list is simply 2 to 7; a
         // swapped pair of operands would show.
         return Ints{l.blend, l.alpha, l.r, l.g, l.b, l.noTint};
       },
       {2, 3, 4, 5, 6, 7}},
      {"EvSetVisualLayerGeometry",
       {T1(1), T2(-2), T2(3), T2(4), T2(5), T2(6), T2(7), T2(8), T2L(9)}, 'n',
       [] {
         const kt::VisualLayerRecord& l = kt::VisualLayer[1];
         // Also in operand order: the source point comes before the size on the screen. The last
         // operand is read from local 9, hence 1009.
         return Ints{l.x, l.y, l.sx, l.sy, l.w, l.h, l.sw, l.sh};
       },
       {-2, 3, 4, 5, 6, 7, 8, 1009}},
      // A wipe at speed 4 ends in its 23rd frame; the layer then shows the new slot.
      {"EvRunVisualEffect", {T1(1), T1(2), T1(0), T1(4)}, 'e',
       [] { return Ints{kt::VisualLayer[1].slot, int32_t(kt::VisualState.effectRunning), kt::VisualState.effectFrame}; },
       {2, 0, 0}, nullptr, "", [] { kt::SetVisualPictureLayer(1, 0, 0, 1, 0), kt::VisualState.effectFrame = 22; },
       [](bool on) { kt::VisualState.effectFrame = on ? 0 : 22; }},
      {"GoToWorldMap", {T1(7)}, 'n',
       [&] { return Ints{int32_t(kt::FieldState.FieldExitFlag), int32_t(R.kind), int32_t(R.number), int32_t(R.origin),
                         int32_t(R.originMap), kt::WorldMapState.place}; },
       {1, 2, 7, 1, 33, 7}, nullptr, "", [] { kt::CurrentEventMap = 33; }},
      {"EnterDungeon", {T1(3), T1(2), T1(1)}, 'n',
       [&] { return Ints{int32_t(kt::FieldState.FieldExitFlag), int32_t(R.kind), int32_t(R.number), int32_t(R.aux1),
                         int32_t(R.aux2), int32_t(kt::PartyDisp), int32_t(kt::IsMenuWindowOpen(kt::kLifeBarMenu))}; },
       {1, 0, 3, 2, 1, 1, 0}, nullptr, "", [] { kt::SetLifeBarsVisible(1); }},
      {"EvPlayBgm", {T1(5), T1(1)}, 'n',
       [] { return Ints{kt::BgmState.current, kt::BgmState.remembered, kt::BgmState.fade.volume}; }, {5, 5, 240},
       nullptr, "", [] { kt::SettingsBlock.MusicSwitch = 1; }},
      {"EvStopBgm", {}, 'n', [] { return Ints{kt::BgmState.current}; }, {-1}, nullptr, "",
       [] { kt::BgmState.current = 4; }},
      {"EvFadeBgm", {T1(0), T2(300)}, 'n', [] { return Ints{kt::BgmState.fade.target, kt::BgmState.fade.steps}; },
       {0, 300}},
      {"EvWaitBgmFade", {}, 'e', [] { return Ints{}; }, {}, nullptr, "", nullptr,
       [](bool on) { kt::BgmState.fade.steps = on ? 3 : 0; }},
      {"EvPlayVoice", {S("0101")}, 'e', [] { return Ints{}; }, {}, nullptr, "", [&] { W.openStep = 10; },
       [&](bool on) { W.openStep = on ? 4 : 10; }},
      {"StopVoice", {}, 'n', [] { return Ints{kt::IsSeChannelPlaying(0)}; }, {0}, nullptr, "",
       [] { kt::PlaySeChannel(0, "se", 1); }},
      {"EvPlaySeChannel", {T1(3), S("se"), T1(1)}, 'n',
       [] { return Ints{kt::IsSeChannelPlaying(3), kt::IsSeChannelPlaying(0)}; }, {1, 0}},
      {"EvStopSeChannel", {T1(3)}, 'n', [] { return Ints{kt::IsSeChannelPlaying(3)}; }, {0}, nullptr, "",
       [] { kt::PlaySeChannel(3, "se", 1); }},
      {"EvFadeSeChannel", {T1(3), T1(0), T2(300)}, 'n',
       [] { return Ints{kt::SeChannelFades[3].target, kt::SeChannelFades[3].steps}; }, {0, 255}},
      {"EvWaitSeFade", {T1(3)}, 'e', [] { return Ints{}; }, {}, nullptr, "", nullptr,
       [](bool on) { kt::SeChannelFades[3].steps = on ? 2 : 0; }},
      {"EvShowHud", {T1(1)}, 'n', [] { return Ints{int32_t(kt::IsMenuWindowOpen(kt::kLifeBarMenu))}; }, {1}},
      {"EvAddTension", {T1(2), T2(-50)}, 'n', [] { return Ints{kt::CharacterTable[2].stats.tension}; }, {0},
       nullptr, "", [] { kt::CharacterTable[2].stats.tension = 30; }},
      {"ChangePartyStatus", {T1(255), T2(-5), T2(-10), T1(3)}, 'n',
       [] {
         const auto& c = kt::CharacterTable;
         // A target of 255 means everyone in the roster: 40 - 5 = 35 for character 0, and 20 - 5 =
         // 15 with 30 - 10 = 20 for character 7. Character 3 is not in the roster and keeps its
         // 20.
         return Ints{c[0].stats.hp, c[7].stats.hp, c[7].stats.sp, c[3].stats.hp, int32_t(kt::PartyDisp)};
       },
       {35, 15, 20, 20, 0}, nullptr, "",
       [] {
         for (int c = 0; c < 8; ++c) {
           kt::CharacterRecord& r = kt::CharacterTable[c];
           // The maximum of 100 is far above every result, so no upper limit takes part in the
           // sums.
           r.stats.hp = 20, r.stats.sp = 30, r.stats.maxHp = 100, r.stats.maxSp = 100, r.present = 1;
         }
         kt::CharacterTable[0].stats.hp = 40;
         // Character 7 stands in roster slot 1, so a loop that took the roster slot for the
         // character would change the wrong record.
         kt::Roster[0] = {1, 0, -1}, kt::Roster[1] = {1, 7, -1};
       }},
      {"JoinOrLeaveParty", {T1(4), T1(254), T1(1)}, 'n',
       [] { return Ints{kt::FindRosterSlot(4), kt::CharacterTable[4].stats.level}; }, {3, 12}, nullptr, "",
       [] { RosterOfLevels({10, 13, 15}); }},
      {"EvSetMoney", {T4(99999999)}, 'n', [] { return Ints{int32_t(kt::Gold)}; }, {99999999}},
      {"EvAddMoney", {T4(-500)}, 'n', [] { return Ints{int32_t(kt::Gold)}; }, {0}, nullptr, "",
       [] { kt::Gold = 300; }},
      {"EvGetMoney", {B(22)}, 'n', [] { return Ints{Local(22)}; }, {1234}, nullptr, "", [] { kt::Gold = 1234; }},
      {"EvAddItem", {T2(33), T2(-2)}, 'n', [] { return Ints{kt::CountItem(0, 33)}; }, {3}, nullptr, "",
       [] { kt::ItemCount = 64, kt::AddItem(0, 33, 5, 0); }},
      {"EvCountItem", {T2(33), T2(7), B(23)}, 'n', [] { return Ints{Local(23)}; }, {6}, nullptr, "",
       [] {
         // ResetRequests leaves the item count at 0, so it is raised above id 33 before the item
         // is added.
         kt::ItemCount = 64, kt::AddItem(0, 33, 5, 0);
         kt::Roster[0] = {1, 4, -1};
         // Worn equipment counts too: five in the bag and one on roster member 4 make the expected
         // 6.
         kt::CharacterTable[4].equipment[kt::kWeaponSlot] = 33;
       }},
      {"EvShowPopup", {T2(100), T2(200), T2(300), T2(80), T1(1), S("found")}, 'e', PopupWords,
       {1, 0, 100, 200, 300, 80, 320, 264, 1, 0}, [&] { return Text(kt::FoundPopup.text); }, "found",
       [] { kt::SettingsBlock.EffectSkip = 1; }, HoldPopup},
      {"EvShowPopupSized", {T2(320), T2(240), T1(2), S("가나다\\n라")}, 'e', PopupWords,
       {1, 0, 282, 208, 76, 64, 320, 264, 2, 0}, [&] { return Text(kt::FoundPopup.text); }, "가나다\\n라",
       [] { kt::SettingsBlock.EffectSkip = 1; }, HoldPopup},
      {"EvHidePopup", {}, 'n', [&] { return Ints{int(kt::FoundPopup.active)}; }, {0}, nullptr, "",
       [] { kt::ShowPopup(1, 0, 0, 40, 40, 0, 0, 3, ""); }},
      {"QuakeEx", {T1(1), T1(2), T1(3), T1(4)}, 'n', QuakeWords, {1, 2, 3, 4}},
      {"EvSetVisualMode", {T1(2)}, 'n', [] { return Ints{kt::GetVisualState(), kt::GetFieldSubState()}; }, {2, 0},
       nullptr, "", [] { kt::OpenVisual(0); }},
      {"SetUnitAppear", {T1(5), T1(30)}, 'n',
       [] { return Ints{kt::Movement[8].mode, kt::Movement[8].speed, kt::Movement[8].work[2], NpcUnit()[5]}; },
       {10, 30, 1, 1}, nullptr, "",
       [] {
         ActorsOnTheMap();
         // The unit is hidden first, so the expected present flag of 1 shows that it appears as
         // soon as the fade begins. The third work value tells the two directions apart: 1 for
         // appearing, 0 for SetUnitDel.
         kt::CharacterTable[8].present = 0;
       }},
      {"RaceLineUp", {}, 'n', [] { return Ints{kt::IsRaceRunning()}; }, {1}},
      {"GetActorRegistered", {T1(5), B(24)}, 'n', [] { return Ints{Local(24)}; }, {1}, nullptr, "",
       [] { kt::ActorRegistry[5].used = 1; }},
      {"SetWeather", {T1(2)}, 'n', [] { return Ints{int32_t(kt::WeatherState.on), int32_t(kt::WeatherState.kind)}; },
       {1, 1}},
      {"RaceResult", {}, 'n', [&] { return Ints{kt::IsRaceRunning(), int32_t(kt::Coins), int32_t(W.visible)}; },
       {0, 150, 1}, [&] { return Text(W.text); }, "제한시간입니다．건　코인은　반환됩니다．",
       [] { kt::Race.running = 1, kt::Race.bet = 50, kt::Coins = 100; }},
  };
}

class EventOps : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRequests();
    // The table test compares this text with an empty string after each command, so a message left
    // by an earlier test would fail it.
    kt::ScriptErrorText[0] = 0;
    // 8,000 bytes at 8,000 Hz, 8 bits and one channel make one second of sound, which gives the
    // channel cases a real file to play.
    folder.Write("WAV/se.wav", kt::test::WavFile(1, 8000, 8, kt::test::PatternBytes(8000, 1)));
  }
  void TearDown() override {
    kt::FreeScript(&kt::EventScript);
    ResetRequests();
    kt::FreeDungeonMap();  // the view of a scripted battle
  }

  // Loads the script into EventScript as SCR\<name>.scr and starts block 0.
  void Start(const ScriptAsm& script, const std::string& name = "t") {
    // Frees whatever is loaded, so a test may call Start many times. The ASSERTs leave only this
    // helper; the test itself goes on. The block has been started but not run when it returns,
    // which is the time to write locals.
    kt::FreeScript(&kt::EventScript);
    script.Write(folder, "SCR/" + name + ".scr");
    ASSERT_EQ(kt::LoadScript(("SCR\\" + name + ".scr").c_str(), &kt::EventScript), 1);
    ASSERT_EQ(kt::StartScriptBlock(&kt::EventScript, 0), 1);
  }
  // Runs the script machine alone. The tests that replace or stop the whole script use TickScript
  // instead, because that is where the new block 0 is started and the old script let go.
  int Frame() { return kt::RunScript(&kt::EventScript); }

  kt::test::TempGameFolder folder;
  // Declared after the folder, so it is destroyed first, while the sound file still exists.
  kt::test::HeadlessSound sound;
};

// Each opcode, then SetVar l47 = 1 and End: local 47 tells whether the frame went on past it.
TEST_F(EventOps, EveryEventOpcodeDecodesItsOperandsAndFollowsItsFlow) {
  // These four have tests of their own further down, because their timing or their effect on the
  // script does not fit the flow letters.
  std::set<int> covered = {kt::test::EventOpcode("LoadNamedScript"), kt::test::EventOpcode("WaitTime"),
                           kt::test::EventOpcode("MapBattle"), kt::test::EventOpcode("StartEnding")};
  for (const EvCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    int op = kt::test::EventOpcode(c.name);
    ASSERT_GE(op, 0);
    covered.insert(op);
    // The instruction assembled on its own gives its length. Block 0 starts at pc 0, so a command
    // that ends its frame must leave the pc exactly here.
    const uint32_t length = ScriptAsm().Ev(c.name, c.operands).Here();
    ScriptAsm a;
    a.Block(0).Ev(c.name, c.operands).SetVar(47, 1).End();

    // The first pass runs the command with its condition met, the second holds it for two frames
    // and then lets it go. Each starts from a fresh reset and a fresh script.
    for (bool holding : {false, true}) {
      if (holding && !c.hold) continue;
      SCOPED_TRACE(holding ? "held" : "met");
      ResetRequests();
      Start(a);
      // Gives each local a value that names it, so an operand read from the wrong local is
      // noticed. Local 47 is left at 0, because it marks whether the script got past the command.
      for (int i = 0; i < 47; ++i) Ctx().local[i] = 1000 + i;
      // Comes after the fill, so a setup can put its own value into a local.
      if (c.setup) c.setup();
      if (holding) {
        c.hold(true);
        for (int f = 0; f < 2; ++f) {  // the same instruction runs again every frame
          EXPECT_EQ(Frame(), kt::kScriptRunning);
          EXPECT_EQ(Ctx().pc, 0u);
          EXPECT_EQ(Local(47), 0);
        }
        c.hold(false);
      }
      // In the held pass this is the frame after the release, so it must show the same flow as a
      // command that was met from the start.
      int state = Frame();
      EXPECT_EQ(kt::ScriptErrorText, std::string());
      if (!holding) {
        EXPECT_EQ(c.got(), c.want);
        if (c.gotText) {
          EXPECT_EQ(c.gotText(), c.wantText);
        }
      }
      // Once the condition is met 'w' behaves like 'n': the rest of the block runs in the same
      // frame. For 'e' the pc has moved on but the next instruction waits for another frame. For
      // 'x' the pc never leaves 0.
      switch (c.flow) {
        case 'n':
        case 'w':
          EXPECT_EQ(state, kt::kScriptIdle);
          EXPECT_EQ(Local(47), 1);
          break;
        case 'e':
          EXPECT_EQ(state, kt::kScriptRunning);
          EXPECT_EQ(Ctx().pc, length);
          EXPECT_EQ(Local(47), 0);
          EXPECT_EQ(Frame(), kt::kScriptIdle);
          EXPECT_EQ(Local(47), 1);
          break;
        default:  // x
          EXPECT_EQ(state, kt::kScriptRunning);
          EXPECT_EQ(Ctx().pc, 0u);
          EXPECT_EQ(Frame(), kt::kScriptRunning);
          EXPECT_EQ(Ctx().pc, 0u);
          EXPECT_EQ(Local(47), 0);
          break;
      }
    }
  }
  // Goes over all 148 opcodes from 0x40 to 0xD3, so an opcode that lost its entry in the table is
  // reported by name.
  for (int op = 0x40; op <= 0xD3; ++op) EXPECT_TRUE(covered.count(op)) << kt::test::EventOpName(op);
}

// The operand layouts as bytes: flag byte first (1 immediate, 0 local index of the value's width),
// strings as a length byte and no terminator.
TEST_F(EventOps, AssemblerEncodesTheOperandKindsAsTheScriptsHoldThem) {
  using Bytes = std::vector<uint8_t>;
  // T4L(5) becomes 0, 5, 0, 0, 0: the flag for a local, then the index in four bytes because the
  // value is four bytes wide. T4(20) becomes 1, 0x14, 0, 0, 0, low byte first.
  EXPECT_EQ(ScriptAsm().Ev("SetUnitPos", {T1(125), T4L(5), T4(20), T4(0), T1(2)}).Code(),
            (Bytes{0x6A, 1, 0x7D, 0, 5, 0, 0, 0, 1, 0x14, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2}));
  EXPECT_EQ(ScriptAsm().Ev("SetFace", {T2(-1), T1L(3)}).Code(), (Bytes{0x83, 1, 0xFF, 0xFF, 0, 3}));
  EXPECT_EQ(ScriptAsm().Ev("EvAddItem", {T2L(7), T2(0x0102)}).Code(), (Bytes{0xC7, 0, 7, 0, 1, 2, 1}));
  // A B operand is a bare byte with no flag before it, unlike T1, which takes two.
  EXPECT_EQ(ScriptAsm().Ev("LoadNpcGraphics", {T1(17), T1(23), B('a')}).Code(),
            (Bytes{0x53, 1, 17, 1, 23, 'a'}));
  EXPECT_EQ(ScriptAsm().Ev("SetName", {T1(5), S("ab"), T1(255)}).Code(), (Bytes{0x85, 1, 5, 2, 'a', 'b', 1, 255}));

  // Decoded from those bytes, not from the assembler: x comes from local 5, times 8.
  ScriptAsm a;
  a.Block(0).Raw({0x6A, 1, 0x7D, 0, 5, 0, 0, 0, 1, 0x14, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2}).End();
  Start(a);
  // Local 5 gives x = 7 * 8 = 56 and the immediate 0x14 gives y = 20 * 8 = 160. Actor 125 has to
  // be registered before the frame runs, which LeaderSpeaks does.
  Ctx().local[5] = 7;
  LeaderSpeaks();
  EXPECT_EQ(Frame(), kt::kScriptIdle);
  const kt::CharacterRecord& leader = kt::CharacterTable[0];
  EXPECT_EQ((Ints{leader.x * 8 + leader.offsetX, leader.y * 8 + leader.offsetY, leader.z, leader.direction}),
            (Ints{56, 160, 0, 2}));
}

TEST_F(EventOps, WaitFrameEndsNFramesAndGoesOnWithinTheNext) {
  ScriptAsm a;
  a.Block(0).Ev("WaitFrame", {T1(3)}).Inc(0).End();
  Start(a);
  // Three frames end on the wait and the fourth goes through it to Inc(0) and End, so a wait of n
  // frames takes n + 1 runs to finish. The counter must then be back at 0 for the next wait.
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(Frame(), kt::kScriptRunning);
    EXPECT_EQ(Local(0), 0);
  }
  EXPECT_EQ(Frame(), kt::kScriptIdle);
  EXPECT_EQ(Local(0), 1);
  EXPECT_EQ(kt::WaitFrameCounter, 0);
}

TEST_F(EventOps, WaitTimeGoesOnOnceTheClockIsPastStartPlusT) {
  // The second start lies 48 ms before the 32-bit clock wraps, so the 33 ms steps carry it past
  // zero in mid-wait. The elapsed time therefore has to be an unsigned difference and not a
  // comparison with start plus t.
  for (uint32_t start : {5000u, 0xFFFFFFD0u}) {
    SCOPED_TRACE(start);
    // WaitTime 0: on at the first run after the clock moved.
    platform::headless::SetTime(start);
    ScriptAsm zero;
    zero.Block(0).Ev("WaitTime", {T4(0)}).Inc(0).End();
    Start(zero);
    // Two runs at an unchanged clock both wait: the elapsed time must be greater than the operand,
    // and 0 is not greater than 0.
    EXPECT_EQ(Frame(), kt::kScriptRunning);
    EXPECT_EQ(Frame(), kt::kScriptRunning);
    platform::headless::AdvanceTime(1);
    EXPECT_EQ(Frame(), kt::kScriptIdle);
    EXPECT_EQ(Local(0), 1);

    // WaitTime 100 with 33 ms frames: on in the fourth frame (132 > 100).
    ScriptAsm hundred;
    hundred.Block(0).Ev("WaitTime", {T4L(1)}).Inc(0).End();
    Start(hundred);
    Ctx().local[1] = 100;
    EXPECT_EQ(Frame(), kt::kScriptRunning);
    // 33, 66 and 99 ms are still within the 100; the step after the loop brings 132.
    for (int f = 0; f < 3; ++f) {
      platform::headless::AdvanceTime(33);
      EXPECT_EQ(Frame(), kt::kScriptRunning) << f;
    }
    platform::headless::AdvanceTime(33);
    EXPECT_EQ(Frame(), kt::kScriptIdle);
    EXPECT_EQ(Local(0), 1);
    // Back at 0 once the wait is over, so that the next WaitTime takes a new start instead of
    // measuring from this one.
    EXPECT_EQ(kt::WaitTimeStart, 0u);
  }
}

// A wait whose count comes from a local is kept whole up to ten minutes (18,000 frames, 600,000
// ms); a count below 0 or past that, and a face scale outside 0-10, is held to the bound and
// reported once.
TEST_F(EventOps, AWaitOnALocalIsKeptUpToTenMinutesAndPastThatEndsAtTheBoundWithAReport) {
  struct Case {
    const char* op;
    Operand count;
    int32_t value;
    uint32_t frameMs;
    int frames;          // until the script has ended
    const char* report;  // null: none
  };
  // WaitFrame n ends the script in run n + 1. WaitTime needs the clock past the limit: at 1,000 ms
  // a frame, 40,000 is passed after 41 steps, in run 42, and at 10,000 ms a frame 600,000 is
  // passed in run 62. The face starts at scale 10, so a target of 10 takes 2 runs and a target of
  // 0 takes 12, ten more for the ten steps.
  const Case cases[] = {
      {"WaitFrame", T1L(1), 300, 1, 301, nullptr},
      {"WaitFrame", T1L(1), 18000, 1, 18001, nullptr},
      {"WaitFrame", T1L(1), 100000, 1, 18001, "WaitFrame 100000 from a local, taken as 18000"},
      {"WaitFrame", T1L(1), INT32_MAX, 1, 18001, "WaitFrame 2147483647 from a local, taken as 18000"},
      {"WaitFrame", T1L(1), -5, 1, 1, "WaitFrame -5 from a local, taken as 0"},
      {"WaitTime", T4L(1), 40000, 1000, 42, nullptr},
      {"WaitTime", T4L(1), 600000, 10000, 62, nullptr},
      {"WaitTime", T4L(1), 1000000000, 10000, 62, "WaitTime 1000000000 from a local, taken as 600000"},
      {"WaitTime", T4L(1), -1, 10000, 2, "WaitTime -1 from a local, taken as 0"},
      {"WaitFaceScale", T1L(1), 1000000, 1, 2, "WaitFaceScale 1000000 from a local, taken as 10"},
      {"WaitFaceScale", T1L(1), -1000000, 1, 12, "WaitFaceScale -1000000 from a local, taken as 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.value));
    platform::headless::SetTime(5000);
    // WaitFaceScale works on an open window, so the window is put fully open at full scale before
    // each case.
    kt::MessageWindow.openStep = 10;
    kt::MessageWindow.faceScale = 10;
    ScriptAsm a;
    a.Block(0).Ev(c.op, {c.count}).Inc(0).End();
    Start(a);
    Ctx().local[1] = c.value;
    testing::internal::CaptureStderr();
    int frames = 1;
    // The count starts at 1 because the loop condition itself runs the first frame. The cap of
    // 20,000 lies above the longest expected 18,001, so a wait that never ends fails the
    // comparison and does not hang the test.
    for (; Frame() != kt::kScriptIdle && frames < 20000; ++frames) platform::headless::AdvanceTime(c.frameMs);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(Local(0), 1);
    // The whole of stderr is compared, so a second report of the same wait would fail as well.
    EXPECT_EQ(report, c.report ? std::string("kestrel: SCR\\t.scr: pc 0: ") + c.report + "\n" : "");
  }
}

// WaitCameraMove waits for a path that goes on to its end, however long: two 250-step moves at
// speed 1 (8 frames a step) take 4,000 frames.
TEST_F(EventOps, ACameraWaitHoldsTheScriptUntilALongPathEnds) {
  ScriptAsm a;
  // Each R250 is 250 steps of 8 frames, 2,000 frames in all, and the comma joins the two.
  a.Block(0).Ev("MoveCameraPath", {T1(1), S("R250,R250")}).Ev("WaitCameraMove").Inc(0).End();
  Start(a);
  testing::internal::CaptureStderr();
  int frames = 1;
  // The camera is moved after each script run, so the script sees the end of the path one run
  // after the last step: 4,000 + 1.
  for (; Frame() != kt::kScriptIdle && frames < 5000; ++frames) kt::UpdateCamera();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(frames, 4001);  // the frame after the last step's
  EXPECT_EQ(Local(0), 1);
}

// A camera path that can never end is stopped in the first frame it cannot advance: the script
// goes on and one report names the instruction.
TEST_F(EventOps, ACameraPathThatCannotAdvanceIsStoppedWithAReport) {
  struct Case {
    const char* name;
    int speed;
    const char* path;
    int frames;     // until the script has ended
    int character;  // the cursor the report names
  };
  // The paths that fail at their first token are stopped inside the very first run, as
  // MoveCameraPath goes straight on to the wait. At speed 8 the single step of R1 takes one camera
  // update, so those paths fail in run 2 at character 3, just behind the comma.
  const Case cases[] = {
      {"a token without digits", 2, "L", 1, 0},
      {"a count of four digits", 2, "R1000", 1, 0},
      {"a trailing separator", 8, "R1,", 2, 3},
      {"a token without digits after a move", 8, "R1,U", 2, 3},
      {"speed 0", 0, "R1", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptAsm a;
    a.Block(0).Ev("MoveCameraPath", {T1(c.speed), S(c.path)}).Ev("WaitCameraMove").Inc(0).End();
    Start(a);
    testing::internal::CaptureStderr();
    int frames = 1;
    for (; Frame() != kt::kScriptIdle && frames < 5000; ++frames) kt::UpdateCamera();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(Local(0), 1);
    EXPECT_EQ(kt::IsCameraBusy(), 0);
    // The pc named is that of WaitCameraMove. The move before it takes one opcode byte, two for
    // the speed, one for the string's length and then the path, hence 4 plus the length: 5 for
    // "L".
    const std::string line = "SCR\\t.scr: pc " + std::to_string(4 + std::strlen(c.path)) +
                             ": WaitCameraMove: the camera path cannot go on at its character " +
                             std::to_string(c.character) + ": it is stopped\n";
    const size_t at = report.find(line);
    EXPECT_NE(at, std::string::npos) << report.substr(0, 300);
    // Searches on from behind the first match, so the report has to appear exactly once.
    EXPECT_EQ(report.find(line, at + 1), std::string::npos);
  }
}

// A path at speed 0 whose counts are all 0 takes no steps and ends without a report.
TEST_F(EventOps, ACameraPathOfNoStepsEndsAtSpeedZero) {
  // Each token with a count of 0 uses up one camera update, so two tokens give two waiting runs
  // and the script ends in the third.
  ScriptAsm a;
  a.Block(0).Ev("MoveCameraPath", {T1(0), S("R0,U0")}).Ev("WaitCameraMove").Inc(0).End();
  Start(a);
  testing::internal::CaptureStderr();
  int frames = 1;
  for (; Frame() != kt::kScriptIdle && frames < 100; ++frames) kt::UpdateCamera();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(Local(0), 1);
}

TEST_F(EventOps, MapBattleActsOnEveryFourthRunAndEndsEveryFrame) {
  ScriptAsm a;
  a.Block(0).Ev("MapBattle").Inc(0).End();
  // Scripted battles off: skipped on the fourth run, the life bars hidden.
  kt::ScriptedBattlesOn = 0;
  // The battle has to return to the mode it started from, so the field mode is set here and
  // checked again at the end.
  kt::SetGameMode(4);
  Start(a);
  kt::SetLifeBarsVisible(1);
  // The first three runs change nothing, not even the life bars; the work is done on the fourth.
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(Frame(), kt::kScriptRunning);
    EXPECT_EQ(Ctx().pc, 0u);
    EXPECT_EQ(kt::IsMenuWindowOpen(kt::kLifeBarMenu), 1);
  }
  EXPECT_EQ(Frame(), kt::kScriptRunning);
  // MapBattle has no operands, so the instruction is one byte long. Even a skipped battle ends the
  // frame, and Inc(0) runs in the next one.
  EXPECT_EQ(Ctx().pc, 1u);
  EXPECT_EQ(kt::IsMenuWindowOpen(kt::kLifeBarMenu), 0);
  EXPECT_EQ(kt::GetGameMode(), 4u);
  EXPECT_EQ(kt::MapBattleActive, 0u);
  EXPECT_EQ(Frame(), kt::kScriptIdle);
  EXPECT_EQ(Local(0), 1);

  // Scripted battles on: the battle starts on the fourth run and is polled on every fourth run
  // until the tactical mode has cleared its flag.
  kt::ScriptedBattlesOn = 1;
  Start(a);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(Frame(), kt::kScriptRunning);
  EXPECT_EQ(kt::GetGameMode(), 4u);
  EXPECT_EQ(Frame(), kt::kScriptRunning);
  EXPECT_EQ(kt::GetGameMode(), 7u);
  EXPECT_EQ(kt::IsEventBattle(), 1);
  EXPECT_EQ(kt::MapBattleActive, 1u);
  // Eight runs hold two polls, and both find the battle still going on.
  for (int f = 0; f < 8; ++f) EXPECT_EQ(Frame(), kt::kScriptRunning);
  EXPECT_EQ(Ctx().pc, 0u);
  kt::SetEventBattle(0);  // the last monster fell
  // The cleared flag is not noticed at once: three runs pass before the next poll, which puts mode
  // 4 back and lets the script go on.
  for (int f = 0; f < 3; ++f) EXPECT_EQ(Frame(), kt::kScriptRunning);
  EXPECT_EQ(kt::GetGameMode(), 7u);
  EXPECT_EQ(Frame(), kt::kScriptRunning);
  EXPECT_EQ(Ctx().pc, 1u);
  EXPECT_EQ(kt::GetGameMode(), 4u);
  EXPECT_EQ(kt::MapBattleActive, 0u);
  EXPECT_EQ(Frame(), kt::kScriptIdle);
  EXPECT_EQ(Local(0), 1);
}

TEST_F(EventOps, LoadNamedScriptReplacesTheScriptAndItsBlockZeroRunsNextFrame) {
  ScriptAsm next;
  next.Block(0).SetVar(3, 33).End();
  next.Write(folder, "SCR/next.scr");
  ScriptAsm a;
  a.Block(0).Inc(0).Ev("LoadNamedScript", {S("next")}).Inc(1).End();
  Start(a);
  // The tick answers running although the old block is gone, because the new script's block 0 has
  // already been started. Its code size shows that the context now holds the other file.
  EXPECT_EQ(kt::TickScript(), kt::kScriptRunning);
  EXPECT_EQ(Ctx().codeSize, next.Code().size());
  EXPECT_EQ(Local(1), 0);
  EXPECT_EQ(Local(0), 0);  // the new block has started with cleared locals
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
  EXPECT_EQ(Local(3), 33);
  EXPECT_EQ(Local(1), 0);
}

TEST_F(EventOps, LoadNamedScriptRefusesANameThatIsNotOneSafeComponent) {
  ScriptAsm other;
  other.Block(0).SetVar(3, 33).End();
  // This file really exists, so the name "sub\\x" fails because of its separator and not because
  // nothing is there to load.
  other.Write(folder, "SCR/sub/x.scr");
  for (const char* name : {"..\\t", "sub\\x", "/etc/passwd", ""}) {
    SCOPED_TRACE(name);
    ScriptAsm a;
    a.Block(0).Ev("LoadNamedScript", {S(name)}).Inc(1).End();
    Start(a);
    // A refused name still ends the old script: the context is left without code and later ticks
    // answer idle. Neither Inc(1) nor another script's block runs.
    EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
    EXPECT_EQ(Ctx().code, nullptr);
    EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
    EXPECT_EQ(Local(3), 0);
  }
}

TEST_F(EventOps, StartEndingStopsTheScriptOnItsInstruction) {
  // The ending stores its flag through the registry functions, so the key path has to be set
  // before the script runs.
  kt::SetRegistryKeyPath("SoftWare\\VRX\\KT");
  ScriptAsm a;
  a.Block(0).Ev("StartEnding").Inc(0).End();
  Start(a);
  // The script is let go from inside its own instruction. The tick therefore answers idle, the
  // code is null, and Inc(0) behind StartEnding has not run.
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
  EXPECT_EQ(Local(0), 0);
  EXPECT_EQ(Ctx().code, nullptr);
  EXPECT_EQ(kt::FieldState.FieldExitFlag, 1u);
  EXPECT_EQ(kt::TransitionRequest.kind, 4u);
  EXPECT_EQ(kt::PartyDisp, 0u);
  uint8_t value[8] = {};
  uint32_t size = sizeof value;
  // 0 means the value was found. Only the first byte is compared, and it must be 1.
  ASSERT_EQ(kt::QueryRegValue("EndingFlag", value, &size), 0);
  EXPECT_EQ(value[0], 1);
}

TEST_F(EventOps, AWaitLeftBehindDoesNotShortenTheNextScriptsWait) {
  ScriptAsm a;
  a.Block(0).Ev("WaitFrame", {T1(3)}).Inc(0).End();
  Start(a);
  Frame();
  Frame();  // torn down in the middle of the wait
  a.Write(folder, "SCR/t.scr");
  // Two of the three frames were used up when the first script was dropped. The count is kept
  // outside the script, so without a reset at the start the second wait could end too early; here
  // it must take its full three frames again.
  Start(a);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(Frame(), kt::kScriptRunning);
  EXPECT_EQ(Frame(), kt::kScriptIdle);
}

// The bytes are the damaged instruction as it stands in the script, and report is only a part of
// the expected message.
struct OperandFault {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* report;
};

TEST_F(EventOps, BadOperandsStopTheScriptWithAReportAndCallNothing) {
  auto code = [](const std::string& name, const std::vector<Operand>& ops) {
    return ScriptAsm().Ev(name, ops).Code();
  };
  // Drops bytes from the end of a well-formed instruction. A drop of 1 from AddText with an empty
  // string takes away the length byte itself and leaves the bare opcode.
  auto cut = [&](const std::string& name, const std::vector<Operand>& ops, size_t drop) {
    std::vector<uint8_t> c = code(name, ops);
    c.resize(c.size() - drop);
    return c;
  };
  // Locals end at 47, so 48 is the first index refused, and it is tried both as an operand to read
  // and as a place for a result. A negative index is refused too.
  const OperandFault cases[] = {
      {"typed local past 47", code("SetUnitPos", {T1(1), T4L(200), T4(0), T4(0), T1(0)}), "bad local index 200"},
      {"t2 local negative", code("SetFace", {T2L(-1), T1(0)}), "bad local index -1"},
      {"t1 local 48", code("SetUnitDir", {T1L(48), T1(0)}), "bad local index 48"},
      {"result local 48", code("EvGetMoney", {B(48)}), "bad local index 48"},
      {"GetUnitPos result local", code("GetUnitPos", {T1(1), B(1), B(2), B(3), B(99)}), "bad local index 99"},
      {"operand cut off", cut("SetUnitPos", {T1(1), T4(0), T4(0), T4(0), T1(0)}, 1), "past the end"},
      {"string cut off", cut("AddText", {S("abcdef")}, 2), "string past the end"},
      {"string length byte missing", cut("AddText", {S("")}, 1), "past the end"},
  };
  for (const OperandFault& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRequests();
    kt::ScriptErrorText[0] = 0;
    // Gives the NPC, the window and the money values that the commands in the table would change,
    // so that a call made in spite of the fault can be seen.
    kt::RegisterNpc(1, 0, 0, "n", 0);
    kt::SetUnitPixelPos(8, 80, 80, 80, 7);
    kt::MessageWindow.face = 7;
    kt::Gold = 5;
    ScriptAsm a;
    // No End follows the instruction, so the script stops only if the fault itself stops it.
    a.Block(0).Raw(c.bytes);
    Start(a);
    EXPECT_EQ(Frame(), kt::kScriptIdle);
    // The pc stays on the faulty instruction and does not move past the operands already read.
    EXPECT_EQ(Ctx().pc, 0u);
    EXPECT_NE(std::string(kt::ScriptErrorText).find(c.report), std::string::npos) << kt::ScriptErrorText;
    EXPECT_EQ(NpcUnit(), (Ints{80, 80, 80, 7, 0, 1}));
    EXPECT_EQ(kt::Movement[8].mode, kt::kMoveNone);
    EXPECT_EQ(kt::MessageWindow.face, 7);
    // In the GetUnitPos case only the last of the four result locals is bad. Local 1 must still be
    // 0, so all the operands are checked before any result is written.
    EXPECT_EQ(Local(1), 0);
    EXPECT_EQ(kt::MessageWindow.text[0], 0);
  }
}

}  // namespace

namespace {

// Ids, slots and banks past their ranges and a path of 255 bytes run through the script machine:
// each command is refused or done within bounds, and the script goes on to its end.
TEST_F(EventOps, ActorCommandsRefuseIdsSlotsAndBanksOutOfRange) {
  kt::SetGameMode(4);
  std::string path;
  while (path.size() < 252) path += "r1,";
  // 84 times "r1," makes 252 characters, and three letters without digits bring it to 255, the
  // longest string a one-byte length can describe.
  path.resize(255, 'u');
  ScriptAsm a;
  a.Block(0)
      .Ev("RegisterNpc", {T1(200), T1(0), T1(0), S(std::string(255, 'n')), T1(0)})
      .Ev("RegisterNpc", {T1(5), T1(255), T1(0), S("x"), T1(0)})
      .Ev("RegisterNpcNoName", {T1(6), T1(200), T1(0)})
      .Ev("RegisterEventSprite", {T1(7), T1(255)})
      .Ev("RegisterEventSprite", {T1(255), T1(0)})
      .Ev("LoadActorGraphics", {T1(255), T1(1), T1(1), B('0')})
      .Ev("LoadActorGraphics", {T1(255), T1(3), T1(1), B('0')})
      .Ev("LoadActorGraphics", {T1(255), T1(0), T1(1), B('z')})
      .Ev("LoadActorGraphics", {T1(3), T1(9), T1(1), B('0')})
      .Ev("FreeActorGraphics", {T1(120), T1(0)})
      .Ev("FreeActorGraphics", {T1(255), T1(3)})
      .Ev("TintActorGraphic", {T1(255), T1(1), T1(0)})
      .Ev("TintActorGraphic", {T1(255), T1(3), T1(0)})
      .Ev("SetFeel", {T1(255), T1(125), T2(0), T2(0), T1(0), T1(0)})
      .Ev("EndFeel", {T1(255)})
      .Ev("RegisterNpc", {T1(9), T1(0), T1(0), S("npc"), T1(0)})
      .Ev("SetUnitMovePath", {T1(9), T1(7), T1(2), S(path)})
      .Ev("SetUnitPos", {T1(255), T4(0), T4(0), T4(0), T1(0)})
      .Ev("SetAnimeNo", {T1(200), T1(3)})
      .Ev("SetAnimePri", {T1(255), T1(3)})
      .Ev("SetAnimeDisp", {T1(128), T1(1)})
      .Ev("SetMapCenter", {T1(255)})
      .SetVar(47, 1)
      .End();
  Start(a);
  EXPECT_EQ(Frame(), kt::kScriptIdle);
  EXPECT_EQ(Local(47), 1);
  EXPECT_EQ(kt::ScriptErrorText, std::string());
  // A refused registration leaves nothing behind, whether the id was fine and the bank wrong or
  // the other way round.
  EXPECT_EQ(kt::IsActorRegistered(5) + kt::IsActorRegistered(6) + kt::IsActorRegistered(7), 0);
  // Actor 9 still gets character 8, the first unit, so none of the refused registrations before it
  // used up a slot.
  EXPECT_EQ(kt::ResolveActorId(9), 8);
  // The path is kept at its full 255 characters, and the 300 updates that follow walk along it
  // with its incomplete end in place.
  EXPECT_EQ(std::strlen(kt::Movement[8].path), 255u);
  for (int f = 0; f < 300; ++f) kt::UpdateUnitMovement(8, 1);
  EXPECT_EQ(kt::EventGraphicsUsed, 0u);
  // Feel marks begin at animation 521. Mark 255 was refused, so none of the ids from 521 to 599
  // may be in use.
  for (int id = 521; id < 600; ++id) EXPECT_EQ(kt::SprAnimes[id].used, 0) << id;
}

}  // namespace

// The party command's join: refusals, the level rules and a member already in the roster.
TEST(JoinOrLeaveParty, JoinsTheRosterAtTheLevelItNames) {
  // A plain TEST without a fixture, so each case builds its own roster and sets the display flag
  // itself.
  struct Case {
    const char* name;
    int character, level;
    int wantSlot;  // roster slot of the character afterwards, -1 none
    int wantLevel;
  };
  // Level 254 asks for the roster's average, rounded down: (10 + 13 + 15) / 3 = 12. Plain levels
  // are held to 1 to 99. Level 255 keeps the level the record has, which for one never built comes
  // out as 1.
  const Case cases[] = {
      {"the roster's average", 4, 254, 3, 12},
      {"a plain level", 5, 30, 3, 30},
      {"level 0 is kept to 1", 5, 0, 3, 1},
      {"level 200 is kept to 99", 5, 200, 3, 99},
      {"255 for a record never built: level 1", 6, 255, 3, 1},
      {"a member already in the roster is left as it is", 1, 40, 1, 13},
      {"a character past 7 is refused", 8, 10, -1, 0},
      {"a negative character is refused", -1, 10, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RosterOfLevels({10, 13, 15});
    kt::PartyDisp = 0;
    kt::JoinOrLeaveParty(c.character, c.level, 1);
    EXPECT_EQ(kt::FindRosterSlot(c.character), c.wantSlot);
    // Skipped for refused characters, because -1 and 8 must not be used to look up a level in this
    // check.
    if (c.wantSlot >= 0) { EXPECT_EQ(kt::CharacterTable[c.character].stats.level, c.wantLevel); }
    EXPECT_EQ(kt::PartyDisp, 0u);  // the display flag as it was
    EXPECT_EQ(kt::FieldParty[0].active, 0u);  // joining does not make anyone walk
  }
  // 255 for a character built before keeps its level.
  RosterOfLevels({10});
  // A level already in the record is what sets this apart from the 255 case in the table. The
  // roster holds one member, so the joining character takes slot 1.
  kt::CharacterTable[3].stats.level = 42;
  kt::JoinOrLeaveParty(3, 255, 1);
  EXPECT_EQ(kt::FindRosterSlot(3), 1);
  EXPECT_EQ(kt::CharacterTable[3].stats.level, 42);
  // 254 with an empty roster adds nobody.
  RosterOfLevels({});
  // With no members there is nothing to average, so the join is refused and no level is made up.
  kt::JoinOrLeaveParty(3, 254, 1);
  EXPECT_EQ(kt::FindRosterSlot(3), -1);
}

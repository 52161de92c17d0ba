// The field maps' scripts in "SCR".
#include "tools/sample_data/maps.h"

#include <string>

#include "tests/support/script_asm.h"

namespace kt::sample {

namespace {

// The way between map 63's west edge and map 1's east edge. Story variable 131 names the edge the
// party left by (1 west of map 63, 2 east of map 1) until the next map's block 0 has read it;
// story variable 130 is set once map 63's first-arrival camera pan has run (10 is the inn's night,
// 11 the race's bet, cleared by the race course).
constexpr int kPanShownVar = 130;
constexpr int kEdgeVar = 131;

// The story's chapter (story variable 0): 1 from the new game, 2 once the party has come through
// dungeon 0 and out by its lower exit into the town. Story variable 132 is 1 while the party is in
// dungeon 0 (set on the way down, cleared by either exit's arrival); 133 is 1 from the chapter's
// advance until its line has been told.
constexpr int kChapterVar = 0, kProgressVar = 1;
constexpr int kDungeonTripVar = 132;
constexpr int kChapterLineVar = 133;
constexpr int kSecondChapter = 2;

// A message's body in text colour 0: the colour in force when a text is typed is whatever the
// last text left (a choice box sets 9), so every body sets its own.
std::string Body(const std::string& text) { return "<c0" + text + ">"; }

// An edge block: the variable names the edge, the screen fades to black and the other map's
// script takes over.
void LeaveByEdge(kt::test::ScriptAsm& s, int block, int edge, const char* script) {
  using namespace kt::test;
  s.Block(block)
      .Ev("SetScenarioVar", {T1(kEdgeVar), T4(edge)})
      .Ev("FadeOut", {T1(12)})
      .Ev("IsFading")
      .Ev("LoadNamedScript", {S(script)})
      .End();
}

// In a block 0, after the map's own placement: when the party came by that edge, the leader
// stands at the arrival (half-cells, on the edge's side of the map), facing dir, and the screen
// fades in.
void ArriveFacing(kt::test::ScriptAsm& s, int edge, int x, int y, int dir, const char* label) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kEdgeVar), B(0)})
      .IfGoto(0, kNe, edge, label)
      .Ev("SetScenarioVar", {T1(kEdgeVar), T4(0)})
      .Ev("PlacePartyLeader", {T4(x), T4(y), T4(0), T1(dir)})
      .Ev("FadeIn", {T1(12)})
      .Label(label);
}
void ArriveByEdge(kt::test::ScriptAsm& s, int edge, int x, int y, const char* label) {
  ArriveFacing(s, edge, x, y, edge == 1 ? 2 : 6, label);
}

void LeaveByTheWestEdge(kt::test::ScriptAsm& s) { LeaveByEdge(s, 4, 1, "scr_001"); }
void LeaveByTheEastEdge(kt::test::ScriptAsm& s) { LeaveByEdge(s, 3, 2, "scr_063"); }
// Map 1's east side, four steps from its east edge; map 63's west side, inside the wall's gap.
void ArriveFromTheWest(kt::test::ScriptAsm& s) { ArriveByEdge(s, 1, 52, 38, "fromMap63"); }
void ArriveFromTheEast(kt::test::ScriptAsm& s) { ArriveByEdge(s, 2, 40, 52, "fromMap1"); }

// On the first arrival only, the camera runs a loop north-east of the leader and back, and the
// script waits for it.
void PanOnTheFirstArrival(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kPanShownVar), B(0)})
      .IfGoto(0, kNe, 0, "panShown")
      .Ev("SetScenarioVar", {T1(kPanShownVar), T4(1)})
      .Ev("MoveCameraPath", {T1(8), S("R12,U6,L12,D6")})
      .Ev("WaitCameraMove")
      .Label("panShown");
}

// Story variable 30 is set while the party travels over the world map; the arrival on the
// destination's map places the leader at the place's arrival point and clears it.
constexpr int kWorldMapTripVar = 30;

// In block 0 after its own placement: on arrival from the world map, the place's arrival.
void WorldMapArrival(kt::test::ScriptAsm& s, int x, int y, int dir) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kWorldMapTripVar), B(40)})
      .IfGoto(40, kNe, 1, "no world map trip")
      .Ev("SetScenarioVar", {T1(kWorldMapTripVar), T4(0)})
      .Ev("PlacePartyLeader", {T4(x), T4(y), T4(0), T1(dir)})
      .Label("no world map trip");
}

// Block 2, the map's south edge: out to the world map at the map's place.
void WorldMapEdge(kt::test::ScriptAsm& s, int place) {
  using namespace kt::test;
  s.Block(2).Ev("SetScenarioVar", {T1(kWorldMapTripVar), T4(1)}).Ev("GoToWorldMap", {T1(place)}).End();
}

// The examine triggers of the save point (block 9) and the inn counter (block 10), on each object's
// cell. The save point saves; the inn offers a night and
// saving; after a night the block waits for the black, clears the night and fades the field in.
constexpr int kNightVar = 10;
constexpr int kSavePointBlock = 9, kInnBlock = 10;

void InnAndSavePointTriggers(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  const struct {
    const int* cell;
    int slot, block;
  } triggers[] = {{kSavePointCell, 0, kSavePointBlock}, {kInnCounterCell, 1, kInnBlock}};
  for (const auto& t : triggers) {
    const int x = 2 * t.cell[0], y = 2 * t.cell[1];
    s.Ev("RegisterAreaTrigger", {T1(t.slot), T4(x), T4(y), T4(0), T4(x + 1), T4(y + 1), T4(16), T1(t.block), T1(3)});
  }
}

// A block that visits a place to stay (inn variant): after a night it waits for the black, clears
// the night and fades the field in.
void StayBlock(kt::test::ScriptAsm& s, int block, int variant, const char* left) {
  using namespace kt::test;
  s.Block(block)
      .Ev("VisitFacility", {T1(3), T1(variant)})
      .Ev("GetScenarioVar", {T1(kNightVar), B(0)})
      .IfGoto(0, kEq, 0, left)
      .Ev("IsFading")
      .Ev("SetScenarioVar", {T1(kNightVar), T4(0)})
      .Ev("FadeIn", {T1(16)})
      .Label(left)
      .End();
}

void InnAndSavePointBlocks(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(kSavePointBlock).Ev("VisitFacility", {T1(3), T1(2)}).End();
  StayBlock(s, kInnBlock, 0, "inn.left");
}

// A game loaded on the map comes from the title's black: the field fades in (at full light already
// after a walk in, it stays as it is).
void FadeInOnArrival(kt::test::ScriptAsm& s) { s.Ev("FadeIn", {kt::test::T1(16)}); }

// "SCR\scr_068.scr", the script of field map 68, place 7's: block 0 sets the map up, lines the
// party up where the load centred the view (the arrival, or where a loaded game was saved), places
// the leader at the place's arrival when the party comes from the world map and starts the rain;
// the south edge leads back to the world map.
kt::test::Bytes RainScript() {
  using namespace kt::test;
  ScriptAsm s;
  s.Block(0).Ev("ChangeEventMap", {T1(68)}).Ev("LineUpParty");
  WorldMapArrival(s, 40, 40, 4);
  FadeInOnArrival(s);
  InnAndSavePointTriggers(s);
  s.Ev("SetWeather", {T1(2)}).Yield().End();
  WorldMapEdge(s, 7);
  InnAndSavePointBlocks(s);
  return s.File();
}

// Map 1's parallax background: "bg01.bmp" at half the map's scroll, showing through chip 0 and
// the pond's chip 2.
std::vector<kt::test::Operand> MapOneBackground() {
  using namespace kt::test;
  return {T1(1), T1(8), T1(2)};
}

// Map 63's water: colour cycle 0 turns the entries of chip 5's gradient that nothing else on the
// map uses (the painted pillars start at 166), one step every 4 frames.
std::vector<kt::test::Operand> WaterColourCycle() {
  using namespace kt::test;
  return {T1(0), T1(151), T1(15), T1(4), T1(1)};
}

// Characters 1 and 2 join the roster as they were (level 1 when never built) on the way down;
// a member already in the roster stays as it is.
void JoinBeforeTheDungeon(kt::test::ScriptAsm& s) {
  using kt::test::T1;
  s.Ev("JoinOrLeaveParty", {T1(1), T1(255), T1(1)}).Ev("JoinOrLeaveParty", {T1(2), T1(255), T1(1)});
}

// Map 1's block 0: the way out by dungeon 0's upper exit ends the trip without a new chapter.
void EndTheDungeonTrip(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("SetScenarioVar", {T1(kDungeonTripVar), T4(0)});
}

// Map 63's block 0: out of dungeon 0 by its lower exit the leader stands at the exit's arrival,
// facing down, and the story goes on to its second chapter, whose line is told after the fade in.
void ComeOutOfTheDungeon(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kDungeonTripVar), B(0)})
      .IfGoto(0, kNe, 1, "noDungeonTrip")
      .Ev("SetScenarioVar", {T1(kDungeonTripVar), T4(0)})
      .Ev("PlacePartyLeader", {T4(kDungeonWayOut[0]), T4(kDungeonWayOut[1]), T4(0), T1(0)})
      .Ev("GetScenarioVar", {T1(kChapterVar), B(0)})
      .IfGoto(0, kGe, kSecondChapter, "noDungeonTrip")
      .Ev("SetScenarioVar", {T1(kChapterVar), T4(kSecondChapter)})
      .Ev("SetScenarioVar", {T1(kProgressVar), T4(0)})
      .Ev("SetScenarioVar", {T1(kChapterLineVar), T4(1)})
      .Label("noDungeonTrip");
}

// After the fade in: the second chapter's line, once.
void SecondChapterLine(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("IsFading")
      .Ev("GetScenarioVar", {T1(kChapterLineVar), B(0)})
      .IfGoto(0, kNe, 1, "chapter.told")
      .Ev("SetScenarioVar", {T1(kChapterLineVar), T4(0)})
      .Ev("OpenNarration", {T1(1)})
      .Ev("SetNarrationText", {S(Body("동굴을　빠져나오자　바람이　잦아들었다．\n거리의　가게에　새　물건이　들어왔다．"))})
      .Ev("WaitText")
      .Ev("CloseMessage")
      .Label("chapter.told");
}

// Map 1's second area trigger, at its top left, starts block 6: the way into dungeon 1.
void RegisterDungeonOneTrigger(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("RegisterAreaTrigger", {T1(1), T4(10), T4(10), T4(0), T4(20), T4(20), T4(16), T1(6), T1(1)});
}
void DungeonOneBlock(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(6).Ev("EnterDungeon", {T1(1), T1(1), T1(0)}).End();
}

// Map 1's first area trigger starts block 5, the way down into dungeon 0: a box north-east of the
// world map's arrival (38, 64), inside the half-cells the leader can stand on (the view's centre
// keeps it 36 from the west and 40 from the east side, 30 from the north and south).
void RegisterDungeonZeroTrigger(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("RegisterAreaTrigger", {T1(0), T4(40), T4(44), T4(0), T4(46), T4(50), T4(16), T1(5), T1(1)});
}

// "SCR\scr_001.scr", the script of field map 1: block 0 places the leader in the middle of the
// map, fades the field in and arms the area trigger that starts block 5, the way down into
// dungeon 0.
kt::test::Bytes FieldScript() {
  using namespace kt::test;
  ScriptAsm s;
  s.Block(0)
      .Ev("ChangeEventMap", {T1(1)})
      .Ev("LoadBgPicture", MapOneBackground())
      .Ev("PlacePartyLeader", {T4(44), T4(38), T4(0), T1(0)});
  FadeInOnArrival(s);  // an edge's arrival starts its own fade in the same frame
  ArriveFromTheWest(s);
  WorldMapArrival(s, 38, 64, 6);
  EndTheDungeonTrip(s);
  RegisterDungeonOneTrigger(s);
  RegisterDungeonZeroTrigger(s);
  s.Yield().End();
  s.Block(5);
  JoinBeforeTheDungeon(s);
  s.Ev("SetScenarioVar", {T1(kDungeonTripVar), T4(1)}).Ev("EnterDungeon", {T1(0), T1(1), T1(0)}).End();
  DungeonOneBlock(s);
  LeaveByTheEastEdge(s);
  WorldMapEdge(s, 5);
  return s.File();
}

// The story of the first arrival on map 63, once the fade in has ended and while story variable
// 20 is 0: the leader speaks (colour, a number in the digit font, an instant span, double size and
// a line break), then a narration asks where to go with two choices; the answer sets story
// variable 20 to 1 or 2 and gives its own line, and the window closes.
constexpr int kArrivalStoryVar = 20;
constexpr int kArrivalLocal = 20;
// The question stands whole in its first typed frame (the instant span); its choices come once
// its typing has ended.
constexpr int kQuestionTypingFrames = 3;

void ArrivalStory(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("IsFading")
      .Ev("GetScenarioVar", {T1(kArrivalStoryVar), B(kArrivalLocal)})
      .IfGoto(kArrivalLocal, kNe, 0, "story.told")
      .Ev("OpenMessageMember", {T1(255), T1(0), T1(0), S("아린"), T1(12)})
      .Ev("AddText", {S(Body("<c3바람>이　<d3>일째　그치지　않아．\n<w0이번엔>　<z서약>을　지키자．"))})
      .Ev("WaitText")
      .Ev("OpenNarration", {T1(1)})
      .Ev("SetNarrationText", {S(Body("<w0바람이　길을　묻는다．어디로　갈까？>"))})
      .WaitFrames(kQuestionTypingFrames)
      .Ev("EvAddChoice", {S("북쪽　숲으로　간다")})
      .Ev("EvAddChoice", {S("마을에　남는다")})
      .Ev("WaitChoice", {B(kArrivalLocal)})
      .IfGoto(kArrivalLocal, kEq, 1, "story.stay")
      .Ev("SetScenarioVar", {T1(kArrivalStoryVar), T4(1)})
      .Ev("SetNarrationText", {S(Body("숲에서　<c5바람>이　부른다．"))})
      .Goto("story.answered")
      .Label("story.stay")
      .Ev("SetScenarioVar", {T1(kArrivalStoryVar), T4(2)})
      .Ev("SetNarrationText", {S(Body("마을에서　조금　더　쉬어　가기로　했다．"))})
      .Label("story.answered")
      .Ev("WaitText")
      .Ev("CloseMessage")
      .Label("story.told");
}

// Story variable 80 is set once the villager's mark has been shown.
constexpr int kVillagerMarkVar = 80;

// In block 0 after the placement, before the fade in: the villager (actor 10, NPC animation slot
// 0 of "char0100.msa", a little greyed, face 50) walks a loop south-east of the arrival, off the
// ways the walks take, while no script runs; the flag (actor 20, event animation 0) flutters
// north of the arrival.
void PlaceTheVillager(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("LoadActorGraphics", {T1(0), T1(1), T1(1), B('0')})
      .Ev("TintActorGraphic", {T1(0), T1(1), T1(20)})
      .Ev("RegisterNpc", {T1(10), T1(0), T1(50), S("마을　사람"), T1(6)})
      .Ev("SetUnitPos", {T1(10), T4(80), T4(58), T4(0), T1(6)})
      .Ev("SetUnitMovePath", {T1(10), T1(5), T1(2), S("r8,u4,l8,d4")})
      .Ev("LoadActorGraphics", {T1(0), T1(3), T1(1), B('0')})
      .Ev("RegisterEventSprite", {T1(20), T1(0)})
      .Ev("SetUnitPos", {T1(20), T4(60), T4(40), T4(0), T1(0)})
      .Ev("LoadFeelMarks");
}

// On the first arrival a mark pops over the villager as the view pans, and closes after the pan.
void VillagerMarkShows(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kVillagerMarkVar), B(1)})
      .IfGoto(1, kNe, 0, "markUp")
      .Ev("SetFeel", {T1(0), T1(10), T2(0), T2(8), T1(1), T1(3)})
      .Label("markUp");
}

void VillagerMarkCloses(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kVillagerMarkVar), B(1)})
      .IfGoto(1, kNe, 0, "markShown")
      .Ev("SetScenarioVar", {T1(kVillagerMarkVar), T4(1)})
      .Ev("EndFeel", {T1(0)})
      .Label("markShown");
}

// Map 63's events, near the arrival, blocks 6-15, story variables 90-99, chest flags 90-99:
// the NPC (actor 10) talks (block 6) and, after its second answer, a picture scene (block 8) wipes
// from "visu01a.bmp" to "visu02a.bmp"; a door leads from the north into the walled yard south-west
// of the arrival and a warp point at the yard's west end back out; north of the arrival an item
// chest (the antidote, item 7) and a gold chest (300) stand south of the leader's top row, and
// west of them a warp point with an event (block 7) fades out and takes the party to map 1's east
// side.
constexpr int kTalkVar = 90;  // the NPC's last answer + 1
constexpr int kArrivalNpc = 10;

void ArrivalEvents(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("RegisterDoor", {T1(0), T2(58), T2(58), T2(0), T2(54), T2(60), T2(0), T1(3), T1(23)})
      .Ev("RegisterWarpPoint", {T1(0), T2(50), T2(58), T2(0), T2(51), T2(63), T2(16), T2(60), T2(48), T2(0), T1(1),
                                T1(255)})
      .Ev("RegisterWarpEvent", {T1(1), T2(40), T2(28), T2(0), T2(43), T2(35), T2(16), T1(1), T1(7), T1(41)})
      .Ev("RegisterChest", {T1(90), T2(54), T2(32), T2(0), T2(7)})
      .Ev("RegisterMoneyChest", {T1(91), T2(70), T2(32), T2(0), T4(300)})
      .Ev("SetTalkEvent", {T1(kArrivalNpc), T1(6)});
}

// The talk: the NPC's message with its face and name, two choices each answered with its own
// line; the second answer goes on to the picture scene.
void ArrivalTalk(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(6)
      .Ev("OpenMessage", {T1(kArrivalNpc), T1(0), T1(0), T1(1)})
      .Ev("AddText", {S(Body("바람이　멎으면　무엇을　하겠나？"))})
      .Ev("WaitText")
      .Ev("EvAddChoice", {S("길을　떠난다")})
      .Ev("EvAddChoice", {S("그림을　본다")})
      .Ev("WaitChoice", {B(0)})
      .Inc(0)
      .Ev("SetScenarioVar", {T1(kTalkVar), T4L(0)})
      .IfGoto(0, kEq, 2, "talk.second")
      .Ev("AddText", {S("\n" + Body("그래，바람이　너를　따를　것이다．"))})
      .Ev("WaitText")
      .Ev("CloseMessage")
      .End()
      .Label("talk.second")
      .Ev("AddText", {S("\n" + Body("그렇다면　옛　그림을　보여　주지．"))})
      .Ev("WaitText")
      .Ev("CloseMessage")
      .Goto("picture.scene");
}

// The picture scene: "visu01a.bmp" over the whole view, then the wipe to "visu02a.bmp", a
// while of it, and the field again.
void PictureScene(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(8)
      .Label("picture.scene")
      .Ev("EvOpenVisual", {T1(0)})
      .Ev("EvLoadVisualPicture", {T1(0), T1(1), B('a')})
      .Ev("EvLoadVisualPicture", {T1(1), T1(2), B('a')})
      .Ev("EvSetVisualPictureLayer", {T1(0), T1(0), T1(0), T1(1), T1(0)})
      .WaitFrames(20)
      .Ev("EvRunVisualEffect", {T1(0), T1(1), T1(0), T1(2)})
      .WaitFrames(30)
      .Ev("EvCloseVisual")
      .End();
}

// The warp point's event: out as by the west edge, onto map 1's east side.
void WarpToMapOne(kt::test::ScriptAsm& s) { LeaveByEdge(s, 7, 1, "scr_001"); }

void ArrivalEventBlocks(kt::test::ScriptAsm& s) {
  ArrivalTalk(s);
  WarpToMapOne(s);
  PictureScene(s);
}

// Map 63's save point: an examine trigger (area slot 0) on the torch's cell starts block 9, which
// opens the save point.
void TownSavePointTrigger(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  const int x = 2 * kTownSavePointCell[0], y = 2 * kTownSavePointCell[1];
  s.Ev("RegisterAreaTrigger", {T1(0), T4(x), T4(y), T4(0), T4(x + 1), T4(y + 1), T4(16), T1(kSavePointBlock), T1(3)});
}
void TownSavePointBlock(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(kSavePointBlock).Ev("VisitFacility", {T1(3), T1(2)}).End();
}

// The walled yard's east end, off the way between the door's arrival, the street's door and the
// west end: the old writing on the east wall, examined facing it from the east end (area slot 1,
// the wall's half-cells 62-63, which only the leader's x 56 facing east reaches, rows 60-61),
// starts block 11, which asks whether the story ends. Its first box, lit when the boxes open, keeps the story going; the second starts the
// ending.
constexpr int kYardEndingBlock = 11;
void YardEndingTrigger(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("RegisterAreaTrigger", {T1(1), T4(62), T4(60), T4(0), T4(63), T4(61), T4(16), T1(kYardEndingBlock), T1(3)});
}
void YardEndingBlock(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(kYardEndingBlock)
      .Ev("OpenNarration", {T1(1)})
      .Ev("SetNarrationText", {S(Body("벽에　낡은　글씨가　있다．이야기를　끝낼까？"))})
      .Ev("EvAddChoice", {S("그만둔다")})
      .Ev("EvAddChoice", {S("끝낸다")})
      .Ev("WaitChoice", {B(0)})
      .IfGoto(0, kNe, 1, "ending.not")
      .Ev("SetNarrationText", {S(Body("바람이　멎고，이야기가　끝난다．"))})
      .Ev("WaitText")
      .Ev("CloseMessage")
      .Ev("StartEnding")
      .Label("ending.not")
      .Ev("CloseMessage")
      .End();
}

// The first arrival, a new game's, stands in the middle (half-cell 64, 48); a game loaded on the
// map stays where it was saved.
void PlaceOnTheFirstArrival(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kPanShownVar), B(0)})
      .IfGoto(0, kNe, 0, "notFirst")
      .Ev("PlacePartyLeader", {T4(64), T4(48), T4(0), T1(0)})
      .Label("notFirst");
}

// The way between map 63's walled yard and the street: the yard's south wall, examined from
// inside the yard (area slot 2, half-cells 52-55 below the leader's row 61), starts block 12,
// which sets the edge variable to 3 and takes the party to the street; the street's south side
// (block 7) sets it to 4 and brings the party back into the yard.
constexpr int kIntoStreet = 3, kOutOfStreet = 4;
constexpr int kStreetDoorBlock = 12, kStreetExitBlock = 7;

void StreetDoor(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("RegisterAreaTrigger", {T1(2), T4(52), T4(62), T4(0), T4(55), T4(63), T4(16), T1(kStreetDoorBlock), T1(3)});
}
void StreetDoorBlock(kt::test::ScriptAsm& s) { LeaveByEdge(s, kStreetDoorBlock, kIntoStreet, "scr_070"); }
// Back in the yard, west of the warp point, facing down.
void ArriveFromTheStreet(kt::test::ScriptAsm& s) { ArriveFacing(s, kOutOfStreet, 54, 60, 0, "fromStreet"); }

// An examine trigger for the picture in cell (c, r) of the street: the leader drawn under it stands
// at half-cells x 2c - 2 and 2c - 1 (cell x/2 + 1), so the trigger's box lies a cell to the left of
// the picture's. The examine box reaches past a neighbour two cells away, and the first trigger
// that answers wins: each row registers west to east, so that the one above the leader comes first.
void StreetExamineTrigger(kt::test::ScriptAsm& s, int slot, const int* cell, int block) {
  using namespace kt::test;
  const int x = 2 * cell[0] - 2, y = 2 * cell[1];
  s.Ev("RegisterAreaTrigger", {T1(slot), T4(x), T4(y), T4(0), T4(x + 1), T4(y + 1), T4(16), T1(block), T1(3)});
}

// The street's slot machines: an examine trigger on each machine starts block 5, machine 0 at 1
// coin a play, or block 6, machine 2 at 3 coins.
constexpr int kSlotMachineBlocks[2] = {5, 6};
constexpr int kSlotMachinePlays[2][2] = {{0, 1}, {2, 3}};
void SlotMachineBlocks(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  for (int k = 0; k < 2; ++k)
    s.Block(kSlotMachineBlocks[k]).Ev("PlaySlots", {T1(kSlotMachinePlays[k][0]), T1(kSlotMachinePlays[k][1])}).End();
}

// The street's counters: an examine trigger on each counter starts blocks 20-25, which open the
// item shop, the weapon shop, the bidding shop, the bank, the coin exchange and the race's betting
// counter.
constexpr int kStreetShopBlocks[kStreetShops] = {20, 21, 22, 23, 24, 25};
constexpr int kStreetShopTypes[kStreetShops] = {0, 1, 2, 8, 9, 10};

// The machines' row, west to east (area slots 0-7): the three shops west of the machines, the
// machines, the three counters east of them.
void StreetRowTriggers(kt::test::ScriptAsm& s) {
  int slot = 0;
  for (int k = 0; k < 3; ++k) StreetExamineTrigger(s, slot++, kStreetShopCells[k], kStreetShopBlocks[k]);
  for (int k = 0; k < 2; ++k) StreetExamineTrigger(s, slot++, kSlotMachineCells[k], kSlotMachineBlocks[k]);
  for (int k = 3; k < kStreetShops; ++k) StreetExamineTrigger(s, slot++, kStreetShopCells[k], kStreetShopBlocks[k]);
}
void StreetShopBlocks(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  for (int k = 0; k + 1 < kStreetShops; ++k)
    s.Block(kStreetShopBlocks[k]).Ev("VisitFacility", {T1(kStreetShopTypes[k]), T1(0)}).End();
}

// The race: after a bet (story variable 11) the betting counter's block goes on to the race
// course, map 74, whose block 0 lines the runners up, runs the race in the tactical mode, tells
// the result, clears the bet and brings the leader back below the counter.
constexpr int kIntoRace = 7, kOutOfRace = 8;
constexpr int kRaceBetFlag = 11;

void BettingCounterBlock(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(kStreetShopBlocks[kStreetShops - 1])
      .Ev("VisitFacility", {T1(kStreetShopTypes[kStreetShops - 1]), T1(0)})
      .Ev("GetScenarioVar", {T1(kRaceBetFlag), B(0)})
      .IfGoto(0, kNe, 1, "noBet")
      .Ev("SetScenarioVar", {T1(kEdgeVar), T4(kIntoRace)})
      .Ev("FadeOut", {T1(12)})
      .Ev("IsFading")
      .Ev("LoadNamedScript", {S("scr_074")})
      .Label("noBet")
      .End();
}
void ArriveFromTheRace(kt::test::ScriptAsm& s) {
  ArriveFacing(s, kOutOfRace, 2 * kStreetShopCells[kStreetShops - 1][0], 38, 4, "fromRace");
}

// "SCR\scr_074.scr": the party stands south of the runners' places and watches.
kt::test::Bytes RaceCourseScript() {
  using namespace kt::test;
  ScriptAsm s;
  char street[16];
  std::snprintf(street, sizeof street, "scr_%03d", kStreetMap);
  s.Block(0)
      .Ev("ChangeEventMap", {T1(kRaceCourseMap)})
      .Ev("SetScenarioVar", {T1(kEdgeVar), T4(0)})
      .Ev("PlacePartyLeader", {T4(kRaceWatchPlace[0]), T4(kRaceWatchPlace[1]), T4(0), T1(4)})
      .Ev("RaceLineUp");
  // The line-up hides the runners; each registered place is shown.
  for (int place = 0; place < 5; ++place) {
    const std::string skip = "noRunner" + std::to_string(place);
    s.Ev("GetActorRegistered", {T1(place), B(0)}).IfGoto(0, kEq, 0, skip.c_str()).Ev("SetAnimeDisp", {T1(place), T1(1)}).Label(skip.c_str());
  }
  s.Ev("FadeIn", {T1(12)})
      .Ev("IsFading")
      .Ev("MapBattle")
      .Ev("RaceResult")
      .Ev("WaitText")
      .Ev("CloseMessage")
      .Ev("SetScenarioVar", {T1(kRaceBetFlag), T4(0)})
      .Ev("SetScenarioVar", {T1(kEdgeVar), T4(kOutOfRace)})
      .Ev("FadeOut", {T1(12)})
      .Ev("IsFading")
      .Ev("LoadNamedScript", {S(street)})
      .End();
  return s.File();
}

// The house's counters on the street: examine triggers (area slots 8-10, west to east) start
// block 26, the class change, 27, the carpenter, and 28, the way to the home village; coming back
// from the village the leader stands above its door, facing up.
constexpr int kIntoVillage = 5, kOutOfVillage = 6;
constexpr int kHouseCounterBlocks[3] = {26, 27, 28};

void HouseCounterTriggers(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  for (int k = 0; k < 3; ++k) StreetExamineTrigger(s, 8 + k, kHouseCounterCells[k], kHouseCounterBlocks[k]);
}
void HouseCounterBlocks(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(kHouseCounterBlocks[0]).Ev("VisitFacility", {T1(6), T1(0)}).End();
  s.Block(kHouseCounterBlocks[1]).Ev("VisitFacility", {T1(7), T1(0)}).End();
  LeaveByEdge(s, kHouseCounterBlocks[2], kIntoVillage, "scr_073");
}
void ArriveFromTheVillage(kt::test::ScriptAsm& s) {
  ArriveFacing(s, kOutOfVillage, 2 * kHouseCounterCells[2][0], 2 * kHouseCounterCells[2][1] - 4, 4, "fromVillage");
}

// "SCR\scr_070.scr", the street's script: block 0 sets the map up and lines the party up where
// the load centred the view (a game started or loaded on the street stands there); coming from the
// yard the leader stands at the arrival facing the machines, and the field fades in. The
// machines' and the shops' triggers, and an invisible warp point across its south part, back to
// the yard.
kt::test::Bytes StreetScript() {
  using namespace kt::test;
  ScriptAsm s;
  s.Block(0).Ev("ChangeEventMap", {T1(kStreetMap)}).Ev("LineUpParty");
  ArriveFacing(s, kIntoStreet, 48, 50, 4, "fromYard");
  ArriveFromTheVillage(s);
  ArriveFromTheRace(s);
  FadeInOnArrival(s);
  StreetRowTriggers(s);
  HouseCounterTriggers(s);
  // The way back across the south part: below the arrival and machine 0 three cells further down.
  const int exits[3][3] = {{36, 43, 56}, {44, 59, 62}, {60, 73, 56}};  // half-cells x0, x1, top row
  for (int k = 0; k < 3; ++k)
    s.Ev("RegisterWarpEvent", {T1(k), T2(exits[k][0]), T2(exits[k][2]), T2(0), T2(exits[k][1]), T2(exits[k][2] + 7), T2(16),
                               T1(1), T1(kStreetExitBlock), T1(41)});
  s.Yield()
      .End();
  SlotMachineBlocks(s);
  StreetShopBlocks(s);
  BettingCounterBlock(s);
  HouseCounterBlocks(s);
  LeaveByEdge(s, kStreetExitBlock, kOutOfStreet, "scr_063");
  // The warps are the street's way out: the counters' row keeps the leader off the north edge,
  // the warps catch it before the south one, below the arrival three cells further than elsewhere,
  // so that a step down from the arrival stays on the street; the west and east ends of the
  // leader's reach are where a player stands under the first and the last counter.
  return s.File();
}

// "SCR\scr_063.scr", the script of map 63: block 0 sets the map up, places the party (in the
// middle on the first arrival, at the edge or the world map's arrival when it comes that way),
// turns the screen black and, a whole frame later, fades it in over 16 frames; then the first
// arrival's camera pan and its story.
kt::test::Bytes ArrivalScript() {
  using namespace kt::test;
  ScriptAsm s;
  s.Block(0).Ev("ChangeEventMap", {T1(63)}).Ev("SetMapColorCycle", WaterColourCycle());
  PlaceOnTheFirstArrival(s);
  ArriveFromTheEast(s);
  ArriveFromTheStreet(s);
  WorldMapArrival(s, 64, 48, 4);
  ComeOutOfTheDungeon(s);
  PlaceTheVillager(s);
  ArrivalEvents(s);
  StreetDoor(s);
  TownSavePointTrigger(s);
  YardEndingTrigger(s);
  s.Ev("FadeOut", {T1(0)})
      .WaitFrames(1)
      .Ev("FadeIn", {T1(16)});
  VillagerMarkShows(s);
  PanOnTheFirstArrival(s);
  VillagerMarkCloses(s);
  s.Yield();
  ArrivalStory(s);
  SecondChapterLine(s);
  s.End();
  LeaveByTheWestEdge(s);
  WorldMapEdge(s, 0);
  ArrivalEventBlocks(s);
  TownSavePointBlock(s);
  YardEndingBlock(s);
  StreetDoorBlock(s);
  return s.File();
}

// "SCR\scr_073.scr", the home village's script: block 0 builds the village from the house's
// rooms (which places the rooms' keepers and their triggers), lines the party up where the view is
// centred, places the leader at the arrival
// from the street, facing the counter of room 1 (a game loaded in the village stays where it
// was placed), and fades in; each of the four edges (blocks 1-4) leads back to the street.
// Blocks 160 and 166, the triggers of the lodging and the smithy, open the bedroom (whose night
// ends as the inn's does) and the blacksmith.
constexpr int kBedroomBlock = 160, kSmithyBlock = 166;

kt::test::Bytes HomeVillageScript() {
  using namespace kt::test;
  ScriptAsm s;
  s.Block(0).Ev("EvSetupHomeVillage").Ev("LineUpParty");
  ArriveFacing(s, kIntoVillage, kHomeArrival[0], kHomeArrival[1], 4, "fromStreet");
  FadeInOnArrival(s);
  s.Yield().End();
  StayBlock(s, kBedroomBlock, 1, "bedroom.left");
  s.Block(kSmithyBlock).Ev("VisitFacility", {T1(11), T1(0)}).End();
  char street[16];
  std::snprintf(street, sizeof street, "scr_%03d", kStreetMap);
  for (int edge = 1; edge <= 4; ++edge) LeaveByEdge(s, edge, kOutOfVillage, street);
  return s.File();
}

// "SCR\scr_%03d.scr" of a field map that a world map place leads to and nothing more: block 0
// sets the map up and places the leader at the place's arrival; the south edge leads back to the
// world map at the place given (map 0 serves places 3 and 4, and leads back to 3).
kt::test::Bytes PlaceScript(int map, int place) {
  using namespace kt::test;
  ScriptAsm s;
  s.Block(0).Ev("ChangeEventMap", {T1(map)});
  WorldMapArrival(s, 40, 40, 4);
  FadeInOnArrival(s);
  s.End();
  WorldMapEdge(s, place);
  return s.File();
}

}  // namespace

bool WriteMapScripts() {
  bool ok = MakeFolder(g_root + "/SCR");
  ok = ok && WriteFile("SCR/scr_000.scr", PlaceScript(0, 3));
  ok = ok && WriteFile("SCR/scr_001.scr", FieldScript());
  ok = ok && WriteFile("SCR/scr_063.scr", ArrivalScript());
  ok = ok && WriteFile("SCR/scr_068.scr", RainScript());
  ok = ok && WriteFile("SCR/scr_070.scr", StreetScript());
  ok = ok && WriteFile("SCR/scr_072.scr", PlaceScript(72, 1));
  ok = ok && WriteFile("SCR/scr_073.scr", HomeVillageScript());
  ok = ok && WriteFile("SCR/scr_074.scr", RaceCourseScript());
  return ok;
}

}  // namespace kt::sample

/*
 * Assembles event scripts in memory: each instruction method appends its opcode and operands to
 * one growing byte buffer and returns the assembler so that calls can be chained. Labels and
 * blocks record positions in that buffer, so their place among the calls matters. Jumps to labels
 * leave a four-byte placeholder and a fixup, which Code() resolves on a copy once the positions
 * are known. File() puts the header and the block table in front of the resolved code.
 */
#include "tests/support/script_asm.h"

#include <sstream>
#include <stdexcept>

#include "tests/support/temp_folder.h"

namespace kt::test {

namespace {

// The position in this table is the opcode minus 0x40, so order matters and a name inserted in the
// middle renumbers all that follow. The 148 entries cover 0x40 to 0xD3. The array size, the loop
// in EventOpcode and the upper bound in EventOpName must change together; a size larger than the
// list would leave null pointers that the name search compares against.
const char* const kEventNames[148] = {
    // 0x40
    "SetScenarioVar", "GetScenarioVar", "LoadNamedScript", "ChangeEventMap", "EvSetupHomeVillage",
    "EvPasteMapPiece", "SetMapAttrRect", "SetMapColorCycle", "LoadBgPicture", "SetBgParam",
    "SetMapCenter", "SetScroll", "SetScrollPixel", "MoveCamera", "MoveCameraPixel", "MoveCameraPath",
    // 0x50
    "WaitCameraMove", "LoadPartyActorGraphics", "LoadActorGraphics", "LoadNpcGraphics",
    "LoadEventMonsterGraphics", "FreeActorGraphics", "LoadFeelMarks", "FreeFeelMarks", "SetFeel",
    "EndFeel", "RegisterPartyActor", "RegisterNpc", "RegisterNpcNoName", "UnregisterActor",
    "RegisterEventSprite", "UnregisterEventSprite",
    // 0x60
    "SetUnitEx", "ResetUnitEx", "SetAnimeNo", "SetAnimeMode", "SetAnimePri", "WaitAnime",
    "SetAnimeDisp", "SetPartyDisp", "SetAnimeShadow", "GetUnitPos", "SetUnitPos", "SetUnitPosPixel",
    "MoveUnitPos", "SetNpcNoTurn", "SetUnitMotion", "SetUnitDir",
    // 0x70
    "SetUnitDel", "SetUnitMove", "SetUnitMovePixel", "SetUnitMovePath", "SetUnitJump",
    "SetUnitJumpPixel", "SetUnitRandom", "WaitUnitMove", "LineUpParty", "PlacePartyLeader",
    "OpenMessage", "OpenMessageShort", "OpenNarration", "OpenMessageMember", "CloseMessage",
    "SetMessageFrame",
    // 0x80
    "MoveMessageWindow", "ShakeMessageWindow", "WaitFaceScale", "SetFace", "ChangeFace", "SetName",
    "ChangeFaceText", "SetNarrationText", "AddText", "ClearName", "WaitText", "WaitFrame", "WaitTime",
    "EvAddChoice", "WaitChoice", "Quake",
    // 0x90
    "RegisterAreaTrigger", "ClearAreaTrigger", "SetTalkEvent", "SetTalkEventAt", "ClearTalkEvent",
    "FadeIn", "FadeOut", "FadeScreen", "IsFading", "SetMapSaturation", "TintActorGraphic",
    "RegisterWarpPoint", "RegisterDoor", "RegisterWarpEvent", "RegisterDoorEvent", "SetDoorOpen",
    // 0xA0
    "RegisterChest", "RegisterMoneyChest", "VisitFacility", "PlaySlots", "NullWaitCommand",
    "MapBattle", "EvOpenVisual", "EvCloseVisual", "EvLoadVisualPicture", "EvLoadVisualOverlay",
    "EvFreeVisualPicture", "EvFreeVisualOverlay", "EvSetVisualPictureLayer",
    "EvSetVisualOverlayLayer", "EvSetVisualColourLayer", "EvSetVisualLayerVisible",
    // 0xB0
    "EvSetVisualLayerPriority", "EvSetVisualLayerColour", "EvSetVisualLayerGeometry",
    "EvRunVisualEffect", "GoToWorldMap", "EnterDungeon", "EvPlayBgm", "EvStopBgm", "EvFadeBgm",
    "EvWaitBgmFade", "EvPlayVoice", "StopVoice", "EvPlaySeChannel", "EvStopSeChannel",
    "EvFadeSeChannel", "EvWaitSeFade",
    // 0xC0
    "EvShowHud", "EvAddTension", "ChangePartyStatus", "JoinOrLeaveParty", "EvSetMoney", "EvAddMoney",
    "EvGetMoney", "EvAddItem", "EvCountItem", "EvShowPopup", "EvShowPopupSized", "EvHidePopup",
    "QuakeEx", "EvSetVisualMode", "SetUnitAppear", "RaceLineUp",
    // 0xD0
    "GetActorRegistered", "SetWeather", "RaceResult", "StartEnding",
};

Operand Typed(char kind, bool local, int32_t value) { return {kind, local, value, {}}; }

}  // namespace

// The Src constructor always makes an immediate, so the flag is set afterwards. This is what
// separates SetVar(3, 7) from SetVar(3, L(7)).
Src L(int local) {
  Src s(local);
  s.local = true;
  return s;
}

// Carries a finished code offset instead of a label, so Jump writes it straight away and records
// no fixup.
Target At(uint32_t offset) {
  Target t("");
  t.offset = offset;
  return t;
}

Operand T1(int value) { return Typed('1', false, value); }
Operand T1L(int local) { return Typed('1', true, local); }
Operand T2(int value) { return Typed('2', false, value); }
Operand T2L(int local) { return Typed('2', true, local); }
Operand T4(int32_t value) { return Typed('4', false, value); }
Operand T4L(int local) { return Typed('4', true, local); }
Operand B(int value) { return Typed('b', false, value); }
Operand S(const std::string& text) { return {'s', false, 0, text}; }

// Linear search with an exact, case-sensitive match; the first entry, SetScenarioVar, gives 0x40.
int EventOpcode(const std::string& name) {
  for (int i = 0; i < 148; ++i)
    if (name == kEventNames[i]) return 0x40 + i;
  return -1;
}

const char* EventOpName(int op) { return op >= 0x40 && op <= 0xD3 ? kEventNames[op - 0x40] : "?"; }

// Low byte first; -2 is written as FE FF.
void ScriptAsm::I16(int v) {
  Byte(v & 0xFF);
  Byte((v >> 8) & 0xFF);
}

// Works on the unsigned value, so negative numbers are written as their two's complement bytes,
// lowest first.
void ScriptAsm::I32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) Byte(static_cast<int>((u >> (8 * i)) & 0xFF));
}

void ScriptAsm::Jump(const Target& t) {
  // The fixup must be taken before I32 moves the position, since it has to point at the first of
  // the four bytes. For a labelled target those bytes are only a placeholder until Code() fills
  // them in, which is what allows jumps to labels defined later.
  if (!t.label.empty()) fixups_.push_back({t.label, Here()});
  I32(static_cast<int32_t>(t.offset));
}

// The stored entry is one more than the offset, so a block at offset 0 has entry 1 and differs
// from the 0 of a block that was never defined.
ScriptAsm& ScriptAsm::Block(int n) { return BlockEntry(n, Here() + 1); }

ScriptAsm& ScriptAsm::BlockEntry(int n, uint32_t entry) {
  // The mask keeps the index inside the 256 entries: 256 wraps to block 0. Setting a block again
  // replaces its earlier entry.
  blocks_[n & 255] = entry;
  return *this;
}

ScriptAsm& ScriptAsm::Label(const std::string& name) {
  labels_.push_back({name, Here()});
  return *this;
}

ScriptAsm& ScriptAsm::End() {
  Byte(0x01);
  return *this;
}

// A local takes one byte and an immediate four. The opcode alone tells the two apart, so each
// caller must choose it from the same x.local.
void ScriptAsm::Source(Src x) {
  if (x.local)
    Byte(x.value);
  else
    I32(x.value);
}

// The even opcode is the form with a local and the next odd one the form with an immediate.
// SetVar(3, L(7)) gives 02 03 07, while SetVar(3, 7) gives 03 03 07 00 00 00.
ScriptAsm& ScriptAsm::TwoForm(int op, int a, Src x) {
  Byte(x.local ? op : op + 1);
  Byte(a);
  Source(x);
  return *this;
}

// The same opcode pairing as TwoForm, with the comparison code between the left local and the
// right-hand value. The caller must append the jump target or targets next to complete the
// instruction.
void ScriptAsm::Condition(int op, int a, int cmp, Src x) {
  Byte(x.local ? op : op + 1);
  Byte(a);
  Byte(cmp);
  Source(x);
}

ScriptAsm& ScriptAsm::One(int op, int a) {
  Byte(op);
  Byte(a);
  return *this;
}

ScriptAsm& ScriptAsm::SetVar(int a, Src x) { return TwoForm(0x02, a, x); }

ScriptAsm& ScriptAsm::SwapVar(int a, int b) {
  One(0x04, a);
  Byte(b);
  return *this;
}

ScriptAsm& ScriptAsm::RandomVar(int a) { return One(0x05, a); }

ScriptAsm& ScriptAsm::IfGoto(int a, int cmp, Src x, Target t) {
  Condition(0x06, a, cmp, x);
  Jump(t);
  return *this;
}

// Both targets follow the condition, t1 first. Each gets its own fixup, so a label and a raw
// offset can be mixed.
ScriptAsm& ScriptAsm::IfElseGoto(int a, int cmp, Src x, Target t1, Target t2) {
  Condition(0x08, a, cmp, x);
  Jump(t1);
  Jump(t2);
  return *this;
}

ScriptAsm& ScriptAsm::Loop(int a, Target t) {
  One(0x0A, a);
  Jump(t);
  return *this;
}

ScriptAsm& ScriptAsm::Goto(Target t) {
  Byte(0x0B);
  Jump(t);
  return *this;
}

ScriptAsm& ScriptAsm::Inc(int a) { return One(0x0C, a); }
ScriptAsm& ScriptAsm::Dec(int a) { return One(0x0D, a); }
ScriptAsm& ScriptAsm::Not(int a) { return One(0x0E, a); }
ScriptAsm& ScriptAsm::Neg(int a) { return One(0x0F, a); }
ScriptAsm& ScriptAsm::Add(int a, Src x) { return TwoForm(0x10, a, x); }
ScriptAsm& ScriptAsm::Sub(int a, Src x) { return TwoForm(0x12, a, x); }
ScriptAsm& ScriptAsm::Mul(int a, Src x) { return TwoForm(0x14, a, x); }
ScriptAsm& ScriptAsm::Div(int a, Src x) { return TwoForm(0x16, a, x); }
ScriptAsm& ScriptAsm::Mod(int a, Src x) { return TwoForm(0x18, a, x); }
ScriptAsm& ScriptAsm::And(int a, Src x) { return TwoForm(0x1A, a, x); }
ScriptAsm& ScriptAsm::Or(int a, Src x) { return TwoForm(0x1C, a, x); }
ScriptAsm& ScriptAsm::Xor(int a, Src x) { return TwoForm(0x1E, a, x); }

// Encodes each token as a tag byte and its data: 0 with a four-byte constant, 1 with a local's
// number, 2 with an operator code. "l0 3 +" becomes 01 00, 00 03 00 00 00, 02 06. The items are
// collected first because their total size in bytes, 9 here, is written before them. The
// expression is not checked for balance, and a token that is not a number makes std::stoll or
// std::stoi throw.
ScriptAsm& ScriptAsm::CalcExpr(int a, const std::string& postfix) {
  std::vector<uint8_t> items;
  std::istringstream in(postfix);
  for (std::string token; in >> token;) {
    const std::string ops = "+-*/%";
    // The length test keeps negative constants such as "-5" from being read as a minus operator.
    if (token.size() == 1 && ops.find(token[0]) != std::string::npos) {
      items.push_back(2);
      // The order of ops fixes the codes: + is 6, - is 7, * is 8, / is 9 and % is 10, so "@6"
      // encodes the same as "+".
      items.push_back(static_cast<uint8_t>(6 + ops.find(token[0])));
    } else if (token[0] == '@') {
      items.push_back(2);
      items.push_back(static_cast<uint8_t>(std::stoi(token.substr(1))));
    } else if (token[0] == 'l') {
      items.push_back(1);
      items.push_back(static_cast<uint8_t>(std::stoi(token.substr(1))));
    } else {
      uint32_t v = static_cast<uint32_t>(std::stoll(token));
      items.push_back(0);
      for (int i = 0; i < 4; ++i) items.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
  }
  One(0x20, a);
  I16(static_cast<int>(items.size()));
  return Raw(items);
}

ScriptAsm& ScriptAsm::PushVars() {
  Byte(0x21);
  return *this;
}

ScriptAsm& ScriptAsm::PopVars() {
  Byte(0x22);
  return *this;
}

ScriptAsm& ScriptAsm::CallBlock(int n) { return One(0x23, n); }

ScriptAsm& ScriptAsm::Return() {
  Byte(0x24);
  return *this;
}

ScriptAsm& ScriptAsm::WaitFrames(int16_t count) {
  Byte(0x25);
  I16(count);
  return *this;
}

ScriptAsm& ScriptAsm::WaitMs(int16_t count) {
  Byte(0x26);
  I16(count);
  return *this;
}

ScriptAsm& ScriptAsm::Yield() {
  Byte(0x27);
  return *this;
}

// The path is written after a one-byte length and without a terminator, so it must not exceed 255
// bytes.
ScriptAsm& ScriptAsm::ChainScript(const std::string& path) {
  One(0x28, static_cast<int>(path.size()));
  return Raw(std::vector<uint8_t>(path.begin(), path.end()));
}

// A misspelt name throws here, before anything is appended. The overload that takes a number
// accepts any opcode, and neither checks the operands against what the opcode expects.
ScriptAsm& ScriptAsm::Ev(const std::string& name, const std::vector<Operand>& operands) {
  int op = EventOpcode(name);
  if (op < 0) throw std::logic_error("unknown event opcode " + name);
  return Ev(op, operands);
}

ScriptAsm& ScriptAsm::Ev(int op, const std::vector<Operand>& operands) {
  Byte(op);
  for (const Operand& o : operands) {
    switch (o.kind) {
      case 'b':
        Byte(o.value);
        break;
      case 's':
        // Strings have a one-byte length in front and no terminator, which limits them to 255
        // bytes.
        Byte(static_cast<int>(o.text.size()));
        Raw(std::vector<uint8_t>(o.text.begin(), o.text.end()));
        break;
      default:
        // Typed operands begin with a tag, 0 for a local and 1 for an immediate. Unlike in the
        // core instructions, the value keeps the width of its kind even for a local: T2L(3) gives
        // 00 03 00 and T4(5) gives 01 05 00 00 00.
        Byte(o.local ? 0 : 1);
        if (o.kind == '1')
          Byte(o.value);
        else if (o.kind == '2')
          I16(o.value);
        else
          I32(o.value);
        break;
    }
  }
  return *this;
}

// Appends the bytes as they are. Labels placed afterwards stay correct because Here() counts them,
// but a jump encoded by hand gets no fixup.
ScriptAsm& ScriptAsm::Raw(const std::vector<uint8_t>& bytes) {
  code_.insert(code_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::vector<uint8_t> ScriptAsm::Code() const {
  // Patching a copy leaves the placeholders in code_, so Code() can be called repeatedly and more
  // instructions added in between.
  std::vector<uint8_t> code = code_;
  for (const auto& [label, at] : fixups_) {
    const std::pair<std::string, uint32_t>* found = nullptr;
    // The search does not stop at the first match, so when a label was defined twice the last
    // definition wins.
    for (const auto& l : labels_)
      if (l.first == label) found = &l;
    if (!found) throw std::logic_error("unknown label " + label);
    // Writes the label's plain code offset, counted from the start of the code: no 1 is added as
    // for block entries, and the file header is not included.
    for (int i = 0; i < 4; ++i) code[at + i] = static_cast<uint8_t>(found->second >> (8 * i));
  }
  return code;
}

std::vector<uint8_t> ScriptAsm::File() const {
  std::vector<uint8_t> code = Code();
  std::vector<uint8_t> file;
  auto put32 = [&file](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  file = {0x45, 0x00, 0x56, 0x00};
  // The size field covers the whole file: 8 bytes for the signature and this field, 256 * 4 = 1024
  // for the block table, and the code.
  put32(static_cast<uint32_t>(1032 + code.size()));
  for (uint32_t entry : blocks_) put32(entry);
  file.insert(file.end(), code.begin(), code.end());
  return file;
}

void ScriptAsm::Write(const TempGameFolder& folder, const std::string& relative) const {
  folder.Write(relative, File());
}

}  // namespace kt::test

// The item menu on real state: an item table of the menu's ids, five roster members (three
// walking, a reserve standing and one knocked out), the menu pictures, the 20-dot font, the
// digit font and the three interface sounds (only the one a test listens for is on disc).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/digit_font.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "menus/item_menu.h"
#include "menus/item_use.h"
#include "platform/headless/headless.h"
#include "tests/game/message_fixture.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/item_writer.h"
#include "tests/support/menu_pictures.h"
#include "tests/support/wav_writer.h"

namespace kt::test {

// Ids of the fixture's items beyond the usable ones 1-19.
constexpr int kStatItem = 20, kSpellBook = 21, kTechBook = 22, kBookNoSpell = 23, kBookSpell200 = 24;
constexpr int kKeyItem = 25, kType22Item = 26, kFlag2Item = 27, kType0Item = 28, kType255Item = 29;
constexpr int kWeapon = 30, kStatItemNotFor1 = 31, kBookTech200 = 32, kNegativeHpItem = 4;

class ItemMenuFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    InitFontSystem();
    WriteFont20(folder);
    LoadFont(0, 20);
    LoadPackImage("grpdata.pac", "grp004.bmp", &MenuSheet);
    LoadPackImage("grpdata.pac", "itmmrk.bmp", &ItemMarkPicture);
    LoadPackImage("grpdata.pac", "menumark.bmp", &MenuMarkPicture);
    LoadDigitFont();
    ItemMenuState = {};
    MenuFrameCounter = 0;
    std::memset(ItemBag, 0, sizeof ItemBag);
    std::memset(ForgedItemTable, 0, sizeof ForgedItemTable);
    std::memset(MagicLearnTable, 0, sizeof MagicLearnTable);
    std::memset(TechLearnTable, 0, sizeof TechLearnTable);
    std::memset(CharInitTable, 0, sizeof CharInitTable);
    LoadItems(Items());
    Gold = 1234;
    SetGameMode(4);
    SetSceneState(0);
    ClearMouseRegions();
    SetMenuHotspots();
    MouseState = {};
    MouseRegionState = {};
    MouseRegionState.region = -1;
    MouseState.x = MouseState.y = 700;  // off the screen: no region, no grid cell
    UpdateMouseState();
    const char* const names[5] = {"아린", "보람", "지훈", "세라", "한결"};
    for (int c = 0; c < 5; ++c) std::snprintf(CharInitTable[c].name, sizeof CharInitTable[c].name, "%s", names[c]);
    Walk(0, 0, 100, 100, 20, 40);
    Walk(1, 1, 60, 100, 40, 40);
    Walk(2, 2, 100, 100, 40, 40);
    Reserve(3, 3, 80, 100);
    Reserve(4, 4, 0, 100);
    CharacterTable[4].action = kActionDown;
    SetStatus(kWhoCharacter, 4, kStatusKnockedOut, 1, 0);
    SetStatus(kWhoCharacter, 1, kStatusPoison, 1, 0);
    for (int c = 0; c < 5; ++c) CharacterTable[c].stats.strength = 50;
    Listen("149");
  }
  void TearDown() override {
    CloseAllMenus();
    FreeItemPortraits();
    for (uint16_t*& b : fg_buf) FreeBuffer16(&b);
    FreeImage(&MenuSheet);
    FreeImage(&ItemMarkPicture);
    FreeImage(&MenuMarkPicture);
    FreeDigitFont();
    FreeFonts();
    std::memset(ItemBag, 0, sizeof ItemBag);
    ResetItems();
    SetGameMode(0);
    SettingsBlock.EffectSkip = 0;
    MenuFixture::TearDown();
  }

 public:
  void AddPictures(PackWriter& pack) override {
    pack.AddEntry("LifeBar2.bmp", LifeBarSheetBmp());
    pack.AddEntry("dmoji.bmp", BarFontBmp());
    pack.AddEntry("grp004.bmp", PanelMenuSheetBmp());
    pack.AddEntry("itmmrk.bmp", ItemMarksBmp());
    pack.AddEntry("menumark.bmp", MenuMarksBmp());
    pack.AddEntry("Hdigit.bmp", DigitBmp());
  }

  static ItemRow Row(const char* name, uint32_t type, uint32_t use = 0, int16_t hp = 0, int16_t sp = 0) {
    ItemRow r;
    r.name = name;
    r.type = type;
    r.use = use;
    r.attack = hp;  // the HP amount's field
    r.defence = sp;  // the SP amount's field
    r.equipMask = 0xFF;
    r.description = "설명";
    return r;
  }
  static std::vector<ItemRow> Items() {
    std::vector<ItemRow> rows(40);
    rows[1] = Row("약초", 1, 0x1, 50);
    rows[1].description =
        "상처에　바르는　약초．　한　사람의　ＨＰ를　조금　회복합니다．　쓴맛이　강하다．";
    rows[2] = Row("큰약초", 1, 0x4, 30);
    rows[3] = Row("물약", 1, 0x1, 200);
    rows[kNegativeHpItem] = Row("상한약", 1, 0x1, -20);
    rows[5] = Row("마나초", 1, 0x2, 0, 20);
    rows[6] = Row("마나수", 1, 0x8, 0, 10);
    static const char* const cures[8] = {"해독초", "풀림약", "각성초", "진정제", "목캔디", "기억초", "해동약", "부적"};
    for (int k = 0; k < 8; ++k) rows[7 + k] = Row(cures[k], 1, 0x10u << k);
    rows[15] = Row("부활초", 1, 0x1000);
    rows[16] = Row("만능약", 1, 0xFF0);
    rows[17] = Row("엘릭서", 1, 0x1FF3, 999, 999);
    rows[18] = Row("상인의종", 1);
    rows[19] = Row("귀환석", 1);
    rows[kStatItem] = Row("힘의씨앗", 2);
    rows[kStatItem].attack2 = 5;  // strength's maximum
    rows[kSpellBook] = Row("화염의서", 3);
    rows[kSpellBook].values[0] = 3;
    rows[kTechBook] = Row("치유비전", 4);
    rows[kTechBook].values[1] = 62;
    rows[kBookNoSpell] = Row("빈책", 3);
    rows[kBookSpell200] = Row("이상한책", 3);
    rows[kBookSpell200].values[0] = 200;
    rows[kKeyItem] = Row("열쇠", 8);
    rows[kType22Item] = Row("증표", 22);
    rows[kFlag2Item] = Row("목걸이", 5);
    rows[kFlag2Item].menuFlag = 2;
    rows[kType0Item] = Row("무형", 0);
    rows[kType255Item] = Row("이형", 255);
    rows[kWeapon] = Row("장검", 7);
    rows[kStatItemNotFor1] = Row("지혜의씨앗", 2);
    rows[kStatItemNotFor1].attack2 = 5;
    rows[kStatItemNotFor1].equipMask = 0xFD;
    rows[kBookTech200] = Row("금서", 4);
    rows[kBookTech200].values[1] = 200;
    for (size_t i = 33; i < rows.size(); ++i) rows[i] = Row("잡동사니", 9);
    return rows;
  }
  static void LoadItems(const std::vector<ItemRow>& rows) {
    const Bytes file = ItemTableFile(rows);
    ASSERT_EQ(LoadItemDataFromMemory(file.data(), static_cast<uint32_t>(file.size())), 1);
  }
  void Reserve(int slot, int c, int hp, int maxHp) {
    CharacterTable[c].present = 1;
    CharacterTable[c].stats.hp = static_cast<int16_t>(hp);
    CharacterTable[c].stats.maxHp = static_cast<int16_t>(maxHp);
    CharacterTable[c].stats.maxSp = 40;
    CharacterTable[c].stats.sp = 40;
    CharacterTable[c].fieldSlot = -1;
    Roster[slot] = {1, static_cast<uint32_t>(c), -1};
  }
  static void Bag(const std::vector<int>& ids, int count = 3) {
    std::memset(ItemBag, 0, sizeof ItemBag);
    for (int id : ids) ItemBag[0].stacks[ItemBag[0].used++] = {0, id, count};
  }
  static std::vector<int> BagIds() {
    std::vector<int> ids;
    for (uint32_t i = 0; i < ItemBag[0].used; ++i) ids.push_back(ItemBag[0].stacks[i].id);
    return ids;
  }

  // Only this sound's file is on disc, so the sound count counts it alone.
  void Listen(const std::string& name) {
    for (const char* n : {"147", "148", "149"})
      std::filesystem::remove(folder.path() + "/WAV/" + n + ".wav");
    folder.Write("WAV/" + name + ".wav", WavFile(1, 8000, 8, PatternBytes(40, 7)));
    heardBase = platform::headless::SoundBuffersCreated();
  }
  uint32_t Heard() const { return platform::headless::SoundBuffersCreated() - heardBase; }

  void Frame(const InputRecord& held = {}, const InputRecord& pressed = {}) {
    UpdateMenuInput(held, pressed);
    UpdateMenus();
    DrawMenus(BackBuffer);
  }
  // A key pressed (and held) for one frame.
  void Press(int field) {
    InputRecord r = {};
    r.field[field] = 1;
    Frame(r, r);
  }
  static void Mouse(int x, int y, bool left = false, bool right = false, bool leftHeld = false) {
    MouseState.x = static_cast<uint32_t>(x);
    MouseState.y = static_cast<uint32_t>(y);
    MouseState.leftPressed = left ? 1 : 0;
    MouseState.rightPressed = right ? 1 : 0;
    MouseState.leftHeld = leftHeld ? 1 : 0;
    UpdateMouseState();
  }
  static void MouseAway() { Mouse(700, 700); }

  MenuWindowRecord& Menu() { return MenuWindow[kItemMenu]; }
  // The menu opened and standing at its command bar.
  void OpenItems() {
    OpenMenu(kItemMenu);
    for (int f = 0; f < 12 && !(Menu().shown && MenuStack.opening == -1); ++f) Frame();
    ASSERT_EQ(Menu().shown, 1u);
    ASSERT_EQ(MenuStack.opening, -1);
  }
  // From the command bar into the list of a command.
  void Command(int command) {
    while (Menu().PRM1 != command) Press(kInputRight);
    Press(InputButton(1));
    Frame();
    // The sort runs in the list's first drawing and returns to the command bar.
    if (command != kSortCommand) {
      ASSERT_EQ(Menu().STATE, static_cast<uint32_t>(kItemList));
    }
  }
  // The list cursor onto a cell by keys.
  void ToCell(int cell) {
    while (Menu().PRM1 < cell) Press(Menu().PRM1 + 2 <= cell ? kInputDown : kInputRight);
  }
  // Use the item of a cell on a roster slot and run the use to its result.
  void UseOn(int cell, int slot) {
    ToCell(cell);
    Press(InputButton(1));
    Frame();
    ASSERT_EQ(Menu().STATE, static_cast<uint32_t>(kItemChooseMember));
    while (Menu().PRM1 != slot) Press(kInputRight);
    Press(InputButton(1));
  }
  int RunToResult(int limit = 400) {
    for (int f = 0; f < limit; ++f) {
      if (Menu().STATE == static_cast<uint32_t>(kItemResult)) return f;
      Frame();
    }
    return -1;
  }

  // The fixture set up anew for the next case of a table (the first case has it already).
  void Fresh() {
    if (!fresh) {
      TearDown();
      SetUp();
    }
    fresh = false;
  }

  bool fresh = true;
  uint32_t heardBase = 0;
  HeadlessSound sound;
};

}  // namespace kt::test

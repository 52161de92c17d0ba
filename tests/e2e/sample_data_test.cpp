// Whole-game scenarios on the sample data set that tools/make_sample_data writes: the game's
// entry run in this process on the headless backend with scripted input, and the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/bmp.h"
#include "engine/font.h"
#include "engine/sound.h"
#include "engine/stream.h"
#include "engine/mouse.h"
#include "engine/music_window.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "frontend/bidding_shop.h"
#include "frontend/equip_shop.h"
#include "frontend/item_shop.h"
#include "frontend/scene.h"
#include "game/actors.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/sound_wrappers.h"
#include "game/transitions.h"
#include "game/triggers.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/map_file.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "tests/e2e/game_steps.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/msa_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

namespace fs = std::filesystem;

TEST_F(SampleGame, AStartOnTheSampleDataReachesTheTitleAndClosesCleanly) {
  // What the start-up has read from the sample data, seen at the first pass of the title.
  bool seen = false;
  int cursorWidth = 0, cursorHeight = 0, debugFontWidth = 0;
  bool cursorPalette = false;
  int fontSizes[3] = {};
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || seen) return;
    seen = true;
    cursorWidth = CursorPicture.width;
    cursorHeight = CursorPicture.height;
    cursorPalette = CursorPicture.pixels && CursorPicture.palette;
    debugFontWidth = SmallFont.pixels ? SmallFont.width : 0;
    for (int c = 0; c < 3; ++c) fontSizes[c] = FontContexts[c].glyphs ? FontContexts[c].size : 0;
  };
  EXPECT_EQ(Play(test::AtTitle("at 600 close\n")), 0);
  EXPECT_EQ(cursorWidth, 288);
  EXPECT_EQ(cursorHeight, 240);
  EXPECT_TRUE(cursorPalette);
  EXPECT_EQ(debugFontWidth, 88 + 8 * 65);
  EXPECT_EQ(fontSizes[0], 20);
  EXPECT_EQ(fontSizes[1], 12);
  EXPECT_EQ(fontSizes[2], 16);
  EXPECT_EQ(log.Slice(0, 1 + test::kInitGameSteps.size()), test::Join({"InitGame"}, test::kInitGameSteps));
  EXPECT_GT(log.Count("RunTitleMode"), 100);
  EXPECT_EQ(GetGameMode(), 2u);
  EXPECT_EQ(log.Count("ExitGame") + log.Count("FreeFonts"), 1);
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty()) << platform::headless::MessageBoxLog()[0];
}

TEST_F(SampleGame, TheBuiltProgramPlaysTheSampleDataAndEndsWithZero) {
  EXPECT_EQ(RunProgram("at 800 capture title.png\nat 900 close\n"), 0) << programErrors;
  const std::vector<uint8_t> png = ReadBytes(Game("captures/title.png"));
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  auto be32 = [&](size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
  EXPECT_EQ(be32(16), 640);
  EXPECT_EQ(be32(20), 480);
  const std::vector<uint8_t> store = ReadBytes(Game("program-config/SoftWare_VRX_KT.txt"));
  EXPECT_NE(std::string(store.begin(), store.end()).find("KeyMode=3"), std::string::npos);
}

TEST_F(SampleGame, TheDeveloperStartWaitsForTheLauncherInMode13) {
  platform::headless::SetDeveloperStart(true);
  EXPECT_EQ(Play("at 400 close\n"), 0);
  EXPECT_EQ(DebugLaunch, 1u);
  EXPECT_EQ(GetGameMode(), 13u);
  EXPECT_EQ(log.Count("OpenDebugDialog"), 1);
  EXPECT_EQ(log.Count("RunOpeningMode") + log.Count("RunTitleMode"), 0);
}

// The configured word of the build, typed as characters into the window.
TEST_F(SampleGame, TheDebugWordTypedInTheWindowTogglesTheDebugMode) {
  std::ifstream cache(kBuild + "/CMakeCache.txt");
  std::string line, word;
  while (std::getline(cache, line))
    if (line.rfind("KT_DEBUG_WORD:STRING=", 0) == 0) word = line.substr(21);
  ASSERT_EQ(word.size(), 7u) << "KT_DEBUG_WORD is '" << word << "'";

  // The word at 1000 ms; again in capitals, with a digit inside it, from 2000 ms.
  std::string script;
  for (size_t i = 0; i < word.size(); ++i) {
    script += "at " + std::to_string(1000 + 10 * i) + " char " + word[i] + "\n";
    script += "at " + std::to_string(2000 + 10 * i) + " char " + static_cast<char>(std::toupper(word[i])) + "\n";
    if (i == 3) script += "at 2035 char 7\n";
  }
  uint32_t atTitle = 9, afterFirst = 9, afterSecond = 9, start = 0;
  int passes = 0;
  log.onStep = [&](const std::string& step) {
    if (step == "InitGame") start = platform::TimeMs() + test::kTitleShiftMs;  // the scenario's 0
    if (step != "RunTitleMode") return;
    ++passes;
    const uint32_t now = platform::TimeMs() - start;
    if (now < 900) atTitle = DebugMode;
    if (now > 1500 && now < 1900) afterFirst = DebugMode;
    if (now > 2500) afterSecond = DebugMode;
  };
  EXPECT_EQ(Play(test::AtTitle(script + "at 3000 close\n")), 0);
  EXPECT_GT(passes, 0);
  EXPECT_EQ(atTitle, 0u);
  EXPECT_EQ(afterFirst, 1u);
  EXPECT_EQ(afterSecond, 0u);
}

// What the field map's set-up will do with the sample script, done from the title of a running
// game: block 0 places the leader on a floor cell and arms the trigger whose block 5 asks for the
// dungeon.
TEST_F(SampleGame, TheFieldScriptPlacesTheLeaderAndItsTriggerAsksForTheDungeon) {
  int ticks = -1;
  uint32_t exitAfterBlock0 = 9;
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || ticks >= 0) return;
    ASSERT_EQ(LoadScript("SCR\\scr_001.scr", &EventScript), 1);
    StartEvent(0);
    for (ticks = 1; TickScript() != kScriptIdle && ticks < 10; ++ticks) {
    }
    exitAfterBlock0 = FieldState.FieldExitFlag;
    StartEvent(AreaTrigger[0].event);
    TickScript();
    StopEventScript();
  };
  FieldState.FieldExitFlag = 0;
  EXPECT_EQ(Play(test::AtTitle("at 300 close\n")), 0);
  EXPECT_EQ(ticks, 2);  // the yield, then the end
  EXPECT_EQ(CurrentEventMap, 1);
  const AreaTriggerRecord& trigger = AreaTrigger[0];
  EXPECT_EQ(trigger.event, 5);
  EXPECT_EQ(trigger.type, 1);
  EXPECT_EQ(std::vector<int>({trigger.x0, trigger.y0, trigger.z0, trigger.x1, trigger.y1, trigger.z1}),
            std::vector<int>({40, 44, 0, 47, 51, 256}));
  EXPECT_EQ(exitAfterBlock0, 0u);
  EXPECT_EQ(FieldState.FieldExitFlag, 1u);
  EXPECT_EQ(TransitionRequest.kind, 0u);
  EXPECT_EQ(TransitionRequest.number, 0u);
  EXPECT_EQ(TransitionRequest.aux1, 1u);

  // The leader's half-cells (44, 38) lie in cell (23, 20) of the map, on the floor; the view,
  // centred on the 16-pixel cell of its pixel position (352, 304), lies inside the map.
  MapRecord map = {};
  ASSERT_EQ(LoadMapFromPack("mapdata.pac", "Evt_001.map", &map), 1);
  ASSERT_EQ(map.width, 48);
  ASSERT_EQ(map.height, 48);
  EXPECT_EQ(FieldScroll.x * 8 + FieldScroll.subX, 352 - 288);
  EXPECT_EQ(FieldScroll.y * 8 + FieldScroll.subY, 304 - 240);
  EXPECT_EQ(FieldScroll.z, 0);
  EXPECT_LE(FieldScroll.x * 8 + 576, 16 * 48);
  EXPECT_LE(FieldScroll.y * 8 + 448, 16 * 48);
  EXPECT_EQ(map.attributes[20 * map.width + 23], 0);
  for (void* layer : {static_cast<void*>(map.chips), static_cast<void*>(map.objects),
                      static_cast<void*>(map.attributes), static_cast<void*>(map.events)})
    std::free(layer);
  FieldState.FieldExitFlag = 0;
}

// Every animation of both packs loads whole, its images found in its pack.
TEST_F(SampleGame, EveryAnimationOfTheSampleDataLoadsWithItsImages) {
  ASSERT_EQ(test::StartSpriteSystem(), 1);
  int animations = 0;
  for (const char* pack : {"grpdata.pac", "mapdata.pac"}) {
    const std::vector<uint8_t> bytes = ReadBytes(Game(pack));
    ASSERT_GT(bytes.size(), 13u);
    const uint32_t count = bytes[9] | bytes[10] << 8 | bytes[11] << 16 | static_cast<uint32_t>(bytes[12]) << 24;
    for (uint32_t i = 0; i < count; ++i) {
      const std::string name(reinterpret_cast<const char*>(&bytes.at(13 + 20 * i)));
      if (name.size() < 4 || (name.substr(name.size() - 4) != ".msa" && name.substr(name.size() - 4) != ".MSA"))
        continue;
      SCOPED_TRACE(name);
      ++animations;
      const int parts = SPR_LoadMsa(pack, name.c_str(), 900, 0);
      EXPECT_GT(parts, 0);
      EXPECT_GT(SPR_GetAnimeCount(900), 0);
      for (int image = 0; image < Animes[900].imageCount; ++image)
        EXPECT_NE(Animes[900].images[image].pixels, nullptr) << image;
      SPR_FreeMsa(900, 1);
    }
  }
  EXPECT_GE(animations, 13);
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty()) << platform::headless::MessageBoxLog()[0];
  test::StopSpriteSystem();
}

// On both dungeons' tile sheets the stairs stand out from the floor, and neither floors nor walls
// take the colours of the minimap's marks (blue floor, red stairs and monsters, white leader,
// yellow chests), which are drawn over them where the minimap is transparent.
TEST_F(SampleGame, TheDungeonsStairsStandOutAndTheirFloorsAndWallsLeaveTheMinimapsColoursFree) {
  ASSERT_EQ(test::StartSpriteSystem(), 1);
  const std::string pack = "mapdata.pac";
  auto luminance = [](const uint8_t* c) { return (30 * c[2] + 59 * c[1] + 11 * c[0]) / 100; };  // blue, green, red
  for (const char* set : {"DUN_00", "DUN_01"}) {
    SCOPED_TRACE(set);
    ImageRecord sheet = {};
    ASSERT_EQ(LoadPackBmp(pack.c_str(), (std::string(set) + "f.bmp").c_str(), &sheet), 1);
    uint8_t colours[256][4];
    std::memcpy(colours, RawPalette, sizeof colours);
    auto at = [&](int x, int y) { return colours[sheet.pixels[static_cast<size_t>(y) * sheet.width + x]]; };
    // Floor chips 4-8 and the wall chip 1: the mean brightness of the floor, no mark colour.
    long floorSum = 0, floorCount = 0;
    // blue, red, white and yellow, as blue, green, red
    const uint8_t marks[4][3] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}, {0, 255, 255}};
    for (int chip : {1, 4, 5, 6, 7, 8})
      for (int y = 0; y < 16; ++y)
        for (int x = 16 * chip; x < 16 * chip + 16; ++x) {
          const uint8_t* c = at(x, y);
          if (chip != 1) floorSum += luminance(c), ++floorCount;
          for (const auto& m : marks) {
            const int d = std::abs(c[0] - m[0]) + std::abs(c[1] - m[1]) + std::abs(c[2] - m[2]);
            ASSERT_GE(d, 160) << "chip " << chip << " at (" << x << ", " << y << ")";
          }
        }
    // The up and down stairs (animations 0 and 1): their pictures are brighter than the floor.
    ASSERT_GT(SPR_LoadMsa(pack.c_str(), (std::string(set) + ".msa").c_str(), 900, 0), 0);
    for (int anime : {0, 1}) {
      Graphic g = {};
      SPR_GetGraphic(&g, SPR_GetAnimeCommandGraphic(900, anime, 0, 0));
      ASSERT_GE(g.width, 48) << anime;
      ASSERT_GE(g.height, 48) << anime;
      ASSERT_LE(g.srcX + g.width, sheet.width);
      ASSERT_LE(g.srcY + g.height, sheet.height);
      long sum = 0;
      for (int y = g.srcY; y < g.srcY + g.height; ++y)
        for (int x = g.srcX; x < g.srcX + g.width; ++x) sum += luminance(at(x, y));
      EXPECT_GE(sum / (g.width * g.height) - floorSum / floorCount, 40) << anime;
    }
    SPR_FreeMsa(900, 1);
    FreeImage(&sheet);
  }
  test::StopSpriteSystem();
}

// Neither start says anything on standard error: building the fonts and the start's work are
// no faults.
TEST_F(SampleGame, AStartWithoutTheFontsBuildsThemAndTheNextStartReadsThem) {
  for (const char* font : kFontFiles) fs::remove(Game(font));
  EXPECT_EQ(RunProgram("at 300 close\n"), 0) << programErrors;
  EXPECT_EQ(programErrors, "");
  const int sizes[3] = {20, 12, 16};
  std::vector<std::vector<uint8_t>> built;
  for (int c = 0; c < 3; ++c) {
    built.push_back(ReadBytes(Game(kFontFiles[c])));
    ASSERT_GT(built[c].size(), 39u) << kFontFiles[c];
    EXPECT_EQ(built[c][0] | built[c][1] << 8, kFontGlyphCount) << kFontFiles[c];
    EXPECT_EQ(built[c][2], sizes[c]) << kFontFiles[c];
    EXPECT_EQ(built[c], ReadBytes(fs::path(SampleTemplate::Path()) / kFontFiles[c])) << kFontFiles[c];
  }
  EXPECT_FALSE(fs::exists(Game("dat"))) << "the fonts go into the existing DAT folder";

  const auto before = fs::last_write_time(Game(kFontFiles[0]));
  EXPECT_EQ(RunProgram("at 300 close\n"), 0) << programErrors;
  EXPECT_EQ(programErrors, "");
  EXPECT_EQ(fs::last_write_time(Game(kFontFiles[0])), before);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(ReadBytes(Game(kFontFiles[c])), built[c]) << kFontFiles[c];
}

// Damaged copies of the sample data: each start still reaches the title and closes with 0.
TEST_F(SampleGame, DamagedSampleDataStillReachesTheTitle) {
  auto truncate = [](const char* file, double share) {
    return [=](const fs::path& game) {
      fs::resize_file(game / file, static_cast<uintmax_t>(fs::file_size(game / file) * share));
    };
  };
  auto remove = [](const char* file) { return [=](const fs::path& game) { fs::remove(game / file); }; };
  // Overwrites n bytes at an offset with a value.
  auto poke = [](const char* file, size_t at, size_t n, uint8_t value) {
    return [=](const fs::path& game) {
      std::fstream f(game / file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(at));
      for (size_t i = 0; i < n; ++i) f.put(static_cast<char>(value));
    };
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> damage;
  } cases[] = {
      {"graphics pack cut in half", truncate("grpdata.pac", 0.5)},
      {"graphics pack cut inside its directory", truncate("grpdata.pac", 0.003)},
      {"map pack cut in half", truncate("mapdata.pac", 0.5)},
      {"graphics pack entry count huge", poke("grpdata.pac", 9, 4, 0x7F)},
      {"graphics pack offsets past the end", poke("grpdata.pac", 13 + 16, 20 * 4, 0xEE)},
      {"graphics pack entries packed as garbage", poke("grpdata.pac", 400, 20000, 0xA5)},
      {"graphics pack missing", remove("grpdata.pac")},
      {"character table missing", remove("DAT/Char.dat")},
      {"item table missing", remove("DAT/item.dat")},
      {"character table cut short", truncate("DAT/Char.dat", 0.4)},
      {"item table count huge", poke("DAT/item.dat", 0, 4, 0xFF)},
      {"monster tables missing",
       [](const fs::path& game) {
         for (const char* f : {"DAT/mnstr.dat", "DAT/mnstr2.dat", "DAT/MnstrAct.dat", "DAT/MnstTech.dat"})
           fs::remove(game / f);
       }},
      {"magic table count huge", poke("DAT/Magic.dat", 0, 4, 0xFF)},
      {"font file cut short", truncate("DAT/font20.dat", 0.5)},
      {"font file glyph count wrong", poke("DAT/font12.dat", 0, 2, 0x07)},
      {"effect cut inside its header", truncate("WAV/090.wav", 0.1)},
      {"music with a huge data chunk", poke("BGM/BGM01.wav", 40, 4, 0xFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempGameFolder fresh;
    fs::copy(SampleTemplate::Path(), fresh.path(), fs::copy_options::recursive);
    c.damage(fresh.path());
    SetGameMode(0);
    log.steps.clear();
    EXPECT_EQ(Play(test::AtTitle("at 400 close\n")), 0);
    EXPECT_GT(log.Count("RunTitleMode"), 0);
    EXPECT_EQ(GetGameMode(), 2u);
    EXPECT_EQ(log.steps.back(), "ShutdownSound");
  }
}

// The sample's music and voice, played over the title's updates, whose sound fades step once an
// update as the field frame's do: BGM01 at 240 fades to 0 over 30 updates, and a voice comes from
// the sample disc named in KT_CDROM.
TEST_F(SampleGame, MusicFadesOverThirtyPassesAndAVoiceComesFromTheSampleDisc) {
  setenv("KT_CDROM", (folder.path() + "/disc").c_str(), 1);
  BgmState = {-1, -1, {0, 0, 0}};
  int pass = 0, voiceStarted = -1;
  std::vector<int> volumes, counts;
  std::vector<uint8_t> music, voice;
  int32_t lastUpdate = -1;
  log.onStep = [&](const std::string& step) {
    // Before each pass that follows one of the title's updates.
    if (step != "RunTitleMode" || SceneState.modeState != 1 || SceneState.stepFrames == lastUpdate) return;
    lastUpdate = SceneState.stepFrames;
    ++pass;
    if (pass == 1) {
      PlayBgm(1, 1, 240, 0);
      FadeBgm(0, 30);
      return;
    }
    if (pass <= 31) {
      volumes.push_back(GetStreamVolume());
      counts.push_back(GetBgmFadeCount());
    }
    if (pass == 5) voiceStarted = PlayVoice(0, "cv", "vo001");
    if (pass == 60) {
      music = platform::headless::SoundDelivered(platform::headless::SoundBufferSerial(StreamPlayer.buffer));
      voice = platform::headless::SoundDelivered(platform::headless::SoundBufferSerial(SoundSlots[0]));
    }
  };
  EXPECT_EQ(Play(test::AtTitle("at 1500 close\n")), 0);
  unsetenv("KT_CDROM");
  ASSERT_GT(pass, 60);
  ASSERT_EQ(volumes.size(), 30u);
  for (int k = 1; k <= 30; ++k) {
    EXPECT_EQ(volumes[k - 1], 240 - 8 * k) << k;
    EXPECT_EQ(counts[k - 1], 30 - k) << k;
  }
  BgmState = {-1, -1, {0, 0, 0}};  // the shutdown closed the stream behind the wrappers' back
  // What the mixer was given: the pieces' own samples from their first byte.
  const std::vector<uint8_t> bgm = ReadBytes(Game("BGM/BGM01.wav")), clip = ReadBytes(Game("disc/cv/vo001.wav"));
  ASSERT_GT(music.size(), 64u);
  EXPECT_TRUE(std::equal(music.begin(), music.begin() + 64, bgm.begin() + 44));
  EXPECT_EQ(voiceStarted, 1);
  ASSERT_GT(voice.size(), 64u);
  EXPECT_TRUE(std::equal(voice.begin(), voice.begin() + 64, clip.begin() + 44));
}

// The sample's MIDI files play to their end in the sequencer and stream modes: 8 notes on and 8
// off each, 378 ticks of 96 at 600,000 us a quarter and 480 at 400,000 (4,362.5 ms).
TEST_F(SampleGame, TheSampleMidiFilesPlayToTheirEndInBothMidiModes) {
  for (int mode : {1, 2}) {
    for (const char* file : {"MIDI\\m01.mid", "MIDI\\m02.mid"}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << file);
      ASSERT_EQ(ChangeMusicMode(nullptr, mode), 1);
      platform::headless::ClearMidiLog();
      const uint32_t start = platform::TimeMs();
      PlayMusicFile(file, 0);
      ASSERT_EQ(IsMusicPlaying(), 1);
      platform::Event e;
      while (IsMusicPlaying() && platform::TimeMs() - start < 10000)
        if (platform::PeekEvent(&e) && platform::GetEvent(&e)) platform::DispatchEvent(e);
      EXPECT_EQ(IsMusicPlaying(), 0);
      int on = 0, off = 0;
      uint32_t last = 0;
      for (const platform::headless::MidiLogEntry& m : platform::headless::MidiLog()) {
        if ((m.event & 0xFF0000F0u) != 0x90) continue;
        ((m.event >> 16) ? on : off)++;
        last = m.ms - start;
      }
      EXPECT_EQ(on, 8 + (std::string(file).find("m02") != std::string::npos ? 2 : 0));
      EXPECT_EQ(off, 8);
      EXPECT_EQ(last, 3963u);  // the last note's end: 378 ticks, then 384 at the second tempo
    }
  }
  DestroyMusicWindow();
}

// The sample item table as the game reads it, and the lottery of the sample dungeon's floors.
TEST_F(SampleGame, TheSampleItemsFillTheLotteryOfTheSampleDungeon) {
  bool seen = false;
  uint32_t count = 0;
  std::vector<std::vector<int>> pools;
  std::vector<ItemRecord> items;
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || seen) return;
    seen = true;
    count = ItemCount;
    for (int id = 0; id < static_cast<int>(ItemCount); ++id) {
      ItemRecord r;
      GetItemData(id, &r);
      items.push_back(r);
    }
    for (int floor = 1; floor <= 3; ++floor) {
      BuildItemLottery(floor);
      pools.emplace_back(ItemLottery.ids, ItemLottery.ids + ItemLottery.count);
    }
  };
  EXPECT_EQ(Play(test::AtTitle("at 300 close\n")), 0);
  ASSERT_EQ(count, 512u);
  ASSERT_EQ(pools.size(), 3u);
  // Weapons of at least three of the characters' graphic variant types; masks that leave
  // characters out; armour of both kinds; an accessory; one item the menus refuse.
  const std::vector<uint8_t> chars = ReadBytes(Game("DAT/Char.dat"));
  std::set<uint32_t> variantTypes, weaponTypes, kinds;
  for (int c = 0; c < 8; ++c)
    for (int v = 0; v < 5; ++v) variantTypes.insert(chars.at(4 + 164 * c + 152 + 2 * v));
  bool partialMask = false, menuRefused = false;
  for (const ItemRecord& r : items) {
    if (r.price == -1) continue;
    if (r.type >= 6 && r.type <= 18 && variantTypes.count(r.type)) weaponTypes.insert(r.type);
    if (r.type >= 6 && r.type <= 21 && r.equipMask != 0xFF) partialMask = true;
    if (r.menuFlag == 2) menuRefused = true;
    kinds.insert(r.type);
  }
  EXPECT_GE(weaponTypes.size(), 3u);
  EXPECT_TRUE(partialMask);
  EXPECT_TRUE(menuRefused);
  for (uint32_t kind : {19u, 20u, 21u}) EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_EQ(items[199].type, 7u);
  EXPECT_NE(items[199].price, -1);
  EXPECT_EQ(items[150].price, -1);
  // The armour and the accessory that turn magic.
  EXPECT_EQ(items[416].type, 19u);
  EXPECT_EQ(items[416].magicResistance, 30);
  EXPECT_EQ(items[445].type, 21u);
  EXPECT_EQ(items[445].magicResistance, 20);
  // Each floor's pool: items without a level by their band, and those within four floors above.
  auto count_of = [&](int floor, int id) { return std::count(pools[floor - 1].begin(), pools[floor - 1].end(), id); };
  for (int floor = 1; floor <= 3; ++floor) {
    SCOPED_TRACE(floor);
    EXPECT_LT(pools[floor - 1].size(), 1024u);
    for (int id : pools[floor - 1]) EXPECT_NE(items[id].price, -1) << id;
    EXPECT_EQ(count_of(floor, 1), 24);   // rarity 4
    EXPECT_EQ(count_of(floor, 7), 4);    // rarity 3
    EXPECT_EQ(count_of(floor, 170), 1);  // rarity 2
    EXPECT_EQ(count_of(floor, 220), 0);  // rarity 1
    EXPECT_EQ(count_of(floor, 199), 0);
    EXPECT_EQ(count_of(floor, 35), 0);  // a deeper floor's
    EXPECT_EQ(count_of(floor, 416) + count_of(floor, 445), 0);
  }
  EXPECT_EQ(count_of(1, 31), 1 * 1);
  EXPECT_EQ(count_of(2, 31), 2 * 1);
  EXPECT_EQ(count_of(3, 31), 3 * 1);
  EXPECT_EQ(count_of(1, 32), 0);
  EXPECT_EQ(count_of(3, 32), 2 * 2);
  EXPECT_EQ(count_of(3, 33), 1 * 4);
  EXPECT_EQ(count_of(3, 34), 1);
}

// What the town's shops offer in chapters 1 and 2 and the bidding shop's pieces: each a named
// item of the kind its shop sells, its mark its type, a two-line description; among them odd
// prices and a weapon one of the first four characters cannot wear.
TEST_F(SampleGame, TheShopsOfferItemsWithNamesPricesAndTwoLineDescriptions) {
  struct Offer {
    int id, shop;  // shop: 0 items, 1 weapons, 2 armour, 3 accessories, 4 the bidding shop
  };
  std::vector<Offer> offers;
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 8; ++k) {
      if (ItemStockTable[0][row][k]) offers.push_back({ItemStockTable[0][row][k], 0});
      for (int a = 0; a < 3; ++a)
        if (EquipStockTable[a][row][k]) offers.push_back({EquipStockTable[a][row][k], 1 + a});
    }
  for (const BidOffer& o : BidOffers) offers.push_back({o.item, 4});
  struct Seen {
    ItemRecord record;
    std::string description;
    int canWear[4];
  };
  std::vector<Seen> seen;
  bool ran = false;
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || ran) return;
    ran = true;
    for (const Offer& o : offers) {
      Seen v = {};
      GetItemData(o.id, &v.record);
      char text[200];
      FormatItemDescription(o.id, text, sizeof text);
      v.description = text;
      for (int c = 0; c < 4; ++c) v.canWear[c] = static_cast<int>(v.record.equipMask >> c & 1);
      seen.push_back(v);
    }
  };
  EXPECT_EQ(Play(test::AtTitle("at 300 close\n")), 0);
  ASSERT_TRUE(ran);
  ASSERT_EQ(seen.size(), offers.size());
  bool odd = false, unworn = false;
  for (size_t i = 0; i < offers.size(); ++i) {
    const ItemRecord& r = seen[i].record;
    SCOPED_TRACE(offers[i].id);
    ASSERT_NE(r.price, -1);
    EXPECT_GT(std::strlen(r.name), 0u);
    EXPECT_GE(r.type, 1u);
    EXPECT_LE(r.type, 24u);  // a mark of "itmmrk.bmp"
    switch (offers[i].shop) {
      case 0: EXPECT_EQ(r.type, 1u); break;
      case 1: EXPECT_TRUE(r.type >= 6 && r.type <= 18); break;
      case 2: EXPECT_TRUE(r.type == 19 || r.type == 20); break;
      case 3: EXPECT_EQ(r.type, 21u); break;
      default: EXPECT_TRUE(r.type >= 6 && r.type <= 21); break;
    }
    EXPECT_EQ(std::count(seen[i].description.begin(), seen[i].description.end(), '\n'), 1) << seen[i].description;
    EXPECT_NE(std::string(r.description).find("\x81\x40"), std::string::npos);
    odd = odd || r.price % 2 == 1;
    if (offers[i].shop == 1) unworn = unworn || !(seen[i].canWear[0] && seen[i].canWear[1] && seen[i].canWear[2] && seen[i].canWear[3]);
  }
  EXPECT_TRUE(odd);
  EXPECT_TRUE(unworn);
}

// Damaged item tables: the start reaches the title with an empty table, under the sanitizers.
TEST_F(SampleGame, DamagedItemTablesLeaveTheTableEmpty) {
  const struct {
    const char* name;
    size_t at;
    std::vector<uint8_t> bytes;
    double keep;
  } cases[] = {
      {"count huge", 0, {0xFF, 0xFF, 0xFF, 0xFF}, 1.0},
      {"count 513", 0, {0x01, 0x02, 0, 0}, 1.0},
      {"count past the records", 0, {0x00, 0x02, 0, 0}, (4 + 511 * 260 + 0.5) / (4 + 512 * 260)},
      {"cut inside a record", 0, {}, 0.7},
      {"cut inside the count", 0, {}, 0.00001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempGameFolder fresh;
    fs::copy(SampleTemplate::Path(), fresh.path(), fs::copy_options::recursive);
    const fs::path file = fs::path(fresh.path()) / "DAT/item.dat";
    fs::resize_file(file, static_cast<uintmax_t>(fs::file_size(file) * c.keep));
    if (!c.bytes.empty()) {
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(c.at));
      f.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    SetGameMode(0);
    uint32_t count = 99;
    int32_t price = 0;
    log.onStep = [&](const std::string& step) {
      if (step != "RunTitleMode") return;
      count = ItemCount;
      ItemRecord r;
      GetItemData(1, &r);
      price = r.price;
    };
    EXPECT_EQ(Play(test::AtTitle("at 300 close\n")), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(price, -1);
  }
}

}  // namespace
}  // namespace kt

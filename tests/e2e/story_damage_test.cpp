// The story's own files damaged in turn on copies of the sample data: the spells', techniques'
// and monster techniques' tables, the bolt's animation, and the pictures of the item shop, the
// slot machine and the ending. Each damaged copy plays the story's script (tests/e2e/golden/
// story.txt) in a child of this process, headless, up to the stage that uses the file (the cast
// and the techniques of the first fight, the shop, the slot machine, the ending), its frames
// watched; the runs of a test go three at a time. Each reaches the title, plays on to its stage as
// far as the damage allows, names the damaged file on its standard error, leaves no sanitizer
// report and ends with 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "engine/anime.h"
#include "engine/bmp.h"
#include "engine/pack.h"
#include "frontend/facility.h"
#include "frontend/scene.h"
#include "frontend/slot_machine.h"
#include "game/game_mode.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "menus/cast_menus.h"
#include "menus/menu_window.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "techniques/monster_tech.h"
#include "techniques/party_tech.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/pack_writer.h"

// The leak check of a child that ends without running the exit handlers (present under the
// sanitizers only).
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace kt {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

const std::string kScriptPath = std::string(KT_SOURCE_DIR) + "/tests/e2e/golden/story.txt";
// The headless clock at a program's start; script times count from it.
constexpr uint32_t kClockStart = 0x00010000;

// The story's script up to ms (virtual), then the close.
std::string StoryUpTo(uint32_t ms) {
  std::ifstream in(kScriptPath);
  std::string line, script;
  while (std::getline(in, line)) {
    unsigned at = 0;
    if (std::sscanf(line.c_str(), "at %u", &at) != 1 || at >= ms) continue;
    script += line + "\n";
  }
  return script + "at " + std::to_string(ms) + " close\n";
}

// ---- damages

using Damage = std::function<void(const fs::path& game)>;

void PutLe(Bytes& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void WriteBytes(const fs::path& file, const Bytes& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A loose file cut to its first n bytes.
Damage CutTo(const char* file, size_t n) {
  return
      [=](const fs::path& game) { fs::resize_file(game / file, std::min<uintmax_t>(n, fs::file_size(game / file))); };
}
Damage Missing(const char* file) {
  return [=](const fs::path& game) { fs::remove(game / file); };
}
// A loose file with a little-endian value of width bytes written at the offset.
Damage Put(const char* file, size_t at, uint32_t value, int width) {
  return [=](const fs::path& game) {
    Bytes bytes = ReadBytes(game / file);
    PutLe(bytes, at, value, width);
    WriteBytes(game / file, bytes);
  };
}

// A pack's entries in their order: name and the data behind the 4 reserved bytes.
std::vector<std::pair<std::string, Bytes>> PackEntries(const Bytes& pack) {
  std::vector<std::pair<std::string, Bytes>> entries;
  if (pack.size() < kPackHeaderSize) return entries;
  uint32_t count = 0;
  std::memcpy(&count, pack.data() + 9, 4);
  std::vector<std::pair<std::string, uint32_t>> directory;
  for (uint32_t i = 0; i < count && kPackHeaderSize + sizeof(PackEntry) * (i + 1) <= pack.size(); ++i) {
    PackEntry e;
    std::memcpy(&e, pack.data() + kPackHeaderSize + sizeof(PackEntry) * i, sizeof e);
    directory.push_back({std::string(e.name, strnlen(e.name, sizeof e.name)), e.offset});
  }
  for (size_t i = 0; i < directory.size(); ++i) {
    const size_t from = directory[i].second + 4;
    const size_t to = i + 1 < directory.size() ? directory[i + 1].second : pack.size();
    entries.push_back({directory[i].first,
                       Bytes(pack.begin() + static_cast<ptrdiff_t>(from), pack.begin() + static_cast<ptrdiff_t>(to))});
  }
  return entries;
}

// An entry's stored data ("IEL1", the size, the code) unpacked.
Bytes Unpack(const Bytes& stored) {
  if (stored.size() < kIelHeaderSize) return {};
  uint32_t size = 0;
  std::memcpy(&size, stored.data() + 4, 4);
  Bytes out(size);
  DecodeIel(out.data(), stored.data() + kIelHeaderSize, static_cast<uint32_t>(stored.size() - kIelHeaderSize), size);
  return out;
}

// A change of a pack entry's unpacked bytes; false leaves the entry out of the pack.
using EntryChange = std::function<bool(Bytes&)>;

EntryChange CutEntryTo(size_t n) {
  return [n](Bytes& data) {
    data.resize(std::min(n, data.size()));
    return true;
  };
}
EntryChange DropEntry() {
  return [](Bytes&) { return false; };
}
EntryChange PutInEntry(size_t at, uint32_t value, int width) {
  return [=](Bytes& data) {
    PutLe(data, at, value, width);
    return true;
  };
}

// An animation's layout: "MSAF", 4 bytes, the counts of images, patterns and animations, the
// image names (13 bytes each), the patterns' part counts and the animations' command counts (u16
// each), the parts (22 bytes each), the commands (12 bytes each).
struct MsaLayout {
  explicit MsaLayout(const Bytes& data) {
    const auto u32 = [&](size_t at) {
      return at + 4 <= data.size() ? ReadLe32(data.data(), static_cast<uint32_t>(at)) : 0u;
    };
    const size_t images = u32(8), patterns = u32(12), animes = u32(16);
    partCounts = 20 + 13 * images;
    commandCounts = partCounts + 2 * patterns;
    parts = commandCounts + 2 * animes;
    size_t n = 0;
    for (size_t p = 0; p < patterns && parts + 2 <= data.size(); ++p)
      n += ReadLe16(data.data(), static_cast<uint32_t>(partCounts + 2 * p));
    commands = parts + sizeof(MsaPart) * n;
    for (size_t at = commands; at + sizeof(MsaCommand) <= data.size() && !firstShow; at += sizeof(MsaCommand))
      if (ReadLe16(data.data(), static_cast<uint32_t>(at)) == kOpShow) firstShow = at;
  }
  size_t partCounts, commandCounts, parts, commands;
  size_t firstShow = 0;  // the first show command
};

// A u16 of the animation at the offset the layout gives.
EntryChange PutInMsa(std::function<size_t(const MsaLayout&)> at, uint16_t value) {
  return [=](Bytes& data) {
    PutLe(data, at(MsaLayout(data)), value, 2);
    return true;
  };
}

// The graphics pack written again with the named entries changed.
Damage InPack(std::vector<std::pair<std::string, EntryChange>> changes) {
  return [=](const fs::path& game) {
    const fs::path pack = game / "grpdata.pac";
    test::PackWriter writer;
    size_t changed = 0;
    for (auto& [name, stored] : PackEntries(ReadBytes(pack))) {
      const auto c = std::find_if(changes.begin(), changes.end(), [&](const auto& e) { return e.first == name; });
      if (c == changes.end()) {
        writer.AddRawEntry(name, stored);
        continue;
      }
      ++changed;
      Bytes data = Unpack(stored);
      if (c->second(data)) writer.AddEntry(name, data);
    }
    ASSERT_EQ(changed, changes.size()) << "entries missing from the graphics pack";
    WriteBytes(pack, writer.Build());
  };
}

// ---- the runs

// Whether a line of the errors holds the pieces of the pattern (split at '*') in their order.
bool HoldsLine(const std::string& errors, const std::string& pattern) {
  for (size_t at = 0; at < errors.size();) {
    const size_t end = std::min(errors.find('\n', at), errors.size());
    const std::string line = errors.substr(at, end - at);
    size_t from = 0, piece = 0;
    bool all = true;
    while (all && piece <= pattern.size()) {
      const size_t star = std::min(pattern.find('*', piece), pattern.size());
      const size_t found = line.find(pattern.substr(piece, star - piece), from);
      all = found != std::string::npos;
      from = all ? found + (star - piece) : from;
      piece = star + 1;
    }
    if (all) return true;
    at = end + 1;
  }
  return false;
}

// What a run saw, by name: flags, counts and the last values, as the child writes them.
using Seen = std::map<std::string, int64_t>;

struct StoryRun;

// One file's damage in a run: what is done to the file, the lines (or parts of lines) the run's
// standard error then holds, and what the run shows of it at the file's stage.
struct FileDamage {
  std::string name;
  Damage damage;
  std::vector<std::string> says;
  std::function<void(const StoryRun&)> shows;
};

struct StoryRun {
  StoryRun(std::vector<FileDamage> damages) : damages(std::move(damages)) {
    for (const FileDamage& d : this->damages) name += (name.empty() ? "" : ", ") + d.name;
  }
  std::string name;
  std::vector<FileDamage> damages;
  // after the run
  int status = -1;
  std::string errors;
  Seen seen;
  fs::path folder;

  int64_t operator[](const std::string& key) const {
    const auto it = seen.find(key);
    return it == seen.end() ? 0 : it->second;
  }
};

// A report line as the program writes it (UTF-8).
std::string Line(const char8_t* text) { return "kestrel: " + std::string(reinterpret_cast<const char*>(text)); }

class StoryDamage : public SampleGame {
 protected:
  // One shown frame of a child's run.
  static void Watch(Seen& s) {
    const int64_t now = platform::TimeMs() - kClockStart;
    const auto mark = [&](const std::string& key) { s[key] = 1; };
    const uint32_t mode = GetGameMode();
    s["mode"] = mode;
    s["at"] = now;
    if (mode == 2) mark(s["ending"] ? "title again" : "title");
    if (mode == 7) mark("dungeon");
    if (IsMenuActive() && GetCurrentMenu() == kSpellCastMenu) mark("spell list");
    if (IsMenuActive() && GetCurrentMenu() == kTechCastMenu) mark("technique list");
    if (MagicCast.active && MagicCast.casterKind != kCasterMonster) {
      const std::string spell = std::to_string(MagicCast.spell);
      mark("cast " + spell);
      if (MagicCast.state == kCastEffect) mark("cast effect " + spell);
    }
    if (PartyTechState.state != kTechIdle || IsTechRunning())
      mark("technique " + std::to_string(PartyTechState.techId));
    const bool monsterTech = IsMonsterTechRunning() != 0;
    if (monsterTech) mark("monster technique " + std::to_string(MonsterTechState.number));
    if (Facility.active && Facility.step == 5) {
      mark("facility " + std::to_string(Facility.type));
      if (Facility.type == 0 && Facility.page == 1) mark("item list");
    }
    if (SlotMachine.active) s["slot state"] = std::max<int64_t>(s["slot state"], SlotMachine.playState);
    if (mode == 11) {
      mark("ending");
      s["ending step"] = std::max<int64_t>(s["ending step"], SceneState.step);
    }
  }

  // In a child: the game's entry on the run's folder with the script, its frames watched; what it
  // saw goes to seen.txt, its standard error to stderr.txt.
  [[noreturn]] void Child(const StoryRun& r, const std::string& script) {
    const std::string f = r.folder.string();
    const int err = ::open((f + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(err, 2);
    ::dup2(out, 1);
    ::alarm(300);  // a run that hangs ends in real time, as no sanitizer would end it
    platform::headless::Reset();
    platform::SetGameFolder(f);
    platform::SetSettingsFolder(f + "/config");
    platform::headless::SetCaptureDir(f + "/captures");
    platform::headless::SetTime(kClockStart);
    platform::headless::SetMaxMs(600000);
    NextTickTime = kNoTick;
    Seen seen;
    int frames = platform::headless::PresentedFrames();
    log.onStep = [&](const std::string&) {
      if (platform::headless::PresentedFrames() == frames) return;
      frames = platform::headless::PresentedFrames();
      Watch(seen);
    };
    std::string error;
    seen["script"] = platform::headless::ParseInputScript(script, &error) ? 1 : 0;
    seen["exit"] = WinMain(nullptr, nullptr, nullptr, 0);
    log.onStep = nullptr;
    std::ofstream report(f + "/seen.txt");
    for (const auto& [key, value] : seen) report << key << "\t" << value << "\n";
    report.close();
    std::fflush(stderr);
    if (__lsan_do_leak_check) __lsan_do_leak_check();
    ::_exit(0);
  }

  // Each run on its own copy of the sample data, three at a time, up to the script's time ms.
  void PlayAll(std::vector<StoryRun>& runs, uint32_t ms) {
    ASSERT_TRUE(fs::exists(kScriptPath)) << "no recorded story";
    const std::string script = StoryUpTo(ms);
    for (size_t i = 0; i < runs.size(); ++i) {
      StoryRun& r = runs[i];
      r.folder = fs::path(folder.path()) / ("run" + std::to_string(i));
      fs::copy(SampleTemplate::Path(), r.folder, fs::copy_options::recursive);
      fs::create_directories(r.folder / "captures");
      fs::create_directories(r.folder / "config");
      for (const FileDamage& d : r.damages)
        if (d.damage) d.damage(r.folder);
    }
    std::map<pid_t, StoryRun*> running;
    size_t started = 0;
    while (started < runs.size() || !running.empty()) {
      if (started < runs.size() && running.size() < 3) {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) Child(runs[started], script);
        running[pid] = &runs[started++];
        continue;
      }
      int status = 0;
      const pid_t pid = ::waitpid(-1, &status, 0);
      if (pid < 0) break;
      const auto it = running.find(pid);
      if (it == running.end()) continue;
      it->second->status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      running.erase(it);
    }
    for (StoryRun& r : runs) {
      const Bytes err = ReadBytes(r.folder / "stderr.txt");
      r.errors.assign(err.begin(), err.end());
      std::ifstream in(r.folder / "seen.txt");
      for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) r.seen[line.substr(0, tab)] = std::stoll(line.substr(tab + 1));
      }
      SCOPED_TRACE(r.name);
      EXPECT_EQ(r.status, 0) << "a negative status is the signal that ended the run (14: it hung)\n"
                             << FaultReports(r.errors);
      EXPECT_EQ(r["script"], 1);
      EXPECT_EQ(r["exit"], 0) << "mode " << r["mode"] << " at " << r["at"];
      for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
        EXPECT_EQ(r.errors.find(report), std::string::npos) << r.errors;
      EXPECT_EQ(r["title"], 1) << "the title";
      for (const FileDamage& d : r.damages) {
        SCOPED_TRACE(d.name);
        for (const std::string& line : d.says)
          EXPECT_TRUE(HoldsLine(r.errors, line)) << line << "\n" << FaultReports(r.errors);
        if (d.shows) d.shows(r);
      }
    }
  }
};

// Record r's byte offset in a counted table of records of the size.
constexpr size_t Record(size_t size, size_t r) { return 4 + size * r; }

constexpr size_t kSpell = sizeof(MagicRecord), kTech = sizeof(TechRecord), kMonsterTech = sizeof(MonsterTech);
// The first fight, on floor 1: the leader's bolt (spell 0) from the spell list, a member's
// technique 62 from the technique list, the monsters' arrows (technique 43, record 3).
constexpr size_t kHealTech = 62, kArrowRecord = 3;
constexpr uint32_t kFightEnd = 105000;
// The whole story: the shops, the first fight, the casino's slot machine, the ending and the title.
constexpr uint32_t kStoryEnd = 430000;

// What a run shows of a file at its stage: each of the flags the run raised (1) or did not (0).
std::function<void(const StoryRun&)> Raised(std::vector<std::pair<const char*, int>> flags) {
  return [flags](const StoryRun& r) {
    for (const auto& [flag, raised] : flags) EXPECT_EQ(r[flag], raised) << flag;
  };
}
const auto BoltCast = Raised({{"cast effect 0", 1}});
const auto NoSpells = Raised({{"spell list", 0}, {"cast 0", 0}});
const auto BoltRefused = Raised({{"spell list", 1}, {"cast 0", 0}});
const auto TechniqueUsed = Raised({{"technique 62", 1}});
const auto NoTechniques = Raised({{"technique list", 0}, {"technique 62", 0}});
const auto TechniqueRefused = Raised({{"technique list", 1}, {"technique 62", 0}});
const auto ArrowsShot = Raised({{"monster technique 43", 1}});
const auto NoArrows = Raised({{"monster technique 43", 0}});

const char* const kMagic = "DAT/Magic.dat";
const char* const kTechFile = "DAT/Tech.dat";
const char* const kMonsterTechs = "DAT/MnstTech.dat";
const char* const kBoltAnimation = "mag0010.msa";

// The pack's report of an entry it does not hold.
std::string NotInPack(const std::string& entry) {
  return Line(u8"grpdata.pac: 파일을　찾을　수　없습니다．(") + entry + ")";
}

// The tables of spells, techniques and monster techniques and the bolt's animation damaged in turn
// (one damage of each file that the run's others leave in play): the fight on floor 1 is reached,
// the bolt is cast or refused, technique 62 is used or refused, the monsters shoot their arrows
// or act without them, as each file allows.
TEST_F(StoryDamage, TheFirstFightPlaysOnWithItsTablesOrTheBoltsAnimationDamaged) {
  const std::string boltRefused = Line(u8"effect bank 0: mag0010.msa not loaded");
  const auto msa = [](const char* why) { return Line(u8"MSA: mag0010.msa: ") + why; };
  const FileDamage magic[] = {
      {"spells cut to 0 bytes", CutTo(kMagic, 0), {Line(u8"the spells (DAT\\Magic.dat) is missing")}, NoSpells},
      {"spells cut inside the bolt's record",
       CutTo(kMagic, Record(kSpell, 0) + 30),
       {Line(u8"DAT\\Magic.dat: 38 records counted, 0 held whole")},
       NoSpells},
      {"spells missing", Missing(kMagic), {Line(u8"the spells (DAT\\Magic.dat) is missing")}, NoSpells},
      {"the bolt's target type out of range",
       Put(kMagic, Record(kSpell, 0) + 0x1C, 0x7FFFFFFF, 4),
       {Line(u8"DAT\\Magic.dat: spell 0 has target type 2147483647")},
       BoltRefused},
      {"spells cut inside a later record",
       CutTo(kMagic, Record(kSpell, 20) + 90),
       {Line(u8"DAT\\Magic.dat: 38 records counted, 20 held whole")},
       BoltCast},
      {"spells with a huge count",
       Put(kMagic, 0, 0xFFFFFFFF, 4),
       {Line(u8"DAT\\Magic.dat: 4294967295 records, the table holds 64")},
       BoltCast},
  };
  const FileDamage techniques[] = {
      {"techniques with a huge count",
       Put(kTechFile, 0, 0xFFFFFFFF, 4),
       {Line(u8"DAT\\Tech.dat: 수 4294967295가 표의 128를 넘습니다")},
       NoTechniques},
      {"techniques cut to 0 bytes",
       CutTo(kTechFile, 0),
       {Line(u8"DAT\\Tech.dat: 파일이 없거나 비어 있습니다")},
       NoTechniques},
      {"technique 62's kind out of range",
       Put(kTechFile, Record(kTech, kHealTech) + 0x13, 0xFF, 1),
       {Line(u8"DAT\\Tech.dat: technique 62 has kind 255, outside 1-7")},
       TechniqueRefused},
      {"techniques cut inside technique 62",
       CutTo(kTechFile, Record(kTech, kHealTech) + 40),
       {Line(u8"DAT\\Tech.dat: 수 114에 비해 파일이 짧습니다")},
       NoTechniques},
      {"techniques missing", Missing(kTechFile), {Line(u8"DAT\\Tech.dat: 파일이 없거나 비어 있습니다")}, NoTechniques},
  };
  const std::string notInTable = Line(u8"DAT\\MnstTech.dat: monster *: technique 43 is not in the table");
  const FileDamage monsterTechs[] = {
      {"the arrow's projectile flags out of range",
       Put(kMonsterTechs, Record(kMonsterTech, kArrowRecord) + 20, 0xFF, 1),
       {Line(u8"DAT\\MnstTech.dat: technique 43: projectile flags 255, taken as 3")},
       ArrowsShot},
      {"the arrow's range 0",
       Put(kMonsterTechs, Record(kMonsterTech, kArrowRecord) + 18, 0, 1),
       {Line(u8"DAT\\MnstTech.dat: monster *: technique 43 has range 0")},
       NoArrows},
      {"monster techniques cut inside the arrow's record",
       CutTo(kMonsterTechs, Record(kMonsterTech, kArrowRecord) + 12),
       {Line(u8"DAT\\MnstTech.dat: 89 records counted, 3 held whole"), notInTable},
       NoArrows},
      {"the arrow's AI kind out of range",
       Put(kMonsterTechs, Record(kMonsterTech, kArrowRecord) + 23, 0xFF, 1),
       {Line(u8"DAT\\MnstTech.dat: monster *: technique 43 has AI kind 255")},
       NoArrows},
      {"monster techniques cut to 0 bytes",
       CutTo(kMonsterTechs, 0),
       {Line(u8"the monster techniques (DAT\\MnstTech.dat) is missing"), notInTable},
       NoArrows},
      {"monster techniques missing",
       Missing(kMonsterTechs),
       {Line(u8"the monster techniques (DAT\\MnstTech.dat) is missing"), notInTable},
       NoArrows},
      {"the arrow's animation out of range",
       Put(kMonsterTechs, Record(kMonsterTech, kArrowRecord) + 24, 0xFF, 1),
       {Line(u8"DAT\\MnstTech.dat: technique 43: animation tec25490.msa could not be loaded")},
       ArrowsShot},
      {"monster techniques with a huge count",
       Put(kMonsterTechs, 0, 0xFFFFFFFF, 4),
       {Line(u8"DAT\\MnstTech.dat: 4294967295 records, the table holds 89")},
       ArrowsShot},
  };

  const auto bolt = [](EntryChange change) { return InPack({{kBoltAnimation, std::move(change)}}); };
  const FileDamage boltAnimations[] = {
      {"the bolt's animation cut to 0 bytes",
       bolt(CutEntryTo(0)),
       {msa("shorter than its header"), boltRefused},
       BoltCast},
      {"the bolt's animation cut inside its parts",
       bolt(CutEntryTo(200)),
       {msa("parts or commands pass the end of the file"), boltRefused},
       BoltCast},
      {"the bolt's animation missing", bolt(DropEntry()), {NotInPack(kBoltAnimation), boltRefused}, BoltCast},
      {"the bolt's first animation with a huge frame count",
       bolt(PutInMsa([](const MsaLayout& l) { return l.commandCounts; }, 0xFFFF)),
       {msa("parts or commands pass the end of the file"), boltRefused},
       BoltCast},
      {"the bolt's parts and frames out of range",
       InPack({{kBoltAnimation,
                [](Bytes& data) {
                  const MsaLayout l(data);
                  PutLe(data, l.parts, 0x7FFF, 2);                           // pattern 0's part: its image
                  PutLe(data, l.parts + sizeof(MsaPart) + 6, 0x7FFF, 2);     // pattern 1's part: its width
                  if (l.firstShow) PutLe(data, l.firstShow + 4, 0xFFFF, 2);  // the first show: its pattern
                  return true;
                }}}),
       {msa("part 0 of pattern 0: no image 32767"), msa("part 0 of pattern 1 overhangs its image"),
        msa("show of pattern 65535 of ")},
       BoltCast},
  };
  // Runs of one damage of each file, the bolt's animation only where the bolt is cast; a file left
  // as it is shows its stage as undamaged.
  const FileDamage spellsAsTheyAre{"spells as they are", nullptr, {}, BoltCast},
      techniquesAsTheyAre{"techniques as they are", nullptr, {}, TechniqueUsed},
      monsterTechsAsTheyAre{"monster techniques as they are", nullptr, {}, ArrowsShot};
  std::vector<StoryRun> runs;
  for (size_t i = 0; i < 9; ++i) {
    std::vector<FileDamage> damages = {i < std::size(magic) ? magic[i] : spellsAsTheyAre,
                                       i < std::size(techniques) ? techniques[i] : techniquesAsTheyAre,
                                       i < std::size(monsterTechs) ? monsterTechs[i] : monsterTechsAsTheyAre};
    if (i >= 4) damages.push_back(boltAnimations[i - 4]);
    runs.push_back(StoryRun(damages));
  }
  PlayAll(runs, kFightEnd);
  for (const StoryRun& r : runs) EXPECT_EQ(r["mode"], 7) << r.name << ": the dungeon";
}

// A BMP: the file header (14 bytes), then the information header with the width at 18, the height
// at 22 and the bits per pixel at 28.
constexpr size_t kBmpWidth = 18, kBmpHeight = 22, kBmpDepth = 28;

// The item shop's picture, the slot machine's pictures and the ending's first, staff and last
// pictures damaged in turn, a damage of each in a run: the shop still sells, the slot machine still
// plays a game to its payout and the ending still runs its roll to the title, each without the
// picture and saying so.
TEST_F(StoryDamage, TheShopTheSlotMachineAndTheEndingPlayOnWithTheirPicturesDamaged) {
  const auto shop = [](const StoryRun& r) {
    EXPECT_EQ(r["item list"], 1);
    EXPECT_EQ(r["facility 1"], 1) << "the weapon shop after it";
  };
  const auto slots = [](const StoryRun& r) { EXPECT_GE(r["slot state"], 10) << "a game to its payout"; };
  const auto ending = [](const StoryRun& r) {
    EXPECT_GE(r["ending step"], 1) << "the staff roll";
    EXPECT_EQ(r["title again"], 1);
  };
  // A damage of a picture and the report it brings: a refused picture's reason (none: not in the
  // pack), or, for a picture that loads at a size its user does not take, the user's own line
  // (%s the picture's name).
  struct Kind {
    const char* what;
    EntryChange change;
    const char* says;
    bool loads = false;
  };
  const Kind zero{"cut to 0 bytes", CutEntryTo(0), "shorter than a BMP header"},
      header{"cut inside its header", CutEntryTo(30), "shorter than a BMP header"},
      pixels{"cut inside its pixels", CutEntryTo(3000), "rows past the end"}, gone{"missing", DropEntry(), nullptr},
      wide{"with a huge width", PutInEntry(kBmpWidth, 0x7FFFFFFF, 4), "rows past the end"},
      narrow{"with width 0", PutInEntry(kBmpWidth, 0, 4), "no bottom-up rows"},
      tall{"with a huge height", PutInEntry(kBmpHeight, 0x7FFFFFFF, 4), "rows past the end"},
      negative{"with a negative height", PutInEntry(kBmpHeight, 0x80000000, 4), "no bottom-up rows"},
      deep{"with 32 bits per pixel", PutInEntry(kBmpDepth, 32, 2), "not 8 or 24 bits per pixel"},
      shallow{"with 4 bits per pixel", PutInEntry(kBmpDepth, 4, 2), "not 8 or 24 bits per pixel"},
      thinShop{"with width 16", PutInEntry(kBmpWidth, 16, 4), "Facility: the shop picture %s is 16x448, not 576x448",
               true},
      lowParts{"with height 4", PutInEntry(kBmpHeight, 4, 4), "slot machine: \"%s\" is 272x4, smaller than 272x160",
               true};
  const struct {
    const char* picture;
    std::function<void(const StoryRun&)> shows;
    Kind kinds[3];  // by run
  } pictures[] = {
      {"shop00b.bmp", shop, {zero, thinShop, gone}},   {"slot00.bmp", slots, {wide, zero, header}},
      {"slot01.bmp", slots, {gone, deep, lowParts}},   {"reel_00.bmp", slots, {pixels, gone, narrow}},
      {"ed01.bmp", ending, {shallow, negative, wide}}, {"staff00.bmp", ending, {narrow, gone, pixels}},
      {"ed99.bmp", ending, {tall, header, deep}},
  };
  std::vector<StoryRun> runs;
  for (int run = 0; run < 3; ++run) {
    std::vector<std::pair<std::string, EntryChange>> changes;
    std::vector<FileDamage> damages;
    for (const auto& p : pictures) {
      const Kind& k = p.kinds[run];
      changes.push_back({p.picture, k.change});
      const std::string name = p.picture;
      std::vector<std::string> says;
      if (k.loads) {
        char line[160];
        std::snprintf(line, sizeof line, k.says, p.picture);
        says = {Line(u8"") + line};
      } else {
        says = {k.says ? Line(u8"") + name + ": " + k.says : NotInPack(name),
                Line(u8"") + name + reinterpret_cast<const char*>(u8" 파일　불러오기　실패")};
      }
      damages.push_back({name + " " + k.what, nullptr, says, p.shows});
    }
    damages.front().damage = InPack(changes);
    runs.push_back(StoryRun(damages));
  }
  PlayAll(runs, kStoryEnd);
}

}  // namespace
}  // namespace kt

// The input script a road writes while it plays: each line goes to the headless backend at the
// virtual time the road presses it, so that the whole script is the run the built program plays
// again.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/game_steps.h"

namespace kt::test {

class InputLines {
 public:
  // The headless clock at the game's start; the script's times count from it.
  explicit InputLines(uint32_t clockStart) : clockStart_(clockStart) {}

  uint32_t Elapsed() const { return platform::TimeMs() - clockStart_; }

  // Lines given before the game starts ("at T what", one a line).
  void Add(const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      const size_t space = line.find(' ', 3);
      lines_.push_back({static_cast<uint32_t>(std::stoul(line.substr(3, space - 3))), line.substr(space + 1)});
    }
  }
  // The lines from a time on.
  std::string Text(uint32_t from = 0) const {
    std::ostringstream out;
    for (const Line& l : lines_)
      if (l.at >= from) out << "at " << l.at << " " << l.what << "\n";
    return out.str();
  }
  bool Empty() const { return lines_.empty(); }
  uint32_t LastAt() const { return lines_.empty() ? 0 : lines_.back().at; }

  // A line now; the lines still to come go to the backend again (a game pass runs one ms after
  // its last look at the script).
  void Now(const std::string& what) {
    lines_.push_back({Elapsed(), what});
    std::string error;
    EXPECT_TRUE(platform::headless::ParseInputScript(Text(Elapsed()), &error)) << error;
  }
  void Key(uint8_t code, bool down) {
    char text[32];
    std::snprintf(text, sizeof text, "key %x %s", code, down ? "down" : "up");
    Now(text);
  }
  // A key down for two shown frames (or as many as given), with a modifier held round it when
  // one is given.
  void Tap(uint8_t key, uint8_t modifier = 0, int frames = 2) {
    if (modifier) Key(modifier, true);
    Key(key, true);
    tapKey_ = key;
    tapModifier_ = modifier;
    tapFrames_ = frames;
  }
  // The game played on the lines from the clock's start (play answers its exit code) within
  // limitMs of virtual time, its captures into the folder: watch() before each pass of the
  // dungeon's frame, frame() on each shown frame, which may add lines.
  template <typename Play>
  int PlayRoad(StepLog& log, const std::string& captures, uint32_t limitMs, const std::function<void()>& watch,
               const std::function<void()>& frame, Play play) {
    NextTickTime = kNoTick;
    std::filesystem::create_directories(captures);
    platform::headless::SetCaptureDir(captures);
    int frames = platform::headless::PresentedFrames();
    log.onStep = [&](const std::string& step) {
      if (step == "DungeonFrame") watch();
      if (platform::headless::PresentedFrames() == frames) return;
      frames = platform::headless::PresentedFrames();
      frame();
    };
    platform::headless::SetMaxMs(limitMs);
    platform::headless::SetTime(clockStart_);
    const int code = play(Text());
    platform::headless::SetMaxMs(0);
    platform::headless::SetCaptureDir("");
    log.onStep = nullptr;
    return code;
  }

  // Once a shown frame: true while a tap holds its key, which is let go on its last frame.
  bool Tapping() {
    if (tapFrames_ == 0) return false;
    if (--tapFrames_ == 0) {
      Key(tapKey_, false);
      if (tapModifier_) Key(tapModifier_, false);
    }
    return true;
  }

 private:
  struct Line {
    uint32_t at;
    std::string what;
  };
  uint32_t clockStart_;
  std::vector<Line> lines_;
  uint8_t tapKey_ = 0, tapModifier_ = 0;
  int tapFrames_ = 0;
};

}  // namespace kt::test

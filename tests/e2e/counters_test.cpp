// Each counter, machine and door of the sample's street answers the leader who stands under its picture
// (drawn in cell x/2 + 1 from half-cell x) and faces it, and none of its neighbours does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/facility.h"
#include "frontend/slot_machine.h"
#include "game/characters.h"
#include "game/ev_game_commands.h"
#include "game/event_glue.h"
#include "maps/event_map.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

constexpr int kStreet = 70;

// What answered: a facility (100 + type * 10 + variant), a slot machine (300 + machine) or the
// map the door leads to.
int Answer() {
  if (Facility.active) return 100 + Facility.type * 10 + Facility.variant;
  if (SlotsActive) return 300 + SlotMachine.machine;
  return 0;
}

struct Counter {
  const char* what;
  int cellX;        // the picture's cell column
  bool fromBelow;   // faced walking up (the machines' row) or down (the house's row)
  int answer;       // Answer(), or the map the door leads to
};

void PrintTo(const Counter& c, std::ostream* os) { *os << c.what; }

// The town's slot from the title onto the street at half-cell (48, 50) (its first frame near
// 6 s); a walk along the row to half-cell x (a half-cell a frame; for the house's row first up
// off the counters' row), the key toward the counter held until the leader stands against it,
// then Enter; the game closes.
std::string Lines(int x, bool fromBelow) {
  std::string lines = test::AtTitle(
      "at 1100 key d0 down\nat 1150 key d0 up\nat 1300 key d0 down\nat 1350 key d0 up\n"
      "at 1500 key 1c down\nat 1550 key 1c up\nat 2300 mouse 200 146\n"
      "at 2900 key 1c down\nat 2950 key 1c up\n");
  auto hold = [&](int at, const char* key, int ms) {
    lines += "at " + std::to_string(at) + " key " + key + " down\nat " + std::to_string(at + ms) + " key " + key + " up\n";
  };
  if (!fromBelow) hold(7000, "c8", 4 * 33 + 10);
  if (x != 48) hold(7500, x > 48 ? "cd" : "cb", std::abs(x - 48) * 33 + 10);
  hold(8500, fromBelow ? "c8" : "d0", 800);
  return lines + "at 9500 key 1c down\nat 9550 key 1c up\nat 11000 close\n";
}

using Case = std::tuple<Counter, int>;  // the counter, the half-cell (0 or 1) of its cell

class Counters : public SampleGame, public testing::WithParamInterface<Case> {};

// The leader in either half-cell whose cell is the picture's (the first counter stands at the
// west end of the leader's reach, half-cell 36).
TEST_P(Counters, AnswerTheLeaderUnderTheirPicture) {
  const auto& [c, half] = GetParam();
  const int x = std::max(36, 2 * c.cellX - 2 + half);
  Facility.active = 0;  // an earlier game of this process may have closed in a shop
  SlotMachine.active = 0;
  int answer = 0, leaderX = -1, leaderY = -1, map = -1;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode") return;
    if (CurrentEventMap == static_cast<uint32_t>(kStreet)) {
      if (const CharacterRecord* l = FieldMember(0); l && !answer) leaderX = l->x, leaderY = l->y;
    } else if (leaderX >= 0 && map < 0) {
      map = static_cast<int>(CurrentEventMap);
    }
    if (!answer) answer = Answer();
  };
  EXPECT_EQ(Play(Lines(x, c.fromBelow)), 0);
  EXPECT_EQ(leaderX, x) << "the leader did not stand under the picture";
  EXPECT_EQ(answer ? answer : map, c.answer) << "from half-cell (" << leaderX << ", " << leaderY << ")";
}

// The street's row of counters and machines, faced from below; the house's counters and the
// village door, faced from above.
const Counter kCounters[] = {
    {"ItemShop", 18, true, 100},   {"WeaponShop", 20, true, 110},   {"BiddingShop", 22, true, 120},
    {"Machine0", 25, true, 300},   {"Machine2", 29, true, 302},     {"Bank", 31, true, 180},
    {"CoinExchange", 33, true, 190}, {"BettingCounter", 35, true, 200}, {"ClassChange", 30, false, 160},
    {"Carpenter", 32, false, 170}, {"VillageDoor", 34, false, 73},
};

INSTANTIATE_TEST_SUITE_P(Street, Counters, testing::Combine(testing::ValuesIn(kCounters), testing::Values(0, 1)),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(std::get<0>(info.param).what) + "_" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace kt

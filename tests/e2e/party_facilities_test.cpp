// The party's own facilities on the sample data: the home village built from the house's rooms,
// its bedroom and smithy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/facility.h"
#include "frontend/house.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// The developer start in the home village at the arrival from the street, character 0 walking.
constexpr char kToTheVillage[] =
    "at 500 launcher 1005 73\n"
    "at 500 launcher 1006 214\n"
    "at 500 launcher 1007 264\n"
    "at 500 launcher 1031 1\n"
    "at 600 launcher go\n";

// A step west, up to the row of the counters, then west along it into the lodging's bed, which
// opens the bedroom; Escape.
constexpr char kToTheBed[] =
    "at 1500 key cb down\nat 1700 key cb up\nat 1800 key c8 down\nat 1860 key c8 up\n"
    "at 2100 key cb down\nat 2100 key 2a down\nat 8000 key cb up\nat 8000 key 2a up\n"
    "at 10000 key 01 down\nat 10050 key 01 up\nat 12000 close\n";

TEST_F(SampleGame, TheHomeVillageLeadsWestToTheBedroom) {
  platform::headless::SetDeveloperStart(true);
  std::vector<int> visits;
  int map = -1, x = -1, y = -1;
  uint16_t lodgingChip = 0;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode") return;
    map = CurrentEventMap;
    if (const CharacterRecord* l = FieldMember(0)) x = l->x, y = l->y;
    if (EventMap.chips && MapSize.width > 43) lodgingChip = EventMap.chips[131 * MapSize.width + 43];
    const int visit = Facility.active ? Facility.type * 10 + Facility.variant : -1;
    if (visits.empty() || visits.back() != visit) visits.push_back(visit);
  };
  EXPECT_EQ(Play(std::string(kToTheVillage) + kToTheBed), 0);
  EXPECT_EQ(map, 73);
  EXPECT_EQ(lodgingChip, 5 + 0) << "the lodging's piece at level 1";
  EXPECT_EQ(visits, (std::vector<int>{-1, 31, -1})) << x << "," << y;
}

}  // namespace
}  // namespace kt

// The class change's statistics panel on the sample's characters and classes: what it shows for
// the class under the cursor is what the member has after the change.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/class_change.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

struct Offer {
  int character, level, classId;
  bool mastered;  // with every class slot mastered, so that slots 3-5 are offered too
  int shown[5], now[5], after[5];
};

void PageValues(int c, int values[5]) {
  values[0] = GetMaxHP(c);
  values[1] = GetMaxMP(c);
  values[2] = GetStrength(c);
  values[3] = GetDurability(c);
  values[4] = GetMagicPower(c);
}

// Character c alone in the roster at the level, fresh from its data.
void AddAlone(int c, int level, bool mastered) {
  for (RosterSlot& s : Roster) s = {};
  AddCharacter(c, level);
  if (mastered)
    for (ClassSlot& s : CharacterTable[c].classSlots)
      if (s.classNumber != 0) s.classLevel = 9;
}

// At the title, the sample's tables loaded: every character at levels 1, 12 and 40, fresh and with
// its classes mastered, changes to every class its list offers, each change from the fresh member.
TEST_F(SampleGame, TheClassChangeShowsTheValuesTheMemberHasAfterTheChange) {
  std::vector<Offer> offers;
  bool ran = false;
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || ran) return;
    ran = true;
    for (int c = 0; c < kPlayableCount; ++c)
      for (int level : {1, 12, 40})
        for (bool mastered : {false, true}) {
          AddAlone(c, level, mastered);
          const int rows = CountClassChoices(c);
          for (int row = 0; row < rows; ++row) {
            AddAlone(c, level, mastered);
            const int slot = GetClassChoiceSlot(c, row);
            if (slot < 0) continue;
            Offer o = {c, level, CharacterTable[c].classSlots[slot].classNumber - 1, mastered, {}, {}, {}};
            int page[5];
            PageValues(c, page);
            GetClassPreview(c, CharacterTable[c].classId, o.now);
            for (int i = 0; i < 5; ++i) o.now[i] -= page[i];  // the current column against the page
            GetClassPreview(c, o.classId, o.shown);
            ChangeMemberClass(c, slot);
            PageValues(c, o.after);
            offers.push_back(o);
          }
        }
    for (RosterSlot& s : Roster) s = {};
  };
  EXPECT_EQ(Play(test::AtTitle("at 300 close\n")), 0);
  ASSERT_TRUE(ran);
  ASSERT_GE(offers.size(), 8u * 3 * 2 * 2);
  bool negative = false;  // a class that takes a share away, where a rounding can differ
  for (const Offer& o : offers) {
    SCOPED_TRACE("character " + std::to_string(o.character) + " at level " + std::to_string(o.level) + " to class " +
                 std::to_string(o.classId) + (o.mastered ? ", mastered" : ""));
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(o.shown[i], o.after[i]) << "value " << i;
      EXPECT_EQ(o.now[i], 0) << "the current value " << i;
      negative = negative || ClassOfNumber(o.classId + 1).values[kClassBonusHp + i] < 0;
    }
  }
  EXPECT_TRUE(negative);
}

}  // namespace
}  // namespace kt

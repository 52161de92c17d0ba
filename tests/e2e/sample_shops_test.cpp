// What the sample's shops sell: every shop a script of the sample visits, in every chapter its
// stock grows to, offers only items with a price, so that nothing is bought for nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend/facility.h"
#include "frontend/item_shop.h"
#include "game/event_glue.h"
#include "game/items.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/sample_scripts.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// Opcodes, with the operands as the test reads them: a variable's index and its new value for the
// first, a facility's type and variant for the second.
constexpr int kSetScenarioVar = 0x40, kVisitFacility = 0xA2;

TEST_F(SampleGame, EveryItemTheSamplesShopsSellHasAPrice) {
  std::string fault;
  const std::vector<test::ScriptInstruction> code = test::SampleScriptInstructions(Game(""), &fault);
  EXPECT_EQ(fault, "");
  std::set<std::pair<int, int>> shops;  // type 0 items, 1 equipment, 2 the bidding shop; variant
  int chapters = 1;
  for (const test::ScriptInstruction& in : code) {
    // Null when the operand comes from a script's local; such an instruction is passed over, as
    // its value is not known from the code alone.
    const test::ScriptOperandValue *a = in.Fixed(0), *b = in.Fixed(1);
    if (in.op == kVisitFacility && a && b && a->value <= 2) shops.insert({a->value, b->value});
    // Variable 0 holds the chapter, so the highest value a script writes to it is the last chapter
    // to stock the shops for.
    if (in.op == kSetScenarioVar && a && a->value == 0 && b) chapters = std::max(chapters, b->value);
  }
  ASSERT_EQ(shops.size(), 3u) << "the street's item, weapon and bidding shops";
  ASSERT_GE(chapters, 2);
  struct Sold {
    int type, variant, chapter, item;
    ItemRecord record;
  };
  std::vector<Sold> sold;
  bool ran = false;
  // The stock is built once, inside the running game at its first title step; later steps return
  // at once.
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || ran) return;
    ran = true;
    const uint32_t chapter0 = ScenarioVars[0];
    for (const auto& [type, variant] : shops)
      for (int chapter = 1; chapter <= chapters; ++chapter) {
        Facility.type = static_cast<uint8_t>(type);
        Facility.variant = static_cast<uint8_t>(variant);
        ScenarioVars[0] = static_cast<uint32_t>(chapter);
        // Cleared first, so that no entry of the shop before is counted for this one.
        for (StockEntry& e : Facility.stock) e = {};
        BuildShopStock();
        for (const StockEntry& e : Facility.stock)
          if (e.item != 0) {
            Sold s = {type, variant, chapter, e.item, {}};
            // The record is copied now, so the price checks after Play need no item table.
            GetItemData(e.item, &s.record);
            sold.push_back(s);
          }
      }
    ScenarioVars[0] = chapter0;
    Facility = {};
  };
  EXPECT_EQ(Play(test::AtTitle("at 300 close\n")), 0);
  ASSERT_TRUE(ran);
  // Without a lower bound, empty stocks would pass the loop below unchecked.
  ASSERT_GE(sold.size(), 20u);
  for (const Sold& s : sold)
    EXPECT_GT(s.record.price, 0) << "item " << s.item << " in shop " << s.type << " " << s.variant << ", chapter "
                                 << s.chapter;
}

}  // namespace
}  // namespace kt

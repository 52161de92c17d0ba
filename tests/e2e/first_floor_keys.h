// The keys of a new game down to dungeon 0's first floor on the sample data, as a player pressed
// them: the opening skipped with Enter held, the title's new game, the arrival's story, the
// villager's talk and its first answer, left and down off map 63's south edge, place 5 on the
// world map, map 1 right and up into the way down; the last line captures floor 1.
#pragma once

#include <string>

namespace kt::test {

inline const char* const kFirstFloorKeys = R"(at 1527 capture logo.png
at 1544 key 1c down
at 3618 key 1c up
at 4775 capture title.png
at 4809 key d0 down
at 4843 key d0 up
at 4860 key 1c down
at 4894 key 1c up
at 5132 key d0 down
at 5166 key d0 up
at 5183 key 1c down
at 5217 key 1c up
at 6597 capture map63.png
at 8773 capture first_message.png
at 8807 key 1c down
at 8875 key 1c up
at 8977 key 1c down
at 9045 key 1c up
at 9079 key 1c down
at 9147 key 1c up
at 9181 key 1c down
at 9249 key 1c up
at 9283 key 1c down
at 9351 key 1c up
at 9385 key d0 down
at 9453 key d0 up
at 9487 key 1c down
at 9555 key 1c up
at 10099 key 1c down
at 10167 key 1c up
at 10269 key cd down
at 10915 key cd up
at 10949 key d0 down
at 11017 key d0 up
at 11051 key 1c down
at 11119 key 1c up
at 11969 key 1c down
at 12037 key 1c up
at 12989 key 1c down
at 13057 key 1c up
at 13091 key 1c down
at 13159 key 1c up
at 13193 key 1c down
at 13261 key 1c up
at 13295 key 1c down
at 13363 key 1c up
at 13397 capture talk_choice.png
at 13499 key 1c down
at 13567 key 1c up
at 14247 key 1c down
at 14315 key 1c up
at 14451 key cb down
at 15165 key cb up
at 15199 key d0 down
at 15915 key d0 up
at 16552 capture world_map.png
at 16618 mouse 320 234
at 16750 key 1c down
at 16816 key 1c up
at 18571 key cd down
at 18707 key cd up
at 18741 key c8 down
at 19220 key c8 up
at 19654 capture floor1.png
)";

// The lines before the first that holds `until` (all of them when none does).
inline std::string FirstFloorKeysBefore(const std::string& until) {
  const std::string keys = kFirstFloorKeys;
  const size_t at = keys.find(until);
  return at == std::string::npos ? keys : keys.substr(0, keys.rfind('\n', at) + 1);
}

}  // namespace kt::test

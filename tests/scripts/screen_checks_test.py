#!/usr/bin/env python3
# The real-window scripts' picture checks, on headless captures stored beside the scenario tests
# (each looked at): every check accepts the stage it stands for and refuses the others.
# usage: screen_checks_test.py
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import screen_checks as sc  # noqa: E402

E2E = os.path.join(HERE, "..", "e2e")


def picture(name):
    return sc.load(os.path.join(E2E, name + ".png"))


class Checks(unittest.TestCase):
    def table(self, check, cases):
        for name, expected in cases:
            with self.subTest(check=check.__name__, picture=name):
                self.assertEqual(check(picture(name)), expected)

    def test_the_title_menu(self):
        self.table(sc.title, [("whole_game_title", True), ("scenes_title", True), ("town_shops_street", False),
                              ("whole_game_load_window", False)])

    def test_windows_over_the_field(self):
        self.table(sc.talk, [("whole_game_talk_choice", "choice"), ("whole_game_ending_question", "choice"),
                             ("villager_talk_answer", "window"), ("whole_game_first_message", "window"),
                             ("walk_arrival", "none"), ("whole_game_yard", "none"), ("town_shops_street", "none")])

    def test_the_shop_page_with_its_keeper(self):
        # the bidding shop's keeper is the item shop's; the weapon shop's and the merchant's are others
        self.table(sc.shop, [("whole_game_item_shop", True), ("town_shops_item_pad", True), ("town_shops_bid_pad", True),
                             ("whole_game_weapon_worn", False), ("merchant_shop", False), ("town_shops_street", False),
                             ("slot_street_spin", False)])

    def test_the_reels_in_their_windows(self):
        # a banner over the windows hides them
        self.table(sc.reels, [("slot_street_spin", True), ("whole_game_slot_game", True), ("slot_street_reach", False),
                              ("slot_street_street", False), ("town_shops_item_pad", False)])

    def test_the_monster_nearest_the_party(self):
        # the slime left of the party, not the bat higher up that the view shows first
        self.table(sc.monster, [("fight_slime", (265, 242)), ("fight_archer", (260, 241)), ("fight_bat", (196, 178)),
                                ("dungeon_floor_1", None)])

    def test_the_load_windows_cursor(self):
        # (the pointer stands over the cursor's left side in the first)
        self.table(sc.load_cursor, [("whole_game_load_window", 3), ("front_end_load_window", 0),
                                    ("whole_game_title", None)])

    def test_the_lines_of_a_cast_list(self):
        # the third member's eight techniques, the second member's five, three and two spells; the
        # party menu's technique page is no cast list
        self.table(sc.list_lines, [("third_member_arts_list", 8), ("menus_dungeon_tech_list", 5),
                                   ("menus_spell_list", 3), ("whole_game_spell_list", 2), ("dungeon_floor_1", 0),
                                   ("party_menu_program_techniques", 0)])

    def test_staff_pictures_over_a_background_of_the_roll(self):
        def shown(a):
            return sc.staff(a) if sc.background(a) else []

        self.table(shown, [("ending_20", [(220, 47), (220, 214)]), ("whole_game_staff_roll", [(220, 46), (220, 213)]),
                           ("ending_1", [(160, 448)]), ("ending_150", []),
                           ("scenes_title", []), ("town_shops_street", [])])


# A picture made from a stored one by ImageMagick.
def made(name, *operations):
    out = tempfile.NamedTemporaryFile(suffix=".png", delete=False)
    out.close()
    subprocess.run(["convert", os.path.join(E2E, name + ".png"), *operations, out.name], check=True)
    try:
        return sc.load(out.name)
    finally:
        os.unlink(out.name)


class Moves(unittest.TestCase):
    def test_the_leaders_way_is_the_maps_shift_against_the_reference(self):
        arrival = picture("walk_arrival")
        # the map 16 pixels left and 8 up: the leader 2 half-cells right and 1 down
        self.assertEqual(sc.offset(arrival, arrival)[:2], (0, 0))
        self.assertEqual(sc.offset(made("walk_arrival", "-roll", "-16-8"), arrival)[:2], (2, 1))
        self.assertEqual(sc.offset(made("walk_arrival", "-roll", "+24+0"), arrival)[:2], (-3, 0))
        # looked for within the given shifts only: none of them agrees
        dx, dy, share = sc.offset(made("walk_arrival", "-roll", "-16-8"), arrival, 0, 1, -1, 0)
        self.assertTrue(0 <= dx <= 1 and -1 <= dy <= 0, (dx, dy))
        self.assertLess(share, 50)

    def test_a_staff_picture_rises_between_two_shots(self):
        shot = picture("ending_20")
        # staff 02 (at 220, 47) five pixels higher
        higher = made("ending_20", "-region", "162x40+219+35", "-roll", "+0-5")
        self.assertTrue(sc.rising(shot, higher))
        self.assertFalse(sc.rising(higher, shot))
        self.assertFalse(sc.rising(shot, shot))
        self.assertFalse(sc.rising(picture("scenes_title"), higher))


if __name__ == "__main__":
    unittest.main()

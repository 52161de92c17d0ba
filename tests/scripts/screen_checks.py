# What a 640x480 game picture shows, for the real-window scripts (ImageMagick reads the PNGs).
# usage: screen_checks.py COMMAND PICTURE [arguments]
#   differ A B [CX CY R]        pixels of A and B that differ, outside the square of half-size R
#                               round (CX, CY)
#   region A B X Y W H          pixels of that rectangle that differ between A and B
#   text REF A X Y W H          pixels of the rectangle that are lettering in REF (no floor or
#                               wall colour) and differ in A; "none" when REF has no lettering
#   black A X Y W H             pixels of the rectangle that are not black
#   monster A                   "X Y" of the eyes (two 2x2 dark dots 5 pixels apart) of the
#                               monster nearest the view's centre, or nothing
#   number A                    pixels in the view in the light greys of the numbers' digits
#   battle A                    "NUMBER X Y": both of the above from one reading
#   offset A REF                "DX DY SHARE": how far the leader in A stands from the leader in
#                               REF, in half-cells, from the shift of the map between the two
#                               views (the leader at the view's centre in both); SHARE is the
#                               per cent of the view's samples that agree at that shift
#   offset A REF X0 X1 Y0 Y1    the same, looked for among the shifts from (X0, Y0) to (X1, Y1)
#   frames A                    the rows at which a window's frame (its white line over its grey
#                               one) runs at least 100 pixels across A
#   choice A                    1 when choice boxes stand over the field, else 0
#   talk A                      "choice" when choice boxes stand over the field, "window" when
#                               another window shows, else "none"
#   title A                     1 when the title's four menu entries show, else 0
#   shop A                      1 when A shows a shop's panels and the item shop's keeper's face,
#                               else 0
#   load_cursor A               the load window's slot under its cursor, "open" when the window
#                               stands without its cursor, or nothing
#   list A                      the lines of the spell or technique list that A shows, 0 without
#                               one
#   reels A                     1 when A shows the slot machine with symbols in its three reel
#                               windows, else 0
#   staff A                     "X,Y" of each staff picture of the roll (its top-left corner)
#                               over a background of the roll; nothing without the background
#   rising A B                  1 when a staff picture of A stands up to 60 pixels higher in the
#                               same column in B, both over a background of the roll, else 0
import operator
import subprocess
import sys

W, H = 640, 480
# The view without the life-bar strip, the floor's name line and the black frame.
VIEW = (32, 16, 576, 424)
STRIP = (32, 16, 200, 48)


def load(path):
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True).stdout
    if len(raw) != W * H * 3:
        sys.exit(f"{path}: not a {W}x{H} picture")
    return raw


def pixel(raw, x, y):
    i = (y * W + x) * 3
    return raw[i], raw[i + 1], raw[i + 2]


def near(p, q, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


# The sample pictures draw walls, members and monsters in the hue circle's full colours (one
# channel at its top, one at zero), white and black, and the dungeons' floors in dark greys;
# numbers and lettering use lighter graded colours outside the circle.
def graded(p):
    lo, hi = min(p), max(p)
    return hi >= 112 and not (lo <= 8 and hi >= 240) and lo < 240


def in_view(x, y):
    sx, sy, sw, sh = STRIP
    return not (sx <= x < sx + sw and sy <= y < sy + sh)


def rect(args):
    x, y, w, h = (int(a) for a in args)
    return range(max(y, 0), min(y + h, H)), range(max(x, 0), min(x + w, W))


def monster(a):
    vx, vy, vw, vh = VIEW

    def dark(x, y):
        p = pixel(a, x, y)
        return 8 <= max(p) <= 40 and max(p) - min(p) <= 8

    def dot(x, y):
        return all(dark(x + i, y + j) for i in (0, 1) for j in (0, 1)) and not dark(x - 1, y) and not dark(x + 2, y)

    # the party stands at the view's centre: the nearest monster is the likeliest in its reach
    eyes = [(x + 3, y) for y in range(vy, vy + vh - 1) for x in range(vx + 1, vx + vw - 8)
            if in_view(x, y) and dark(x, y) and dot(x, y) and dot(x + 5, y)]
    return min(eyes, key=lambda e: abs(e[0] - W // 2) + abs(e[1] - H // 2), default=None)


def number(a):
    vx, vy, vw, vh = VIEW

    def digit(p):
        return 120 <= max(p) <= 247 and max(p) - min(p) <= 12

    return sum(1 for y in range(vy, vy + vh) for x in range(vx, vx + vw) if in_view(x, y) and digit(pixel(a, x, y)))


# The field's view sampled once per half-cell (8 pixels), colours cut to their top bits; the
# life-bar strip and the leader at the centre are left out (None matches nothing).
HALF = 8
GRID_W, GRID_H = VIEW[2] // HALF, VIEW[3] // HALF


def grid(a):
    rows = []
    for j in range(GRID_H):
        y = VIEW[1] + HALF * j + 3
        row = []
        for i in range(GRID_W):
            x = VIEW[0] + HALF * i + 3
            if not in_view(x, y) or (abs(x - W // 2) < 40 and abs(y - H // 2) < 48):
                row.append(None)
            else:
                r, g, b = pixel(a, x, y)
                row.append((r >> 4) << 8 | (g >> 4) << 4 | b >> 4)
        rows.append(row)
    return rows


# The leader keeps the view's centre, so that a step of one half-cell moves the map 8 pixels:
# the shift at which most samples of A agree with REF is the leader's way from REF's place.
def offset(a, ref, x0=-26, x1=26, y0=-14, y1=14):
    ga, gr = grid(a), grid(ref)
    best = (-1.0, 0, 0)
    for dy in range(max(y0, 1 - GRID_H), min(y1, GRID_H - 1) + 1):
        for dx in range(max(x0, 1 - GRID_W), min(x1, GRID_W - 1) + 1):
            lo, hi = max(0, -dx), min(GRID_W, GRID_W - dx)
            same = total = 0
            for j in range(max(0, -dy), min(GRID_H, GRID_H - dy)):
                ra, rr = ga[j], gr[j + dy]
                same += sum(map(operator.eq, ra[lo:hi], rr[lo + dx:hi + dx]))
                total += hi - lo
            if total and same / total > best[0]:
                best = (same / total, dx, dy)
    return best[1], best[2], round(100 * best[0])


# The sample data's spectrum palette (tools/sample_data/common.cpp): hue 0-239 round the circle.
def hue(h):
    h = (h % 240) * 6.0 / 240.0
    sector = int(h)
    up = int((h - sector) * 255)
    down = 255 - up
    return [(255, up, 0), (down, 255, 0), (0, 255, up), (0, down, 255), (up, 0, 255), (255, 0, down)][sector % 6]


WHITE = (255, 255, 255)
FRAME_GREY = (170, 170, 170)  # the window frame's second line, grey 10 of the sample's palette


def frames(a, least=100):
    def framed(x, y):
        return near(pixel(a, x, y), WHITE, 16) and near(pixel(a, x, y + 1), FRAME_GREY, 16)

    rows = []
    for y in range(0, H - 1):
        # a run that long holds one of these columns
        if not any(framed(x, y) for x in range(0, W, least - 4)):
            continue
        run = longest = 0
        for x in range(0, W, 4):
            if framed(x, y):
                run += 4
                longest = max(longest, run)
            else:
                run = 0
        if longest >= least:
            rows.append(y)
    return rows


# The choice boxes open above the message window, wider than any of the field's frames.
def choice(a, rows=None):
    return any(64 < y < 290 for y in (frames(a, 300) if rows is None else rows))


def talk(a):
    rows = frames(a)
    return "none" if not rows else "choice" if choice(a) else "window"


def colours_at(a, points, colour, tolerance=24):
    return all(near(pixel(a, x, y), colour, tolerance) for x, y in points)


# The title's menu entries (NEW GAME, LOAD, SETTINGS, QUIT) in their hues, right of their words.
def title(a):
    return all(near(pixel(a, 430, y), hue(h)) for y, h in ((320, 0), (360, 60), (400, 120), (440, 180)))


# A facility's page: the gold panel's frame top right, the message panel's across the bottom,
# and the keeper's face at (420, 294): "face230.bmp", the item shop's keeper, a square of hue 40
# in a white frame round a disc of hue 140.
def shop(a):
    panels = frames(a)
    if not any(abs(y - 24) <= 2 for y in panels) or not any(abs(y - 324) <= 2 for y in panels):
        return False
    square = [(446, 320), (554, 320), (446, 428), (554, 428), (446, 374), (554, 374)]
    disc = [(500, 374), (470, 374), (530, 374), (500, 344), (500, 404)]
    frame = [(440, 374), (559, 374), (500, 314), (500, 433)]
    return colours_at(a, square, hue(40)) and colours_at(a, disc, hue(140)) and colours_at(a, frame, WHITE)


# The hue (0-239) of a colour of the spectrum, at any brightness; None for a grey.
def hue_of(p):
    hi, lo = max(p), min(p)
    if hi - lo < 24:
        return None
    r, g, b = (v - lo for v in p)
    d = hi - lo
    if hi == p[0] and lo == p[2]:
        return 40 * g / d
    if hi == p[1] and lo == p[2]:
        return 40 + 40 * (d - r) / d
    if hi == p[1] and lo == p[0]:
        return 80 + 40 * b / d
    if hi == p[2] and lo == p[0]:
        return 120 + 40 * (d - g) / d
    if hi == p[2] and lo == p[1]:
        return 160 + 40 * r / d
    return 200 + 40 * (d - b) / d


# The load window's slot list: nine rows of 24 pixels from y 86, the cursor a frame in the
# spectrum's hues round one of them (its top side from x 48 to 362); the pointer may stand over
# a part of it.
def load_cursor(a):
    def lit(x, y):
        p = pixel(a, x, y)
        return hue_of(p) is not None and max(p) >= 200

    rows = [k for k in range(9) if sum(lit(x, 86 + 24 * k) for x in (100, 200, 300)) >= 2]
    return rows[0] if len(rows) == 1 else None


# "slot00.bmp" at (32, 16): a gradient of hues 170-190 down the machine, the reel windows'
# white frames of 100 x 220 from (86 + 104 r, 142); in each window three symbols of 96 x 72
# ("reel_0s.bmp", gradients of hue 30 + 30 s to 50 + 30 s, shaded above and below the middle).
# The cast menus' list: nine lines of names from (80, 102), 22 pixels apart, counted from the
# top; a name's letters have black shadows, which the list's panel never shows.
def list_lines(a):
    n = 0
    for k in range(9):
        top = 102 + 22 * k
        dark = sum(1 for y in range(top, top + 20) for x in range(80, 200) if max(pixel(a, x, y)) <= 8)
        if dark < 100:
            break
        n += 1
    return n


def reels(a):
    for y in (150, 300, 440):
        h = hue_of(pixel(a, 40, y))
        if h is None or not 166 <= h <= 194:
            return False
    hues = set()
    for r in range(3):
        left, right = 86 + 104 * r, 185 + 104 * r
        frame = [(left, y) for y in range(150, 360, 20)] + [(right, y) for y in range(150, 360, 20)]
        frame += [(x, 142) for x in range(left + 4, right - 3, 16)]
        if not colours_at(a, frame, WHITE, 16):
            return False
        # the symbols' right side, clear of their digits and words
        column = [pixel(a, left + 86, y) for y in range(146, 358, 4)]
        inked = [h for h in map(hue_of, column) if h is not None and 28 <= h <= 232]
        if len(inked) < 0.9 * len(column):
            return False
        hues.update(int(h) // 30 for h in inked)
    return len(hues) >= 2


# The roll: a background ("ed01.bmp"-"ed16.bmp", a gradient of hues with a black box framed at
# (40, 40), both as bright as the roll shows it) and the staff pictures ("staff00.bmp"-
# "staff22.bmp", 160 x 24 in a white frame, a black band with the name left of a patch of the
# picture's hue; the band is the key colour, which shows the background) that rise over it.
def background(a):
    frame = [pixel(a, x, 40) for x in range(44, 156, 8)] + [pixel(a, 40, y) for y in range(44, 70, 4)]
    if not all(hue_of(p) is None and max(p) >= 24 for p in frame):
        return False
    if not colours_at(a, [(60, 60), (150, 66), (44, 44)], (0, 0, 0), 8):
        return False
    return all(hue_of(pixel(a, 628, y)) is not None for y in range(100, 470, 40))


def staff(a):
    found = []
    for y in range(0, H - 23):
        # a frame's top 160 pixels wide holds one of these columns
        if not any(near(pixel(a, x, y), WHITE, 16) for x in range(0, W, 152)):
            continue
        x = 0
        while x < W - 160:
            if near(pixel(a, x, y), WHITE, 16) and all(near(pixel(a, x + i, y), WHITE, 16) for i in range(0, 160, 8)) \
                    and not near(pixel(a, x + 164, y), WHITE, 16) and not near(pixel(a, x - 2, y), WHITE, 16):
                bottom = all(near(pixel(a, x + i, y + 23), WHITE, 16) for i in range(0, 160, 8))
                sides = near(pixel(a, x, y + 12), WHITE, 16) and near(pixel(a, x + 159, y + 12), WHITE, 16)
                if bottom and sides and hue_of(pixel(a, x + 140, y + 12)) is not None:
                    found.append((x, y))
                x += 160
            else:
                x += 1
    return found


def rising(a, b):
    if not background(a) or not background(b):
        return False
    later = staff(b)
    return any(x == bx and 0 < y - by <= 60 for x, y in staff(a) for bx, by in later)


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "differ":
        a, b = load(args[0]), load(args[1])
        cx, cy, r = (int(v) for v in args[2:5]) if len(args) >= 5 else (-1000, -1000, 0)
        print(sum(1 for y in range(H) for x in range(W)
                  if not (abs(x - cx) <= r and abs(y - cy) <= r) and not near(pixel(a, x, y), pixel(b, x, y))))
    elif command == "region":
        a, b = load(args[0]), load(args[1])
        rows, cols = rect(args[2:6])
        print(sum(1 for y in rows for x in cols if not near(pixel(a, x, y), pixel(b, x, y))))
    elif command == "text":
        ref, a = load(args[0]), load(args[1])
        rows, cols = rect(args[2:6])
        letters = [(x, y) for y in rows for x in cols if graded(pixel(ref, x, y))]
        print(sum(1 for x, y in letters if not near(pixel(ref, x, y), pixel(a, x, y))) if letters else "none")
    elif command == "black":
        a = load(args[0])
        rows, cols = rect(args[1:5])
        print(sum(1 for y in rows for x in cols if max(pixel(a, x, y)) > 16))
    elif command == "offset":
        if len(args) >= 6:
            print(*offset(load(args[0]), load(args[1]), *(int(v) for v in args[2:6])))
        else:
            print(*offset(load(args[0]), load(args[1])))
    elif command == "frames":
        print(*frames(load(args[0])))
    elif command == "talk":
        print(talk(load(args[0])))
    elif command == "load_cursor":
        a = load(args[0])
        k = load_cursor(a)
        if k is not None:
            print(k)
        elif {74, 324} <= set(frames(a)):
            print("open")
    elif command == "list":
        print(list_lines(load(args[0])))
    elif command == "staff":
        a = load(args[0])
        if background(a):
            print(*("%d,%d" % p for p in staff(a)))
    elif command == "rising":
        print(1 if rising(load(args[0]), load(args[1])) else 0)
    elif command in ("choice", "title", "shop", "reels"):
        print(1 if globals()[command](load(args[0])) else 0)
    elif command in ("monster", "number", "battle"):
        a = load(args[0])
        found = monster(a)
        count = number(a)
        if command == "monster":
            if found:
                print(*found)
        elif command == "number":
            print(count)
        else:
            print(count, *(found or ()))
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main()

# What a 640x480 game picture shows, for the real-window scripts (ImageMagick reads the PNGs).
# usage: screen_checks.py COMMAND PICTURE [arguments]
#   differ A B [CX CY R]        pixels of A and B that differ, outside the square of half-size R
#                               round (CX, CY)
#   region A B X Y W H          pixels of that rectangle that differ between A and B
#   text REF A X Y W H          pixels of the rectangle that are lettering in REF (no floor or
#                               wall colour) and differ in A; "none" when REF has no lettering
#   black A X Y W H             pixels of the rectangle that are not black
#   monster A                   "X Y" of the first monster's eyes (two 2x2 dark dots 5 pixels
#                               apart) in the view, or nothing
#   number A                    pixels in the view in the light greys of the numbers' digits
#   battle A                    "NUMBER X Y": both of the above from one reading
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

    for y in range(vy, vy + vh - 1):
        for x in range(vx + 1, vx + vw - 8):
            if in_view(x, y) and dark(x, y) and dot(x, y) and dot(x + 5, y):
                return x + 3, y
    return None


def number(a):
    vx, vy, vw, vh = VIEW

    def digit(p):
        return 120 <= max(p) <= 247 and max(p) - min(p) <= 12

    return sum(1 for y in range(vy, vy + vh) for x in range(vx, vx + vw) if in_view(x, y) and digit(pixel(a, x, y)))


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


main()

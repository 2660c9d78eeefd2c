#!/usr/bin/env python3
"""Draws the reader's window artwork into resources/artwork/.

Every picture the reader shows (window frame, title-bar buttons, push-button faces, logo and
icon) is drawn here from code so that the artwork can be changed, reviewed and rebuilt like
the rest of the source. Standard library only: the build machines have no imaging packages.
The output is the same bytes on every run, so regenerating never shows up as a change.

Run:  python3 resources/make_artwork.py
"""

import math
import os
import struct
import zlib

OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "artwork")

# ---------------------------------------------------------------------------------------------
# Palette. One family of mist blues and slate, kept low in saturation for long reading.
# ---------------------------------------------------------------------------------------------

FRAME_OUTER = (56, 78, 102)       # outermost line of the window frame
FRAME_MID = (76, 100, 126)        # body of the side and bottom frame strips
FRAME_INNER = (118, 140, 163)     # soft line where the frame meets the background
TITLE_HILITE = (128, 150, 172)    # one-pixel sheen under the top edge of the title bar
TITLE_TOP = (96, 120, 146)
TITLE_BOTTOM = (74, 98, 124)
TITLE_LINE = (60, 84, 110)        # separates the title bar from the window body
GLYPH_LIGHT = (238, 242, 246)     # title-bar glyphs; also the recommended caption colour
CLOSE_RED = (186, 88, 84)         # muted brick red, noticeable without shouting
CLOSE_RED_PRESSED = (148, 64, 62)
KEY_COLOUR = (255, 0, 255)        # transparent key of the settings strip

INK = (52, 78, 106)               # dark slate for glyphs drawn on light tiles
MIST = (220, 228, 235)

TRANSPARENT = (0, 0, 0, 0)


# ---------------------------------------------------------------------------------------------
# Small maths helpers
# ---------------------------------------------------------------------------------------------

def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def rgba(c, alpha=None):
    """Colour as an RGBA 4-tuple; `alpha` (0..1) scales the alpha it already has."""
    if len(c) == 3:
        c = (c[0], c[1], c[2], 255)
    if alpha is not None:
        c = (c[0], c[1], c[2], c[3] * alpha)
    return c


def mix(c1, c2, t):
    """Linear blend between two colours of the same length."""
    t = clamp(t)
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def ramp(stops, t):
    """Colour at t along a list of (position, colour) stops sorted by position."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0))
    return stops[-1][1]


def aa(distance):
    """Pixel coverage from a signed distance (negative inside): a one-pixel soft edge."""
    return clamp(0.5 - distance)


# Signed distances of the shapes the pictures are built from. Using distances rather than
# pixel tests gives smooth, even edges at any size without supersampling.

def sd_round_rect(px, py, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - r


def sd_segment(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else clamp(((px - x0) * dx + (py - y0) * dy) / length2)
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


# ---------------------------------------------------------------------------------------------
# Canvas
# ---------------------------------------------------------------------------------------------

class Canvas:
    """RGBA picture with float channels (0..255) and straight (not premultiplied) alpha.

    Pixel (x, y) covers the square [x, x+1) x [y, y+1); shapes are given in those continuous
    coordinates, so a one-pixel line on row 5 spans y 5..6.
    """

    def __init__(self, width, height, colour=TRANSPARENT):
        self.w, self.h = width, height
        c = rgba(colour)
        self.px = [list(c) for _ in range(width * height)]

    # -- pixel access -------------------------------------------------------------------------

    def get(self, x, y):
        return tuple(self.px[y * self.w + x])

    def put(self, x, y, colour):
        self.px[y * self.w + x] = list(rgba(colour))

    def blend(self, x, y, colour, coverage=1.0):
        """Source-over blending of `colour` onto pixel (x, y) at partial `coverage`."""
        c = rgba(colour)
        sa = c[3] / 255.0 * coverage
        if sa <= 0.0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        da = p[3] / 255.0
        oa = sa + da * (1.0 - sa)
        for k in range(3):
            p[k] = (c[k] * sa + p[k] * da * (1.0 - sa)) / oa
        p[3] = oa * 255.0

    # -- fills --------------------------------------------------------------------------------

    def _span(self, x0, y0, x1, y1):
        xs = range(max(0, int(math.floor(x0))), min(self.w, int(math.ceil(x1))))
        ys = range(max(0, int(math.floor(y0))), min(self.h, int(math.ceil(y1))))
        return xs, ys

    def fill(self, colour):
        self.fill_rect(0, 0, self.w, self.h, colour, replace=True)

    def fill_rect(self, x0, y0, x1, y1, paint, replace=False):
        """Whole-pixel rectangle; `replace` writes the colour instead of blending it."""
        xs, ys = self._span(x0, y0, x1, y1)
        for y in ys:
            for x in xs:
                c = paint(x + 0.5, y + 0.5) if callable(paint) else paint
                if replace:
                    self.put(x, y, c)
                else:
                    self.blend(x, y, c)

    def gradient_v(self, stops, rect=None, replace=True):
        """Top-to-bottom gradient through (position 0..1, colour) stops."""
        x0, y0, x1, y1 = rect or (0, 0, self.w, self.h)
        span = max(y1 - y0, 1e-9)
        self.fill_rect(x0, y0, x1, y1, lambda x, y: ramp(stops, (y - y0) / span), replace)

    def gradient_h(self, stops, rect=None, replace=True):
        """Left-to-right gradient through (position 0..1, colour) stops."""
        x0, y0, x1, y1 = rect or (0, 0, self.w, self.h)
        span = max(x1 - x0, 1e-9)
        self.fill_rect(x0, y0, x1, y1, lambda x, y: ramp(stops, (x - x0) / span), replace)

    def fill_coverage(self, coverage, paint, bbox=None):
        """Blends `paint` (colour or f(x, y) -> colour) wherever coverage(x, y) > 0.

        Both functions receive pixel-centre coordinates; `bbox` limits the work.
        """
        xs, ys = self._span(*(bbox or (0, 0, self.w, self.h)))
        for y in ys:
            cy = y + 0.5
            for x in xs:
                cx = x + 0.5
                cov = coverage(cx, cy)
                if cov > 0.0:
                    self.blend(x, y, paint(cx, cy) if callable(paint) else paint, cov)

    def fill_region(self, inside, paint, bbox=None, ss=4):
        """Blends `paint` over an arbitrary region given by inside(x, y) -> bool, with
        ss x ss samples per pixel for the edges (used for skylines and the book)."""
        offsets = [(i + 0.5) / ss for i in range(ss)]
        n = float(ss * ss)

        def coverage(cx, cy):
            x, y = cx - 0.5, cy - 0.5
            hits = 0
            for oy in offsets:
                for ox in offsets:
                    if inside(x + ox, y + oy):
                        hits += 1
            return hits / n

        self.fill_coverage(coverage, paint, bbox)

    # -- shapes -------------------------------------------------------------------------------

    def rounded_rect(self, x0, y0, x1, y1, r, paint):
        self.fill_coverage(lambda x, y: aa(sd_round_rect(x, y, x0, y0, x1, y1, r)),
                           paint, (x0 - 1, y0 - 1, x1 + 1, y1 + 1))

    def stroke_rounded_rect(self, x0, y0, x1, y1, r, width, paint):
        """Outline centred on the rectangle's edge."""
        self.fill_coverage(
            lambda x, y: aa(abs(sd_round_rect(x, y, x0, y0, x1, y1, r)) - width / 2.0),
            paint, (x0 - width - 1, y0 - width - 1, x1 + width + 1, y1 + width + 1))

    def line(self, x0, y0, x1, y1, width, paint):
        """Straight stroke with round caps."""
        pad = width / 2.0 + 1
        self.fill_coverage(lambda x, y: aa(sd_segment(x, y, x0, y0, x1, y1) - width / 2.0),
                           paint, (min(x0, x1) - pad, min(y0, y1) - pad,
                                   max(x0, x1) + pad, max(y0, y1) + pad))

    def circle(self, cx, cy, r, paint):
        self.fill_coverage(lambda x, y: aa(math.hypot(x - cx, y - cy) - r),
                           paint, (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))

    def arc(self, cx, cy, r, width, a0=0.0, a1=360.0, paint=INK):
        """Circular stroke from angle a0 to a1 (degrees, clockwise from 3 o'clock on
        screen), round caps; the default is the full ring."""
        full = (a1 - a0) >= 360.0
        p0 = (cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0)))
        p1 = (cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1)))

        def distance(x, y):
            if not full:
                ang = math.degrees(math.atan2(y - cy, x - cx))
                while ang < a0:
                    ang += 360.0
                if ang > a1:
                    return min(math.hypot(x - p0[0], y - p0[1]),
                               math.hypot(x - p1[0], y - p1[1])) - width / 2.0
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2.0

        pad = r + width + 1
        self.fill_coverage(lambda x, y: aa(distance(x, y)), paint,
                           (cx - pad, cy - pad, cx + pad, cy + pad))

    # -- compositing --------------------------------------------------------------------------

    def draw(self, other, dx=0, dy=0):
        """Composites another canvas over this one at whole-pixel offset (dx, dy)."""
        for y in range(other.h):
            for x in range(other.w):
                c = other.get(x, y)
                if c[3] > 0:
                    self.blend(x + dx, y + dy, c)

    def clear_rect(self, x0, y0, x1, y1):
        self.fill_rect(x0, y0, x1, y1, TRANSPARENT, replace=True)

    def apply_mask(self, coverage):
        """Multiplies alpha by coverage(x, y): clips a finished drawing to a shape."""
        for y in range(self.h):
            for x in range(self.w):
                self.px[y * self.w + x][3] *= coverage(x + 0.5, y + 0.5)

    # -- output -------------------------------------------------------------------------------

    def to_bytes(self):
        """8-bit RGBA rows; colour under fully transparent pixels is zeroed so that the
        files do not carry invisible leftovers."""
        out = bytearray()
        for y in range(self.h):
            out.append(0)  # PNG filter type 0 (none) for each row
            for x in range(self.w):
                p = self.px[y * self.w + x]
                a = int(round(clamp(p[3], 0, 255)))
                if a == 0:
                    out += b"\0\0\0\0"
                else:
                    out += bytes(int(round(clamp(v, 0, 255))) for v in p[:3]) + bytes([a])
        return bytes(out)

    def save(self, name):
        write_png(os.path.join(OUT_DIR, name), self.w, self.h, self.to_bytes())


def write_png(path, width, height, raw_rows):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(raw_rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------------------------------------
# Landscape helpers shared by the background, logo and icon
# ---------------------------------------------------------------------------------------------

def soft_hills(x, base, hills, waves=()):
    """Skyline y of rounded, misty hills: Gaussian bumps plus slow waves. Only broad shapes,
    so the background survives being stretched to twice its size."""
    lift = 0.0
    for cx, height, width in hills:
        lift += height * math.exp(-((x - cx) / width) ** 2)
    for amp, period, phase in waves:
        lift += amp * math.sin(x / period + phase)
    return base - lift


def peak_skyline(x, base, peaks):
    """Skyline y of separate peaks with rounded tops and hollow flanks, the outline of
    ink-wash mountains. Each peak is (centre x, top y, half width)."""
    top = base
    for cx, peak_y, half in peaks:
        d = abs(x - cx) / half
        if d < 1.0:
            shape = (1.0 - d) ** 1.6 * (1.0 + 1.6 * d)  # flat at the top, concave below
            top = min(top, base - (base - peak_y) * shape)
    return top


def stream_path(s, x_top, x_bottom, sway):
    """Centre x of a stream at s = 0 (its source) .. 1 (where it reaches us): an easy S."""
    return x_top + (x_bottom - x_top) * s + sway * math.sin(s * math.pi * 1.6)


# ---------------------------------------------------------------------------------------------
# 1. Main window background
# ---------------------------------------------------------------------------------------------

def main_background():
    w, h = 400, 250
    c = Canvas(w, h)
    # Sky: slightly deeper at the top, palest where the mist sits behind the hills.
    c.gradient_v([(0.0, (196, 208, 220)), (0.42, (222, 228, 234)),
                  (0.75, (214, 222, 229)), (1.0, (204, 214, 222))])

    # A veiled sun: a wide glow and a faint disc, no hard edge.
    sun_x, sun_y = 318.0, 58.0
    c.fill_coverage(lambda x, y: 0.55 * math.exp(-((x - sun_x) ** 2 + (y - sun_y) ** 2) / 2600.0),
                    (236, 236, 232))
    c.fill_coverage(lambda x, y: 0.45 * smoothstep(16.0, 11.0, math.hypot(x - sun_x, y - sun_y)),
                    (240, 239, 234))

    # Three ranges of hills, each darker and nearer than the last, each sinking into mist.
    layers = [
        # base, hills, waves, ridge colour, mist colour, fade depth, edge softness
        (126, [(40, 38, 55), (150, 30, 70), (262, 46, 48), (352, 32, 60)],
         [(3, 23, 0.0), (2, 13, 1.0)], (188, 201, 214), (221, 227, 233), 46, 2.5),
        (160, [(-10, 32, 70), (92, 40, 48), (206, 20, 60), (318, 38, 52), (412, 30, 50)],
         [(2.5, 19, 2.0), (1.5, 11, 0.5)], (174, 190, 205), (215, 223, 230), 40, 2.0),
        (198, [(28, 48, 70), (118, 30, 55), (334, 40, 58), (404, 54, 48)],
         [(2, 17, 4.0)], (160, 178, 194), (203, 213, 222), 52, 1.6),
    ]
    for base, hills, waves, ridge_col, mist_col, fade, soft in layers:
        def skyline(x, base=base, hills=hills, waves=waves):
            return soft_hills(x, base, hills, waves)

        def cover(x, y, skyline=skyline, soft=soft):
            return smoothstep(-soft, soft, y - skyline(x))

        def paint(x, y, skyline=skyline, ridge_col=ridge_col, mist_col=mist_col, fade=fade):
            return mix(ridge_col, mist_col, smoothstep(0.0, fade, y - skyline(x)))

        c.fill_coverage(cover, paint)

    # Drifting mist bands between the ranges.
    for band_y, depth, strength in ((146.0, 9.0, 0.35), (184.0, 8.0, 0.3)):
        c.fill_coverage(lambda x, y, b=band_y, d=depth, s=strength:
                        s * math.exp(-((y - b) / d) ** 2) * (0.75 + 0.25 * math.sin(x / 47.0)),
                        (226, 232, 237))

    # The stream: leaves the valley between the near hills and widens towards the viewer.
    # A soft body with a paler, slowly broken line of light down its middle, so it reads as
    # water rather than a path; nothing narrower than a few pixels, for stretching.
    top_y = 182.0

    def stream_geometry(y):
        s = (y - top_y) / (h - top_y)
        return s, stream_path(s, 232.0, 172.0, 24.0), 1.2 + 17.0 * s ** 1.7

    def stream_body(x, y):
        s, centre, half = stream_geometry(y)
        if s < 0.0:
            return 0.0
        return smoothstep(half + 3.0, half - 1.5, abs(x - centre)) * smoothstep(0.0, 0.3, s) * 0.8

    def stream_light(x, y):
        s, centre, half = stream_geometry(y)
        if s < 0.0:
            return 0.0
        glint = 0.5 + 0.5 * math.sin(y / 6.0 + 1.3)
        across = smoothstep(half * 0.45 + 1.5, 0.0, abs(x - centre + half * 0.15))
        return across * glint * smoothstep(0.2, 0.6, s) * 0.55

    c.fill_coverage(stream_body, lambda x, y: mix((208, 219, 228), (216, 226, 234),
                                                  (y - top_y) / (h - top_y)),
                    (120, top_y, 300, h))
    c.fill_coverage(stream_light, (232, 237, 240), (120, top_y, 300, h))

    # Gentle foreground weight so the picture does not float.
    c.fill_coverage(lambda x, y: 0.16 * smoothstep(h - 40.0, h, y), (150, 168, 184))

    # White is the window's transparent colour: the picture must never contain it.
    for p in c.px:
        for k in range(3):
            p[k] = min(p[k], 248.0)
        p[3] = 255.0
    c.save("main_background.png")


# ---------------------------------------------------------------------------------------------
# 2-3. Title bar and frame strips
# ---------------------------------------------------------------------------------------------

TITLE_HEIGHT = 30


def title_bar_colour(y):
    """Colour of title-bar row y; the title buttons reuse it so they sit in the bar unseen."""
    if y <= 0:
        return FRAME_OUTER
    if y == 1:
        return TITLE_HILITE
    if y >= TITLE_HEIGHT - 1:
        return TITLE_LINE
    return mix(TITLE_TOP, TITLE_BOTTOM, (y - 2) / float(TITLE_HEIGHT - 4))


def title_bar():
    c = Canvas(5, TITLE_HEIGHT)
    for y in range(TITLE_HEIGHT):
        c.fill_rect(0, y, 5, y + 1, title_bar_colour(y), replace=True)
    c.save("title_bar.png")


def edge_strips():
    # Sides: dark outer line, frame body, soft inner line; uniform along their length.
    columns = [FRAME_OUTER, FRAME_MID, FRAME_INNER]
    left = Canvas(3, 15)
    right = Canvas(3, 14)
    for i, col in enumerate(columns):
        left.fill_rect(i, 0, i + 1, 15, col, replace=True)
        right.fill_rect(2 - i, 0, 3 - i, 14, col, replace=True)
    left.save("edge_left.png")
    right.save("edge_right.png")

    # Bottom: only the upper 10 rows show. Inner line, the title bar's colours running the
    # other way (so top and bottom frame the page alike), outer line; below that, outer colour.
    bottom = Canvas(6, 24)
    for y in range(24):
        if y == 0:
            col = FRAME_INNER
        elif y < 9:
            col = mix(FRAME_MID, TITLE_BOTTOM, (y - 1) / 7.0)
        else:
            col = FRAME_OUTER
        bottom.fill_rect(0, y, 6, y + 1, col, replace=True)
    bottom.save("edge_bottom.png")


# ---------------------------------------------------------------------------------------------
# 4. Title-bar buttons
# ---------------------------------------------------------------------------------------------

BTN_W, BTN_H = 19, 17


def title_button_base(state, close=False):
    """The title bar's own rows, then a soft tile for hover and pressed."""
    c = Canvas(BTN_W, BTN_H)
    for y in range(BTN_H):
        c.fill_rect(0, y, BTN_W, y + 1, title_bar_colour(y), replace=True)
    tile = (1.0, 2.0, BTN_W - 1.0, BTN_H - 0.0)
    if state == "hover":
        if close:
            c.rounded_rect(*tile, 3.0, lambda x, y: mix((198, 100, 96), CLOSE_RED, y / BTN_H))
        else:
            c.rounded_rect(*tile, 3.0, (255, 255, 255, 52))
    elif state == "pressed":
        if close:
            c.rounded_rect(*tile, 3.0, CLOSE_RED_PRESSED)
        else:
            c.rounded_rect(*tile, 3.0, (24, 40, 60, 72))
    return c


def glyph_canvas():
    return Canvas(BTN_W, BTN_H)


def square_outline(g, x0, y0, x1, y1, colour):
    """Window-square glyph: 1 px sides, a 2 px top like a tiny title bar; pixel aligned so it
    stays crisp."""
    g.fill_rect(x0, y0, x1, y0 + 2, colour)
    g.fill_rect(x0, y1 - 1, x1, y1, colour)
    g.fill_rect(x0, y0 + 2, x0 + 1, y1 - 1, colour)
    g.fill_rect(x1 - 1, y0 + 2, x1, y1 - 1, colour)


def title_glyph(kind, colour):
    g = glyph_canvas()
    nudge = 1  # glyphs sit a pixel low: the top row of the button is the window's edge
    if kind == "close":
        x0, y0, x1, y1 = 6.0, 5.0 + nudge, 13.0, 12.0 + nudge
        g.line(x0, y0, x1, y1, 1.5, colour)
        g.line(x1, y0, x0, y1, 1.5, colour)
    elif kind == "minimise":
        g.fill_rect(6, 11 + nudge, 13, 13 + nudge, colour)
    elif kind == "maximise":
        square_outline(g, 5, 4 + nudge, 14, 13 + nudge, colour)
    elif kind == "restore":
        # Back window: draw it whole, cut away what the front window hides, add the front.
        square_outline(g, 7, 3 + nudge, 14, 10 + nudge, colour)
        g.clear_rect(5, 6 + nudge, 12, 13 + nudge)
        square_outline(g, 5, 6 + nudge, 12, 13 + nudge, colour)
    return g


def title_buttons():
    for kind in ("close", "minimise", "maximise", "restore"):
        for state in ("normal", "hover", "pressed"):
            c = title_button_base(state, close=(kind == "close"))
            colour = GLYPH_LIGHT if state != "pressed" else (220, 228, 236)
            c.draw(title_glyph(kind, colour))
            c.save("%s_%s.png" % (kind, state))


# ---------------------------------------------------------------------------------------------
# 5. Settings button strip (colour-keyed, so hard edges only)
# ---------------------------------------------------------------------------------------------

def settings_strip():
    frame_w, h = 19, 18
    c = Canvas(frame_w * 3, h, KEY_COLOUR)
    # The key colour is cut out without blending, so every edge here is pixel aligned: a
    # "menu" glyph of three bars and tiles with clipped corners instead of anti-aliased ones.
    tiles = [None, (128, 150, 173), (66, 88, 113)]
    glyph = [GLYPH_LIGHT, (248, 250, 252), (214, 223, 232)]
    for i in range(3):
        ox = i * frame_w
        if tiles[i]:
            c.fill_rect(ox + 1, 1, ox + frame_w - 1, h - 1, tiles[i], replace=True)
            for cx, cy in ((ox + 1, 1), (ox + frame_w - 2, 1),
                           (ox + 1, h - 2), (ox + frame_w - 2, h - 2)):
                c.put(cx, cy, KEY_COLOUR)
        shift = 1 if i == 2 else 0  # pressed glyph sinks a pixel
        for bar_y in (5, 8, 11):
            c.fill_rect(ox + 5 + shift, bar_y + shift, ox + 14 + shift, bar_y + 2 + shift,
                        glyph[i], replace=True)
    assert c.get(0, 0)[:3] == KEY_COLOUR
    c.save("settings_strip.png")


# ---------------------------------------------------------------------------------------------
# 6. Push-button faces (nine-part pictures with 4 px borders)
# ---------------------------------------------------------------------------------------------

def button_face(w, h, radius, border, top, bottom, sheen=0.0, shade=0.0, ring=None):
    """A face that survives nine-part stretching: corners fit in 4 x 4, all shading is a
    vertical gradient, so stretching only lengthens it.

    border: outline colour; top/bottom: fill gradient; sheen: strength of a light inner line
    fading down from the top (raised look); shade: strength of a dark inner line at the top
    (sunken look); ring: optional inner accent colour (focus).
    """
    c = Canvas(w, h)
    c.rounded_rect(0, 0, w, h, radius, border)
    fill = lambda x, y: mix(top, bottom, (y - 1.0) / (h - 2.0))
    c.rounded_rect(1, 1, w - 1, h - 1, radius - 1, fill)
    if sheen > 0.0:
        c.stroke_rounded_rect(1.5, 1.5, w - 1.5, h - 1.5, radius - 1.5, 1.0,
                              lambda x, y: (255, 255, 255,
                                            255 * sheen * clamp(1.2 - 1.6 * y / h)))
    if shade > 0.0:
        c.stroke_rounded_rect(1.5, 1.5, w - 1.5, h - 1.5, radius - 1.5, 1.0,
                              lambda x, y: (20, 40, 70, 255 * shade * clamp(1.0 - 2.2 * y / h)))
    if ring is not None:
        c.stroke_rounded_rect(1.5, 1.5, w - 1.5, h - 1.5, radius - 1.5, 1.0, ring)
    return c


def button_faces():
    # Style 1, blue: a clear light blue with a slate-blue rim.
    w, h = 45, 20
    blue = dict(radius=3.0, border=(74, 112, 158), top=(220, 234, 248), bottom=(176, 204, 234))
    button_face(w, h, sheen=0.85, **blue).save("face1_normal.png")
    button_face(w, h, 3.0, (64, 112, 172), (232, 242, 252), (190, 216, 242),
                sheen=0.95).save("face1_hover.png")
    button_face(w, h, 3.0, (58, 94, 138), (170, 196, 226), (196, 216, 238),
                shade=0.35).save("face1_pressed.png")
    button_face(w, h, 3.0, (160, 170, 182), (232, 235, 239), (216, 221, 227),
                sheen=0.5).save("face1_disabled.png")
    button_face(w, h, 3.0, (54, 98, 156), (220, 234, 248), (176, 204, 234), sheen=0.5,
                ring=(112, 160, 216, 230)).save("face1_focused.png")

    # Style 2, silver: neutral greys with only a breath of blue.
    w, h = 20, 21
    button_face(w, h, 3.0, (140, 148, 158), (248, 249, 250), (208, 213, 219),
                sheen=0.9).save("face2_normal.png")
    button_face(w, h, 3.0, (116, 140, 168), (252, 253, 254), (218, 224, 231),
                sheen=1.0).save("face2_hover.png")
    button_face(w, h, 3.0, (120, 128, 138), (204, 209, 215), (230, 233, 236),
                shade=0.3).save("face2_pressed.png")
    button_face(w, h, 3.0, (184, 188, 193), (238, 239, 240), (226, 228, 230),
                sheen=0.4).save("face2_disabled.png")

    # Style 3, light blue: pale sky, softer rim and rounder corners.
    w, h = 25, 26
    button_face(w, h, 4.0, (128, 170, 204), (240, 247, 252), (212, 231, 245),
                sheen=0.8).save("face3_normal.png")
    button_face(w, h, 4.0, (90, 150, 206), (248, 252, 255), (224, 240, 252), sheen=0.9,
                ring=(168, 208, 240, 150)).save("face3_hover.png")
    button_face(w, h, 4.0, (106, 146, 182), (200, 222, 240), (224, 238, 249),
                shade=0.25).save("face3_pressed.png")
    button_face(w, h, 4.0, (178, 192, 204), (240, 243, 246), (229, 234, 238),
                sheen=0.4).save("face3_disabled.png")


# ---------------------------------------------------------------------------------------------
# 7. Search button
# ---------------------------------------------------------------------------------------------

def search_button():
    c = Canvas(20, 20)
    c.rounded_rect(0.5, 0.5, 19.5, 19.5, 3.5, (104, 128, 154))
    c.rounded_rect(1.5, 1.5, 18.5, 18.5, 2.5,
                   lambda x, y: mix((244, 247, 250), (214, 224, 234), y / 20.0))
    c.arc(8.5, 8.5, 4.2, 1.6, paint=INK)
    c.line(11.6, 11.6, 15.0, 15.0, 2.2, INK)
    c.save("search_button.png")


# ---------------------------------------------------------------------------------------------
# 8. Maker logo
# ---------------------------------------------------------------------------------------------

def maker_logo():
    w, h = 64, 32
    c = Canvas(w, h)
    sky = lambda x, y: ramp([(0.0, (150, 176, 202)), (0.6, (214, 225, 235)),
                             (1.0, (226, 234, 240))], y / h)
    c.fill_rect(0, 0, w, h, sky, replace=True)
    c.circle(47.0, 9.0, 3.6, (244, 243, 236))

    far = lambda x: peak_skyline(x, 27.0, [(14, 12.0, 16), (34, 14.5, 15), (58, 11.0, 14)])
    c.fill_region(lambda x, y: y > far(x),
                  lambda x, y: mix((140, 162, 186), (206, 218, 229), (y - 12.0) / 14.0))
    near = lambda x: peak_skyline(x, 32.0, [(8, 10.0, 17), (24, 16.0, 13), (52, 14.0, 15)])
    c.fill_region(lambda x, y: y > near(x),
                  lambda x, y: mix((66, 92, 122), (150, 172, 194), (y - 10.0) / 22.0))
    # Mist along the feet of the near peaks.
    c.fill_coverage(lambda x, y: 0.4 * math.exp(-((y - 23.5) / 3.5) ** 2), (228, 235, 241))

    def stream(x, y):
        s = (y - 19.0) / 13.0
        if s < 0.0:
            return 0.0
        centre = stream_path(s, 38.0, 30.0, 4.0)
        return aa(abs(x - centre) - (0.4 + 3.2 * s ** 1.4)) * smoothstep(0.0, 0.2, s)

    c.fill_coverage(stream, lambda x, y: mix((214, 226, 237), (238, 243, 247), (y - 19.0) / 13.0))

    # Frame: rounded tile with a slate rim; cut the corners away.
    c.apply_mask(lambda x, y: aa(sd_round_rect(x, y, 0, 0, w, h, 5.0)))
    c.stroke_rounded_rect(0.5, 0.5, w - 0.5, h - 0.5, 4.5, 1.0, (70, 94, 120))
    c.save("maker_logo.png")


# ---------------------------------------------------------------------------------------------
# 9. Application icon
# ---------------------------------------------------------------------------------------------

def app_icon(size, name):
    """Rounded tile: misty peaks, a stream flowing down into an open book."""
    u = float(size)
    c = Canvas(size, size)
    m = 0.04 * u                      # margin around the tile
    radius = 0.2 * u

    c.fill_rect(0, 0, size, size,
                lambda x, y: ramp([(0.0, (84, 114, 150)), (0.55, (176, 196, 216)),
                                   (1.0, (150, 172, 196))], y / u), replace=True)
    # Moon with a faint halo.
    mx, my, mr = 0.70 * u, 0.25 * u, 0.075 * u
    c.fill_coverage(lambda x, y: 0.35 * math.exp(-(math.hypot(x - mx, y - my) / (2.2 * mr)) ** 2),
                    (236, 238, 232))
    c.circle(mx, my, mr, (238, 239, 232))

    far = lambda x: peak_skyline(x, 0.64 * u, [(0.12 * u, 0.40 * u, 0.22 * u),
                                               (0.36 * u, 0.33 * u, 0.22 * u),
                                               (0.88 * u, 0.37 * u, 0.24 * u)])
    c.fill_region(lambda x, y: y > far(x),
                  lambda x, y: mix((128, 154, 182), (190, 206, 222), (y - 0.33 * u) / (0.3 * u)))
    near = lambda x: peak_skyline(x, 0.72 * u, [(0.20 * u, 0.40 * u, 0.27 * u),
                                                (0.74 * u, 0.44 * u, 0.26 * u)])
    c.fill_region(lambda x, y: y > near(x),
                  lambda x, y: mix((56, 84, 116), (136, 160, 186), (y - 0.40 * u) / (0.3 * u)))
    # Mist settling in the valley.
    c.fill_coverage(lambda x, y: 0.55 * math.exp(-((y - 0.60 * u) / (0.05 * u)) ** 2),
                    (226, 234, 241))

    def stream(x, y):
        s = (y - 0.50 * u) / (0.24 * u)
        if s < 0.0 or s > 1.2:
            return 0.0
        centre = stream_path(s, 0.47 * u, 0.50 * u, 0.06 * u)
        half = 0.006 * u + 0.05 * u * s ** 1.3
        return aa(abs(x - centre) - max(half, 0.35)) * smoothstep(0.0, 0.3, s)

    c.fill_coverage(stream, (232, 239, 245))

    # Open book: a slate cover peeking under two pages whose top edges rise from the spine.
    def page_top(t):           # t: 0 at the spine .. 1 at the outer edge
        return 0.715 * u - 0.05 * u * math.sin(math.pi * 0.75 * t)

    def page_bottom(t):
        return 0.865 * u - 0.035 * u * math.sin(math.pi * 0.75 * t)

    half_w = 0.33 * u

    def in_book(x, y, grow):
        t = abs(x - 0.5 * u) / half_w
        if t > 1.0 + grow / half_w:
            return False
        t = min(t, 1.0)
        return page_top(t) + (0.02 * u if grow else 0.0) <= y <= page_bottom(t) + grow

    book_box = (0.1 * u, 0.6 * u, 0.9 * u, 0.95 * u)
    c.fill_region(lambda x, y: in_book(x, y, 0.03 * u), (44, 68, 96), book_box)
    c.fill_region(lambda x, y: in_book(x, y, 0.0),
                  lambda x, y: mix((214, 224, 234), (246, 248, 250),
                                   abs(x - 0.5 * u) / (0.12 * u)), book_box)
    c.line(0.5 * u, 0.715 * u, 0.5 * u, 0.862 * u, max(0.008 * u, 0.8), (120, 142, 166))
    if size >= 128:
        # Lines of text: a hint that only reads at large sizes.
        for k in range(4):
            for side in (-1, 1):
                def text_line(x, y, k=k, side=side):
                    t = (x - 0.5 * u) * side / half_w
                    if not 0.12 <= t <= 0.86:
                        return 0.0
                    return aa(abs(y - (page_top(t) + (0.035 + 0.026 * k) * u)) - 0.005 * u)
                c.fill_coverage(text_line, (176, 192, 210), book_box)

    # Clip to the tile and give it a quiet rim.
    c.apply_mask(lambda x, y: aa(sd_round_rect(x, y, m, m, u - m, u - m, radius)))
    rim = max(u / 128.0, 1.0)
    c.stroke_rounded_rect(m + rim / 2, m + rim / 2, u - m - rim / 2, u - m - rim / 2,
                          radius - rim / 2, rim, (40, 62, 90, 170))
    c.save(name)


# ---------------------------------------------------------------------------------------------

def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    main_background()
    title_bar()
    edge_strips()
    title_buttons()
    settings_strip()
    button_faces()
    search_button()
    maker_logo()
    app_icon(256, "app_icon.png")
    app_icon(64, "app_icon_64.png")


if __name__ == "__main__":
    main()

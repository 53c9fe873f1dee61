/*
 * Renders the crossbow, water, banks, sloping board, peg, wheel, counter, digits, dot and aiming
 * marker as pictures, some of them as animation frames. ArtGunFrames picks the part named in the
 * arguments, has Size, Number and Ints check the values, and then calls the drawing function for
 * that part. A drawing function describes a shape as an Inside test on a point and a paint as a
 * colour for a point, and CArtImage::Draw combines the two. Later draws cover earlier ones, so the
 * order of calls is the order of layers from back to front. The drawing functions do no range
 * checks of their own and rely on those made before the call.
 */
#include "tools/lib/ArtGun.h"

#include "tools/lib/ArtShapes.h"
#include "tools/lib/FontRender.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace
{
constexpr double PI = 3.14159265358979323846;

// The palette of the pond at dusk.
constexpr ArtColor WOOD{0x6B, 0x42, 0x26, 255};
constexpr ArtColor WOOD_LIGHT{0x9C, 0x6B, 0x3F, 255};
constexpr ArtColor WOOD_DARK{0x3E, 0x25, 0x14, 255};
constexpr ArtColor WATER{0x0E, 0x3B, 0x43, 255};
constexpr ArtColor WATER_LIGHT{0x2F, 0x7F, 0x86, 255};
constexpr ArtColor LEAVES{0x2E, 0x5E, 0x3A, 255};
constexpr ArtColor LEAVES_LIGHT{0x4E, 0x8C, 0x4F, 255};
constexpr ArtColor ROPE{0xC8, 0xA4, 0x6A, 255};
constexpr ArtColor CREAM{0xFF, 0xF4, 0xD6, 255};
constexpr ArtColor INK{0x2A, 0x16, 0x0A, 255};
constexpr ArtColor METAL{0xB0, 0xBE, 0xC5, 255};

using Args = std::map<std::string, std::string>;
using Inside = std::function<bool(double, double)>;

// Projects the point onto the line through a and b and clamps the result to the segment, so a
// point beyond an end is measured to that end. along receives the clamped position, 0 at a and 1
// at b, and may be null.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by, double* along)
{
    double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // When a and b coincide, len2 is 0 and the division must be skipped; t stays 0 and the result
    // is the distance to a.
    double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
    if (along)
        *along = t;
    double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// A stroke from a to b with round ends.
Inside Line(double ax, double ay, double bx, double by, double width)
{
    // The round ends come from the clamping in SegmentDistance: past an end, the points within
    // width / 2 form a half disc.
    return [=](double x, double y) { return SegmentDistance(x, y, ax, ay, bx, by, nullptr) <= width / 2; };
}

// A quadratic curve from a over the control point c to b, its width running from w0 at the ends to w1
// in the middle.
Inside Curve(double ax, double ay, double cx, double cy, double bx, double by, double w0, double w1)
{
    // The curve is approximated by 24 straight segments. Their 25 end points are computed once
    // here and copied into the returned test, which therefore stays usable after this function
    // ends.
    constexpr int N = 24;
    std::vector<double> xs(N + 1), ys(N + 1);
    for (int i = 0; i <= N; ++i)
    {
        double t = (double)i / N, u = 1 - t;
        // The curve passes through a and b but is only pulled towards c: its middle is a quarter
        // of a, half of c and a quarter of b. With ends at y 40 and control at 12, the middle lies
        // at 26.
        xs[i] = u * u * ax + 2 * u * t * cx + t * t * bx;
        ys[i] = u * u * ay + 2 * u * t * cy + t * t * by;
    }
    return [=](double x, double y) {
        for (int i = 0; i < N; ++i)
        {
            double along;
            double d = SegmentDistance(x, y, xs[i], ys[i], xs[i + 1], ys[i + 1], &along);
            // Turns the position inside segment i into a position along the whole curve, so the
            // width changes smoothly across the joints instead of in 24 steps.
            double t = (i + along) / N;
            // The bracket rises from 0 at an end to 1 in the middle and falls back. A quarter of
            // the way along it is 0.5, giving a width halfway between w0 and w1.
            double w = w0 + (w1 - w0) * (1 - std::fabs(2 * t - 1));
            if (d <= w / 2)
                return true;
        }
        return false;
    };
}

Inside Disc(double cx, double cy, double r)
{
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// The width straddles the radius, half inside and half outside, so the outer edge lies at r +
// width / 2.
Inside Ring(double cx, double cy, double r, double width)
{
    return [=](double x, double y) {
        double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        return std::fabs(d - r) <= width / 2;
    };
}

// The left and top edges belong to the box, the right and bottom ones do not, so boxes that share
// an edge do not overlap.
Inside Box(double l, double t, double r, double b)
{
    return [=](double x, double y) { return x >= l && x < r && y >= t && y < b; };
}

// A shape filled with a flat colour, lit from the left: lighter on its left, darker on its right.
std::function<ArtColor(double, double)> Lit(ArtColor c, double left, double right)
{
    return [=](double x, double) {
        // t runs from 0 at left to 1 at right, giving shades from 0.25 to -0.25. It is not
        // clamped, so a range wider than the shape gives a weaker contrast. An empty range falls
        // back to the unshaded middle.
        double t = right > left ? (x - left) / (right - left) : 0.5;
        return ArtShade(c, 0.25 - 0.5 * t);
    };
}

std::function<ArtColor(double, double)> Flat(ArtColor c)
{
    return [=](double, double) { return c; };
}

// A shape with a one-pixel darker outline: the outline shape first, the body over it.
void Outlined(CArtImage& image, const Inside& outline, const Inside& body,
              const std::function<ArtColor(double, double)>& paint, ArtColor edge)
{
    image.Draw(outline, Flat(edge));
    image.Draw(body, paint);
}

// Splits the value at the separator and collects parts until one is not a whole number from 0 to
// 4096; the number collected must then equal count. A missing key collects nothing, and "64xabc"
// leaves one value where two are needed, so both fail. On success out holds exactly count values,
// which callers rely on when they index it.
bool Ints(const Args& args, const std::string& key, char separator, size_t count, std::vector<int>* out,
          std::string* error)
{
    auto it = args.find(key);
    out->clear();
    if (it != args.end())
    {
        std::istringstream in(it->second);
        std::string part;
        while (std::getline(in, part, separator))
        {
            char* end = nullptr;
            long v = std::strtol(part.c_str(), &end, 10);
            if (part.empty() || *end != 0 || v < 0 || v > 4096)
                break;
            out->push_back((int)v);
        }
    }
    if (out->size() != count)
    {
        *error = key + (count == 2 ? "=WxH is needed" : "=N is needed") + " (0 to 4096)";
        return false;
    }
    return true;
}

// The values are read only after Ints has succeeded, so the order of the tests matters. The
// message replaces the one from Ints because zero is not accepted here; w and h are left alone on
// failure.
bool Size(const Args& args, int* w, int* h, std::string* error)
{
    std::vector<int> v;
    if (!Ints(args, "size", 'x', 2, &v, error) || v[0] < 1 || v[1] < 1)
        return *error = "size=WxH is needed (1 to 4096)", false;
    *w = v[0], *h = v[1];
    return true;
}

// lo is the caller's lower limit, while the upper limit of 4096 comes from Ints. Drawing functions
// that divide by the value, such as by the frame count, depend on a lo of at least 1.
bool Number(const Args& args, const std::string& key, int lo, int* value, std::string* error)
{
    std::vector<int> v;
    if (!Ints(args, key, ',', 1, &v, error) || v[0] < lo)
        return *error = key + "=N is needed (" + std::to_string(lo) + " to 4096)", false;
    *value = v[0];
    return true;
}

// --- the parts ---

// t: how far the string is drawn back (0 released, 1 at the nock); shake: the released string's bow.
CArtImage Crossbow(int size, double t, double shake)
{
    const double s = size, c = s / 2;
    CArtImage image(size, size);
    // Stock down from the middle, with a wider butt.
    const double sw = s * 0.19;
    Outlined(image, Box(c - sw / 2 - 1, c - 1, c + sw / 2 + 1, s * 0.86 + 1),
             Box(c - sw / 2, c, c + sw / 2, s * 0.86), Lit(WOOD, c - sw / 2, c + sw / 2), WOOD_DARK);
    const double bw = s * 0.24;
    // The butt ends at s - 2 and its outline at s - 1, which keeps the lower edge of the outline
    // inside the picture.
    Outlined(image, Box(c - bw / 2 - 1, s * 0.82 - 1, c + bw / 2 + 1, s - 1),
             Box(c - bw / 2, s * 0.82, c + bw / 2, s - 2), Lit(WOOD, c - bw / 2, c + bw / 2), WOOD_DARK);
    // The rail the bubble lies on, up to a metal tip.
    const double rw = s * 0.09;
    Outlined(image, Box(c - rw / 2 - 1, s * 0.06 - 1, c + rw / 2 + 1, c + 1),
             Box(c - rw / 2, s * 0.06, c + rw / 2, c), Lit(WOOD_LIGHT, c - rw / 2, c + rw / 2), WOOD_DARK);
    image.Draw(Line(c, s * 0.08, c, c, std::max(1.0, s * 0.015)), Flat(WOOD_DARK));
    image.Draw(
        [&](double x, double y) {
            // A triangle that widens downwards from s * 0.01. The extra 0.5 keeps its point about
            // a pixel wide, so it does not vanish in small pictures.
            return y >= s * 0.01 && y <= s * 0.08 && std::fabs(x - c) <= (y - s * 0.01) * 0.75 + 0.5;
        },
        Lit(METAL, c - rw / 2, c + rw / 2));
    // The limbs bend further the more the string is drawn.
    const double tipX = s * (0.05 + 0.03 * t), tipY = s * (0.40 + 0.03 * t), ctlY = s * (0.12 - 0.05 * t);
    const double limb = std::max(2.0, s * 0.075), limbTip = std::max(1.5, s * 0.035);
    image.Draw(Curve(tipX, tipY, c, ctlY, s - tipX, tipY, limbTip + 2, limb + 2), Flat(WOOD_DARK));
    // The shade follows height instead of x: -0.1 at the level of the tips and lighter towards the
    // top of the bow.
    image.Draw(Curve(tipX, tipY, c, ctlY, s - tipX, tipY, limbTip, limb),
               [&](double, double y) { return ArtShade(WOOD, (tipY - y) / s * 1.2 - 0.1); });
    image.Draw(Box(c - rw * 0.8, s * 0.24, c + rw * 0.8, s * 0.31), Lit(METAL, c - rw, c + rw));
    // The string, from tip to nock to tip.
    const double nockY = tipY + shake * s + (s * 0.70 - tipY) * t, string = std::max(1.0, s * 0.018);
    image.Draw(Line(tipX, tipY, c, nockY, string), Flat(ROPE));
    image.Draw(Line(s - tipX, tipY, c, nockY, string), Flat(ROPE));
    // The latch that holds the drawn string.
    image.Draw(Box(c - rw * 0.7, s * 0.69, c + rw * 0.7, s * 0.74), Flat(INK));
    return image;
}

CArtImage Water(int w, int h, int frame, int frames)
{
    CArtImage image(w, h);
    // The phase covers one full wave over the loop and never reaches 1, because the frame after
    // the last is frame 0 again.
    const double phase = (double)frame / frames, band = std::max(3.0, h / 6.0);
    // The pond's own colours, darker with depth; the top rows fade into the pond behind.
    const ArtColor top = ArtShade(WATER, -0.1), bottom = ArtShade(WATER, -0.25);
    image.Draw([](double, double) { return true; },
               [&](double x, double y) {
                   ArtColor base = ArtMix(top, bottom, y / h);
                   // Opacity starts at 0.55 and reaches full a quarter of the way down, where 1.8
                   // * 0.25 adds the missing 0.45.
                   base.a = (BYTE)std::lround(std::min(1.0, 0.55 + 1.8 * y / h) * 255);
                   // Ripples drift along in rows, each row at its own pace; the loop closes after the frames.
                   int row = (int)(y / band);
                   // Odd and even rows drift in opposite directions, one wavelength per loop. The
                   // wavelength grows by 3 pixels per row, so lower rows travel further in the
                   // same time. Whole wavelengths are what make the loop join without a jump.
                   double wave = std::sin(
                       2 * PI * (x / (w / 7.0 + row * 3) + phase * (row % 2 ? 1 : -1) + ArtHash(row)));
                   // Only the crests above 0.93 show, about an eighth of a wavelength, and only in
                   // the top pixels of a band, which makes short dashes. At h = 48 a band is 8
                   // high and its dashes 2.
                   if (wave > 0.93 && std::fmod(y, band) < std::max(1.0, h / 24.0))
                       return ArtWithAlpha(ArtMix(base, WATER_LIGHT, 0.7), base.a);
                   return base;
               });
    return image;
}

CArtImage BackWash(int w, int h)
{
    CArtImage image(w, h);
    // Earth below, grass on top, and reeds standing out of it.
    const double top = h * 0.45;
    image.Draw([&](double x, double y) { return y >= top + std::sin(x / w * 9 * PI) * h * 0.04; },
               [&](double, double y) { return ArtMix(LEAVES, WOOD_DARK, (y - top) / (h - top) * 1.3); });
    const int reeds = std::max(4, w / 9);
    for (int i = 0; i < reeds; ++i)
    {
        // The added 101, 202 and 303 give a reed different hash inputs for its place, height, lean
        // and colour, so these do not rise and fall together.
        double x = (i + ArtHash(i) * 0.8) * w / reeds, height = h * (0.35 + 0.5 * ArtHash(i + 101));
        double lean = (ArtHash(i + 202) - 0.5) * h * 0.2;
        ArtColor color = ArtMix(LEAVES, LEAVES_LIGHT, ArtHash(i + 303));
        // The roots sit h * 0.05 below the mean ground line. The ground dips by at most h * 0.04,
        // so no reed starts in the air.
        image.Draw(Line(x, top + h * 0.05, x + lean, top + h * 0.05 - height, std::max(1.0, w / 240.0)),
                   Flat(color));
    }
    return image;
}

CArtImage FrontWash(int w, int h)
{
    CArtImage image(w, h);
    image.Draw(
        [&](double x, double y) {
            // The product of the two sines stays between -1 and 1, so the foam's lower edge moves
            // between 0.15 and 0.75 of the height, in uneven tongues.
            double edge = h * (0.45 + 0.3 * std::sin(x / w * 23 * PI) * std::sin(x / w * 5 * PI + 1));
            return y <= edge;
        },
        [&](double, double y) { return ArtWithAlpha(CREAM, (int)(200 - 150 * y / h)); });
    return image;
}

CArtImage Board(int w, int h, double y0, double y1)
{
    CArtImage image(w, h);
    const double thick = std::max(3.0, h * 0.28);
    // y0 and y1 are the heights of the plank's top edge at the left and right sides, in pixels
    // from the top. Posts, plank and groove all take their height from this line, so they stay
    // aligned on a slope.
    auto topAt = [&](double x) { return y0 + (y1 - y0) * x / w; };
    // Posts down to the bottom of the picture, then the plank over them.
    const int posts = std::max(2, w / 80);
    for (int i = 0; i < posts; ++i)
    {
        // Posts stand in the middle of equal sections: a width of 320 gives four, at 40, 120, 200
        // and 280.
        double x = w * (i + 0.5) / posts, pw = std::max(2.0, w / 40.0);
        Outlined(image, Box(x - pw / 2 - 1, topAt(x), x + pw / 2 + 1, h),
                 Box(x - pw / 2, topAt(x), x + pw / 2, h), Lit(WOOD_DARK, x - pw / 2, x + pw / 2), INK);
    }
    image.Draw([&](double x, double y) { return y >= topAt(x) - 1 && y <= topAt(x) + thick + 1; },
               Flat(WOOD_DARK));
    image.Draw([&](double x, double y) { return y >= topAt(x) && y <= topAt(x) + thick; },
               [&](double x, double y) { return ArtShade(WOOD, 0.3 - 0.6 * (y - topAt(x)) / thick); });
    // A groove the bubbles roll in.
    image.Draw([&](double x, double y) { return std::fabs(y - topAt(x) - 1) <= 0.6; }, Flat(WOOD_LIGHT));
    return image;
}

CArtImage Peg(int w, int h)
{
    CArtImage image(w, h);
    const double r = w / 2.0;
    // A half disc on top of a straight body. At y = r the disc is as wide as the body for the same
    // inset, so the sides join without a step; inset 0 gives the outline and 1 the body inside it.
    auto shape = [&](double inset) {
        return [=](double x, double y) {
            if (y < r)
                return (x - r) * (x - r) + (y - r) * (y - r) <= (r - inset) * (r - inset);
            return x >= inset && x <= w - inset && y <= h - inset;
        };
    };
    Outlined(image, shape(0), shape(1), Lit(WOOD_LIGHT, 0, w), WOOD_DARK);
    return image;
}

CArtImage WaterWheel(int size, int frame, int frames)
{
    CArtImage image(size, size);
    const double c = size / 2.0, r = size * 0.40;
    // The whole animation turns the wheel by one eighth only. With eight equal paddles that brings
    // each to its neighbour's place, so the loop repeats; with 4 frames the angles are 0, 11.25,
    // 22.5 and 33.75 degrees.
    const double turn = 2 * PI / 8 * frame / frames;
    const double spoke = std::max(1.5, size * 0.035), paddle = std::max(2.0, size * 0.12);
    for (int i = 0; i < 8; ++i)
    {
        double a = turn + i * 2 * PI / 8, ca = std::cos(a), sa = std::sin(a);
        // The light is spread over the whole picture, not over the spoke, so it stays on the left
        // while the wheel turns.
        image.Draw(Line(c, c, c + ca * r, c + sa * r, spoke), Lit(WOOD, 0, size));
        // A paddle: a board standing out past the rim.
        const double in = r * 0.62, out = size / 2.0 - 1.5, half = paddle / 2;
        auto board = [=](double grow) {
            return [=](double x, double y) {
                // Rotates the point into the paddle's own axes, along the spoke and across it,
                // where the tilted board becomes a plain rectangle test.
                double along = (x - c) * ca + (y - c) * sa, across = -(x - c) * sa + (y - c) * ca;
                return along >= in - grow && along <= out + grow && std::fabs(across) <= half + grow;
            };
        };
        Outlined(image, board(1), board(0), Lit(WOOD_LIGHT, 0, size), WOOD_DARK);
    }
    // The rim comes after the loop so that it covers the paddles where they cross it; the hub
    // follows and hides the spokes' inner ends.
    image.Draw(Ring(c, c, r, std::max(2.0, size * 0.06) + 2), Flat(WOOD_DARK));
    image.Draw(Ring(c, c, r, std::max(2.0, size * 0.06)), Lit(WOOD, c - r, c + r));
    image.Draw(Disc(c, c, size * 0.09), Flat(WOOD_DARK));
    image.Draw(Disc(c, c, size * 0.05), Lit(METAL, c - size * 0.05, c + size * 0.05));
    return image;
}

CArtImage Counter(int w, int h, int slotW, int slotH, int slots, int gap)
{
    CArtImage image = ArtPanel(w, h, WOOD, WOOD_DARK, std::max(2, h / 6));
    const int total = slots * slotW + (slots - 1) * gap;
    // Centres the row of slots. With w = 100, three slots 20 wide and a gap of 5 the total is 70,
    // so they start at 15, 40 and 65. Slots that need more room than the panel make left or top
    // negative.
    const int left = (w - total) / 2, top = (h - slotH) / 2;
    for (int i = 0; i < slots; ++i)
    {
        double l = left + i * (slotW + gap);
        image.Draw(Box(l - 1, top - 1, l + slotW + 1, top + slotH + 1), Flat(WOOD_DARK));
        image.Draw(Box(l, top, l + slotW, top + slotH), Flat(INK));
    }
    return image;
}

// Builds one strip of ten cells stacked downwards, digit d filling the rows from d * h up to (d +
// 1) * h. The font is opened at three quarters of the cell height to leave a margin.
bool Digits(int w, int h, CArtImage* out, std::string* error)
{
    CFontRenderer font;
    std::string path = FindDejaVuFont("DejaVuSansMono-Bold.ttf");
    if (path.empty())
        return *error = "no DejaVu Sans Mono Bold font", false;
    if (!font.Open(path, std::max(4, h * 3 / 4), error))
        return false;
    *out = CArtImage(w, h * 10, INK);
    for (int d = 0; d < 10; ++d)
    {
        RenderedGlyph g;
        if (!font.Render(U'0' + d, false, &g))
            return *error = "the font has no digits", false;
        // The glyph centred in its cell: the digit's ink box, not the pen, so every digit sits alike.
        int x0 = (w - g.width) / 2, y0 = d * h + (h - g.height) / 2;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
            {
                int px = x0 + x, py = y0 + y;
                // A glyph larger than its cell gets a start outside it; the excess is cut off here
                // so that it does not run into the neighbouring digit's cell.
                if (px < 0 || px >= w || py < d * h || py >= (d + 1) * h)
                    continue;
                // Coverage from 0 to 255 becomes the weight of the cream over the ink already
                // there, which keeps the glyph's edges smooth.
                out->Set(px, py, ArtMix(out->At(px, py), CREAM, g.coverage[(size_t)y * g.width + x] / 255.0));
            }
    }
    return true;
}

CArtImage Dot(int size)
{
    CArtImage image(size, size);
    const double c = size / 2.0, r = std::max(1.5, size * 0.11);
    image.Draw(Disc(c, c, r + 1), Flat(ArtWithAlpha(INK, 140)));
    image.Draw(Disc(c, c, r), [&](double x, double y) {
        // d is 0 at the centre and 1 at the edge, so the alpha falls from 255 to 195.
        double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / r;
        return ArtWithAlpha(CREAM, (int)(255 - 60 * d));
    });
    return image;
}

CArtImage Marker(int size)
{
    CArtImage image(size, size);
    const double c = size / 2.0, r = size * 0.44, width = std::max(1.5, size * 0.07);
    auto dashed = [&](double extra) {
        return [=](double x, double y) {
            // Adding PI moves the angle to 0 to 2 PI, so fmod below gets no negative input. The
            // circle is cut into 12 parts of 30 degrees, with a dash over the first 18 of each.
            double a = std::atan2(y - c, x - c) + PI;
            return std::fmod(a / (2 * PI) * 12, 1.0) < 0.6 && Ring(c, c, r, width + extra)(x, y);
        };
    };
    // The extra width thickens the ring by a pixel on both sides but leaves the dash angles alone,
    // so the dark edge lies along the dashes and not across their ends.
    image.Draw(dashed(2), Flat(ArtWithAlpha(INK, 160)));
    image.Draw(dashed(0), Flat(CREAM));
    image.Draw(Disc(c, c, std::max(1.0, size * 0.05)), Flat(CREAM));
    return image;
}
} // namespace

bool ArtGunFrames(const Args& args, std::vector<CArtImage>* frames, std::string* error)
{
    auto it = args.find("part");
    const std::string part = it == args.end() ? "" : it->second;
    int w = 0, h = 0, n = 0;
    // Cleared before any check, and pictures are added only after the checks pass, so a failed
    // call leaves the list empty.
    frames->clear();
    if (part == "crossbow")
    {
        if (!Number(args, "size", 4, &w, error))
            return false;
        // Eight frames in a fixed order: four of the released string swinging ever less until it
        // rests, then four drawing it back by quarters. At size 100 the nock goes through 43.5,
        // 37.8, 41.1 and 40 before the draw begins.
        for (double shake : {0.035, -0.022, 0.011, 0.0})
            frames->push_back(Crossbow(w, 0, shake));
        for (int i = 1; i <= 4; ++i)
            frames->push_back(Crossbow(w, i / 4.0, 0));
    }
    else if (part == "water" || part == "wheel")
    {
        // The wheel is square and takes a single number, so h stays 0 for it; the frame count must
        // be at least 1 because both functions divide by it.
        if (!(part == "water" ? Size(args, &w, &h, error) : Number(args, "size", 4, &w, error)) ||
            !Number(args, "frames", 1, &n, error))
            return false;
        for (int i = 0; i < n; ++i)
            frames->push_back(part == "water" ? Water(w, h, i, n) : WaterWheel(w, i, n));
    }
    else if (part == "backwash" || part == "frontwash" || part == "peg" || part == "digits")
    {
        if (!Size(args, &w, &h, error))
            return false;
        if (part == "digits")
        {
            CArtImage strip;
            if (!Digits(w, h, &strip, error))
                return false;
            frames->push_back(strip);
        }
        else
            frames->push_back(part == "backwash"    ? BackWash(w, h)
                              : part == "frontwash" ? FrontWash(w, h)
                                                    : Peg(w, h));
    }
    else if (part == "board")
    {
        int y0, y1;
        if (!Size(args, &w, &h, error) || !Number(args, "y0", 0, &y0, error) ||
            !Number(args, "y1", 0, &y1, error))
            return false;
        frames->push_back(Board(w, h, y0, y1));
    }
    else if (part == "counter")
    {
        std::vector<int> slot;
        int gap;
        // slot is checked by Ints alone, so its sides may be 0, unlike those of size. The chain
        // stops at the first failure, and slot, n and gap are used only once the whole chain has
        // passed.
        if (!Size(args, &w, &h, error) || !Ints(args, "slot", 'x', 2, &slot, error) ||
            !Number(args, "slots", 1, &n, error) || !Number(args, "gap", 0, &gap, error))
            return false;
        frames->push_back(Counter(w, h, slot[0], slot[1], n, gap));
    }
    else if (part == "dot" || part == "marker")
    {
        if (!Number(args, "size", 4, &w, error))
            return false;
        frames->push_back(part == "dot" ? Dot(w) : Marker(w));
    }
    else
        return *error = "part=crossbow|water|backwash|frontwash|board|peg|wheel|counter|digits|dot|marker is "
                        "needed",
               false;
    return true;
}

/*
 * Paints the pictures of a bubble field, such as bubbles, overlays, trees, rope and waves, from
 * KEY=VALUE arguments. ArtFieldFrames picks a painter by the part name, and the painter's finished
 * frames are appended to the caller's list. A picture is built in layers: a Draw call takes a
 * Shape, which tells whether a point is inside, and a Paint, which gives the colour there, so the
 * order of the calls decides what covers what. Coordinates are pixels with y downwards, and most
 * measures are fractions of the cell. Bad arguments give false and a message before a frame is
 * added.
 */
#include "tools/lib/ArtField.h"

#include "tools/lib/ArtArgs.h"
#include "tools/lib/ArtShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
constexpr double PI = 3.14159265358979323846;

using Args = std::map<std::string, std::string>;
using Shape = std::function<bool(double, double)>;
using Paint = std::function<ArtColor(double, double)>;

// The palette holds red, green, blue and alpha, each from 0 to 255.
constexpr ArtColor SKY_TOP{0x1B, 0x2A, 0x49, 255};
constexpr ArtColor SKY_LOW{0x3C, 0x5A, 0x80, 255};
constexpr ArtColor FAR_TREES{0x15, 0x24, 0x3A, 255};
constexpr ArtColor POND{0x0E, 0x3B, 0x43, 255};
constexpr ArtColor POND_LIGHT{0x2F, 0x7F, 0x86, 255};
constexpr ArtColor BARK{0x6B, 0x42, 0x26, 255};
constexpr ArtColor BARK_LIGHT{0x9C, 0x6B, 0x3F, 255};
constexpr ArtColor BARK_DARK{0x3E, 0x25, 0x14, 255};
constexpr ArtColor LEAF{0x2E, 0x5E, 0x3A, 255};
constexpr ArtColor LEAF_LIGHT{0x4E, 0x8C, 0x4F, 255};
constexpr ArtColor ROPE{0xC8, 0xA4, 0x6A, 255};
constexpr ArtColor GOLD{0xFF, 0xC1, 0x07, 255};
constexpr ArtColor WHITE{0xFF, 0xFF, 0xFF, 255};
constexpr ArtColor DROP{0x9F, 0xD8, 0xE0, 235};

// The mark on a ball. None matches no point, which suits the bomb, and Swirl is given to the
// chameleon's frames.
enum class ESymbol
{
    Heart,
    Sun,
    Star,
    Leaf,
    Drop,
    Moon,
    Ring,
    Square,
    Swirl,
    None
};

// One entry of the colour table; name is what the kind= and carry= arguments are matched against.
struct SKind
{
    const char* name;
    ArtColor colour;
    ESymbol symbol;
};

// The colours in store order, each with its own symbol.
const SKind kColours[] = {
    {"red", {0xE5, 0x39, 0x35, 255}, ESymbol::Heart},   {"orange", {0xFB, 0x8C, 0x00, 255}, ESymbol::Sun},
    {"yellow", {0xFD, 0xD8, 0x35, 255}, ESymbol::Star}, {"green", {0x43, 0xA0, 0x47, 255}, ESymbol::Leaf},
    {"blue", {0x1E, 0x88, 0xE5, 255}, ESymbol::Drop},   {"purple", {0x8E, 0x24, 0xAA, 255}, ESymbol::Moon},
    {"white", {0xEC, 0xEF, 0xF1, 255}, ESymbol::Ring},  {"grey", {0x54, 0x6E, 0x7A, 255}, ESymbol::Square},
};
constexpr ArtColor BOMB_BODY{0x21, 0x21, 0x21, 255};

// The colour is captured by value, so the returned Paint stays valid after the call.
Paint Flat(ArtColor c)
{
    return [=](double, double) { return c; };
}

// Brightness from 0 (black) to 1 (white), with green weighing most and blue least. DrawSymbol uses
// it to choose between a lighter and a darker symbol.
double Luma(ArtColor c)
{
    return (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255.0;
}

// A colour of the hue (degrees), saturation and value.
ArtColor FromHsv(double h, double s, double v)
{
    // The hue must not be negative, because the switch expects a sector from 0 to 5. c is the
    // spread between the strongest and weakest channel, x the middle channel's share, and m lifts
    // all three to the wanted value. Hue 60 with s 0.62 and v 0.9 gives c = x = 0.558 and m =
    // 0.342: red and green come out at 0.9 and blue at 0.342, a yellow.
    h = std::fmod(h, 360.0);
    double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch ((int)(h / 60.0))
    {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    auto ch = [&](double v) { return (BYTE)std::lround((v + m) * 255); };
    return ArtColor{ch(r), ch(g), ch(b), 255};
}

// Compares squared distances, which saves a root per point; a point exactly on the rim counts as
// inside.
Shape Circle(double cx, double cy, double r)
{
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    // t is the foot of the perpendicular as a fraction of the segment. Clamping it to 0..1
    // measures beyond the ends from the end point, which gives strokes round caps. A segment of no
    // length has t = 0 and acts as a point.
    double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

// A stroke through the points, its width running from w0 at the first point to w1 at the last.
Shape Stroke(const std::vector<std::pair<double, double>>& points, double w0, double w1)
{
    // The points are copied into the closure, so a temporary list may be passed. Fewer than two
    // points draw nothing, as the loop body is never entered.
    return [=](double x, double y) {
        size_t n = points.size();
        for (size_t i = 0; i + 1 < n; ++i)
        {
            // A segment has one width, taken at its middle. With two points that is the mean of w0
            // and w1, so a single segment does not taper; the 24 segments from Curve taper in
            // small steps.
            double w = w0 + (w1 - w0) * (i + 0.5) / (double)(n - 1);
            if (SegmentDistance(x, y, points[i].first, points[i].second, points[i + 1].first,
                                points[i + 1].second) <= w / 2)
                return true;
        }
        return false;
    };
}

// Points along a quadratic curve from a over c to b.
std::vector<std::pair<double, double>> Curve(double ax, double ay, double cx, double cy, double bx, double by)
{
    std::vector<std::pair<double, double>> out;
    // 25 points make 24 segments. The curve starts at a and ends at b but is only pulled towards
    // c: at t = 0.5 the weights are 1/4, 1/2 and 1/4.
    for (int i = 0; i <= 24; ++i)
    {
        double t = i / 24.0, u = 1 - t;
        out.push_back({u * u * ax + 2 * u * t * cx + t * t * bx, u * u * ay + 2 * u * t * cy + t * t * by});
    }
    return out;
}

bool InPolygon(const std::vector<std::pair<double, double>>& poly, double x, double y)
{
    // Counts the edges crossed by a ray going right from the point: an odd number means inside.
    // The order of the corners, clockwise or not, makes no difference.
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    {
        auto [xi, yi] = poly[i];
        auto [xj, yj] = poly[j];
        // The first test demands that the edge's ends lie on different sides of y, which also
        // skips level edges and so keeps yj - yi from being 0.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// The symbols in a unit square (-1..1, y downwards).
bool InSymbol(ESymbol symbol, double u, double v)
{
    // Polar form of the point; with y downwards, an angle of -PI / 2 points up.
    double r = std::hypot(u, v), a = std::atan2(v, u);
    switch (symbol)
    {
    case ESymbol::Heart: {
        // v is negated because the heart's formula has y upwards. The factor 1.2 shrinks it and
        // 0.15 moves it down: along its axis it runs from v = -0.71 to v = 0.96.
        double x = u * 1.2, y = -v * 1.2 + 0.15;
        double q = x * x + y * y - 1;
        return q * q * q - x * x * y * y * y <= 0;
    }
    case ESymbol::Sun: {
        if (r <= 0.42)
            return true;
        // The ray direction nearest to the point, one every 45 degrees. The angle away from it
        // times r is a length, so the eight rays are 0.2 wide at any radius instead of spreading
        // outwards.
        double nearest = std::round(a / (PI / 4)) * (PI / 4);
        return r >= 0.56 && r <= 0.98 && std::fabs(a - nearest) * r <= 0.1;
    }
    case ESymbol::Star: {
        // Built once, on the first call. Ten corners 36 degrees apart alternate between radius 1
        // and 0.42, starting with a tip straight up, and 0.08 lowers the whole star.
        static const std::vector<std::pair<double, double>> star = [] {
            std::vector<std::pair<double, double>> p;
            for (int i = 0; i < 10; ++i)
            {
                double rr = i % 2 ? 0.42 : 1.0, aa = -PI / 2 + i * PI / 5;
                p.push_back({rr * std::cos(aa), rr * std::sin(aa) + 0.08});
            }
            return p;
        }();
        return InPolygon(star, u, v);
    }
    case ESymbol::Leaf: {
        // Axes turned by 45 degrees: p runs along the blade from lower left to upper right, q
        // across it. The half width is 0.5 in the middle and falls to 0 near p = 0.95. The stem
        // continues from the lower left tip.
        double p = (u - v) / std::sqrt(2.0), q = (u + v) / std::sqrt(2.0);
        bool blade = std::fabs(p) <= 0.95 && std::fabs(q) <= 0.5 * (1 - p * p / 0.9);
        bool stem = SegmentDistance(u, v, -0.62, 0.62, -0.9, 0.9) <= 0.08;
        return blade || stem;
    }
    case ESymbol::Drop:
        // A disc of radius 0.6 below a triangle with its point at v = -0.95. Where they meet, at v
        // = 0.3, the triangle's half width is 1.25 * 0.47 = 0.59, just under the radius, so the
        // outline has no visible step.
        return (u * u + (v - 0.3) * (v - 0.3) <= 0.36) ||
               (v >= -0.95 && v <= 0.3 && std::fabs(u) <= (v + 0.95) * 0.47);
    case ESymbol::Moon:
        // A disc with a smaller one cut out of its upper right, which leaves a crescent.
        return r <= 0.82 && std::hypot(u - 0.4, v + 0.22) > 0.66;
    case ESymbol::Ring:
        return r >= 0.42 && r <= 0.8;
    case ESymbol::Square:
        return std::max(std::fabs(u), std::fabs(v)) <= 0.6;
    case ESymbol::Swirl: {
        if (r <= 0.2)
            return true;
        // Adding 4 * PI keeps the value positive for fmod, as a goes down to -PI. The remainder by
        // PI makes two opposite arms, each 0.75 radians wide, and the r term bends them.
        double t = std::fmod(a + 3.8 * r + 4 * PI, PI);
        return r <= 0.92 && t <= 0.75;
    }
    case ESymbol::None:
        break;
    }
    return false;
}

// A shaded ball: a one-pixel outline a shade darker than its rim, light from the upper left, a gloss.
void DrawBall(CArtImage& image, double cx, double cy, double r, ArtColor base)
{
    // The rim is at least one pixel, so small balls keep their outline. The outline is a full disc
    // that the shaded, smaller disc then covers up to the rim.
    double rim = std::max(1.0, r * 0.07);
    image.Draw(Circle(cx, cy, r), Flat(ArtShade(base, -0.62)));
    image.Draw(Circle(cx, cy, r - rim), [=](double x, double y) {
        double lx = cx - 0.35 * r, ly = cy - 0.38 * r;
        double d = std::hypot(x - lx, y - ly) / (1.55 * r);
        double edge = std::hypot(x - cx, y - cy) / r;
        // Light falls with the distance from a spot at the upper left and faster beyond 0.8 of the
        // radius. At the ball's centre d is 0.517 / 1.55 = 0.33, so light is about 0.07; the clamp
        // limits the far side to -0.55.
        double light = 0.42 - 1.05 * d - (edge > 0.8 ? (edge - 0.8) * 1.2 : 0);
        return ArtShade(base, std::clamp(light, -0.55, 0.5));
    });
}

void DrawGloss(CArtImage& image, double cx, double cy, double r)
{
    // The gloss is kept apart from DrawBall so that a symbol can be drawn between the ball and its
    // gloss.
    double gx = cx - 0.36 * r, gy = cy - 0.46 * r, a = 0.3 * r, b = 0.17 * r;
    image.Draw([=](double x,
                   double y) { return (x - gx) * (x - gx) / (a * a) + (y - gy) * (y - gy) / (b * b) <= 1; },
               Flat(ArtWithAlpha(WHITE, 185)));
}

// The symbol embossed on the ball: a shadow below and right, then a tint of the ball's colour.
void DrawSymbol(CArtImage& image, ESymbol symbol, double cx, double cy, double size, ArtColor base)
{
    if (symbol == ESymbol::None)
        return;
    // True when the ball is dark enough for a lighter symbol. Yellow at about 0.82 and white at
    // about 0.93 get a darker one with a light shadow. The test uses the colour as passed in,
    // which for a darkened bubble is already the darkened one.
    bool light = Luma(base) < 0.68;
    ArtColor tint = light ? ArtShade(base, 0.6) : ArtShade(base, -0.45);
    ArtColor shadow = light ? ArtShade(base, -0.5) : ArtShade(base, 0.7);
    // At least 0.6 of a pixel, so the shadow still shows on small balls. Dividing by size maps
    // pixels to the symbol's unit square, so size is half the symbol's width.
    double off = std::max(0.6, size * 0.09);
    image.Draw(
        [=](double x, double y) { return InSymbol(symbol, (x - cx - off) / size, (y - cy - off) / size); },
        Flat(ArtWithAlpha(shadow, 200)));
    image.Draw([=](double x, double y) { return InSymbol(symbol, (x - cx) / size, (y - cy) / size); },
               Flat(tint));
}

// Where the bomb's ball lies in its cell, and the end of its fuse.
struct SBombGeometry
{
    double cx, cy, r, tipX, tipY;
};

// Shared by the bomb and its spark, so that the spark sits on the end of the fuse. For n = 100 the
// ball is at (45, 55) with radius 42 and the tip at (86, 12).
SBombGeometry BombGeometry(int n)
{
    double s = n;
    return SBombGeometry{s * 0.45, s * 0.55, s * 0.42, s * 0.86, s * 0.12};
}

// The look of a kind: its colour and symbol (the chameleon's colour for the frame).
struct SLook
{
    ArtColor colour;
    ESymbol symbol;
    bool bonus = false;
    bool bomb = false;
};

// darken is 0 for the normal look and is taken off each shade amount, so the parts of a bubble
// darken together.
void DrawBubble(CArtImage& image, const SLook& look, double darken)
{
    int n = image.Width();
    ArtColor base = ArtShade(look.colour, -darken);
    if (look.bomb)
    {
        SBombGeometry g = BombGeometry(n);
        // The fuse from a metal cap up to the right, then the ball over its root.
        image.Draw(Stroke(Curve(g.cx + g.r * 0.45, g.cy - g.r * 0.8, g.cx + g.r * 1.0, g.cy - g.r * 1.25,
                                g.tipX, g.tipY),
                          std::max(1.5, n * 0.07), std::max(1.2, n * 0.05)),
                   Flat(ArtShade(ROPE, -darken)));
        image.Draw(Circle(g.tipX, g.tipY, std::max(1.0, n * 0.05)), Flat(ArtShade(GOLD, -darken)));
        DrawBall(image, g.cx, g.cy, g.r, base);
        // The cap comes after the ball because it covers the place where the fuse enters. Its
        // centre lies 0.81 of the radius out and its own radius is 0.3, so it juts past the ball's
        // edge.
        double cap = g.r * 0.3;
        image.Draw(Circle(g.cx + g.r * 0.55, g.cy - g.r * 0.6, cap),
                   Flat(ArtShade(ArtColor{0xB0, 0xBE, 0xC5, 255}, -darken)));
        DrawGloss(image, g.cx, g.cy, g.r);
        return;
    }
    // The radius stops half a pixel short of the cell's edge: n = 32 gives c = 16 and r = 15.5.
    double c = n / 2.0, r = n / 2.0 - 0.5;
    if (look.bonus)
    {
        // A gold rim around the carried colour, with an arrowhead at its top.
        image.Draw(Circle(c, c, r), Flat(ArtShade(GOLD, -0.35 - darken)));
        image.Draw(Circle(c, c, r - std::max(1.0, r * 0.07)), Flat(ArtShade(GOLD, -darken)));
        DrawBall(image, c, c, r * 0.8, base);
        DrawSymbol(image, look.symbol, c, c + r * 0.06, r * 0.42, base);
        // The arrowhead must follow the ball, as it overlaps its top. For n = 32 the head reaches
        // down to y = 5.7 while the inner ball begins at y = 3.6.
        double h = r * 0.34;
        std::vector<std::pair<double, double>> head = {
            {c, 0.4}, {c - h * 0.8, h + 0.4}, {c + h * 0.8, h + 0.4}};
        image.Draw([=](double x, double y) { return InPolygon(head, x, y); },
                   Flat(ArtShade(GOLD, 0.35 - darken)));
        DrawGloss(image, c, c, r * 0.8);
        return;
    }
    DrawBall(image, c, c, r, base);
    DrawSymbol(image, look.symbol, c, c + r * 0.04, r * 0.52, base);
    DrawGloss(image, c, c, r);
}

// The burst in five frames: the ball swells and brightens, opens to a ring, breaks into drops.
CArtImage DeadFrame(int n, const SLook& look, int frame)
{
    CArtImage image(n, n);
    double c = n / 2.0, r = n / 2.0 - 0.5;
    // A bomb bursts in orange, since its own near-black body would hardly show as a flash.
    ArtColor base = look.bomb ? ArtColor{0xFF, 0x8F, 0x00, 255} : look.colour;
    switch (frame)
    {
    case 0:
        DrawBall(image, c, c, r * 0.96, ArtShade(base, 0.2));
        DrawGloss(image, c, c, r * 0.96);
        break;
    case 1:
        DrawBall(image, c, c, r, ArtShade(base, 0.35));
        image.Draw(Circle(c, c, r * 0.55), Flat(ArtWithAlpha(ArtShade(base, 0.75), 200)));
        break;
    case 2:
        image.Draw(
            [=](double x, double y) { return std::fabs(std::hypot(x - c, y - c) - r * 0.78) <= r * 0.16; },
            Flat(ArtShade(base, 0.25)));
        break;
    default: {
        // Frames 3 and 4 share this code. In the last one the eight drops are further out,
        // smaller, half transparent and turned by 22.5 degrees, so they sit between the places of
        // the frame before.
        double at = frame == 3 ? 0.8 : 0.92, size = frame == 3 ? 0.15 : 0.09;
        ArtColor colour = frame == 3 ? ArtShade(base, 0.3) : ArtWithAlpha(ArtShade(base, 0.45), 150);
        for (int i = 0; i < 8; ++i)
        {
            double a = i * PI / 4 + (frame == 3 ? 0 : PI / 8);
            image.Draw(Circle(c + std::cos(a) * r * at, c + std::sin(a) * r * at, r * size), Flat(colour));
        }
        break;
    }
    }
    return image;
}

// --- argument readers ---

bool ReadSize(const Args& args, int* w, int* h, std::string* error)
{
    auto it = args.find("size");
    int a = 0, b = 0;
    char extra = 0;
    // The extra character catches trailing text: 64x32 reads two fields and passes, 64x32px reads
    // three and fails. On failure w and h stay untouched.
    if (it == args.end() || std::sscanf(it->second.c_str(), "%dx%d%c", &a, &b, &extra) != 2 || a < 1 ||
        b < 1 || a > 4096 || b > 4096)
        return *error = "size=WxH is needed (1 to 4096)", false;
    *w = a, *h = b;
    return true;
}

std::string Arg(const Args& args, const std::string& key)
{
    // A missing key and an empty value look the same to the caller; both give an empty string.
    auto it = args.find(key);
    return it == args.end() ? std::string() : it->second;
}

// Exact match on the name. The result points into the constant table, so it needs no freeing, and
// it is null for an unknown name.
const SKind* FindColour(const std::string& name)
{
    for (const SKind& k : kColours)
        if (name == k.name)
            return &k;
    return nullptr;
}

// --- the parts ---

bool Bubble(const Args& args, std::vector<CArtImage>* frames, std::string* error)
{
    int n, count;
    std::string kind = Arg(args, "kind"), look = Arg(args, "look");
    // The default of -1 lies below the lowest size, which makes the argument required.
    if (!ArtIntArg(args, "size", -1, 4, 1024, &n, error))
        return false;
    bool chameleon = kind == "chameleon";
    // The burst's default of 5 goes before the chameleon's 6, so a dying chameleon also gets 5
    // frames. Other looks have one frame unless more are asked for.
    if (!ArtIntArg(args, "frames", look == "dead" ? 5 : chameleon ? 6 : 1, 1, 64, &count, error))
        return false;
    SLook base{};
    if (const SKind* k = FindColour(kind))
        base = SLook{k->colour, k->symbol};
    else if (kind == "bonus")
    {
        const SKind* carried = FindColour(Arg(args, "carry"));
        if (!carried)
            return *error = "a bonus needs carry=COLOUR", false;
        base = SLook{carried->colour, carried->symbol, true};
    }
    else if (kind == "bomb")
        base = SLook{BOMB_BODY, ESymbol::None, false, true};
    else if (!chameleon)
        return *error = "unknown kind \"" + kind + "\"", false;
    for (int f = 0; f < count; ++f)
    {
        // The chameleon leaves base at its defaults and gets a new look per frame. Six frames take
        // the hues 0, 60, up to 300; stopping short of 360 lets the cycle repeat without a doubled
        // frame.
        SLook frameLook = base;
        if (chameleon)
            frameLook = SLook{FromHsv(360.0 * f / count, 0.62, 0.9), ESymbol::Swirl};
        if (look == "dead")
        {
            // This check and the one on the look fail in the first round, before a frame has been
            // added.
            if (count != 5)
                return *error = "the burst has 5 frames", false;
            frames->push_back(DeadFrame(n, frameLook, f));
            continue;
        }
        if (look != "field" && look != "down")
            return *error = "look=field|down|dead is needed", false;
        CArtImage image(n, n);
        DrawBubble(image, frameLook, look == "down" ? 0.22 : 0);
        frames->push_back(image);
    }
    return true;
}

// Overlays: each frame's picture over an N x N bubble at phase t (0 to 1).
bool Overlay(const Args& args, const std::function<void(CArtImage&, double)>& draw,
             std::vector<CArtImage>* frames, std::string* error)
{
    int n, count;
    if (!ArtIntArg(args, "size", -1, 4, 1024, &n, error) ||
        !ArtIntArg(args, "frames", 6, 2, 64, &count, error))
        return false;
    // t reaches both 0 and 1, which is why at least two frames are demanded: one would divide by
    // 0. Six frames give 0, 0.2, 0.4, 0.6, 0.8 and 1.
    for (int f = 0; f < count; ++f)
    {
        CArtImage image(n, n);
        draw(image, (double)f / (count - 1));
        frames->push_back(image);
    }
    return true;
}

void FlashFrame(CArtImage& image, double t)
{
    double n = image.Width(), c = n / 2, r = n / 2 - 0.5;
    double at = -1.35 + 2.7 * t; // the band's place across the diagonal, in radii
    image.Draw(Circle(c, c, r - 0.5), [=](double x, double y) {
        // The point's place along the falling diagonal, from -1 to 1 across the ball. The band
        // fades to nothing 0.38 from its middle, so at t = 0 it ends at -0.97 and is practically
        // off the ball, as it is again at t = 1.
        double along = ((x - c) + (y - c)) / (std::sqrt(2.0) * r);
        double d = (along - at) / 0.38;
        return ArtWithAlpha(WHITE, 215 * std::max(0.0, 1 - d * d));
    });
}

void StarsFrame(CArtImage& image, double t)
{
    double n = image.Width(), c = n / 2, r = n / 2;
    // Place in radii from the centre, then a phase. Phases about a third apart make the three
    // stars swell and fade in turn.
    const double spots[3][3] = {{-0.45, -0.3, 0.0}, {0.42, -0.48, 0.33}, {0.18, 0.45, 0.66}};
    for (const auto& s : spots)
    {
        // Skipping sizes under 0.6 avoids specks and also the division by a size of 0, which the
        // first star has at t = 0.
        double size = 0.34 * r * std::max(0.0, std::sin(PI * std::fmod(t + s[2], 1.0)));
        if (size < 0.6)
            continue;
        double sx = c + s[0] * r, sy = c + s[1] * r;
        image.Draw(
            [=](double x, double y) {
                double u = std::fabs(x - sx) / size, v = std::fabs(y - sy) / size;
                // The sum of roots gives a star with four thin points and hollow sides: on the
                // diagonal it ends at u = v = 0.25.
                return std::sqrt(u) + std::sqrt(v) <= 1;
            },
            Flat(ArtColor{0xFF, 0xF5, 0x9D, 255}));
        image.Draw(Circle(sx, sy, size * 0.22), Flat(WHITE));
    }
}

void SparkFrame(CArtImage& image, double t)
{
    SBombGeometry g = BombGeometry(image.Width());
    // The size swings twice between 0.08 and 0.16 of the cell while the spark makes half a turn.
    // The six rays repeat every 60 degrees, so the pictures at t = 0 and t = 1 match.
    double n = image.Width(), size = n * 0.16 * (0.75 + 0.25 * std::sin(2 * PI * t * 2)), turn = t * PI;
    image.Draw(
        [=](double x, double y) {
            double dx = x - g.tipX, dy = y - g.tipY, r = std::hypot(dx, dy);
            double a = std::atan2(dy, dx) + turn;
            double ray = 0.45 + 0.55 * std::pow(std::fabs(std::cos(3 * a)), 6);
            return r <= size * ray;
        },
        [=](double x, double y) {
            double r = std::hypot(x - g.tipX, y - g.tipY) / size;
            return ArtMix(ArtColor{0xFF, 0xF8, 0xC0, 255}, ArtColor{0xFF, 0x6F, 0x00, 230}, r);
        });
}

CArtImage Background(int w, int h)
{
    CArtImage image(w, h, SKY_TOP);
    // Sky takes the upper 74 percent, water the rest; both blends are measured from this line.
    double horizon = h * 0.74;
    image.Draw([](double, double) { return true; },
               [=](double x, double y) {
                   if (y < horizon)
                       return ArtMix(SKY_TOP, SKY_LOW, y / horizon);
                   // Short light ripples lying along the water.
                   double streak = std::sin(y * 0.7) > 0.92 && std::sin(x * 0.06 + y * 1.3) > 0.3 ? 0.45 : 0;
                   return ArtMix(ArtMix(POND, ArtShade(POND, -0.3), (y - horizon) / (h - horizon)),
                                 POND_LIGHT, streak);
               });
    // Faint stars high up, then the far shore's trees.
    for (int i = 0; i < 40; ++i)
    {
        // Offsets of 100 give the 40 stars separate index ranges for place, height, radius and
        // brightness. The factor 0.55 keeps their centres in the upper part of the sky.
        double sx = ArtHash(i) * w, sy = ArtHash(i + 100) * horizon * 0.55, sr = 0.5 + ArtHash(i + 200) * 0.7;
        image.DrawIn((int)std::floor(sx - sr) - 1, (int)std::floor(sy - sr) - 1, (int)std::ceil(sx + sr) + 1,
                     (int)std::ceil(sy + sr) + 1, Circle(sx, sy, sr),
                     Flat(ArtWithAlpha(WHITE, 90 + ArtHash(i + 300) * 100)));
    }
    // The far shore: round crowns of trees of different heights.
    for (int i = 0; i * 9 < w + 20; ++i)
    {
        // A tree stands every 9 pixels, shifted by up to 3 either way, and the row runs past the
        // right edge so that no gap is left there.
        double tx = i * 9 + (ArtHash(i + 400) - 0.5) * 6, th = h * (0.025 + 0.045 * ArtHash(i + 500));
        double tr = h * (0.012 + 0.012 * ArtHash(i + 600));
        // The box has to hold the whole tree. Its lower side needs the max because a wide crown on
        // a low trunk can hang below the horizon: th = 0.025 h with tr = 0.024 h gives a crown
        // radius of 0.031 h.
        image.DrawIn((int)std::floor(tx - tr * 1.3) - 1, (int)std::floor(horizon - th - tr * 1.3) - 1,
                     (int)std::ceil(tx + tr * 1.3) + 1,
                     (int)std::ceil(horizon - th + std::max(th, tr * 1.3)) + 1,
                     [=](double x, double y) {
                         return (y >= horizon - th && y <= horizon && std::fabs(x - tx) <= tr) ||
                                std::hypot(x - tx, y - (horizon - th)) <= tr * 1.3;
                     },
                     Flat(FAR_TREES));
    }
    return image;
}

// Leaves: a cluster of overlapping discs around a point, darker below, lighter above.
void DrawLeaves(CArtImage& image, double cx, double cy, double size, int seed)
{
    // Seven discs, scattered less in height than in width. Later discs cover earlier ones, and
    // each is shaded over its own height, which keeps them apart to the eye.
    for (int i = 0; i < 7; ++i)
    {
        double a = ArtHash(seed * 13 + i) * 2 * PI, d = ArtHash(seed * 17 + i) * size * 0.6;
        double lx = cx + std::cos(a) * d, ly = cy + std::sin(a) * d * 0.7,
               lr = size * (0.35 + 0.2 * ArtHash(seed + i));
        image.Draw(Circle(lx, ly, lr), [=](double, double y) {
            return ArtMix(LEAF_LIGHT, ArtShade(LEAF, -0.25), (y - (ly - lr)) / (2 * lr));
        });
    }
}

CArtImage Tree(int w, int h, bool left)
{
    CArtImage image(w, h);
    // Shapes are described for the left tree and mirrored for the right one, including the light
    // side of the bark.
    auto mirror = [=](double x) { return left ? x : w - x; };
    // The trunk leans a little inwards as it rises; bark in dark grooves.
    image.Draw(
        [=](double x, double y) {
            double t = y / h, mx = mirror(x);
            // The centre goes from 0.54 w at the top to 0.42 w at the foot and the half width from
            // 0.2 w to 0.3 w. The paint below repeats both formulas, and they must stay equal, or
            // across leaves -1..1.
            double centre = w * (0.42 + 0.12 * (1 - t)), half = w * (0.2 + 0.1 * t);
            return std::fabs(mx - centre) <= half;
        },
        [=](double x, double y) {
            double mx = mirror(x), t = y / h;
            double centre = w * (0.42 + 0.12 * (1 - t)), half = w * (0.2 + 0.1 * t);
            double across = (mx - centre) / half;
            double groove = std::sin(mx * 0.9 + std::sin(y * 0.08) * 2.5) > 0.6 ? -0.3 : 0;
            return ArtShade(ArtMix(BARK_LIGHT, BARK_DARK, (across + 1) / 2), groove);
        });
    // Four clusters at 4, 12, 20 and 28 percent of the height. They come after the trunk to hide
    // its top, and the seed offset of 50 gives the two trees different leaves.
    for (int i = 0; i < 4; ++i)
        DrawLeaves(image, mirror(w * (0.35 + 0.25 * ArtHash(i + 7))), h * (0.04 + 0.08 * i), w * 0.55,
                   i + (left ? 0 : 50));
    return image;
}

CArtImage Branches(int w, int h)
{
    CArtImage image(w, h);
    double mid = h * 0.34;
    // The bough's middle line: one and a half waves over the width. Twigs use it too, so they
    // start on the wood.
    auto bough = [=](double x) { return mid + h * 0.06 * std::sin(x / w * 2 * PI * 1.5 + 0.6); };
    image.Draw(
        [=](double x, double y) { return std::fabs(y - bough(x)) <= h * (0.15 + 0.04 * std::sin(x * 0.05)); },
        [=](double x, double y) {
            // 0.19 h is the greatest half thickness, 0.15 + 0.04, so across stays within -1..1.
            double across = (y - bough(x)) / (h * 0.19);
            double groove = std::sin(x * 0.45 + y * 0.2) > 0.75 ? -0.25 : 0;
            return ArtShade(ArtMix(BARK_LIGHT, BARK_DARK, (across + 1) / 2), groove);
        });
    // Twigs and leaves hang from it all along.
    int clusters = std::max(3, w / std::max(8, h));
    // One cluster per picture height of width, but at least three: 640 x 64 gives ten.
    for (int i = 0; i < clusters; ++i)
    {
        // The shift is at most 0.3 of a slot, so a twig starts inside its own slot and the row
        // stays evenly filled.
        double x = (i + 0.5 + (ArtHash(i) - 0.5) * 0.6) * w / clusters;
        double y = bough(x) + h * (0.2 + 0.2 * ArtHash(i + 40));
        image.Draw(Stroke({{x, bough(x)}, {x + (ArtHash(i + 80) - 0.5) * h * 0.4, y}},
                          std::max(1.0, h * 0.06), std::max(1.0, h * 0.03)),
                   Flat(BARK_DARK));
        DrawLeaves(image, x, y, h * 0.38, i + 100);
    }
    return image;
}

CArtImage SideBranch(int w, int h, bool left)
{
    CArtImage image(w, h);
    auto mirror = [=](double x) { return left ? x : w - x; };
    // Starts on the side edge at full thickness and rises inwards, thinning to its end at 0.85 of
    // the width.
    auto points = Curve(mirror(0), h * 0.6, mirror(w * 0.5), h * 0.62, mirror(w * 0.85), h * 0.3);
    image.Draw(Stroke(points, std::max(2.0, h * 0.3), std::max(1.0, h * 0.08)),
               [=](double, double y) { return ArtMix(BARK_LIGHT, BARK_DARK, y / h); });
    DrawLeaves(image, mirror(w * 0.78), h * 0.32, std::min(w, h) * 0.42, left ? 300 : 310);
    DrawLeaves(image, mirror(w * 0.45), h * 0.45, std::min(w, h) * 0.3, left ? 320 : 330);
    return image;
}

CArtImage Rope(int w, int h)
{
    CArtImage image(w, h);
    image.Draw([=](double, double y) { return y >= 0 && y <= h; },
               [=](double x, double y) {
                   // The term with y slants the strands. For h = 10 the pattern repeats every 13
                   // pixels along the rope, with 5.5 of them dark.
                   double twist = std::fmod(x + y * 1.4, h * 1.3) < h * 0.55 ? -0.28 : 0.05;
                   double edge = std::fabs(y - h / 2.0) / (h / 2.0);
                   return ArtShade(ROPE, twist - (edge > 0.7 ? 0.35 : 0));
               });
    return image;
}

CArtImage DropFrame(int n, double t)
{
    CArtImage image(n, n);
    double c = n / 2.0, r = n * 0.45;
    image.Draw(Circle(c, c, r), Flat(DROP));
    // The highlight starts at the upper left and circles the drop once as t goes from 0 to 1.
    double a = 2 * PI * t - PI * 0.75;
    image.Draw(Circle(c + std::cos(a) * r * 0.4, c + std::sin(a) * r * 0.4, std::max(0.6, r * 0.35)),
               Flat(ArtWithAlpha(WHITE, 230)));
    return image;
}

CArtImage Wave(int w, int h)
{
    CArtImage image(w, h);
    // Half an ellipse centred on the middle of the lower edge; its top stays half a pixel inside
    // the picture.
    double cx = w / 2.0, a = w / 2.0 - 0.5, b = h - 0.5, th = std::max(1.0, h * 0.45);
    // A crest of foam: brightest at its top, fading out towards both ends into the water's light.
    image.Draw(
        [=](double x, double y) {
            // d is 1 on the ellipse. Its difference from 1 times the shorter half axis stands in
            // for the distance in pixels, so the crest has thickness th at its top when the wave
            // is wider than high and grows thicker towards the ends.
            double d = std::sqrt((x - cx) * (x - cx) / (a * a) + (y - h) * (y - h) / (b * b));
            return y <= h && std::fabs(d - 1) * std::min(a, b) <= th / 2;
        },
        [=](double x, double) {
            double crest = std::sin(PI * std::clamp(x / w, 0.0, 1.0));
            // Alpha runs from 60 at the ends to 210 in the middle.
            return ArtWithAlpha(ArtMix(POND_LIGHT, WHITE, 0.35 + 0.5 * crest), 60 + 150 * crest);
        });
    return image;
}
} // namespace

// Appends to frames without clearing it. The parts with square cells must come before ReadSize,
// because their size is a single number, which ReadSize rejects. For the same reason an unknown
// part without a valid WxH size gets the size message first.
bool ArtFieldFrames(const Args& args, std::vector<CArtImage>* frames, std::string* error)
{
    std::string part = Arg(args, "part"), side = Arg(args, "side");
    int w = 0, h = 0, n = 0, count = 0;
    if (part == "bubble")
        return Bubble(args, frames, error);
    if (part == "flash")
        return Overlay(args, FlashFrame, frames, error);
    if (part == "stars")
        return Overlay(args, StarsFrame, frames, error);
    if (part == "spark")
        return Overlay(args, SparkFrame, frames, error);
    if (part == "drop")
    {
        if (!ArtIntArg(args, "size", -1, 2, 256, &n, error) ||
            !ArtIntArg(args, "frames", 4, 2, 64, &count, error))
            return false;
        // Dividing by count, not count - 1, stops short of a full turn: four frames give 0, 0.25,
        // 0.5 and 0.75, so the loop has no doubled frame.
        for (int f = 0; f < count; ++f)
            frames->push_back(DropFrame(n, (double)f / count));
        return true;
    }
    if (!ReadSize(args, &w, &h, error))
        return false;
    // Checked ahead of painting; the parts without a side ignore the argument.
    if ((part == "tree" || part == "sidebranch") && side != "left" && side != "right")
        return *error = "side=left|right is needed", false;
    if (part == "background")
        frames->push_back(Background(w, h));
    else if (part == "tree")
        frames->push_back(Tree(w, h, side == "left"));
    else if (part == "branches")
        frames->push_back(Branches(w, h));
    else if (part == "sidebranch")
        frames->push_back(SideBranch(w, h, side == "left"));
    else if (part == "rope")
        frames->push_back(Rope(w, h));
    else if (part == "wave")
        frames->push_back(Wave(w, h));
    else
        return *error = "unknown part \"" + part + "\"", false;
    return true;
}

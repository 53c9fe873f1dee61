/*
 * Draws small shaded shapes as images: each one names the points inside it and the colour at a
 * point, and CArtImage turns that into pixels. The bubble and the button take their light and dark
 * from ArtShade, while the button and the panel get their outlines from ArtInRoundedRect. Later
 * layers go over earlier ones, so the rim or body has to be drawn before the gloss or face.
 * Nothing is kept between calls, so equal arguments give equal pictures.
 */
#include "tools/lib/ArtShapes.h"

#include <algorithm>
#include <cmath>

ArtColor ArtShade(ArtColor c, double amount)
{
    auto ch = [&](BYTE v) {
        // Lightening covers a share of the way to 255, darkening a share of the way to 0: 100
        // becomes 178 at 0.5 and 75 at -0.25. Alpha is left alone.
        double out = amount >= 0 ? v + (255 - v) * amount : v * (1 + amount);
        return (BYTE)std::clamp(std::lround(out), 0L, 255L);
    };
    return ArtColor{ch(c.r), ch(c.g), ch(c.b), c.a};
}

ArtColor ArtMix(ArtColor a, ArtColor b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [&](BYTE x, BYTE y) { return (BYTE)std::lround(x + (y - x) * t); };
    return ArtColor{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

ArtColor ArtWithAlpha(ArtColor c, double alpha)
{
    c.a = (BYTE)std::clamp(std::lround(alpha), 0L, 255L);
    return c;
}

double ArtHash(int n)
{
    // Unsigned arithmetic wraps by definition, so a negative or large n is fine and the result is
    // the same on every platform with a 32-bit unsigned.
    unsigned x = (unsigned)n * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return (x & 0xFFFF) / 65535.0;
}

CArtImage ArtBubble(int size, ArtColor color, double shine)
{
    CArtImage image(size, size);
    double c = size / 2.0, r = size / 2.0 - 0.5;
    image.Draw([&](double x, double y) { return (x - c) * (x - c) + (y - c) * (y - c) <= r * r; },
               [&](double x, double y) {
                   // Light from the upper left: brighter towards it, darker at the far rim.
                   double dx = (x - c) / r, dy = (y - c) / r;
                   // At the centre the light equals shine. Without shine it is about 0.14 at the
                   // upper left rim and -0.84 at the lower right, which the clamp raises to -0.6.
                   double light = -(dx + dy) * 0.35 - (dx * dx + dy * dy) * 0.35 + shine;
                   return ArtShade(color, std::clamp(light, -0.6, 0.9));
               });
    double gx = c - r * 0.38, gy = c - r * 0.42, gr = r * 0.22;
    image.Draw([&](double x, double y) { return (x - gx) * (x - gx) + (y - gy) * (y - gy) <= gr * gr; },
               [&](double, double) {
                   return ArtColor{255, 255, 255, 190};
               });
    return image;
}

bool ArtInRoundedRect(double x, double y, double l, double t, double r, double b, double radius)
{
    if (x < l || x > r || y < t || y > b)
        return false;
    // The nearest point of the rectangle shrunk by the radius: off the corners the distance is at
    // most the radius, so only corners are cut. The radius may not exceed half of either side, or
    // std::clamp gets its bounds reversed.
    double cx = std::clamp(x, l + radius, r - radius), cy = std::clamp(y, t + radius, b - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

CArtImage ArtButton(int width, int height, ArtColor color, bool pressed)
{
    CArtImage image(width, height);
    double radius = std::min(width, height) * 0.25;
    ArtColor base = pressed ? ArtShade(color, -0.25) : color;
    image.Draw([&](double x, double y) { return ArtInRoundedRect(x, y, 0, 0, width, height, radius); },
               [&](double, double) { return ArtShade(base, -0.3); });
    image.Draw(
        [&](double x, double y) {
            return ArtInRoundedRect(x, y, 1.5, 1.5, width - 1.5, height - 1.5, radius - 1.5);
        },
        [&](double, double y) {
            double t = y / height; // 0 at the top
            return ArtShade(base, pressed ? (t - 0.5) * 0.4 : (0.5 - t) * 0.4);
        });
    return image;
}

CArtImage ArtPanel(int width, int height, ArtColor fill, ArtColor border, int radius)
{
    CArtImage image(width, height);
    auto outer = [&](double x, double y) { return ArtInRoundedRect(x, y, 0, 0, width, height, radius); };
    auto inner = [&](double x, double y) {
        return ArtInRoundedRect(x, y, 2, 2, width - 2, height - 2, std::max(radius - 2, 0));
    };
    // The fill takes the inside and the border the ring, so a see-through fill stays see-through.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The ring's share is the outer coverage less the inner, so on a pixel that both touch
            // the two shares add up to the outer coverage.
            double ci = CArtImage::Coverage(inner, x, y), cb = CArtImage::Coverage(outer, x, y) - ci;
            double fa = fill.a / 255.0 * ci, ba = border.a / 255.0 * cb, a = fa + ba;
            if (a <= 0)
                continue;
            // Colours are weighted by their alpha and divided by the sum, so a faint fill does not
            // darken the border beside it. The check above keeps a zero sum out of this division.
            auto ch = [&](BYTE f, BYTE b) { return (BYTE)std::lround((f * fa + b * ba) / a); };
            image.Set(x, y,
                      ArtColor{ch(fill.r, border.r), ch(fill.g, border.g), ch(fill.b, border.b),
                               (BYTE)std::lround(a * 255)});
        }
    return image;
}

/*
 * Composes the icon in layers, each painted over the last: a rounded square of sky and pond, a
 * bough clipped to the same square, then three bubbles made by the field generator. Every measure
 * is a fraction of the size, so the picture keeps its proportions at each size. When a bubble
 * fails, its message passes through and the icon is left with the layers drawn so far.
 */
#include "tools/lib/ArtIcon.h"

#include "tools/lib/ArtField.h"
#include "tools/lib/ArtShapes.h"

#include <cmath>
#include <map>
#include <vector>

namespace
{
const ArtColor kSkyTop{0x1B, 0x2A, 0x49, 255};
const ArtColor kSkyLow{0x3C, 0x5A, 0x80, 255};
const ArtColor kWater{0x0E, 0x3B, 0x43, 255};
const ArtColor kWaterLight{0x2F, 0x7F, 0x86, 255};
const ArtColor kWood{0x6B, 0x42, 0x26, 255};

bool Bubble(const std::string& kind, int size, CArtImage* bubble, std::string* error)
{
    std::vector<CArtImage> frames;
    std::map<std::string, std::string> args = {
        {"part", "bubble"}, {"size", std::to_string(size)}, {"kind", kind}, {"look", "field"}};
    if (!ArtFieldFrames(args, &frames, error))
        return false;
    *bubble = frames.front();
    return true;
}
} // namespace

bool ArtIcon(const std::string& build, int size, CArtImage* icon, std::string* error)
{
    if (size < 16 || size > 1024)
        return *error = "the icon's size runs from 16 to 1024", false;
    const char* const vga[] = {"red", "blue", "yellow"};
    const char* const qvga[] = {"green", "orange", "purple"};
    const char* const* kinds = build == "vga" ? vga : build == "qvga" ? qvga : nullptr;
    if (kinds == nullptr)
        return *error = "the build is vga or qvga", false;

    const double s = size;
    const double margin = s * 0.04, radius = s * 0.2, shore = s * 0.68;
    *icon = CArtImage(size, size);
    auto inside = [=](double x, double y) {
        return ArtInRoundedRect(x, y, margin, margin, s - margin, s - margin, radius);
    };
    // Sky down to the far shore, the pond below it with a light line where they meet.
    icon->Draw(inside, [=](double, double y) {
        if (y < shore)
            return ArtMix(kSkyTop, kSkyLow, y / shore);
        // The light line fades into the dark water over 12% of the size: at size 100 from y = 68
        // to 80, and the cap at 1 keeps everything below that dark.
        return ArtMix(kWaterLight, kWater, std::min(1.0, (y - shore) / (s * 0.12)));
    });
    // A bough across the top, from which the bubbles hang.
    const double boughY = s * 0.2, boughHalf = s * 0.035;
    icon->Draw(
        [=](double x, double y) {
            double bend = boughY + s * 0.03 * std::sin(x / s * 3.1);
            return inside(x, y) && std::fabs(y - bend) < boughHalf;
        },
        [=](double, double y) { return ArtShade(kWood, (boughY - y) / (boughHalf * 4)); });

    // Three bubbles in a cluster under the bough.
    const int ball = (int)std::lround(s * 0.34);
    const double cx = s / 2, top = boughY + boughHalf * 0.5;
    // The upper centres lie 1.04 balls apart and the third sits 0.87 lower, so the balls just
    // clear each other. At size 100 a ball is 34 wide and the upper two start at x = 15 and 51.
    const double places[3][2] = {{cx - ball * 0.52, top}, {cx + ball * 0.52, top}, {cx, top + ball * 0.87}};
    for (int i = 0; i < 3; ++i)
    {
        CArtImage bubble;
        if (!Bubble(kinds[i], ball, &bubble, error))
            return false;
        icon->DrawImage(bubble, (int)std::lround(places[i][0] - ball / 2.0), (int)std::lround(places[i][1]));
    }
    return true;
}

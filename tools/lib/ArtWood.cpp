/*
 * Draws a wooden sign or a carved board as a single frame, chosen by the part argument.
 * ArtWoodFrames checks the arguments and opens the font before it draws, and sets the frames only
 * on success. Sign and Board both paint in layers, a dark shape first and lighter wood inside it,
 * so what the upper layer leaves out shows as frame or seam. Grain gives both their texture as a
 * small brightness change passed to ArtShade, and DrawText puts the lettering on a board last.
 */
#include "tools/lib/ArtWood.h"

#include "tools/lib/ArtArgs.h"
#include "tools/lib/ArtShapes.h"
#include "tools/lib/FontRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
constexpr ArtColor WOOD{0x6B, 0x42, 0x26, 255};
constexpr ArtColor WOOD_LIGHT{0x9C, 0x6B, 0x3F, 255};
constexpr ArtColor WOOD_DARK{0x3E, 0x25, 0x14, 255};
constexpr ArtColor BOARD{0x8A, 0x5A, 0x32, 255}; // lighter than the sign; cream text stays above 4.5 : 1
constexpr ArtColor CREAM{0xFF, 0xF4, 0xD6, 255};
constexpr ArtColor INK{0x2A, 0x16, 0x0A, 255};
constexpr ArtColor NAIL{0x5A, 0x50, 0x48, 255};

using Args = std::map<std::string, std::string>;

// Long wavy grain along x, different in each plank.
double Grain(double x, double y, int plank)
{
    // The wave bends the grain lines as y changes, and the plank number shifts the phase so that
    // the lines break at each seam. The sum stays within -0.09 to 0.09.
    double wave = std::sin(y * 0.45 + plank * 1.7) * 1.8;
    return 0.06 * std::sin(x * 0.11 + wave + plank * 2.3) + 0.03 * std::sin(x * 0.37 + y * 0.9 + plank);
}

CArtImage Sign(int w, int h)
{
    CArtImage image(w, h);
    // All measures follow the shorter side. At a height of 180 on a wider sign, unit is 4, the
    // radius 12, the border 4, the seam 2 and each plank 43 high.
    double unit = std::min(w, h) / 45.0; // 4 pixels on a VGA sign, 2 on a QVGA one
    double radius = std::max(3.0, unit * 3), border = std::max(2.0, std::round(unit));
    image.Draw([&](double x, double y) { return ArtInRoundedRect(x, y, 0, 0, w, h, radius); },
               [&](double x, double y) { return ArtShade(WOOD_DARK, Grain(x, y, 7) * 0.5); });
    const int planks = 4;
    double top = border, bottom = h - border, plankHeight = (bottom - top) / planks;
    double seam = std::max(1.0, std::round(unit / 2));
    image.Draw(
        [&](double x, double y) {
            if (!ArtInRoundedRect(x, y, border, border, w - border, h - border,
                                  std::max(radius - border, 1.0)))
                return false;
            // The first rows of each plank are left unpainted, so the dark layer beneath shows as
            // a seam. The top plank is exempt because the frame already borders it. The test above
            // has ruled out y below top, so fmod gets no negative value.
            double within = std::fmod(y - top, plankHeight);
            return within >= seam || y < top + seam;
        },
        [&](double x, double y) {
            // The clamp matters at the lower edge, where y equal to bottom would give plank 4.
            int plank = std::clamp((int)((y - top) / plankHeight), 0, planks - 1);
            double lift = (plank % 2 ? -0.04 : 0.03) + Grain(x, y, plank);
            // Each plank a little lighter at its top edge.
            double within = (y - top - plank * plankHeight) / plankHeight;
            return ArtShade(WOOD, lift + (within < 0.15 ? 0.12 * (0.15 - within) / 0.15 : 0));
        });
    // A light line under the top of the frame.
    image.Draw(
        [&](double x, double y) { return y >= border && y < border + seam && x > radius && x < w - radius; },
        [&](double, double) {
            return ArtColor{WOOD_LIGHT.r, WOOD_LIGHT.g, WOOD_LIGHT.b, 150};
        });
    // Nails in the corners of the planks.
    double nail = std::max(1.5, unit * 1.2), inset = border + radius * 0.8 + nail;
    for (double nx : {inset, w - inset})
        for (double ny : {inset, h - inset})
        {
            // The box only has to enclose the nail; the extra pixel on each side leaves room for
            // its soft rim.
            image.DrawIn((int)std::floor(nx - nail) - 1, (int)std::floor(ny - nail) - 1,
                         (int)std::ceil(nx + nail) + 1, (int)std::ceil(ny + nail) + 1,
                         [&](double x, double y) { return std::hypot(x - nx, y - ny) <= nail; },
                         [&](double x, double y) { return ArtShade(NAIL, (nx - x + ny - y) / nail * 0.25); });
        }
    return image;
}

// The glyphs of a text drawn from a pen position on the baseline.
void DrawText(CArtImage& image, const CFontRenderer& font, const std::u32string& text, int penX, int baseline,
              ArtColor color)
{
    RenderedGlyph g;
    for (char32_t ch : text)
    {
        // A character that cannot be rendered is passed over and does not move the pen, so the
        // rest of the text closes up.
        if (!font.Render(ch, false, &g))
            continue;
        // The glyph's top counts upwards from the baseline and image rows count downwards, hence
        // the subtraction. Coverage serves as opacity and keeps the letter edges smooth.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                image.Blend(penX + g.left + x, baseline - g.top + y, color,
                            g.coverage[(size_t)y * g.width + x] / 255.0);
        penX += g.advance;
    }
}

CArtImage Board(int w, int h, const CFontRenderer& font, const std::u32string& text, bool pressed, int shift)
{
    CArtImage image(w, h);
    // The board is shift pixels shorter than the picture in both states, so pressing moves it
    // without resizing it. With h 48 and shift 2 it covers rows 0 to 46 released and 2 to 48
    // pressed.
    double top = pressed ? shift : 0, bottom = top + h - shift;
    double radius = (bottom - top) * 0.25, edge = std::max(1.0, std::round(h / 24.0));
    ArtColor base = pressed ? ArtShade(BOARD, -0.25) : BOARD;
    image.Draw([&](double x, double y) { return ArtInRoundedRect(x, y, 0, top, w, bottom, radius); },
               [&](double, double) { return WOOD_DARK; });
    image.Draw(
        [&](double x, double y) {
            return ArtInRoundedRect(x, y, edge, top + edge, w - edge, bottom - edge,
                                    std::max(radius - edge, 1.0));
        },
        [&](double x, double y) {
            double t = (y - top) / (bottom - top); // 0 at the top
            // Released, the light runs from 0.15 at the top to -0.15 at the bottom; pressed, it
            // runs the other way and weaker, from -0.1 to 0.1, which makes the board look pushed
            // in.
            double light = pressed ? (t - 0.5) * 0.2 : (0.5 - t) * 0.3;
            return ArtShade(base, light + Grain(x, y, 1) * 0.8);
        });
    if (!pressed)
        image.Draw(
            [&](double x, double y) {
                // The highlight starts below the dark edge and stops short of the rounded corners,
                // where a straight line would run past the curve.
                return y >= top + edge && y < top + 2 * edge && x > radius && x < w - radius;
            },
            [&](double, double) {
                return ArtColor{WOOD_LIGHT.r, WOOD_LIGHT.g, WOOD_LIGHT.b, 200};
            });

    // The text centred on its capitals' height, carved: a dark shadow, the cream letters over it.
    int capHeight = font.CapHeight();
    int penX = (w - font.TextWidth(text)) / 2;
    // Taken from the board's own top and bottom, so the text moves down with a pressed board. With
    // the board at 0 to 46 and capitals 12 high, the baseline is 29 and the capitals fill 17 to
    // 29.
    int baseline = (int)std::lround((top + bottom) / 2 + capHeight / 2.0);
    int offset = std::max(1, (int)std::lround(h / 40.0));
    DrawText(image, font, text, penX + offset, baseline + offset, INK);
    DrawText(image, font, text, penX, baseline, pressed ? ArtShade(CREAM, -0.12) : CREAM);
    return image;
}

bool Size(const Args& args, int* w, int* h, std::string* error)
{
    auto it = args.find("size");
    if (it != args.end() && std::sscanf(it->second.c_str(), "%dx%d", w, h) == 2 && *w >= 8 && *h >= 8 &&
        *w <= 4096 && *h <= 4096)
        return true;
    // The comma operator stores the message and then yields false. By now w and h may hold the
    // rejected numbers, so callers must not use them.
    return *error = "size=WxH is needed (8 to 4096)", false;
}
} // namespace

bool ArtWoodFrames(const Args& args, std::vector<CArtImage>* frames, std::string* error)
{
    auto part = args.find("part");
    std::string name = part == args.end() ? "" : part->second;
    int w = 0, h = 0;
    if (name == "sign")
    {
        if (!Size(args, &w, &h, error))
            return false;
        *frames = {Sign(w, h)};
        return true;
    }
    if (name == "board")
    {
        int px = 0, pressed = 0, shift = 0;
        auto text = args.find("text");
        if (!Size(args, &w, &h, error) || !ArtIntArg(args, "px", -1, 4, 256, &px, error) ||
            !ArtIntArg(args, "pressed", 0, 0, 1, &pressed, error) ||
            !ArtIntArg(args, "shift", 1, 0, 16, &shift, error))
            return false;
        if (text == args.end())
            return *error = "text= is needed", false;
        auto file = args.find("font");
        std::string path = FindDejaVuFont(file == args.end() ? "DejaVuSans-Bold.ttf" : file->second);
        CFontRenderer font;
        if (path.empty())
            return *error = "no such font", false;
        if (!font.Open(path, px, error))
            return false;
        *frames = {Board(w, h, font, FontChars(text->second), pressed != 0, shift)};
        return true;
    }
    *error = "part=sign or part=board is needed";
    // A missing part argument ends here too, since it was read as an empty name.
    return false;
}

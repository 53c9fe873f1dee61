/*
 * Draws the still parts of the screens and dialogs, one part per call. ArtScreenFrames picks the
 * part's function by name; that function reads its arguments through CArgs, paints a CArtImage and
 * appends the finished frames to the caller's vector. Boards, signs, bubbles and the pond come
 * from the wood and field generators through OtherPart, and lettering goes through an opened font
 * and an STextPen. A wrong argument or a failing generator ends the part with false, and the
 * message travels in the one error string that all of them share.
 */
#include "tools/lib/ArtScreens.h"

#include "controls/CKeyboardCtrl.h"
#include "controls/KeyboardLayout.h"
#include "tools/lib/ArtArgs.h"
#include "tools/lib/ArtField.h"
#include "tools/lib/ArtShapes.h"
#include "tools/lib/ArtWood.h"
#include "tools/lib/FontRender.h"
#include "tools/lib/ToolFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

namespace
{
using Args = std::map<std::string, std::string>;

constexpr ArtColor ROPE{0xC8, 0xA4, 0x6A, 255};
constexpr ArtColor WOOD{0x6B, 0x42, 0x26, 255};
constexpr ArtColor WOOD_DARK{0x3E, 0x25, 0x14, 255};
constexpr ArtColor CREAM{0xFF, 0xF4, 0xD6, 255};
constexpr ArtColor INK{0x2A, 0x16, 0x0A, 255};
// Shared by the keyboard's keys and the light groove's inlay, so changing it changes both
// together.
constexpr ArtColor KEY_FACE{0xE8, 0xD2, 0xA8, 255};
constexpr ArtColor LEVEL_LOW{0x4E, 0x8C, 0x4F, 255};
constexpr ArtColor LEVEL_HIGH{0xFF, 0xC1, 0x07, 255};
// Names the file both for OpenFont here and for the wood generator's font argument, which keeps
// the two kinds of lettering in one face.
const char* const BOLD = "DejaVuSans-Bold.ttf";
const char* const REGULAR = "DejaVuSans.ttf";

// The arguments of one command, read with a message for the first that is wrong.
class CArgs
{
public:
    CArgs(const Args& args, std::string* error) : m_Args(args), m_pError(error) {}

    std::string Text(const std::string& key, const std::string& def = "") const
    {
        // The default goes through the same replacement as a given value. Names such as part and
        // look are read this way too, so no value that comes out of here holds an underscore.
        auto it = m_Args.find(key);
        std::string text = it == m_Args.end() ? def : it->second;
        std::replace(text.begin(), text.end(), '_', ' ');
        return text;
    }
    bool Has(const std::string& key) const { return m_Args.count(key) != 0; }
    // def below lo: the key is needed.
    bool Int(const std::string& key, int def, int lo, int hi, int* value) const
    {
        return ArtIntArg(m_Args, key, def, lo, hi, value, m_pError);
    }
    // "WxH"; a height of 0 is allowed when asked for.
    bool Size(int* w, int* h, bool autoHeight = false) const
    {
        // The width runs from 4 to 4096 and the height from 4 to 8192. Both numbers may already be
        // written when the check fails, so callers use them only after true. A missing key and a
        // number out of range give the same message.
        auto it = m_Args.find("size");
        if (it != m_Args.end() && std::sscanf(it->second.c_str(), "%dx%d", w, h) == 2 && *w >= 4 &&
            *w <= 4096 && ((autoHeight && *h == 0) || (*h >= 4 && *h <= 8192)))
            return true;
        return Fail("size=WxH is needed");
    }
    bool Ints(const std::string& key, std::vector<int>* out) const
    {
        auto it = m_Args.find(key);
        out->clear();
        // A missing key reads as an empty text, which yields no parts and so ends in the same
        // failure as an empty list.
        std::istringstream in(it == m_Args.end() ? "" : it->second);
        for (std::string part; std::getline(in, part, ',');)
            out->push_back(std::atoi(part.c_str()));
        return !out->empty() || Fail(key + "=A,B,... is needed");
    }
    bool Fail(const std::string& message) const
    {
        *m_pError = message;
        return false;
    }

private:
    // Held by reference, so the map must outlive this object; a temporary map passed to the
    // constructor would be gone before the first read.
    const Args& m_Args;
    std::string* m_pError;
};

// A font of the system's DejaVu family at a pixel size.
bool OpenFont(CFontRenderer& font, const char* file, int px, std::string* error)
{
    std::string path = FindDejaVuFont(file);
    // A font that can't be found is reported here by its file name; once there is a path, the
    // message is left to Open.
    if (path.empty())
        return *error = std::string("no font ") + file, false;
    return font.Open(path, px, error);
}

// Text on a picture: measured and drawn glyph by glyph on a baseline.
struct STextPen
{
    // A reference to a font that the caller has already opened and that must live as long as the
    // pen.
    const CFontRenderer& font;

    int Width(const std::u32string& text) const { return font.TextWidth(text); }
    int CapHeight() const { return font.CapHeight(); }
    void Draw(CArtImage& image, const std::u32string& text, int x, int baseline, ArtColor color) const
    {
        RenderedGlyph g;
        for (char32_t ch : text)
        {
            // A character that can't be rendered is skipped and takes no room, as x moves on only
            // after a drawn glyph.
            if (!font.Render(ch, false, &g))
                continue;
            for (int gy = 0; gy < g.height; ++gy)
                for (int gx = 0; gx < g.width; ++gx)
                {
                    // The glyph's coverage goes into the colour's alpha.
                    double cover = g.coverage[(size_t)gy * g.width + gx] / 255.0;
                    if (cover > 0)
                        image.Blend(x + g.left + gx, baseline - g.top + gy,
                                    ArtColor{color.r, color.g, color.b, (BYTE)std::lround(color.a * cover)},
                                    1.0);
                }
            x += g.advance;
        }
    }
    // Carved: a dark shadow down and right, the cream letters over it.
    void Carve(CArtImage& image, const std::u32string& text, int x, int baseline, int depth) const
    {
        // The shadow has to come first, or it would darken the letters where the two overlap.
        Draw(image, text, x + depth, baseline + depth, INK);
        Draw(image, text, x, baseline, CREAM);
    }
    // Words wrapped to the width; each line's words joined by blanks.
    std::vector<std::u32string> Wrap(const std::u32string& text, int width) const
    {
        std::vector<std::u32string> lines;
        std::u32string line, word;
        // Greedy: the word joins the line if the result still fits, else the line is finished and
        // the word starts the next one. With room for five equal letters, "aa bb cc" gives "aa bb"
        // and "cc". An empty word is ignored, so several blanks count as one, and a word wider
        // than the width stands alone and runs over.
        auto flush = [&]() {
            if (word.empty())
                return;
            std::u32string joined = line.empty() ? word : line + U' ' + word;
            if (!line.empty() && Width(joined) > width)
            {
                lines.push_back(line);
                line = word;
            }
            else
                line = joined;
            word.clear();
        };
        for (char32_t ch : text)
        {
            if (ch == U' ')
                flush();
            else
                word += ch;
        }
        // The last word has no blank after it and would be lost without this call.
        flush();
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }
};

ArtColor Grey(ArtColor c, double amount)
{
    // The weights add up to 1, so the luma stays within a byte: (200, 100, 100) gives 60 + 59 + 11
    // = 130. The alpha is carried over, so greying doesn't change what is see-through.
    BYTE luma = (BYTE)std::lround(0.3 * c.r + 0.59 * c.g + 0.11 * c.b);
    return ArtMix(c, ArtColor{luma, luma, luma, c.a}, amount);
}

// The one frame of another generator's part.
bool OtherPart(bool (*make)(const Args&, std::vector<CArtImage>*, std::string*), const Args& args,
               CArtImage* out, std::string* error)
{
    std::vector<CArtImage> frames;
    if (!make(args, &frames, error) || frames.empty())
        return false;
    *out = frames[0];
    return true;
}

// A box blur of the given radius along x and then y, three times: close to a gaussian.
void Blur(CArtImage& image, int radius)
{
    int w = image.Width(), h = image.Height();
    // Even passes run along x and odd ones along y, three of each. Every pass writes to a fresh
    // picture, as blurring in place would mix pixels already averaged into their neighbours.
    for (int pass = 0; pass < 6; ++pass)
    {
        bool alongX = pass % 2 == 0;
        CArtImage out(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                double r = 0, g = 0, b = 0;
                int n = 0;
                for (int d = -radius; d <= radius; ++d)
                {
                    // Past the border the edge pixel is repeated, so n is 2 * radius + 1
                    // everywhere and the picture doesn't darken at its rim. The result is fully
                    // opaque whatever the source's alpha was.
                    int sx = alongX ? std::clamp(x + d, 0, w - 1) : x,
                        sy = alongX ? y : std::clamp(y + d, 0, h - 1);
                    ArtColor c = image.At(sx, sy);
                    r += c.r, g += c.g, b += c.b, ++n;
                }
                out.Set(x, y, ArtColor{(BYTE)(r / n), (BYTE)(g / n), (BYTE)(b / n), 255});
            }
        image = out;
    }
}

// The picture scaled about its centre onto a canvas of its own size (nearest source pixel).
CArtImage Scaled(const CArtImage& source, double scale)
{
    int w = source.Width(), h = source.Height();
    CArtImage out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Works backwards from each target pixel's centre to the source, so enlarging leaves
            // no holes. At width 100 and scale 0.4, x = 30 reads source column 1 and x = 29 falls
            // at -1.25, outside, and stays as the new canvas left it. The scale must not be 0.
            double sx = (x + 0.5 - w / 2.0) / scale + w / 2.0, sy = (y + 0.5 - h / 2.0) / scale + h / 2.0;
            if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                out.Set(x, y, source.At((int)sx, (int)sy));
        }
    return out;
}

// Runs over every pixel, the see-through ones included, so the change has to hand back the alpha
// it was given unless it means to alter it.
void Recolour(CArtImage& image, const std::function<ArtColor(ArtColor)>& change)
{
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.Set(x, y, change(image.At(x, y)));
}

// ---- Parts

bool Backdrop(const CArgs& a, const Args& args, std::vector<CArtImage>* frames, std::string* error)
{
    int w, h;
    CArtImage image;
    // Size comes first because it fails when the key is missing; args.at would throw in that case.
    if (!a.Size(&w, &h) ||
        !OtherPart(ArtFieldFrames, {{"part", "background"}, {"size", args.at("size")}}, &image, error))
        return false;
    // The radius grows with the picture, 10 pixels at a width of 800, so the blur looks alike at
    // every size; small pictures get at least 2.
    Blur(image, std::max(2, w / 80));
    Recolour(image, [](ArtColor c) { return ArtShade(Grey(c, 0.25), -0.45); });
    frames->push_back(image);
    return true;
}

bool Rope(const CArgs& a, std::vector<CArtImage>* frames)
{
    int w, h;
    if (!a.Size(&w, &h))
        return false;
    CArtImage image(w, h);
    // The height of one turn of the rope, a little less than its width: 14.4 pixels for a rope 16
    // wide.
    double twist = w * 0.9;
    image.Draw([&](double x, double) { return x >= 0.5 && x <= w - 0.5; },
               [&](double x, double y) {
                   double across = (x - w / 2.0) / (w / 2.0); // -1 .. 1
                   // The place within one turn, from 0 to 1; x * 0.8 makes the strands slant. The
                   // thousand whole turns added don't change the remainder and keep the value
                   // above 0. The first 18% of each turn becomes the dark groove between two
                   // strands, while the rest swells gently.
                   double strand = std::fmod(y + x * 0.8 + 1000 * twist, twist) / twist;
                   double light = 0.25 * (1 - across * across) - 0.3 * std::fabs(across) +
                                  (strand < 0.18 ? -0.35 : 0.05 * std::sin(strand * 6.28));
                   return ArtShade(ROPE, light);
               });
    frames->push_back(image);
    return true;
}

// A wooden board with the text, from the wood generator; the text's '_' are blanks.
bool Board(int w, int h, const std::string& text, int px, bool pressed, int shift, CArtImage* out,
           std::string* error)
{
    Args board = {{"part", "board"},
                  {"size", std::to_string(w) + "x" + std::to_string(h)},
                  {"text", text.empty() ? " " : text},
                  {"px", std::to_string(px)},
                  {"font", BOLD}};
    // The shift is passed on only for a pressed board, so a released one is drawn from its size
    // and text alone.
    if (pressed)
        board["pressed"] = "1", board["shift"] = std::to_string(shift);
    return OtherPart(ArtWoodFrames, board, out, error);
}

bool Sign(const CArgs& a, std::vector<CArtImage>* frames, std::string* error)
{
    int w, h, px, linePx, lineTop, boardW;
    // The order matters: the defaults of linepx and board are worked out from px and w, which the
    // calls to their left must have filled in. At w = 200 the title board is 148 wide by default.
    if (!a.Size(&w, &h) || !a.Int("px", -1, 4, 200, &px) || !a.Int("linepx", px, 4, 200, &linePx) ||
        !a.Int("linetop", 0, 0, 8192, &lineTop) ||
        !a.Int("board", std::min(w - 2, (int)std::lround(w * 0.74)), 4, w, &boardW))
        return false;
    // The board lies over the top edge of the sign's body, half of it above. With px = 20 it is 42
    // high and the body is 21 shorter than the picture and starts 21 down, so the two fill the
    // height exactly.
    int boardH = (int)std::lround(px * 2.1);
    CArtImage image(w, h), body, board;
    if (!OtherPart(ArtWoodFrames,
                   {{"part", "sign"}, {"size", std::to_string(w) + "x" + std::to_string(h - boardH / 2)}},
                   &body, error) ||
        !Board(boardW, boardH, a.Text("title"), px, false, 0, &board, error))
        return false;
    image.DrawImage(body, 0, boardH / 2);
    image.DrawImage(board, (w - boardW) / 2, 0);
    if (a.Has("lines"))
    {
        CFontRenderer font;
        if (!OpenFont(font, BOLD, linePx, error))
            return false;
        STextPen pen{font};
        std::istringstream lines(a.Text("lines"));
        // linetop gives the top of the first line's capitals, not its baseline. The lines then
        // follow at one and a half times linepx, and an empty text between two bars still takes up
        // its step.
        int baseline = lineTop + pen.CapHeight();
        for (std::string line; std::getline(lines, line, '|'); baseline += linePx * 3 / 2)
        {
            std::u32string text = FontChars(line);
            pen.Carve(image, text, (w - pen.Width(text)) / 2, baseline, std::max(1, linePx / 12));
        }
    }
    frames->push_back(image);
    return true;
}

bool Button(const CArgs& a, std::vector<CArtImage>* frames, std::string* error)
{
    int w, h, px, shift, count;
    std::string look = a.Text("look");
    // The default shift depends on h, so Size must be read before it; a button 56 high gets 2. The
    // looks enter, pressed and released default to 4, 2 and 1 frames.
    if (!a.Size(&w, &h) || !a.Int("px", -1, 4, 200, &px) ||
        !a.Int("shift", std::max(1, h / 28), 0, 16, &shift) ||
        !a.Int("frames",
               look == "enter"     ? 4
               : look == "pressed" ? 2
                                   : 1,
               1, 16, &count))
        return false;
    bool pressed = look == "pressed";
    if (look != "enter" && look != "released" && !pressed)
        return a.Fail("look=enter|released|pressed is needed");
    std::string label = a.Text("label");
    CArtImage board;
    if (a.Has("pip"))
    {
        // A page marker: a small cream dot carved into the sign, flat and the same whatever the look.
        int size;
        if (!a.Int("pip", -1, 3, std::min(w, h), &size))
            return false;
        board = CArtImage(w, h);
        // Moving the dot up and left by half the depth centres dot and shadow as a pair. With w =
        // 40 and size 12 the depth is 2, the dot's centre lies at 19 and the shadow's at 21.
        double depth = std::max(1, size / 6), r = size / 2.0 - 0.5;
        auto dot = [r](double cx, double cy) {
            return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
        };
        double cx = (w - depth) / 2.0, cy = (h - depth) / 2.0;
        board.Draw(dot(cx + depth, cy + depth), [](double, double) { return INK; });
        board.Draw(dot(cx, cy), [](double, double) { return CREAM; });
        // Clearing the flag keeps a label from moving down and the frames from being darkened
        // below. The enter frames go by look and are still scaled and greyed.
        pressed = false;
    }
    else if (a.Has("carved"))
    {
        // The text carved into the sign itself, with no board of its own.
        CFontRenderer font;
        if (!OpenFont(font, BOLD, px, error))
            return false;
        STextPen pen{font};
        std::u32string text = FontChars(a.Text("text"));
        board = CArtImage(w, h);
        pen.Carve(board, text, (w - pen.Width(text)) / 2, (h + pen.CapHeight()) / 2, std::max(1, px / 12));
        pressed = false;
    }
    else if (!Board(w, h, label.empty() ? a.Text("text") : "", px, pressed, shift, &board, error))
        return false;
    if (!label.empty())
    {
        CFontRenderer font;
        if (!OpenFont(font, BOLD, px, error))
            return false;
        STextPen pen{font};
        // The capitals are centred on the height less the shift, and move down by the shift when
        // pressed. With h = 56, shift 2 and capitals 14 high, the baseline is 34 released and 36
        // pressed.
        int top = pressed ? shift : 0, baseline = top + (h - shift + pen.CapHeight()) / 2;
        pen.Carve(board, FontChars(label), h / 2, baseline, std::max(1, px / 14));
    }
    for (int f = 0; f < count; ++f)
    {
        // Runs from 0 in the first frame to 1 in the last; a single frame takes 1, the finished
        // state, which also avoids dividing by 0. Four enter frames are scaled by 0.4, 0.6, 0.8
        // and 1 while the colour comes back, so the last one is the plain board.
        double t = count > 1 ? (double)f / (count - 1) : 1;
        if (look == "enter")
        {
            CArtImage frame = Scaled(board, 0.4 + 0.6 * t);
            Recolour(frame, [t](ArtColor c) { return Grey(c, 0.7 * (1 - t)); });
            frames->push_back(frame);
        }
        else if (pressed)
        {
            // Starts slightly darkened and ends at the board's own colours, so with a count of 1
            // there is no darkening at all.
            CArtImage frame = board;
            Recolour(frame, [t](ArtColor c) { return ArtShade(c, -0.08 * (1 - t)); });
            frames->push_back(frame);
        }
        else
            frames->push_back(board);
    }
    return true;
}

bool Groove(const CArgs& a, std::vector<CArtImage>* frames)
{
    int w, h;
    std::string look = a.Text("look", "dark");
    if (!a.Size(&w, &h))
        return false;
    if (look != "dark" && look != "light")
        return a.Fail("look=dark|light is needed");
    CArtImage image(w, h);
    double r = std::min(w, h) * 0.3;
    image.Draw([&](double x, double y) { return ArtInRoundedRect(x, y, 0, 0, w, h, r); },
               [&](double, double y) { return ArtShade(WOOD_DARK, -0.45 + 0.25 * y / h); });
    if (look == "light")
    {
        // A pale wooden inlay in the keys' colour inside the dark rim, shaded under the rim's top edge
        // and with a faint grain: light enough for dark text and a black caret.
        double rim = std::max(1.0, std::round(h / 16.0)), depth = h * 0.2;
        image.Draw(
            [&](double x, double y) {
                // The inner corner's radius is smaller by the rim, which keeps the rim equally
                // wide round the corner; it never drops below 1.
                return ArtInRoundedRect(x, y, rim, rim, w - rim, h - rim, std::max(r - rim, 1.0));
            },
            [&](double x, double y) {
                // The shadow is strongest right under the rim, -0.25, and fades evenly to 0 at a
                // fifth of the height. At h = 48 the rim is 3, so it ends 9.6 pixels below row 3.
                double below = y - rim, shadow = below < depth ? -0.25 * (depth - below) / depth : 0;
                double grain = 0.025 * std::sin(x * 0.13 + 1.6 * std::sin(y * 0.4)) +
                               0.015 * std::sin(x * 0.41 + y * 0.7);
                return ArtShade(KEY_FACE, 0.08 - 0.14 * y / h + shadow + grain);
            });
    }
    // A lit strip along the bottom, drawn last so that it also lies over the inlay's rim; 2 pixels
    // at h = 40. Its alpha of 200 lets some of the wood show through.
    double edge = std::max(1.0, h / 20.0);
    image.Draw([&](double x, double y) { return ArtInRoundedRect(x, y, 0, 0, w, h, r) && y > h - edge; },
               [&](double, double) {
                   return ArtColor{0x9C, 0x6B, 0x3F, 200};
               });
    frames->push_back(image);
    return true;
}

bool Volume(const CArgs& a, std::vector<CArtImage>* frames)
{
    int w, h;
    std::string look = a.Text("look");
    if (!a.Size(&w, &h))
        return false;
    if (look != "level" && look != "back")
        return a.Fail("look=level|back is needed");
    // Opaque: a bar is drawn without a key.
    CArtImage image(w, h, look == "back" ? ArtShade(WOOD_DARK, -0.4) : LEVEL_LOW);
    // Both looks space their notches by the same rule, so a level and a back of equal width line
    // up when one covers the other. A bar 160 wide has a notch every 10 pixels, darker on the
    // level and lighter on the back.
    int notch = std::max(4, w / 16);
    image.Draw([](double, double) { return true; },
               [&](double x, double y) {
                   double across = std::fabs(y / h - 0.5) * 2; // 0 in the middle, 1 at the edges
                   if (look == "back")
                       return ArtShade(WOOD_DARK, -0.55 + 0.15 * across + ((int)x % notch == 0 ? 0.2 : 0));
                   ArtColor c = ArtMix(LEVEL_LOW, LEVEL_HIGH, x / w);
                   return ArtShade(c, 0.25 * (1 - across) - 0.3 * across * across -
                                          ((int)x % notch == 0 ? 0.3 : 0));
               });
    frames->push_back(image);
    return true;
}

// The label of a key: its character, or the name of its command for the case shown.
std::u32string KeyLabel(const KeyDef& key, int variant)
{
    BYTE lower = key.chars[0];
    BYTE ch = key.chars[variant];
    // A key with a character in its first place is a character key, and its byte is used directly
    // as the code point. A first place of 0 marks a command key, whose code stands in the second
    // place; its label is thus the same in both variants. The space key and unknown commands stay
    // blank.
    if (lower != 0)
        return ch == ' ' ? U"" : std::u32string(1, (char32_t)ch);
    switch (key.chars[1])
    {
    case 0x08:
        return U"\u2190"; // back: an arrow pointing left
    case 0x09:
        return U"\u21E5";
    case KBD_CMD_CAPS:
        return U"Caps";
    case KBD_CMD_SHIFT:
        return U"\u21E7";
    case 0x13:
        return U"\u21B5";
    case 0x11:
        return U"Ctrl";
    case 0x25:
        return U"\u25C0";
    case 0x27:
        return U"\u25B6";
    default:
        return U"";
    }
}

bool Keyboard(const CArgs& a, std::vector<CArtImage>* frames, std::string* error)
{
    int rowHeight, px;
    std::vector<int> widths;
    if (!a.Int("rowheight", -1, 4, 200, &rowHeight) || !a.Int("px", -1, 4, 100, &px) ||
        !a.Ints("widths", &widths))
        return false;
    // Must come before the loop below, which reads one width for each row of the keyboard's table.
    if ((int)widths.size() != KEYBOARD_ROW_COUNT)
        return a.Fail("widths= needs one width per row");
    // The picture is as wide as the widest row; to the right of a shorter row the dark wood stays
    // bare.
    int w = *std::max_element(widths.begin(), widths.end()), h = rowHeight * KEYBOARD_ROW_COUNT;
    // Small glyphs of ';' and ':' blur into one stroke: those two are drawn no smaller than 12 px.
    CFontRenderer font, marks;
    if (!OpenFont(font, BOLD, px, error) || !OpenFont(marks, BOLD, std::max(px, 12), error))
        return false;
    STextPen textPen{font}, marksPen{marks};
    // One frame for each of the two characters a key can hold: first the keys' chars[0], then
    // chars[1].
    for (int variant = 0; variant < 2; ++variant)
    {
        CArtImage image(w, h, ArtShade(WOOD_DARK, -0.3));
        for (int row = 0; row < KEYBOARD_ROW_COUNT; ++row)
        {
            // Built in the keyboard control's own row type so that its KeySpan can place the keys.
            // The drawn keys follow the control's arithmetic, and working out the spans here
            // separately could let the two drift apart.
            KeyRow keys{RECT{0, row * rowHeight, widths[row], (row + 1) * rowHeight},
                        g_KeyboardRows[row].pKeys, g_KeyboardRows[row].nCount};
            for (int i = 0; i < keys.nCount; ++i)
            {
                LONG start, end;
                CKeyboardCtrl::KeySpan(keys, i, &start, &end);
                // The gap is left on all four sides of a key: at a row height of 36 it is 2, the
                // face is 32 high and neighbours stand 4 apart.
                double gap = std::max(1.0, rowHeight / 18.0), kw = end - start - 2 * gap,
                       kh = rowHeight - 2 * gap;
                double kx = start + gap, ky = keys.rc.top + gap;
                // Limits the drawing to the key's box with a pixel to spare on each side, instead
                // of testing the whole picture for each key.
                image.DrawIn((int)std::floor(kx) - 1, (int)std::floor(ky) - 1, (int)std::ceil(kx + kw) + 1,
                             (int)std::ceil(ky + kh) + 1,
                             [&](double x, double y) {
                                 return ArtInRoundedRect(x - kx, y - ky, 0, 0, kw, kh, kh * 0.2);
                             },
                             [&](double, double y) { return ArtShade(KEY_FACE, 0.1 - 0.3 * (y - ky) / kh); });
                std::u32string label = KeyLabel(keys.pKeys[i], variant);
                // The pen chosen here must also do the measuring, as the two fonts can differ in
                // size and the label would sit off centre.
                const STextPen& pen = label == U";" || label == U":" ? marksPen : textPen;
                int lw = pen.Width(label);
                pen.Draw(image, label, (int)std::lround(kx + (kw - lw) / 2),
                         (int)std::lround(ky + (kh + pen.CapHeight()) / 2), INK);
            }
        }
        frames->push_back(image);
    }
    return true;
}

bool Intro(const CArgs& a, const Args& args, std::vector<CArtImage>* frames, std::string* error)
{
    int w, h, px;
    CArtImage image, sign, caption;
    if (!a.Size(&w, &h) || !a.Int("px", -1, 8, 400, &px) ||
        !OtherPart(ArtFieldFrames, {{"part", "background"}, {"size", args.at("size")}}, &image, error))
        return false;
    // Bubbles drifting over the pond, the sign with the name hanging in the middle.
    const char* kinds[] = {"red", "orange", "yellow", "green", "blue", "purple"};
    int bubble = w / 9;
    for (int i = 0; i < 12; ++i)
    {
        CArtImage b;
        if (!OtherPart(ArtFieldFrames,
                       {{"part", "bubble"},
                        {"size", std::to_string(bubble)},
                        {"kind", kinds[i % 6]},
                        {"look", "field"}},
                       &b, error))
            return false;
        // Fixed steps with the whole part dropped scatter the bubbles without random numbers, so
        // each run gives the same picture. The first three lie at (0.13, 0.07), (0.51, 0.69) and
        // (0.89, 0.30).
        double fx = std::fmod(0.13 + i * 0.381, 1.0), fy = std::fmod(0.07 + i * 0.617, 1.0);
        // Across, the range is shortened by a bubble's width so that none is cut off at the side;
        // down, the tops stay between 4% and 66% of the height.
        image.DrawImage(b, (int)(fx * (w - bubble)), (int)(h * 0.04 + fy * h * 0.62));
    }
    int signW = w * 3 / 4, signH = px * 3;
    if (!OtherPart(ArtWoodFrames,
                   {{"part", "sign"}, {"size", std::to_string(signW) + "x" + std::to_string(signH)}}, &sign,
                   error))
        return false;
    CArtImage rope;
    std::vector<CArtImage> ropes;
    // A named map because CArgs keeps only a reference to it. The width is held at 4 or more, the
    // least that Size accepts.
    Args ropeSize = {{"size", std::to_string(std::max(4, w / 48)) + "x" + std::to_string(h / 3)}};
    CArgs ropeArgs(ropeSize, error);
    int signY = h / 3;
    if (!Rope(ropeArgs, &ropes))
        return false;
    for (int side : {0, 1})
        image.DrawImage(ropes[0], (w - signW) / 2 + (side ? signW * 4 / 5 : signW / 5 - ropes[0].Width()), 0);
    image.DrawImage(sign, (w - signW) / 2, signY);
    CFontRenderer font, small;
    if (!OpenFont(font, BOLD, px, error) || !OpenFont(small, BOLD, std::max(8, px / 3), error))
        return false;
    STextPen pen{font}, note{small};
    std::u32string title = FontChars(a.Text("title", "Fizzlo"));
    pen.Carve(image, title, (w - pen.Width(title)) / 2, signY + (signH + pen.CapHeight()) / 2,
              std::max(1, px / 16));
    std::u32string line = FontChars(a.Text("note"));
    note.Carve(image, line, (w - note.Width(line)) / 2, h * 9 / 10, 1);
    frames->push_back(image);
    return true;
}

// The help text: headings, paragraphs and lines led by a bubble, wrapped to the width.
bool Help(const CArgs& a, const std::string& dir, std::vector<CArtImage>* frames, std::string* error)
{
    int w, h, px, headPx, bubble;
    std::string text;
    // Here a height of 0 is accepted and means that the text decides it. px is read before head
    // and bubble, whose defaults are 5/4 and 2 times px.
    if (!a.Size(&w, &h, true) || !a.Int("px", -1, 4, 100, &px) ||
        !a.Int("head", px * 5 / 4, 4, 100, &headPx) || !a.Int("bubble", px * 2, 4, 200, &bubble))
        return false;
    if (!ToolReadFile(dir + "/" + a.Text("in"), &text, error))
        return false;
    CFontRenderer body, head;
    // Below 12 pixels the running text is set in bold as well, the same face as the headings.
    if (!OpenFont(body, px < 12 ? BOLD : REGULAR, px, error) || !OpenFont(head, BOLD, headPx, error))
        return false;
    STextPen bodyPen{body}, headPen{head};
    int margin = std::max(4, w / 20), lineStep = px * 4 / 3;

    // Laid out twice: once to measure the height, once to draw.
    struct SItem
    {
        enum Kind
        {
            HEADING,
            LINE,
            BUBBLE,
            GAP
        } kind;
        std::u32string text;
        // Set on every item of a paragraph led by a bubble, the following lines and the gap too:
        // it is what makes the layout indent them and pad the gap.
        std::string bubbleKind;
    };
    std::vector<SItem> items;
    std::istringstream in(text);
    std::string paragraph, bubbleKind;
    auto flushParagraph = [&]() {
        if (paragraph.empty())
            return;
        // The wrapping width depends on this indent, and the layout works it out again for
        // drawing; the two formulas must stay the same or lines would run past the right margin.
        int indent = bubbleKind.empty() ? 0 : bubble + margin / 2;
        bool first = true;
        for (const std::u32string& line : bodyPen.Wrap(FontChars(paragraph), w - 2 * margin - indent))
        {
            items.push_back({first && !bubbleKind.empty() ? SItem::BUBBLE : SItem::LINE, line, bubbleKind});
            first = false;
        }
        items.push_back({SItem::GAP, U"", bubbleKind});
        paragraph.clear();
        bubbleKind.clear();
    };
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("# ", 0) == 0)
        {
            // Headings and bubble lines first close the paragraph before them, otherwise its items
            // would land after theirs.
            flushParagraph();
            items.push_back({SItem::HEADING, FontChars(line.substr(2)), ""});
        }
        else if (line.rfind("@", 0) == 0)
        {
            flushParagraph();
            size_t blank = line.find(' ');
            // "@red Pops" has its blank at 4, so three characters give "red" and the rest starts
            // the paragraph. Without a blank the whole remainder is the kind, and the text may
            // follow on the next line.
            bubbleKind = line.substr(1, blank - 1);
            paragraph = blank == std::string::npos ? "" : line.substr(blank + 1);
        }
        else if (line.empty())
            flushParagraph();
        else
            paragraph += (paragraph.empty() ? "" : " ") + line;
    }
    // Closes the last paragraph of a text that doesn't end in an empty line.
    flushParagraph();

    // Without an image it takes the same steps in y and draws nothing, so the measured height
    // matches the drawing. Any change to y must therefore stay outside the tests for image.
    auto layout = [&](CArtImage* image) {
        int y = margin;
        int bubbleLines = 0;
        for (const SItem& item : items)
        {
            int indent = item.bubbleKind.empty() ? 0 : bubble + margin / 2;
            switch (item.kind)
            {
            case SItem::HEADING:
                // Half the heading's size above it and one and a half from there to the next item:
                // 40 pixels in all for a head of 20.
                y += headPx / 2;
                if (image)
                    headPen.Carve(*image, item.text, margin, y + headPen.CapHeight(),
                                  std::max(1, headPx / 12));
                y += headPx * 3 / 2;
                break;
            case SItem::BUBBLE:
                if (image)
                {
                    CArtImage b;
                    Args args = {{"part", "bubble"}, {"size", std::to_string(bubble)}, {"look", "field"}};
                    args["kind"] = item.bubbleKind;
                    if (item.bubbleKind == "bonus")
                        args["carry"] = "blue";
                    // The layout can't report a failure itself: it goes on without the bubble, and
                    // Help looks at the error text afterwards.
                    if (OtherPart(ArtFieldFrames, args, &b, error))
                        image->DrawImage(b, margin, y);
                }
                // Starts the count afresh for this paragraph; the case below then counts the
                // bubble's own line as the first.
                bubbleLines = 0;
                [[fallthrough]];
            case SItem::LINE:
                if (image)
                    bodyPen.Draw(*image, item.text, margin + indent, y + bodyPen.CapHeight(), CREAM);
                y += lineStep;
                ++bubbleLines;
                break;
            case SItem::GAP:
                // A line led by a bubble takes at least the bubble's height.
                if (!item.bubbleKind.empty())
                    y = std::max(y, y - bubbleLines * lineStep + bubble);
                y += lineStep / 2;
                break;
            }
        }
        return y + margin;
    };
    if (h == 0)
        h = layout(nullptr);
    CArtImage image(w, h, WOOD_DARK);
    image.Draw([](double, double) { return true; },
               [&](double x, double y) {
                   double grain =
                       0.05 * std::sin(x * 0.09 + std::sin(y * 0.05) * 2) + 0.03 * std::sin(y * 0.7);
                   return ArtShade(WOOD_DARK, -0.15 + grain);
               });
    layout(&image);
    // Any text in error counts as a failure here, which works because ArtScreenFrames empties it
    // before the part starts.
    if (!error->empty())
        return false;
    frames->push_back(image);
    return true;
}
} // namespace

// Frames are added behind whatever the vector already holds, so a caller who wants this part alone
// passes an empty one.
bool ArtScreenFrames(const Args& args, const std::string& dir, std::vector<CArtImage>* frames,
                     std::string* error)
{
    CArgs a(args, error);
    // Needed for Help, which judges its bubbles by whether this text is still empty; an old
    // message would make it fail.
    error->clear();
    std::string part = a.Text("part");
    if (part == "backdrop")
        return Backdrop(a, args, frames, error);
    if (part == "intro")
        return Intro(a, args, frames, error);
    if (part == "rope")
        return Rope(a, frames);
    if (part == "sign")
        return Sign(a, frames, error);
    if (part == "button")
        return Button(a, frames, error);
    if (part == "groove")
        return Groove(a, frames);
    if (part == "volume")
        return Volume(a, frames);
    if (part == "keyboard")
        return Keyboard(a, frames, error);
    if (part == "help")
        return Help(a, dir, frames, error);
    return a.Fail("part=backdrop|intro|rope|sign|button|groove|volume|keyboard|help is needed");
}

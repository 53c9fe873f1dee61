/*
 * Checks the drawing code for the game's pictures, fonts and screen parts, mostly by loading its
 * output with the classes the game draws with. Drawn images are packed into a colour strip and a
 * matching alpha strip, which CSprite or CBitmapFont then read back as 16-bit surfaces. Expected
 * pixels are therefore 565 values, in which small differences of colour are lost. The font tests
 * need the DejaVu fonts installed, and the recipe test runs the built mkart from FZ_BINARY_DIR.
 */
#include "core/graphics/CSprite.h"
#include "core/graphics/TextDrawing.h"
#include "tests/support/KitPictures.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/ArtScreens.h"
#include "tools/lib/ArtShapes.h"
#include "tools/lib/ArtStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

namespace
{
// Gives a copy made with malloc, as the loaders are handed a raw block. The tests do not free it
// after passing it on.
void* Block(const std::vector<BYTE>& bytes)
{
    void* p = std::malloc(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

HRESULT Load(CSprite& s, const std::vector<BYTE>& bytes)
{
    return s.LoadMemory(Block(bytes), bytes.size(), 0, 0);
}
} // namespace

// Only wholly clear pixels take the key: a soft edge keeps its own colour, so that drawn through the
// mask it blends towards the picture's colour and never towards magenta.
TEST(Art, StripsKeyTransparencyAndKeepMasks)
{
    // Each image becomes one frame of the strip, so pixel (1, 0) of b is found again at (1, 0) of
    // frame 1.
    CArtImage a(3, 1), b(3, 1);
    a.Set(0, 0, ArtColor{255, 0, 0, 255});
    a.Set(1, 0, ArtColor{0, 255, 0, 0});     // transparent
    b.Set(0, 0, ArtColor{255, 0, 255, 255}); // opaque magenta must stay visible
    b.Set(1, 0, ArtColor{0, 0, 255, 127});   // a soft edge
    b.Set(2, 0, ArtColor{0, 0, 255, 1});
    CSprite picture, mask;
    ASSERT_EQ(Load(picture, ArtStrip565({a, b})), S_OK);
    ASSERT_EQ(Load(mask, ArtStrip8GA({a, b})), S_OK);
    ASSERT_EQ(picture.GetFrameCount(), 2);
    ASSERT_EQ(mask.GetFrameCount(), 2);
    EXPECT_EQ(picture.GetFrameSurface(0)->GetColorKey(), COLOR_KEY);
    EXPECT_EQ(PixelAt(*picture.GetFrameSurface(0), 0, 0), 0xF800);
    EXPECT_EQ(PixelAt(*picture.GetFrameSurface(0), 1, 0), COLOR_KEY_565);
    // Opaque magenta would turn into the key itself when cut down to 565, and the pixel would
    // vanish; the strip has to store a neighbouring colour instead.
    EXPECT_NE(PixelAt(*picture.GetFrameSurface(1), 0, 0), COLOR_KEY_565);
    EXPECT_EQ(PixelAt(*mask.GetFrameSurface(0), 0, 0), 0xFFFF);
    EXPECT_EQ(PixelAt(*mask.GetFrameSurface(0), 1, 0), 0x0000);
    // 127 keeps 5, 6 and 5 bits: 127 >> 3 = 15 and 127 >> 2 = 31, which gives 0x7800 + 0x03E0 +
    // 0x000F = 0x7BEF.
    EXPECT_EQ(PixelAt(*mask.GetFrameSurface(1), 1, 0), 0x7BEF); // grey 127
    // The colour is stored at full strength even for an alpha of 1; how much of it shows is left
    // to the mask alone.
    EXPECT_EQ(PixelAt(*picture.GetFrameSurface(1), 1, 0), 0x001F);
    EXPECT_EQ(PixelAt(*picture.GetFrameSurface(1), 2, 0), 0x001F);

    // Through its mask on black, the soft edge is half its own blue, with no red from the key.
    CKitSurface target;
    ASSERT_EQ(target.CreateSurface(0, 3, 1), S_OK);
    ASSERT_EQ(target.AlphaBlt(0, 0, picture.GetFrameSurface(1), nullptr, mask.GetFrameSurface(1), nullptr),
              S_OK);
    WORD edge = PixelAt(target, 1, 0);
    EXPECT_EQ(edge >> 11, 0) << std::hex << edge;
    // Half of the full blue 31 is about 15; the limit of 10 leaves room for rounding in the blend.
    EXPECT_GT(edge & 0x1F, 10) << std::hex << edge;
    EXPECT_EQ(PixelAt(target, 0, 0) >> 11, 0x1F);
}

TEST(Art, ShapesHaveSoftEdgesAndLight)
{
    CArtImage bubble = ArtBubble(32, ArtColor{200, 40, 40, 255});
    EXPECT_EQ(bubble.At(16, 16).a, 255);
    EXPECT_EQ(bubble.At(0, 0).a, 0);
    EXPECT_EQ(bubble.At(31, 31).a, 0);
    int soft = 0;
    // Walks along the middle row, which crosses the rim on both sides, and counts the pixels that
    // are neither clear nor solid.
    for (int x = 0; x < 32; ++x)
        soft += bubble.At(x, 16).a > 0 && bubble.At(x, 16).a < 255;
    EXPECT_GE(soft, 1);
    EXPECT_GT(bubble.At(10, 10).r, bubble.At(22, 22).r); // lit from the upper left
    CArtImage brighter = ArtBubble(32, ArtColor{200, 40, 40, 255}, 0.5);
    // Compared in the shaded lower right and in green, which starts at 40 and has more room to
    // rise than the red at 200.
    EXPECT_GT(brighter.At(22, 22).g, bubble.At(22, 22).g);

    CArtImage panel = ArtPanel(40, 30, ArtColor{10, 20, 30, 100}, ArtColor{250, 200, 60, 255}, 6);
    EXPECT_EQ(panel.At(20, 15).a, 100); // the fill stays see-through
    EXPECT_EQ(panel.At(20, 15).b, 30);
    EXPECT_EQ(panel.At(20, 0).a, 255); // the border
    EXPECT_EQ(panel.At(20, 0).r, 250);
    EXPECT_EQ(panel.At(0, 0).a, 0); // a rounded corner

    CArtImage up = ArtButton(40, 20, ArtColor{60, 160, 80, 255}, false);
    CArtImage down = ArtButton(40, 20, ArtColor{60, 160, 80, 255}, true);
    // A raised button is lighter at the top, a pressed one at the bottom: the light is turned
    // over, not just dimmed.
    EXPECT_GT(up.At(20, 4).g, up.At(20, 16).g);
    EXPECT_LT(down.At(20, 4).g, down.At(20, 16).g);
}

// Follows a font all the way: rendered glyphs, the two strips, the game's font surfaces, the glyph
// map and at last drawn text.
TEST(Art, FontStripsBuildGameFonts)
{
    std::string path = FindDejaVuFont("DejaVuSans.ttf");
    ASSERT_FALSE(path.empty()) << "fonts-dejavu-core is needed";
    CFontRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Open(path, 16, &error)) << error;
    ArtFontStrip strip;
    ASSERT_TRUE(ArtRenderFont(renderer, U"AB1", ArtColor{255, 255, 0, 255}, &strip, &error)) << error;

    CBitmapFont font;
    ASSERT_EQ(CreateFontSurfaces(&font, 0, Block(strip.image), strip.image.size(), Block(strip.alpha),
                                 strip.alpha.size()),
              S_OK);
    ASSERT_EQ(font.BuildGlyphMap(u"AB1", COLOR_KEY, 0, 0), S_OK);
    EXPECT_EQ(font.m_nGlyphCount, 3);
    for (BYTE k : {'A', 'B', '1'})
    {
        RenderedGlyph g;
        ASSERT_TRUE(renderer.Render(k, false, &g));
        // The width of a glyph's cell has to be the advance and not the width of its ink, or drawn
        // text would be spaced differently from the rendered font.
        EXPECT_EQ(font.m_pGlyphs[k].right - font.m_pGlyphs[k].left, g.advance) << k;
        EXPECT_EQ(font.m_pGlyphs[k].bottom, strip.height);
    }
    // Only pixels the glyphs cover hold ink; the alpha is clear in row 0.
    for (LONG x = 0; x < font.GetWidth(); ++x)
    {
        EXPECT_EQ(PixelAt(*font.m_pAlpha, x, 0), 0) << x;
        for (LONG y = 1; y < font.GetHeight(); ++y)
            ASSERT_EQ(PixelAt(font, x, y) == COLOR_KEY_565, PixelAt(*font.m_pAlpha, x, y) == 0)
                << x << "," << y;
    }
    CKitSurface dst;
    ASSERT_EQ(dst.CreateSurface(0, 60, strip.height), S_OK);
    // The letters are drawn in another order than they have in the strip, so each one has to be
    // found through the glyph map.
    ASSERT_EQ(DrawTextWithFont(&dst, 2, 0, u"BA1", &font, 1, nullptr, 0, nullptr), S_OK);
    int lit = 0;
    for (LONG y = 0; y < dst.GetHeight(); ++y)
        for (LONG x = 0; x < 60; ++x)
            lit += PixelAt(dst, x, y) != 0;
    EXPECT_GT(lit, 30);

    // U+E000 lies in the private use area, for which the font has no glyph. The message has to
    // name the character by its code.
    EXPECT_FALSE(ArtRenderFont(renderer, U"A\uE000", ArtColor{255, 255, 0, 255}, &strip, &error));
    EXPECT_NE(error.find("U+"), std::string::npos);
}

// A character drawn apart (the name field's "_") keeps its advance and keeps its ink off both ends of it,
// so that a row of them shows each one as a mark of its own; the other characters are drawn as before.
TEST(Art, FontStripsDrawCharactersApart)
{
    std::string path = FindDejaVuFont("DejaVuSansMono-Bold.ttf");
    ASSERT_FALSE(path.empty()) << "fonts-dejavu-core is needed";
    const ArtColor ink{42, 22, 10, 255};
    for (int px : {14, 28})
    {
        SCOPED_TRACE(px);
        CFontRenderer renderer;
        std::string error;
        ASSERT_TRUE(renderer.Open(path, px, &error)) << error;
        ArtFontStrip strips[2];
        // The two strips differ only in the last argument, which lists the characters to draw
        // apart; the first strip is the measure for the second.
        ASSERT_TRUE(ArtRenderFont(renderer, U"A_", ink, &strips[0], &error)) << error;
        ASSERT_TRUE(ArtRenderFont(renderer, U"A_", ink, &strips[1], &error, U"_")) << error;
        CBitmapFont fonts[2];
        for (int i : {0, 1})
        {
            ASSERT_EQ(CreateFontSurfaces(&fonts[i], 0, Block(strips[i].image), strips[i].image.size(),
                                         Block(strips[i].alpha), strips[i].alpha.size()),
                      S_OK);
            ASSERT_EQ(fonts[i].BuildGlyphMap(u"A_", COLOR_KEY, 0, 0), S_OK);
        }
        const CKitSurface &joined = *fonts[0].m_pAlpha, &apart = *fonts[1].m_pAlpha;
        for (BYTE k : {'A', '_'})
        {
            // With equal cells in both fonts, one pair of coordinates can be used to compare the
            // two surfaces below.
            EXPECT_EQ(fonts[0].m_pGlyphs[k].left, fonts[1].m_pGlyphs[k].left) << k << ": the advances stay";
            EXPECT_EQ(fonts[0].m_pGlyphs[k].right, fonts[1].m_pGlyphs[k].right) << k;
        }
        const RECT a = fonts[1].m_pGlyphs['A'], bar = fonts[1].m_pGlyphs['_'];
        for (LONG y = 1; y < apart.GetHeight(); ++y)
            for (LONG x = a.left; x < a.right; ++x)
                ASSERT_EQ(PixelAt(joined, x, y), PixelAt(apart, x, y)) << "A at " << x << "," << y;
        int middle = 0;
        for (LONG y = 1; y < apart.GetHeight(); ++y)
        {
            // The first and last columns of the cell are blank, so two marks side by side have at
            // least two blank columns between them.
            EXPECT_EQ(0, PixelAt(apart, bar.left, y)) << "the mark's left end, row " << y;
            EXPECT_EQ(0, PixelAt(apart, bar.right - 1, y)) << "the mark's right end, row " << y;
            // Counts pixels that have ink and are unchanged. Without this check, a mark wiped out
            // entirely would pass the two tests of its ends.
            for (LONG x = bar.left + 1; x < bar.right - 1; ++x)
                middle += PixelAt(apart, x, y) != 0 && PixelAt(apart, x, y) == PixelAt(joined, x, y);
        }
        EXPECT_GE(middle, (bar.right - bar.left) / 2) << "the mark between the ends is drawn as before";
    }
}

// A mark above a capital (Ё, Ї, Ѓ) that would rise above the glyph rows of a small font comes down into
// the gap beneath it whole, a blank row above the letter, which stands as its bare capital does.
TEST(Art, FontStripsKeepMarksAboveCapitalsWhole)
{
    const struct
    {
        const char* file;
        int px;
    } fonts[] = {{"DejaVuSansMono-Bold.ttf", 14},
                 {"DejaVuSansMono-Bold.ttf", 28},
                 {"DejaVuSans-Bold.ttf", 11},
                 {"DejaVuSans-Bold.ttf", 20}};
    // The characters come in pairs, the bare capital and then the same shape with its mark; the
    // loop below steps by two and relies on that order.
    const std::u16string chars = u"\u0415\u0401\u0406\u0407\u0413\u0403"; // Е Ё І Ї Г Ѓ
    for (const auto& f : fonts)
    {
        SCOPED_TRACE(std::string(f.file) + " " + std::to_string(f.px));
        std::string path = FindDejaVuFont(f.file);
        ASSERT_FALSE(path.empty()) << "fonts-dejavu-core is needed";
        CFontRenderer renderer;
        std::string error;
        ASSERT_TRUE(renderer.Open(path, f.px, &error)) << error;
        ArtFontStrip strip;
        // Widening unit by unit is right only because these characters each take a single UTF-16
        // unit.
        ASSERT_TRUE(ArtRenderFont(renderer, std::u32string(chars.begin(), chars.end()),
                                  ArtColor{42, 22, 10, 255}, &strip, &error))
            << error;
        CBitmapFont font;
        ASSERT_EQ(CreateFontSurfaces(&font, 0, Block(strip.image), strip.image.size(), Block(strip.alpha),
                                     strip.alpha.size()),
                  S_OK);
        ASSERT_EQ(font.BuildGlyphMap(chars.c_str(), COLOR_KEY, 0, 0), S_OK);
        const CKitSurface& alpha = *font.m_pAlpha;
        // The rows of a glyph, its ink as the alpha holds it.
        auto rows = [&](WCHAR ch) {
            // These characters do not fit a byte, so the place in the glyph table comes from
            // GlyphKey and not from the character itself.
            const RECT& rc = font.m_pGlyphs[GlyphKey(ch)];
            std::vector<std::vector<WORD>> out;
            for (LONG y = rc.top; y < rc.bottom; ++y)
            {
                out.emplace_back();
                for (LONG x = rc.left; x < rc.right; ++x)
                    out.back().push_back(PixelAt(alpha, x, y));
            }
            return out;
        };
        auto inkRow = [](const std::vector<WORD>& row) {
            return std::any_of(row.begin(), row.end(), [](WORD p) { return p != 0; });
        };
        for (size_t i = 0; i < chars.size(); i += 2)
        {
            const WCHAR bare = chars[i], marked = chars[i + 1];
            SCOPED_TRACE((unsigned)marked);
            RenderedGlyph g;
            ASSERT_TRUE(renderer.Render(marked, false, &g));
            int rendered = 0, kept = 0;
            // Coverage below 4 is lost in the 16-bit alpha: 3 >> 2 is 0 even in the six bits of
            // green, while 4 >> 2 is 1. Such faint pixels must not be counted as cut off.
            for (BYTE c : g.coverage)
                rendered += c >= 4;
            const auto plain = rows(bare), withMark = rows(marked);
            for (const auto& row : withMark)
                for (WORD p : row)
                    kept += p != 0;
            // Amounts of ink are compared and not places, as the mark may have been moved down.
            EXPECT_EQ(rendered, kept) << "no ink of the mark is cut off";
            ASSERT_EQ(plain.size(), withMark.size());
            // Finds the first row with ink in the bare capital, the line between the mark's area
            // and the letter's.
            size_t top = 0;
            while (top < plain.size() && !inkRow(plain[top]))
                ++top;
            // There has to be a row above the letter for the blank one and at least one more for
            // the mark; this also keeps top - 1 in range.
            ASSERT_GT(top, 1u);
            EXPECT_FALSE(inkRow(withMark[top - 1])) << "a blank row between the mark and the letter";
            EXPECT_TRUE(std::equal(plain.begin() + (long)top, plain.end(), withMark.begin() + (long)top))
                << "the letter stands as the bare capital";
        }
    }
}

// Runs mkart on a recipe with one line of each kind, with a comment and an empty line between, and
// loads every file it should have written.
TEST(Art, MkartRecipeWritesLoadableContent)
{
    CTestDir dir;
    WriteTestFile(dir.Path("art.txt"), "# pictures\n"
                                       "bubble ball size=20 color=200,40,40 frames=3\n"
                                       "\n"
                                       "button ok size=30x12 color=60,160,80\n"
                                       "panel box size=24x16 color=0,0,0,128 border=255,255,255 radius=4\n"
                                       "font digits px=12 color=255,255,255 chars=0123456789\n");
    const char* bin = std::getenv("FZ_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    std::string tool = "'" + std::string(bin) + "/tools/mkart'";
    std::string err = "'" + dir.Path("err").string() + "'";
    int status = std::system(
        (tool + " --recipe '" + dir.Path("art.txt").string() + "' '" + dir.Path("").string() + "' 2>" + err)
            .c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A button gives two frames without being asked, and a panel or a font gives one. A width of 0
    // means that the width is not checked, as for the digits, where it depends on the font.
    const struct
    {
        const char* name;
        int frames, width;
    } outputs[] = {{"ball", 3, 20}, {"ok", 2, 30}, {"box", 1, 24}, {"digits", 1, 0}};
    // Each name gives two files, the picture and, with "_a" added, its alpha; both must have the
    // same frames.
    for (const auto& o : outputs)
        for (const char* suffix : {".ebm", "_a.ebm"})
        {
            CSprite s;
            ASSERT_EQ(Load(s, ReadTestFile(dir.Path(std::string(o.name) + suffix))), S_OK)
                << o.name << suffix;
            EXPECT_EQ(s.GetFrameCount(), o.frames) << o.name;
            if (o.width)
            {
                EXPECT_EQ(s.GetSize(0).cx, o.width) << o.name;
            }
        }

    // The first line is good, so the number in the message has to come from the second, where 300
    // is too large for a colour channel.
    WriteTestFile(dir.Path("bad.txt"),
                  "bubble ok size=20 color=1,2,3\nbubble broken size=20 color=300,0,0\n");
    status = std::system(
        (tool + " --recipe '" + dir.Path("bad.txt").string() + "' '" + dir.Path("").string() + "' 2>" + err)
            .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    std::vector<BYTE> message = ReadTestFile(dir.Path("err"));
    std::string text(message.begin(), message.end());
    EXPECT_NE(text.find("bad.txt:2"), std::string::npos) << text;
    EXPECT_NE(text.find("0 to 255"), std::string::npos) << text;
}

// A page marker is a small dot on the sign, not a board: clear around it, cream in the middle, and a
// press shows nothing (every pressed frame is the released picture).
TEST(Art, PageMarkerIsASmallDotThatAPressLeavesAlone)
{
    // Only the look and the size of the dot vary; the other settings stay the same, so that frames
    // of different looks can be compared pixel by pixel.
    auto frames = [](const char* look, const char* pip, std::vector<CArtImage>* out, std::string* error) {
        return ArtScreenFrames(
            {{"part", "button"}, {"size", "20x20"}, {"look", look}, {"pip", pip}, {"px", "20"}}, "", out,
            error);
    };
    std::string error;
    std::vector<CArtImage> released, pressed, enter;
    ASSERT_TRUE(frames("released", "12", &released, &error)) << error;
    ASSERT_TRUE(frames("pressed", "12", &pressed, &error)) << error;
    ASSERT_TRUE(frames("enter", "12", &enter, &error)) << error;
    // The number of frames follows from the look: one released, two pressed, four for the
    // entrance. The loops below read released[0] and both pressed frames.
    ASSERT_EQ(1u, released.size());
    ASSERT_EQ(2u, pressed.size());
    EXPECT_EQ(4u, enter.size());
    const CArtImage& dot = released[0];
    ASSERT_EQ(20, dot.Width());
    ASSERT_EQ(20, dot.Height());
    int covered = 0, differ = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            ArtColor c = dot.At(x, y);
            covered += c.a > 0;
            for (const CArtImage& frame : pressed)
            {
                ArtColor p = frame.At(x, y);
                differ += p.r != c.r || p.g != c.g || p.b != c.b || p.a != c.a;
            }
        }
    EXPECT_EQ(0, differ);
    // The dot and its shadow: about two discs of 12 px, far from the whole picture.
    EXPECT_GT(covered, 100);
    // A disc 12 pixels wide covers about 3.14 * 6 * 6 = 113 pixels. The shadow overlaps the dot
    // and adds less than a second disc; 200 is half of the 20 by 20 picture.
    EXPECT_LT(covered, 200);
    for (int corner : {0, 19})
        EXPECT_EQ(0, dot.At(corner, corner).a) << corner;
    // With an even width no pixel lies exactly in the centre; 9 is one of the two beside it.
    ArtColor middle = dot.At(9, 9);
    EXPECT_EQ(255, middle.a);
    EXPECT_GT(middle.r, 240);
    EXPECT_GT(middle.r, middle.b); // cream, not white or grey
    // The entrance grows: its first frame covers less than the released picture.
    int first = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            first += enter[0].At(x, y).a > 0;
    EXPECT_LT(first, covered);
    // A dot larger than its picture is refused with a message.
    std::vector<CArtImage> none;
    // 21 is one more than the picture's 20, the smallest whole size that cannot fit.
    EXPECT_FALSE(frames("released", "21", &none, &error));
    EXPECT_NE(error.find("pip"), std::string::npos) << error;
}

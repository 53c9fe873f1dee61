#include "core/graphics/PixelDrawing.h"
#include "tests/support/KitPictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <random>

namespace
{
constexpr COLORREF WHITE = 0x00FFFFFF;

// A black surface of the size.
void Blank(CKitSurface& s, LONG w, LONG h)
{
    ASSERT_EQ(s.CreateSurface(0, w, h), S_OK);
}

// The set pixels (not black) of a surface, as offsets from a centre.
std::vector<POINT> SetPixels(const CKitSurface& s, LONG cx, LONG cy)
{
    std::vector<POINT> out;
    for (LONG y = 0; y < s.GetHeight(); ++y)
        for (LONG x = 0; x < s.GetWidth(); ++x)
            if (PixelAt(s, x, y) != 0)
                out.push_back({x - cx, y - cy});
    return out;
}

bool IsSet(const CKitSurface& s, LONG x, LONG y)
{
    return x >= 0 && y >= 0 && x < s.GetWidth() && y < s.GetHeight() && PixelAt(s, x, y) != 0;
}

// Inverts the frame of a rectangle.
std::function<HRESULT(CKitSurface*)> Frame(LONG l, LONG t, LONG r, LONG b)
{
    return [=](CKitSurface* s) {
        RECT rc{l, t, r, b};
        return InvertRectFrame(s, &rc);
    };
}

// (dx / rx)^2 + (dy / ry)^2: 1 on the ellipse.
double Norm(const POINT& p, double rx, double ry)
{
    return (p.x * p.x) / (rx * rx) + (p.y * p.y) / (ry * ry);
}
} // namespace

TEST(PixelDrawing, InvertedRunsAndFramesAreClippedAndEachPixelInvertedOnce)
{
    const Picture blank = {"......", "......", "......", "......"};
    const struct
    {
        const char* what;
        std::function<HRESULT(CKitSurface*)> draw;
        Picture want;
    } cases[] = {
        {"run from the left of the surface",
         [](CKitSurface* s) { return InvertHLine(s, -2, 1, 5); },
         {"......", "WWW...", "......", "......"}},
        {"run past the right",
         [](CKitSurface* s) { return InvertHLine(s, 4, 2, 100); },
         {"......", "......", "....WW", "......"}},
        {"run above and below",
         [](CKitSurface* s) { return InvertHLine(s, 0, -1, 6) | InvertHLine(s, 0, 4, 6); }, blank},
        {"empty and negative runs",
         [](CKitSurface* s) { return InvertHLine(s, 1, 1, 0) | InvertVLine(s, 1, 1, -5); }, blank},
        {"column from above",
         [](CKitSurface* s) { return InvertVLine(s, 5, -3, 5); },
         {".....W", ".....W", "......", "......"}},
        {"frame", Frame(1, 0, 5, 4), {".WWWW.", ".W..W.", ".W..W.", ".WWWW."}},
        {"frame partly outside", Frame(-1, -1, 3, 2), {"..W...", "WWW...", "......", "......"}},
        {"frame one pixel wide", Frame(2, 0, 3, 4), {"..W...", "..W...", "..W...", "..W..."}},
        {"frame one pixel high", Frame(0, 3, 6, 4), {"......", "......", "......", "WWWWWW"}},
        {"frame of one pixel", Frame(4, 1, 5, 2), {"......", "....W.", "......", "......"}},
        {"whole surface",
         [](CKitSurface* s) { return InvertRectFrame(s, nullptr); },
         {"WWWWWW", "W....W", "W....W", "WWWWWW"}},
        {"empty frame", Frame(3, 3, 3, 9), blank},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CKitSurface s;
        Paint(s, blank);
        EXPECT_EQ(c.draw(&s), S_OK);
        EXPECT_EQ(PictureOf(s), c.want);
        // Inverting again gives the surface back.
        c.draw(&s);
        EXPECT_EQ(PictureOf(s), blank);
    }
    // Every colour is inverted bit by bit.
    CKitSurface colours;
    Paint(colours, {"RGB.WK"});
    ASSERT_EQ(InvertHLine(&colours, 0, 0, 6), S_OK);
    EXPECT_EQ(PictureOf(colours), Picture{"CKYW.G"});

    CKitSurface empty;
    EXPECT_EQ(InvertHLine(&empty, 0, 0, 1), ERR_FAILED);
    EXPECT_EQ(InvertRectFrame(nullptr, nullptr), E_INVALIDARG);
}

TEST(PixelDrawing, CirclesAndEllipsesFollowTheirCurve)
{
    const LONG C = 20; // the centre of a 41 x 41 surface
    for (DWORD flags : {0u, DRAW_FILLED})
    {
        for (LONG rx = 0; rx <= 18; rx += 3)
        {
            for (LONG ry : {rx, rx / 3, rx + 2})
            {
                SCOPED_TRACE(testing::Message() << "flags " << flags << " radii " << rx << " " << ry);
                CKitSurface s;
                Blank(s, 41, 41);
                if (rx == ry)
                    ASSERT_EQ(DrawCircle(&s, C, C, rx, WHITE, flags), S_OK);
                else
                    ASSERT_EQ(DrawEllipseAt(&s, POINT{C, C}, rx, ry, WHITE, flags), S_OK);
                // The four ends of the axes, and a mirror image in both axes.
                for (POINT end : {POINT{-rx, 0}, POINT{rx, 0}, POINT{0, -ry}, POINT{0, ry}})
                    EXPECT_TRUE(IsSet(s, C + end.x, C + end.y)) << end.x << "," << end.y;
                std::vector<POINT> set = SetPixels(s, C, C);
                for (const POINT& p : set)
                {
                    EXPECT_TRUE(IsSet(s, C - p.x, C + p.y) && IsSet(s, C + p.x, C - p.y))
                        << p.x << "," << p.y;
                    EXPECT_LE(std::abs(p.x), rx);
                    EXPECT_LE(std::abs(p.y), ry);
                }
                if (rx == 0 || ry == 0)
                {
                    // A flat shape is the segment between its ends.
                    EXPECT_EQ(set.size(), (size_t)(2 * std::max(rx, ry) + 1));
                    continue;
                }
                // Every row and column of the shape has a pixel: the outline has no gaps.
                for (LONG d = -ry; d <= ry; ++d)
                {
                    bool row = false;
                    for (LONG x = 0; x < 41; ++x)
                        row = row || IsSet(s, x, C + d);
                    EXPECT_TRUE(row) << "row " << d;
                }
                if (flags & DRAW_FILLED)
                {
                    // Everything inside is filled.
                    for (LONG y = -ry; y <= ry; ++y)
                        for (LONG x = -rx; x <= rx; ++x)
                            EXPECT_TRUE(Norm(POINT{x, y}, rx, ry) > 1.0 || IsSet(s, C + x, C + y))
                                << x << "," << y;
                }
                else
                {
                    // The outline stays near the curve and leaves the inside empty.
                    for (const POINT& p : set)
                    {
                        double n = std::sqrt(Norm(p, rx, ry));
                        EXPECT_NEAR(n, 1.0, 1.0 / std::min(rx, ry) + 0.01) << p.x << "," << p.y;
                    }
                    EXPECT_TRUE(std::min(rx, ry) < 2 || !IsSet(s, C, C));
                }
            }
        }
    }
    CKitSurface s;
    Blank(s, 5, 5);
    EXPECT_EQ(DrawCircleAt(&s, POINT{2, 2}, -1, WHITE, DRAW_FILLED), E_INVALIDARG);
    EXPECT_EQ(DrawEllipse(&s, 2, 2, 3, -1, WHITE, 0), E_INVALIDARG);
    EXPECT_TRUE(SetPixels(s, 0, 0).empty());
    EXPECT_EQ(DrawCircle(&s, 2, 2, 0, 0x000000FF, 0), S_OK) << "radius 0: the centre";
    EXPECT_EQ(PictureOf(s), (Picture{".....", ".....", "..R..", ".....", "....."}));
}

// A shape cut by the surface's edges is the part of the whole shape that lies on the surface.
TEST(PixelDrawing, ClippedShapesAreTheVisiblePartOfTheWholeShape)
{
    const LONG W = 16, H = 12, M = 70; // the large surface has a margin of M around the small one
    std::mt19937 random(1234);
    std::uniform_int_distribution<LONG> pos(-55, 70), radius(0, 60);
    for (int i = 0; i < 400; ++i)
    {
        LONG cx = pos(random), cy = pos(random), rx = radius(random), ry = i % 2 ? rx : radius(random) / 2;
        DWORD flags = i % 3 ? 0 : DRAW_FILLED;
        SCOPED_TRACE(testing::Message() << cx << " " << cy << " " << rx << " " << ry << " " << flags);
        CKitSurface small, large;
        Blank(small, W, H);
        Blank(large, W + 2 * M, H + 2 * M);
        ASSERT_EQ(DrawEllipse(&small, cx, cy, rx, ry, WHITE, flags), S_OK);
        ASSERT_EQ(DrawEllipse(&large, cx + M, cy + M, rx, ry, WHITE, flags), S_OK);
        for (LONG y = 0; y < H; ++y)
            for (LONG x = 0; x < W; ++x)
                ASSERT_EQ(PixelAt(small, x, y), PixelAt(large, x + M, y + M)) << x << "," << y;
    }
}

// Any radius and any position, however large or negative, leaves the memory around the surface alone
// (the sanitizer build checks every write) and finishes at once, since only the surface's rows and
// columns are visited.
TEST(PixelDrawing, ExtremeRadiiAndPositionsStayOnTheSurface)
{
    const LONG values[] = {INT_MIN, INT_MIN + 1, -1000000000, -65536, -40,        -1,          0,
                           1,       5,           13,          65536,  1000000000, INT_MAX - 1, INT_MAX};
    std::mt19937 random(99);
    std::uniform_int_distribution<LONG> any(INT_MIN, INT_MAX);
    std::vector<LONG> all(std::begin(values), std::end(values));
    for (int i = 0; i < 6; ++i)
        all.push_back(any(random));
    CKitSurface s;
    int drawn = 0;
    for (LONG cx : all)
        for (LONG cy : all)
            for (LONG r : all)
                for (DWORD flags : {0u, DRAW_FILLED})
                {
                    Blank(s, 13, 7);
                    HRESULT hr = DrawCircle(&s, cx, cy, r, WHITE, flags);
                    ASSERT_EQ(hr, r < 0 ? E_INVALIDARG : S_OK);
                    ASSERT_TRUE(r >= 0 || SetPixels(s, 0, 0).empty());
                    ASSERT_EQ(DrawEllipse(&s, cy, cx, r, (LONG)(r / 3), WHITE, flags), hr);
                    drawn += (int)SetPixels(s, 0, 0).size();
                    InvertHLine(&s, cx, cy % 7, r);
                    InvertVLine(&s, cy % 13, cx, r);
                    RECT rc{cx, cy, r, (LONG)(r / 2)};
                    InvertRectFrame(&s, &rc);
                }
    EXPECT_GT(drawn, 0);

    // A huge circle around a point of the surface: its outline lies far away, its inside covers all.
    Blank(s, 13, 7);
    ASSERT_EQ(DrawCircle(&s, 6, 3, INT_MAX, WHITE, 0), S_OK);
    EXPECT_TRUE(SetPixels(s, 0, 0).empty());
    ASSERT_EQ(DrawCircle(&s, 6, 3, INT_MAX, WHITE, DRAW_FILLED), S_OK);
    EXPECT_EQ(SetPixels(s, 0, 0).size(), (size_t)(13 * 7));
    // The edge of a huge circle crosses the surface as a straight line.
    Blank(s, 13, 7);
    ASSERT_EQ(DrawCircle(&s, 6, 3 + 1000000000, 1000000000, WHITE, 0), S_OK);
    for (LONG x = 0; x < 13; ++x)
        EXPECT_TRUE(IsSet(s, x, 3)) << x;
}

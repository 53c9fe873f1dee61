#include "platform/kit/CKitSdlScreen.h"

#include <gtest/gtest.h>

namespace
{
struct SRectCase
{
    const char* name;
    RECT area;
    LONG width, height;
    RECT expected;
};

void ExpectRect(const RECT& got, const RECT& expected, const char* name)
{
    EXPECT_EQ(got.left, expected.left) << name;
    EXPECT_EQ(got.top, expected.top) << name;
    EXPECT_EQ(got.right, expected.right) << name;
    EXPECT_EQ(got.bottom, expected.bottom) << name;
}
} // namespace

TEST(KitSdlScreen, WindowOpensWholeAndCentredAtTheLargestIntegerScaleThatFits)
{
    const SRectCase cases[] = {
        // 1366 x 768 less a 24 px panel and a 30 px title: VGA at 1, QVGA at 2.
        {"vga small screen", {0, 30, 1366, 744}, 480, 640, {443, 67, 923, 707}},
        {"qvga small screen", {0, 30, 1366, 744}, 240, 320, {443, 67, 923, 707}},
        // 1920 x 1080: QVGA at 3 (960 px tall) only when the panel and frame leave room for it.
        {"qvga large screen", {0, 0, 1920, 1080}, 240, 320, {600, 60, 1320, 1020}},
        {"qvga large screen with frame", {0, 30, 1920, 1050}, 240, 320, {600, 60, 1320, 1020}},
        {"qvga large screen, tall panel", {0, 80, 1920, 1020}, 240, 320, {720, 230, 1200, 870}},
        {"vga large screen", {0, 0, 1920, 1080}, 480, 640, {720, 220, 1200, 860}},
        // An area that does not start at the origin (a panel on the left).
        {"offset area", {100, 50, 1100, 750}, 240, 320, {360, 80, 840, 720}},
        // Smaller than the picture: scale 1 with the top left corner inside the area.
        {"tiny screen", {10, 20, 400, 500}, 480, 640, {10, 20, 490, 660}},
    };
    for (const auto& c : cases)
        ExpectRect(CKitSdlScreen::FitWindow(c.area, c.width, c.height), c.expected, c.name);
}

TEST(KitSdlScreen, PictureKeepsItsAspectWithBarsInAResizedWindow)
{
    struct
    {
        const char* name;
        LONG outW, outH, width, height;
        RECT expected;
    } cases[] = {
        {"exact", 480, 640, 480, 640, {0, 0, 480, 640}},
        {"wide window: bars at the sides", 1366, 740, 480, 640, {405, 0, 960, 740}},
        {"tall window: bars above and below", 480, 1000, 240, 320, {0, 180, 480, 820}},
        {"maximised qvga", 1920, 1050, 240, 320, {566, 0, 1353, 1050}},
        {"shrunk below one", 200, 200, 240, 320, {25, 0, 175, 200}},
    };
    for (const auto& c : cases)
        ExpectRect(CKitSdlScreen::Letterbox(c.outW, c.outH, c.width, c.height), c.expected, c.name);
}

TEST(KitSdlScreen, WindowPointsMapToThePictureItShows)
{
    struct
    {
        const char* name;
        RECT dest;
        POINT window;
        POINT expected;
    } cases[] = {
        {"scale 1", {0, 0, 480, 640}, {100, 200}, {100, 200}},
        {"last pixel at scale 1", {0, 0, 480, 640}, {479, 639}, {479, 639}},
        {"integer scale 2", {0, 0, 960, 1280}, {3, 5}, {1, 2}},
        {"bars on the left", {405, 0, 960, 740}, {405, 0}, {0, 0}},
        {"last pixel", {405, 0, 960, 740}, {959, 739}, {479, 639}},
        {"middle", {405, 0, 960, 740}, {682, 370}, {239, 320}},
        {"in the bar: outside the picture", {405, 0, 960, 740}, {404, 10}, {-1, 8}},
        {"beyond the picture", {405, 0, 960, 740}, {960, 740}, {480, 640}},
    };
    for (const auto& c : cases)
    {
        POINT got = CKitSdlScreen::OutputToPicture(c.window, c.dest, 480, 640);
        EXPECT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_EQ(got.y, c.expected.y) << c.name;
    }
}

// A picture of one-pixel lines and a look at a scaled copy of it for the lines it lost: nearest scaling
// between whole multiples drops rows and columns, and lines with them.
#pragma once

#include "platform/kit/KitTypes.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

constexpr LONG kThinLineGap = 9; // between the lines: each row and column falls on one now and then

// Black, with white 5:6:5 lines one pixel thick: across the top half, down the bottom half.
inline std::vector<WORD> ThinLinesPicture(LONG width, LONG height)
{
    std::vector<WORD> picture((size_t)width * height, 0);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            if (y < height / 2 ? y % kThinLineGap == kThinLineGap / 2 : x % kThinLineGap == kThinLineGap / 2)
                picture[(size_t)y * width + x] = 0xFFFF;
    return picture;
}

// The lines of a picture of width x height that its copy shown at dest lost (" row 13 column 40 ..."),
// "" when none. A line is there when an output pixel within one of where it goes is at least a quarter
// as bright as white; shown(x, y) is an output pixel's brightness from 0 to 255.
inline std::string LostThinLines(const std::function<int(LONG x, LONG y)>& shown, const RECT& dest,
                                 LONG width, LONG height)
{
    const LONG destW = dest.right - dest.left, destH = dest.bottom - dest.top;
    auto brightest = [&](LONG x, LONG y) {
        LONG x0 = std::max(dest.left, dest.left + x * destW / width - 1);
        LONG x1 = std::min(dest.right, dest.left + (x + 1) * destW / width + 1);
        LONG y0 = std::max(dest.top, dest.top + y * destH / height - 1);
        LONG y1 = std::min(dest.bottom, dest.top + (y + 1) * destH / height + 1);
        int most = 0;
        for (LONG oy = y0; oy < y1; ++oy)
            for (LONG ox = x0; ox < x1; ++ox)
                most = std::max(most, shown(ox, oy));
        return most;
    };
    // Rows are read between two columns of lines (the look at the last row reaches the bottom half).
    std::string lost;
    for (LONG y = kThinLineGap / 2; y < height / 2; y += kThinLineGap)
        if (brightest(kThinLineGap * (width / kThinLineGap / 2), y) < 64)
            lost += " row " + std::to_string(y);
    for (LONG x = kThinLineGap / 2; x < width; x += kThinLineGap)
        if (brightest(x, height * 3 / 4) < 64)
            lost += " column " + std::to_string(x);
    return lost;
}

// Motion of the game's moving objects: positions and velocities are doubles, rectangles integers.
#pragma once

#include "game/TruncToInt.h"
#include "platform/Types.h"

// A coordinate follows its position by adding 0.5 and truncating toward zero (2.5 gives 3, -0.7 gives 0).
inline int32_t RoundToPixel(double v)
{
    return TruncToInt(v + 0.5);
}

// One step of an object of size w x h at (x, y) inside the box: it moves by (dx, dy) and bounces off
// the left, right and top sides, and off the bottom too when asked. The tests are strict: an object
// exactly at a side does not bounce.
inline void StepInBox(double* x, double* y, double* dx, double* dy, double w, double h, const RECT& box,
                      bool bounceAtBottom)
{
    *x += *dx;
    *y += *dy;
    if (*x < (double)box.left)
    {
        *dx = -*dx;
        *x = (double)box.left;
    }
    else if (*x + w > (double)box.right)
    {
        *dx = -*dx;
        *x = (double)box.right - w;
    }
    if (*y < (double)box.top)
    {
        *dy = -*dy;
        *y = (double)box.top;
    }
    else if (*y + h > (double)box.bottom && bounceAtBottom)
    {
        *dy = -*dy;
        *y = (double)box.bottom - h;
    }
}

// Helpers on RECT values (left, top, right, bottom).
#pragma once

#include "platform/Types.h"

// Stores (|right - left|, |bottom - top|) in size and returns it.
SIZE* RectSize(const RECT* rect, SIZE* size);
// 1 when the rectangles overlap; edges count as inside, so rectangles that only touch intersect.
BOOL RectsIntersect(const RECT* a, const RECT* b);
// 1 when b is null or any coordinate differs, else 0.
BOOL RectsDiffer(const RECT* a, const RECT* b);

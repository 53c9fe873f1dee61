/*
 * Measures, overlaps and compares RECT values; null arguments are answered without being read,
 * with the size left untouched, an overlap denied or a difference reported.
 */
#include "core/base/Rects.h"

#include <algorithm>

namespace
{
LONG Distance(LONG a, LONG b)
{
    // 64-bit arithmetic keeps the subtraction from overflowing: from -2000000000 to 2000000000 is
    // 4000000000, too much for 32 signed bits.
    int64_t d = (int64_t)b - (int64_t)a;
    return (LONG)(uint32_t)(d < 0 ? -d : d);
}
} // namespace

SIZE* RectSize(const RECT* rect, SIZE* size)
{
    if (rect == nullptr || size == nullptr)
        return size;
    size->cx = Distance(rect->left, rect->right);
    size->cy = Distance(rect->top, rect->bottom);
    return size;
}

BOOL RectsIntersect(const RECT* a, const RECT* b)
{
    if (a == nullptr || b == nullptr)
        return FALSE;
    return std::max(a->left, b->left) <= std::min(a->right, b->right) &&
           std::max(a->top, b->top) <= std::min(a->bottom, b->bottom);
}

BOOL RectsDiffer(const RECT* a, const RECT* b)
{
    if (b == nullptr || a == nullptr)
        return TRUE;
    return a->left != b->left || a->top != b->top || a->right != b->right || a->bottom != b->bottom;
}

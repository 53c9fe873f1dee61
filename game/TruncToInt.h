// Truncation of a double toward zero into an int, defined for every value: NaN gives 0 and values
// beyond the int range stop at its ends (a plain conversion of those is undefined).
#pragma once

#include <cmath>
#include <cstdint>

inline int32_t TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)v;
}

// The range and position of one scrolling axis, as the scroll panel keeps it and as scroll bars and
// sliders take it with MSG_SET_SCROLLINFO (the value is the record's address).
#pragma once

#include <cstdint>

struct ScrollRecord
{
    int32_t nMin;
    int32_t nMax;
    int32_t nPage;
    int32_t nPos;
};

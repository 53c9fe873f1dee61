// Writes eBM images: a 48-byte header and the pixels, rows top to bottom.
#pragma once

#include "platform/Types.h"

#include <vector>

// A "565" image; pixels holds width x height values. A frame count of 0 is read as one frame.
std::vector<BYTE> EbmWrite565(DWORD width, DWORD height, const std::vector<WORD>& pixels, DWORD frames = 1,
                              DWORD frameWidth = 0, COLORREF key = 0x00FF00FF);
// An "8GA" image of grey levels.
std::vector<BYTE> EbmWrite8GA(DWORD width, DWORD height, const std::vector<BYTE>& grey, DWORD frames = 1,
                              DWORD frameWidth = 0, COLORREF key = 0x00FF00FF);

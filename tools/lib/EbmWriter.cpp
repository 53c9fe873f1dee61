#include "tools/lib/EbmWriter.h"

#include <cstring>

namespace
{
void Put32(std::vector<BYTE>& out, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out[at + (size_t)i] = (BYTE)(v >> (8 * i));
}

std::vector<BYTE> Header(const char* format, DWORD width, DWORD height, DWORD pixelBytes, DWORD frames,
                         DWORD frameWidth, COLORREF key)
{
    std::vector<BYTE> out(48, 0);
    std::memcpy(out.data(), "eBM", 4);
    std::memcpy(out.data() + 4, format, 4);
    Put32(out, 8, width);
    Put32(out, 12, height);
    Put32(out, 16, pixelBytes);
    Put32(out, 20, frames);
    Put32(out, 24, frameWidth ? frameWidth : width);
    Put32(out, 28, key);
    return out;
}
} // namespace

std::vector<BYTE> EbmWrite565(DWORD width, DWORD height, const std::vector<WORD>& pixels, DWORD frames,
                              DWORD frameWidth, COLORREF key)
{
    std::vector<BYTE> out = Header("565", width, height, width * height * 2, frames, frameWidth, key);
    out.reserve(48 + pixels.size() * 2);
    for (WORD p : pixels)
    {
        out.push_back((BYTE)p);
        out.push_back((BYTE)(p >> 8));
    }
    return out;
}

std::vector<BYTE> EbmWrite8GA(DWORD width, DWORD height, const std::vector<BYTE>& grey, DWORD frames,
                              DWORD frameWidth, COLORREF key)
{
    std::vector<BYTE> out = Header("8GA", width, height, width * height, frames, frameWidth, key);
    out.insert(out.end(), grey.begin(), grey.end());
    return out;
}

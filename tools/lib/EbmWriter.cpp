#include "tools/lib/EbmWriter.h"
#include "platform/ByteOrder.h"

#include <cstring>

namespace
{
std::vector<BYTE> Header(const char* format, DWORD width, DWORD height, DWORD pixelBytes, DWORD frames,
                         DWORD frameWidth, COLORREF key)
{
    std::vector<BYTE> out(48, 0);
    std::memcpy(out.data(), "eBM", 4);
    std::memcpy(out.data() + 4, format, 4);
    WriteLe32(out.data() + 8, width);
    WriteLe32(out.data() + 12, height);
    WriteLe32(out.data() + 16, pixelBytes);
    WriteLe32(out.data() + 20, frames);
    WriteLe32(out.data() + 24, frameWidth ? frameWidth : width);
    WriteLe32(out.data() + 28, key);
    return out;
}
} // namespace

std::vector<BYTE> EbmWrite565(DWORD width, DWORD height, const std::vector<WORD>& pixels, DWORD frames,
                              DWORD frameWidth, COLORREF key)
{
    std::vector<BYTE> out = Header("565", width, height, width * height * 2, frames, frameWidth, key);
    out.reserve(48 + pixels.size() * 2);
    for (WORD p : pixels)
        AppendLe16(out, p);
    return out;
}

std::vector<BYTE> EbmWrite8GA(DWORD width, DWORD height, const std::vector<BYTE>& grey, DWORD frames,
                              DWORD frameWidth, COLORREF key)
{
    std::vector<BYTE> out = Header("8GA", width, height, width * height, frames, frameWidth, key);
    out.insert(out.end(), grey.begin(), grey.end());
    return out;
}

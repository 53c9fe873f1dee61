/*
 * Loads pictures into 16-bit surfaces, from memory or from a file. Both ways take an eBM image
 * through the same steps: ReadEbmHeader tells the format, CheckEbmPixels tests the sizes the
 * header claims, and LoadEbmPixels makes the surface and fills it. The check has to come first,
 * because LoadEbmPixels works out its offsets and lengths from the header without testing them.
 * Other data goes to the kit's decoders. A new surface is made on g_pGraphicsRoot as it stands at
 * that moment, so SetGraphicsRoot belongs before it.
 */
#include "core/graphics/CGameSurface.h"
#include "platform/ByteOrder.h"

#include "platform/system/SysFile.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

CKitRoot* g_pGraphicsRoot = nullptr;

HRESULT SetGraphicsRoot(CKitRoot* root)
{
    if (!root)
        return ERR_FAILED;
    g_pGraphicsRoot = root;
    return S_OK;
}

namespace
{
struct FreeBlock
{
    void operator()(void* p) const { std::free(p); }
};

// An 8GA grey level as a 5:6:5 grey.
WORD WidenGrey(BYTE g)
{
    // Keeps the top 5, 6 and 5 bits of the level: grey 0x80 gives 16, 32 and 16, packed as 0x8410.
    return (WORD)((g >> 3) << 11 | (g >> 2) << 5 | (g >> 3));
}

void WidenRow(const BYTE* grey, WORD* out, DWORD width)
{
    for (DWORD x = 0; x < width; ++x)
        out[x] = WidenGrey(grey[x]);
}

// count is in bytes, two for each pixel. The stored words are little-endian, so a big-endian
// machine swaps them after the copy.
void Copy565(const BYTE* bytes, WORD* out, size_t count)
{
    std::memcpy(out, bytes, count);
    if constexpr (std::endian::native == std::endian::big)
        for (size_t i = 0; i < count / 2; ++i)
            out[i] = (WORD)(out[i] >> 8 | out[i] << 8);
}

// Width x height must stay within 32 bits.
bool AreaFits(const EbmHeader& header)
{
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass.
    return (uint64_t)header.nWidth * header.nHeight <= 0x7FFFFFFFu;
}
} // namespace

CGameSurface::CGameSurface() : CKitSurface(g_pGraphicsRoot)
{
    SetColorKey(COLOR_KEY);
}

CGameSurface::~CGameSurface() = default;

EbmFormat CGameSurface::ReadEbmHeader(const void* data, size_t size, EbmHeader* header)
{
    const BYTE* p = (const BYTE*)data;
    if (!p || size < 8 || std::memcmp(p, "eBM", 4) != 0)
        return EBM_NONE;
    EbmFormat format = std::memcmp(p + 4, "565", 4) == 0   ? EBM_565
                       : std::memcmp(p + 4, "8GA", 4) == 0 ? EBM_8GA
                                                           : EBM_NONE;
    // A block of 8 to 47 bytes still gets its format but leaves the header unfilled, so the size
    // must be checked before the header is used.
    if (format != EBM_NONE && size >= sizeof(EbmHeader) && header)
    {
        std::memcpy(header->szMagic, p, 4);
        std::memcpy(header->szFormat, p + 4, 4);
        header->nWidth = ReadLe32(p + 8);
        header->nHeight = ReadLe32(p + 12);
        header->nPixelBytes = ReadLe32(p + 16);
        header->nFrames = ReadLe32(p + 20);
        header->nFrameWidth = ReadLe32(p + 24);
        header->crKey = ReadLe32(p + 28);
        std::memcpy(header->reserved, p + 32, 16);
    }
    return format;
}

HRESULT CGameSurface::CheckEbmPixels(EbmFormat format, const EbmHeader& header, uint64_t available)
{
    if (!AreaFits(header))
        return ERR_BAD_DATA;
    uint64_t area = (uint64_t)header.nWidth * header.nHeight;
    // A 565 image may hold fewer bytes than its area needs but not more: 10 x 4 pixels allow up to
    // 80. The 8GA form needs all 40, and its nPixelBytes is not looked at.
    if (format == EBM_565)
        return header.nPixelBytes <= area * 2 && header.nPixelBytes <= available ? S_OK : ERR_BAD_DATA;
    return area <= available ? S_OK : ERR_BAD_DATA;
}

HRESULT CGameSurface::LoadEbmPixels(DWORD /*flags*/, EbmFormat format, const EbmHeader& header,
                                    const BYTE* pixels)
{
    // Every pixel is written below: the stored ones, then zeros after a short 565 image.
    HRESULT hr = CreateSurfaceToFill((LONG)header.nWidth, (LONG)header.nHeight);
    if (FAILED(hr))
        return hr;
    KitLockInfo lock;
    if (FAILED(Lock(&lock)))
        return ERR_FAILED;
    if (format == EBM_565)
    {
        size_t area = (size_t)header.nWidth * header.nHeight * sizeof(WORD);
        // nPixelBytes is at most area after CheckEbmPixels, so the difference can't go below zero.
        // For 2 x 2 pixels with 6 bytes stored, the last 2 of 8 are zeroed.
        std::memset((BYTE*)lock.pPixels + header.nPixelBytes, 0, area - header.nPixelBytes);
        Copy565(pixels, lock.pPixels, header.nPixelBytes);
    }
    else
        for (DWORD y = 0; y < header.nHeight; ++y)
            WidenRow(pixels + (size_t)y * header.nWidth, lock.pPixels + (size_t)y * (lock.nYPitch / 2),
                     header.nWidth);
    Unlock();
    SetColorKey(header.crKey);
    return S_OK;
}

HRESULT CGameSurface::CreateFromMemory(DWORD flags, void* data, size_t size)
{
    std::unique_ptr<void, FreeBlock> block(data);
    if (!data || size == 0)
        return E_INVALIDARG;
    EbmHeader header;
    EbmFormat format = ReadEbmHeader(data, size, &header);
    if (format == EBM_NONE)
        return CreateFromImage(data, size, flags);
    if (size < sizeof(EbmHeader))
        return ERR_BAD_DATA;
    HRESULT hr = CheckEbmPixels(format, header, size - sizeof(EbmHeader));
    if (FAILED(hr))
        return hr;
    return LoadEbmPixels(flags, format, header, (const BYTE*)data + sizeof(EbmHeader));
}

HRESULT CGameSurface::CreateFromFile(DWORD flags, const WCHAR* path)
{
    if (!path)
        return E_INVALIDARG;
    SYSFILE file = SysFileOpen(path, SYSFILE_READ);
    if (file == SYSFILE_INVALID)
        return ERR_CANNOT_OPEN;
    BYTE raw[sizeof(EbmHeader)];
    EbmHeader header;
    EbmFormat format = EBM_NONE;
    // A file shorter than the header counts as no eBM image and is left to the kit, which is given
    // the path and not this handle.
    if (SysFileRead(file, raw, sizeof raw) == (int64_t)sizeof raw)
        format = ReadEbmHeader(raw, sizeof raw, &header);
    if (format == EBM_NONE)
    {
        SysFileClose(file);
        return CKitSurface::CreateFromFile(path, flags);
    }
    // The file's length isn't known here, so the check gets no real limit; a short file shows in
    // the read count below.
    HRESULT hr = CheckEbmPixels(format, header, UINT64_MAX);
    std::vector<BYTE> pixels;
    if (SUCCEEDED(hr))
    {
        // Read everything first: a cut file must not leave a half-loaded surface.
        size_t count = format == EBM_565 ? header.nPixelBytes : (size_t)header.nWidth * header.nHeight;
        // The count comes from the file's header, so it is limited before memory is set aside for
        // it.
        if (count > (size_t)KIT_MAX_PIXELS * 2)
            hr = ERR_BAD_DATA;
        else
        {
            pixels.resize(count);
            if (SysFileRead(file, pixels.data(), count) != (int64_t)count)
                hr = ERR_BAD_DATA;
        }
    }
    SysFileClose(file);
    if (FAILED(hr))
        return hr;
    return LoadEbmPixels(flags, format, header, pixels.data());
}

HRESULT CGameSurface::CreateFromResource(DWORD /*flags*/, void* module, UINT id, const WCHAR* type)
{
    if (!module || id == 0 || !type)
        return E_INVALIDARG;
    return ERR_CANNOT_OPEN;
}

// The program's surfaces: kit surfaces with the magenta colour key and the eBM image loaders.
#pragma once

#include "platform/kit/CKitRoot.h"
#include "platform/kit/CKitSurface.h"

constexpr COLORREF COLOR_KEY = 0x00FF00FF;
constexpr WORD COLOR_KEY_565 = 0xF81F;
constexpr COLORREF COLOR_KEY_565_RGB = 0x00F800F8;
constexpr COLORREF COLOR_WHITE_565_RGB = 0x00F8FCF8;

// The first 48 bytes of an eBM image; all numbers little-endian.
struct EbmHeader
{
    char szMagic[4];  // "eBM"
    char szFormat[4]; // "565" or "8GA"
    DWORD nWidth;     // the whole strip
    DWORD nHeight;
    DWORD nPixelBytes; // bytes of pixel data after the header ("565": width x height x 2)
    DWORD nFrames;     // 0 is read as 1
    DWORD nFrameWidth;
    COLORREF crKey;
    BYTE reserved[16];
};
static_assert(sizeof(EbmHeader) == 48, "the eBM header is 48 bytes");

enum EbmFormat
{
    EBM_NONE = 0, // not an eBM image
    EBM_565 = 1,
    EBM_8GA = 2,
};

// The kit root every surface, font and timer is made on; not owned.
extern CKitRoot* g_pGraphicsRoot;
// ERR_FAILED for null (nothing stored), else 0.
HRESULT SetGraphicsRoot(CKitRoot* root);

class CGameSurface : public CKitSurface
{
public:
    CGameSurface();
    ~CGameSurface() override;

    // Loads an image from a malloc'ed block, which is freed before the call returns whatever the result.
    // eBM images get their header's colour key; other data goes to the kit's decoders and keeps the key.
    HRESULT CreateFromMemory(DWORD flags, void* data, size_t size);
    HRESULT CreateFromFile(DWORD flags, const WCHAR* path);
    // A Linux program has no module resources: nothing is ever found.
    HRESULT CreateFromResource(DWORD flags, void* module, UINT id, const WCHAR* type);

    // The format of a block that starts with an eBM header (EBM_NONE for any other data); the header is
    // copied out when the block holds all of it.
    static EbmFormat ReadEbmHeader(const void* data, size_t size, EbmHeader* header);
    // Checks a header against the bytes that follow it: ERR_BAD_DATA when width x height overflows or the
    // pixels promised are not all there, else 0.
    static HRESULT CheckEbmPixels(EbmFormat format, const EbmHeader& header, uint64_t available);

private:
    HRESULT LoadEbmPixels(DWORD flags, EbmFormat format, const EbmHeader& header, const BYTE* pixels);
};

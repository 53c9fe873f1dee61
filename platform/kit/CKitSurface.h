// A 16-bit 5:6:5 surface with a colour key and a clip rectangle, and every drawing operation on it.
#pragma once

#include "platform/kit/KitTypes.h"

#include <memory>

class CKitRoot;
class CKitFont;

// Largest surfaces the kit makes.
constexpr LONG KIT_MAX_DIMENSION = 16384;
constexpr int64_t KIT_MAX_PIXELS = 1 << 24;

class CKitSurface
{
public:
    explicit CKitSurface(CKitRoot* root = nullptr);
    virtual ~CKitSurface();
    CKitSurface(const CKitSurface&) = delete;
    CKitSurface& operator=(const CKitSurface&) = delete;

    CKitRoot* GetRoot() const { return m_pRoot; }

    // Makes the surface empty (all pixels 0) at the given size; a size <= 0 or too large gives
    // E_INVALIDARG, no memory E_OUTOFMEMORY. On failure the surface has no pixels.
    HRESULT CreateSurface(DWORD flags, LONG width, LONG height);
    // As CreateSurface, but the pixels are left unset: for a caller that writes every pixel next.
    HRESULT CreateSurfaceToFill(LONG width, LONG height);
    // Decodes PNG or BMP data; anything else gives ERR_BAD_DATA. The colour key stays as it was, and
    // on failure the old pixels are kept.
    HRESULT CreateFromImage(const void* data, size_t size, DWORD flags = 0);
    // Reads a whole file and decodes it as above; ERR_CANNOT_OPEN when it cannot be read.
    HRESULT CreateFromFile(const WCHAR* path, DWORD flags = 0);
    // Takes the size and pixels of another surface; the colour key and clip stay.
    HRESULT CopySurface(const CKitSurface* source);
    // Drops the pixels; the width and height read 0 afterwards.
    void ReleaseSurface();
    // Takes over the pixels of another surface, which is left empty.
    void TakePixels(CKitSurface* other);

    LONG GetWidth() const { return m_nWidth; }
    LONG GetHeight() const { return m_nHeight; }
    bool HasPixels() const { return m_pPixels != nullptr; }

    HRESULT SetColorKey(COLORREF key);
    COLORREF GetColorKey() const { return Kit565ToColor(m_wKey); }
    WORD GetColorKey565() const { return m_wKey; }

    // Drawing into the surface stays inside the clip rectangle; null removes it.
    HRESULT SetClipper(const RECT* clip);
    // False when there is no clip rectangle.
    bool GetClipper(RECT* clip) const;

    HRESULT Lock(KitLockInfo* info);
    HRESULT Unlock();

    // Direct pixel access for the kit's own loops (rows packed, width pixels apart).
    WORD* Pixels() { return m_pPixels.get(); }
    const WORD* Pixels() const { return m_pPixels.get(); }

    // KIT_NO_PIXEL outside the surface.
    COLORREF GetPixel(LONG x, LONG y) const;

    // Both ends included.
    HRESULT DrawLine(LONG x1, LONG y1, LONG x2, LONG y2, COLORREF color);
    // The border pixels inside the rectangle (null: the whole surface).
    HRESULT DrawRect(const RECT* rect, COLORREF color);
    // Null rectangle: the whole surface. KIT_FILL_OPACITY blends at the effect opacity.
    HRESULT FillRect(const RECT* rect, COLORREF color, DWORD flags = 0, const KitEffect* effect = nullptr);
    // Source pixel (sr.left, sr.top) lands at (x, y); null source rectangle: the whole source.
    HRESULT Blt(LONG x, LONG y, const CKitSurface* source, const RECT* sourceRect, DWORD flags = 0,
                const KitEffect* effect = nullptr);
    // The source through the green channel of a mask; the area is the smaller of both rectangles.
    HRESULT AlphaBlt(LONG x, LONG y, const CKitSurface* source, const RECT* sourceRect,
                     const CKitSurface* alpha, const RECT* alphaRect, DWORD flags = 0,
                     const KitEffect* effect = nullptr);
    // Nearest neighbour into the destination rectangle (null: the whole surface). With KIT_BLT_ROTATE the
    // source is drawn at its own size, its centre at the effect centre (relative to the rectangle's
    // corner), turned by the effect angle.
    HRESULT StretchBlt(const RECT* destRect, const CKitSurface* source, const RECT* sourceRect,
                       DWORD flags = 0, const KitEffect* effect = nullptr);
    // Each glyph of the font is drawn with the font's key plus KIT_BLT_COLORFILL and KIT_BLT_OPACITY of
    // the flags; align KIT_TEXT_CENTER centres on x, KIT_TEXT_RIGHT ends at x.
    HRESULT DrawText(LONG x, LONG y, const WCHAR* text, const CKitFont* font, DWORD align,
                     const void* reserved, DWORD flags, const KitEffect* effect);

private:
    RECT ClipRect() const;
    HRESULT Allocate(LONG width, LONG height, bool clear);
    HRESULT RotateBlt(const RECT* destRect, const CKitSurface* source, const RECT* sourceRect, DWORD flags,
                      const KitEffect* effect, WORD color, unsigned opacity);

    CKitRoot* m_pRoot;
    std::unique_ptr<WORD[]> m_pPixels;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
    WORD m_wKey = 0;
    bool m_bHasClip = false;
    RECT m_rcClip = {};
    int m_nLocks = 0;
};

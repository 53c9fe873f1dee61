// An animated picture: one frame of a shared frame set, stepped through at a set speed.
#pragma once

#include "core/graphics/CFrameSet.h"

#include <functional>

class CResourceArchive;

class CSprite
{
public:
    static constexpr int32_t KEEP_SPEED = -1;
    static constexpr int32_t KEEP_STEP = 2147483647;

    CFrameSet* m_pFrames = nullptr;
    int32_t m_nTick = 0;
    uint32_t m_nAnimSpeed = 3; // a frame lasts speed + 1 ticks
    int32_t m_bAnimAuto = 0;   // running
    int32_t m_bAnimStop = 0;   // stop at either end instead of wrapping
    int32_t m_nCurFrame = 0;
    int32_t m_nAnimStep = 1;
    int32_t m_bResetOnRelease = 1;
    uint32_t m_nCreateFlags = 0;

    // The empty frame set (no surfaces, no frames), one for the process: making it allocates nothing.
    CSprite();
    // Shares the other's frame set and copies its animation state.
    CSprite(const CSprite& other);
    // Takes the other's frame set and animation state; the other is left with the empty frame set.
    CSprite(CSprite&& other) noexcept;
    explicit CSprite(int32_t slots);
    ~CSprite();
    CSprite& operator=(const CSprite& other);
    CSprite& operator=(CSprite&& other) noexcept;

    // A new frame set of empty surfaces.
    HRESULT Create(int32_t slots);
    // Frames from an image in a malloc'ed block, freed before the call returns whatever the result. An
    // eBM strip gives its frames; any other image is one frame. With a key, a set already cached under it
    // is shared instead, and a new set is cached under it.
    HRESULT LoadMemory(void* data, size_t size, int32_t extraSlots, uintptr_t key);
    // Frames of an archive resource, shared by id.
    HRESULT LoadArchive(CResourceArchive* archive, DWORD id);
    // Frames from an image file, as LoadMemory; E_OUTOFMEMORY when the file cannot be opened.
    HRESULT LoadFile(const WCHAR* path, int32_t extraSlots, uintptr_t key);
    // Frames from a module resource, as LoadMemory (a Linux program has none: nothing is found).
    HRESULT LoadResource(void* module, UINT id, const WCHAR* type, int32_t extraSlots, uintptr_t key);
    // Shares the frame set cached under the key; E_OUTOFMEMORY when there is none.
    HRESULT Share(uintptr_t key);

    // The frame adders fill the given slot, or the next free one for -1, and give the frame the colour
    // key; E_OUTOFMEMORY when the slot is not free or there is none. An empty frame of a size:
    HRESULT AddFrame(LONG width, LONG height, COLORREF key, int32_t slot = -1);
    // A frame from an image file:
    HRESULT AddFrame(const WCHAR* path, COLORREF key, int32_t slot = -1);
    // A frame from a module resource:
    HRESULT AddFrame(void* module, UINT id, const WCHAR* type, COLORREF key, int32_t slot = -1);
    // A frame from an image in a malloc'ed block, freed before the call returns whatever the result:
    HRESULT AddFrame(void* data, size_t size, COLORREF key, int32_t slot = -1);
    // Lets the frame set go (the last sprite frees it); with restoreDefaults the animation starts over.
    void Release(bool restoreDefaults = true);
    // Release, then a new empty frame set.
    void Reset(bool restoreDefaults = true);

    // One animation step: 0, or ERR_ANIMATION_ENDED when a stopping animation reaches an end.
    HRESULT Tick();
    void SetFrame(int32_t frame);
    // The previous running flag.
    int32_t SetPlaying(int32_t running);
    // Speed KEEP_SPEED, step KEEP_STEP and a tick below 0 keep those values.
    void SetAnimation(int32_t running, int32_t speed, int32_t step, int32_t stop, int32_t tick);
    void GetAnimation(int32_t* running, uint32_t* speed, int32_t* step, int32_t* stop, int32_t* tick) const;

    int32_t GetFrameCount() const { return m_pFrames ? m_pFrames->m_nFrames : 0; }
    // Frame n (out of range: the current frame); null without frames.
    CGameSurface* GetFrameSurface(int32_t frame = -1) const;
    // Width and height of frame n (out of range: the current frame); 0 and 0 without frames.
    SIZE GetSize(int32_t frame = -1) const;

    // Frame n (below 0: the current frame) drawn with the kit's blits. E_OUTOFMEMORY without frames,
    // E_INVALIDARG for n at or past the frame count.
    HRESULT Draw(CKitSurface* dest, int32_t frame, LONG x, LONG y, const RECT* sourceRect = nullptr,
                 DWORD flags = 0, const KitEffect* effect = nullptr) const;
    HRESULT DrawMasked(CKitSurface* dest, int32_t frame, LONG x, LONG y, const RECT* sourceRect,
                       const CKitSurface* mask, const RECT* maskRect, DWORD flags = 0,
                       const KitEffect* effect = nullptr) const;
    HRESULT DrawStretched(CKitSurface* dest, int32_t frame, const RECT* destRect,
                          const RECT* sourceRect = nullptr, DWORD flags = 0,
                          const KitEffect* effect = nullptr) const;

    // The shared empty frame set of default sprites; it is never freed.
    static CFrameSet* EmptySet();
    // The frames LoadMemory would make of the block (freed before the call returns), in a set of no
    // key and one reference that the caller owns, or the status of LoadMemory (*ppSet null). Touches no
    // cache, so any thread may decode this way.
    static HRESULT DecodeSet(void* data, size_t size, CFrameSet** ppSet);

private:
    void RestoreDefaults();
    void CopyAnimation(const CSprite& other);
    void ShareSet(CFrameSet* set);
    // Shares the set cached under the key, when there is one.
    bool ShareCached(uintptr_t key);
    // The steps every loader shares once the sprite's set is released: the frames of an eBM strip
    // (with the bytes of pixel data the source holds after the header) or one frame of any other image, each
    // surface filled by load.
    HRESULT LoadFrames(EbmFormat format, const EbmHeader& header, uint64_t available, int32_t extraSlots,
                       uintptr_t key, const std::function<HRESULT(CGameSurface&)>& load);
    HRESULT AddFrameWith(int32_t slot, COLORREF key, const std::function<HRESULT(CGameSurface&)>& load);
    // The surface to draw for frame n, or the failure.
    HRESULT DrawnFrame(int32_t frame, const CGameSurface** surface) const;
};

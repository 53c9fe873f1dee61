/*
 * Keeps a sprite's frames in a reference-counted CFrameSet that several sprites can share, and
 * steps an animation over them. The memory, file, resource and archive loaders first try the cache
 * by key, and on a miss end in LoadFrames, which builds a complete set before the sprite takes it
 * and the cache learns of it. Release undoes this: the last reference removes the set from the
 * cache and deletes it. A sprite without frames holds either the shared empty set or null, the
 * latter after Release or a failed load, and GetFrameCount gives 0 for both.
 */
#include "core/graphics/CSprite.h"

#include "core/graphics/CFrameSetCache.h"
#include "core/resources/CResourceArchive.h"
#include "platform/system/SysFile.h"

#include <algorithm>

#include <cstdlib>
#include <memory>
#include <new>

namespace
{
// The image blocks come from malloc, so a unique_ptr that owns one must call free; its default
// deleter would use delete.
struct FreeBlock
{
    void operator()(void* p) const { std::free(p); }
};
} // namespace

// The set is made on the first call, which C++ lets only one thread carry out, and it is never
// deleted, so static sprites destroyed at program end can still compare against it. Code that
// changes m_nRefs must test for this pointer first.
CFrameSet* CSprite::EmptySet()
{
    // Never counted: sprites on any thread may point at it.
    static CFrameSet* empty = new CFrameSet();
    return empty;
}

CSprite::CSprite() : m_pFrames(EmptySet()) {}

CSprite::CSprite(const CSprite& other)
{
    ShareSet(other.m_pFrames);
    CopyAnimation(other);
}

// The reference passes over together with the pointer, so no count changes; the other sprite must
// then give the pointer up, or its destructor would drop the same reference again.
CSprite::CSprite(CSprite&& other) noexcept : m_pFrames(other.m_pFrames)
{
    CopyAnimation(other);
    other.m_pFrames = EmptySet();
    if (other.m_bResetOnRelease)
        other.RestoreDefaults();
}

CSprite::CSprite(int32_t slots)
{
    Create(slots);
}

CSprite::~CSprite()
{
    Release(true);
}

CSprite& CSprite::operator=(const CSprite& other)
{
    if (this == &other)
        return *this;
    CFrameSet* set = other.m_pFrames;
    if (set && set != EmptySet())
        ++set->m_nRefs; // held while our own set goes, in case it is the same one
    // Release may restore the default animation values, so CopyAnimation has to come after it. The
    // count was raised by hand above, which is why the pointer is stored directly and not through
    // ShareSet, which would count it twice.
    Release(true);
    m_pFrames = set;
    CopyAnimation(other);
    return *this;
}

CSprite& CSprite::operator=(CSprite&& other) noexcept
{
    if (this == &other)
        return *this;
    // When both sprites share one set its count is at least 2, so this drop cannot free it before
    // the pointer is taken over from the other sprite.
    Release(true);
    m_pFrames = other.m_pFrames;
    CopyAnimation(other);
    other.m_pFrames = EmptySet();
    if (other.m_bResetOnRelease)
        other.RestoreDefaults();
    return *this;
}

void CSprite::RestoreDefaults()
{
    m_nTick = 0;
    m_nAnimSpeed = 3;
    m_bAnimAuto = 0;
    m_bAnimStop = 0;
    m_nCurFrame = 0;
    m_nAnimStep = 1;
}

// m_bResetOnRelease and m_nCreateFlags are not copied: they stay as the receiving sprite has them.
void CSprite::CopyAnimation(const CSprite& other)
{
    m_nTick = other.m_nTick;
    m_nAnimSpeed = other.m_nAnimSpeed;
    m_bAnimAuto = other.m_bAnimAuto;
    m_bAnimStop = other.m_bAnimStop;
    m_nCurFrame = other.m_nCurFrame;
    m_nAnimStep = other.m_nAnimStep;
}

void CSprite::ShareSet(CFrameSet* set)
{
    m_pFrames = set;
    if (set && set != EmptySet())
        ++set->m_nRefs;
}

// Leaves m_pFrames null and not at the empty set, so a caller that goes on using the sprite must
// store a set or cope with null. Dropping the last reference of a keyed set touches the cache, so
// it falls under the same locking rule as loading with a key.
void CSprite::Release(bool restoreDefaults)
{
    CFrameSet* set = m_pFrames;
    m_pFrames = nullptr;
    if (set && set != EmptySet() && --set->m_nRefs <= 0)
    {
        // Another set may be cached under the same key by now, so the entry goes only if it is
        // this very set. It must go before the delete, or a later Find would return freed memory.
        if (set->m_pKey && g_FrameSetCache.Find(set->m_pKey) == set)
            g_FrameSetCache.Remove(set->m_pKey);
        delete set;
    }
    if (restoreDefaults && m_bResetOnRelease)
        RestoreDefaults();
}

void CSprite::Reset(bool restoreDefaults)
{
    Release(restoreDefaults);
    m_pFrames = EmptySet();
}

// The old set goes before the arguments are checked, so a failure leaves the sprite with no frames
// at all. On success the slots exist but count as no frames until AddFrame fills them.
HRESULT CSprite::Create(int32_t slots)
{
    Release(true);
    if (slots < 0)
        return E_INVALIDARG;
    std::unique_ptr<CFrameSet> set(new (std::nothrow) CFrameSet());
    if (!set || !set->AllocateSlots(slots))
        return E_OUTOFMEMORY;
    m_pFrames = set.release();
    return S_OK;
}

bool CSprite::ShareCached(uintptr_t key)
{
    // Key 0 means uncached, so the cache is not even asked; DecodeSet relies on this to run on any
    // thread.
    CFrameSet* cached = key ? g_FrameSetCache.Find(key) : nullptr;
    if (!cached)
        return false;
    // If the sprite already holds the cached set, nothing is released, so its animation goes on
    // from where it was. On a miss the old set is also still in place, and the caller decides when
    // to release it.
    if (cached != m_pFrames)
    {
        Release(true);
        ShareSet(cached);
    }
    return true;
}

// Expects the old set to be released already, since m_pFrames is overwritten without dropping a
// reference. Calls load at most once, which lets LoadMemory give its block away inside the
// callback. The header is read only if format is not EBM_NONE, so it may be unfilled otherwise.
HRESULT CSprite::LoadFrames(EbmFormat format, const EbmHeader& header, uint64_t available, int32_t extraSlots,
                            uintptr_t key, const std::function<HRESULT(CGameSurface&)>& load)
{
    if (extraSlots < 0)
        return E_INVALIDARG;

    // The strip's frames, checked against the strip before anything is made.
    int64_t frames = 1;
    if (format != EBM_NONE)
    {
        HRESULT hr = CGameSurface::CheckEbmPixels(format, header, available);
        if (FAILED(hr))
            return hr;
        // A size the kit cannot make fails as making the surface would, before any frame is allocated.
        if (header.nWidth == 0 || header.nHeight == 0 || header.nWidth > (DWORD)KIT_MAX_DIMENSION ||
            header.nHeight > (DWORD)KIT_MAX_DIMENSION)
            return E_INVALIDARG;
        // A frame count of 0 is taken as one frame.
        frames = header.nFrames ? header.nFrames : 1;
        // The frames lie side by side and must fit the width: 8 frames of 64 need 512, so a strip
        // 500 wide is refused. The product is taken in 64 bits so that it cannot wrap round and
        // pass the test.
        if (frames > 1 && (header.nFrameWidth == 0 || (uint64_t)frames * header.nFrameWidth > header.nWidth))
            return ERR_BAD_DATA;
    }
    // Slots are counted in int32_t, so the sum is checked in 64 bits before the cast below: 1
    // frame plus 2147483647 extra slots is refused.
    if (frames + extraSlots > INT32_MAX)
        return E_OUTOFMEMORY;

    std::unique_ptr<CFrameSet> set(new (std::nothrow) CFrameSet());
    if (!set || !set->AllocateSlots((int32_t)(frames + extraSlots)))
        return E_OUTOFMEMORY;
    // A single frame is loaded straight into its slot; only a real strip needs a temporary surface
    // to be cut up.
    if (frames == 1)
    {
        HRESULT hr = load(set->m_pSurfaces[0]);
        if (FAILED(hr))
            return hr;
    }
    else
    {
        CGameSurface strip;
        HRESULT hr = load(strip);
        if (FAILED(hr))
        {
            // The sprite keeps the set, without frames.
            m_pFrames = set.release();
            return hr;
        }
        LONG fw = (LONG)header.nFrameWidth, h = (LONG)header.nHeight;
        for (int32_t i = 0; i < (int32_t)frames; ++i)
        {
            CGameSurface& frame = set->m_pSurfaces[i];
            // With frames 64 wide, frame 2 takes the columns from 128 up to but not including 192.
            RECT cell{i * fw, 0, (i + 1) * fw, h};
            // The blit below covers the whole frame.
            hr = frame.CreateSurfaceToFill(fw, h);
            if (SUCCEEDED(hr))
                hr = frame.Blt(0, 0, &strip, &cell, 0, nullptr);
            // The unique_ptr still owns the set here, so the frames cut so far are freed with it
            // and the sprite stays at null.
            if (FAILED(hr))
                return hr;
            frame.SetColorKey(header.crKey);
        }
    }
    // Only the loaded frames are counted; the extra slots behind them wait for AddFrame.
    set->m_nFrames = (int32_t)frames;
    set->m_pKey = key;
    m_pFrames = set.release();
    // Caching comes last, so other sprites can find only a finished set. The key stored in the set
    // is what lets Release find the entry again.
    if (key)
        g_FrameSetCache.Add(m_pFrames, key);
    return S_OK;
}

HRESULT CSprite::LoadMemory(void* data, size_t size, int32_t extraSlots, uintptr_t key)
{
    // Owns the block from the first line, so each early return frees it, a cache hit included.
    // Once load runs, release() hands it to CreateFromMemory.
    std::unique_ptr<void, FreeBlock> block(data);
    // The cache is tried before Release: if this sprite were the last holder of the set under that
    // key, releasing first would free the set and force a new load.
    if (ShareCached(key))
        return S_OK;
    Release(true);
    if (!data || size == 0)
        return E_OUTOFMEMORY;
    EbmHeader header;
    EbmFormat format = size >= sizeof header ? CGameSurface::ReadEbmHeader(data, size, &header) : EBM_NONE;
    return LoadFrames(format, header, format != EBM_NONE ? size - sizeof header : 0, extraSlots, key,
                      [&](CGameSurface& surface) {
                          return surface.CreateFromMemory(m_nCreateFlags, block.release(), size);
                      });
}

HRESULT CSprite::DecodeSet(void* data, size_t size, CFrameSet** ppSet)
{
    *ppSet = nullptr;
    // Key 0: no set is looked up or cached.
    CSprite sprite;
    HRESULT hr = sprite.LoadMemory(data, size, 0, 0);
    if (FAILED(hr))
        return hr;
    if (sprite.GetFrameCount() <= 0)
        return ERR_BAD_DATA;
    *ppSet = sprite.m_pFrames;
    // Takes the set away from the local sprite, whose destructor would otherwise drop the only
    // reference and delete what the caller is to own.
    sprite.m_pFrames = EmptySet();
    return S_OK;
}

HRESULT CSprite::LoadFile(const WCHAR* path, int32_t extraSlots, uintptr_t key)
{
    if (ShareCached(key))
        return S_OK;
    Release(true);
    SYSFILE file = path ? SysFileOpen(path, SYSFILE_READ) : SYSFILE_INVALID;
    if (file == SYSFILE_INVALID)
        return E_OUTOFMEMORY;
    // Only the header is read here, to learn the frame layout and check it against the file size;
    // the surface opens the file again by its path. A file too short for a header is treated as an
    // image of another format.
    BYTE raw[sizeof(EbmHeader)];
    EbmHeader header;
    EbmFormat format = SysFileRead(file, raw, sizeof raw) == (int64_t)sizeof raw
                           ? CGameSurface::ReadEbmHeader(raw, sizeof raw, &header)
                           : EBM_NONE;
    int64_t size = SysFileSize(file);
    SysFileClose(file);
    uint64_t available = size > (int64_t)sizeof raw ? (uint64_t)size - sizeof raw : 0;
    return LoadFrames(format, header, available, extraSlots, key,
                      [&](CGameSurface& surface) { return surface.CreateFromFile(m_nCreateFlags, path); });
}

HRESULT CSprite::LoadResource(void* module, UINT id, const WCHAR* type, int32_t extraSlots, uintptr_t key)
{
    if (ShareCached(key))
        return S_OK;
    Release(true);
    // Module resources are never found here, so no header can be read: one frame, through the surface.
    EbmHeader header = {};
    return LoadFrames(EBM_NONE, header, 0, extraSlots, key, [&](CGameSurface& surface) {
        return surface.CreateFromResource(m_nCreateFlags, module, id, type);
    });
}

HRESULT CSprite::Share(uintptr_t key)
{
    return ShareCached(key) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CSprite::AddFrameWith(int32_t slot, COLORREF key, const std::function<HRESULT(CGameSurface&)>& load)
{
    if (!m_pFrames)
        return E_OUTOFMEMORY;
    // A negative slot means the one after the last counted frame. The empty set has no slots, so
    // it is refused just below and the shared object is never written to.
    if (slot < 0)
        slot = m_pFrames->m_nFrames;
    if (slot >= m_pFrames->m_nSlots)
        return E_OUTOFMEMORY;
    CGameSurface& surface = m_pFrames->m_pSurfaces[slot];
    HRESULT hr = load(surface);
    if (FAILED(hr))
        return hr;
    surface.SetColorKey(key);
    // The count reaches up to the highest slot filled. With 4 slots and 2 frames, filling slot 3
    // makes the count 4, so slot 2 counts as a frame too and a further add with -1 fails.
    m_pFrames->m_nFrames = std::max(m_pFrames->m_nFrames, slot + 1);
    return S_OK;
}

HRESULT CSprite::AddFrame(LONG width, LONG height, COLORREF key, int32_t slot)
{
    return AddFrameWith(slot, key, [&](CGameSurface& surface) {
        return surface.CreateSurface(m_nCreateFlags, width, height);
    });
}

HRESULT CSprite::AddFrame(const WCHAR* path, COLORREF key, int32_t slot)
{
    return AddFrameWith(slot, key,
                        [&](CGameSurface& surface) { return surface.CreateFromFile(m_nCreateFlags, path); });
}

HRESULT CSprite::AddFrame(void* module, UINT id, const WCHAR* type, COLORREF key, int32_t slot)
{
    return AddFrameWith(slot, key, [&](CGameSurface& surface) {
        return surface.CreateFromResource(m_nCreateFlags, module, id, type);
    });
}

HRESULT CSprite::AddFrame(void* data, size_t size, COLORREF key, int32_t slot)
{
    std::unique_ptr<void, FreeBlock> block(data);
    return AddFrameWith(slot, key, [&](CGameSurface& surface) {
        return surface.CreateFromMemory(m_nCreateFlags, block.release(), size);
    });
}

HRESULT CSprite::LoadArchive(CResourceArchive* archive, DWORD id)
{
    if (ShareCached(id))
        return S_OK;
    if (!archive)
        return E_INVALIDARG;
    void* data = nullptr;
    DWORD size = 0;
    // Nothing has been released yet, so a failed read leaves the sprite with the frames it had,
    // unlike a failed LoadFile.
    if (!archive->ReadById(id, &data, &size) || !data)
        return ERR_NO_RESOURCE;
    return LoadMemory(data, size, 0, id);
}

HRESULT CSprite::Tick()
{
    int32_t count = GetFrameCount();
    if (count <= 0 || !m_bAnimAuto)
        return S_OK;
    ++m_nTick;
    // At speed 3 the first three calls return here and the fourth moves on, so a frame lasts 4
    // ticks; at speed 0 every call moves.
    if ((uint32_t)m_nTick <= m_nAnimSpeed)
        return S_OK;
    m_nTick = 0;
    // Added in 64 bits so that a large step cannot overflow.
    int64_t next = (int64_t)m_nCurFrame + m_nAnimStep;
    if (next >= 0 && next < count)
    {
        m_nCurFrame = (int32_t)next;
        return S_OK;
    }
    if (m_bAnimStop)
    {
        // Rests on the end frame that was passed. Clearing m_bAnimAuto means the end is reported
        // once; later calls return S_OK until the animation is started again.
        m_nCurFrame = next < 0 ? 0 : count - 1;
        m_bAnimAuto = 0;
        return ERR_ANIMATION_ENDED;
    }
    // Wrapping goes to the opposite end and drops the overshoot: with 5 frames, frame 4 and step 2
    // give frame 0, not 1.
    m_nCurFrame = next < 0 ? count - 1 : 0;
    return S_OK;
}

// Without frames the number is stored unchecked, so a frame may be chosen before loading.
// Otherwise an outside number wraps to the opposite end, or, for a stopping animation, rests at
// the nearer end and stops it: with 6 frames, -1 gives 5 or 0.
void CSprite::SetFrame(int32_t frame)
{
    m_nCurFrame = frame;
    int32_t count = GetFrameCount();
    if (count <= 0)
        return;
    if (frame >= count)
    {
        m_nCurFrame = m_bAnimStop ? count - 1 : 0;
        if (m_bAnimStop)
            m_bAnimAuto = 0;
    }
    else if (frame < 0)
    {
        m_nCurFrame = m_bAnimStop ? 0 : count - 1;
        if (m_bAnimStop)
            m_bAnimAuto = 0;
    }
}

int32_t CSprite::SetPlaying(int32_t running)
{
    int32_t old = m_bAnimAuto;
    m_bAnimAuto = running;
    return old;
}

void CSprite::SetAnimation(int32_t running, int32_t speed, int32_t step, int32_t stop, int32_t tick)
{
    m_bAnimAuto = running;
    if (speed != KEEP_SPEED)
        m_nAnimSpeed = (uint32_t)speed;
    if (step != KEEP_STEP)
        m_nAnimStep = step;
    m_bAnimStop = stop;
    if (tick >= 0)
        m_nTick = tick;
}

void CSprite::GetAnimation(int32_t* running, uint32_t* speed, int32_t* step, int32_t* stop,
                           int32_t* tick) const
{
    if (running)
        *running = m_bAnimAuto;
    if (speed)
        *speed = m_nAnimSpeed;
    if (step)
        *step = m_nAnimStep;
    if (stop)
        *stop = m_bAnimStop;
    if (tick)
        *tick = m_nTick;
}

CGameSurface* CSprite::GetFrameSurface(int32_t frame) const
{
    int32_t count = GetFrameCount();
    if (count <= 0)
        return nullptr;
    if (frame < 0 || frame >= count)
        frame = m_nCurFrame;
    // The current frame needs its own check, since it may have been set before loading or left
    // over from a longer set.
    if (frame < 0 || frame >= count)
        return nullptr;
    return &m_pFrames->m_pSurfaces[frame];
}

SIZE CSprite::GetSize(int32_t frame) const
{
    CGameSurface* s = GetFrameSurface(frame);
    return s ? SIZE{s->GetWidth(), s->GetHeight()} : SIZE{0, 0};
}

// Stricter than GetFrameSurface: only a negative number falls back to the current frame, while one
// past the end is an error. The surface pointer is written only on success.
HRESULT CSprite::DrawnFrame(int32_t frame, const CGameSurface** surface) const
{
    int32_t count = GetFrameCount();
    if (count <= 0)
        return E_OUTOFMEMORY;
    if (frame < 0)
        frame = m_nCurFrame;
    if (frame < 0 || frame >= count)
        return E_INVALIDARG;
    *surface = &m_pFrames->m_pSurfaces[frame];
    return S_OK;
}

HRESULT CSprite::Draw(CKitSurface* dest, int32_t frame, LONG x, LONG y, const RECT* sourceRect, DWORD flags,
                      const KitEffect* effect) const
{
    const CGameSurface* s = nullptr;
    HRESULT hr = DrawnFrame(frame, &s);
    if (FAILED(hr))
        return hr;
    if (!dest)
        return E_INVALIDARG;
    return dest->Blt(x, y, s, sourceRect, flags, effect);
}

HRESULT CSprite::DrawMasked(CKitSurface* dest, int32_t frame, LONG x, LONG y, const RECT* sourceRect,
                            const CKitSurface* mask, const RECT* maskRect, DWORD flags,
                            const KitEffect* effect) const
{
    const CGameSurface* s = nullptr;
    HRESULT hr = DrawnFrame(frame, &s);
    if (FAILED(hr))
        return hr;
    if (!dest)
        return E_INVALIDARG;
    return dest->AlphaBlt(x, y, s, sourceRect, mask, maskRect, flags, effect);
}

HRESULT CSprite::DrawStretched(CKitSurface* dest, int32_t frame, const RECT* destRect, const RECT* sourceRect,
                               DWORD flags, const KitEffect* effect) const
{
    const CGameSurface* s = nullptr;
    HRESULT hr = DrawnFrame(frame, &s);
    if (FAILED(hr))
        return hr;
    if (!dest)
        return E_INVALIDARG;
    return dest->StretchBlt(destRect, s, sourceRect, flags, effect);
}

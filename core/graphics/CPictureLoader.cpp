/*
 * Decodes the EBM pictures of the resource archives on a worker thread and passes the results to
 * the frame set cache. Start copies the archive paths and id ranges and launches Run, which lists
 * the pictures, decodes them while memory lasts and queues them in m_Ready under m_Lock. HandOver
 * moves that queue into a cache that is keeping sets; what is still queued at the end is freed by
 * the destructor. Stop must come before another Start, even when the worker has finished, as the
 * thread stays joinable until then.
 */
#include "core/graphics/CPictureLoader.h"

#include "core/base/TextNoCase.h"
#include "core/graphics/CFrameSet.h"
#include "core/graphics/CSprite.h"
#include "core/resources/CResourceManager.h"
#include "platform/system/SysStatus.h"

#include <memory>
#include <new>
#include <system_error>

CPictureLoader::~CPictureLoader()
{
    Stop();
    for (SReady& ready : m_Ready)
        delete ready.pSet;
}

bool CPictureLoader::Start(CResourceManager* manager, DWORD memoryFloor)
{
    if (m_Thread.joinable() || !manager || manager->m_Archives.GetSize() == 0)
        return false;
    m_Archives.clear();
    for (CArchiveRecord* record : manager->m_Archives)
        m_Archives.push_back(SArchive{record->m_sPath, record->m_nMinId, record->m_nMaxId});
    m_nMemoryFloor = memoryFloor;
    m_bStop = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_bDone = false;
    }
    try
    {
        m_Thread = std::thread(&CPictureLoader::Run, this);
    }
    catch (const std::system_error&)
    {
        Finish();
        return false;
    }
    return true;
}

void CPictureLoader::Stop()
{
    // Set before the join, since the worker tests the flag between pictures and would otherwise
    // run on through its list.
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
}

int32_t CPictureLoader::HandOver(CFrameSetCache& cache)
{
    // Without keeping, no reference would hold the sets, so they stay queued.
    if (!cache.IsKeeping())
        return 0;
    // The swap keeps the lock short: the cache work below runs without holding up the worker.
    std::vector<SReady> ready;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ready.swap(m_Ready);
    }
    int32_t moved = 0;
    for (SReady& item : ready)
    {
        if (cache.Find(item.id))
        {
            delete item.pSet;
            continue;
        }
        // Held by the cache's keeping alone until a sprite shares it.
        item.pSet->m_pKey = item.id;
        item.pSet->m_nRefs = 0;
        cache.Add(item.pSet, item.id);
        // Still 0 means that Add took no reference, as for id 0, which it refuses; no later
        // release would free the set, so it is dropped here.
        if (item.pSet->m_nRefs == 0)
        {
            cache.Remove(item.id);
            delete item.pSet;
            continue;
        }
        ++moved;
    }
    return moved;
}

void CPictureLoader::WaitUntilDone()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // A loader whose thread is not joinable has nothing to wait for and must not block.
    m_Done.wait(lock, [this] { return m_bDone || !m_Thread.joinable(); });
}

bool CPictureLoader::IsDone()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_bDone;
}

void CPictureLoader::Run()
{
    try
    {
        // The picture list holds bare pointers to these readers, so they must live until decoding
        // ends.
        std::vector<std::unique_ptr<CResourceArchive>> readers;
        std::vector<SPicture> pictures;
        uint64_t cost = 0;
        for (size_t i = 0; i < m_Archives.size() && !m_bStop; ++i)
        {
            readers.push_back(std::make_unique<CResourceArchive>());
            ListPictures(i, readers.back().get(), pictures, cost);
        }
        PFN_FREE_MEMORY freeMemory = m_pfnFreeMemory ? m_pfnFreeMemory : SysAvailablePhysicalMemory;
        // The whole list's cost is summed before the first decode: entries of 10 and 20 bytes cost
        // 60, and with a floor of 100 decoding stops once less than 160 is free.
        const uint64_t needed = m_nMemoryFloor + cost;
        for (const SPicture& picture : pictures)
        {
            if (m_bStop || freeMemory() < needed || !Decode(picture))
                break;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Short of memory: decoding ahead ends here, the game decodes the rest as it needs it.
    }
    Finish();
}

void CPictureLoader::Finish()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_bDone = true;
    m_Done.notify_all();
}

// Where id ranges overlap, the first archive wins, so ListPictures takes an id from one archive
// only. The archive count stands for no match.
size_t CPictureLoader::ChosenArchive(DWORD id) const
{
    for (size_t i = 0; i < m_Archives.size(); ++i)
    {
        if (m_Archives[i].minId <= id && id <= m_Archives[i].maxId)
            return i;
    }
    return m_Archives.size();
}

void CPictureLoader::ListPictures(size_t archive, CResourceArchive* reader, std::vector<SPicture>& pictures,
                                  uint64_t& cost)
{
    // A read that fails here is left to the game's own read of the picture, which reports it.
    reader->SetRetrying(false);
    if (!reader->Open(m_Archives[archive].path.GetString()))
        return;
    const DWORD count = reader->GetEntryCount();
    WCHAR name[CResourceArchive::NAME_CHARS + 1];
    WCHAR type[CResourceArchive::TYPE_CHARS + 1];
    for (DWORD index = 0; index < count && !m_bStop; ++index)
    {
        DWORD id = reader->GetEntryId((int)index);
        if (id == 0xFFFFFFFFu || ChosenArchive(id) != archive ||
            !reader->GetEntryName((int)index, name, type) || WideCompareNoCase(type, u"EBM") != 0)
            continue;
        pictures.push_back(SPicture{reader, (int)index, id});
        // 8-bit pixels double as they are decoded; 5:6:5 ones keep their size.
        cost += 2 * (uint64_t)reader->GetEntrySize((int)index, nullptr);
    }
}

// Gives true to go on with the next picture, even when this one was skipped, and false to end the
// run for lack of memory.
bool CPictureLoader::Decode(const SPicture& picture)
{
    void* data = nullptr;
    DWORD size = 0;
    if (!picture.pReader->ReadEntry(picture.index, &data, &size) || !data)
        return true;
    CFrameSet* decoded = nullptr;
    HRESULT hr = CSprite::DecodeSet(data, size, &decoded);
    // Other failures are left to the game's own load, as unreadable entries are.
    if (hr == E_OUTOFMEMORY)
        return false;
    if (FAILED(hr))
        return true;
    // Owns the set until push_back has succeeded; if that throws, the set is freed and Run catches
    // the error.
    std::unique_ptr<CFrameSet> set(decoded);
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Ready.push_back(SReady{picture.id, set.get()});
    set.release();
    return true;
}

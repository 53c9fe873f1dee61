#include "core/graphics/CPictureLoader.h"

#include "core/base/TextNoCase.h"
#include "core/graphics/CFrameSet.h"
#include "core/graphics/CSprite.h"
#include "core/resources/CResourceManager.h"

#include <system_error>

CPictureLoader::~CPictureLoader()
{
    Stop();
    for (SReady& ready : m_Ready)
        delete ready.pSet;
}

bool CPictureLoader::Start(CResourceManager* manager)
{
    if (m_Thread.joinable() || !manager || manager->m_Archives.GetSize() == 0)
        return false;
    m_Archives.clear();
    for (CArchiveRecord* record : manager->m_Archives)
        m_Archives.push_back(SArchive{record->m_sPath, record->m_nMinId, record->m_nMaxId});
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
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
}

int32_t CPictureLoader::HandOver(CFrameSetCache& cache)
{
    if (!cache.IsKeeping())
        return 0;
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
    m_Done.wait(lock, [this] { return m_bDone || !m_Thread.joinable(); });
}

bool CPictureLoader::IsDone()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_bDone;
}

void CPictureLoader::Run()
{
    for (size_t i = 0; i < m_Archives.size() && !m_bStop; ++i)
        Decode(i);
    Finish();
}

void CPictureLoader::Finish()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_bDone = true;
    m_Done.notify_all();
}

size_t CPictureLoader::ChosenArchive(DWORD id) const
{
    for (size_t i = 0; i < m_Archives.size(); ++i)
    {
        if (m_Archives[i].minId <= id && id <= m_Archives[i].maxId)
            return i;
    }
    return m_Archives.size();
}

void CPictureLoader::Decode(size_t archive)
{
    CResourceArchive reader;
    // A read that fails here is left to the game's own read of the picture, which reports it.
    reader.SetRetrying(false);
    if (!reader.Open(m_Archives[archive].path.GetString()))
        return;
    const DWORD count = reader.GetEntryCount();
    WCHAR name[CResourceArchive::NAME_CHARS + 1];
    WCHAR type[CResourceArchive::TYPE_CHARS + 1];
    for (DWORD index = 0; index < count && !m_bStop; ++index)
    {
        DWORD id = reader.GetEntryId((int)index);
        if (id == 0xFFFFFFFFu || ChosenArchive(id) != archive ||
            !reader.GetEntryName((int)index, name, type) || WideCompareNoCase(type, u"EBM") != 0)
            continue;
        void* data = nullptr;
        DWORD size = 0;
        if (!reader.ReadEntry((int)index, &data, &size) || !data)
            continue;
        CFrameSet* set = CSprite::DecodeSet(data, size);
        if (!set)
            continue;
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Ready.push_back(SReady{id, set});
    }
}

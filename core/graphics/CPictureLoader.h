// Decodes the eBM pictures of the resource archives ahead of time, on a thread of its own, so that a
// screen met for the first time finds its pictures decoded. The loader reads the archive files through
// archives of its own and keeps the sets it makes until HandOver moves them into the frame-set cache,
// which only the holder of the frame lock may touch.
#pragma once

#include "core/base/CWString.h"
#include "core/graphics/CFrameSetCache.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CResourceManager;

class CPictureLoader
{
public:
    CPictureLoader() = default;
    // Stops the thread and frees the sets never handed over.
    ~CPictureLoader();
    CPictureLoader(const CPictureLoader&) = delete;
    CPictureLoader& operator=(const CPictureLoader&) = delete;

    // Notes the manager's archives (each id is read from the archive the manager would choose for it)
    // and starts decoding their eBM entries in index order. False when already started, without
    // archives, or when no thread can be made.
    bool Start(CResourceManager* manager);
    // Ends the thread after the picture in hand; what is decoded stays for HandOver.
    void Stop();
    // Moves the decoded sets into the cache while it keeps sets (each held by the cache's keeping, as a
    // set a sprite loaded); a set whose key the cache has already is freed. The number moved.
    int32_t HandOver(CFrameSetCache& cache);
    // Waits until every picture is decoded or passed over, or the thread has stopped.
    void WaitUntilDone();
    bool IsDone();

private:
    struct SArchive
    {
        CWString path;
        DWORD minId;
        DWORD maxId;
    };
    struct SReady
    {
        DWORD id;
        CFrameSet* pSet;
    };

    void Run();
    void Decode(size_t archive);
    // The first noted archive whose range holds the id.
    size_t ChosenArchive(DWORD id) const;
    void Finish();

    std::vector<SArchive> m_Archives; // written before the thread starts, read by it only
    std::thread m_Thread;
    std::atomic<bool> m_bStop{false};
    std::mutex m_Lock; // guards what follows
    std::condition_variable m_Done;
    std::vector<SReady> m_Ready;
    bool m_bDone = false;
};

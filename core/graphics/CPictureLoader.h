// Decodes the eBM pictures of the resource archives ahead of time, on a thread of their own, so that a
// screen met for the first time finds its pictures decoded. The loader reads the archive files through
// archives of its own and keeps the sets it makes until HandOver moves them into the frame-set cache,
// which only the holder of the frame lock may touch.
//
// Decoding ahead is a convenience: it goes on only while the free memory is at least the floor given
// to Start plus what decoding every picture may cost, so that the game can still decode all it shows by
// itself without going below the floor. A picture decodes to at most twice its unpacked size (5:6:5
// pixels keep their size, 8-bit ones double), which bounds that cost. Decoding ahead stops for good at
// the first picture that finds less, and at the first allocation that fails on its thread; what is
// decoded stays.
#pragma once

#include "core/base/CWString.h"
#include "core/graphics/CFrameSetCache.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CResourceArchive;
class CResourceManager;

class CPictureLoader
{
public:
    // The free memory in bytes.
    typedef DWORD (*PFN_FREE_MEMORY)();

    CPictureLoader() = default;
    // Stops the thread and frees the sets never handed over.
    ~CPictureLoader();
    CPictureLoader(const CPictureLoader&) = delete;
    CPictureLoader& operator=(const CPictureLoader&) = delete;

    // Notes the manager's archives (each id is read from the archive the manager would choose for it)
    // and starts decoding their eBM entries in index order while the free memory stays at or above
    // memoryFloor plus twice their unpacked sizes. False when already started, without archives, or
    // when no thread can be made.
    bool Start(CResourceManager* manager, DWORD memoryFloor);
    // Ends the thread after the picture in hand; what is decoded stays for HandOver.
    void Stop();
    // Moves the decoded sets into the cache while it keeps sets (each held by the cache's keeping, as a
    // set a sprite loaded); a set whose key the cache has already is freed. The number moved.
    int32_t HandOver(CFrameSetCache& cache);
    // Waits until every picture is decoded or passed over, or the thread has stopped.
    void WaitUntilDone();
    bool IsDone();
    // Where the free memory is read (the system's figure by default); set before Start.
    void SetFreeMemoryQuery(PFN_FREE_MEMORY query) { m_pfnFreeMemory = query; }

private:
    struct SArchive
    {
        CWString path;
        DWORD minId;
        DWORD maxId;
    };
    struct SPicture
    {
        CResourceArchive* pReader;
        int index;
        DWORD id;
    };
    struct SReady
    {
        DWORD id;
        CFrameSet* pSet;
    };

    void Run();
    // Lists the eBM entries whose ids are read from the reader's archive and adds what decoding them
    // may cost.
    void ListPictures(size_t archive, CResourceArchive* reader, std::vector<SPicture>& pictures,
                      uint64_t& cost);
    // False when decoding ahead must stop: the picture's memory could not be had.
    bool Decode(const SPicture& picture);
    // The first noted archive whose range holds the id.
    size_t ChosenArchive(DWORD id) const;
    void Finish();

    std::vector<SArchive> m_Archives; // written before the thread starts, read by it only
    DWORD m_nMemoryFloor = 0;         // as m_Archives
    PFN_FREE_MEMORY m_pfnFreeMemory = nullptr;
    std::thread m_Thread;
    std::atomic<bool> m_bStop{false};
    std::mutex m_Lock; // guards what follows
    std::condition_variable m_Done;
    std::vector<SReady> m_Ready;
    bool m_bDone = false;
};

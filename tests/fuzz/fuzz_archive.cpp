// Opens an archive image held in memory (through the file table) and reads every entry by id, by
// index and by name, plus the header fields.
#include "core/resources/CResourceArchive.h"
#include "core/resources/CResourceManager.h"
#include "platform/system/SysFatal.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysTime.h"

#include <cstdlib>
#include <cstring>

namespace
{
const uint8_t* g_pImage = nullptr;
size_t g_nImageSize = 0;
size_t g_nPosition = 0;
constexpr SYSFILE MEM_FILE = 3;

SYSFILE MemOpen(const char*, int mode)
{
    g_nPosition = 0;
    return mode == SYSFILE_READ ? MEM_FILE : SYSFILE_INVALID;
}

void MemClose(SYSFILE) {}

int64_t MemRead(SYSFILE, void* buffer, size_t count)
{
    size_t n = g_nPosition < g_nImageSize ? g_nImageSize - g_nPosition : 0;
    if (n > count)
        n = count;
    if (n)
        std::memcpy(buffer, g_pImage + g_nPosition, n);
    g_nPosition += n;
    return (int64_t)n;
}

bool MemSeek(SYSFILE, int64_t position)
{
    if (position < 0)
        return false;
    g_nPosition = (size_t)position;
    return true;
}

int64_t MemSize(SYSFILE)
{
    return (int64_t)g_nImageSize;
}

SSysFileOps MakeMemOps()
{
    SSysFileOps ops = SysDefaultFileOps();
    ops.pfnOpen = MemOpen;
    ops.pfnClose = MemClose;
    ops.pfnRead = MemRead;
    ops.pfnSeek = MemSeek;
    ops.pfnSize = MemSize;
    return ops;
}
const SSysFileOps g_MemOps = MakeMemOps();

// Entries that state more than this are only asked for their size, to keep each run small.
constexpr DWORD MAX_UNPACKED = 1u << 24;
} // namespace

namespace
{
void ReadAll(size_t size)
{
    CResourceManager manager;
    if (manager.AddArchive(u"mem.arc") != 0)
        return;
    CResourceArchive* archive = manager.GetArchive(0);
    DWORD minId = 0, maxId = 0;
    archive->GetIdRange(&minId, &maxId);
    WCHAR title[40];
    archive->ReadHeaderText(title, 40);
    archive->ReadHeaderDword();
    manager.GetTotalEntryCount();

    DWORD count = archive->GetStoredCount();
    for (DWORD i = 0; i < count && i < 4096; ++i)
    {
        DWORD packed = 0;
        DWORD unpacked = archive->GetEntrySize((int)i, &packed);
        DWORD id = archive->GetEntryId((int)i);
        if (unpacked == 0 || unpacked > MAX_UNPACKED || packed > size)
            continue;
        void* out = nullptr;
        DWORD outSize = 0;
        if (archive->ReadEntry((int)i, &out, &outSize))
        {
            if (outSize != unpacked)
                std::abort();
            std::free(out);
        }
        // A damaged index need not be sorted, so the id may lead to another entry.
        DWORD idPacked = 0;
        DWORD idSize = manager.GetResourceSize(id, &idPacked);
        out = nullptr;
        if (idSize != 0 && idSize <= MAX_UNPACKED && idPacked <= size &&
            manager.GetResource(id, &out, &outSize))
            std::free(out);
        WCHAR name[CResourceArchive::NAME_CHARS + 1], type[CResourceArchive::TYPE_CHARS + 1];
        if (archive->GetEntryName((int)i, name, type))
        {
            int found = archive->FindIndexByName(name, type);
            if (found < 0 || (DWORD)found > i)
                std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SysSetFileOps(&g_MemOps);
    SysSetSleepHook([](DWORD) {});
    SysSetFatalSink(nullptr);
    g_pImage = data;
    g_nImageSize = size;
    ReadAll(size);
    // The archive is closed through the memory table too.
    SysSetFileOps(nullptr);
    return 0;
}

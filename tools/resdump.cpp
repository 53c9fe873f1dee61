// resdump ARCHIVE: lists the entries (id, name, type, packed and unpacked size), one a line.
// resdump ARCHIVE ID: writes the unpacked entry to stdout.
#include "tools/lib/CArchiveManifest.h"
#include "tools/lib/ToolFiles.h"

#include "core/resources/CResourceArchive.h"
#include "platform/system/SysFatal.h"
#include "platform/system/SysText.h"
#include "platform/system/SysTime.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Set by the fatal sink and read in DumpEntry once ReadById has failed, to choose between the two
// error messages. It is not cleared again, which is enough because a run dumps at most one entry.
bool g_bReadFailed = false;

void OnFatal(const WCHAR*)
{
    g_bReadFailed = true;
}

// A tool gains nothing by waiting for a removed card to come back.
void NoSleep(DWORD) {}

int ListEntries(CResourceArchive& archive, const char* path)
{
    DWORD count = archive.GetStoredCount();
    for (DWORD i = 0; i < count; ++i)
    {
        // The extra element leaves room for the terminator, since both buffers are later converted
        // as plain strings.
        WCHAR name[CResourceArchive::NAME_CHARS + 1];
        WCHAR type[CResourceArchive::TYPE_CHARS + 1];
        DWORD packed = 0;
        DWORD unpacked = archive.GetEntrySize((int)i, &packed);
        // Both buffers are uninitialised until this succeeds, so it has to come before the printf.
        // A failure at entry 5 leaves the lines for 0 to 4 already written, and the exit code 1
        // marks the list as incomplete.
        if (!archive.GetEntryName((int)i, name, type))
        {
            std::fprintf(stderr, "resdump: %s: index read failed\n", path);
            return 1;
        }
        std::printf("%u %s %s %u %u\n", archive.GetEntryId((int)i), SysUtf16ToUtf8(name).c_str(),
                    SysUtf16ToUtf8(type).c_str(), packed, unpacked);
    }
    return ToolFlushStdout("resdump") ? 0 : 1;
}

// Returns the process exit code: 2 for an id that does not parse, 1 for a missing entry or a
// failed read or flush, 0 on success.
int DumpEntry(CResourceArchive& archive, const char* path, const char* idText)
{
    DWORD id = 0;
    if (!CArchiveManifest::ParseId(idText, id))
    {
        std::fprintf(stderr, "resdump: bad id '%s'\n", idText);
        return 2;
    }
    // Looked up first so that an unknown id gets its own message and is not reported as damaged
    // data.
    if (archive.FindIndexByIdLocked(id) < 0)
    {
        std::fprintf(stderr, "resdump: %s: no entry %s\n", path, idText);
        return 1;
    }
    void* data = nullptr;
    DWORD size = 0;
    if (!archive.ReadById(id, &data, &size))
    {
        std::fprintf(stderr, "resdump: %s: entry %s: %s\n", path, idText,
                     g_bReadFailed ? "read failed" : "damaged data");
        return 1;
    }
    std::fwrite(data, 1, size, stdout);
    // The buffer filled in by ReadById is owned here and is released with free, not delete.
    std::free(data);
    return ToolFlushStdout("resdump") ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: resdump ARCHIVE [ID]\n");
        return 2;
    }
    // Both hooks go in before Open so that they also cover reads made while opening.
    SysSetSleepHook(NoSleep);
    SysSetFatalSink(OnFatal);
    CResourceArchive archive;
    if (!archive.Open(SysUtf8ToUtf16(argv[1]).c_str()))
    {
        std::fprintf(stderr, "resdump: %s: cannot open or not an archive\n", argv[1]);
        return 1;
    }
    return argc == 2 ? ListEntries(archive, argv[1]) : DumpEntry(archive, argv[1], argv[2]);
}

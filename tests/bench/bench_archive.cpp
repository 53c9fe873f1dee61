// Opening an archive (index load) and reading entries by id, from a file packed at start.
#include "core/resources/CResourceArchive.h"
#include "platform/system/SysText.h"
#include "tools/lib/CArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The same seed and size give the same bytes, so runs stay comparable.
std::vector<BYTE> BenchBytes(DWORD seed, size_t size)
{
    std::vector<BYTE> bytes(size);
    DWORD state = seed;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The top three bits of state are zero for about one step in eight; then bits 16 to 23
        // give the byte. Otherwise it is i / 64, so bytes 128 to 191 hold 2, and the cast wraps to
        // 0 again at i = 16384.
        bytes[i] = (state >> 29) == 0 ? (BYTE)(state >> 16) : (BYTE)(i / 64);
    }
    return bytes;
}

// 1000 entries of 4 KiB and one of 256 KiB (id 5000), image-like data that packs about 4:1; the file
// is removed at exit.
struct SBenchArchive
{
    std::filesystem::path file;
    std::u16string path;

    // The process id keeps two runs at once from sharing a file. path is built from file, which
    // works because file is declared, and so initialised, first.
    SBenchArchive()
        : file(std::filesystem::temp_directory_path() /
               ("fz_bench_archive_" + std::to_string(::getpid()) + ".arc")),
          path(SysUtf8ToUtf16(file.c_str()))
    {
        CArchiveWriter writer;
        for (DWORD id = 1; id <= 1000; ++id)
        {
            std::vector<BYTE> bytes = BenchBytes(id, 4096);
            writer.AddEntry(id, u"e", u"EBM", bytes.data(), bytes.size());
        }
        std::vector<BYTE> big = BenchBytes(5000, 256 * 1024);
        writer.AddEntry(5000, u"big", u"EBM", big.data(), big.size());
        writer.WriteFile(path.c_str());
    }
    ~SBenchArchive() { std::filesystem::remove(file); }
};

// The archive is packed on the first call and shared by both benchmarks; each calls this before
// its timed loop, so packing is not measured.
const std::u16string& ArchivePath()
{
    static SBenchArchive archive;
    return archive.path;
}

void BM_OpenArchive(benchmark::State& state)
{
    const std::u16string& path = ArchivePath();
    for (auto _ : state)
    {
        CResourceArchive archive;
        benchmark::DoNotOptimize(archive.Open(path.c_str()));
    }
}
BENCHMARK(BM_OpenArchive);

void BM_ReadById(benchmark::State& state)
{
    CResourceArchive archive(ArchivePath().c_str());
    DWORD id = (DWORD)state.range(0);
    DWORD unpacked = archive.GetSizeById(id, nullptr);
    for (auto _ : state)
    {
        void* data = nullptr;
        DWORD size = 0;
        if (!archive.ReadById(id, &data, &size))
            state.SkipWithError("read failed");
        // The caller owns the buffer; freeing it is part of the time measured.
        std::free(data);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * unpacked);
}
BENCHMARK(BM_ReadById)->Arg(500)->Arg(5000);
} // namespace

BENCHMARK_MAIN();

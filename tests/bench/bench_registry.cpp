// Registry reads and writes as the game and the keeper make them (a key opened, one value, the key
// closed), on the registry file and in memory, one value read through an open key from an unchanged
// file (small, and grown to 1 MB), and the keeper's look for the game's window.
#include "core/settings/CRegistryKey.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "platform/system/SysText.h"
#include "platform/system/SysWindow.h"
#include "tests/bench/BenchRegistryFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
const WCHAR KEY_PATH[] = u"SOFTWARE\\Velkoworks\\Fizzlo VGA SA";

// A registry file in a temporary folder holding a game key of 40 values; removed at exit.
struct SBenchRegistry
{
    std::filesystem::path dir;

    SBenchRegistry()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fz_bench_registry_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            abort();
        dir = pattern;
        setenv("FIZZLO_REGISTRY", (dir / "registry.txt").c_str(), 1);
        Fill();
    }
    ~SBenchRegistry()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void Fill()
    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, TRUE);
        for (int i = 0; i < 40; ++i)
        {
            std::u16string name = u"Value" + std::u16string(1, (char16_t)(u'A' + i));
            key.WriteDword(name.c_str(), (DWORD)i);
        }
        key.WriteString(u"ResFilter", u"1.0");
    }
};

SBenchRegistry& Registry()
{
    static SBenchRegistry registry;
    return registry;
}

void ReadLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, FALSE);
        benchmark::DoNotOptimize(key.ReadDword(u"ValueT", REG_NO_DEFAULT));
        CWString filter = key.ReadString(u"ResFilter", nullptr);
        benchmark::DoNotOptimize(filter.GetString());
    }
}

void BM_FileRegistryRead(benchmark::State& state)
{
    Registry();
    ReadLoop(state);
}
BENCHMARK(BM_FileRegistryRead);

void BM_MemoryRegistryRead(benchmark::State& state)
{
    CSysMemoryRegistry memory;
    SysRegSetStore(&memory);
    SBenchRegistry::Fill();
    ReadLoop(state);
    SysRegSetStore(nullptr);
}
BENCHMARK(BM_MemoryRegistryRead);

// One value through a key kept open, the file unchanged between reads: the 40 values of Fill alone
// (argument 0), and with the key grown until the file holds the argument's bytes.
void BM_FileRegistryReadOne(benchmark::State& state)
{
    SBenchRegistry& registry = Registry();
    std::string path = (registry.dir / ("read-" + std::to_string(state.range(0)) + ".txt")).string();
    bool made = std::filesystem::exists(path);
    setenv("FIZZLO_REGISTRY", path.c_str(), 1);
    if (!made)
    {
        SBenchRegistry::Fill();
        if (state.range(0) > 0)
            PadRegistryFile(path, SysUtf16ToUtf8(KEY_PATH), (uintmax_t)state.range(0));
    }
    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, FALSE);
        for (auto _ : state)
            benchmark::DoNotOptimize(key.ReadDword(u"ValueT", REG_NO_DEFAULT));
    }
    setenv("FIZZLO_REGISTRY", (registry.dir / "registry.txt").c_str(), 1);
}
BENCHMARK(BM_FileRegistryReadOne)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// Each write is synced to disk before it replaces the file.
void BM_FileRegistryWrite(benchmark::State& state)
{
    Registry();
    DWORD n = 0;
    for (auto _ : state)
    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, TRUE);
        key.WriteDword(u"propFSGameActive", ++n);
    }
}
BENCHMARK(BM_FileRegistryWrite)->Unit(benchmark::kMicrosecond);

// The keeper's once-a-second look, with the game's window and three others in the directory.
void BM_WindowFind(benchmark::State& state)
{
    Registry();
    const RECT full{0, 0, 480, 640};
    SYSWND windows[] = {SysWindowCreate(u"Velko Fizzlo VGA 1.1 WndCls", u"Velko Fizzlo VGA 1.1", full, true),
                        SysWindowCreate(u"Dialog", u"", RECT{0, 0, 100, 100}, true),
                        SysWindowCreate(u"Launcher", u"", full, true),
                        SysWindowCreate(u"Other", u"", full, false)};
    for (auto _ : state)
        benchmark::DoNotOptimize(SysWindowFind(u"Velko Fizzlo VGA 1.1 WndCls", nullptr));
    for (SYSWND w : windows)
        SysWindowDestroy(w);
}
BENCHMARK(BM_WindowFind);
} // namespace

BENCHMARK_MAIN();

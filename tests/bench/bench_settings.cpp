// Settings files: loading a layout image (parsed in place) and reading values from it.
#include "core/settings/CIniStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A layout of 200 sections of 20 entries, like the game's gui settings.
std::vector<BYTE> LayoutImage()
{
    CIniStore store;
    store.NewFile(FALSE);
    for (int s = 0; s < 200; ++s)
    {
        int32_t index = store.AddSection(0, ("section_" + std::to_string(s)).c_str(), 1024);
        // Each value is four numbers in one string, the form that GetRect reads back in the lookup
        // benchmark.
        for (int k = 0; k < 20; ++k)
            store.SetRaw(index, ("key_" + std::to_string(k)).c_str(), "12 34 560 780");
    }
    BYTE* image = nullptr;
    int32_t size = 0;
    store.BuildImage(0, &image, &size);
    std::vector<BYTE> out(image, image + size);
    // The image is a malloc block that belongs to the caller, so it is freed once the vector holds
    // its bytes.
    std::free(image);
    return out;
}

void BM_LoadLayout(benchmark::State& state)
{
    std::vector<BYTE> image = LayoutImage();
    for (auto _ : state)
    {
        CIniStore store;
        // Parsing works inside the buffer it is given, so each pass loads a fresh copy and the
        // image stays intact; the allocation and copy count in the measured time.
        void* copy = std::malloc(image.size());
        std::memcpy(copy, image.data(), image.size());
        benchmark::DoNotOptimize(store.LoadFromMemory(copy, (int32_t)image.size(), u"mem"));
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)image.size());
}
BENCHMARK(BM_LoadLayout);

void BM_FindSectionAndReadRect(benchmark::State& state)
{
    std::vector<BYTE> image = LayoutImage();
    CIniStore store;
    void* copy = std::malloc(image.size());
    std::memcpy(copy, image.data(), image.size());
    store.LoadFromMemory(copy, (int32_t)image.size(), u"mem");
    RECT rect;
    for (auto _ : state)
    {
        // Both names must be ones LayoutImage writes (section_0 to section_199, key_0 to key_19),
        // since the section is used directly; key_19 is the last one added to its section.
        CIniSection* section = store.FindSection("section_150");
        benchmark::DoNotOptimize(section->GetRect("key_19", &rect));
    }
}
BENCHMARK(BM_FindSectionAndReadRect);
} // namespace

BENCHMARK_MAIN();

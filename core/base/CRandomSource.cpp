/*
 * Keeps two independent random streams, each with an installable source and a built-in fallback.
 * Installing swaps a pointer and returns the old one, so a caller can restore it later. A source
 * must outlive its installation, since draws call it through the bare pointer.
 */
#include "core/base/CRandomSource.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<CRandomSource*> g_pInstalled{nullptr};
std::atomic<CRandomSource*> g_pEffects{nullptr};
std::atomic<uint32_t> g_nEffectsState{1};
} // namespace

CRandomSource::~CRandomSource() = default;

int32_t CRandomSource::Next()
{
    return (int32_t)std::rand();
}

CRandomSource* CRandomSource::Install(CRandomSource* source)
{
    return g_pInstalled.exchange(source);
}

CRandomSource* CRandomSource::Installed()
{
    return g_pInstalled.load();
}

int32_t GameRand()
{
    CRandomSource* source = g_pInstalled.load();
    return source ? source->Next() : (int32_t)std::rand();
}

CRandomSource* CRandomSource::InstallEffects(CRandomSource* source)
{
    return g_pEffects.exchange(source);
}

int32_t EffectsRand()
{
    if (CRandomSource* source = g_pEffects.load())
        return source->Next();
    // A linear congruential step; the high bits are the better ones.
    uint32_t state = g_nEffectsState.load(std::memory_order_relaxed) * 1103515245u + 12345u;
    g_nEffectsState.store(state, std::memory_order_relaxed);
    // From the initial state 1 the step gives 1103527590, so the result is 16838; the mask keeps
    // results within 0 to 32767.
    return (int32_t)((state >> 16) & 0x7FFF);
}

void SeedEffectsRand(uint32_t seed)
{
    g_nEffectsState.store(seed, std::memory_order_relaxed);
}

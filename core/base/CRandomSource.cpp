#include "core/base/CRandomSource.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<CRandomSource*> g_pInstalled{nullptr};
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

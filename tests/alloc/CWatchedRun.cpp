/*
 * Starts the run once the base is constructed and ends it in the destructor, so the run lasts as
 * long as the object; the display callbacks just report success.
 */
#include "tests/alloc/CWatchedRun.h"

namespace
{
AppConfig WatchedConfig()
{
    return AppConfig{nullptr, u"Watched run", nullptr, 30, 30, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}, 0};
}
} // namespace

CWatchedRun::CWatchedRun() : CApplication(WatchedConfig())
{
    BeginRun();
}

CWatchedRun::~CWatchedRun()
{
    EndRun();
}

HRESULT CWatchedRun::OnDisplayOpened(CKitDisplay*, void*)
{
    return S_OK;
}

HRESULT CWatchedRun::RestoreGraphics(CKitDisplay*, void*)
{
    return S_OK;
}

HRESULT CWatchedRun::DrawFrame(CKitSurface*, DWORD)
{
    return S_OK;
}

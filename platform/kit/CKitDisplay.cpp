/*
 * Owns the back buffer and hands each flipped frame to one of two receivers: a CKitSdlScreen, or a
 * CKitNullScript when FIZZLO_VIDEO is exactly "null". Open makes the surface first and then one
 * receiver; if the receiver fails, the surface is released again and the display stays closed.
 * Flip and StylusToDisplay choose their path by which pointer is set. Close undoes Open and may be
 * repeated, so Open begins with it.
 */
#include "platform/kit/CKitDisplay.h"

#include "platform/kit/CKitNullScript.h"
#include "platform/kit/CKitSdlScreen.h"
#include "platform/kit/CKitTimer.h"

#include <cstdlib>
#include <cstring>

CKitDisplay::CKitDisplay(CKitRoot* root) : m_BackBuffer(root) {}

CKitDisplay::~CKitDisplay()
{
    Close();
}

HRESULT CKitDisplay::Open(DWORD flags, void* window, const LONG* /*sizeWords*/)
{
    Close();
    LONG width = (flags & KIT_DISPLAY_FULL_RESOLUTION) ? 480 : 240;
    LONG height = (flags & KIT_DISPLAY_FULL_RESOLUTION) ? 640 : 320;
    HRESULT hr = m_BackBuffer.CreateSurface(KIT_CREATE_CLEAR, width, height);
    if (FAILED(hr))
        return hr;
    const char* video = std::getenv("FIZZLO_VIDEO");
    if (!video || std::strcmp(video, "null") != 0)
    {
        m_pScreen = std::make_unique<CKitSdlScreen>();
        hr = m_pScreen->Open(window, width, height);
        if (FAILED(hr))
        {
            m_pScreen.reset();
            m_BackBuffer.ReleaseSurface();
            return hr;
        }
    }
    else
    {
        m_pScript = std::make_unique<CKitNullScript>();
        if (!m_pScript->Load())
        {
            m_pScript.reset();
            m_BackBuffer.ReleaseSurface();
            return ERR_FAILED;
        }
        // Lock-step is set on CKitTimer itself, not on an object, so it stays on until Close turns
        // it off.
        if (m_pScript->IsLockStep())
            CKitTimer::SetLockStep(true);
    }
    m_bOpen = true;
    return S_OK;
}

HRESULT CKitDisplay::Close()
{
    if (m_pScreen)
        m_pScreen->Close();
    // Must come before the script is reset: the script holds the answer whether Open turned
    // lock-step on.
    if (m_pScript && m_pScript->IsLockStep())
        CKitTimer::SetLockStep(false);
    m_pScreen.reset();
    m_pScript.reset();
    m_BackBuffer.ReleaseSurface();
    m_bOpen = false;
    return S_OK;
}

HRESULT CKitDisplay::Flip()
{
    if (!m_bOpen)
        return ERR_FAILED;
    if (m_pScreen)
        return m_pScreen->Present(m_BackBuffer.Pixels(), m_BackBuffer.GetWidth(), m_BackBuffer.GetHeight());
    if (m_pScript)
        m_pScript->OnPresented(m_BackBuffer);
    return S_OK;
}

HRESULT CKitDisplay::Suspend()
{
    return S_OK;
}

HRESULT CKitDisplay::Resume()
{
    return S_OK;
}

HRESULT CKitDisplay::SetDisplayMode(DWORD)
{
    return S_OK;
}

HRESULT CKitDisplay::StylusToDisplay(POINT* point) const
{
    if (!point)
        return E_INVALIDARG;
    if (m_pScreen)
        m_pScreen->WindowToBackBuffer(point);
    return S_OK;
}

#include "platform/kit/CKitSdlScreen.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CKitSdlScreen::~CKitSdlScreen()
{
    Close();
}

HRESULT CKitSdlScreen::Fail(const char* what)
{
    std::fprintf(stderr,
                 "fizzlo: cannot open the display: %s (%s).\n"
                 "Run with FIZZLO_VIDEO=null to run without a window.\n",
                 what, SDL_GetError());
    Close();
    return ERR_FAILED;
}

HRESULT CKitSdlScreen::Open(void* window, LONG width, LONG height)
{
    Close();
    if (!SDL_WasInit(SDL_INIT_VIDEO))
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Fail("no video device");
        m_bOwnVideo = true;
    }
    // Without a desktop SDL falls back to drivers that show nothing; take them only when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !std::getenv("SDL_VIDEODRIVER"))
    {
        SDL_SetError("no desktop to show a window on");
        return Fail("no video device");
    }
    SDL_Rect usable{0, 0, width, height};
    int displayIndex = window ? SDL_GetWindowDisplayIndex((SDL_Window*)window) : 0;
    if (SDL_GetDisplayUsableBounds(displayIndex < 0 ? 0 : displayIndex, &usable) != 0)
        usable = SDL_Rect{0, 0, width, height};
    m_nScale = std::max<LONG>(1, std::min(usable.w / width, usable.h / height));

    if (window)
    {
        m_pWindow = (SDL_Window*)window;
        SDL_SetWindowSize(m_pWindow, width * m_nScale, height * m_nScale);
    }
    else
    {
        m_pWindow = SDL_CreateWindow("Fizzlo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width * m_nScale, height * m_nScale, SDL_WINDOW_SHOWN);
        if (!m_pWindow)
            return Fail("no window");
        m_bOwnWindow = true;
    }
    m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, 0);
    m_bOwnRenderer = m_pRenderer != nullptr;
    if (!m_pRenderer)
        m_pRenderer = SDL_GetRenderer(m_pWindow); // the window may come with one
    if (!m_pRenderer)
        return Fail("no renderer");
    m_pTexture =
        SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_pTexture)
        return Fail("no texture");
    return S_OK;
}

void CKitSdlScreen::Close()
{
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    if (m_pRenderer && m_bOwnRenderer)
        SDL_DestroyRenderer(m_pRenderer);
    if (m_pWindow && m_bOwnWindow)
        SDL_DestroyWindow(m_pWindow);
    if (m_bOwnVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_pTexture = nullptr;
    m_pRenderer = nullptr;
    m_pWindow = nullptr;
    m_bOwnWindow = false;
    m_bOwnRenderer = false;
    m_bOwnVideo = false;
}

HRESULT CKitSdlScreen::Present(const WORD* pixels, LONG width, LONG height)
{
    if (!m_pTexture || !pixels)
        return ERR_FAILED;
    if (SDL_UpdateTexture(m_pTexture, nullptr, pixels, width * (int)sizeof(WORD)) != 0)
        return ERR_FAILED;
    // Follow the window's current size: the largest integer scale that fits, centred.
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(m_pRenderer, &outW, &outH) == 0 && outW > 0 && outH > 0)
    {
        m_nScale = std::max<LONG>(1, std::min(outW / width, outH / height));
        m_nOffsetX = std::max<LONG>(0, (outW - width * m_nScale) / 2);
        m_nOffsetY = std::max<LONG>(0, (outH - height * m_nScale) / 2);
    }
    SDL_Rect dst{m_nOffsetX, m_nOffsetY, width * m_nScale, height * m_nScale};
    SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_pRenderer);
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, &dst);
    SDL_RenderPresent(m_pRenderer);
    return S_OK;
}

void CKitSdlScreen::WindowToBackBuffer(POINT* point) const
{
    auto down = [](LONG v, LONG scale) { return v >= 0 ? v / scale : -((-v + scale - 1) / scale); };
    point->x = down(point->x - m_nOffsetX, m_nScale);
    point->y = down(point->y - m_nOffsetY, m_nScale);
}

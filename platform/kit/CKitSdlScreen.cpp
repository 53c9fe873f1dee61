#include "platform/kit/CKitSdlScreen.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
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
    m_nWidth = width;
    m_nHeight = height;
    if (window)
        m_pWindow = (SDL_Window*)window;
    else
    {
        m_pWindow = SDL_CreateWindow("Fizzlo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_SHOWN);
        if (!m_pWindow)
            return Fail("no window");
        m_bOwnWindow = true;
    }
    // The renderer may make the window again at the place it was made at, so it comes first.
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
    Place();
    return S_OK;
}

void CKitSdlScreen::Place()
{
    // A window manager tells its frame once it has taken the window: wait a little for that.
    int top = 0, left = 0, bottom = 0, right = 0;
    bool shown = (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_SHOWN) != 0;
    for (Uint64 end = SDL_GetTicks64() + kFrameWaitMs;;)
    {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(m_pWindow, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;
        if (!shown || top || left || bottom || right || SDL_GetTicks64() >= end)
            break;
        SDL_Delay(5);
    }
    // The whole window, frame included, goes inside the usable area of its display.
    int displayIndex = SDL_GetWindowDisplayIndex(m_pWindow);
    SDL_Rect usable{0, 0, (int)m_nWidth, (int)m_nHeight};
    if (SDL_GetDisplayUsableBounds(displayIndex < 0 ? 0 : displayIndex, &usable) != 0)
        usable = SDL_Rect{0, 0, (int)m_nWidth, (int)m_nHeight};
    RECT area{usable.x + left, usable.y + top, usable.x + usable.w - right, usable.y + usable.h - bottom};
    RECT client = FitWindow(area, m_nWidth, m_nHeight);
    SDL_SetWindowResizable(m_pWindow, SDL_TRUE);
    SDL_SetWindowMinimumSize(m_pWindow, (int)std::max<LONG>(1, m_nWidth / 2),
                             (int)std::max<LONG>(1, m_nHeight / 2));
    SDL_SetWindowSize(m_pWindow, (int)(client.right - client.left), (int)(client.bottom - client.top));
    SDL_SetWindowPosition(m_pWindow, (int)client.left, (int)client.top);
    m_rcDest = RECT{0, 0, client.right - client.left, client.bottom - client.top};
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
    // Follow the window's current size, keeping the picture's aspect.
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(m_pRenderer, &outW, &outH) == 0 && outW > 0 && outH > 0)
        m_rcDest = Letterbox(outW, outH, width, height);
    SDL_Rect dst{(int)m_rcDest.left, (int)m_rcDest.top, (int)(m_rcDest.right - m_rcDest.left),
                 (int)(m_rcDest.bottom - m_rcDest.top)};
    SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_pRenderer);
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, &dst);
    SDL_RenderPresent(m_pRenderer);
    return S_OK;
}

void CKitSdlScreen::WindowToBackBuffer(POINT* point) const
{
    if (m_nWidth > 0 && m_nHeight > 0)
        *point = OutputToPicture(*point, m_rcDest, m_nWidth, m_nHeight);
}

RECT CKitSdlScreen::FitWindow(const RECT& area, LONG width, LONG height)
{
    LONG areaW = area.right - area.left;
    LONG areaH = area.bottom - area.top;
    LONG scale = std::max<LONG>(1, std::min(areaW / width, areaH / height));
    LONG w = width * scale;
    LONG h = height * scale;
    // A picture larger than the area at scale 1 keeps its top left corner inside it.
    LONG x = area.left + std::max<LONG>(0, (areaW - w) / 2);
    LONG y = area.top + std::max<LONG>(0, (areaH - h) / 2);
    return RECT{x, y, x + w, y + h};
}

RECT CKitSdlScreen::Letterbox(LONG outWidth, LONG outHeight, LONG width, LONG height)
{
    // The larger side ratio that fits, in whole pixels: w / width <= outWidth / width and so on.
    LONG w = outWidth;
    LONG h = (LONG)((int64_t)outWidth * height / width);
    if (h > outHeight)
    {
        h = outHeight;
        w = (LONG)((int64_t)outHeight * width / height);
    }
    LONG x = (outWidth - w) / 2;
    LONG y = (outHeight - h) / 2;
    return RECT{x, y, x + w, y + h};
}

POINT CKitSdlScreen::OutputToPicture(POINT point, const RECT& dest, LONG width, LONG height)
{
    LONG w = std::max<LONG>(1, dest.right - dest.left);
    LONG h = std::max<LONG>(1, dest.bottom - dest.top);
    auto down = [](int64_t v, int64_t d) { return (LONG)(v >= 0 ? v / d : -((-v + d - 1) / d)); };
    return POINT{down((int64_t)(point.x - dest.left) * width, w),
                 down((int64_t)(point.y - dest.top) * height, h)};
}

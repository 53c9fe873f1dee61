/*
 * Shows a 5:6:5 picture in an SDL window, scaled with its aspect kept and black bars around it.
 * Open gets or borrows the video subsystem, window and renderer, and the m_bOwn flags record which
 * of them Close must destroy. Present uploads what differs from m_Shown, a copy of the texture's
 * content, and draws only when something calls for it. OnWindowEvent merely sets flags, which
 * Present and FollowFrame take up later. The static functions at the end do the geometry and touch
 * no window.
 */
#include "platform/kit/CKitSdlScreen.h"

#include "platform/system/SysAppWindow.h"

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
    // The SDL error is printed before Close, whose own SDL calls could replace it. Close copes
    // with a half-finished Open, so each step there can end in Fail.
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
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!m_pWindow)
            return Fail("no window");
        m_bOwnWindow = true;
    }
    // The renderer may make the window again at the place it was made at, so it comes first.
    m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, 0);
    // A window can have only one renderer, so creation fails on a window that already has one.
    // That one is then borrowed and left alive by Close.
    m_bOwnRenderer = m_pRenderer != nullptr;
    if (!m_pRenderer)
        m_pRenderer = SDL_GetRenderer(m_pWindow); // the window may come with one
    if (!m_pRenderer)
        return Fail("no renderer");
    // The texture has the format of the back buffer, so its words are uploaded without conversion.
    m_pTexture =
        SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_pTexture)
        return Fail("no texture");
    m_nWindowId = SDL_GetWindowID(m_pWindow);
    // Comes after the window id is set, because the callback compares events with it.
    SDL_AddEventWatch(OnWindowEvent, this);
    m_bWatching = true;
    m_X11.Attach(m_pWindow);
    m_bShowAtFirstPicture = (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_SHOWN) == 0;
    if (m_bShowAtFirstPicture)
    {
        // Not seen yet: it is placed once for the frame it will have.
        RECT frame{0, 0, 0, 0};
        if (m_X11.AskFrame(&frame, kFrameAnswerMs))
            SDL_PumpEvents(); // SDL takes the frame too, and places the window by it
        Place(&frame);
    }
    else
        Place();
    return S_OK;
}

bool CKitSdlScreen::GetFrame(RECT* frame) const
{
    int top = 0, left = 0, bottom = 0, right = 0;
    // The rectangle holds four border widths, not a position. The result is false both for a
    // window without borders and when SDL cannot tell them.
    if (SDL_GetWindowBordersSize(m_pWindow, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    *frame = RECT{left, top, right, bottom};
    return top || left || bottom || right;
}

void CKitSdlScreen::Place(const RECT* given)
{
    // A window manager tells its frame once it has taken the window: wait a little for that.
    RECT frame{0, 0, 0, 0};
    if (given)
        frame = *given;
    else
    {
        // A hidden window gets one look and no waiting. A shown one is asked every 5 ms or so
        // until a border is reported or kFrameWaitMs has passed.
        bool shown = (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_SHOWN) != 0;
        for (Uint64 end = SDL_GetTicks64() + kFrameWaitMs;;)
        {
            SDL_PumpEvents();
            if (GetFrame(&frame) || !shown || SDL_GetTicks64() >= end)
                break;
            SDL_Delay(5);
        }
    }
    // The whole window, frame included, goes inside the usable area of its display.
    int displayIndex = SDL_GetWindowDisplayIndex(m_pWindow);
    SDL_Rect usable{0, 0, (int)m_nWidth, (int)m_nHeight};
    if (SDL_GetDisplayUsableBounds(displayIndex < 0 ? 0 : displayIndex, &usable) != 0)
        usable = SDL_Rect{0, 0, (int)m_nWidth, (int)m_nHeight};
    // The result is the client area, without the frame; this is what SDL's size and position calls
    // expect.
    RECT client = PlaceWindow(RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h}, frame,
                              m_nWidth, m_nHeight);
    int w = (int)(client.right - client.left), h = (int)(client.bottom - client.top);
    SDL_SetWindowResizable(m_pWindow, SDL_TRUE);
    // Half the picture, such as 120 x 160 for 240 x 320, but not more than the size just chosen,
    // which may be smaller on a small display.
    SDL_SetWindowMinimumSize(m_pWindow, std::min(w, (int)std::max<LONG>(1, m_nWidth / 2)),
                             std::min(h, (int)std::max<LONG>(1, m_nHeight / 2)));
    SDL_SetWindowSize(m_pWindow, w, h);
    SDL_SetWindowPosition(m_pWindow, (int)client.left, (int)client.top);
    m_rcDest = RECT{0, 0, w, h};
    // Remembered for FollowFrame, which compares the window with them to tell a late frame from a
    // resize by the player.
    m_rcPlacedFrame = frame;
    m_nPlacedW = w;
    m_nPlacedH = h;
}

void CKitSdlScreen::FollowFrame()
{
    if (!m_bFrameCheck.exchange(false))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_pWindow, &w, &h);
    if (w != m_nPlacedW || h != m_nPlacedH)
    {
        // The player sized the window: it stays as it is.
        m_nPlacedW = m_nPlacedH = -1;
        return;
    }
    RECT frame;
    // The result can be ignored: on failure the rectangle is filled with zeros.
    GetFrame(&frame);
    // The size is still the placed one but the borders differ: the frame came or changed after
    // placing, so the window is placed again with it.
    if (frame.left != m_rcPlacedFrame.left || frame.top != m_rcPlacedFrame.top ||
        frame.right != m_rcPlacedFrame.right || frame.bottom != m_rcPlacedFrame.bottom)
        Place();
}

int CKitSdlScreen::OnWindowEvent(void* self, SDL_Event* event)
{
    // SDL calls a watch while the event is being added, possibly on another thread. So nothing is
    // drawn here; the flags are atomic operations and wait for the next Present. SDL ignores a
    // watch's return value.
    auto* screen = static_cast<CKitSdlScreen*>(self);
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != screen->m_nWindowId)
        return 1;
    switch (event->window.event)
    {
    case SDL_WINDOWEVENT_MOVED:
        screen->m_bFrameCheck.store(true);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_SHOWN:
        screen->m_bFrameCheck.store(true);
        screen->m_bRedraw.store(true);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        screen->m_bExposed.store(true);
        screen->m_bRedraw.store(true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        screen->m_bRedraw.store(true);
        break;
    default:
        break;
    }
    return 1;
}

void CKitSdlScreen::Close()
{
    // The watch goes first, so that no event reaches the object while the rest is taken down.
    if (m_bWatching)
        SDL_DelEventWatch(OnWindowEvent, this);
    m_bWatching = false;
    // Needs the window still attached, so it precedes Detach. A window of its own is destroyed
    // below and takes its background with it.
    if (m_bBackground && !m_bOwnWindow)
        m_X11.ClearBackground();
    m_X11.Detach();
    m_bShowAtFirstPicture = false;
    m_bBackground = false;
    m_bExposed.store(false);
    // Taken down in reverse order of making: texture, renderer, window, video subsystem.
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
    m_Shown.clear();
    // Left set so that the first Present after the next Open draws.
    m_bRedraw.store(true);
    m_nDrawnFrames = 0;
    m_nFilter = -1;
    m_bOwnWindow = false;
    m_bOwnRenderer = false;
    m_bOwnVideo = false;
}

HRESULT CKitSdlScreen::Present(const WORD* pixels, LONG width, LONG height)
{
    if (!m_pTexture || !pixels || width != m_nWidth || height != m_nHeight)
        return ERR_FAILED;
    FollowFrame();
    const size_t count = (size_t)width * (size_t)height;
    // m_Shown is empty after Close, so the first picture is uploaded whole; 240 x 320 makes 76800
    // words.
    bool changed = m_Shown.size() != count;
    if (changed)
    {
        if (SDL_UpdateTexture(m_pTexture, nullptr, pixels, width * (int)sizeof(WORD)) != 0)
            return ERR_FAILED;
        m_Shown.assign(pixels, pixels + count);
    }
    else
    {
        RECT rc = ChangedRect(m_Shown.data(), pixels, width, height);
        changed = rc.right > rc.left;
        if (changed)
        {
            // Only the rows and columns that changed go to the texture.
            SDL_Rect part{(int)rc.left, (int)rc.top, (int)(rc.right - rc.left), (int)(rc.bottom - rc.top)};
            // The part starts inside the full picture, so the pitch passed on is that of a whole
            // row and not of the part.
            const WORD* first = pixels + (size_t)rc.top * width + rc.left;
            if (SDL_UpdateTexture(m_pTexture, &part, first, width * (int)sizeof(WORD)) != 0)
                return ERR_FAILED;
            // Copied only after the upload succeeded, so m_Shown does not run ahead of the texture
            // and a failed part is found again next time.
            for (LONG y = rc.top; y < rc.bottom; ++y)
                std::memcpy(&m_Shown[(size_t)y * width + rc.left], pixels + (size_t)y * width + rc.left,
                            (size_t)(rc.right - rc.left) * sizeof(WORD));
        }
    }
    RECT dest = CurrentDest();
    bool moved = dest.left != m_rcDest.left || dest.top != m_rcDest.top || dest.right != m_rcDest.right ||
                 dest.bottom != m_rcDest.bottom;
    // The exchange stands first so that the flag is cleared in each case. Behind the other tests
    // it could stay set and cause one more drawing. With no reason to draw, the window keeps its
    // picture.
    if (!m_bRedraw.exchange(false) && !changed && !moved)
        return S_OK;
    m_rcDest = dest;
    ChooseFilter();
    SDL_Rect dst{(int)m_rcDest.left, (int)m_rcDest.top, (int)(m_rcDest.right - m_rcDest.left),
                 (int)(m_rcDest.bottom - m_rcDest.top)};
    SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_pRenderer);
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, &dst);
    SDL_RenderPresent(m_pRenderer);
    ++m_nDrawnFrames;
    if (m_bShowAtFirstPicture)
        ShowFirstPicture(pixels);
    else if (m_bBackground && m_bExposed.load())
    {
        // Seen and drawn: the server need not paint the first picture where the window is exposed.
        m_X11.ClearBackground();
        m_bBackground = false;
    }
    return S_OK;
}

void CKitSdlScreen::ShowFirstPicture(const WORD* pixels)
{
    m_bShowAtFirstPicture = false;
    // Drawing in a window not yet mapped is lost: the server shows the picture itself the moment it maps
    // the window, until the window is drawn again.
    int w = 0, h = 0;
    SDL_GetWindowSize(m_pWindow, &w, &h);
    // Cleared before the window is shown, so that an expose seen later by Present comes after this
    // point and tells that the background has done its work.
    m_bExposed.store(false);
    m_bBackground = m_X11.SetBackground(pixels, m_nWidth, m_nHeight, m_rcDest, w, h, m_nFilter == 1);
    if (!SysDesktopWindowReady(m_pWindow) && m_bOwnWindow)
        SDL_ShowWindow(m_pWindow);
}

RECT CKitSdlScreen::CurrentDest() const
{
    // Follow the window's current size, keeping the picture's aspect.
    int outW = 0, outH = 0;
    // When the output size is unknown or zero, the last rectangle stays in use, which also avoids
    // scaling to nothing.
    if (m_pRenderer && SDL_GetRendererOutputSize(m_pRenderer, &outW, &outH) == 0 && outW > 0 && outH > 0)
        return Letterbox(outW, outH, m_nWidth, m_nHeight);
    return m_rcDest;
}

void CKitSdlScreen::ChooseFilter()
{
    // Nearest scaling below or between whole multiples drops whole rows and columns (thin strokes go).
    int filter = WholeScale(m_rcDest, m_nWidth, m_nHeight) ? 0 : 1;
    // The mode is remembered only when SDL took it, so a failure is tried again at the next
    // drawing. After Close m_nFilter is -1, which matches neither mode.
    if (filter != m_nFilter &&
        SDL_SetTextureScaleMode(m_pTexture, filter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest) == 0)
        m_nFilter = filter;
}

bool CKitSdlScreen::IsFiltered() const
{
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    return m_pTexture && SDL_GetTextureScaleMode(m_pTexture, &mode) == 0 && mode != SDL_ScaleModeNearest;
}

void CKitSdlScreen::WindowToBackBuffer(POINT* point) const
{
    // Uses the current rectangle and not m_rcDest, so a resize not yet drawn already counts.
    // Before the first Open the sizes may be 0 and the point stays as it is.
    if (m_nWidth > 0 && m_nHeight > 0)
        *point = OutputToPicture(*point, CurrentDest(), m_nWidth, m_nHeight);
}

RECT CKitSdlScreen::FitWindow(const RECT& area, LONG width, LONG height)
{
    LONG areaW = std::max<LONG>(1, area.right - area.left);
    LONG areaH = std::max<LONG>(1, area.bottom - area.top);
    // The largest whole multiple that fits both ways. An area of 1920 x 1040 allows 8 and 3 for
    // 240 x 320, so the window is 720 x 960 at 600, 40. When not even one fits, the scale is 0 and
    // Letterbox shrinks the picture: 480 x 640 in 800 x 600 becomes 450 x 600.
    LONG scale = std::min(areaW / width, areaH / height);
    RECT size =
        scale >= 1 ? RECT{0, 0, width * scale, height * scale} : Letterbox(areaW, areaH, width, height);
    LONG w = std::max<LONG>(1, size.right - size.left);
    LONG h = std::max<LONG>(1, size.bottom - size.top);
    LONG x = area.left + (areaW - w) / 2;
    LONG y = area.top + (areaH - h) / 2;
    return RECT{x, y, x + w, y + h};
}

RECT CKitSdlScreen::PlaceWindow(const RECT& usable, const RECT& frame, LONG width, LONG height)
{
    // The borders are taken off the area first: with 30 at the top and 1 on the other sides, 1920
    // x 1080 leaves 1918 x 1049 to centre in.
    return FitWindow(RECT{usable.left + frame.left, usable.top + frame.top, usable.right - frame.right,
                          usable.bottom - frame.bottom},
                     width, height);
}

RECT CKitSdlScreen::Letterbox(LONG outWidth, LONG outHeight, LONG width, LONG height)
{
    // The larger side ratio that fits, in whole pixels: w / width <= outWidth / width and so on.
    LONG w = outWidth;
    // Tries the full width first, then the full height. For 240 x 320 in 1000 x 700 the height
    // would be 1333, so it becomes 700 and the width 525, with 237 on the left. The products are
    // 64-bit so that large sizes do not overflow; width and height must not be 0.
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
    // Rounds down for negative values too. One pixel left of a 720 wide picture of 240 columns
    // gives -240 / 720, which is -1; plain division would give 0 and put the point on the first
    // column. Points outside are not clamped.
    auto down = [](int64_t v, int64_t d) { return (LONG)(v >= 0 ? v / d : -((-v + d - 1) / d)); };
    return POINT{down((int64_t)(point.x - dest.left) * width, w),
                 down((int64_t)(point.y - dest.top) * height, h)};
}

bool CKitSdlScreen::WholeScale(const RECT& dest, LONG width, LONG height)
{
    LONG w = dest.right - dest.left, h = dest.bottom - dest.top;
    // Both sides need the same factor: 720 x 960 is 3 times 240 x 320, while 480 x 960 is 2 and 3
    // times and fails.
    return width > 0 && height > 0 && w >= width && w % width == 0 && h % height == 0 &&
           w / width == h / height;
}

RECT CKitSdlScreen::ChangedRect(const WORD* shown, const WORD* pixels, LONG width, LONG height)
{
    const size_t rowBytes = (size_t)width * sizeof(WORD);
    LONG top = 0;
    while (top < height &&
           std::memcmp(shown + (size_t)top * width, pixels + (size_t)top * width, rowBytes) == 0)
        ++top;
    if (top == height)
        return RECT{0, 0, 0, 0};
    LONG bottom = height;
    // Needs no lower bound: row top is known to differ, so the loop stops there at the latest.
    while (std::memcmp(shown + (size_t)(bottom - 1) * width, pixels + (size_t)(bottom - 1) * width,
                       rowBytes) == 0)
        --bottom;
    // Starts as an empty span that each row can only widen, so a row is compared just outside the
    // span found so far. Changes at column 10 of row 5 and column 3 of row 8 give left 3, top 5,
    // right 11, bottom 9.
    LONG left = width, right = 0;
    for (LONG y = top; y < bottom; ++y)
    {
        const WORD* a = shown + (size_t)y * width;
        const WORD* b = pixels + (size_t)y * width;
        LONG x = 0;
        while (x < left && a[x] == b[x])
            ++x;
        left = std::min(left, x);
        LONG end = width;
        while (end > right && a[end - 1] == b[end - 1])
            --end;
        right = std::max(right, end);
    }
    return RECT{left, top, right, bottom};
}

/*
 * Works on the X connection and window id that Attach borrows from SDL; without them the other
 * calls return at once. Property reads and the pixmap upload run inside WithoutXErrors, which
 * swaps Xlib's process-wide error handler and uses one global count, so two threads must not be in
 * it together. AskFrame checks the root window's properties, sends a request and polls for the
 * answer. SetBackground builds the whole window's picture in SDL surfaces before handing it to the
 * server as a pixmap.
 */
#include "platform/kit/CKitX11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace
{
// Reset by each WithoutXErrors call, so nesting one call inside another would lose the outer
// count.
int g_nXErrors = 0;

// Xlib's default handler ends the program; returning from this one lets it go on.
int CountXError(Display*, XErrorEvent*)
{
    ++g_nXErrors;
    return 0;
}

// Runs requests whose errors (a window that is gone) are counted rather than ending the program.
template <typename F>
bool WithoutXErrors(Display* display, F requests)
{
    // Errors of earlier requests still go to the handler that was in place before.
    XSync(display, False);
    g_nXErrors = 0;
    XErrorHandler previous = XSetErrorHandler(CountXError);
    requests();
    // Requests are buffered and their errors arrive later, so this brings them in while
    // CountXError is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    return g_nXErrors == 0;
}

// The 32-bit items of a window's property of that type; empty when it has none.
std::vector<unsigned long> Property(Display* display, Window window, const char* name, Atom type)
{
    std::vector<unsigned long> items;
    WithoutXErrors(display, [&] {
        Atom got = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Reads at most 1024 items. A missing property or one of another type also returns
        // Success, hence the check of got.
        if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &got,
                               &format, &count, &after, &data) == Success &&
            got == type && format == 32 && data)
        {
            // Xlib hands over 32-bit items as longs, which take 8 bytes each on 64-bit Linux.
            const long* values = reinterpret_cast<const long*>(data);
            items.assign(values, values + count);
        }
        // Xlib can allocate data even when the test above fails.
        if (data)
            XFree(data);
    });
    return items;
}

// A window manager runs (its check window names itself) and tells the frame of a window not yet shown.
bool ManagerTellsFrames(Display* display, Window root)
{
    std::vector<unsigned long> check = Property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    // A manager that has ended may leave its id on the root. If the root names window 0x400001,
    // that window must name 0x400001 too; a window that is gone yields an empty list and fails the
    // comparison.
    if (check.size() != 1 || Property(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) != check)
        return false;
    Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    for (unsigned long atom : Property(display, root, "_NET_SUPPORTED", XA_ATOM))
        if (atom == request)
            return true;
    return false;
}
} // namespace

void CKitX11Window::Attach(SDL_Window* window)
{
    // If the lookup below fails, no earlier window stays attached.
    Detach();
    SDL_SysWMinfo info;
    // SDL refuses the query unless the caller fills in the version.
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    {
        m_pDisplay = info.info.x11.display;
        m_Window = info.info.x11.window;
    }
}

void CKitX11Window::Detach()
{
    // The connection belongs to SDL, so it is dropped here and not closed.
    m_pDisplay = nullptr;
    m_Window = 0;
}

bool CKitX11Window::AskFrame(RECT* frame, unsigned timeoutMs)
{
    if (!m_pDisplay)
        return false;
    Display* display = m_pDisplay;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, m_Window, &attributes) ||
        !ManagerTellsFrames(display, attributes.root))
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_Window;
    event.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    event.xclient.format = 32;
    // Sent to the root with these masks, the message reaches the window manager, which listens
    // there for them.
    XSendEvent(display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    // The answer is the window's _NET_FRAME_EXTENTS: left, right, top, bottom.
    for (Uint64 end = SDL_GetTicks64() + timeoutMs;;)
    {
        std::vector<unsigned long> extents = Property(display, m_Window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        // The middle two items change places for RECT: 4, 5, 30, 6 becomes left 4, top 30, right
        // 5, bottom 6.
        if (extents.size() == 4)
        {
            *frame = RECT{(LONG)extents[0], (LONG)extents[2], (LONG)extents[1], (LONG)extents[3]};
            return true;
        }
        // Checked after the read, so a timeout of 0 still looks once.
        if (SDL_GetTicks64() >= end)
            return false;
        SDL_Delay(2);
    }
}

bool CKitX11Window::SetBackground(const WORD* pixels, LONG width, LONG height, const RECT& dest, int windowW,
                                  int windowH, bool filtered)
{
    if (!m_pDisplay || !pixels || width <= 0 || height <= 0 || windowW <= 0 || windowH <= 0)
        return false;
    Display* display = m_pDisplay;
    XWindowAttributes attributes;
    // Only these visual classes describe a pixel by colour masks.
    if (!XGetWindowAttributes(display, m_Window, &attributes) ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
        return false;
    const Visual* visual = attributes.visual;
    // With the visual's own masks, the converted pixels need no rearranging for the server.
    Uint32 format = SDL_MasksToPixelFormatEnum(32, (Uint32)visual->red_mask, (Uint32)visual->green_mask,
                                               (Uint32)visual->blue_mask, 0);
    if (format == SDL_PIXELFORMAT_UNKNOWN)
        return false;
    // The picture as the window's pixels, stretched into its place in a black window.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<WORD*>(pixels), width, height, 16, width * (int)sizeof(WORD), SDL_PIXELFORMAT_RGB565);
    // Converted before stretching because SDL's stretch wants both surfaces in one format.
    SDL_Surface* converted = picture ? SDL_ConvertSurfaceFormat(picture, format, 0) : nullptr;
    SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(0, windowW, windowH, 32, format);
    bool ok = converted && shown && SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0)) == 0;
    SDL_Rect place{(int)dest.left, (int)dest.top, (int)(dest.right - dest.left),
                   (int)(dest.bottom - dest.top)};
    if (ok)
        ok = (filtered ? SDL_SoftStretchLinear(converted, nullptr, shown, &place)
                       : SDL_SoftStretch(converted, nullptr, shown, &place)) == 0;
    // The image borrows the pixels of shown, so that surface must outlive the upload.
    XImage* image = ok ? XCreateImage(display, attributes.visual, (unsigned)attributes.depth, ZPixmap, 0,
                                      static_cast<char*>(shown->pixels), (unsigned)windowW, (unsigned)windowH,
                                      32, shown->pitch)
                       : nullptr;
    // The server decides how many bits a pixel of this depth takes; any other size would not match
    // the surface's rows.
    if (image && image->bits_per_pixel == 32)
    {
        // The pixels are in this machine's byte order, and XPutImage swaps them if the server's
        // differs.
        image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
        ok = WithoutXErrors(display, [&] {
            Pixmap pixmap = XCreatePixmap(display, m_Window, (unsigned)windowW, (unsigned)windowH,
                                          (unsigned)attributes.depth);
            GC gc = XCreateGC(display, pixmap, 0, nullptr);
            XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, (unsigned)windowW, (unsigned)windowH);
            XFreeGC(display, gc);
            // The window keeps the pixmap as long as it needs it.
            XSetWindowBackgroundPixmap(display, m_Window, pixmap);
            XFreePixmap(display, pixmap);
        });
    }
    else
        ok = false;
    // XDestroyImage would free the pixels as well, and SDL_FreeSurface would then free them again.
    if (image)
    {
        image->data = nullptr; // the surface's
        XDestroyImage(image);
    }
    SDL_FreeSurface(shown);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(picture);
    return ok;
}

void CKitX11Window::ClearBackground()
{
    if (!m_pDisplay)
        return;
    XSetWindowBackgroundPixmap(m_pDisplay, m_Window, None);
    // Without the flush the request could sit in Xlib's buffer.
    XFlush(m_pDisplay);
}

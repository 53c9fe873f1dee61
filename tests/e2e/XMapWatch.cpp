/*
 * Watches an X display on a connection and thread of its own and records each top-level window
 * mapped there: its places, its client's process and the pixels it showed when first mapped. Start
 * waits until the thread has opened the display or failed; Run then passes root-window events to
 * Handle, which fills the maps. WindowsOf copies matching records under the mutex that Handle
 * holds. Destruction wakes the thread through a pipe and joins it.
 */
#include "tests/e2e/XMapWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace
{
// A window that is gone by the time a request reaches it is no failure here.
int IgnoreXError(Display*, XErrorEvent*)
{
    // Xlib's default handler ends the process; returning just lets the request fail.
    return 0;
}

// A channel's value, widened to 8 bits, from a pixel of a true-colour image.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    // Shifting the mask down to its lowest set bit gives the channel's maximum: mask 0xF800
    // becomes 31 with shift 11, and pixel 0x8000 gives 16 * 255 / 31 = 131.
    int shift = 0;
    while (!(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    unsigned long value = (pixel >> shift) & mask;
    return (unsigned char)(value * 255 / mask);
}
} // namespace

struct CXMapWatch::SState
{
    ~SState()
    {
        if (thread.joinable())
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                stop = true;
            }
            // The flag is set before the byte is sent, so the woken thread finds stop true at its
            // next check. The pipe is closed only after the join, since poll still uses it.
            char byte = 1;
            (void)!::write(wake[1], &byte, 1);
            thread.join();
        }
        for (int fd : wake)
            if (fd >= 0)
                ::close(fd);
    }

    void Run(const std::string& name)
    {
        XErrorHandler previous = XSetErrorHandler(IgnoreXError);
        display = XOpenDisplay(name.c_str());
        if (display)
        {
            root = DefaultRootWindow(display);
            XSelectInput(display, root, SubstructureNotifyMask);
            // The round trip makes the server take the event selection before Start returns, so a
            // program launched afterwards cannot map a window unseen.
            XSync(display, False);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set on failure too, or Start would wait forever.
            ready = true;
            opened = display != nullptr;
        }
        started.notify_all();
        if (!display)
        {
            XSetErrorHandler(previous);
            return;
        }
        for (;;)
        {
            // Xlib may already have read events from the socket into its queue, where poll would
            // not see them, so the queue is emptied before each poll.
            while (XPending(display))
            {
                XEvent event;
                XNextEvent(display, &event);
                Handle(event);
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stop)
                    break;
            }
            pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
            ::poll(fds, 2, -1);
        }
        XCloseDisplay(display);
        XSetErrorHandler(previous);
    }

    void Handle(const XEvent& event)
    {
        // Held for the whole event, including the server queries in ReadFirstMap, so WindowsOf
        // never sees a half-filled record.
        std::lock_guard<std::mutex> lock(mutex);
        switch (event.type)
        {
        case CreateNotify: {
            const XCreateWindowEvent& e = event.xcreatewindow;
            if (e.parent == root)
                geometry[e.window] = SXPlace{e.x, e.y, e.width, e.height};
            break;
        }
        case ConfigureNotify: {
            const XConfigureEvent& e = event.xconfigure;
            if (e.event != root)
                break;
            geometry[e.window] = SXPlace{e.x, e.y, e.width, e.height};
            // Moves before the map only update geometry; MapNotify then records the last of them
            // as the first place.
            if (mapped.count(e.window))
                tops[e.window].places.push_back(geometry[e.window]);
            break;
        }
        case ReparentNotify: {
            const XReparentEvent& e = event.xreparent;
            if (e.event != root)
                break;
            if (e.parent != root)
            {
                // Taken into a frame: the frame is the top-level window now.
                geometry.erase(e.window);
                mapped.erase(e.window);
                break;
            }
            // The event carries no size, so the server is asked; a window already gone keeps width
            // and height 0.
            Window ignored = 0;
            int x = 0, y = 0;
            unsigned width = 0, height = 0, border = 0, depth = 0;
            XGetGeometry(display, e.window, &ignored, &x, &y, &width, &height, &border, &depth);
            geometry[e.window] = SXPlace{e.x, e.y, (long)width, (long)height};
            break;
        }
        case MapNotify: {
            const XMapEvent& e = event.xmap;
            if (e.event != root)
                break;
            mapped.insert(e.window);
            // Has to be looked up before tops[] creates the entry. A window mapped again gains a
            // place but keeps its first pid and pixels.
            bool first = tops.find(e.window) == tops.end();
            SXTopLevel& top = tops[e.window];
            top.window = e.window;
            top.places.push_back(geometry[e.window]);
            if (first)
                ReadFirstMap(top);
            break;
        }
        case UnmapNotify:
            if (event.xunmap.event == root)
                mapped.erase(event.xunmap.window);
            break;
        // The record in tops stays, so WindowsOf also reports windows that have closed.
        case DestroyNotify:
            if (event.xdestroywindow.event == root)
            {
                geometry.erase(event.xdestroywindow.window);
                mapped.erase(event.xdestroywindow.window);
            }
            break;
        default:
            break;
        }
    }

    // The process of a window's client (_NET_WM_PID), 0 when it names none.
    pid_t PidOf(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        // Xlib hands format 32 data over as longs, even where a long has 64 bits, hence the cast.
        if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            type == XA_CARDINAL && format == 32 && count == 1 && data)
            pid = (pid_t) * reinterpret_cast<const long*>(data);
        if (data)
            XFree(data);
        return pid;
    }

    // The window itself or the first window inside it that names its process: the client.
    Window FindClient(Window window, pid_t* pid, int depth = 0)
    {
        // A window manager's frame usually names no process, so the search goes up to three levels
        // below it. When nothing is found the result and *pid are both 0.
        if ((*pid = PidOf(window)) != 0)
            return window;
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window client = 0;
        if (depth < 3 && XQueryTree(display, window, &rootReturn, &parent, &children, &count))
        {
            for (unsigned i = 0; i < count && !client; ++i)
                client = FindClient(children[i], pid, depth + 1);
        }
        if (children)
            XFree(children);
        return client;
    }

    void ReadFirstMap(SXTopLevel& top)
    {
        XImage* image = nullptr;
        // With the server grabbed, no other client can move, draw or close a window between
        // finding the client and reading its pixels. The ungrab is only queued until XFlush sends
        // it.
        XGrabServer(display);
        Window client = FindClient(top.window, &top.pid);
        XWindowAttributes attributes;
        if (client && XGetWindowAttributes(display, client, &attributes) &&
            attributes.map_state == IsViewable)
        {
            Window child = 0;
            int x = 0, y = 0;
            XTranslateCoordinates(display, client, root, 0, 0, &x, &y, &child);
            top.client = SXPlace{x, y, attributes.width, attributes.height};
            XWindowAttributes screen;
            XGetWindowAttributes(display, root, &screen);
            // XGetImage fails for an area reaching past the root window, so a client partly off
            // screen gets no pixels: x 1200 with width 480 ends at 1680 on a 1600 wide screen.
            if (x >= 0 && y >= 0 && x + attributes.width <= screen.width &&
                y + attributes.height <= screen.height)
                image = XGetImage(display, root, x, y, (unsigned)attributes.width,
                                  (unsigned)attributes.height, AllPlanes, ZPixmap);
        }
        XUngrabServer(display);
        XFlush(display);
        if (!image)
            return;
        const Visual* visual = DefaultVisual(display, DefaultScreen(display));
        top.firstPixels.reserve((size_t)image->width * image->height * 3);
        for (int y = 0; y < image->height; ++y)
        {
            for (int x = 0; x < image->width; ++x)
            {
                unsigned long pixel = XGetPixel(image, x, y);
                top.firstPixels.push_back(Channel(pixel, visual->red_mask));
                top.firstPixels.push_back(Channel(pixel, visual->green_mask));
                top.firstPixels.push_back(Channel(pixel, visual->blue_mask));
            }
        }
        XDestroyImage(image);
    }

    Display* display = nullptr;
    Window root = 0;
    std::thread thread;
    int wake[2] = {-1, -1};
    mutable std::mutex mutex;
    std::condition_variable started;
    bool ready = false;
    bool opened = false;
    bool stop = false;
    std::map<Window, SXPlace> geometry; // of the root's children now
    std::set<Window> mapped;
    std::map<Window, SXTopLevel> tops; // every top-level window mapped so far
};

CXMapWatch::CXMapWatch() : m_pState(std::make_unique<SState>()) {}

CXMapWatch::~CXMapWatch() = default;

bool CXMapWatch::Start(const std::string& display)
{
    SState& s = *m_pState;
    if (s.thread.joinable() || ::pipe2(s.wake, O_CLOEXEC) != 0)
        return false;
    s.thread = std::thread([&s, display] { s.Run(display); });
    std::unique_lock<std::mutex> lock(s.mutex);
    s.started.wait(lock, [&s] { return s.ready; });
    return s.opened;
}

std::vector<SXTopLevel> CXMapWatch::WindowsOf(pid_t pid) const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    // Records come in order of window id, not of mapping.
    std::vector<SXTopLevel> windows;
    for (const auto& [window, top] : m_pState->tops)
        if (top.pid == pid)
            windows.push_back(top);
    return windows;
}

/*
 * Runs one message queue for the whole process, fed by SysPostMessage and by SDL events that
 * SysTranslateDesktopEvent turns into handheld messages. SysPeekMessage pumps SDL first, then
 * hands out the oldest message, and a quit only when the queue is empty; SysWaitMessage sleeps
 * until there may be something to peek. SysSetEventWindow has to come before desktop input, since
 * events are dropped while no window is set. The mutex guards the message list, while the close
 * signal and the wake event type are atomics outside it.
 */
#include "platform/system/SysMessages.h"

#include "platform/system/SysKeys.h"
#include "platform/system/SysText.h"
#include "platform/system/SysWindow.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>

namespace
{
struct SQueue
{
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<MSG> messages;
    // A pending quit is a flag and not an entry in messages, so it cannot overtake them.
    bool bQuit = false;
    int nQuitCode = 0;
    HWND hEventWindow = 0;
    SDL_Window* pSdlWindow = nullptr;
    bool bDoubleClicks = false;
    bool bButtonDown = false;
    // The SDL tick, in milliseconds, before which the record is not read again.
    Uint64 nNextRaiseCheck = 0;
};

// How often the window's record is read for another process's request to bring it to the front.
constexpr Uint64 kRaiseCheckMs = 100;

SQueue& Queue()
{
    static SQueue queue;
    return queue;
}

std::atomic<bool> g_bCloseSignal{false};
// (Uint32)-1 means not registered; SDL_RegisterEvents returns the same value when it has no type
// left, so a failure leaves waking off.
std::atomic<Uint32> g_nWakeEvent{(Uint32)-1};

// A signal can interrupt a thread that holds the queue's mutex, so the handler only sets a flag,
// and SysPeekMessage makes the close message from it.
extern "C" void OnCloseSignal(int)
{
    g_bCloseSignal.store(true);
}

// The caller must hold q.mutex. The message goes to the event window.
void PushLocked(SQueue& q, UINT message, WPARAM wParam, LPARAM lParam)
{
    q.messages.push_back(MSG{q.hEventWindow, message, wParam, lParam});
}

// With a desktop window SysWaitMessage sleeps inside SDL, where the condition variable cannot
// reach it, so a post also pushes an SDL event. That event carries no data and is dropped when
// translated.
void WakeDesktop()
{
    Uint32 type = g_nWakeEvent.load();
    if (type == (Uint32)-1)
        return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

// Whether a window is still minimised or hidden when its event is read: the game minimises itself
// while it waits for another program and restores itself after, and that passing minimise is no
// deactivation. An unknown window counts as out of sight.
bool StillOutOfSight(Uint32 windowId)
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    return !window || (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// Another process (a second start of the game) asks through the window's record: only this process can
// raise its own desktop window.
void RaiseWhenAsked(SQueue& q)
{
    Uint64 now = SDL_GetTicks64();
    if (now < q.nNextRaiseCheck)
        return;
    // A check at tick 1000 puts the next one at 1100 or later, however often the game peeks.
    q.nNextRaiseCheck = now + kRaiseCheckMs;
    if (!SysWindowTakeRaiseRequest(q.hEventWindow))
        return;
    if (SDL_GetWindowFlags(q.pSdlWindow) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(q.pSdlWindow);
    SDL_RaiseWindow(q.pSdlWindow);
}

void PumpDesktop(SQueue& q)
{
    if (!q.pSdlWindow)
        return;
    SDL_Event e;
    // Empties SDL's queue in one go, so the input is in the message queue, in its order, before
    // one message is taken.
    while (SDL_PollEvent(&e))
        SysTranslateDesktopEvent(&e);
    RaiseWhenAsked(q);
}
} // namespace

bool SysPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SQueue& q = Queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.messages.push_back(MSG{window, message, wParam, lParam});
    }
    q.posted.notify_all();
    WakeDesktop();
    return true;
}

void SysPostQuitMessage(int exitCode)
{
    SQueue& q = Queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        // Messages still waiting, and those posted before the quit is fetched, go out first.
        q.bQuit = true;
        q.nQuitCode = exitCode;
    }
    q.posted.notify_all();
    WakeDesktop();
}

void SysTranslateDesktopEvent(const void* event)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    SQueue& q = Queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.hEventWindow)
        return;
    switch (e.type)
    {
    case SDL_QUIT:
        PushLocked(q, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT:
        // The handheld's game owns the screen: it is deactivated when it goes out of sight. On a
        // desktop a window beside it may take the keyboard while the game stays in view, so only
        // minimising or hiding deactivates it.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
            PushLocked(q, WM_ACTIVATE, WA_ACTIVE, 0);
        else if ((e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) &&
                 StillOutOfSight(e.window.windowID))
            PushLocked(q, WM_ACTIVATE, WA_INACTIVE, 0);
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            PushLocked(q, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        DWORD vk = SysVirtualKeyFromSdl(e.key.keysym.sym);
        // A key without a virtual key posts no key message; the text it types still arrives
        // through SDL_TEXTINPUT.
        if (vk == 0)
            break;
        if (e.type == SDL_KEYDOWN)
            PushLocked(q, WM_KEYDOWN, vk, 1 | (e.key.repeat ? KEY_REPEAT_BIT : 0));
        else
            PushLocked(q, WM_KEYUP, vk, (LPARAM)(uint32_t)0xC0000001u);
        break;
    }
    case SDL_TEXTINPUT: {
        std::u16string text = SysUtf8ToUtf16(e.text.text);
        // One WM_CHAR for each UTF-16 unit, so a character beyond U+FFFF arrives as two messages.
        for (char16_t unit : text)
            PushLocked(q, WM_CHAR, (WPARAM)unit, 1);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
        {
            q.bButtonDown = true;
            // Only a click count of exactly 2 is a double click; a third quick press is a plain
            // WM_LBUTTONDOWN again.
            bool dbl = q.bDoubleClicks && e.button.clicks == 2;
            PushLocked(q, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON,
                       MAKELPARAM(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
        {
            q.bButtonDown = false;
            PushLocked(q, WM_LBUTTONUP, 0, MAKELPARAM(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        // A stylus moves only while it touches the screen.
        if (q.bButtonDown)
            PushLocked(q, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        WPARAM keys = q.bButtonDown ? MK_LBUTTON : 0;
        // The low word holds the button, the high word the turn. The cast to uint16_t keeps a
        // negative turn to 16 bits before the shift.
        PushLocked(q, WM_MOUSEWHEEL,
                   (WPARAM)(uint32_t)(keys | ((uint32_t)(uint16_t)(e.wheel.y * WHEEL_DELTA) << 16)),
                   MAKELPARAM(x, y));
        break;
    }
    default:
        break;
    }
}

bool SysPeekMessage(MSG* msg)
{
    SQueue& q = Queue();
    // Must run before the lock is taken: SysTranslateDesktopEvent locks the same mutex, which is
    // not recursive.
    PumpDesktop(q);
    std::lock_guard<std::mutex> lock(q.mutex);
    // The exchange clears the flag, so several signals between two peeks make one close message;
    // without an event window the signal is dropped.
    if (g_bCloseSignal.exchange(false) && q.hEventWindow)
        PushLocked(q, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (!q.messages.empty())
    {
        *msg = q.messages.front();
        q.messages.pop_front();
        return true;
    }
    if (q.bQuit)
    {
        // Cleared so that one SysPostQuitMessage gives one WM_QUIT; the next peek finds nothing.
        q.bQuit = false;
        *msg = MSG{0, WM_QUIT, (WPARAM)(uintptr_t)(intptr_t)q.nQuitCode, 0};
        return true;
    }
    return false;
}

void SysWaitMessage(DWORD milliseconds)
{
    SQueue& q = Queue();
    {
        std::unique_lock<std::mutex> lock(q.mutex);
        auto ready = [&q] { return !q.messages.empty() || q.bQuit || g_bCloseSignal.load(); };
        if (ready())
            return;
        if (!q.pSdlWindow)
        {
            // Without a desktop window posts are the only wake-up; the predicate sends a spurious
            // wake back to sleep for the rest of the time.
            q.posted.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
            return;
        }
    }
    // Runs unlocked, so other threads can post meanwhile. A post made just before it is not
    // missed, as its wake event already waits in SDL's queue. The null pointer leaves the event
    // there for the next SysPeekMessage.
    SDL_WaitEventTimeout(nullptr, (int)milliseconds);
}

void SysSetEventWindow(HWND window, void* sdlWindow, bool doubleClicks)
{
    SQueue& q = Queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.hEventWindow = window;
        q.pSdlWindow = static_cast<SDL_Window*>(sdlWindow);
        q.bDoubleClicks = doubleClicks;
        // A press in the former window may never see its release, and would let mouse moves
        // through as if the stylus were down.
        q.bButtonDown = false;
    }
    // Registered once and kept for later windows, as SDL does not take event types back.
    if (sdlWindow && g_nWakeEvent.load() == (Uint32)-1)
        g_nWakeEvent.store(SDL_RegisterEvents(1));
    if (window)
    {
        struct sigaction action = {};
        action.sa_handler = OnCloseSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
}

void SysResetMessages()
{
    SQueue& q = Queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    // Drops what is pending but keeps the event window and its settings, so input goes on without
    // a new SysSetEventWindow.
    q.messages.clear();
    q.bQuit = false;
    q.nQuitCode = 0;
    g_bCloseSignal.store(false);
}

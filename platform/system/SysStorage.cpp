/*
 * Holds one window and its event mask under a lock, and posts matching events to that window as
 * heap records. The receiver of a record passes its lParam to SysFreeStorageNotification once.
 */
#include "platform/system/SysStorage.h"

#include <mutex>

namespace
{
std::mutex g_lock;
HWND g_hWindow = 0;
LONG g_nMask = 0;
} // namespace

bool SysRegisterStorageNotifications(HWND window, LONG eventMask)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_hWindow = window;
    g_nMask = window ? eventMask : 0;
    return true;
}

bool SysPostStorageNotification(LONG eventId, const WCHAR* path)
{
    HWND window = 0;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_hWindow || !(g_nMask & eventId))
            return false;
        // Copied so that the lock is released before the message is posted.
        window = g_hWindow;
    }
    FILECHANGENOTIFY* notify = new FILECHANGENOTIFY();
    notify->fci.wEventId = eventId;
    if (path)
    {
        notify->strItem1 = path;
        // Points into the record's own copy of the path, so it is valid only until the record is
        // freed.
        notify->fci.dwItem1 = notify->strItem1.c_str();
    }
    return SysPostMessage(window, WM_FILECHANGEINFO, 0, reinterpret_cast<LPARAM>(notify));
}

void SysFreeStorageNotification(LPARAM lParam)
{
    delete reinterpret_cast<FILECHANGENOTIFY*>(lParam);
}

// Notifications of storage cards and drives. A desktop has no such events: tests post them through
// SysPostStorageNotification, as the shell would.
#pragma once

#include "platform/system/SysMessages.h"

#include <string>

constexpr UINT WM_FILECHANGEINFO = 0x8101;

constexpr LONG SHCNE_MEDIAINSERTED = 0x20;
constexpr LONG SHCNE_MEDIAREMOVED = 0x40;
constexpr LONG SHCNE_DRIVEREMOVED = 0x80;
constexpr LONG SHCNE_DRIVEADD = 0x100;

struct FILECHANGEINFO
{
    LONG wEventId;
    const WCHAR* dwItem1; // the path the event is about
    const WCHAR* dwItem2;
};

// The record that lParam of WM_FILECHANGEINFO points to; the receiver frees it with
// SysFreeStorageNotification.
struct FILECHANGENOTIFY
{
    FILECHANGEINFO fci;
    std::u16string strItem1;
};

// Registers a window for the events of the mask (one window at a time; 0 ends the registration).
bool SysRegisterStorageNotifications(HWND window, LONG eventMask);
// Posts an event to the registered window when the mask has it. False when nothing was posted.
bool SysPostStorageNotification(LONG eventId, const WCHAR* path);
void SysFreeStorageNotification(LPARAM lParam);

// Watches the file systems that hold given files (the game's archives). When one of them goes away
// (unmounted, or its device removed), the window registered with SysRegisterStorageNotifications gets
// WM_FILECHANGEINFO with SHCNE_MEDIAREMOVED, once per file system. The event names the storage as the
// handheld's shell names a card, by the first folder of the file's path ("/media" for
// "/media/card/gui.res"): the name the game compares with the first folder of its own path.
#pragma once

#include "platform/Types.h"

// Starts watching the file system of the file; the watcher's thread starts with the first file. False
// when the file does not exist or its file system is not in the mount table.
bool SysWatchStorage(const WCHAR* path);
// Ends the watcher's thread and forgets every file.
void SysStopStorageWatch();
// The mount table to read, a file in the kernel's mountinfo form; null: the process's own. Tests set
// one of their own before watching.
void SysSetMountTable(const char* path);

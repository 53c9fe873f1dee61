// Names the game and the full-screen keeper share: the registry value that counts the game's hold on
// the full screen, and the window classes of the shell's taskbar (the newer shell's, then the older).
#pragma once

#include "platform/Types.h"

inline constexpr WCHAR FS_SERVICE_KEY[] = u"SOFTWARE\\Velkoworks\\LumbraeService\\Settings";
inline constexpr WCHAR FS_GAME_ACTIVE_VALUE[] = u"propFSGameActive";

inline constexpr WCHAR TASKBAR_CLASS[] = u"HHTaskbar";
inline constexpr WCHAR TASKBAR_CLASS_OLD[] = u"Tray";

// The window icon of the program being built: the picture of its menu entry, g_nProgramIconSize
// pixels square, 0xAARRGGBB, rows from the top. The build writes it with mkicon --source.
#pragma once

#include "platform/Types.h"

extern const int g_nProgramIconSize;
extern const DWORD g_ProgramIcon[];

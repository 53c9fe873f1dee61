// The full-screen keeper's program entry.
#pragma once

#include "platform/Types.h"

// Runs the keeper on the emulated device with the game's window class as its command line, on the
// game's registry read as it is (CSysFileRegistry.h); returns 0.
// The instance handles and the show command are not used.
int FsGuardMain(void* instance, void* prevInstance, const WCHAR* commandLine, int showCommand);

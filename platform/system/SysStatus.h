// Free memory and power status of the device.
#pragma once

#include "platform/Types.h"

// Available physical memory in bytes, clamped to 32 bits. FIZZLO_FAKE_FREE_MEMORY (a decimal number of
// bytes) replaces the kernel's figure.
DWORD SysAvailablePhysicalMemory();

// AC line status: 1 on mains, 0 on battery. Returns false when the status cannot be read.
// On mains unless a battery reports that it discharges.
bool SysGetAcLineStatus(BYTE& status);

// Replaces the power status (tests); null restores the real one.
typedef bool (*PFN_SYS_AC_STATUS)(BYTE& status);
void SysSetAcLineStatusHook(PFN_SYS_AC_STATUS hook);

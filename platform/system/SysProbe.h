// Questions about the device that have fixed answers on Linux; tests may set them.
#pragma once

// Whether the owner information screen is shown at power-on (archive reads then give up at once).
bool SysIsOwnerInfoShownAtPowerOn();
// Whether the device is a Pocket PC of system version 5 or later (shorter archive retry budget).
bool SysIsPocketPC5();

void SysSetOwnerInfoShownAtPowerOn(bool shown);
void SysSetPocketPC5(bool pocketPC5);

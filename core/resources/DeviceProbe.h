// Questions the archive reader asks the device before it retries a failed read.
#pragma once

// Whether the owner information screen is set to show at power-on: the first byte of the value
// "PowrPass" of the current user's key "ControlPanel\Owner". A missing key or value, an empty value or
// one above 1000 bytes count as no.
bool IsOwnerInfoShownAtPowerOn();
// Whether the device is a Pocket PC of system version 5 or later.
bool IsPocketPC5();

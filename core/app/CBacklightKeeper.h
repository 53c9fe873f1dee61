// Keeps the display backlight at the device's default level while on mains power. The device is
// recognised once from its OEM text; each device family has its own way to set the level.
#pragma once

#include "platform/Types.h"

class ISysBacklightPort;

class CBacklightKeeper
{
public:
    explicit CBacklightKeeper(ISysBacklightPort& port);

    bool IsOnAcPower();
    // Device id 0..58, or -1 when unknown; detected on the first call only.
    int DetectDevice();
    // Negative level: the device's default level. 1 when the device family has a way, else 0.
    int SetBacklight(int level);
    void PulseBacklightEvent();

    // Default level of a device id (1 for unknown ids).
    static int DefaultLevel(int id);
    // Device id of an OEM text by the model table; -1 when no row matches.
    static int MatchModel(const WCHAR* oemInfo);

private:
    ISysBacklightPort& m_Port;
    int m_nDetectedId;
    bool m_bDetected;
    int m_nId; // -2: not asked yet
};

// The process-wide keeper on the system's port.
bool IsOnAcPower();
int DetectDevice();
int SetBacklight(int level);
void PulseBacklightEvent();

// Output to the SDL audio device.
#pragma once

#include "platform/hss/hssBackend.h"

#include <SDL.h>

class hssDeviceBackend : public hssBackend
{
public:
    ~hssDeviceBackend() override;

    // Opens the default device in exactly the asked form (SDL converts when the hardware differs).
    // Prints the reason to stderr and returns null when the device cannot be opened.
    static hssDeviceBackend* Open(int rate, int bits, bool stereo, PFN_HSS_MIX mix, void* context);

    void Pause(bool paused) override;

private:
    hssDeviceBackend() = default;
    static void SDLCALL Callback(void* self, Uint8* stream, int length);

    SDL_AudioDeviceID m_nDevice = 0;
    PFN_HSS_MIX m_pfnMix = nullptr;
    void* m_pContext = nullptr;
    int m_nFrameBytes = 0;
};

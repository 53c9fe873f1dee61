/*
 * Opens an SDL audio device whose callback pulls mixed frames through the given mix function. Open
 * returns a running backend that the caller must delete, or null after printing the reason. The
 * context has to outlive the backend, because SDL calls back from its own thread until the device
 * is closed.
 */
#include "platform/hss/hssDeviceBackend.h"

#include <cstdio>
#include <new>

namespace
{
void ReportFailure(int rate, int bits, bool stereo, const char* reason)
{
    std::fprintf(stderr,
                 "Cannot open the audio device (%d Hz, %d-bit, %s): %s\n"
                 "Set FIZZLO_AUDIO=null to run without sound.\n",
                 rate, bits, stereo ? "stereo" : "mono", reason);
}
} // namespace

hssDeviceBackend* hssDeviceBackend::Open(int rate, int bits, bool stereo, PFN_HSS_MIX mix, void* context)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        ReportFailure(rate, bits, stereo, SDL_GetError());
        return nullptr;
    }
    hssDeviceBackend* backend = new (std::nothrow) hssDeviceBackend();
    if (!backend)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ReportFailure(rate, bits, stereo, "out of memory");
        return nullptr;
    }
    backend->m_pfnMix = mix;
    backend->m_pContext = context;
    // 16-bit stereo gives 2 * 2 = 4 bytes, so Callback turns a 2048-byte buffer into 512 frames.
    // It must be set before the callback can run, which divides by it.
    backend->m_nFrameBytes = (stereo ? 2 : 1) * (bits / 8);

    SDL_AudioSpec want = {};
    SDL_AudioSpec have = {};
    want.freq = rate;
    want.format = bits == 16 ? AUDIO_S16SYS : AUDIO_U8;
    want.channels = (Uint8)(stereo ? 2 : 1);
    want.samples = 512;
    want.callback = &hssDeviceBackend::Callback;
    want.userdata = backend;
    // Allowing no changes (the last 0) makes SDL convert for the hardware itself, so the frame
    // size above stays right.
    backend->m_nDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (backend->m_nDevice == 0)
    {
        ReportFailure(rate, bits, stereo, SDL_GetError());
        delete backend; // quits the subsystem
        return nullptr;
    }
    // SDL opens a device paused; the callbacks start here.
    SDL_PauseAudioDevice(backend->m_nDevice, 0);
    return backend;
}

hssDeviceBackend::~hssDeviceBackend()
{
    if (m_nDevice != 0)
        SDL_CloseAudioDevice(m_nDevice); // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void hssDeviceBackend::Pause(bool paused)
{
    SDL_PauseAudioDevice(m_nDevice, paused ? 1 : 0);
}

void SDLCALL hssDeviceBackend::Callback(void* self, Uint8* stream, int length)
{
    hssDeviceBackend* backend = (hssDeviceBackend*)self;
    backend->m_pfnMix(backend->m_pContext, stream, length / backend->m_nFrameBytes);
}

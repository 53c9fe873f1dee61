// Output to nowhere: a thread mixes and discards in real time, so channels start, play and end as they
// would on a device.
#pragma once

#include "platform/hss/hssBackend.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class hssNullBackend : public hssBackend
{
public:
    hssNullBackend(int rate, int frameBytes, PFN_HSS_MIX mix, void* context);
    ~hssNullBackend() override;

    void Pause(bool paused) override;

private:
    void Run();

    const int m_nRate;
    PFN_HSS_MIX m_pfnMix;
    void* m_pContext;
    std::vector<BYTE> m_Scratch;
    std::mutex m_Lock; // guards the two flags
    std::condition_variable m_Wake;
    bool m_bQuit = false;
    bool m_bPaused = false;
    std::thread m_Thread;
};

// Records the effects the game asks the sound manager for while it lives.
#pragma once

#include "core/sound/CSoundManager.h"
#include "core/sound/CSoundObserver.h"

#include <vector>

class CSoundRecorder : public CSoundObserver
{
public:
    struct SRequest
    {
        DWORD id;
        int32_t volume;
        int32_t loops;
        bool operator==(const SRequest&) const = default;
    };

    CSoundRecorder() { m_pPrevious = GetSoundManager()->SetObserver(this); }
    ~CSoundRecorder() override { GetSoundManager()->SetObserver(m_pPrevious); }

    void OnPlaySound(DWORD id, int32_t volume, int32_t loops) override
    {
        m_Requests.push_back({id, volume, loops});
    }

    // The ids of the effects asked for, in order; Clear forgets them.
    std::vector<DWORD> Ids() const
    {
        std::vector<DWORD> ids;
        for (const SRequest& r : m_Requests)
            ids.push_back(r.id);
        return ids;
    }
    const std::vector<SRequest>& Requests() const { return m_Requests; }
    void Clear() { m_Requests.clear(); }

private:
    std::vector<SRequest> m_Requests;
    CSoundObserver* m_pPrevious = nullptr;
};

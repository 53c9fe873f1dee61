// A sound effect of the game, loaded by resource id. It trusts its channel only while the channel still
// plays its own sample.
#pragma once

#include "core/sound/CGameAudio.h"
#include "platform/hss/hssSound.h"

class CChannelLink;

class CGameSound : public CGameAudio
{
public:
    hssSound* m_pSound = nullptr;

    CGameSound() = default;
    ~CGameSound() override;

    HRESULT Load() override;
    HRESULT Unload() override;
    HRESULT Play(int32_t loops) override;
    HRESULT Pause() override;
    HRESULT Resume() override;
    HRESULT Stop() override;

    BOOL IsPlaying();
    void SetVolume(int32_t volume);
    int32_t GetVolume();
    BOOL IsLoaded() const { return (m_nFlags & SF_LOADED) != 0; }

private:
    CChannelLink Link();
};

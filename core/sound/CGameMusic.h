// A piece of the game's music, loaded by resource id. Music channels are never given to another
// sample, so the music trusts its channel index.
#pragma once

#include "core/sound/CGameAudio.h"
#include "platform/hss/hssMusic.h"

class CChannelLink;

class CGameMusic : public CGameAudio
{
public:
    hssMusic* m_pMusic = nullptr;

    CGameMusic() = default;
    ~CGameMusic() override;

    HRESULT Load() override;
    HRESULT Unload() override;
    HRESULT Play(int32_t loops) override;
    HRESULT Pause() override;
    HRESULT Resume() override;
    HRESULT Stop() override;
    // Allows one fade step; returns the flags as they were.
    virtual DWORD StartFadeOut();
    // Takes the fade step off the volume, stopping at 0 or below; only after StartFadeOut.
    virtual HRESULT FadeStep();

    BOOL IsPlaying();
    void SetVolume(int32_t volume);
    int32_t GetVolume();

private:
    CChannelLink Link();
};

// The base of the you-lose and you-win screens: a popup that carries the finished game, loads a sound
// of its own from the "sound" store (never played) and plays the result jingle when it opens.
#pragma once

#include "core/sound/CGameSound.h"
#include "screens/CGamePopup.h"

class CResultWnd : public CGamePopup
{
public:
    // The sound section the screen loads its own sound from.
    explicit CResultWnd(const char* soundSection) : m_pszSoundSection(soundSection) {}

    void LoadSounds() override;

    CGameSound m_Sound;

protected:
    // The result jingle at volume 64, once.
    static void PlayJingle(DWORD soundId);

private:
    const char* m_pszSoundSection;
};

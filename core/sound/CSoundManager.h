// The one process-wide owner of the game's preloaded sound effects and music, played by id.
#pragma once

#include "platform/Types.h"

#include <map>

class CGameSound;
class CGameMusic;
class CSoundObserver;

// Resource ids of the preloaded sounds.
enum : DWORD
{
    SND_GROUP_POPPED = 30500,
    SND_PARTICLE_SPLASH = 30501,
    SND_BUBBLE_FELL = 30502,
    SND_STARS = 30503,
    SND_BUBBLE_STUCK = 30504,
    SND_FLASH = 30505,
    SND_SPARE = 30506,
    SND_CEILING_DOWN = 30507,
    SND_NEW_ROW = 30508,
    SND_YOU_LOSE = 30509,
    SND_BUTTON_CLICK = 30510,
    SND_YOU_WIN = 30511,
    SND_BOMB = 30512,
    SND_MUSIC_GAME = 31000,
    SND_MUSIC_MENU = 31001,
};

class CSoundManager
{
public:
    DWORD m_nCurrentMusic = 0;              // 0: none yet
    std::map<DWORD, CGameSound*> m_oSounds; // owned
    std::map<DWORD, CGameMusic*> m_oMusic;  // owned
    BOOL m_bLoaded = FALSE;
    CSoundObserver* m_pObserver = nullptr; // not owned

    CSoundManager() = default;
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;
    // Deletes every sound, then every music.
    virtual ~CSoundManager();

    // Preloads the effects and both pieces of music, once; ids that fail stay out.
    void LoadAll();
    // 1 when the id is present or was loaded, 0 when loading failed.
    int AddSound(DWORD id);
    int AddMusic(DWORD id);

    // Installs the observer of every later play request (null: none); returns the one it replaces.
    CSoundObserver* SetObserver(CSoundObserver* observer);

    // Set the volume, then play; an unknown id does nothing (0).
    HRESULT PlaySound(DWORD id, int32_t volume, int32_t loops);
    HRESULT StartMusic(DWORD id, int32_t volume, int32_t loops);
    HRESULT StopMusic(DWORD id);
    HRESULT PauseMusic(DWORD id);
    HRESULT ResumeMusic(DWORD id);
    // Makes the music the current one: a different current music is stopped first; asking for the
    // current one again leaves it playing.
    HRESULT PlayMusic(DWORD id, int32_t volume, int32_t loops);
    HRESULT StopCurrentMusic();
    HRESULT PauseCurrentMusic();
    HRESULT ResumeCurrentMusic();
    // The speaker's master volumes, 0..64.
    void SetMusicVolume(int32_t volume);
    void SetSoundVolume(int32_t volume);

private:
    CGameMusic* FindMusic(DWORD id) const;
};

// The manager, made at the first call and destroyed at process exit.
CSoundManager* GetSoundManager();

// The sound and music volumes kept in the game's registry key ("sound_vol", "music_vol", 0 to 64), and
// the speaker's master volumes they are applied to.
#pragma once

#include "platform/Types.h"

constexpr DWORD MAX_VOLUME = 64;

// The speaker gets the stored music volume and then the stored sound volume, each kept to 0..64.
// Returns 0.
HRESULT ApplyVolumes();
// The stored volume; a missing value is written back as 64.
DWORD ReadSoundVolume();
DWORD ReadMusicVolume();
// Stores a volume; a failed write is not reported.
void SaveSoundVolume(DWORD volume);
void SaveMusicVolume(DWORD volume);

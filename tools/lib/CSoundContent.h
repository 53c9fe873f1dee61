// Our own sound content: synthesised effects for every sound id the game plays, the shot sound, the
// control sounds and two looping pieces of music, as 22050 Hz 16-bit mono WAV images.
#pragma once

#include "platform/Types.h"
#include "tools/lib/CArchiveWriter.h"

#include <string>
#include <vector>

struct SSoundAsset
{
    DWORD dwId;
    std::string strName; // entry name in the archive
    bool bMusic;
    std::vector<int16_t> samples; // mono, CSoundSynth::RATE
};

class CSoundContent
{
public:
    // Ids of our own sounds outside the manager's preloaded range.
    static constexpr DWORD ID_CROSSBOW_SHOT = 30513;
    static constexpr DWORD ID_KEY_CLICK = 30514;    // the on-screen keyboard's key sound
    static constexpr DWORD ID_MESSAGE_SHOW = 30515; // the message box's show sound
    // The archive's descriptor (its smallest id) and the "sound" settings image.
    static constexpr DWORD ID_DESCRIPTOR = 30400;
    static constexpr DWORD ID_SETTINGS = 30401;

    // Every effect and both pieces of music, ids ascending.
    static std::vector<SSoundAsset> MakeAll();
    static std::vector<BYTE> ToWav(const SSoundAsset& asset);

    // The settings image of the "sound" store: "crossbow_sound", "you_lose_sound" and "you_win_sound".
    // Empty when out of memory.
    static std::vector<BYTE> SettingsImage();
    // The archive's descriptor: type "sound", the given filter, one settings image.
    static std::vector<BYTE> DescriptorImage(const char* filter);
    // Adds the descriptor, the settings image and every asset to the writer.
    static HRESULT AddToArchive(CArchiveWriter& writer, const std::vector<SSoundAsset>& assets,
                                const char* filter);
};

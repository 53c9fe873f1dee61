#include "tools/lib/CSoundContent.h"

#include "core/settings/CIniStore.h"
#include "core/sound/CSoundManager.h"
#include "platform/hss/hssWav.h"
#include "tools/lib/CIniText.h"
#include "tools/lib/CSoundMusic.h"
#include "tools/lib/CSoundSynth.h"

#include <cmath>

namespace
{
// Peaks in dB below full scale. The music sits under the effects, so that an effect and the music
// together stay clear of clipping in the mixer; the game's, with drums, peaks higher for the same
// loudness.
constexpr double MENU_MUSIC_PEAK_DB = -10;
constexpr double GAME_MUSIC_PEAK_DB = -8;

double FromDb(double db)
{
    return std::pow(10.0, db / 20);
}

double Midi(double note)
{
    return CSoundSynth::MidiToFreq(note);
}

// A bell-like note: the fundamental, an octave and an inharmonic partial that dies first.
void Chime(CSoundSynth& s, double at, double length, double freq, double amp, double decay)
{
    s.Tone(SynthTone(EWave::Sine, at, length, freq, amp, SynthEnv(0.002, decay, 0.05)));
    s.Tone(SynthTone(EWave::Sine, at, length, freq * 2, amp * 0.25, SynthEnv(0.002, decay * 0.5, 0.05)));
    s.Tone(SynthTone(EWave::Sine, at, length * 0.5, freq * 2.76, amp * 0.12,
                     SynthEnv(0.001, decay * 0.25, 0.03)));
}

// --- effects ---

// Bubbles bursting: three bright pops close together, each a quick upward chirp with a tick of air.
void GroupPopped(CSoundSynth& s)
{
    const double at[] = {0, 0.05, 0.11};
    const double pitch[] = {1150, 1500, 1300};
    for (int i = 0; i < 3; ++i)
    {
        s.Tone(SynthSweep(EWave::Sine, at[i], 0.09, pitch[i], pitch[i] * 1.9, 0.7 - 0.12 * i,
                          SynthEnv(0.001, 0.022), 0.03));
        s.Noise(SynthNoise(at[i], 0.008, 0.25, SynthEnv(0.0005, 0.002, 0.003), 9000, 0, 2500));
    }
}

// A splash: a burst of noise that closes from bright to dull, and the drops falling back.
void ParticleSplash(CSoundSynth& s)
{
    s.Noise(SynthNoise(0, 0.2, 1.0, SynthEnv(0.004, 0.06, 0.05), 5000, 900, 350));
    s.Noise(SynthNoise(0.05, 0.15, 0.35, SynthEnv(0.01, 0.04, 0.05), 3500, 1500, 1200));
}

// A bubble falling: a short whistle gliding down.
void BubbleFell(CSoundSynth& s)
{
    STone whistle = SynthSweep(EWave::Sine, 0, 0.36, 1900, 620, 1.0, SynthEnv(0.03, 1e9, 0.08));
    whistle.vibratoRate = 9;
    whistle.vibratoDepth = 0.008;
    s.Tone(whistle);
    s.Noise(SynthNoise(0, 0.36, 0.05, SynthEnv(0.03, 1e9, 0.08), 5000, 0, 1500));
}

// Stars: a scatter of tiny high chimes.
void Stars(CSoundSynth& s)
{
    const double at[] = {0, 0.045, 0.1, 0.14, 0.2, 0.27};
    const int notes[] = {96, 103, 100, 105, 98, 100}; // C7 G7 E7 A7 D7 E7
    for (int i = 0; i < 6; ++i)
        Chime(s, at[i], 0.16, Midi(notes[i]), 0.5, 0.04);
}

// A bubble sticking: a muted knock on a small wooden body.
void BubbleStuck(CSoundSynth& s)
{
    s.Strike(0, 0.12, 1.0, {{185, 14}, {510, 16}, {1130, 18}});
    s.Noise(SynthNoise(0, 0.012, 0.35, SynthEnv(0.0005, 0.004, 0.005), 1400));
}

// A flash: a shimmer that swells as it sweeps upwards, with a breath of bright air, and stops.
void Flash(CSoundSynth& s)
{
    for (double ratio : {1.0, 1.5, 2.0})
    {
        STone shine = SynthSweep(EWave::Sine, 0, 0.32, 1000 * ratio, 3000 * ratio, 0.4 / ratio,
                                 SynthEnv(0.22, 1e9, 0.08));
        shine.tremoloRate = 26 + 6 * ratio;
        shine.tremoloDepth = 0.6;
        s.Tone(shine);
    }
    s.Noise(SynthNoise(0, 0.32, 0.2, SynthEnv(0.22, 1e9, 0.08), 5000, 10000, 4000));
}

// Kept for the sound id the game preloads but never plays: a soft single chime.
void Spare(CSoundSynth& s)
{
    Chime(s, 0, 0.2, Midi(81), 0.6, 0.05);
}

// The ceiling coming down a row: a wooden creak, then the boards settling with a soft knock.
void CeilingDown(CSoundSynth& s)
{
    SCreak creak;
    creak.length = 0.62;
    creak.amp = 1.0;
    creak.env = SynthEnv(0.08, 1e9, 0.12);
    creak.rateFrom = 28;
    creak.rateTo = 52;
    creak.jitter = 0.25;
    creak.modes = {{420, 14}, {890, 16}, {1750, 12}};
    s.Creak(creak);
    s.Strike(0.6, 0.22, 1.2, {{140, 10}, {330, 12}});
}

// A new row pushed in: a rumble that rattles.
void NewRow(CSoundSynth& s)
{
    // Low noise for the weight, a band above it so that small speakers carry it too, and a low
    // drone whose harmonics reach into that band; all shaken at the same rate.
    SNoise rumble = SynthNoise(0, 0.46, 1.0, SynthEnv(0.03, 1e9, 0.12), 260, 0, 40);
    SNoise body = SynthNoise(0, 0.46, 0.45, SynthEnv(0.03, 0.3, 0.12), 900, 0, 220);
    STone drone = SynthTone(EWave::Triangle, 0, 0.46, 78, 0.3, SynthEnv(0.03, 1e9, 0.12));
    rumble.tremoloRate = body.tremoloRate = drone.tremoloRate = 15;
    rumble.tremoloDepth = 0.6;
    body.tremoloDepth = 0.8;
    drone.tremoloDepth = 0.5;
    s.Noise(rumble);
    s.Noise(body);
    s.Tone(drone);
}

// Losing: an arpeggio falling in A minor, its last note sinking a little.
void YouLose(CSoundSynth& s)
{
    const int notes[] = {69, 64, 60};
    for (int i = 0; i < 3; ++i)
    {
        s.Tone(SynthTone(EWave::Triangle, 0.18 * i, 0.4, Midi(notes[i]), 0.35, SynthEnv(0.01, 0.25, 0.1)));
        s.Tone(SynthTone(EWave::Sine, 0.18 * i, 0.4, Midi(notes[i] - 12), 0.2, SynthEnv(0.01, 0.25, 0.1)));
    }
    STone last = SynthSweep(EWave::Triangle, 0.54, 1.0, Midi(57), Midi(56), 0.4, SynthEnv(0.01, 0.5, 0.3));
    last.vibratoRate = 4.5;
    last.vibratoDepth = 0.006;
    s.Tone(last);
    s.Tone(SynthSweep(EWave::Sine, 0.54, 1.0, Midi(45), Midi(44), 0.3, SynthEnv(0.01, 0.5, 0.3)));
    s.Reverb(0.2, 0.5, 0.5);
}

// A popup button: a dry tick.
void ButtonClick(CSoundSynth& s)
{
    s.Strike(0, 0.03, 0.7, {{2400, 18}, {1350, 8}});
    s.Noise(SynthNoise(0, 0.006, 0.5, SynthEnv(0.0003, 0.0015, 0.002), 9000, 0, 2500));
}

// Winning: an arpeggio rising in C major to a ringing top note over its chord.
void YouWin(CSoundSynth& s)
{
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        Chime(s, 0.1 * i, 0.45, Midi(notes[i]), 0.35, 0.15);
    Chime(s, 0.4, 1.1, Midi(88), 0.45, 0.5);
    for (int n : {60, 67, 72, 76})
        s.Tone(SynthTone(EWave::Triangle, 0.4, 1.1, Midi(n), 0.09, SynthEnv(0.02, 0.6, 0.3)));
    s.Reverb(0.2, 0.5, 0.4);
}

// A bomb: a low thump with a dull burst of air.
void Bomb(CSoundSynth& s)
{
    s.Tone(SynthSweep(EWave::Sine, 0, 0.45, 125, 42, 1.0, SynthEnv(0.002, 0.13, 0.08), 0.16));
    s.Tone(SynthSweep(EWave::Sine, 0, 0.3, 250, 84, 0.3, SynthEnv(0.002, 0.07, 0.06), 0.16));
    s.Noise(SynthNoise(0, 0.4, 0.7, SynthEnv(0.002, 0.08, 0.1), 1200, 150));
    s.Noise(SynthNoise(0, 0.01, 0.25, SynthEnv(0.0005, 0.003, 0.004), 3000));
}

// The crossbow's shot: a soft twang of the string, its pitch settling, and the bolt's breath.
void CrossbowShot(CSoundSynth& s)
{
    for (int k = 1; k <= 6; ++k)
        s.Tone(SynthSweep(EWave::Sine, 0, 0.3, 230.0 * k, 175.0 * k, 0.5 / std::pow(k, 1.2),
                          SynthEnv(0.002, 0.16 / std::pow(k, 0.7), 0.05), 0.05));
    s.Noise(SynthNoise(0.005, 0.12, 0.12, SynthEnv(0.01, 0.04, 0.04), 2200, 700, 500));
}

// A key of the on-screen keyboard: a lighter, higher tick than a button's.
void KeyClick(CSoundSynth& s)
{
    s.Strike(0, 0.025, 0.6, {{4200, 20}, {2900, 10}});
    s.Noise(SynthNoise(0, 0.004, 0.4, SynthEnv(0.0003, 0.001, 0.0015), 10000, 0, 5000));
}

// The message box appearing: two soft chimes a fifth apart.
void MessageShow(CSoundSynth& s)
{
    Chime(s, 0, 0.35, Midi(79), 0.5, 0.1);
    Chime(s, 0.09, 0.35, Midi(86), 0.45, 0.1);
}

struct SEffect
{
    DWORD dwId;
    const char* pszName;
    double seconds;
    double peakDb;
    void (*draw)(CSoundSynth&);
};

// Levels: the loudest for rare events, softer for what sounds often or many times at once.
const SEffect EFFECTS[] = {
    {SND_GROUP_POPPED, "group_popped", 0.24, -5, GroupPopped},
    {SND_PARTICLE_SPLASH, "particle_splash", 0.22, -10, ParticleSplash},
    {SND_BUBBLE_FELL, "bubble_fell", 0.38, -13, BubbleFell},
    {SND_STARS, "stars", 0.44, -11, Stars},
    {SND_BUBBLE_STUCK, "bubble_stuck", 0.13, -6, BubbleStuck},
    {SND_FLASH, "flash", 0.32, -11, Flash},
    {SND_SPARE, "spare", 0.2, -12, Spare},
    {SND_CEILING_DOWN, "ceiling_down", 0.84, -5, CeilingDown},
    {SND_NEW_ROW, "new_row", 0.47, -4, NewRow},
    {SND_YOU_LOSE, "you_lose", 1.7, -4, YouLose},
    {SND_BUTTON_CLICK, "button_click", 0.035, -9, ButtonClick},
    {SND_YOU_WIN, "you_win", 1.7, -4, YouWin},
    {SND_BOMB, "bomb", 0.46, -4, Bomb},
    {CSoundContent::ID_CROSSBOW_SHOT, "crossbow_shot", 0.3, -6, CrossbowShot},
    {CSoundContent::ID_KEY_CLICK, "key_click", 0.03, -11, KeyClick},
    {CSoundContent::ID_MESSAGE_SHOW, "message_show", 0.45, -9, MessageShow},
};

SSoundAsset MakeEffect(const SEffect& effect, uint32_t seed)
{
    CSoundSynth synth(effect.seconds, false, seed);
    effect.draw(synth);
    synth.HighPass(20);
    return SSoundAsset{effect.dwId, effect.pszName, false, synth.ToPcm(FromDb(effect.peakDb))};
}
} // namespace

std::vector<SSoundAsset> CSoundContent::MakeAll()
{
    std::vector<SSoundAsset> all;
    for (const SEffect& effect : EFFECTS)
        all.push_back(MakeEffect(effect, 0x2545F491u + effect.dwId));
    all.push_back({SND_MUSIC_GAME, "music_game", true,
                   CSoundMusic::Render(CSoundMusic::GameScore(), FromDb(GAME_MUSIC_PEAK_DB))});
    all.push_back({SND_MUSIC_MENU, "music_menu", true,
                   CSoundMusic::Render(CSoundMusic::MenuScore(), FromDb(MENU_MUSIC_PEAK_DB))});
    return all;
}

std::vector<BYTE> CSoundContent::ToWav(const SSoundAsset& asset)
{
    return hssEncodeWav16(CSoundSynth::RATE, 1, asset.samples);
}

namespace
{
// The image of a store with one file, or empty.
std::vector<BYTE> ImageOf(const CIniStore& store)
{
    std::vector<BYTE> out;
    CIniText::Image(store, 0, &out);
    return out;
}

void AddEntry(CIniStore& store, int32_t section, const char* key, const std::string& value)
{
    store.SetRaw(section, key, value.c_str());
}
} // namespace

std::vector<BYTE> CSoundContent::SettingsImage()
{
    CIniStore store;
    int32_t file = store.NewFile(FALSE);
    const std::pair<const char*, DWORD> sections[] = {{"crossbow_sound", ID_CROSSBOW_SHOT},
                                                      {"you_lose_sound", SND_YOU_LOSE},
                                                      {"you_win_sound", SND_YOU_WIN},
                                                      {"mainwnd_music", SND_MUSIC_GAME}};
    for (const auto& [name, id] : sections)
    {
        int32_t section = store.AddSection(file, name, 0);
        AddEntry(store, section, "m_dwSoundRCID", std::to_string(id));
        AddEntry(store, section, "m_dwVolumeDownSpeed", "0");
        AddEntry(store, section, "m_dwVolume", "64");
    }
    return ImageOf(store);
}

std::vector<BYTE> CSoundContent::DescriptorImage(const char* filter)
{
    CIniStore store;
    int32_t section = store.AddSection(store.NewFile(FALSE), "main", 0);
    AddEntry(store, section, "filter", filter);
    AddEntry(store, section, "type", "sound");
    AddEntry(store, section, "count", "1");
    AddEntry(store, section, "1", std::to_string(ID_SETTINGS));
    return ImageOf(store);
}

HRESULT CSoundContent::AddToArchive(CArchiveWriter& writer, const std::vector<SSoundAsset>& assets,
                                    const char* filter)
{
    std::vector<BYTE> descriptor = DescriptorImage(filter);
    std::vector<BYTE> settings = SettingsImage();
    if (descriptor.empty() || settings.empty())
        return E_OUTOFMEMORY;
    HRESULT hr = writer.AddEntry(ID_DESCRIPTOR, u"descriptor", u"INI", descriptor.data(), descriptor.size());
    if (SUCCEEDED(hr))
        hr = writer.AddEntry(ID_SETTINGS, u"sound_settings", u"INI", settings.data(), settings.size());
    for (size_t i = 0; SUCCEEDED(hr) && i < assets.size(); ++i)
    {
        std::vector<BYTE> wav = ToWav(assets[i]);
        std::u16string name(assets[i].strName.begin(), assets[i].strName.end());
        hr = writer.AddEntry(assets[i].dwId, name, u"WAVE", wav.data(), wav.size());
    }
    return hr;
}

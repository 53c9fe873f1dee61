#include "tools/lib/CSoundContent.h"

#include "core/settings/CIniStore.h"
#include "core/sound/CSoundManager.h"
#include "platform/hss/hssWav.h"
#include "tools/lib/CIniText.h"
#include "tools/lib/CSoundSynth.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
constexpr double EFFECT_PEAK = 0.8;
constexpr double MUSIC_PEAK = 0.55;

SEnvelope Env(double attack, double decay, double release = 0.01)
{
    SEnvelope e;
    e.attack = attack;
    e.decay = decay;
    e.release = release;
    return e;
}

STone Note(EWave wave, double start, double length, double freq, double amp, SEnvelope env)
{
    STone t;
    t.wave = wave;
    t.start = start;
    t.length = length;
    t.freq = freq;
    t.amp = amp;
    t.env = env;
    return t;
}

STone Sweep(EWave wave, double start, double length, double from, double to, double amp, SEnvelope env)
{
    STone t = Note(wave, start, length, from, amp, env);
    t.freqEnd = to;
    return t;
}

SNoise Hiss(double start, double length, double amp, SEnvelope env, double lowFrom, double lowTo = 0,
            double high = 0)
{
    SNoise n;
    n.start = start;
    n.length = length;
    n.amp = amp;
    n.env = env;
    n.lowFrom = lowFrom;
    n.lowTo = lowTo;
    n.high = high;
    return n;
}

double Midi(double note)
{
    return CSoundSynth::MidiToFreq(note);
}

// --- effects ---

void GroupPopped(CSoundSynth& s)
{
    const double base[] = {520, 660, 800};
    for (int i = 0; i < 3; ++i)
    {
        double at = 0.06 * i;
        s.Tone(Sweep(EWave::Sine, at, 0.09, base[i], base[i] * 2.2, 0.6, Env(0.002, 0.03)));
        s.Noise(Hiss(at, 0.01, 0.25, Env(0.0005, 0.003), 6000));
    }
}

void ParticleSplash(CSoundSynth& s)
{
    s.Noise(Hiss(0, 0.22, 0.7, Env(0.003, 0.05), 4500, 700));
    s.Tone(Sweep(EWave::Sine, 0.01, 0.08, 1400, 500, 0.2, Env(0.002, 0.025)));
}

void BubbleFell(CSoundSynth& s)
{
    s.Tone(Sweep(EWave::Sine, 0, 0.3, 900, 240, 0.6, Env(0.004, 0.12)));
    s.Tone(Sweep(EWave::Triangle, 0, 0.3, 450, 120, 0.25, Env(0.004, 0.1)));
}

void Stars(CSoundSynth& s)
{
    const double notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
    {
        s.Tone(Note(EWave::Triangle, 0.06 * i, 0.26, Midi(notes[i]), 0.35, Env(0.002, 0.09)));
        s.Tone(Note(EWave::Sine, 0.06 * i, 0.2, Midi(notes[i] + 12), 0.12, Env(0.002, 0.05)));
    }
}

void BubbleStuck(CSoundSynth& s)
{
    s.Tone(Sweep(EWave::Sine, 0, 0.12, 230, 140, 0.8, Env(0.002, 0.035)));
    s.Noise(Hiss(0, 0.015, 0.3, Env(0.0005, 0.004), 2500));
}

void Flash(CSoundSynth& s)
{
    STone a = Note(EWave::Sine, 0, 0.35, 1760, 0.35, Env(0.005, 0.14));
    a.tremoloRate = 28;
    s.Tone(a);
    STone b = Note(EWave::Sine, 0.02, 0.3, 2637, 0.2, Env(0.005, 0.1));
    b.tremoloRate = 21;
    s.Tone(b);
    s.Noise(Hiss(0, 0.2, 0.12, Env(0.002, 0.06), 9000, 0, 3000));
}

void Spare(CSoundSynth& s)
{
    s.Tone(Note(EWave::Sine, 0, 0.1, 880, 0.4, Env(0.003, 0.035)));
}

void CeilingDown(CSoundSynth& s)
{
    s.Tone(Sweep(EWave::Square, 0, 0.6, 70, 52, 0.45, Env(0.01, 0.25, 0.05)));
    s.Noise(Hiss(0, 0.6, 0.6, Env(0.01, 0.22, 0.05), 350));
    s.Tone(Note(EWave::Sine, 0, 0.15, 110, 0.5, Env(0.002, 0.05)));
}

void NewRow(CSoundSynth& s)
{
    s.Tone(Sweep(EWave::Triangle, 0, 0.13, 330, 440, 0.5, Env(0.004, 0.2, 0.03)));
    s.Tone(Sweep(EWave::Triangle, 0.15, 0.18, 440, 660, 0.5, Env(0.004, 0.15, 0.05)));
}

void YouLose(CSoundSynth& s)
{
    const double notes[] = {67, 63, 60};
    for (int i = 0; i < 3; ++i)
    {
        s.Tone(Note(EWave::Saw, 0.3 * i, 0.32, Midi(notes[i]), 0.3, Env(0.01, 0.3, 0.05)));
        s.Tone(Note(EWave::Sine, 0.3 * i, 0.32, Midi(notes[i] - 12), 0.25, Env(0.01, 0.3, 0.05)));
    }
    STone last = Note(EWave::Saw, 0.9, 0.65, Midi(55), 0.3, Env(0.01, 0.4, 0.2));
    last.vibratoRate = 5;
    last.vibratoDepth = 0.01;
    s.Tone(last);
    s.Tone(Note(EWave::Sine, 0.9, 0.65, Midi(43), 0.3, Env(0.01, 0.4, 0.2)));
}

void ButtonClick(CSoundSynth& s)
{
    s.Tone(Note(EWave::Square, 0, 0.04, 1200, 0.4, Env(0.0005, 0.008, 0.005)));
    s.Noise(Hiss(0, 0.01, 0.3, Env(0.0003, 0.002), 7000));
}

void YouWin(CSoundSynth& s)
{
    const double notes[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
    {
        s.Tone(Note(EWave::Triangle, 0.12 * i, 0.14, Midi(notes[i]), 0.4, Env(0.004, 0.2, 0.03)));
        s.Tone(Note(EWave::Sine, 0.36, 1.1, Midi(notes[i]), 0.15, Env(0.02, 0.6, 0.3)));
    }
    STone top = Note(EWave::Triangle, 0.36, 1.1, Midi(84), 0.45, Env(0.005, 0.7, 0.3));
    top.vibratoRate = 6;
    top.vibratoDepth = 0.006;
    s.Tone(top);
    s.Tone(Note(EWave::Sine, 0.36, 1.1, Midi(48), 0.3, Env(0.01, 0.5, 0.3)));
}

void Bomb(CSoundSynth& s)
{
    s.Noise(Hiss(0, 0.9, 1.0, Env(0.002, 0.3, 0.1), 3200, 140));
    s.Tone(Sweep(EWave::Sine, 0, 0.7, 130, 38, 0.9, Env(0.002, 0.25, 0.1)));
    s.Noise(Hiss(0, 0.02, 0.5, Env(0.0005, 0.005), 8000));
}

void CrossbowShot(CSoundSynth& s)
{
    s.Pluck(0, 196, 0.3, 0.7, 0.7);
    s.Noise(Hiss(0.005, 0.12, 0.25, Env(0.01, 0.04), 3000, 800, 400));
}

void KeyClick(CSoundSynth& s)
{
    s.Tone(Note(EWave::Sine, 0, 0.05, 2000, 0.4, Env(0.0005, 0.01, 0.01)));
    s.Noise(Hiss(0, 0.008, 0.25, Env(0.0003, 0.002), 9000));
}

void MessageShow(CSoundSynth& s)
{
    s.Tone(Note(EWave::Sine, 0, 0.3, Midi(88), 0.4, Env(0.003, 0.12, 0.05)));
    s.Tone(Note(EWave::Sine, 0.09, 0.3, Midi(95), 0.35, Env(0.003, 0.12, 0.05)));
}

// --- music ---

// A bar of a pattern: chord root (MIDI) and chord tones.
struct SChord
{
    int root;
    int third;
    int fifth;
};

void Kick(CSoundSynth& s, double at)
{
    s.Tone(Sweep(EWave::Sine, at, 0.18, 130, 45, 0.45, Env(0.001, 0.06, 0.03)));
}

void Snare(CSoundSynth& s, double at)
{
    s.Noise(Hiss(at, 0.15, 0.35, Env(0.001, 0.045, 0.03), 6000, 0, 500));
    s.Tone(Sweep(EWave::Sine, at, 0.08, 220, 170, 0.25, Env(0.001, 0.03)));
}

void Hat(CSoundSynth& s, double at, double amp)
{
    s.Noise(Hiss(at, 0.05, amp, Env(0.0005, 0.012, 0.01), 10000, 0, 6000));
}

// Upbeat, A minor, 132 beats a minute, eight bars.
void GameMusic(CSoundSynth& s, double beat)
{
    const SChord bars[8] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62},
                            {57, 60, 64}, {53, 57, 60}, {50, 53, 57}, {52, 56, 59}};
    // Melody: one note per eighth, 0 = rest, as MIDI numbers.
    const int melody[8][8] = {{76, 0, 72, 74, 76, 0, 79, 0}, {77, 0, 76, 74, 72, 0, 69, 0},
                              {72, 0, 74, 76, 79, 0, 76, 0}, {74, 0, 0, 71, 74, 0, 79, 0},
                              {76, 0, 72, 74, 76, 0, 81, 0}, {79, 77, 76, 74, 72, 0, 74, 0},
                              {77, 0, 76, 0, 74, 0, 72, 71}, {71, 0, 68, 0, 71, 0, 74, 76}};
    double eighth = beat / 2;
    for (int bar = 0; bar < 8; ++bar)
    {
        double t0 = bar * 4 * beat;
        const SChord& c = bars[bar];
        for (int e = 0; e < 8; ++e)
        {
            double at = t0 + e * eighth;
            // Bass: root on the eighths, an octave jump on the off-beats.
            int bass = c.root - 24 + (e % 2 ? 12 : 0);
            s.Tone(Note(EWave::Triangle, at, eighth * 0.9, Midi(bass), 0.5, Env(0.004, 0.12, 0.02)));
            if (melody[bar][e])
            {
                STone lead =
                    Note(EWave::Square, at, eighth * 1.6, Midi(melody[bar][e]), 0.16, Env(0.006, 0.18, 0.04));
                lead.vibratoRate = 5.5;
                lead.vibratoDepth = 0.004;
                s.Tone(lead);
            }
            Hat(s, at + eighth / 2, e % 2 ? 0.12 : 0.08);
        }
        // Chord stabs on the off-beats.
        for (int b = 0; b < 4; ++b)
        {
            double at = t0 + b * beat + eighth;
            for (int n : {c.root, c.third, c.fifth})
                s.Tone(Note(EWave::Sine, at, eighth * 0.8, Midi(n), 0.09, Env(0.003, 0.08, 0.02)));
        }
        Kick(s, t0);
        Kick(s, t0 + 2 * beat);
        Kick(s, t0 + 2.5 * beat);
        Snare(s, t0 + beat);
        Snare(s, t0 + 3 * beat);
    }
}

// Calm, C major, 104 beats a minute, eight bars: plucked arpeggios over a soft pad and bass.
void MenuMusic(CSoundSynth& s, double beat)
{
    const SChord bars[8] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
                            {60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int bells[8][4] = {{79, 0, 76, 0}, {76, 0, 72, 0}, {77, 0, 72, 69},  {74, 0, 0, 71},
                             {79, 0, 84, 0}, {81, 0, 76, 0}, {77, 76, 74, 72}, {74, 0, 71, 0}};
    double eighth = beat / 2;
    for (int bar = 0; bar < 8; ++bar)
    {
        double t0 = bar * 4 * beat;
        const SChord& c = bars[bar];
        const int arp[8] = {c.root, c.third, c.fifth, c.root + 12, c.fifth, c.third, c.fifth, c.root + 12};
        for (int e = 0; e < 8; ++e)
            s.Pluck(t0 + e * eighth, Midi(arp[e]), beat * 1.5, 0.3, 0.55);
        for (int n : {c.root - 12, c.third - 12, c.fifth - 12})
        {
            STone pad = Note(EWave::Sine, t0, 4 * beat, Midi(n), 0.08, Env(0.4, 1e9, 0.5));
            pad.vibratoRate = 4;
            pad.vibratoDepth = 0.002;
            s.Tone(pad);
        }
        s.Tone(Note(EWave::Triangle, t0, 2 * beat, Midi(c.root - 24), 0.35, Env(0.01, 0.8, 0.1)));
        s.Tone(Note(EWave::Triangle, t0 + 2 * beat, 2 * beat, Midi(c.fifth - 24), 0.3, Env(0.01, 0.8, 0.1)));
        for (int b = 0; b < 4; ++b)
        {
            if (bells[bar][b])
            {
                double at = t0 + b * beat;
                s.Tone(Note(EWave::Sine, at, beat * 1.8, Midi(bells[bar][b]), 0.22, Env(0.004, 0.35, 0.1)));
                s.Tone(Note(EWave::Sine, at, beat, Midi(bells[bar][b] + 19), 0.04, Env(0.002, 0.12, 0.05)));
            }
            Hat(s, t0 + b * beat + eighth, 0.05);
        }
    }
}

SSoundAsset MakeEffect(DWORD id, const char* name, double seconds,
                       const std::function<void(CSoundSynth&)>& draw)
{
    CSoundSynth synth(seconds);
    draw(synth);
    return SSoundAsset{id, name, false, synth.ToPcm(EFFECT_PEAK)};
}

SSoundAsset MakeMusic(DWORD id, const char* name, double bpm, void (*compose)(CSoundSynth&, double))
{
    double beat = 60.0 / bpm;
    CSoundSynth synth(32 * beat, true); // eight bars of four beats, looping without a seam
    compose(synth, beat);
    return SSoundAsset{id, name, true, synth.ToPcm(MUSIC_PEAK)};
}
} // namespace

std::vector<SSoundAsset> CSoundContent::MakeAll()
{
    std::vector<SSoundAsset> all;
    all.push_back(MakeEffect(SND_GROUP_POPPED, "group_popped", 0.3, GroupPopped));
    all.push_back(MakeEffect(SND_PARTICLE_SPLASH, "particle_splash", 0.25, ParticleSplash));
    all.push_back(MakeEffect(SND_BUBBLE_FELL, "bubble_fell", 0.32, BubbleFell));
    all.push_back(MakeEffect(SND_STARS, "stars", 0.5, Stars));
    all.push_back(MakeEffect(SND_BUBBLE_STUCK, "bubble_stuck", 0.13, BubbleStuck));
    all.push_back(MakeEffect(SND_FLASH, "flash", 0.36, Flash));
    all.push_back(MakeEffect(SND_SPARE, "spare", 0.11, Spare));
    all.push_back(MakeEffect(SND_CEILING_DOWN, "ceiling_down", 0.62, CeilingDown));
    all.push_back(MakeEffect(SND_NEW_ROW, "new_row", 0.35, NewRow));
    all.push_back(MakeEffect(SND_YOU_LOSE, "you_lose", 1.6, YouLose));
    all.push_back(MakeEffect(SND_BUTTON_CLICK, "button_click", 0.045, ButtonClick));
    all.push_back(MakeEffect(SND_YOU_WIN, "you_win", 1.5, YouWin));
    all.push_back(MakeEffect(SND_BOMB, "bomb", 0.92, Bomb));
    all.push_back(MakeEffect(ID_CROSSBOW_SHOT, "crossbow_shot", 0.3, CrossbowShot));
    all.push_back(MakeEffect(ID_KEY_CLICK, "key_click", 0.05, KeyClick));
    all.push_back(MakeEffect(ID_MESSAGE_SHOW, "message_show", 0.4, MessageShow));
    all.push_back(MakeMusic(SND_MUSIC_GAME, "music_game", 132, GameMusic));
    all.push_back(MakeMusic(SND_MUSIC_MENU, "music_menu", 104, MenuMusic));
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

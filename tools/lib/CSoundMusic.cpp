#include "tools/lib/CSoundMusic.h"

#include "tools/lib/CSoundSynth.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace
{
// "C4" is MIDI 60; a '#' after the letter raises it a half tone. -1 when the name is not a note.
int NoteNumber(const std::string& name)
{
    static const int STEPS[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return -1;
    int note = STEPS[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#')
    {
        ++note;
        ++at;
    }
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9')
        return -1;
    return note + 12 * (name[at] - '0' + 1);
}

std::vector<int> Notes(const char* names)
{
    std::vector<int> notes;
    std::istringstream in(names);
    std::string name;
    while (in >> name)
        notes.push_back(NoteNumber(name));
    return notes;
}

void Add(SMusicScore& score, EInstrument instrument, double beat, double beats, int note, double velocity)
{
    score.notes.push_back(SMusicNote{instrument, beat, beats, note, velocity});
}

// A line of a score from bar `firstBar` on, one token a slot of `slot` beats: a note name starts a
// note, "-" holds it a slot longer, "." rests; "|" only marks the bars for the reader.
void AddLine(SMusicScore& score, EInstrument instrument, int firstBar, double slot, double velocity,
             const char* text)
{
    std::istringstream in(text);
    std::string token;
    double beat = firstBar * score.beatsPerBar;
    SMusicNote* open = nullptr;
    while (in >> token)
    {
        if (token == "|")
            continue;
        if (token == "-" && open != nullptr)
            open->beats += slot;
        else if (token == "." || token == "-")
            open = nullptr;
        else
        {
            Add(score, instrument, beat, slot, NoteNumber(token), velocity);
            open = &score.notes.back();
        }
        beat += slot;
    }
}

// A bar's harmony: the bass note and four chord tones from low to high.
struct SChordBar
{
    const char* bass;
    const char* tones;
};

// --- instruments ---

void Play(CSoundSynth& s, const SMusicNote& n, double beat)
{
    double at = n.beat * beat;
    double length = n.beats * beat;
    double f = n.note > 0 ? CSoundSynth::MidiToFreq(n.note) : 0;
    double v = n.velocity;
    switch (n.instrument)
    {
    case EInstrument::Harp: {
        SPluck p;
        p.start = at;
        p.freq = f;
        p.length = 1.6;
        p.amp = 0.55 * v;
        p.decay = 1.5;
        p.brightness = 0.25;
        s.Pluck(p);
        break;
    }
    case EInstrument::Flute: {
        // A soft breathy tone: a sine with a little of its second and third harmonics, a gentle
        // vibrato and a puff of air at the start.
        for (int h = 1; h <= 3; ++h)
        {
            STone t = SynthTone(EWave::Sine, at, length * 0.97, f * h,
                                0.3 * v *
                                    (h == 1   ? 1
                                     : h == 2 ? 0.22
                                              : 0.08),
                                SynthEnv(0.06, 3.0, 0.12));
            t.vibratoRate = 4.8;
            t.vibratoDepth = 0.003;
            s.Tone(t);
        }
        s.Noise(SynthNoise(at, 0.09, 0.05 * v, SynthEnv(0.01, 0.03, 0.03), 3500, 0, 900));
        break;
    }
    case EInstrument::Bell:
        // A struck bell: an inharmonic upper partial that dies first.
        s.Tone(SynthTone(EWave::Sine, at, 2.0, f, 0.13 * v, SynthEnv(0.002, 0.8, 0.3)));
        s.Tone(SynthTone(EWave::Sine, at, 0.8, f * 2.76, 0.045 * v, SynthEnv(0.002, 0.22, 0.1)));
        s.Tone(SynthTone(EWave::Sine, at, 0.3, f * 5.4, 0.02 * v, SynthEnv(0.001, 0.08, 0.05)));
        break;
    case EInstrument::Pad:
        for (double detune : {0.997, 1.003})
            s.Tone(
                SynthTone(EWave::Triangle, at, length + 0.8, f * detune, 0.045 * v, SynthEnv(0.6, 1e9, 0.9)));
        break;
    case EInstrument::SoftBass:
        s.Tone(SynthTone(EWave::Sine, at, length, f, 0.26 * v, SynthEnv(0.012, 1.4, 0.2)));
        s.Tone(SynthTone(EWave::Sine, at, length, f * 2, 0.06 * v, SynthEnv(0.01, 0.5, 0.2)));
        break;
    case EInstrument::Bass:
        s.Tone(SynthTone(EWave::Triangle, at, length * 0.92, f, 0.24 * v, SynthEnv(0.004, 0.3, 0.03)));
        s.Tone(SynthTone(EWave::Sine, at, length * 0.92, f, 0.13 * v, SynthEnv(0.004, 0.3, 0.03)));
        break;
    case EInstrument::Lead: {
        // Half a square for its edge, half a triangle for its roundness, with a singer's vibrato.
        for (EWave wave : {EWave::Square, EWave::Triangle})
        {
            STone t = SynthTone(wave, at, length * 0.95, f, (wave == EWave::Square ? 0.12 : 0.32) * v,
                                SynthEnv(0.008, 0.45, 0.05));
            t.vibratoRate = 5.5;
            t.vibratoDepth = 0.004;
            s.Tone(t);
        }
        break;
    }
    case EInstrument::Strum: {
        SPluck p;
        p.start = at;
        p.freq = f;
        p.length = 0.4;
        p.amp = 0.28 * v;
        p.decay = 0.35;
        p.brightness = 0.55;
        s.Pluck(p);
        break;
    }
    case EInstrument::Marimba:
        s.Tone(SynthTone(EWave::Sine, at, 0.45, f, 0.3 * v, SynthEnv(0.002, 0.2, 0.05)));
        s.Tone(SynthTone(EWave::Sine, at, 0.1, f * 4, 0.07 * v, SynthEnv(0.001, 0.025, 0.02)));
        break;
    case EInstrument::Kick: {
        STone t = SynthTone(EWave::Sine, at, 0.24, 150, 0.4 * v, SynthEnv(0.001, 0.1, 0.05));
        t.freqEnd = 48;
        t.sweep = 0.09;
        s.Tone(t);
        s.Noise(SynthNoise(at, 0.008, 0.12 * v, SynthEnv(0.0005, 0.003, 0.004), 4000, 0, 0));
        break;
    }
    case EInstrument::Snare: {
        s.Noise(SynthNoise(at, 0.16, 0.25 * v, SynthEnv(0.001, 0.05, 0.04), 7000, 0, 700));
        STone t = SynthTone(EWave::Sine, at, 0.08, 200, 0.25 * v, SynthEnv(0.001, 0.03, 0.02));
        t.freqEnd = 160;
        s.Tone(t);
        break;
    }
    case EInstrument::Hat:
        s.Noise(SynthNoise(at, 0.05, 0.3 * v, SynthEnv(0.0005, 0.012, 0.015), 11000, 0, 6000));
        break;
    }
}

// Each bar's chord tones one after another on the eighths: up and down, or the order given.
void AddArpeggio(SMusicScore& score, EInstrument instrument, int firstBar, int bars, const SChordBar* chords,
                 const std::vector<int>& order, double velocity)
{
    for (int bar = firstBar; bar < firstBar + bars; ++bar)
    {
        std::vector<int> tones = Notes(chords[bar].tones);
        for (size_t i = 0; i < order.size(); ++i)
            Add(score, instrument, bar * score.beatsPerBar + 0.5 * (double)i, 0.5, tones[(size_t)order[i]],
                velocity * (i == 0 ? 1.0 : 0.8));
    }
}
SMusicScore Score(double bpm, int beatsPerBar, int bars, double reverb, double roomSize)
{
    SMusicScore score;
    score.bpm = bpm;
    score.beatsPerBar = beatsPerBar;
    score.bars = bars;
    score.reverb = reverb;
    score.roomSize = roomSize;
    return score;
}
} // namespace

SMusicScore CSoundMusic::MenuScore()
{
    // A lullaby in C major pentatonic (C D E G A), sixteen bars of three beats: a theme, the theme
    // rising, a middle part over a pad, and the theme coming home to the bar before the first.
    SMusicScore score = Score(90, 3, 16, 0.22, 0.75);
    static const SChordBar CHORDS[16] = {
        {"C3", "C4 G4 A4 E5"}, {"A2", "A3 E4 G4 C5"}, {"D3", "D4 A4 C5 E5"}, {"G2", "G3 D4 A4 E5"},
        {"C3", "C4 G4 A4 E5"}, {"A2", "A3 E4 G4 C5"}, {"D3", "D4 A4 C5 E5"}, {"C3", "C4 G4 A4 E5"},
        {"A2", "A3 E4 G4 C5"}, {"E3", "E4 G4 D5 E5"}, {"A2", "A3 E4 G4 C5"}, {"G2", "G3 D4 A4 E5"},
        {"C3", "C4 G4 A4 E5"}, {"A2", "A3 E4 G4 C5"}, {"D3", "D4 A4 C5 E5"}, {"G2", "G3 D4 A4 E5"},
    };
    AddLine(score, EInstrument::Flute, 0, 0.5, 1.0,
            "E5 - - - D5 C5 | A4 - - - C5 D5 | E5 - G5 - E5 D5 | D5 - - - - . | "
            "E5 - - - G5 A5 | C6 - - - A5 G5 | A5 - G5 - E5 D5 | C5 - - - - . | "
            "C5 - E5 - A5 - | G5 - - - E5 - | E5 - A5 - C6 - | D6 - - - C6 A5 | "
            "G5 - - - E5 D5 | C5 - D5 - E5 - | D5 - - - C5 A4 | D5 - - - C5 D5");
    AddArpeggio(score, EInstrument::Harp, 0, 16, CHORDS, {0, 1, 2, 3, 2, 1}, 1.0);
    for (int bar = 0; bar < 16; ++bar)
    {
        Add(score, EInstrument::SoftBass, bar * 3, 3, Notes(CHORDS[bar].bass)[0], 1.0);
        if (bar >= 8)
        {
            std::vector<int> tones = Notes(CHORDS[bar].tones);
            for (size_t i = 0; i < 3; ++i)
                Add(score, EInstrument::Pad, bar * 3, 3, tones[i], 1.0);
        }
    }
    AddLine(score, EInstrument::Bell, 0, 3, 1.0,
            "E6 | . | . | . | G6 | . | . | . | A6 | . | . | . | E6 | D6 | . | .");
    return score;
}

SMusicScore CSoundMusic::GameScore()
{
    // A bouncy tune in G major pentatonic (G A B D E), sixteen bars of four beats with drums: a
    // theme, its answer, a higher middle part with a marimba, and the theme again, each part ending
    // with a snare fill into the next (the last one into the first).
    SMusicScore score = Score(110, 4, 16, 0.15, 0.5);
    static const SChordBar CHORDS[16] = {
        {"G2", "G3 B3 D4 E4"}, {"E2", "E3 G3 B3 D4"}, {"A2", "A3 D4 E4 G4"}, {"D3", "D4 E4 A4 B4"},
        {"G2", "G3 B3 D4 E4"}, {"E2", "E3 G3 B3 D4"}, {"A2", "A3 D4 E4 G4"}, {"D3", "D4 E4 A4 B4"},
        {"E2", "E3 G3 B3 D4"}, {"D3", "D4 E4 A4 B4"}, {"G2", "G3 B3 D4 E4"}, {"A2", "A3 D4 E4 G4"},
        {"G2", "G3 B3 D4 E4"}, {"E2", "E3 G3 B3 D4"}, {"A2", "A3 D4 E4 G4"}, {"D3", "D4 E4 A4 B4"},
    };
    AddLine(score, EInstrument::Lead, 0, 0.5, 1.0,
            "D5 - G5 - A5 B5 A5 G5 | E5 - - - D5 - B4 - | A4 - B4 D5 E5 - D5 - | A4 - - - . . D5 E5 | "
            "G5 - E5 - D5 - B4 D5 | E5 - G5 - B5 - A5 G5 | A5 - E5 - D5 E5 D5 B4 | A4 - - - - - . . | "
            "B5 - A5 G5 - E5 - G5 | A5 - - E5 - D5 E5 - | D6 - B5 - A5 - G5 A5 | B5 - A5 - E5 - - - | "
            "D5 - G5 - A5 B5 A5 G5 | E5 - - - G5 - E5 - | D5 - E5 - A4 - B4 - | A4 - - - . . B4 -");
    AddArpeggio(score, EInstrument::Marimba, 8, 4, CHORDS, {0, 2, 1, 3, 2, 0, 3, 1}, 0.9);
    for (int bar = 0; bar < 16; ++bar)
    {
        double b0 = bar * 4;
        int root = Notes(CHORDS[bar].bass)[0];
        std::vector<int> tones = Notes(CHORDS[bar].tones);
        // Bass: root, octave and fifth on the eighths, some held over into the next.
        const int BASS[8] = {0, -1, 12, 0, -1, 0, 12, 7};
        for (int e = 0; e < 8; ++e)
        {
            if (BASS[e] >= 0)
                Add(score, EInstrument::Bass, b0 + 0.5 * e, e + 1 < 8 && BASS[e + 1] < 0 ? 1.0 : 0.5,
                    root + BASS[e], e % 2 ? 0.85 : 1.0);
        }
        // Strummed chords on the off-beats, the strings a moment apart.
        for (int beat = 0; beat < 4; ++beat)
        {
            for (size_t i = 1; i < 4; ++i)
                Add(score, EInstrument::Strum, b0 + beat + 0.5 + 0.015 * (double)i, 0.5, tones[i], 1.0);
        }
        // Drums: kick on one and three, snare on two and four, hats on the eighths; the last bar of
        // each part fills with the snare.
        bool fill = bar % 4 == 3;
        Add(score, EInstrument::Kick, b0, 0.5, 0, 1.0);
        Add(score, EInstrument::Kick, b0 + 2, 0.5, 0, 0.9);
        if (bar % 2 == 1 && !fill)
            Add(score, EInstrument::Kick, b0 + 3.5, 0.5, 0, 0.7);
        Add(score, EInstrument::Snare, b0 + 1, 0.5, 0, 0.9);
        Add(score, EInstrument::Snare, b0 + 3, 0.5, 0, 0.9);
        for (int e = 0; e < 8; ++e)
            Add(score, EInstrument::Hat, b0 + 0.5 * e, 0.5, 0, e % 2 ? 1.0 : 0.6);
        if (fill)
        {
            for (double at : {3.25, 3.5, 3.75})
                Add(score, EInstrument::Snare, b0 + at, 0.25, 0, 0.45 + 0.15 * (at - 3.25) * 4);
        }
    }
    return score;
}

std::vector<int16_t> CSoundMusic::Render(const SMusicScore& score, double peak)
{
    CSoundSynth synth(score.Seconds(), true, 0x1F2E3D4Cu + (uint32_t)score.bpm);
    double beat = 60.0 / score.bpm;
    for (const SMusicNote& note : score.notes)
        Play(synth, note, beat);
    synth.Reverb(score.reverb, score.roomSize, 0.45);
    synth.HighPass(30);
    return synth.ToPcm(peak);
}

// A small synthesiser for the game's own sound effects and music: tones with sweeps and envelopes,
// filtered noise, plucked strings, mixed into one mono buffer.
#pragma once

#include "platform/Types.h"

#include <vector>

enum class EWave
{
    Sine,
    Triangle,
    Square, // band-limited: odd harmonics below the limit
    Saw,    // band-limited: all harmonics below the limit
};

// Attack (linear rise), then an exponential fall with the given time constant, and a linear release
// over the last `release` seconds of the note. Times in seconds.
struct SEnvelope
{
    double attack = 0.005;
    double decay = 1e9; // time constant of the fall; huge means held
    double release = 0.01;
};

struct STone
{
    EWave wave = EWave::Sine;
    double start = 0;    // seconds
    double length = 0.1; // seconds
    double freq = 440;   // Hz at the start
    double freqEnd = 0;  // Hz at the end (exponential sweep); 0: no sweep
    double amp = 0.5;
    SEnvelope env;
    double vibratoRate = 0;  // Hz
    double vibratoDepth = 0; // fraction of the frequency
    double tremoloRate = 0;  // Hz; the amplitude swings fully
};

struct SNoise
{
    double start = 0;
    double length = 0.1;
    double amp = 0.5;
    SEnvelope env;
    double lowFrom = 8000; // one-pole low-pass cut-off, swept from ...
    double lowTo = 0;      // ... to this (0: no sweep)
    double high = 0;       // one-pole high-pass cut-off; 0: none
};

class CSoundSynth
{
public:
    static constexpr int RATE = 22050;

    // A buffer of the given length. With wrap set, what sounds past the end is added at the start
    // again, so that the buffer loops without a seam.
    CSoundSynth(double seconds, bool wrap = false);

    void Tone(const STone& tone);
    void Noise(const SNoise& noise);
    // A plucked string (Karplus-Strong) of the given length.
    void Pluck(double start, double freq, double length, double amp, double brightness = 0.5);

    size_t Frames() const { return m_Buffer.size(); }
    // Scaled so that the loudest sample reaches `peak` (0..1) of full scale.
    std::vector<int16_t> ToPcm(double peak) const;

    static double MidiToFreq(double note);

private:
    void Add(int64_t index, double value);
    double Envelope(const SEnvelope& env, double t, double length) const;
    uint32_t NextRandom();

    std::vector<double> m_Buffer;
    bool m_bWrap;
    uint32_t m_nSeed = 0x2545F491u;
};

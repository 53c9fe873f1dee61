// A small synthesiser for the game's own sound effects and music: tones with sweeps and envelopes,
// filtered noise, plucked strings, creaks of resonant bodies and a room, mixed into one mono buffer.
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

// Attack (a rise shaped like a quarter sine), then an exponential fall with the given time constant,
// and a fall to silence over the last `release` seconds of the note. Times in seconds.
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
    double freqEnd = 0;  // Hz at the end of the sweep (exponential); 0: no sweep
    double sweep = 0;    // seconds the sweep takes; 0: the whole length
    double amp = 0.5;
    SEnvelope env;
    double vibratoRate = 0;  // Hz
    double vibratoDepth = 0; // fraction of the frequency
    double tremoloRate = 0;  // Hz
    double tremoloDepth = 1; // 0..1: how far the amplitude swings down
};

// White noise through a low-pass and a high-pass filter of two poles each.
struct SNoise
{
    double start = 0;
    double length = 0.1;
    double amp = 0.5;
    SEnvelope env;
    double lowFrom = 8000; // low-pass cut-off, swept from ...
    double lowTo = 0;      // ... to this (exponential; 0: no sweep)
    double high = 0;       // high-pass cut-off; 0: none
    double tremoloRate = 0;
    double tremoloDepth = 1;
};

// A plucked string (Karplus-Strong with a fractional delay, so that it stays in tune).
struct SPluck
{
    double start = 0;
    double freq = 220;
    double length = 1; // seconds until it is cut off (with a short release)
    double amp = 0.5;
    double decay = 1;        // seconds to fall by 60 dB
    double brightness = 0.5; // 0..1: soft to bright
    double attack = 0;       // seconds the pick takes to sound fully; 0: one and a half periods
};

// A resonance of a body: frequency and quality (sharpness).
struct SMode
{
    double freq;
    double q;
};

// Stick-slip friction: a train of irregular pulses, at a rate swept over the length, that rings the
// modes of a body (a creaking board).
struct SCreak
{
    double start = 0;
    double length = 0.5;
    double amp = 0.5;
    SEnvelope env;
    double rateFrom = 30; // pulses a second
    double rateTo = 0;    // 0: no sweep
    double jitter = 0.2;  // fraction of a period the pulses wander by
    std::vector<SMode> modes;
};

// Shorthands for writing sounds.
SEnvelope SynthEnv(double attack, double decay, double release = 0.01);
STone SynthTone(EWave wave, double start, double length, double freq, double amp, const SEnvelope& env);
STone SynthSweep(EWave wave, double start, double length, double from, double to, double amp,
                 const SEnvelope& env, double sweep = 0);
SNoise SynthNoise(double start, double length, double amp, const SEnvelope& env, double lowFrom,
                  double lowTo = 0, double high = 0);

class CSoundSynth
{
public:
    static constexpr int RATE = 22050;

    // A buffer of the given length. With wrap set, what sounds past the end is added at the start
    // again, and the filters run round the seam, so that the buffer loops without one.
    CSoundSynth(double seconds, bool wrap = false, uint32_t seed = 0x2545F491u);

    void Tone(const STone& tone);
    void Noise(const SNoise& noise);
    void Pluck(const SPluck& pluck);
    void Creak(const SCreak& creak);
    // A struck body: each mode rings as a sine that dies away with its own time constant.
    void Strike(double start, double length, double amp, const std::vector<SMode>& modes);

    // Adds a room to everything mixed so far: wet is the level of the reverberation, size 0..1 its
    // length, damping 0..1 how fast its highs die.
    void Reverb(double wet, double size, double damping);
    // Takes out what lies below the cut-off (steady offsets and rumble nobody hears).
    void HighPass(double cutoff);

    size_t Frames() const { return m_Buffer.size(); }
    double Seconds() const { return (double)m_Buffer.size() / RATE; }
    // Scaled so that the loudest sample reaches `peak` (0..1) of full scale. Without wrap the sound
    // first fades in and out over the given times (seconds), so that it starts and ends in silence.
    std::vector<int16_t> ToPcm(double peak, double fadeIn = 0.002, double fadeOut = 0.01) const;

    static double MidiToFreq(double note);

private:
    void Add(int64_t index, double value);
    double Envelope(const SEnvelope& env, double t, double length) const;
    // White noise, -1..1.
    double White();

    std::vector<double> m_Buffer;
    bool m_bWrap;
    uint32_t m_nSeed;
};

#include "tools/lib/CSoundSynth.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double PI = 3.14159265358979323846;
constexpr double HARMONIC_LIMIT = 9000.0; // Hz; keeps square and saw waves clear of aliasing

double Wave(EWave wave, double phase, double freq)
{
    switch (wave)
    {
    case EWave::Sine:
        return std::sin(2 * PI * phase);
    case EWave::Triangle: {
        double p = phase - std::floor(phase);
        return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    }
    case EWave::Square:
    case EWave::Saw: {
        bool odd = wave == EWave::Square;
        double sum = 0;
        for (int k = 1; k * freq < HARMONIC_LIMIT && k <= 24; k += odd ? 2 : 1)
            sum += std::sin(2 * PI * phase * k) / k;
        return sum * (odd ? 4 / PI : 2 / PI) * 0.8;
    }
    }
    return 0;
}

double OnePoleCoefficient(double cutoff)
{
    return 1 - std::exp(-2 * PI * cutoff / CSoundSynth::RATE);
}
} // namespace

CSoundSynth::CSoundSynth(double seconds, bool wrap)
    : m_Buffer((size_t)std::max(1.0, std::round(seconds * RATE)), 0.0), m_bWrap(wrap)
{
}

double CSoundSynth::MidiToFreq(double note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

void CSoundSynth::Add(int64_t index, double value)
{
    int64_t n = (int64_t)m_Buffer.size();
    if (m_bWrap)
        index = ((index % n) + n) % n;
    if (index >= 0 && index < n)
        m_Buffer[(size_t)index] += value;
}

double CSoundSynth::Envelope(const SEnvelope& env, double t, double length) const
{
    double level = t < env.attack ? t / env.attack : std::exp(-(t - env.attack) / env.decay);
    double left = length - t;
    if (env.release > 0 && left < env.release)
        level *= std::max(0.0, left / env.release);
    return level;
}

uint32_t CSoundSynth::NextRandom()
{
    m_nSeed = m_nSeed * 1664525u + 1013904223u;
    return m_nSeed;
}

void CSoundSynth::Tone(const STone& tone)
{
    int64_t first = (int64_t)std::llround(tone.start * RATE);
    int64_t count = (int64_t)std::llround(tone.length * RATE);
    double phase = 0;
    double ratio = tone.freqEnd > 0 ? tone.freqEnd / tone.freq : 1;
    for (int64_t i = 0; i < count; ++i)
    {
        double t = (double)i / RATE;
        double freq = tone.freq * std::pow(ratio, t / tone.length);
        if (tone.vibratoDepth > 0)
            freq *= 1 + tone.vibratoDepth * std::sin(2 * PI * tone.vibratoRate * t);
        double level = tone.amp * Envelope(tone.env, t, tone.length);
        if (tone.tremoloRate > 0)
            level *= 0.5 + 0.5 * std::cos(2 * PI * tone.tremoloRate * t);
        Add(first + i, level * Wave(tone.wave, phase, freq));
        phase += freq / RATE;
        phase -= std::floor(phase);
    }
}

void CSoundSynth::Noise(const SNoise& noise)
{
    int64_t first = (int64_t)std::llround(noise.start * RATE);
    int64_t count = (int64_t)std::llround(noise.length * RATE);
    double low = 0, highIn = 0, highOut = 0;
    double ratio = noise.lowTo > 0 ? noise.lowTo / noise.lowFrom : 1;
    double highCoefficient = noise.high > 0 ? std::exp(-2 * PI * noise.high / RATE) : 0;
    for (int64_t i = 0; i < count; ++i)
    {
        double t = (double)i / RATE;
        double white = (double)(NextRandom() >> 8) / (double)(1u << 23) - 1.0;
        low += OnePoleCoefficient(noise.lowFrom * std::pow(ratio, t / noise.length)) * (white - low);
        double value = low;
        if (noise.high > 0)
        {
            highOut = highCoefficient * (highOut + value - highIn);
            highIn = value;
            value = highOut;
        }
        Add(first + i, noise.amp * Envelope(noise.env, t, noise.length) * value);
    }
}

void CSoundSynth::Pluck(double start, double freq, double length, double amp, double brightness)
{
    size_t period = std::max<size_t>(2, (size_t)std::lround(RATE / freq));
    std::vector<double> line(period);
    for (double& v : line)
        v = (double)(NextRandom() >> 8) / (double)(1u << 23) - 1.0;
    int64_t first = (int64_t)std::llround(start * RATE);
    int64_t count = (int64_t)std::llround(length * RATE);
    double blend = 0.5 + 0.49 * brightness; // weight of the newer sample in the averaging filter
    SEnvelope fade;
    fade.attack = 0.001;
    fade.release = std::min(0.05, length / 2);
    for (int64_t i = 0; i < count; ++i)
    {
        size_t k = (size_t)i % period;
        double next = line[(k + 1) % period];
        double out = line[k];
        line[k] = 0.996 * (blend * out + (1 - blend) * next);
        Add(first + i, amp * Envelope(fade, (double)i / RATE, length) * out);
    }
}

std::vector<int16_t> CSoundSynth::ToPcm(double peak) const
{
    double loudest = 0;
    for (double v : m_Buffer)
        loudest = std::max(loudest, std::fabs(v));
    double scale = loudest > 0 ? peak * 32767.0 / loudest : 0;
    std::vector<int16_t> pcm(m_Buffer.size());
    for (size_t i = 0; i < m_Buffer.size(); ++i)
        pcm[i] = (int16_t)std::clamp(std::lround(m_Buffer[i] * scale), -32767l, 32767l);
    return pcm;
}

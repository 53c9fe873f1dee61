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

// A two-pole filter (a biquad of the audio cookbook, Butterworth Q).
struct SBiquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    void Set(double cutoff, bool high)
    {
        double w = 2 * PI * std::min(cutoff, 0.45 * CSoundSynth::RATE) / CSoundSynth::RATE;
        double alpha = std::sin(w) / (2 * 0.7071);
        double c = std::cos(w);
        double a0 = 1 + alpha;
        double side = high ? (1 + c) / 2 : (1 - c) / 2;
        b0 = side / a0;
        b1 = (high ? -2 * side : 2 * side) / a0;
        b2 = side / a0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }
    double Step(double x)
    {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// A delay line with feedback through a damping low-pass (a comb of the room).
struct SComb
{
    std::vector<double> line;
    size_t pos = 0;
    double store = 0;
    double Step(double x, double feedback, double damping)
    {
        double out = line[pos];
        store = out * (1 - damping) + store * damping;
        line[pos] = x + store * feedback;
        pos = (pos + 1) % line.size();
        return out;
    }
};

// An all-pass that smears the echoes of the combs.
struct SAllPass
{
    std::vector<double> line;
    size_t pos = 0;
    double Step(double x)
    {
        double delayed = line[pos];
        double out = delayed - x;
        line[pos] = x + delayed * 0.5;
        pos = (pos + 1) % line.size();
        return out;
    }
};

// Rises from 0 to 1 over n samples along half a cosine wave.
double Fade(size_t i, size_t n)
{
    return i >= n ? 1.0 : 0.5 - 0.5 * std::cos(PI * (double)i / (double)n);
}
} // namespace

SEnvelope SynthEnv(double attack, double decay, double release)
{
    SEnvelope e;
    e.attack = attack;
    e.decay = decay;
    e.release = release;
    return e;
}

STone SynthTone(EWave wave, double start, double length, double freq, double amp, const SEnvelope& env)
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

STone SynthSweep(EWave wave, double start, double length, double from, double to, double amp,
                 const SEnvelope& env, double sweep)
{
    STone t = SynthTone(wave, start, length, from, amp, env);
    t.freqEnd = to;
    t.sweep = sweep;
    return t;
}

SNoise SynthNoise(double start, double length, double amp, const SEnvelope& env, double lowFrom, double lowTo,
                  double high)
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

CSoundSynth::CSoundSynth(double seconds, bool wrap, uint32_t seed)
    : m_Buffer((size_t)std::max(1.0, std::round(seconds * RATE)), 0.0), m_bWrap(wrap), m_nSeed(seed)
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
    double level =
        t < env.attack ? std::sin(0.5 * PI * t / env.attack) : std::exp(-(t - env.attack) / env.decay);
    double left = length - t;
    if (env.release > 0 && left < env.release)
        level *= 0.5 - 0.5 * std::cos(PI * std::max(0.0, left / env.release));
    return level;
}

double CSoundSynth::White()
{
    m_nSeed = m_nSeed * 1664525u + 1013904223u;
    return (double)(m_nSeed >> 8) / (double)(1u << 23) - 1.0;
}

void CSoundSynth::Tone(const STone& tone)
{
    int64_t first = (int64_t)std::llround(tone.start * RATE);
    int64_t count = (int64_t)std::llround(tone.length * RATE);
    double phase = 0;
    double ratio = tone.freqEnd > 0 ? tone.freqEnd / tone.freq : 1;
    double sweep = tone.sweep > 0 ? std::min(tone.sweep, tone.length) : tone.length;
    for (int64_t i = 0; i < count; ++i)
    {
        double t = (double)i / RATE;
        double freq = ratio == 1 ? tone.freq : tone.freq * std::pow(ratio, std::min(t, sweep) / sweep);
        if (tone.vibratoDepth > 0)
            freq *= 1 + tone.vibratoDepth * std::sin(2 * PI * tone.vibratoRate * t);
        double level = tone.amp * Envelope(tone.env, t, tone.length);
        if (tone.tremoloRate > 0)
            level *= 1 - tone.tremoloDepth * (0.5 - 0.5 * std::cos(2 * PI * tone.tremoloRate * t));
        Add(first + i, level * Wave(tone.wave, phase, freq));
        phase += freq / RATE;
        phase -= std::floor(phase);
    }
}

void CSoundSynth::Noise(const SNoise& noise)
{
    int64_t first = (int64_t)std::llround(noise.start * RATE);
    int64_t count = (int64_t)std::llround(noise.length * RATE);
    SBiquad low, high;
    double ratio = noise.lowTo > 0 ? noise.lowTo / noise.lowFrom : 1;
    low.Set(noise.lowFrom, false);
    high.Set(noise.high, true);
    for (int64_t i = 0; i < count; ++i)
    {
        double t = (double)i / RATE;
        if (ratio != 1)
            low.Set(noise.lowFrom * std::pow(ratio, t / noise.length), false);
        double value = low.Step(White());
        if (noise.high > 0)
            value = high.Step(value);
        double level = noise.amp * Envelope(noise.env, t, noise.length);
        if (noise.tremoloRate > 0)
            level *= 1 - noise.tremoloDepth * (0.5 - 0.5 * std::cos(2 * PI * noise.tremoloRate * t));
        Add(first + i, level * value);
    }
}

void CSoundSynth::Pluck(const SPluck& pluck)
{
    int64_t first = (int64_t)std::llround(pluck.start * RATE);
    size_t count = (size_t)std::llround(pluck.length * RATE);
    double period = (double)RATE / pluck.freq;
    // The loop: the string's delay and a two-tap averaging filter (weight `blend` on the newer
    // sample, which delays by 1 - blend) that takes the highs away on every round.
    double blend = 0.5 + 0.3 * pluck.brightness;
    double delay = std::max(2.0, period - (1 - blend));
    double gain = std::pow(10.0, -3 * period / (pluck.decay * RATE));

    // The pick: a burst of noise one period long, softened by a low-pass, without offset.
    size_t burst = std::min(count, (size_t)std::ceil(period));
    std::vector<double> pick(burst);
    SBiquad soften;
    soften.Set(pluck.freq * (1.5 + 12 * pluck.brightness * pluck.brightness), false);
    double mean = 0, loudest = 0;
    for (double& v : pick)
    {
        v = soften.Step(White());
        mean += v;
    }
    mean /= (double)std::max<size_t>(1, burst);
    for (double& v : pick)
        loudest = std::max(loudest, std::fabs(v -= mean));

    std::vector<double> y(count, 0.0);
    auto at = [&](double position) {
        if (position < 0)
            return 0.0;
        size_t i = (size_t)position;
        double f = position - (double)i;
        return y[i] * (1 - f) + (i + 1 < count ? y[i + 1] : 0.0) * f;
    };
    SEnvelope fade;
    fade.attack = pluck.attack > 0 ? pluck.attack : 1.5 * period / RATE;
    fade.release = std::min(0.05, pluck.length / 2);
    for (size_t i = 0; i < count; ++i)
    {
        double n = (double)i;
        double v = gain * (blend * at(n - delay) + (1 - blend) * at(n - delay - 1));
        if (i < burst && loudest > 0)
            v += pick[i] / loudest;
        y[i] = v;
        Add(first + (int64_t)i, pluck.amp * Envelope(fade, n / RATE, pluck.length) * v);
    }
}

void CSoundSynth::Creak(const SCreak& creak)
{
    int64_t first = (int64_t)std::llround(creak.start * RATE);
    size_t count = (size_t)std::llround(creak.length * RATE);
    std::vector<double> pulses(count, 0.0);
    double ratio = creak.rateTo > 0 ? creak.rateTo / creak.rateFrom : 1;
    for (double t = 0; t < creak.length;)
    {
        size_t i = (size_t)(t * RATE);
        if (i < count)
            pulses[i] = 0.6 + 0.4 * std::fabs(White());
        double rate = creak.rateFrom * std::pow(ratio, t / creak.length);
        t += (1 + creak.jitter * White()) / rate;
    }
    std::vector<double> body(count, 0.0);
    for (size_t m = 0; m < creak.modes.size(); ++m)
    {
        // A two-pole resonator at the mode's frequency, its output brought to a peak of 1 / (m + 1).
        const SMode& mode = creak.modes[m];
        double r = std::exp(-PI * mode.freq / mode.q / RATE);
        double a1 = 2 * r * std::cos(2 * PI * mode.freq / RATE), a2 = -r * r;
        std::vector<double> ring(count);
        double y1 = 0, y2 = 0, loudest = 0;
        for (size_t i = 0; i < count; ++i)
        {
            double y = pulses[i] + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            ring[i] = y;
            loudest = std::max(loudest, std::fabs(y));
        }
        for (size_t i = 0; loudest > 0 && i < count; ++i)
            body[i] += ring[i] / loudest / (double)(m + 1);
    }
    for (size_t i = 0; i < count; ++i)
        Add(first + (int64_t)i, creak.amp * Envelope(creak.env, (double)i / RATE, creak.length) * body[i]);
}

void CSoundSynth::Strike(double start, double length, double amp, const std::vector<SMode>& modes)
{
    for (size_t m = 0; m < modes.size(); ++m)
    {
        SEnvelope env = SynthEnv(0.0008, modes[m].q / (PI * modes[m].freq), std::min(0.02, length / 2));
        Tone(SynthTone(EWave::Sine, start, length, modes[m].freq, amp / (double)(m + 1), env));
    }
}

void CSoundSynth::Reverb(double wet, double size, double damping)
{
    static const size_t COMBS[] = {557, 593, 641, 677, 719, 757};
    static const size_t ALLPASSES[] = {277, 221};
    std::vector<SComb> combs;
    for (size_t length : COMBS)
        combs.push_back(SComb{std::vector<double>(length, 0.0)});
    std::vector<SAllPass> allpasses;
    for (size_t length : ALLPASSES)
        allpasses.push_back(SAllPass{std::vector<double>(length, 0.0)});
    double feedback = 0.7 + 0.28 * size;
    std::vector<double> dry = m_Buffer;
    // Round a loop twice: the first round only fills the room with the end of the loop.
    for (int round = m_bWrap ? 0 : 1; round < 2; ++round)
    {
        for (size_t i = 0; i < dry.size(); ++i)
        {
            double sum = 0;
            for (SComb& comb : combs)
                sum += comb.Step(dry[i], feedback, damping);
            sum /= (double)combs.size();
            for (SAllPass& allpass : allpasses)
                sum = allpass.Step(sum);
            if (round == 1)
                m_Buffer[i] = dry[i] + wet * sum;
        }
    }
}

void CSoundSynth::HighPass(double cutoff)
{
    SBiquad filter;
    filter.Set(cutoff, true);
    std::vector<double> in = m_Buffer;
    for (int round = m_bWrap ? 0 : 1; round < 2; ++round)
    {
        for (size_t i = 0; i < in.size(); ++i)
        {
            double out = filter.Step(in[i]);
            if (round == 1)
                m_Buffer[i] = out;
        }
    }
}

std::vector<int16_t> CSoundSynth::ToPcm(double peak, double fadeIn, double fadeOut) const
{
    std::vector<double> shaped = m_Buffer;
    if (!m_bWrap)
    {
        size_t n = shaped.size();
        size_t in = std::min(n, (size_t)std::ceil(fadeIn * RATE)) + 1;
        size_t out = std::min(n, (size_t)std::ceil(fadeOut * RATE)) + 1;
        for (size_t i = 0; i < n; ++i)
            shaped[i] *= Fade(i, in) * Fade(n - 1 - i, out);
    }
    double loudest = 0;
    for (double v : shaped)
        loudest = std::max(loudest, std::fabs(v));
    double scale = loudest > 0 ? peak * 32767.0 / loudest : 0;
    std::vector<int16_t> pcm(shaped.size());
    for (size_t i = 0; i < shaped.size(); ++i)
        pcm[i] = (int16_t)std::clamp(std::lround(shaped[i] * scale), -32767l, 32767l);
    return pcm;
}

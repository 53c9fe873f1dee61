// The speaker's mixer against SDL's own mixing of the same number of voices, and WAV loading.
#include "platform/hss/hssMusic.h"
#include "platform/hss/hssSound.h"
#include "platform/hss/hssSpeaker.h"
#include "platform/hss/hssWav.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int DEVICE_RATE = 22050;
constexpr int FRAMES = 1024;
constexpr int VOICES = 17; // the game's one music channel and sixteen sound channels

std::vector<int16_t> Tone(int frames, int channels)
{
    std::vector<int16_t> s;
    for (int i = 0; i < frames * channels; ++i)
        s.push_back((int16_t)(8000 * std::sin(i * 0.05)));
    return s;
}

// A game-like load: every channel busy with looping samples at the given source rate.
void MixVoices(benchmark::State& state, int sourceRate)
{
    hssSpeaker speaker;
    speaker.open(hssOutput::Manual, DEVICE_RATE, 16, true, 1, VOICES - 1);
    std::vector<BYTE> wav = hssEncodeWav16(sourceRate, 1, Tone(sourceRate, 1));
    hssMusic music;
    music.load(wav.data(), wav.size(), true);
    music.loop(true);
    speaker.playMusic(&music, 0);
    std::vector<std::unique_ptr<hssSound>> sounds;
    for (int i = 1; i < VOICES; ++i)
    {
        sounds.push_back(std::make_unique<hssSound>());
        sounds.back()->load(wav.data(), wav.size(), true);
        sounds.back()->loop(true);
        speaker.channel(speaker.playSound(sounds.back().get(), 0))->volume(40);
    }
    std::vector<int16_t> out(2 * FRAMES);
    for (auto _ : state)
    {
        speaker.render(out.data(), FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}

void BM_MixSameRate(benchmark::State& state)
{
    MixVoices(state, DEVICE_RATE);
}
BENCHMARK(BM_MixSameRate);

void BM_MixResampled(benchmark::State& state)
{
    MixVoices(state, 44100);
}
BENCHMARK(BM_MixResampled);

// SDL's mixing of the same voices, already in the device's form (no resampling, no channel state).
void BM_SdlMixAudioFormat(benchmark::State& state)
{
    std::vector<std::vector<int16_t>> voices(VOICES, Tone(FRAMES, 2));
    std::vector<int16_t> out(2 * FRAMES);
    const Uint32 bytes = (Uint32)(out.size() * sizeof(int16_t));
    for (auto _ : state)
    {
        SDL_memset(out.data(), 0, bytes);
        for (const auto& voice : voices)
            SDL_MixAudioFormat((Uint8*)out.data(), (const Uint8*)voice.data(), AUDIO_S16SYS, bytes, 80);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_SdlMixAudioFormat);

// Loading a second of 16-bit mono data (our check, SDL's loader, conversion).
void BM_LoadWav(benchmark::State& state)
{
    std::vector<BYTE> wav = hssEncodeWav16(DEVICE_RATE, 1, Tone(DEVICE_RATE, 1));
    for (auto _ : state)
    {
        hssSound sound;
        benchmark::DoNotOptimize(sound.load(wav.data(), wav.size(), true));
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)wav.size());
}
BENCHMARK(BM_LoadWav);
} // namespace

BENCHMARK_MAIN();

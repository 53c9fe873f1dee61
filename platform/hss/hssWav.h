// WAV (RIFF/WAVE PCM) decoding into the mixer's sample form.
#pragma once

#include "platform/Types.h"

#include <memory>
#include <utility>
#include <vector>

// Leaves new elements uninitialised when a vector grows without values, for buffers that are written
// whole right after.
template <class T>
struct hssNoInitAllocator
{
    using value_type = T;

    hssNoInitAllocator() = default;
    template <class U>
    hssNoInitAllocator(const hssNoInitAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new ((void*)p) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args)
    {
        ::new ((void*)p) U(std::forward<A>(args)...);
    }
    friend bool operator==(const hssNoInitAllocator&, const hssNoInitAllocator&) { return true; }
};

using hssSampleVector = std::vector<int16_t, hssNoInitAllocator<int16_t>>;

// Decoded sound data: signed 16-bit samples, interleaved when there are two channels. They are in
// `samples`, or left in the caller's image (pInPlace) when that holds them as they are.
struct hssPcm
{
    int nRate = 0;
    int nChannels = 0;
    uint32_t nFrames = 0;
    hssSampleVector samples;
    const int16_t* pInPlace = nullptr;

    const int16_t* Data() const { return pInPlace ? pInPlace : samples.data(); }
};

// Layout of a WAV image as found by our own walk over its chunks.
struct hssWavLayout
{
    int nRate = 0;
    int nChannels = 0;
    int nBits = 0;
    size_t nDataOffset = 0;
    size_t nDataSize = 0; // whole frames only
};

constexpr int HSS_MIN_RATE = 1;
constexpr int HSS_MAX_RATE = 384000;

// Checks every chunk length against the image size and accepts only PCM with 8 or 16 bits and one or
// two channels. Returns 0 or ERR_BAD_DATA.
HRESULT hssCheckWav(const void* data, size_t size, hssWavLayout& layout);

// Checks the image, decodes it and converts it to 16-bit samples. Without copy, 16-bit samples that are
// in the host's order and aligned stay where they are (the image must then outlive the output). Returns
// 0, ERR_BAD_DATA or E_OUTOFMEMORY; on failure the output is left empty.
HRESULT hssDecodeWav(const void* data, size_t size, hssPcm& pcm, bool copy = true);

// Writes a canonical WAV image (RIFF, "fmt " of 16 bytes, "data") around PCM bytes that are already in
// the file's form (8-bit unsigned or 16-bit little-endian signed, interleaved).
std::vector<BYTE> hssEncodeWav(int rate, int channels, int bits, const void* pcm, size_t bytes);
// The same from 16-bit samples, written as 16-bit data.
std::vector<BYTE> hssEncodeWav16(int rate, int channels, const std::vector<int16_t>& samples);

/*
 * Reads and writes RIFF/WAVE images. hssCheckWav walks the chunks and reports where the sample
 * data lies and in what form; hssDecodeWav relies on that layout to turn the data into 16-bit
 * samples, or just points at them when they can be used in place. The two encoders go the other
 * way, hssEncodeWav16 by making file-order bytes for hssEncodeWav.
 */
#include "platform/hss/hssWav.h"
#include "platform/ByteOrder.h"

#include <bit>
#include <cstring>
#include <new>

namespace
{
constexpr uint16_t WAVE_FORMAT_PCM = 1;

void PutTag(std::vector<BYTE>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((BYTE)tag[i]);
}
} // namespace

// The walk stops at the first data chunk, so the format must come before it and later chunks are
// not looked at.
HRESULT hssCheckWav(const void* data, size_t size, hssWavLayout& layout)
{
    layout = hssWavLayout();
    if (!data || size < 12)
        return ERR_BAD_DATA;
    const BYTE* p = (const BYTE*)data;
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return ERR_BAD_DATA;
    uint32_t riffSize = ReadLe32(p + 4);
    // The RIFF size leaves out its own 8-byte header, so a 48-byte image may state at most 40.
    // Bytes beyond the stated size are ignored.
    if (riffSize < 4 || riffSize > size - 8)
        return ERR_BAD_DATA;
    size_t end = (size_t)riffSize + 8;

    bool haveFormat = false;
    size_t blockAlign = 0;
    size_t pos = 12;
    while (pos < end)
    {
        if (end - pos < 8)
            return ERR_BAD_DATA;
        const BYTE* chunk = p + pos;
        size_t length = ReadLe32(chunk + 4);
        size_t body = pos + 8;
        // Compared with what is left, because adding length to a position could overflow a 32-bit
        // size_t.
        if (length > end - body)
            return ERR_BAD_DATA;
        // A second format chunk is skipped like an unknown one.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat)
        {
            if (length < 16)
                return ERR_BAD_DATA;
            const BYTE* f = p + body;
            uint16_t tag = ReadLe16(f);
            int channels = ReadLe16(f + 2);
            uint32_t rate = ReadLe32(f + 4);
            int align = ReadLe16(f + 12);
            int bits = ReadLe16(f + 14);
            if (tag != WAVE_FORMAT_PCM || (channels != 1 && channels != 2) || (bits != 8 && bits != 16))
                return ERR_BAD_DATA;
            // Matching align to the form, 4 bytes for 16-bit stereo, also keeps it from being zero
            // in the remainder below.
            if (rate < (uint32_t)HSS_MIN_RATE || rate > (uint32_t)HSS_MAX_RATE ||
                align != channels * bits / 8)
                return ERR_BAD_DATA;
            layout.nRate = (int)rate;
            layout.nChannels = channels;
            layout.nBits = bits;
            blockAlign = (size_t)align;
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                return ERR_BAD_DATA;
            // A partial last frame is dropped: 10 bytes of 4-byte frames leave 8.
            size_t whole = length - length % blockAlign;
            if (whole == 0)
                return ERR_BAD_DATA;
            layout.nDataOffset = body;
            layout.nDataSize = whole;
            return S_OK;
        }
        // Chunks are padded to an even length; a missing pad byte at the very end is tolerated.
        pos = body + length + (length & 1);
    }
    return ERR_BAD_DATA;
}

HRESULT hssDecodeWav(const void* data, size_t size, hssPcm& pcm, bool copy)
{
    pcm = hssPcm();
    hssWavLayout layout;
    if (hssCheckWav(data, size, layout) != 0)
        return ERR_BAD_DATA;
    size_t frameBytes = (size_t)layout.nChannels * (size_t)(layout.nBits / 8);
    size_t frames = layout.nDataSize / frameBytes;
    if (frames == 0 || frames > UINT32_MAX)
        return ERR_BAD_DATA;

    size_t count = frames * (size_t)layout.nChannels;
    const BYTE* src = (const BYTE*)data + layout.nDataOffset;
    pcm.nRate = layout.nRate;
    pcm.nChannels = layout.nChannels;
    pcm.nFrames = (uint32_t)frames;
    // 8-bit data has to be converted, and 16-bit data at an odd address has to be copied, even
    // when copy is false.
    if (!copy && layout.nBits == 16 && std::endian::native == std::endian::little &&
        (uintptr_t)src % alignof(int16_t) == 0)
    {
        pcm.pInPlace = (const int16_t*)src;
        return S_OK;
    }

    // The samples are converted straight from the image into their own buffer, which is not cleared first.
    try
    {
        pcm.samples.resize(count);
    }
    catch (const std::bad_alloc&)
    {
        // Rate and frame count are already filled in, and a frame count without samples would pass
        // for loaded data.
        pcm = hssPcm();
        return E_OUTOFMEMORY;
    }
    int16_t* out = pcm.samples.data();
    if (layout.nBits == 8)
    {
        // Centres and widens: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        for (size_t i = 0; i < count; ++i)
            out[i] = (int16_t)(((int)src[i] - 128) * 256);
    }
    else if constexpr (std::endian::native == std::endian::little)
    {
        std::memcpy(out, src, count * sizeof(int16_t)); // the image's order is the host's
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            out[i] = (int16_t)ReadLe16(src + 2 * i);
    }
    return S_OK;
}

std::vector<BYTE> hssEncodeWav(int rate, int channels, int bits, const void* pcm, size_t bytes)
{
    std::vector<BYTE> out;
    out.reserve(44 + bytes + 1);
    int align = channels * bits / 8;
    size_t padded = bytes + (bytes & 1);
    PutTag(out, "RIFF");
    // After the size field come "WAVE" (4), the format chunk (8 + 16) and the data header (8). 3
    // data bytes are padded to 4, giving 40, while the data chunk still states 3.
    AppendLe32(out, (uint32_t)(4 + 24 + 8 + padded));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    AppendLe32(out, 16);
    AppendLe16(out, WAVE_FORMAT_PCM);
    AppendLe16(out, (uint32_t)channels);
    AppendLe32(out, (uint32_t)rate);
    AppendLe32(out, (uint32_t)(rate * align));
    AppendLe16(out, (uint32_t)align);
    AppendLe16(out, (uint32_t)bits);
    PutTag(out, "data");
    AppendLe32(out, (uint32_t)bytes);
    const BYTE* p = (const BYTE*)pcm;
    out.insert(out.end(), p, p + bytes);
    if (bytes & 1)
        out.push_back(0);
    return out;
}

std::vector<BYTE> hssEncodeWav16(int rate, int channels, const std::vector<int16_t>& samples)
{
    std::vector<BYTE> bytes;
    bytes.reserve(samples.size() * 2);
    // Written value by value so the bytes are in file order whatever the host's order.
    for (int16_t s : samples)
        AppendLe16(bytes, (uint16_t)s);
    return hssEncodeWav(rate, channels, 16, bytes.data(), bytes.size());
}

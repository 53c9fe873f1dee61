/*
 * Checks WAV encoding, decoding and loading against small images built in memory. Most images
 * start as a good encoded one; single fields are then patched at fixed offsets, so a refusal can
 * be traced to one spoiled value. The same bytes go through hssDecodeWav into an hssPcm and
 * through hssSound, while hssMusic reads them back from a file. The offsets hold only while the
 * encoder writes a 16-byte "fmt " body directly followed by "data", so a change of that layout has
 * to be followed here.
 */
#include "tests/hss/HssTestUtil.h"

#include "platform/hss/hssWav.h"

#include <cstring>
#include <functional>
#include <unistd.h>

namespace
{
// Writes the low byte first, as RIFF fields are stored: 13 becomes 0D 00 00 00. It overwrites four
// existing bytes without a bounds check, so at + 4 must not exceed the image's size.
void SetLe32(std::vector<BYTE>& wav, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        wav[at + i] = (BYTE)(value >> (8 * i));
}

void SetLe16(std::vector<BYTE>& wav, size_t at, uint32_t value)
{
    wav[at] = (BYTE)value;
    wav[at + 1] = (BYTE)(value >> 8);
}

// Offsets in the canonical image that hssEncodeWav writes.
constexpr size_t RIFF_SIZE = 4, FMT_TAG = 20, FMT_CHANNELS = 22, FMT_RATE = 24, FMT_ALIGN = 32, FMT_BITS = 34,
                 DATA_ID = 36, DATA_SIZE = 40, DATA = 44;

// Six samples in two channels make three frames of 4 bytes, so the image is 44 + 12 = 56 bytes
// long and its RIFF size is 48.
std::vector<BYTE> Good16()
{
    return hssEncodeWav16(22050, 2, {100, -100, 32767, -32768, 7, 8});
}
} // namespace

TEST(hssWav, DecodesEightAndSixteenBitPcm)
{
    const BYTE bytes8[] = {0, 128, 255, 64};
    std::vector<BYTE> wav8 = hssEncodeWav(11025, 1, 8, bytes8, sizeof(bytes8));
    hssPcm pcm;
    ASSERT_EQ(0, hssDecodeWav(wav8.data(), wav8.size(), pcm));
    EXPECT_EQ(11025, pcm.nRate);
    EXPECT_EQ(1, pcm.nChannels);
    EXPECT_EQ(4u, pcm.nFrames);
    // 8-bit samples are unsigned and centred on 128: 255 becomes (255 - 128) * 256 = 32512, and 64
    // becomes -16384.
    EXPECT_EQ((hssSampleVector{-32768, 0, 32512, -16384}), pcm.samples);

    std::vector<BYTE> wav16 = Good16();
    // pcm still holds the 8-bit result, so the decoder has to replace its format and samples, not
    // add to them.
    ASSERT_EQ(0, hssDecodeWav(wav16.data(), wav16.size(), pcm));
    EXPECT_EQ(22050, pcm.nRate);
    EXPECT_EQ(2, pcm.nChannels);
    EXPECT_EQ(3u, pcm.nFrames);
    EXPECT_EQ((hssSampleVector{100, -100, 32767, -32768, 7, 8}), pcm.samples);
}

TEST(hssWav, SkipsOtherChunksAndTheirPadding)
{
    // A "LIST" chunk of odd length (with its pad byte) between "fmt " and "data", and a partial
    // frame at the end of the data, which is dropped.
    std::vector<BYTE> wav = Good16();
    std::vector<BYTE> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // The chunk's size field says 3 although its body takes 4 bytes. A walk that forgot the pad
    // byte would look for the next chunk one byte early.
    wav.insert(wav.begin() + DATA_ID, list.begin(), list.end());
    wav.push_back(0x11);
    // The 12 inserted bytes move the data size field from 40 to 52. The new length of 13 covers
    // the 12 sample bytes and the extra 0x11, which is three frames of 4 bytes and one byte over.
    SetLe32(wav, DATA_ID + list.size() + 4, 13);
    SetLe32(wav, RIFF_SIZE, (uint32_t)wav.size() - 8);
    hssPcm pcm;
    ASSERT_EQ(0, hssDecodeWav(wav.data(), wav.size(), pcm));
    EXPECT_EQ(3u, pcm.nFrames);
    EXPECT_EQ(8, pcm.samples[5]);
}

TEST(hssWav, RefusesBadImages)
{
    struct Case
    {
        const char* name;
        std::function<void(std::vector<BYTE>&)> spoil;
    };
    // A length such as 0xFFFFFFF0 has to be compared with the bytes that are left, not added to an
    // offset: in 32 bits, 44 + 0xFFFFFFF0 wraps to 28, which would seem to lie inside the image.
    const Case cases[] = {
        {"empty", [](std::vector<BYTE>& w) { w.clear(); }},
        {"header only", [](std::vector<BYTE>& w) { w.erase(w.begin() + 12, w.end()); }},
        {"not RIFF", [](std::vector<BYTE>& w) { w[0] = 'X'; }},
        {"not WAVE", [](std::vector<BYTE>& w) { w[8] = 'X'; }},
        {"truncated data", [](std::vector<BYTE>& w) { w.erase(w.end() - 3, w.end()); }},
        {"riff size past end", [](std::vector<BYTE>& w) { SetLe32(w, RIFF_SIZE, (uint32_t)w.size()); }},
        {"data length past end", [](std::vector<BYTE>& w) { SetLe32(w, DATA_SIZE, 0xFFFFFFF0u); }},
        {"fmt length past end", [](std::vector<BYTE>& w) { SetLe32(w, 16, 0x7FFFFFFF); }},
        {"fmt too short", [](std::vector<BYTE>& w) { SetLe32(w, 16, 14); }},
        {"no data chunk", [](std::vector<BYTE>& w) { std::memcpy(&w[DATA_ID], "junk", 4); }},
        {"zero data", [](std::vector<BYTE>& w) { SetLe32(w, DATA_SIZE, 0); }},
        {"less than a frame", [](std::vector<BYTE>& w) { SetLe32(w, DATA_SIZE, 3); }},
        {"float format", [](std::vector<BYTE>& w) { SetLe16(w, FMT_TAG, 3); }},
        {"adpcm format", [](std::vector<BYTE>& w) { SetLe16(w, FMT_TAG, 2); }},
        {"extensible format", [](std::vector<BYTE>& w) { SetLe16(w, FMT_TAG, 0xFFFE); }},
        {"24 bits",
         [](std::vector<BYTE>& w) {
             // Two channels of 3 bytes make a block align of 6, so the fields agree with each
             // other and only the bit depth is left to refuse.
             SetLe16(w, FMT_BITS, 24);
             SetLe16(w, FMT_ALIGN, 6);
         }},
        {"three channels",
         [](std::vector<BYTE>& w) {
             SetLe16(w, FMT_CHANNELS, 3);
             SetLe16(w, FMT_ALIGN, 6);
         }},
        {"zero channels", [](std::vector<BYTE>& w) { SetLe16(w, FMT_CHANNELS, 0); }},
        {"zero rate", [](std::vector<BYTE>& w) { SetLe32(w, FMT_RATE, 0); }},
        {"huge rate", [](std::vector<BYTE>& w) { SetLe32(w, FMT_RATE, 0x7FFFFFFF); }},
        {"block align lies", [](std::vector<BYTE>& w) { SetLe16(w, FMT_ALIGN, 2); }},
        {"data before fmt",
         [](std::vector<BYTE>& w) {
             // Moves the whole "fmt " chunk, bytes 12 to 35, behind the data. The total length and
             // RIFF size stay right, so only the order is wrong.
             std::vector<BYTE> fmt(w.begin() + 12, w.begin() + DATA_ID);
             w.erase(w.begin() + 12, w.begin() + DATA_ID);
             w.insert(w.end(), fmt.begin(), fmt.end());
         }},
    };
    for (const Case& c : cases)
    {
        std::vector<BYTE> wav = Good16();
        c.spoil(wav);
        hssPcm pcm;
        EXPECT_EQ(ERR_BAD_DATA, hssDecodeWav(wav.data(), wav.size(), pcm)) << c.name;
        EXPECT_TRUE(pcm.samples.empty()) << c.name;

        hssSound sound;
        EXPECT_EQ(ERR_BAD_DATA, sound.load(wav.data(), wav.size(), true)) << c.name;
        EXPECT_FALSE(sound.loaded()) << c.name;
    }
}

TEST(hssWav, WithoutCopyPlaysSixteenBitSamplesFromTheCallersData)
{
    hssSound empty;
    EXPECT_EQ(E_INVALIDARG, empty.load(nullptr, 10, true));

    const BYTE bytes8[] = {0, 128, 255, 64};
    const struct
    {
        const char* name;
        std::vector<BYTE> wav;
        size_t shift; // bytes before the image in its buffer: an odd shift leaves the samples unaligned
        bool copy;
        bool inPlace;
        int16_t third;
    } cases[] = {
        {"16-bit, copy", Good16(), 0, true, false, 32767},
        {"16-bit, no copy", Good16(), 0, false, true, 32767},
        {"16-bit, no copy, unaligned", Good16(), 1, false, false, 32767},
        {"8-bit, no copy", hssEncodeWav(11025, 1, 8, bytes8, sizeof(bytes8)), 0, false, false, 32512},
    };
    for (const auto& c : cases)
    {
        // Declared before sound and so destroyed after it: in the in-place case sound reads these
        // very bytes for as long as it lives.
        std::vector<BYTE> buffer(c.shift, 0);
        buffer.insert(buffer.end(), c.wav.begin(), c.wav.end());
        const BYTE* image = buffer.data() + c.shift;
        hssSound sound;
        ASSERT_EQ(0, sound.load(image, c.wav.size(), c.copy)) << c.name;
        // Comparing addresses tells the two ways apart, since the sample values are the same
        // whether they were copied or not.
        EXPECT_EQ(c.inPlace, (const BYTE*)sound.samples() == image + DATA) << c.name;
        EXPECT_EQ(c.third, sound.samples()[2]) << c.name;
        if (!c.inPlace)
        {
            // Decoded into the object's own buffer: the caller's data may go at once (the sanitizer
            // build would catch a later read of it).
            buffer = std::vector<BYTE>();
            EXPECT_EQ(c.third, sound.samples()[2]) << c.name;
        }
    }
}

TEST(hssWav, LoadsFromFile)
{
    // The process id keeps test runs that share the temporary folder from using the same file.
    std::string dir = ::testing::TempDir() + "hssWavLoadsFromFile_" + std::to_string(::getpid());
    std::vector<BYTE> wav = Good16();
    std::string path = dir + ".wav";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);

    // Widens the path byte by byte, which is a correct conversion for ASCII paths only.
    std::u16string wide(path.begin(), path.end());
    hssMusic music;
    EXPECT_EQ(0, music.load(wide.c_str()));
    EXPECT_EQ(3u, music.frames());
    std::remove(path.c_str());
    EXPECT_EQ(ERR_CANNOT_OPEN, music.load(wide.c_str()));
}

#include "core/resources/ZlibUnpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>
#include <zlib.h>

namespace
{
std::vector<BYTE> Pattern(size_t size)
{
    std::vector<BYTE> data(size);
    uint32_t x = 12345;
    for (BYTE& b : data)
    {
        x = x * 1103515245u + 12345u;
        b = (BYTE)(x >> 23);
    }
    return data;
}

std::vector<BYTE> Pack(const std::vector<BYTE>& data, int level)
{
    uLongf size = compressBound((uLong)data.size());
    std::vector<BYTE> packed(size);
    EXPECT_EQ(Z_OK, compress2(packed.data(), &size, data.data(), (uLong)data.size(), level));
    packed.resize(size);
    return packed;
}

// What zlib's own uncompress says of the stream for that output size.
bool ZlibAccepts(const std::vector<BYTE>& packed, size_t outSize, std::vector<BYTE>& out)
{
    out.assign(outSize + 1, 0);
    uLongf written = (uLongf)outSize;
    return uncompress(out.data(), &written, packed.data(), (uLong)packed.size()) == Z_OK &&
           written == outSize;
}
} // namespace

TEST(ZlibUnpack, ChecksumMatchesZlibAcrossRunsAndChunks)
{
    const std::vector<BYTE> data = Pattern(40000);
    std::vector<BYTE> ones(20000, 0xFF); // the largest sums
    for (size_t size : {0u, 1u, 31u, 32u, 33u, 5551u, 5552u, 5553u, 11104u, 40000u})
    {
        EXPECT_EQ(adler32(1, data.data(), (uInt)size), Adler32(1, data.data(), size)) << size;
        if (size <= ones.size())
        {
            EXPECT_EQ(adler32(1, ones.data(), (uInt)size), Adler32(1, ones.data(), size)) << size;
        }
    }
    // Continued from an earlier value.
    uint32_t half = Adler32(1, data.data(), 777);
    EXPECT_EQ(adler32(1, data.data(), 40000), Adler32(half, data.data() + 777, 40000 - 777));
}

// Every stream, stored or deflated, whole or damaged, is judged as zlib judges it, with the same bytes.
TEST(ZlibUnpack, AgreesWithZlibOnStoredAndDeflatedStreams)
{
    // Half noise, half repeats: stored, several blocks; deflated, at least one block that shrinks.
    std::vector<BYTE> data = Pattern(75000);
    for (size_t i = 0; i < 75000; ++i)
        data.push_back((BYTE) "fizzlo bubbles "[i % 15]);
    struct SCase
    {
        const char* what;
        int level;
        size_t at; // a byte changed there (SIZE_MAX: none), counted from the end when fromEnd
        bool fromEnd;
        long sizeDelta; // the output size asked for, against the data's
    };
    const SCase cases[] = {
        {"stored, whole", 0, SIZE_MAX, false, 0},
        {"deflated, whole", 9, SIZE_MAX, false, 0},
        {"stored, output one short", 0, SIZE_MAX, false, -1},
        {"stored, output one long", 0, SIZE_MAX, false, 1},
        {"stored, checksum changed", 0, 1, true, 0},
        {"stored, data changed", 0, 1000, false, 0},
        {"stored, block length changed", 0, 3, false, 0},
        {"stored, header check broken", 0, 1, false, 0},
        {"deflated, checksum changed", 9, 1, true, 0},
    };
    for (const SCase& c : cases)
    {
        std::vector<BYTE> packed = Pack(data, c.level);
        if (c.at != SIZE_MAX)
            packed[c.fromEnd ? packed.size() - c.at : c.at] ^= 0x41;
        const size_t outSize = data.size() + c.sizeDelta;
        std::vector<BYTE> expected, out(outSize + 1, 0);
        const bool accepted = ZlibAccepts(packed, outSize, expected);
        EXPECT_EQ(accepted, UnpackZlib(out.data(), outSize, packed.data(), packed.size())) << c.what;
        if (accepted)
        {
            EXPECT_EQ(expected, out) << c.what;
        }
        // Within the stream's own buffer: stored streams only, with the same verdict and bytes.
        bool intact = false;
        std::vector<BYTE> inPlace = packed;
        if (UnpackStoredInPlace(inPlace.data(), inPlace.size(), outSize, &intact))
        {
            EXPECT_EQ(0, c.level) << c.what;
            EXPECT_EQ(accepted, intact) << c.what;
            if (accepted)
            {
                EXPECT_TRUE(std::equal(data.begin(), data.end(), inPlace.begin())) << c.what;
            }
        }
        else
        {
            EXPECT_TRUE(c.level != 0 || !accepted)
                << c.what << ": a whole stored stream is unpacked in place";
            EXPECT_EQ(packed, inPlace) << c.what << ": left untouched";
        }
    }
    // A stream cut short, and a stream followed by other bytes.
    std::vector<BYTE> stored = Pack(data, 0), out(data.size());
    EXPECT_FALSE(UnpackZlib(out.data(), out.size(), stored.data(), stored.size() - 2));
    stored.push_back(0x5A);
    EXPECT_TRUE(UnpackZlib(out.data(), out.size(), stored.data(), stored.size()));
    EXPECT_EQ(data, out);
}

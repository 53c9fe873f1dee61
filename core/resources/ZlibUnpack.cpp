#include "core/resources/ZlibUnpack.h"

#include <cstring>
#include <zlib.h>

namespace
{
constexpr uint32_t kAdlerBase = 65521;
// The most bytes before the sums must be reduced: 255 n (n + 1) / 2 + (n + 1) (base - 1) fits in 32 bits.
constexpr size_t kAdlerRun = 5552;
constexpr size_t kChunk = 32;

// Whether the stream is a well-formed run of stored blocks holding exactly outSize bytes, followed by its
// checksum (not yet tested).
bool IsStored(const BYTE* packed, size_t packedSize, size_t outSize)
{
    if (packedSize < 2)
        return false;
    const unsigned cmf = packed[0], flg = packed[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0)
        return false;
    size_t in = 2, total = 0;
    for (bool last = false; !last;)
    {
        if (packedSize - in < 5)
            return false;
        const BYTE head = packed[in];
        if (((head >> 1) & 3) != 0)
            return false; // not stored
        last = (head & 1) != 0;
        const size_t len = packed[in + 1] | (size_t)packed[in + 2] << 8;
        const size_t nlen = packed[in + 3] | (size_t)packed[in + 4] << 8;
        in += 5;
        if ((len ^ 0xFFFF) != nlen || packedSize - in < len || outSize - total < len)
            return false;
        in += len;
        total += len;
    }
    return total == outSize && packedSize - in >= 4;
}

// The blocks of a stream that IsStored accepted, moved to out (which may be the stream's own buffer);
// whether the checksum holds.
bool MoveStored(BYTE* out, size_t outSize, const BYTE* packed)
{
    size_t in = 2, written = 0;
    for (bool last = false; !last;)
    {
        last = (packed[in] & 1) != 0;
        const size_t len = packed[in + 1] | (size_t)packed[in + 2] << 8;
        in += 5;
        std::memmove(out + written, packed + in, len);
        in += len;
        written += len;
    }
    const BYTE* sum = packed + in; // after the blocks: not reached by the moves
    const uint32_t stored = (uint32_t)sum[0] << 24 | (uint32_t)sum[1] << 16 | (uint32_t)sum[2] << 8 | sum[3];
    return Adler32(1, out, outSize) == stored;
}
} // namespace

uint32_t Adler32(uint32_t adler, const BYTE* data, size_t size)
{
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (size > 0)
    {
        size_t run = size < kAdlerRun ? size : kAdlerRun;
        size -= run;
        // Whole chunks: b gains the chunk's length times a, and each byte weighted by the places left.
        for (; run >= kChunk; run -= kChunk, data += kChunk)
        {
            uint32_t sum = 0, weighted = 0;
            for (size_t i = 0; i < kChunk; ++i)
            {
                sum += data[i];
                weighted += (uint32_t)(kChunk - i) * data[i];
            }
            b += (uint32_t)kChunk * a + weighted;
            a += sum;
        }
        for (; run > 0; --run)
        {
            a += *data++;
            b += a;
        }
        a %= kAdlerBase;
        b %= kAdlerBase;
    }
    return b << 16 | a;
}

bool UnpackZlib(BYTE* out, size_t outSize, const BYTE* packed, size_t packedSize)
{
    // A wrong checksum is judged by zlib too, which finds it wrong as well.
    if (IsStored(packed, packedSize, outSize) && MoveStored(out, outSize, packed))
        return true;
    uLongf written = (uLongf)outSize;
    return uncompress(out, &written, packed, (uLong)packedSize) == Z_OK && written == outSize;
}

bool UnpackStoredInPlace(BYTE* packed, size_t packedSize, size_t outSize, bool* intact)
{
    if (!IsStored(packed, packedSize, outSize))
        return false;
    *intact = MoveStored(packed, outSize, packed);
    return true;
}

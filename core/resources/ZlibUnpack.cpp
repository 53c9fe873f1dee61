#include "core/resources/ZlibUnpack.h"

#include <cstring>
#include <zlib.h>

namespace
{
constexpr uint32_t kAdlerBase = 65521;
// The bytes summed before the sums are reduced: a lane's sum of sums, at most 255 m (m + 1) / 2 for m
// blocks of a run, stays within 32 bits.
constexpr size_t kAdlerRun = 5552;
constexpr size_t kLanes = 16;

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
    uint64_t a = adler & 0xFFFF, b = adler >> 16;
    while (size > 0)
    {
        const size_t run = size < kAdlerRun ? size : kAdlerRun;
        const size_t blocks = run / kLanes;
        size -= run;
        // Sixteen lanes side by side: each lane's byte sum, and the sum of those sums after each block,
        // which counts every byte once for each block from its own to the last.
        uint32_t sums[kLanes] = {}, sumOfSums[kLanes] = {};
        for (size_t k = 0; k < blocks; ++k, data += kLanes)
        {
            for (size_t j = 0; j < kLanes; ++j)
            {
                sums[j] += data[j];
                sumOfSums[j] += sums[j];
            }
        }
        // Byte j of block k stands n - (16 k + j) places from the end of the whole blocks (n bytes): b
        // gains those weights, and n times the a of before.
        uint64_t sum = 0, weighted = 0;
        for (size_t j = 0; j < kLanes; ++j)
        {
            sum += sums[j];
            weighted += kLanes * (uint64_t)sumOfSums[j] - j * (uint64_t)sums[j];
        }
        b += blocks * kLanes * a + weighted;
        a += sum;
        for (size_t rest = run - blocks * kLanes; rest > 0; --rest)
        {
            a += *data++;
            b += a;
        }
        a %= kAdlerBase;
        b %= kAdlerBase;
    }
    return (uint32_t)(b << 16 | a);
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

/*
 * Checks the MD5 code against known digests. The same bytes are hashed whole and in pieces, a
 * digest is read midway through a message, and a single block goes straight to the transform. Two
 * helpers turn a string into bytes and a running context into a comparable string.
 */
#include "screens/CMd5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
std::string Hex(const CMd5& md5)
{
    char out[MD5_HEX_LENGTH + 1];
    md5.HexDigest(out);
    return out;
}

const BYTE* Bytes(const std::string& text)
{
    return reinterpret_cast<const BYTE*>(text.data());
}
} // namespace

// Expected digests computed with md5sum.
TEST(Md5, PiecesGiveTheDigestOfTheWhole)
{
    std::string digits;
    for (int i = 0; i < 200; ++i)
        digits += (char)('0' + i % 10);
    char whole[MD5_HEX_LENGTH + 1];
    Md5HexOfBytes(Bytes(digits), digits.size(), whole);
    EXPECT_STREQ(whole, "c902a17556796a9f97afa23bad130b04");

    // Pieces that end inside, at and across the 64-byte blocks.
    for (size_t step : {1u, 7u, 63u, 64u, 65u, 199u})
    {
        SCOPED_TRACE(step);
        CMd5 md5;
        // The 200 bytes fill three blocks and leave 8; at step 65 the pieces are 65, 65, 65 and 5,
        // the last one cut by min.
        for (size_t at = 0; at < digits.size(); at += step)
            md5.Update(Bytes(digits) + at, std::min(step, digits.size() - at));
        EXPECT_EQ(Hex(md5), "c902a17556796a9f97afa23bad130b04");
    }

    char empty[MD5_HEX_LENGTH + 1];
    Md5HexOfBytes(nullptr, 0, empty);
    EXPECT_STREQ(empty, "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, HexDigestLeavesTheContextGoingOn)
{
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    CMd5 md5;
    md5.Update(Bytes(fox), fox.size());
    // Reading the digest here must leave no padding in the context, or the full stop added next
    // would give another digest.
    EXPECT_EQ(Hex(md5), "9e107d9d372bb6826bd81d3542a419d6");
    md5.Update(Bytes("."), 1);
    EXPECT_EQ(Hex(md5), "e4d909c290d0fb1ca068ffaddf22cbd0");

    BYTE digest[MD5_DIGEST_BYTES];
    md5.Final(digest);
    EXPECT_EQ(digest[0], 0xe4);
    EXPECT_EQ(digest[15], 0xd0);
    md5.Init();
    EXPECT_EQ(Hex(md5), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, TransformOfThePaddedEmptyMessageGivesItsDigestInTheState)
{
    // An empty message pads to 0x80, zeros and a 64-bit length of 0, so this block is all of it.
    BYTE block[64] = {0x80};
    CMd5 md5;
    md5.Transform(block);
    BYTE state[16];
    // MD5 stores each state word lowest byte first: i = 5 takes word 1 shifted right by 8.
    for (int i = 0; i < 16; ++i)
        state[i] = (BYTE)(md5.m_anState[i / 4] >> (8 * (i % 4)));
    const BYTE expected[16] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                               0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
    EXPECT_EQ(std::memcmp(state, expected, 16), 0);
}

// MD5 digest context (RFC 1321): the running bit count, the four state words and the block being filled.
// The digest itself is computed by the system's MD5 library.
#pragma once

#include "platform/Types.h"

#include <cstddef>

constexpr size_t MD5_DIGEST_BYTES = 16;
constexpr size_t MD5_HEX_LENGTH = 32; // the hex digest's characters, without the terminator

class CMd5
{
public:
    DWORD m_anCount[2]; // bits hashed so far, low word first
    DWORD m_anState[4];
    BYTE m_abBuffer[64];

    CMd5();
    // Starts a new digest.
    void Init();
    void Update(const BYTE* data, size_t size);
    // One 64-byte block straight into the state words (count and buffer are left alone).
    void Transform(const BYTE block[64]);
    // Pads, writes the 16 digest bytes and clears the context.
    void Final(BYTE digest[MD5_DIGEST_BYTES]);
    // The digest of everything so far as 32 lowercase hex digits and a terminator; a copy of the context
    // is finished, so this one can go on.
    void HexDigest(char out[MD5_HEX_LENGTH + 1]) const;
};

// The lowercase hex digest of size bytes (32 digits and a terminator).
void Md5HexOfBytes(const BYTE* data, size_t size, char out[MD5_HEX_LENGTH + 1]);

/*
 * Keeps an MD5 context in its own fields and lends it to the system library. Update copies the
 * fields into an MD5_CTX, runs the library call and copies the result back, so the object carries
 * the whole state between calls. HexDigest finishes a copy instead.
 */
#include "screens/CMd5.h"

#include <cstring>
#include <md5.h>

namespace
{
void ToContext(const CMd5& md5, MD5_CTX* ctx)
{
    std::memcpy(ctx->state, md5.m_anState, sizeof ctx->state);
    // The low word comes first: words 8 and 1 make 4294967296 + 8 bits.
    ctx->count = (uint64_t)md5.m_anCount[0] | ((uint64_t)md5.m_anCount[1] << 32);
    std::memcpy(ctx->buffer, md5.m_abBuffer, sizeof ctx->buffer);
}

void FromContext(const MD5_CTX& ctx, CMd5* md5)
{
    std::memcpy(md5->m_anState, ctx.state, sizeof md5->m_anState);
    md5->m_anCount[0] = (DWORD)ctx.count;
    md5->m_anCount[1] = (DWORD)(ctx.count >> 32);
    std::memcpy(md5->m_abBuffer, ctx.buffer, sizeof md5->m_abBuffer);
}

void WriteHex(const BYTE digest[MD5_DIGEST_BYTES], char out[MD5_HEX_LENGTH + 1])
{
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < MD5_DIGEST_BYTES; ++i)
    {
        // High half first, so the byte 0xA7 becomes "a7".
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    out[MD5_HEX_LENGTH] = 0;
}
} // namespace

// The copies above rely on equal block sizes; a library with other sizes stops the build here.
static_assert(MD5_DIGEST_LENGTH == MD5_DIGEST_BYTES && MD5_BLOCK_LENGTH == sizeof(CMd5::m_abBuffer));

CMd5::CMd5()
{
    Init();
}

void CMd5::Init()
{
    MD5_CTX ctx;
    MD5Init(&ctx);
    FromContext(ctx, this);
}

void CMd5::Update(const BYTE* data, size_t size)
{
    if (data == nullptr || size == 0)
        return;
    MD5_CTX ctx;
    ToContext(*this, &ctx);
    MD5Update(&ctx, data, size);
    FromContext(ctx, this);
}

void CMd5::Transform(const BYTE block[64])
{
    MD5Transform(m_anState, block);
}

void CMd5::Final(BYTE digest[MD5_DIGEST_BYTES])
{
    MD5_CTX ctx;
    ToContext(*this, &ctx);
    MD5Final(digest, &ctx);
    // Zeros are not MD5's starting state, so Init has to run before this object hashes anything
    // new.
    std::memset(m_anCount, 0, sizeof m_anCount);
    std::memset(m_anState, 0, sizeof m_anState);
    std::memset(m_abBuffer, 0, sizeof m_abBuffer);
}

void CMd5::HexDigest(char out[MD5_HEX_LENGTH + 1]) const
{
    CMd5 copy = *this;
    BYTE digest[MD5_DIGEST_BYTES];
    copy.Final(digest);
    WriteHex(digest, out);
}

void Md5HexOfBytes(const BYTE* data, size_t size, char out[MD5_HEX_LENGTH + 1])
{
    CMd5 md5;
    md5.Update(data, size);
    md5.HexDigest(out);
}

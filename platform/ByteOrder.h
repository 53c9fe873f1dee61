// Little-endian numbers in byte buffers: every file format of the game stores its numbers this way.
#pragma once

#include "platform/Types.h"

#include <vector>

inline uint16_t ReadLe16(const BYTE* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

inline uint32_t ReadLe32(const BYTE* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// The low 16 bits of value.
inline void WriteLe16(BYTE* p, uint32_t value)
{
    p[0] = (BYTE)value;
    p[1] = (BYTE)(value >> 8);
}

inline void WriteLe32(BYTE* p, uint32_t value)
{
    WriteLe16(p, value);
    WriteLe16(p + 2, value >> 16);
}

inline void AppendLe16(std::vector<BYTE>& out, uint32_t value)
{
    out.push_back((BYTE)value);
    out.push_back((BYTE)(value >> 8));
}

inline void AppendLe32(std::vector<BYTE>& out, uint32_t value)
{
    AppendLe16(out, value);
    AppendLe16(out, value >> 16);
}

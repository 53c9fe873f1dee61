// Unpacking of one zlib stream into a buffer of the exact unpacked size.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>

// True when the stream unpacks to exactly outSize bytes, all written to out, as zlib's uncompress accepts
// it (bytes after the stream's end are not looked at). A stream of stored blocks is copied and its
// checksum tested here without inflating; any other goes through zlib.
bool UnpackZlib(BYTE* out, size_t outSize, const BYTE* packed, size_t packedSize);

// A stream of stored blocks that unpacks to exactly outSize bytes is unpacked within its own buffer (the
// bytes moved to its start) and true returned, *intact telling whether its checksum holds (zlib would
// refuse it otherwise); false, and the buffer untouched, for any other stream.
bool UnpackStoredInPlace(BYTE* packed, size_t packedSize, size_t outSize, bool* intact);

// The Adler-32 checksum of the bytes, continuing from adler (1 for a new one).
uint32_t Adler32(uint32_t adler, const BYTE* data, size_t size);

/*
 * Picks the decoder from the leading bytes alone, so a file's name plays no part, and passes on
 * that decoder's result unchanged.
 */
#include "platform/kit/KitDecoders.h"

#include <cstring>

HRESULT KitDecodeImage(const BYTE* data, size_t size, DWORD flags, CKitSurface* out)
{
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0)
        return KitDecodePng(data, size, flags, out);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return KitDecodeBmp(data, size, flags, out);
    return ERR_BAD_DATA;
}

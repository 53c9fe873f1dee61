// Image decoders behind the surface's image loader. Each makes the surface at the image's size and
// fills it with 5:6:5 pixels (channels truncated; an alpha channel is dropped).
#pragma once

#include "platform/Types.h"

class CKitSurface;

// PNG or BMP by their signatures; anything else is ERR_BAD_DATA.
HRESULT KitDecodeImage(const BYTE* data, size_t size, DWORD flags, CKitSurface* out);
HRESULT KitDecodePng(const BYTE* data, size_t size, DWORD flags, CKitSurface* out);
HRESULT KitDecodeBmp(const BYTE* data, size_t size, DWORD flags, CKitSurface* out);

/*
 * Decodes a PNG in memory through libpng, which pulls its input through ReadBytes. Once setjmp has
 * run, libpng's errors and the decoder's own both jump to one block that frees the buffer and
 * structs and releases the surface. Transforms set before the first row turn each colour type into
 * four bytes a pixel for RowTo565.
 */
#include "platform/kit/CKitSurface.h"
#include "platform/kit/KitDecoders.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <png.h>

namespace
{
struct PngSource
{
    const BYTE* data;
    size_t size;
    size_t pos;
};

void ReadBytes(png_structp png, png_bytep out, size_t count)
{
    PngSource* src = (PngSource*)png_get_io_ptr(png);
    // As pos never passes size, the subtraction cannot wrap, whereas pos + count could.
    if (count > src->size - src->pos)
        png_error(png, "data ends early");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

// libpng requires that an error handler does not return.
[[noreturn]] void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The fourth byte is skipped, so a fully clear pixel keeps its stored colour.
void RowTo565(const BYTE* rgba, WORD* out, png_uint_32 width)
{
    for (png_uint_32 x = 0; x < width; ++x, rgba += 4)
        out[x] = (WORD)((rgba[0] >> 3) << 11 | (rgba[1] >> 2) << 5 | rgba[2] >> 3);
}
} // namespace

// No object with a destructor may live in this frame: libpng leaves it by longjmp on errors.
HRESULT KitDecodePng(const BYTE* data, size_t size, DWORD /*flags*/, CKitSurface* out)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return ERR_BAD_DATA;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return E_OUTOFMEMORY;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return E_OUTOFMEMORY;
    }
    PngSource source{data, size, 0};
    // Both locals change after setjmp; without volatile their values would be indeterminate after
    // the jump.
    BYTE* volatile buffer = nullptr;
    volatile HRESULT failure = ERR_BAD_DATA;
    if (setjmp(png_jmpbuf(png)))
    {
        std::free(buffer);
        png_destroy_read_struct(&png, &info, nullptr);
        out->ReleaseSurface();
        return failure;
    }
    png_set_read_fn(png, &source, ReadBytes);
    png_set_user_limits(png, (png_uint_32)KIT_MAX_DIMENSION, (png_uint_32)KIT_MAX_DIMENSION);
    // Caps the memory for one chunk at 8 MiB.
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // Two sides within their limits can still multiply to too many pixels.
    if ((int64_t)width * height > KIT_MAX_PIXELS)
        png_error(png, "image too large");
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds an opaque fourth byte only where the image has no alpha by now.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Gives 7 for an interlaced image and 1 otherwise.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffer is sized from width * 4, so a longer row would run past it: 100 pixels must take
    // 400 bytes.
    if (png_get_rowbytes(png, info) != (size_t)width * 4)
        png_error(png, "unexpected row layout");

    // Every row is written below.
    HRESULT hr = out->CreateSurfaceToFill((LONG)width, (LONG)height);
    if (FAILED(hr))
    {
        // Set before the jump, because the cleanup block returns it.
        failure = hr;
        png_error(png, "no surface");
    }
    // Interlaced images need every row at once; the others go one row at a time.
    size_t rows = passes > 1 ? height : 1;
    buffer = (BYTE*)std::malloc(rows * width * 4);
    if (!buffer)
    {
        failure = E_OUTOFMEMORY;
        png_error(png, "no memory");
    }
    WORD* pixels = out->Pixels();
    if (passes > 1)
    {
        std::memset(buffer, 0, rows * width * 4);
        // Each pass fills in only its own pixels, so the buffer must keep those of earlier passes.
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, buffer + (size_t)y * width * 4, nullptr);
        for (png_uint_32 y = 0; y < height; ++y)
            RowTo565(buffer + (size_t)y * width * 4, pixels + (size_t)y * width, width);
    }
    else
    {
        for (png_uint_32 y = 0; y < height; ++y)
        {
            png_read_row(png, buffer, nullptr);
            RowTo565(buffer, pixels + (size_t)y * width, width);
        }
    }
    // Reads on to the end of the file, so damage after the last row still fails the decode. The
    // buffer is freed only afterwards, since an error here frees it in the cleanup block.
    png_read_end(png, nullptr);
    std::free(buffer);
    png_destroy_read_struct(&png, &info, nullptr);
    return S_OK;
}

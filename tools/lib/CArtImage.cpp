/*
 * Rasterises shapes given as functions into an RGBA pixel array and moves such arrays from and to
 * PNG. Shapes go through DrawIn, which asks Coverage how much of a pixel is hit and hands the
 * painted colour to Over; DrawImage and Blend reach Over too. Over does no bounds check, so its
 * callers clip first. Alpha is kept straight, not premultiplied, in the pixels.
 */
#include "tools/lib/CArtImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <png.h>

CArtImage::CArtImage(int width, int height, ArtColor fill)
    : m_nWidth(width), m_nHeight(height), m_Pixels((size_t)width * height, fill)
{
}

// Source-over blending: the result alpha is sa + da * (1 - sa), and the weighted colours are
// divided by it to get straight colour back. Opaque white at coverage 0.5 over opaque black gives
// 127.5, rounded to 128; over a clear pixel it stays white with alpha 128.
void CArtImage::Over(int x, int y, ArtColor c, double coverage)
{
    ArtColor& d = m_Pixels[(size_t)y * m_nWidth + x];
    double sa = c.a / 255.0 * coverage, da = d.a / 255.0;
    double oa = sa + da * (1 - sa);
    // With both sides fully transparent the division in mix would be by zero.
    if (oa <= 0)
    {
        d = ArtColor{0, 0, 0, 0};
        return;
    }
    auto mix = [&](BYTE s, BYTE dv) { return (BYTE)std::lround((s * sa + dv * da * (1 - sa)) / oa); };
    d = ArtColor{mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), (BYTE)std::lround(oa * 255)};
}

double CArtImage::Coverage(const std::function<bool(double, double)>& inside, int x, int y)
{
    int hits = 0;
    // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis; 8 hits of 16
    // give 0.5.
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
    return hits / 16.0;
}

void CArtImage::Draw(const std::function<bool(double, double)>& inside,
                     const std::function<ArtColor(double, double)>& paint)
{
    DrawIn(0, 0, m_nWidth, m_nHeight, inside, paint);
}

void CArtImage::DrawIn(int left, int top, int right, int bottom,
                       const std::function<bool(double, double)>& inside,
                       const std::function<ArtColor(double, double)>& paint)
{
    // After clipping, a box wholly outside the image has its start at or past its end, so the
    // loops do not run.
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, m_nWidth), bottom = std::min(bottom, m_nHeight);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            double coverage = Coverage(inside, x, y);
            if (coverage > 0)
                Over(x, y, paint(x + 0.5, y + 0.5), coverage);
        }
}

void CArtImage::DrawImage(const CArtImage& source, int x, int y)
{
    for (int sy = 0; sy < source.m_nHeight; ++sy)
        for (int sx = 0; sx < source.m_nWidth; ++sx)
        {
            int dx = x + sx, dy = y + sy;
            if (dx >= 0 && dy >= 0 && dx < m_nWidth && dy < m_nHeight)
                Over(dx, dy, source.At(sx, sy), 1.0);
        }
}

void CArtImage::Blend(int x, int y, ArtColor c, double coverage)
{
    if (x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight && coverage > 0)
        Over(x, y, c, coverage);
}

bool CArtImage::LoadPng(const std::string& path, std::string* error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        *error = path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<BYTE> rgba(PNG_IMAGE_SIZE(image));
    // The image object is replaced only after this succeeds, so a failed load leaves the old
    // picture in place.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    *this = CArtImage((int)image.width, (int)image.height);
    for (size_t i = 0; i < m_Pixels.size(); ++i)
        m_Pixels[i] = ArtColor{rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]};
    return true;
}

bool CArtImage::EncodePng(std::vector<unsigned char>* bytes, std::string* error) const
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)m_nWidth;
    image.height = (png_uint_32)m_nHeight;
    image.format = PNG_FORMAT_RGBA;
    std::vector<BYTE> rgba(m_Pixels.size() * 4);
    for (size_t i = 0; i < m_Pixels.size(); ++i)
    {
        rgba[4 * i] = m_Pixels[i].r;
        rgba[4 * i + 1] = m_Pixels[i].g;
        rgba[4 * i + 2] = m_Pixels[i].b;
        rgba[4 * i + 3] = m_Pixels[i].a;
    }
    png_alloc_size_t size = 0;
    // This first pass only measures the encoded size; the macro takes the structure itself, not
    // its address. The second pass then writes into a buffer of that size and sets size to the
    // bytes used.
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr))
    {
        *error = std::string("cannot encode the picture: ") + image.message;
        return false;
    }
    bytes->resize(size);
    if (!png_image_write_to_memory(&image, bytes->data(), &size, 0, rgba.data(), 0, nullptr))
    {
        *error = std::string("cannot encode the picture: ") + image.message;
        return false;
    }
    bytes->resize(size);
    return true;
}

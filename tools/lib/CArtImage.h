// RGBA art for the content generator: shapes drawn with smooth edges, composed, and written out as
// eBM strips (pictures) and 8GA strips (masks).
#pragma once

#include "platform/Types.h"

#include <functional>
#include <string>
#include <vector>

struct ArtColor
{
    BYTE r, g, b, a;
};

class CArtImage
{
public:
    CArtImage() = default;
    CArtImage(int width, int height, ArtColor fill = ArtColor{0, 0, 0, 0});

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    ArtColor At(int x, int y) const { return m_Pixels[(size_t)y * m_nWidth + x]; }
    void Set(int x, int y, ArtColor c) { m_Pixels[(size_t)y * m_nWidth + x] = c; }

    // Paints the shape over the image: coverage comes from 4 x 4 samples per pixel of inside(x, y), the
    // colour from paint(x, y) at the pixel centre (coordinates in pixels, centres at .5).
    void Draw(const std::function<bool(double, double)>& inside,
              const std::function<ArtColor(double, double)>& paint);
    // As Draw, for a shape known to lie within the pixels from (left, top) to before (right, bottom):
    // only those are sampled (clipped to the image).
    void DrawIn(int left, int top, int right, int bottom, const std::function<bool(double, double)>& inside,
                const std::function<ArtColor(double, double)>& paint);
    // The part of a pixel inside a shape, from 4 x 4 samples.
    static double Coverage(const std::function<bool(double, double)>& inside, int x, int y);
    // Another image over this one at (x, y).
    void DrawImage(const CArtImage& source, int x, int y);
    // One colour over the pixel at (x, y), covering the given part of it (0..1); nothing outside the
    // image or at no coverage.
    void Blend(int x, int y, ArtColor c, double coverage);

    // A PNG file with its alpha (grey, palette and 16-bit images are widened). False with a message.
    bool LoadPng(const std::string& path, std::string* error);
    // The image as an RGBA PNG file's bytes (the same bytes for the same image). False with a message.
    bool EncodePng(std::vector<unsigned char>* bytes, std::string* error) const;

private:
    void Over(int x, int y, ArtColor c, double coverage);

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<ArtColor> m_Pixels;
};

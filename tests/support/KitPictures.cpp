/*
 * Translates between letter pictures and 5:6:5 surfaces through one palette. Paint looks up a
 * value for each letter, and PictureOf looks up a letter for each value, so a painted picture
 * reads back as the same rows. Two small image files are also given as bytes.
 */
#include "tests/support/KitPictures.h"

#include <gtest/gtest.h>

namespace
{
// Searched in both directions, so a new entry needs a letter and a value that are both unused;
// with a repeated value, PictureOf would return the later letter.
const struct
{
    char letter;
    WORD value;
} kPalette[] = {{'.', 0x0000}, {'W', 0xFFFF}, {'R', 0xF800}, {'G', 0x07E0}, {'B', 0x001F},
                {'K', 0xF81F}, {'Y', 0xFFE0}, {'C', 0x07FF}, {'o', 0x8410}, {'D', 0x4208}};
} // namespace

WORD PictureColor(char letter)
{
    for (const auto& p : kPalette)
        if (p.letter == letter)
            return p.value;
    ADD_FAILURE() << "no colour for '" << letter << "'";
    return 0;
}

void Paint(CKitSurface& surface, const Picture& rows)
{
    // rows[0] gives the width below, so a picture without rows has to stop here.
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(surface.CreateSurface(0, (LONG)rows[0].size(), (LONG)rows.size()), S_OK);
    for (size_t y = 0; y < rows.size(); ++y)
    {
        // A row of another length ends the painting here, with the rows above it already on the
        // surface.
        ASSERT_EQ(rows[y].size(), rows[0].size());
        for (size_t x = 0; x < rows[y].size(); ++x)
            surface.Pixels()[y * rows[0].size() + x] = PictureColor(rows[y][x]);
    }
}

Picture PictureOf(const CKitSurface& surface)
{
    Picture rows;
    for (LONG y = 0; y < surface.GetHeight(); ++y)
    {
        std::string row;
        for (LONG x = 0; x < surface.GetWidth(); ++x)
        {
            // Stays when no palette value matches. The palette has no '?', so painting such a
            // picture again fails the test.
            char letter = '?';
            for (const auto& p : kPalette)
                if (p.value == PixelAt(surface, x, y))
                    letter = p.letter;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

WORD PixelAt(const CKitSurface& surface, int x, int y)
{
    // The caller keeps x and y inside the surface. At width 5, pixel (1, 2) is index 2 * 5 + 1 =
    // 11.
    return surface.Pixels()[(size_t)y * surface.GetWidth() + x];
}

std::vector<BYTE> TwoPixelPng()
{
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
            0x00, 0x7B, 0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9C, 0x63, 0xF8, 0xCF, 0x00, 0x04, 0xFF, 0x01, 0x07, 0x00, 0x01, 0xFF, 0xE2, 0x23,
            0x9E, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

std::vector<BYTE> OnePixelBmp()
{
    return {'B', 'M', 30, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, // file header: size 30, pixels at 26
            12,  0,   0,  0, 1, 0, 1, 0, 1, 0, 24, 0,       // 12-byte header: 1 x 1, 1 plane, 24 bits
            0,   255, 0,  0};                               // one row: blue, green, red, padding
}

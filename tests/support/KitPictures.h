// Tiny surfaces written as rows of letters, one letter per pixel, for pixel tables in tests.
//   . black 0x0000   W white 0xFFFF   R red 0xF800   G green 0x07E0   B blue 0x001F
//   K magenta 0xF81F   Y yellow 0xFFE0   C cyan 0x07FF   o grey 0x8410   D dark grey 0x4208
//   ? any other value
#pragma once

#include "platform/kit/CKitSurface.h"

#include <string>
#include <vector>

using Picture = std::vector<std::string>;

WORD PictureColor(char letter);
// Makes the surface at the picture's size and paints it.
void Paint(CKitSurface& surface, const Picture& rows);
Picture PictureOf(const CKitSurface& surface);
WORD PixelAt(const CKitSurface& surface, int x, int y);

// A PNG of 2 x 1 pixels: red, blue.
std::vector<BYTE> TwoPixelPng();
// A BMP of 1 x 1 green pixel with the 12-byte header: 30 bytes in all.
std::vector<BYTE> OnePixelBmp();

/*
 * Feeds PNG and BMP bytes to CKitSurface::CreateFromImage, first whole, then cut short or with a
 * changed size in the header. One surface is reused on purpose: a refused image must leave the
 * picture from the last good one.
 */
#include "platform/kit/CKitSurface.h"
#include "tests/support/KitPictures.h"

#include <gtest/gtest.h>

TEST(KitDecoders, SmallImagesAndRefusals)
{
    CKitSurface s;
    s.SetColorKey(0x0000FF00);
    std::vector<BYTE> png = TwoPixelPng();
    ASSERT_EQ(s.CreateFromImage(png.data(), png.size()), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{"RB"}));
    EXPECT_EQ(s.GetColorKey(), 0x0000FF00u); // the key stays

    std::vector<BYTE> bmp = OnePixelBmp();
    ASSERT_EQ(s.CreateFromImage(bmp.data(), bmp.size()), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{"G"}));

    // A refused image keeps the old pixels.
    const BYTE junk[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    EXPECT_EQ(s.CreateFromImage(junk, sizeof junk), ERR_BAD_DATA);
    // Forty bytes hold the 8-byte signature, the 25-byte header chunk and 7 bytes of what follows,
    // so the header reads well but the pixel data is missing.
    std::vector<BYTE> cut(png.begin(), png.begin() + 40);
    EXPECT_EQ(s.CreateFromImage(cut.data(), cut.size()), ERR_BAD_DATA);
    std::vector<BYTE> badBmp(bmp.begin(), bmp.begin() + 20);
    EXPECT_EQ(s.CreateFromImage(badBmp.data(), badBmp.size()), ERR_BAD_DATA);
    EXPECT_EQ(PictureOf(s), (Picture{"G"}));
    EXPECT_EQ(s.CreateFromImage(nullptr, 10), E_INVALIDARG);
    EXPECT_EQ(s.CreateFromImage(png.data(), 0), E_INVALIDARG);
}

TEST(KitDecoders, HugeClaimedSizesAreRefusedBeforeAllocating)
{
    CKitSurface s;
    std::vector<BYTE> bmp = OnePixelBmp();
    bmp[18] = 0xFF, bmp[19] = 0x7F; // 32767 x 32767
    bmp[20] = 0xFF, bmp[21] = 0x7F;
    EXPECT_EQ(s.CreateFromImage(bmp.data(), bmp.size()), ERR_BAD_DATA);

    std::vector<BYTE> png = TwoPixelPng();
    // PNG stores the width high byte first, in bytes 16 to 19: 0x00004000.
    png[16] = 0x00, png[17] = 0x00, png[18] = 0x40,
    png[19] = 0x00; // width 16384 (the header CRC is now wrong)
    EXPECT_EQ(s.CreateFromImage(png.data(), png.size()), ERR_BAD_DATA);
}

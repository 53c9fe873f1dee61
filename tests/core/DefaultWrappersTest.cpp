/*
 * Opens the default font, input and display wrappers on a temporary graphics root, then checks
 * that leaving their scope also clears both font globals.
 */
#include "core/app/CDefaultDisplay.h"
#include "core/app/CDefaultFont.h"
#include "core/app/CDefaultInput.h"
#include "core/graphics/CBitmapFont.h"
#include "core/graphics/TextDrawing.h"

#include <gtest/gtest.h>

TEST(DefaultWrappers, MadeOnTheProgramsRootAndTheDisplayTakesTheBuiltinFontWithIt)
{
    CKitRoot root;
    CKitRoot* old = g_pGraphicsRoot;
    ASSERT_EQ(SetGraphicsRoot(&root), S_OK);
    {
        CDefaultFont font;
        EXPECT_EQ(font.GetRoot(), &root);
        CDefaultInput input;
        EXPECT_EQ(input.Open(), S_OK);
        KitKeyList keys;
        EXPECT_EQ(input.GetKeyList(&keys), S_OK);

        ASSERT_EQ(EnsureDefaultFont(), S_OK);
        // Both globals now name the same font, so neither may still point to it once the display
        // is gone.
        g_pDefaultFont = g_pBuiltinFont;
        CDefaultDisplay display;
        const LONG sizes[6] = {};
        ASSERT_EQ(display.Open(KIT_DISPLAY_FULL_RESOLUTION, nullptr, sizes), S_OK);
        ASSERT_NE(display.GetBackBuffer(), nullptr);
        EXPECT_EQ(display.GetBackBuffer()->GetWidth(), 480);
        EXPECT_NE(g_pBuiltinFont, nullptr);
    }
    EXPECT_EQ(g_pBuiltinFont, nullptr);
    EXPECT_EQ(g_pDefaultFont, nullptr);
    // Put back before root, a local, is destroyed, so the global does not dangle.
    g_pGraphicsRoot = old;
}

/*
 * Opens message boxes from the "message_box" settings section of each build's content and checks
 * their layout, images, drawing and answers. A BuildScreen loads one build's content and makes the
 * root window; the tests then create their boxes on it, the first also drawing and tapping through
 * a frame driver. Settings, the frame-set cache and the modal window are globals, so each screen
 * lives for one round of the loop and is gone before the next build loads.
 */
#include "controls/CMessageBox.h"
#include "core/graphics/CFrameSetCache.h"
#include "core/settings/SettingsStores.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CFrameDriver.h"
#include "tests/support/CMemoryBackBuffer.h"
#include "tests/support/CPixelReader.h"
#include "tests/support/CRecordingWindow.h"
#include "tests/support/CWindowTreeReset.h"

#include <gtest/gtest.h>

namespace
{
// The "\\n" here is a backslash and an n, not a line break; the two marks must come out as three
// lines in the label.
const WCHAR* const kQuestion = u"This will end \\nyour current game!\\nAre you sure?";

struct Build
{
    const char* program;
    LONG width, height;
};
const Build kBuilds[] = {{"fizzlo", 480, 640}, {"fizzlo_qvga", 240, 320}};

// Shared edges count as inside, so a rectangle lies inside itself.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// One build's content loaded, with a root window the size of its screen.
struct BuildScreen
{
    explicit BuildScreen(const Build& build) : content(build.program)
    {
        RECT screen = {0, 0, build.width, build.height};
        root.Create(1, &screen, nullptr, WND_TOPMOST_FIRST);
    }

    // Members are built in this order and destroyed in reverse: the root goes before the content,
    // and the reset outlives both. Reordering them changes that teardown.
    CWindowTreeReset reset;
    CDefaultContent content;
    CRecordingWindow root;
};
} // namespace

// The message box of the in-game menu's question, opened from each build's own archives.
TEST(DefaultContent, MessageBoxOpensAndAnswers)
{
    for (const Build& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        BuildScreen screen(build);
        // A constructor cannot hold a fatal assertion, so each test checks the load itself before
        // it uses the settings.
        ASSERT_EQ(S_OK, screen.content.Status());
        CRecordingWindow& root = screen.root;
        const CIniSection* pSection = g_GuiSettings.FindSection("message_box");
        ASSERT_NE(nullptr, pSection);
        // White all over, so that a corner pixel that is no longer white proves the darkening was
        // drawn.
        CMemoryBackBuffer backBuffer(build.width, build.height, RGB(255, 255, 255));
        CFrameDriver driver(&backBuffer);
        CPixelReader pixels(backBuffer);
        for (MSGPARAM answer : {MB_RESULT_OK, MB_RESULT_CANCEL})
        {
            // The test never deletes this box: m_bAutoDelete leaves that to the box once it is
            // answered. After the tap pBox is only a value to compare and must not be
            // dereferenced.
            auto* pBox = new CMessageBox();
            ASSERT_EQ(S_OK, pBox->CreateFromSection(0x2000001, kQuestion, 0x2030200, 150, pSection));
            pBox->m_bAutoDelete = TRUE;
            pBox->m_pListener = &root;

            // The sign, the font and both boards come from the archive.
            RECT rcBox = {0, 0, pBox->Width(), pBox->Height()};
            EXPECT_NE(nullptr, pBox->m_Picture.GetImageSprite());
            EXPECT_NE(nullptr, pBox->m_Picture.GetAlphaSprite());
            EXPECT_EQ(&pBox->m_Font, pBox->m_Label.m_pFont);
            EXPECT_NE(nullptr, pBox->m_Font.m_pAlpha);
            for (CButton* pButton : {&pBox->m_OkButton, &pBox->m_CancelButton})
            {
                EXPECT_TRUE(pButton->m_StateImages[BST_RELEASED].m_bLoaded);
                EXPECT_TRUE(pButton->m_StateImages[BST_PRESSED].m_bLoaded);
                // Child rectangles are relative to the box, which is why rcBox starts at 0,0.
                EXPECT_TRUE(Inside(pButton->m_rcWindow, rcBox)) << "the board lies on the sign";
                EXPECT_GE(pButton->m_rcWindow.top, pBox->m_Label.m_rcWindow.bottom);
            }
            EXPECT_LE(pBox->m_OkButton.m_rcWindow.right, pBox->m_CancelButton.m_rcWindow.left);

            // Three lines of text fit the text's rectangle, which lies on the sign.
            const CLabel& label = pBox->m_Label;
            EXPECT_TRUE(Inside(label.m_rcWindow, rcBox));
            ASSERT_EQ(3, label.m_Lines.GetSize());
            for (const CWString& line : label.m_Lines)
                EXPECT_LE(label.GetTextWidth(line), label.Width());
            EXPECT_LE(label.GetTextHeight(), label.Height());

            // Drawn over a darkened screen: the corners are dark, the text shows in cream on the sign.
            driver.Frame();
            EXPECT_FALSE(pixels.Is(0, 0, RGB(255, 255, 255)));
            RECT rcText = label.m_rcWindow;
            // The label's rectangle is relative to its parent, so the box converts it; pixels are
            // read in screen coordinates.
            pBox->RectToScreen(&rcText);
            EXPECT_GT(pixels.Count(rcText, RGB(255, 244, 214)), 50);

            // The player taps the answer.
            CButton& button = answer == MB_RESULT_OK ? pBox->m_OkButton : pBox->m_CancelButton;
            RECT rc = {0, 0, button.Width(), button.Height()};
            button.RectToScreen(&rc);
            driver.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            ASSERT_FALSE(root.m_Messages.empty());
            EXPECT_EQ((CRecordedMessage{MSG_BOX_RESULT, (MSGPARAM)pBox, answer}), root.m_Messages.back());
            EXPECT_EQ(nullptr, g_pModalWindow);
            EXPECT_EQ(0, root.m_Children.GetSize());
            root.Take();
        }
        // Checked while the content is still loaded: the boxes themselves must have released their
        // frame sets.
        EXPECT_EQ(0, g_FrameSetCache.GetCount());
    }
}

// The one-button box (the game window's version box) centres its OK board under the text.
TEST(DefaultContent, OneButtonBoxIsCentred)
{
    for (const Build& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        BuildScreen screen(build);
        ASSERT_EQ(S_OK, screen.content.Status());
        // On the stack and without m_bAutoDelete, so it is destroyed at the end of the round,
        // before the screen.
        CMessageBox box;
        ASSERT_EQ(S_OK, box.CreateFromSection(0x2000000, u"Fizzlo\\nversion", 0x30000, 150,
                                              g_GuiSettings.FindSection("message_box")));
        RECT rcBox = {0, 0, box.Width(), box.Height()};
        EXPECT_TRUE(Inside(box.m_OkButton.m_rcWindow, rcBox));
        // Left plus right is twice the centre, which avoids halving: a board from 50 to 150 in a
        // box 201 wide gives 200, off by the 1 that rounding may cost.
        EXPECT_LE(std::abs(box.m_OkButton.m_rcWindow.left + box.m_OkButton.m_rcWindow.right - box.Width()),
                  1);
        EXPECT_EQ(nullptr, box.m_CancelButton.m_pParent);
    }
}

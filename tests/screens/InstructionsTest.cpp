// The instructions screen on a small layout: the help picture comes with the buttons and scrolls while
// the down or up button is held.
#include "screens/CInstructionsWnd.h"
#include "screens/ScreenIds.h"
#include "tests/screens/ScreenUnit.h"

#include <memory>

namespace
{
// Opens the instructions screen on a layout of a few small buttons, presses them with the pen and
// reads the scroll position frame by frame. Middle() turns a button's id into the point to press,
// and Pos() tells how far the help has moved, so a test compares positions from before and after a
// frame.
class InstructionsTest : public ScreenUnitTest
{
protected:
    InstructionsTest()
    {
        Layout(
            "[instructions_wnd]\nButtonsShowDelayTicks=1\nBetweenButtonsTicks=2\nscroll_rect=20 20 60 100\n"
            "[help_image]\nimage=" +
            std::to_string(PIC_HELP) + "\n" + ButtonSection("instructions_up_btn", 100, 20) +
            ButtonSection("instructions_1_btn", 100, 40) + ButtonSection("instructions_2_btn", 100, 60) +
            ButtonSection("instructions_3_btn", 100, 80) + ButtonSection("instructions_down_btn", 100, 100) +
            ButtonSection("instructions_back_btn", 100, 200));
    }
    int32_t Pos(CInstructionsWnd& screen) { return screen.m_ScrollPanel.GetScrollPos(SCROLL_AXIS_VERTICAL); }
    POINT Middle(CInstructionsWnd& screen, int32_t id)
    {
        // A copy, because RectToScreen() converts in place and the button's own rectangle must
        // stay relative to the screen window.
        RECT rc = screen.FindButton(id)->m_rcWindow;
        screen.RectToScreen(&rc);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
};
} // namespace

TEST_F(InstructionsTest, PageButtonsFollowTheBuild)
{
    for (int32_t pages : {3, 2})
    {
        // Must be set before the screen opens, since the buttons are read right after. With 2
        // pages the layout still has a section for button 3, so the section alone must not bring
        // that button in.
        m_Build.nInstructionPages = pages;
        std::unique_ptr<CInstructionsWnd> pScreen(Open<CInstructionsWnd>(IDW_INSTRUCTIONS));
        std::vector<int32_t> ids;
        for (CPopupButton* pButton : pScreen->m_Buttons)
            ids.push_back(pButton->m_nButtonId);
        std::vector<int32_t> expected = {IDC_INSTRUCTIONS_UP, IDC_INSTRUCTIONS_PAGE1, IDC_INSTRUCTIONS_PAGE2};
        if (pages == 3)
            expected.push_back(IDC_INSTRUCTIONS_PAGE3);
        expected.insert(expected.end(), {IDC_INSTRUCTIONS_DOWN, IDC_INSTRUCTIONS_BACK});
        EXPECT_EQ(expected, ids);
    }
}

TEST_F(InstructionsTest, HelpScrollsSlowlyThenFastWhileAButtonIsHeld)
{
    std::unique_ptr<CInstructionsWnd> pScreen(Open<CInstructionsWnd>(IDW_INSTRUCTIONS));
    // The button reports to the panel and not to the screen.
    EXPECT_EQ(static_cast<CWindow*>(&pScreen->m_ScrollPanel),
              pScreen->FindButton(IDC_INSTRUCTIONS_DOWN)->m_pListener);
    // The picture shows once every button is in.
    m_Driver.Frame();
    EXPECT_FALSE(pScreen->m_ScrollPanel.m_bVisible);
    ASSERT_TRUE(UntilOpen(pScreen.get()));
    m_Driver.Frame();
    EXPECT_TRUE(pScreen->m_ScrollPanel.m_bVisible);
    ASSERT_EQ(0, Pos(*pScreen));

    // Held down: 2 pixels a frame while the first 30 ticks run, then 10; the end of the picture stops it.
    POINT down = Middle(*pScreen, IDC_INSTRUCTIONS_DOWN);
    m_Driver.PenDown(down.x, down.y);
    std::vector<int32_t> steps;
    for (int i = 0; i < 40; ++i)
    {
        int32_t before = Pos(*pScreen);
        m_Driver.Frame();
        steps.push_back(Pos(*pScreen) - before);
    }
    // Frames 25 and 39 lie on either side of the change at 30 ticks, so the exact frame of the
    // change is left open.
    EXPECT_EQ(2, steps[0]);
    EXPECT_EQ(2, steps[25]);
    EXPECT_EQ(10, steps[39]);
    // About 30 frames of 2 and 10 of 10 make 160 pixels; the 140 left of the 300 take 14 more
    // frames, well within 60.
    m_Driver.Frames(60);
    EXPECT_EQ(400 - 100, Pos(*pScreen)) << "stops at the end of the picture";
    // The pen is still down: reaching the end releases the button by itself.
    EXPECT_NE(BST_PRESSED, pScreen->FindButton(IDC_INSTRUCTIONS_DOWN)->GetState());
    m_Driver.PenUp(down.x, down.y);

    // Up again: slow from the start of the new press.
    POINT up = Middle(*pScreen, IDC_INSTRUCTIONS_UP);
    m_Driver.PenDown(up.x, up.y);
    int32_t before = Pos(*pScreen);
    m_Driver.Frame();
    EXPECT_EQ(-2, Pos(*pScreen) - before);
    m_Driver.PenUp(up.x, up.y);
    // Read again after the release; the page button below must leave this same position alone.
    before = Pos(*pScreen);
    m_Driver.Frames(3);
    EXPECT_EQ(before, Pos(*pScreen)) << "released: it stops";

    // A page button changes nothing.
    Commands();
    POINT page = Middle(*pScreen, IDC_INSTRUCTIONS_PAGE2);
    m_Driver.Tap(page.x, page.y);
    m_Driver.Frames(4);
    EXPECT_EQ(std::vector<DWORD>{CMD_INSTRUCTIONS_PAGE}, Commands());
    EXPECT_EQ(before, Pos(*pScreen));
}

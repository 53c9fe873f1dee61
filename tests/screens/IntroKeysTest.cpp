// The intro takes the keys while it is up, on each build's default content with the real routing: any
// key leads on at once, the focus goes back to whatever had it, and the rest of the key (its character
// and its release) does nothing on the screen that follows.
#include "screens/CContinueMenu.h"
#include "screens/CIntroWnd.h"
#include "screens/CMainMenu.h"
#include "tests/screens/ScreenFlow.h"
#include "tests/support/CRecordingWindow.h"

#include <gtest/gtest.h>

namespace
{
constexpr DWORD VK_RETURN = 0x0D;
constexpr DWORD VK_LEFT = 0x25;
constexpr DWORD VK_F5 = 0x74; // in no key list

// The screen the intro leads to, and that nothing has changed it since.
void ExpectResting(CScreenFlow& flow, int32_t state, DWORD screen)
{
    EXPECT_EQ(state, flow.State());
    EXPECT_EQ((std::vector<DWORD>{screen, IDW_CLOSE}), flow.Shown());
    EXPECT_EQ(APPREQ_DEFAULT, flow.Manager().m_nAppRequest);
}
} // namespace

TEST(IntroKeys, AnyKeyLeadsOnAtOnce)
{
    const struct
    {
        const char* name;
        DWORD vk;
        WCHAR ch; // the character the key types, or 0
    } keys[] = {
        {"Return", VK_RETURN, u'\r'},
        {"an arrow", VK_LEFT, 0},
        {"a letter", 'A', u'a'},
        {"a key of no logical key", VK_F5, 0},
    };
    for (const SBuild& build : kBuilds)
    {
        for (const auto& key : keys)
        {
            SCOPED_TRACE(std::string(build.program) + ", " + key.name);
            CScreenFlow flow(build);
            flow.Frames(2);
            ASSERT_EQ(ST_INTRO, flow.State());
            ASSERT_NE(nullptr, flow.Manager().m_pIntroWnd);
            EXPECT_EQ(flow.Manager().m_pIntroWnd, g_pFocusWindow);
            flow.Driver().KeyDown(key.vk);
            EXPECT_EQ(ST_INTRO_DONE, flow.State()) << "the key reached the intro";
            if (key.ch != 0)
                flow.Manager().DispatchChar(key.ch, 1);
            flow.Frame();
            ExpectResting(flow, ST_MAIN_MENU, IDW_MAINMENU);
            EXPECT_EQ(nullptr, flow.Manager().m_pIntroWnd);
            EXPECT_EQ(nullptr, g_pFocusWindow) << "none had the focus before the intro";
            // The release comes to the main menu, which takes no keys.
            flow.Driver().KeyUp(key.vk);
            ASSERT_NE(nullptr, flow.Manager().m_pMainMenu);
            UntilOpen(flow, flow.Manager().m_pMainMenu);
            ExpectResting(flow, ST_MAIN_MENU, IDW_MAINMENU);
        }
    }
}

// Return held from the intro into the continue menu: its character and its release come while the menu
// opens, and again once it is open, and choose nothing there.
TEST(IntroKeys, ReturnHeldIntoTheContinueMenuChoosesNothing)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        CScreenFlow flow(build, [](CScreenFlow& f) { WriteSavedGame(f, true); });
        flow.Frame();
        flow.Driver().KeyDown(VK_RETURN);
        flow.Frame();
        ExpectResting(flow, ST_CONTINUE_MENU, IDW_CONTINUE);
        flow.Manager().DispatchChar(u'\r', 1);
        flow.Frames(3);
        flow.Driver().KeyUp(VK_RETURN);
        ASSERT_NE(nullptr, flow.Manager().m_pContinueMenu);
        UntilOpen(flow, flow.Manager().m_pContinueMenu);
        flow.Driver().KeyDown(VK_RETURN);
        flow.Manager().DispatchChar(u'\r', 1);
        flow.Driver().KeyUp(VK_RETURN);
        flow.Frames(60);
        ExpectResting(flow, ST_CONTINUE_MENU, IDW_CONTINUE);
    }
}

TEST(IntroKeys, FocusGoesBackToTheWindowThatHadIt)
{
    enum Lender
    {
        NONE,
        STAYS,
        GOES // deleted while the intro is up
    };
    for (Lender lender : {NONE, STAYS, GOES})
    {
        SCOPED_TRACE(lender);
        auto pLender = std::make_unique<CRecordingWindow>();
        CScreenFlow flow(kQvgaBuild, [&](CScreenFlow&) {
            if (lender != NONE)
                pLender->SetFocus();
        });
        CIntroWnd* pIntro = flow.Manager().m_pIntroWnd;
        ASSERT_NE(nullptr, pIntro);
        EXPECT_EQ(pIntro, g_pFocusWindow) << "the intro has the keys, not the window that had them";
        flow.Frame();
        if (lender == GOES)
            pLender.reset();
        flow.Driver().KeyDown(VK_RETURN);
        flow.Frame();
        ASSERT_EQ(nullptr, flow.Manager().m_pIntroWnd);
        EXPECT_EQ(lender == STAYS ? pLender.get() : nullptr, g_pFocusWindow);
        flow.Driver().KeyUp(VK_RETURN);
        EXPECT_EQ(ST_MAIN_MENU, flow.State());
    }
}

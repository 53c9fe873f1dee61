/*
 * Runs one exit-button window through three setups: no resource manager, settings without its
 * section, and settings that place a button in it. Each pass builds its own archive and settings,
 * creates the window under the shared root, then drives it by stylus taps and by direct messages.
 * The outcome is read from the root's m_nAppRequest, which has to be reset between steps because a
 * quit request stays set.
 */
#include "controls/vga/CExitButton.h"
#include "core/app/CGameApp.h"
#include "tests/controls/ControlTest.h"
#include "tests/support/CTestArchive.h"
#include "tests/support/CTestSettings.h"

namespace
{
constexpr DWORD EXIT_ID = 80;
constexpr DWORD EXIT_PICTURE = 1500;
} // namespace

TEST_F(ControlTest, ExitButtonCreationAndClicks)
{
    const struct
    {
        const char* what;
        bool manager;
        bool section;
        HRESULT result;
        int children;
    } cases[] = {
        {"no resource manager", false, true, ERR_NO_RESOURCE, 0},
        {"no section: an empty window", true, false, S_OK, 0},
        {"the button from the section", true, true, S_OK, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Kept so that the pass that nulls the global pointer does not leave it null for later
        // passes and tests.
        CResourceManager* pSaved = g_pResourceManager;
        CTestArchive archive;
        archive.AddSolidStrip(EXIT_PICTURE, 16, 16, {0xF800});
        if (c.manager)
            archive.Install();
        else
            g_pResourceManager = nullptr;
        CTestSettings settings(c.section ? "[exit_btn]\nrect=4 4 16 16\nrel_ID=1500\n" : "[other]\nk=1\n");
        // The previous pass ends with a quit request, which would fail the first check for
        // APPREQ_DEFAULT.
        m_Root.m_nAppRequest = APPREQ_DEFAULT;
        {
            // The inner scope destroys the window before the root's child list is checked, while
            // the archive and settings still exist.
            CExitButton exit;
            RECT rc = {200, 0, 240, 40};
            EXPECT_EQ(exit.Create(EXIT_ID, &rc, &m_Root, 0), c.result);
            EXPECT_EQ(exit.m_pParent, c.result == S_OK ? &m_Root : nullptr);
            EXPECT_EQ(exit.m_Children.GetSize(), c.children);
            if (c.result == S_OK)
            {
                EXPECT_TRUE(exit.m_nStyle & WND_TOPMOST_FIRST);
                // The window itself takes the stylus without acting.
                EXPECT_EQ(exit.OnPenDown(1, 1, nullptr), S_OK);
                EXPECT_EQ(exit.OnPenMove(1, 1, nullptr), S_OK);
                EXPECT_EQ(exit.OnPenUp(1, 1, nullptr), S_OK);
                EXPECT_EQ(exit.OnPenDblClick(1, 1, nullptr), S_OK);
                // Window point (1, 1), outside the button, whose rect starts at (4, 4); the tap at
                // 210, 10 below is window point (10, 10), inside it.
                m_Driver.Tap(201, 1);
                EXPECT_EQ(m_Root.m_nAppRequest, APPREQ_DEFAULT);
            }
            if (c.children == 1)
            {
                // A tap on the button ends the game through the root's request.
                m_Driver.Tap(210, 10);
                EXPECT_EQ(m_Root.m_nAppRequest, APPREQ_QUIT);
            }
            // Messages: only a click of IDC_EXIT asks to quit; every click is taken.
            const struct
            {
                DWORD msg;
                MSGPARAM extra;
                DWORD result;
                DWORD request;
            } messages[] = {
                {MSG_CLICKED, 5, MR_HANDLED, APPREQ_DEFAULT},
                {MSG_PRESSED, IDC_EXIT, MR_UNHANDLED, APPREQ_DEFAULT},
                {MSG_CLICKED, IDC_EXIT, MR_HANDLED, APPREQ_QUIT},
            };
            // These run after a failed Create too, so the quit request must reach the root even
            // when m_pParent is null.
            for (const auto& m : messages)
            {
                m_Root.m_nAppRequest = APPREQ_DEFAULT;
                EXPECT_EQ(exit.OnMessage(m.msg, 0, m.extra), m.result) << m.msg;
                EXPECT_EQ(m_Root.m_nAppRequest, m.request) << m.msg;
            }
            EXPECT_EQ(exit.OnMessage(MSG_SET_VISIBLE, FALSE, 0), MR_HANDLED);
            EXPECT_FALSE(exit.m_bVisible);
            exit.OnSpare1();
            exit.OnSpare2();
        }
        EXPECT_EQ(m_Root.m_Children.GetSize(), 0);
        g_pResourceManager = pSaved;
    }
}

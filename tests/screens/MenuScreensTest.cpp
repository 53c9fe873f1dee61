// The menus on a small layout: the new-game menu's choices and their state file, the in-game menu's
// confirmation, and the close window.
#include "controls/CMessageBox.h"
#include "core/sound/CSoundManager.h"
#include "screens/CCloseWnd.h"
#include "screens/CMainMenu.h"
#include "screens/CNewGameMenu.h"
#include "screens/CTempMenu.h"
#include "screens/ScreenIds.h"
#include "tests/screens/ScreenUnit.h"

#include <memory>

namespace
{
// Opens each menu on one shared layout, taps its buttons and checks the commands sent, the sounds
// and the windows left behind. UntilOpen() has to come before a tap, because the buttons come in
// over several frames, and further frames after it let the press play out. The new-game tests also
// delete a menu and open another in the same directory, which is how its choices pass through the
// state file.
class MenuScreensTest : public ScreenUnitTest
{
protected:
    MenuScreensTest()
    {
        std::string layout = "[newgame_wnd]\nBetweenButtonsTicks=1\n[tempmenu_wnd]\n[close_wnd]\n"
                             "ButtonsShowDelayTicks=3\nbackground=110\nshowTimeInTicks=5\ncloseOnTap=1\n"
                             "[mainmenu_wnd]\n";
        const char* buttons[] = {"newgame_startgame_btn",
                                 "newgame_diff_easy_btn",
                                 "newgame_diff_medium_btn",
                                 "newgame_diff_hard_btn",
                                 "newgame_gamemode_classic_btn",
                                 "newgame_gamemode_puzzle_btn",
                                 "newgame_back_btn",
                                 "tempmenu_playagain_btn",
                                 "tempmenu_options_btn",
                                 "tempmenu_mainmenu_btn",
                                 "tempmenu_back_btn",
                                 "close_wnd_close_btn"};
        // Rows 12 pixels apart that start again after seven: the new-game buttons fill 20 to 92,
        // and the other five begin at 20 once more. They may share places because those menus are
        // not open together.
        int y = 0;
        for (const char* name : buttons)
            layout += ButtonSection(name, 10, 20 + 12 * (y++ % 7));
        // The box of the confirmation: two buttons from sections of their own.
        layout += "[message_box]\nimage=" + std::to_string(PIC_BACKGROUND) +
                  "\nok_bnt=box_ok\ncancel_bnt=box_cancel\n" + ButtonSection("box_ok", 10, 200, false) +
                  ButtonSection("box_cancel", 40, 200, false);
        Layout(layout);
    }

    // The wanted choice of each group of the new-game menu.
    static std::vector<int32_t> Choice(CNewGameMenu& menu)
    {
        // Looks at which buttons are wanted, not at which are visible, so the answer is right even
        // before the buttons have come in. The difficulties are asked first: with one choice
        // wanted in each group, [0] is the difficulty and [1] the mode.
        std::vector<int32_t> ids;
        for (int32_t id : {IDC_NEWGAME_EASY, IDC_NEWGAME_MEDIUM, IDC_NEWGAME_HARD, IDC_NEWGAME_CLASSIC,
                           IDC_NEWGAME_PUZZLE})
            if (menu.FindButton(id)->m_bWantVisible)
                ids.push_back(id);
        return ids;
    }

    // Taps a choice button and lets it act (the deferred click presses it twice).
    void TapChoice(CNewGameMenu* pMenu, int32_t id)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(UntilOpen(pMenu));
        TapButton(pMenu, id);
        m_Driver.Frames(8);
    }
};
} // namespace

TEST_F(MenuScreensTest, NewGameChoicesCycleAndComeBackFromTheStateFile)
{
    std::unique_ptr<CNewGameMenu> pMenu(Open<CNewGameMenu>(IDW_NEWGAME));
    EXPECT_EQ((std::vector<int32_t>{IDC_NEWGAME_EASY, IDC_NEWGAME_CLASSIC}), Choice(*pMenu));

    // Difficulty: easy, medium, hard, easy; mode: classic, puzzle, classic. No click sound.
    m_Sounds.Clear();
    const int32_t cycle[] = {IDC_NEWGAME_MEDIUM, IDC_NEWGAME_HARD, IDC_NEWGAME_EASY};
    int32_t shown = IDC_NEWGAME_EASY;
    for (int32_t next : cycle)
    {
        // The tap has to hit the choice now shown, and the next one takes its place: tapping easy
        // brings medium, tapping medium brings hard, and tapping hard brings easy back.
        TapChoice(pMenu.get(), shown);
        EXPECT_EQ(next, Choice(*pMenu)[0]);
        shown = next;
    }
    TapChoice(pMenu.get(), IDC_NEWGAME_CLASSIC);
    EXPECT_EQ(IDC_NEWGAME_PUZZLE, Choice(*pMenu)[1]);
    TapChoice(pMenu.get(), IDC_NEWGAME_PUZZLE);
    EXPECT_EQ(IDC_NEWGAME_CLASSIC, Choice(*pMenu)[1]);
    EXPECT_TRUE(m_Sounds.Ids().empty()) << "the new-game menu clicks silently";
    EXPECT_TRUE(Commands().empty()) << "choices send nothing";

    // Hard and puzzle, then the menu goes: the next one opens with them.
    TapChoice(pMenu.get(), IDC_NEWGAME_EASY);
    // Two taps from easy reach hard, and one from classic reaches puzzle.
    TapChoice(pMenu.get(), IDC_NEWGAME_MEDIUM);
    TapChoice(pMenu.get(), IDC_NEWGAME_CLASSIC);
    ASSERT_EQ((std::vector<int32_t>{IDC_NEWGAME_HARD, IDC_NEWGAME_PUZZLE}), Choice(*pMenu));
    // Needs its own step: in reset(Open(...)) the new menu opens before the old one is deleted,
    // too early to find the old one's choices.
    pMenu.reset();
    pMenu.reset(Open<CNewGameMenu>(IDW_NEWGAME));
    EXPECT_EQ((std::vector<int32_t>{IDC_NEWGAME_HARD, IDC_NEWGAME_PUZZLE}), Choice(*pMenu));
    // Gives the buttons time to come in, so that the visible ones can be compared with the wanted
    // ones.
    m_Driver.Frames(30);
    EXPECT_FALSE(pMenu->FindButton(IDC_NEWGAME_EASY)->m_bVisible);
    EXPECT_TRUE(pMenu->FindButton(IDC_NEWGAME_HARD)->m_bVisible);
}

TEST_F(MenuScreensTest, NewGameStateFileOfAnotherMenuIsIgnored)
{
    // A main menu's state file under the new-game menu's name.
    {
        std::unique_ptr<CMainMenu> pMain(Open<CMainMenu>(IDW_MAINMENU));
        // Makes the saved state differ from the new-game menu's defaults, so values taken over
        // from it would show in the choices.
        for (CPopupButton* pButton : pMain->m_Buttons)
            pButton->m_bWantVisible = FALSE;
    }
    // Only after the block has deleted the main menu; rename() throws if its file is not there.
    std::filesystem::rename(m_Dir.Path("main_menu.ino"), m_Dir.Path("newgame_menu.ino"));
    std::unique_ptr<CNewGameMenu> pMenu(Open<CNewGameMenu>(IDW_NEWGAME));
    EXPECT_EQ((std::vector<int32_t>{IDC_NEWGAME_EASY, IDC_NEWGAME_CLASSIC}), Choice(*pMenu));
}

TEST_F(MenuScreensTest, NewGameStartSendsItsCommandAfterThePress)
{
    std::unique_ptr<CNewGameMenu> pMenu(Open<CNewGameMenu>(IDW_NEWGAME));
    ASSERT_TRUE(UntilOpen(pMenu.get()));
    Commands();
    TapButton(pMenu.get(), IDC_NEWGAME_START);
    EXPECT_TRUE(Commands().empty()) << "not before the pressed picture has played";
    m_Driver.Frames(6);
    std::vector<DWORD> commands = Commands();
    ASSERT_FALSE(commands.empty());
    // More than one may have come in the six frames; what counts is that there is no other kind.
    for (DWORD command : commands)
        EXPECT_EQ(CMD_NEWGAME_START, command);
}

TEST_F(MenuScreensTest, LeavingButtonsOfTheInGameMenuAskFirst)
{
    struct SCase
    {
        int32_t button;
        MSGPARAM answer;
        // Everything sent once the box is answered; empty for Cancel.
        std::vector<DWORD> commands;
    };
    for (const SCase& c : {SCase{IDC_TEMPMENU_PLAYAGAIN, MB_RESULT_OK, {CMD_TEMPMENU_PLAYAGAIN}},
                           SCase{IDC_TEMPMENU_MAINMENU, MB_RESULT_OK, {CMD_TEMPMENU_MAINMENU}},
                           SCase{IDC_TEMPMENU_PLAYAGAIN, MB_RESULT_CANCEL, {}}})
    {
        SCOPED_TRACE(std::to_string(c.button) + (c.answer == MB_RESULT_OK ? " OK" : " Cancel"));
        std::unique_ptr<CTempMenu> pMenu(Open<CTempMenu>(IDW_TEMPMENU));
        ASSERT_TRUE(UntilOpen(pMenu.get()));
        Commands();
        TapButton(pMenu.get(), c.button);
        m_Driver.Frames(5);
        EXPECT_TRUE(Commands().empty()) << "nothing before the answer";
        CMessageBox* pBox = pMenu->m_pConfirmBox;
        ASSERT_NE(nullptr, pBox);
        EXPECT_EQ(IDW_CONFIRM_BOX, pBox->m_nID);
        // The text holds a backslash and an n as two characters, not a line break.
        EXPECT_EQ(u"This will end \\nyour current game!\\nAre you sure?",
                  std::u16string(pBox->m_Label.m_strText.GetString()));
        EXPECT_EQ(static_cast<CWindow*>(pBox), g_pModalWindow);
        // The box's own button answers (it deletes itself).
        CButton& answer = c.answer == MB_RESULT_OK ? pBox->m_OkButton : pBox->m_CancelButton;
        // The place is worked out before the tap, because the tap deletes the box. From then on
        // neither pBox nor answer may be used, and the checks go through the menu and the globals.
        RECT rc = answer.m_rcWindow;
        pBox->RectToScreen(&rc);
        m_Driver.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        // The menu must forget the box, since it deletes a box that is still open when it goes
        // itself.
        EXPECT_EQ(nullptr, pMenu->m_pConfirmBox);
        EXPECT_EQ(nullptr, g_pModalWindow);
        // No frame runs between the tap and this check, so the command has to be sent with the
        // answer.
        EXPECT_EQ(c.commands, Commands());
        if (c.answer == MB_RESULT_CANCEL)
        {
            // The button comes in again and can be pressed once more.
            CPopupButton* pButton = pMenu->FindButton(c.button);
            EXPECT_EQ(BST_DISABLED, pButton->GetState());
            m_Driver.Frames(4);
            EXPECT_EQ(BST_RELEASED, pButton->GetState());
        }
    }
}

TEST_F(MenuScreensTest, OptionsAndBackOfTheInGameMenuSendAtOnce)
{
    std::unique_ptr<CTempMenu> pMenu(Open<CTempMenu>(IDW_TEMPMENU));
    ASSERT_TRUE(UntilOpen(pMenu.get()));
    Commands();
    for (auto [button, command] : {std::pair{IDC_TEMPMENU_OPTIONS, CMD_TEMPMENU_OPTIONS},
                                   std::pair{IDC_TEMPMENU_BACK, CMD_TEMPMENU_BACK}})
    {
        // Both buttons are tapped on the same open menu, so the first must leave it working for
        // the second.
        TapButton(pMenu.get(), button);
        m_Driver.Frames(4);
        EXPECT_EQ(std::vector<DWORD>{command}, Commands());
        EXPECT_EQ(nullptr, pMenu->m_pConfirmBox);
    }
}

// A menu that goes while its question is open takes the box with it.
TEST_F(MenuScreensTest, InGameMenuDeletedWithItsBoxOpenDeletesTheBox)
{
    // A plain pointer, because the test deletes the menu itself.
    CTempMenu* pMenu = Open<CTempMenu>(IDW_TEMPMENU);
    ASSERT_TRUE(UntilOpen(pMenu));
    TapButton(pMenu, IDC_TEMPMENU_MAINMENU);
    m_Driver.Frames(5);
    ASSERT_NE(nullptr, pMenu->m_pConfirmBox);
    // Counted while the menu and its box are both children of the root, hence the difference of 2
    // below.
    int children = m_Root.m_Children.GetSize();
    delete pMenu;
    EXPECT_EQ(nullptr, g_pModalWindow);
    EXPECT_EQ(children - 2, m_Root.m_Children.GetSize()) << "the menu and its box left the root";
    // Frames after the deletion would run into a pointer to either window still kept in the tree.
    m_Driver.Frames(3);
}

TEST_F(MenuScreensTest, CloseWindowLoadsOnlyItsDelays)
{
    // Created by hand to give the window a rectangle of its own, 90 by 100 pixels, instead of the
    // whole screen.
    std::unique_ptr<CCloseWnd> pClose(new CCloseWnd());
    RECT rc = {150, 0, 240, 100};
    pClose->Create(IDW_CLOSE, &rc, &m_Root, WND_TOPMOST_FIRST);
    EXPECT_EQ(3, pClose->m_nButtonsShowDelay);
    // The layout sets showTimeInTicks=5, closeOnTap=1 and a background for this window, so the 0,
    // the false and the null pointer show that these keys are passed over, while the delay of 3 is
    // taken.
    EXPECT_EQ(0, pClose->m_nShowTime);
    EXPECT_FALSE(pClose->m_bCloseOnTap);
    EXPECT_EQ(nullptr, g_pPopupBackground);
    ASSERT_TRUE(UntilOpen(pClose.get()));
    Commands();
    TapButton(pClose.get(), IDC_CLOSE);
    m_Driver.Frames(3);
    // Exactly one command in the three frames after the tap.
    EXPECT_EQ(std::vector<DWORD>{CMD_CLOSE}, Commands());
}

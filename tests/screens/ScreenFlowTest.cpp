// The flow of the screens on each build's default content: commands as the screens send them and taps
// on the real buttons, with the state and the screens shown after each step.
#include "tests/screens/ScreenFlow.h"
#include "core/settings/SettingsStores.h"
#include "screens/CCloseWnd.h"
#include "screens/CContinueMenu.h"
#include "screens/CHighScoreTable.h"
#include "screens/CHighScoreWnd.h"
#include "screens/CInstructionsWnd.h"
#include "screens/CMainMenu.h"
#include "screens/CNewGameMenu.h"
#include "screens/COptionsMenu.h"
#include "screens/CPuzzleHighScoreWnd.h"

#include <gtest/gtest.h>

namespace
{
// One command, with the state and the visible screens expected one frame later.
struct SStep
{
    DWORD command;
    int32_t state;
    std::vector<DWORD> shown; // the close window is always the last
};

// The steps share one flow and each starts where the one before ended, so their order matters. A
// failed check does not stop the run, and the trace names the step it came from.
void RunSteps(CScreenFlow& flow, const std::vector<SStep>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const SStep& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ", command " + std::to_string(step.command));
        // The answer is the same whether or not the command changes the state: the second
        // CMD_OPTIONS_BACK in a row is handled too, though the main menu stays.
        EXPECT_EQ(MR_HANDLED, flow.Send(step.command));
        flow.Frame();
        EXPECT_EQ(step.state, flow.State());
        // The step is const, so the close window is added to a copy. The comparison includes the
        // order, which also proves that the close window is drawn last.
        std::vector<DWORD> shown = step.shown;
        shown.push_back(IDW_CLOSE);
        EXPECT_EQ(shown, flow.Shown());
    }
}
} // namespace

TEST(ScreenFlow, MenusOpenAndReturnByCommands)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        // The flow is destroyed at the end of each pass, so the globals are restored before the
        // next build sets its own.
        CScreenFlow flow(build);
        // The intro is already open after the manager's creation, before the first frame.
        EXPECT_EQ(ST_INTRO, flow.State());
        EXPECT_EQ((std::vector<DWORD>{IDW_INTRO, IDW_CLOSE}), flow.Shown());
        RunSteps(flow, {
                           {CMD_INTRO_DONE, ST_MAIN_MENU, {IDW_MAINMENU}},
                           {CMD_MAINMENU_NEWGAME, ST_NEW_GAME_MENU, {IDW_NEWGAME}},
                           {CMD_NEWGAME_BACK, ST_MAIN_MENU, {IDW_MAINMENU}},
                           {CMD_MAINMENU_OPTIONS, ST_OPTIONS_FROM_MENU, {IDW_OPTIONS}},
                           {CMD_OPTIONS_BACK, ST_MAIN_MENU, {IDW_MAINMENU}},
                           // Back from options only counts on the options screen.
                           {CMD_OPTIONS_BACK, ST_MAIN_MENU, {IDW_MAINMENU}},
                           {CMD_MAINMENU_INSTRUCTIONS, ST_INSTRUCTIONS, {IDW_INSTRUCTIONS}},
                           {CMD_INSTRUCTIONS_BACK, ST_MAIN_MENU, {IDW_MAINMENU}},
                           {CMD_MAINMENU_HIGHSCORES, ST_HS_CLASSIC, {IDW_HS_CLASSIC}},
                           {CMD_HS_CLASSIC_BACK, ST_MAIN_MENU, {IDW_MAINMENU}},
                       });
        // A screen that was left is gone and its pointer cleared, not merely hidden.
        EXPECT_EQ(nullptr, flow.Manager().m_pOptionsMenu);
        EXPECT_EQ(nullptr, flow.Manager().m_pIntroWnd);
    }
}

TEST(ScreenFlow, QuitCommandsRaiseTheQuitRequest)
{
    CScreenFlow flow(kVgaBuild);
    flow.Send(CMD_INTRO_DONE);
    flow.Frame();
    // Back in the main menu and in the continue menu: the request at once, the screens untouched.
    for (DWORD command : {CMD_MAINMENU_BACK, CMD_CONTINUE_BACK})
    {
        // Reset before each command, so the request found below was raised by this one and not by
        // the one before.
        flow.Manager().m_nAppRequest = APPREQ_DEFAULT;
        EXPECT_EQ(MR_HANDLED, flow.Send(command));
        EXPECT_EQ(APPREQ_QUIT, flow.Manager().m_nAppRequest);
        // CMD_CONTINUE_BACK is sent from the main menu here: the request does not depend on the
        // continue menu being open.
        EXPECT_EQ(ST_MAIN_MENU, flow.State());
        flow.Frame();
        EXPECT_EQ((std::vector<DWORD>{IDW_MAINMENU, IDW_CLOSE}), flow.Shown());
    }
    // The close window's command quits from any state, on every tick.
    EXPECT_EQ(MR_HANDLED, flow.Send(CMD_CLOSE));
    // The request is cleared before each frame and must be back after it, so ST_QUIT raises it
    // again on each tick rather than once on entry.
    for (int tick = 0; tick < 3; ++tick)
    {
        flow.Manager().m_nAppRequest = 0; // as the application resets a served request
        flow.Frame();
        EXPECT_EQ(ST_QUIT, flow.State());
        EXPECT_EQ(APPREQ_QUIT, flow.Manager().m_nAppRequest);
    }
}

TEST(ScreenFlow, UnhandledCodesChangeNothing)
{
    CScreenFlow flow(kQvgaBuild);
    for (DWORD code :
         {CMD_POPUP_OPENED, CMD_NEWGAME_EASY, CMD_NEWGAME_PUZZLE, CMD_OPTIONS_VOLUME, CMD_HS_CLASSIC_ROW,
          CMD_HS_PUZZLE_ROW, CMD_ADDHS_UNDER, CMD_PUZZLE_INFO, CMD_INSTRUCTIONS_PAGE, CMD_INSTRUCTIONS_UP,
          CMD_INSTRUCTIONS_DOWN, MSG_CLICKED, (DWORD)12345})
    {
        // Notifications that the manager has no use for must be answered as unhandled and leave
        // the intro running.
        EXPECT_EQ(MR_UNHANDLED, flow.Send(code)) << code;
        EXPECT_EQ(ST_INTRO, flow.State()) << code;
    }
}

TEST(ScreenFlow, IntroLeadsToContinueOnlyForAFinishedSave)
{
    struct SCase
    {
        const char* name;
        int save; // 0 none, 1 cut short, 2 finished
        int32_t state;
        DWORD screen;
    };
    for (const SCase& c : {SCase{"no saved game", 0, ST_MAIN_MENU, IDW_MAINMENU},
                           SCase{"a save cut short", 1, ST_MAIN_MENU, IDW_MAINMENU},
                           SCase{"a finished save", 2, ST_CONTINUE_MENU, IDW_CONTINUE}})
    {
        SCOPED_TRACE(c.name);
        // The save has to exist before the manager is created, so it is written in the setup
        // callback. That runs inside the constructor, while the captured case is still alive.
        CScreenFlow flow(kVgaBuild, [&](CScreenFlow& f) {
            if (c.save != 0)
                WriteSavedGame(f, c.save == 2);
        });
        // A file alone is not enough: with case 1 the save exists but lacks its last section.
        EXPECT_EQ(c.save == 2, flow.Manager().HasFinishedSave());
        // Several notifications before one tick lead on once.
        flow.Send(CMD_INTRO_DONE);
        flow.Send(CMD_INTRO_DONE);
        flow.Frame();
        EXPECT_EQ(c.state, flow.State());
        EXPECT_EQ((std::vector<DWORD>{c.screen, IDW_CLOSE}), flow.Shown());
    }
}

TEST(ScreenFlow, ContinueMenuLeadsToTheMainMenuOrTheGame)
{
    CScreenFlow flow(kQvgaBuild, [](CScreenFlow& f) { WriteSavedGame(f, true); });
    flow.Send(CMD_INTRO_DONE);
    flow.Frame();
    ASSERT_EQ(ST_CONTINUE_MENU, flow.State());
    // A real tap, so this also covers the wait for the button to come in and for its pressed
    // picture to play.
    EXPECT_TRUE(flow.Choose(flow.Manager().m_pContinueMenu, IDC_CONTINUE_MENU));
    EXPECT_EQ(ST_MAIN_MENU, flow.State());
    // The menu is destroyed on leaving, and that is when its state file is written.
    EXPECT_EQ(nullptr, flow.Manager().m_pContinueMenu);
    EXPECT_TRUE(flow.FileExists("continue_menu.ino")) << "the menu writes its state file as it goes";
}

// The whole menu tree walked with taps on the real buttons, in both builds.
TEST(ScreenFlow, EveryMenuIsReachedByTaps)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        CScreenFlow flow(build);
        // The reference stays valid as long as the flow, but the screen pointers inside change
        // with the state and are read again before each use.
        CScreenManager& m = flow.Manager();
        // A tap anywhere on the intro ends it.
        flow.Frame();
        flow.Driver().Tap(build.width / 2, build.height / 2);
        // ST_INTRO is a resting state too, so a tap without effect does not fail here but in the
        // check of the state that follows.
        ASSERT_TRUE(flow.Settle());
        ASSERT_EQ(ST_MAIN_MENU, flow.State());

        struct SVisit
        {
            int32_t open;     // main-menu button
            int32_t state;    // reached
            int32_t backFrom; // its back button
        };
        for (const SVisit& visit : {SVisit{IDC_MAINMENU_NEWGAME, ST_NEW_GAME_MENU, IDC_NEWGAME_BACK},
                                    SVisit{IDC_MAINMENU_OPTIONS, ST_OPTIONS_FROM_MENU, IDC_OPTIONS_BACK},
                                    SVisit{IDC_MAINMENU_INSTRUCTIONS, ST_INSTRUCTIONS, IDC_INSTRUCTIONS_BACK},
                                    SVisit{IDC_MAINMENU_HIGHSCORES, ST_HS_CLASSIC, IDC_HS_CLASSIC_BACK}})
        {
            SCOPED_TRACE(visit.open);
            ASSERT_TRUE(flow.Choose(m.m_pMainMenu, visit.open));
            EXPECT_EQ(visit.state, flow.State());
            // Filled again on each visit, as the screens are created on opening and their pointers
            // cleared on leaving.
            CPopupWnd* screens[] = {m.m_pNewGameMenu, m.m_pOptionsMenu, m.m_pInstructionsWnd,
                                    m.m_pClassicScoresWnd};
            CPopupWnd* pOpen = nullptr;
            // Picks the last pointer that is not null. This finds the right screen because those
            // visited earlier are null again; one left over further back in the array would be
            // taken instead.
            for (CPopupWnd* p : screens)
                pOpen = p != nullptr ? p : pOpen;
            ASSERT_NE(nullptr, pOpen);
            // The screen is destroyed during this call, so pOpen must not be used after it.
            ASSERT_TRUE(flow.Choose(pOpen, visit.backFrom));
            EXPECT_EQ(ST_MAIN_MENU, flow.State());
            EXPECT_EQ((std::vector<DWORD>{IDW_MAINMENU, IDW_CLOSE}), flow.Shown());
        }
        // Exit raises the quit request; the close button quits as well.
        m.m_nAppRequest = APPREQ_DEFAULT;
        // TapButton and not Choose: Exit raises a request but keeps ST_MAIN_MENU, so Choose would
        // wait for a new state in vain and return false.
        ASSERT_TRUE(flow.TapButton(m.m_pMainMenu, IDC_MAINMENU_BACK));
        // The command comes only after the pressed picture has played, so the request takes some
        // frames to appear.
        for (int i = 0; i < 60 && m.m_nAppRequest != APPREQ_QUIT; ++i)
            flow.Frame();
        EXPECT_EQ(APPREQ_QUIT, m.m_nAppRequest);
        m.m_nAppRequest = APPREQ_DEFAULT;
        // The close button does change the state, so Choose fits here. The request was reset just
        // before, so the exit button's cannot be mistaken for this one.
        ASSERT_TRUE(flow.Choose(m.m_pCloseWnd, IDC_CLOSE));
        EXPECT_EQ(ST_QUIT, flow.State());
        flow.Frame();
        EXPECT_EQ(APPREQ_QUIT, m.m_nAppRequest);
    }
}

TEST(ScreenFlow, HighScoreTablesTakeTurnsForTheirDelays)
{
    CScreenFlow flow(kVgaBuild);
    CScreenManager& m = flow.Manager();
    // The delays are taken from the build's content, so the test follows a change there. A missing
    // key gives -1 and fails the checks below.
    const int32_t classic = g_GuiSettings.FindSection("hs_classic_wnd")->GetInt("showDelay", -1);
    const int32_t puzzle = g_GuiSettings.FindSection("hs_puzzle_wnd")->GetInt("showDelay", -1);
    ASSERT_EQ(classic, m.m_nClassicShowDelay);
    ASSERT_EQ(puzzle, m.m_nPuzzleShowDelay);
    // With a delay of 1, classic - 1 would be no frames at all, and the check that the screen
    // stays would prove nothing.
    ASSERT_GT(classic, 1);
    ASSERT_GT(puzzle, 1);
    m.m_pClassicTable->AddScore(u"Ann", 300);
    m.m_pPuzzleTable->AddScore(u"Bob", 200);
    flow.Send(CMD_INTRO_DONE);
    flow.Frame();
    flow.Send(CMD_MAINMENU_HIGHSCORES);
    flow.Frame();
    // Two full turns, each screen with its own table every time it shows; the opening tick counted
    // none, and each table stays for its delay.
    for (int turn = 1; turn <= 2; ++turn)
    {
        SCOPED_TRACE(turn);
        ASSERT_EQ(ST_HS_CLASSIC, flow.State());
        EXPECT_EQ((std::vector<DWORD>{IDW_HS_CLASSIC, IDW_CLOSE}), flow.Shown());
        EXPECT_EQ(nullptr, m.m_pPuzzleScoresWnd);
        ASSERT_NE(nullptr, m.m_pClassicScoresWnd);
        // The pointers are compared: the window shows the entries of the manager's own table.
        EXPECT_EQ(m.m_pClassicTable->GetEntries(), m.m_pClassicScoresWnd->m_pEntries);
        // A delay of 30 would mean 29 frames with the table still there and the switch on the
        // 30th. One frame too many or too few fails one of the two checks around the single frame.
        flow.Frames(classic - 1);
        EXPECT_EQ(ST_HS_CLASSIC, flow.State());
        flow.Frame();
        ASSERT_EQ(ST_HS_PUZZLE, flow.State());
        EXPECT_EQ((std::vector<DWORD>{IDW_HS_PUZZLE, IDW_CLOSE}), flow.Shown());
        EXPECT_EQ(nullptr, m.m_pClassicScoresWnd);
        ASSERT_NE(nullptr, m.m_pPuzzleScoresWnd);
        EXPECT_EQ(m.m_pPuzzleTable->GetEntries(), m.m_pPuzzleScoresWnd->m_pEntries);
        flow.Frames(puzzle - 1);
        EXPECT_EQ(ST_HS_PUZZLE, flow.State());
        flow.Frame();
    }
    // Back from the puzzle table.
    flow.Frames(classic);
    ASSERT_EQ(ST_HS_PUZZLE, flow.State());
    flow.Send(CMD_HS_PUZZLE_BACK);
    flow.Frame();
    EXPECT_EQ(ST_MAIN_MENU, flow.State());
    EXPECT_EQ(nullptr, m.m_pPuzzleScoresWnd);
}

TEST(ScreenFlow, CloseWindowStaysAboveEveryScreen)
{
    CScreenFlow flow(kQvgaBuild);
    CScreenManager& m = flow.Manager();
    EXPECT_EQ(1000, m.m_pCloseWnd->m_nZOrder);
    // The commands form a walk: each screen opened from the main menu is left by its own back
    // command before the next one opens.
    for (DWORD command :
         {CMD_INTRO_DONE, CMD_MAINMENU_NEWGAME, CMD_NEWGAME_BACK, CMD_MAINMENU_OPTIONS, CMD_OPTIONS_BACK,
          CMD_MAINMENU_HIGHSCORES, CMD_HS_CLASSIC_BACK, CMD_MAINMENU_INSTRUCTIONS})
    {
        flow.Send(command);
        // The first frame carries out the command. The others draw and tick the new screen, which
        // must not move it above the close window.
        flow.Frames(3);
        // With no children, the index GetSize() - 1 below would lie outside the array.
        ASSERT_FALSE(m.m_Children.GetSize() == 0);
        // Children are drawn in list order, so the last one is on top. The cast gives both sides
        // of the comparison the same pointer type.
        EXPECT_EQ(static_cast<CWindow*>(m.m_pCloseWnd), m.m_Children[m.m_Children.GetSize() - 1]) << command;
    }
}

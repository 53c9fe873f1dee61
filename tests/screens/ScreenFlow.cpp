/*
 * Sets up a screen manager over one build's content and drives it frame by frame for the tests.
 * The constructor prepares the program folder and the global build settings before it creates the
 * manager, and the destructor removes the manager before it puts those globals back. Waiting is
 * done in loops with a frame limit, so a state or button that never comes ends the wait instead of
 * hanging the test. The free functions at the end use the same frames and commands to bring a flow
 * into a started or finished game.
 */
#include "tests/screens/ScreenFlow.h"

#include "controls/CPopupWnd.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "game/CGameWnd.h"
#include "screens/CNewGameMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

const SBuild kVgaBuild = {"fizzlo", 480, 640, 5, 3};
const SBuild kQvgaBuild = {"fizzlo_qvga", 240, 320, 4, 2};
const SBuild kBuilds[2] = {kVgaBuild, kQvgaBuild};

bool IsRestingState(int32_t state)
{
    // A state that is not listed here makes Settle run on past it, up to its limit if nothing
    // changes.
    static const int32_t kResting[] = {ST_INTRO,         ST_PLAYING,           ST_MAIN_MENU,
                                       ST_NEW_GAME_MENU, ST_OPTIONS_FROM_MENU, ST_OPTIONS_FROM_GAME,
                                       ST_HS_CLASSIC,    ST_HS_PUZZLE,         ST_CONTINUE_MENU,
                                       ST_ENTER_NAME,    ST_YOU_LOSE,          ST_YOU_WIN,
                                       ST_PUZZLE_INFO,   ST_INSTRUCTIONS,      ST_GAME_MENU,
                                       ST_QUIT};
    return std::find(std::begin(kResting), std::end(kResting), state) != std::end(kResting);
}

// Members are built in the order of their declaration, not of this list: the content comes before
// the speaker that takes g_pResourceManager, and the old g_pBuild is kept before the body replaces
// it.
CScreenFlow::CScreenFlow(const SBuild& build, const std::function<void(CScreenFlow&)>& setup)
    : m_Build(build), m_Content(build.program), m_Speaker(g_pResourceManager), m_pOldBuild(g_pBuild),
      m_BackBuffer(build.width, build.height), m_Driver(&m_BackBuffer)
{
    EXPECT_EQ(S_OK, m_Content.Status()) << build.program << ": the default content loads";
    // The content's start-up pointed the program folder elsewhere.
    g_strProgramDir = m_Dir.WidePath("").c_str();
    // The table's length and its rows get the same number, so each entry has a row.
    m_Config.nHighScoreEntries = build.entries;
    m_Config.nHighScoreRows = build.entries;
    m_Config.nInstructionPages = build.pages;
    // The global now points into this object, so the destructor has to put the old pointer back.
    g_pBuild = &m_Config;
    // m_pManager is still null here: setup may write files, but must not call Manager, State or
    // Send.
    if (setup)
        setup(*this);
    m_pManager = std::make_unique<CScreenManager>();
    RECT rc = m_BackBuffer.Rect();
    EXPECT_EQ(S_OK, m_pManager->Create(IDW_ROOT, &rc, nullptr, WND_TOPMOST_FIRST));
}

CScreenFlow::~CScreenFlow()
{
    // The manager saves its tables and open screens as it goes, so the program folder and the
    // build settings must still be in place.
    m_pManager.reset();
    g_pBuild = m_pOldBuild;
    g_strProgramDir.Empty();
}

DWORD CScreenFlow::Send(DWORD command, MSGPARAM value)
{
    return m_pManager->OnMessage(command, value, 0);
}

bool CScreenFlow::Settle(int limit)
{
    // The frame comes before the check. A command just sent is waiting for its tick, and the state
    // before it may be a resting one that would end the wait too early.
    for (int i = 0; i < limit; ++i)
    {
        Frame();
        if (IsRestingState(State()))
            return true;
    }
    return false;
}

bool CScreenFlow::RunUntil(int32_t state, int limit)
{
    // Unlike Settle, this runs no frame when the state is already there.
    for (int i = 0; i < limit && State() != state; ++i)
        Frame();
    return State() == state;
}

bool CScreenFlow::TapButton(CPopupWnd* pPopup, int32_t buttonId, int limit)
{
    if (pPopup == nullptr)
        return false;
    CPopupButton* pButton = pPopup->FindButton(buttonId);
    if (pButton == nullptr)
        return false;
    for (int i = 0; i < limit; ++i)
    {
        // The popup must have been drawn more often than its longest show delay: with a delay of
        // 10, the tap can come after 11 drawn frames.
        if (pButton->m_bVisible && pButton->GetState() == BST_RELEASED &&
            pPopup->m_nDrawnFrames > pPopup->m_nMaxShowDelay)
        {
            RECT rc = pButton->m_rcWindow;
            // The button's rect is relative to its parent, so a copy is moved to the screen and
            // the button keeps its own.
            pButton->m_pParent->RectToScreen(&rc);
            int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
            m_Driver.PenDown(x, y);
            m_Driver.PenUp(x, y);
            return true;
        }
        Frame();
    }
    return false;
}

bool CScreenFlow::Choose(CPopupWnd* pPopup, int32_t buttonId)
{
    // The popup's own state is usually a resting one, so the wait is for a different one. A button
    // that leaves the state as it is gives false after 200 frames. The popup may be gone by then
    // and is not used after the tap.
    int32_t before = State();
    if (!TapButton(pPopup, buttonId))
        return false;
    // The command comes once the pressed picture has played; the next tick carries it out.
    for (int i = 0; i < 200; ++i)
    {
        Frame();
        if (State() != before && IsRestingState(State()))
            return true;
    }
    return false;
}

std::vector<DWORD> CScreenFlow::Shown() const
{
    std::vector<DWORD> ids;
    for (const CWindow* pChild : m_pManager->m_Children)
    {
        if (pChild->m_bVisible)
            ids.push_back(pChild->m_nID);
    }
    return ids;
}

bool CScreenFlow::FileExists(const std::string& name) const
{
    return std::filesystem::exists(m_Dir.Path(name));
}

std::vector<std::string> CScreenFlow::Sections(const std::string& name, bool scrambled) const
{
    std::vector<std::string> names;
    CIniStore store;
    store.SetScramble(scrambled ? TRUE : FALSE);
    // A file that fails to load gives an empty list, just like one without sections.
    if (store.Load(m_Dir.WidePath(name).c_str()) < 0)
        return names;
    for (const CIniSection* pSection : store.m_Sections)
        names.push_back(pSection->m_pName);
    return names;
}

void WriteSavedGame(CScreenFlow& flow, bool finished)
{
    CIniStore store;
    store.SetScramble(TRUE);
    int32_t file = store.NewFile(TRUE);
    ASSERT_GE(file, 0);
    ASSERT_GE(store.AddSection(file, "main", 64), 0);
    // Without this last section the manager takes the save as cut short.
    if (finished)
    {
        ASSERT_GE(store.AddSection(file, "finalize", 64), 0);
    }
    ASSERT_EQ(1, store.Save(file, flow.FilePath("gamestate.ino").u16string().c_str()));
}

void StartGame(CScreenFlow& flow, bool classic)
{
    flow.Send(CMD_INTRO_DONE);
    flow.Frame();
    flow.Send(CMD_MAINMENU_NEWGAME);
    flow.Frame();
    CNewGameMenu* pMenu = flow.Manager().m_pNewGameMenu;
    ASSERT_NE(nullptr, pMenu);
    // The mode is passed on by which of the two buttons wants to be visible, so exactly one of
    // them may.
    pMenu->FindButton(IDC_NEWGAME_CLASSIC)->m_bWantVisible = classic;
    pMenu->FindButton(IDC_NEWGAME_PUZZLE)->m_bWantVisible = !classic;
    flow.Send(CMD_NEWGAME_START);
    flow.Frame();
    ASSERT_EQ(ST_PLAYING, flow.State());
    ASSERT_NE(nullptr, flow.Manager().m_pGameWnd);
    EXPECT_EQ((std::vector<DWORD>{IDW_GAME, IDW_CLOSE}), flow.Shown());
}

void EndGame(CScreenFlow& flow, int32_t gameState, int32_t score)
{
    CGameWnd* pGame = flow.Manager().m_pGameWnd;
    pGame->SetScore(score);
    pGame->m_nGameState = gameState;
    // ST_PLAYING is itself a resting state and Settle could stop in it, so the game has to be left
    // first.
    for (int i = 0; i < 100 && flow.State() == ST_PLAYING; ++i)
        flow.Frame();
    ASSERT_TRUE(flow.Settle());
}

bool IsOpen(const CPopupWnd* pPopup)
{
    // The size is checked before the last button is taken. A popup without buttons never counts as
    // open, and UntilOpen then runs its full 200 frames.
    return pPopup->m_nDrawnFrames > pPopup->m_nMaxShowDelay && pPopup->m_Buttons.GetSize() > 0 &&
           pPopup->m_Buttons[pPopup->m_Buttons.GetSize() - 1]->GetState() == BST_RELEASED;
}

void UntilOpen(CScreenFlow& flow, CPopupWnd* pPopup)
{
    for (int i = 0; i < 200 && !IsOpen(pPopup); ++i)
        flow.Frame();
}

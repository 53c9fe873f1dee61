/*
 * Runs the program's screens as a state machine. Commands from the child windows arrive in
 * OnMessage, which mostly just records a new m_nScreenState; Tick then calls Perform, which
 * builds, hides or deletes screens and moves on to a state that waits for the next command. Each
 * screen is owned through one pointer, null while the screen does not exist, and is visible only
 * while it is a child of this window. Score, game type and puzzle set travel from the screen that
 * ends to the one that follows, so they have to be read before the old one is deleted.
 */
#include "screens/CScreenManager.h"

#include "core/app/CBacklightKeeper.h"
#include "core/graphics/CFrameSetCache.h"
#include "core/graphics/TextDrawing.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "core/sound/CSoundManager.h"
#include "game/CGameWnd.h"
#include "screens/CAddHighScoreWnd.h"
#include "screens/CCloseWnd.h"
#include "screens/CContinueMenu.h"
#include "screens/CHighScoreTable.h"
#include "screens/CHighScoreWnd.h"
#include "screens/CInstructionsWnd.h"
#include "screens/CIntroWnd.h"
#include "screens/CMainMenu.h"
#include "screens/CNewGameMenu.h"
#include "screens/COptionsMenu.h"
#include "screens/CPuzzleDisplayWnd.h"
#include "screens/CPuzzleHighScoreWnd.h"
#include "screens/CTempMenu.h"
#include "screens/CYouLoseWnd.h"
#include "screens/CYouWinWnd.h"
#include "screens/Volumes.h"

#include <new>
#include <string>
#include <type_traits>

namespace
{
constexpr int32_t BACKLIGHT_PERIOD = 300;
constexpr int32_t SHOW_DELAY_WITHOUT_KEY = 30;
constexpr int32_t SHOW_DELAY_WITHOUT_SECTION = 90;
constexpr LONG CLOSE_WINDOW_Z_ORDER = 1000;

// "showDelay" of a high-score screen's section.
int32_t ShowDelay(const char* section)
{
    // The result is a number of ticks, counted by TakeTurn.
    const CIniSection* pSection = g_GuiSettings.FindSection(section);
    return pSection != nullptr ? pSection->GetInt("showDelay", SHOW_DELAY_WITHOUT_KEY)
                               : SHOW_DELAY_WITHOUT_SECTION;
}

// A new table of that name loaded from its file; null when it cannot be made.
CHighScoreTable* LoadTable(const char* name)
{
    // Null means only that the allocation failed; how the loading went is not reported.
    CHighScoreTable* pTable = new (std::nothrow) CHighScoreTable();
    if (pTable != nullptr)
    {
        pTable->Init(name);
        pTable->Load();
    }
    return pTable;
}

// Fills a callback place of Show when there is nothing to set before or after Create. It takes
// void* because a pointer to any screen type converts to that.
void Nothing(void*) {}
} // namespace

// Tick reaches the power functions through these two pointers and skips the backlight step when
// either is null.
CScreenManager::CScreenManager() : m_pfnIsOnAcPower(::IsOnAcPower), m_pfnSetBacklight(::SetBacklight)
{
    // Pictures shared by id stay decoded across screen changes while the manager runs the screens.
    g_FrameSetCache.SetKeeping(true);
    EnsureDefaultFont();
    GetSoundManager()->LoadAll();
}

CScreenManager::~CScreenManager()
{
    g_FrameSetCache.SetKeeping(false);
    delete m_pGameWnd;
    delete m_pIntroWnd;
    delete m_pMainMenu;
    delete m_pNewGameMenu;
    delete m_pOptionsMenu;
    delete m_pClassicScoresWnd;
    delete m_pPuzzleScoresWnd;
    delete m_pContinueMenu;
    delete m_pAddScoreWnd;
    delete m_pYouLoseWnd;
    delete m_pYouWinWnd;
    delete m_pPuzzleDisplayWnd;
    delete m_pInstructionsWnd;
    delete m_pCloseWnd;
    delete m_pGameMenu;
    m_pGameWnd = nullptr;
    m_pIntroWnd = nullptr;
    m_pMainMenu = nullptr;
    m_pNewGameMenu = nullptr;
    m_pOptionsMenu = nullptr;
    m_pClassicScoresWnd = nullptr;
    m_pPuzzleScoresWnd = nullptr;
    m_pContinueMenu = nullptr;
    m_pAddScoreWnd = nullptr;
    m_pYouLoseWnd = nullptr;
    m_pYouWinWnd = nullptr;
    m_pPuzzleDisplayWnd = nullptr;
    m_pInstructionsWnd = nullptr;
    m_pCloseWnd = nullptr;
    m_pGameMenu = nullptr;
    // The tables go after the screens, because SetEntries handed those screens the tables'
    // entries.
    delete m_pClassicTable;
    delete m_pPuzzleTable;
    m_pClassicTable = m_pPuzzleTable = nullptr;
    if (g_pFocusWindow != nullptr)
        g_pFocusWindow->OnKillFocus(nullptr);
    g_pFocusWindow = nullptr;
}

CWindow* CScreenManager::NewRoot()
{
    return new (std::nothrow) CScreenManager();
}

// ---- Creation and commands

HRESULT CScreenManager::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    CWindow::Create(id, prc, pParent, style);
    ApplyVolumes();
    // Both tables are required. When the second cannot be made, the first stays in its member and
    // the destructor deletes it.
    m_pClassicTable = LoadTable(HS_TABLE_CLASSIC);
    if (m_pClassicTable == nullptr)
        return E_OUTOFMEMORY;
    m_pPuzzleTable = LoadTable(HS_TABLE_PUZZLE);
    if (m_pPuzzleTable == nullptr)
        return E_OUTOFMEMORY;
    m_nClassicShowDelay = ShowDelay("hs_classic_wnd");
    m_nPuzzleShowDelay = ShowDelay("hs_puzzle_wnd");

    // Without the "close_wnd" section the close window is created with an all-zero rectangle.
    RECT rcClose = {};
    if (const CIniSection* pSection = g_GuiSettings.FindSection("close_wnd"))
        pSection->GetRect("close_wnd_rect", &rcClose);
    m_pCloseWnd = new (std::nothrow) CCloseWnd();
    if (m_pCloseWnd != nullptr)
    {
        m_pCloseWnd->Create(IDW_CLOSE, &rcClose, this, style);
        // Inserted with the others' z-order 0, it stays the last child: above every later screen.
        m_pCloseWnd->m_nZOrder = CLOSE_WINDOW_Z_ORDER;
    }
    m_pIntroWnd = new (std::nothrow) CIntroWnd();
    if (m_pIntroWnd != nullptr)
        m_pIntroWnd->Create(IDW_INTRO, prc, this, style);
    // Perform has no case for this state, so nothing happens until CMD_INTRO_DONE arrives.
    m_nScreenState = ST_INTRO;
    return S_OK;
}

CHighScoreTable* CScreenManager::TableOf(int32_t gameType) const
{
    // Any other type gives null. The callers test for it and then neither ask for a name nor add a
    // score.
    return gameType == GAME_CLASSIC ? m_pClassicTable : gameType == GAME_PUZZLE ? m_pPuzzleTable : nullptr;
}

bool CScreenManager::HasFinishedSave()
{
    // The folder is looked up on the first call and kept in the member for later ones.
    if (m_strSaveDir.IsEmpty())
        m_strSaveDir = GetSaveFolder();
    // One that cannot be read is told and put aside now, before a new game's save could replace it.
    CIniStore store;
    // The store is dropped on return; only the result code counts here, and it decides between the
    // continue menu and the main menu.
    return LoadSavedGame((m_strSaveDir + SAVED_GAME_NAME).GetString(), &store) == SAVED_GAME_FINISHED;
}

// Records what is wanted and leaves the work to Perform at the next Tick. The sender is usually a
// screen still inside one of its own methods, so deleting it here would free an object that is
// still running. Only one state is kept: a second command before the tick replaces the first.
DWORD CScreenManager::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    switch (msg)
    {
    case CMD_GAME_LOST: {
        // Only a game window sends it; without one there is nothing to judge.
        if (m_pGameWnd == nullptr)
            return MR_HANDLED;
        // The value carries the score of the lost game. A score that makes the table leads to the
        // name entry, any other score, or a game type without a table, to the lose screen.
        CHighScoreTable* pTable = TableOf(m_pGameWnd->GetGameType());
        m_nScreenState = pTable != nullptr && pTable->IsHighScore((int32_t)(intptr_t)value)
                             ? ST_LOST_ENTER_NAME
                             : ST_GAME_LOST;
        return MR_HANDLED;
    }
    case CMD_GAME_WON:
        m_nScreenState = ST_GAME_WON;
        return MR_HANDLED;
    case CMD_LEVEL_DONE:
        m_nScreenState = ST_LEVEL_DONE;
        return MR_HANDLED;
    case CMD_GAME_MENU:
        m_nScreenState = ST_OPEN_GAME_MENU;
        return MR_HANDLED;
    case CMD_INTRO_DONE:
        m_nScreenState = ST_INTRO_DONE;
        return MR_HANDLED;
    case CMD_MAINMENU_NEWGAME:
        m_nScreenState = ST_OPEN_NEW_GAME;
        return MR_HANDLED;
    case CMD_MAINMENU_BACK:
    case CMD_CONTINUE_BACK:
        // These two ask to quit at once and leave the screen state alone, while CMD_CLOSE goes
        // through ST_QUIT and makes the same request in Perform.
        m_nAppRequest = APPREQ_QUIT;
        return MR_HANDLED;
    case CMD_MAINMENU_OPTIONS:
        m_nScreenState = ST_OPEN_OPTIONS;
        return MR_HANDLED;
    case CMD_MAINMENU_HIGHSCORES:
        m_nScreenState = ST_OPEN_HIGH_SCORES;
        return MR_HANDLED;
    case CMD_MAINMENU_INSTRUCTIONS:
        m_nScreenState = ST_OPEN_INSTRUCTIONS;
        return MR_HANDLED;
    case CMD_NEWGAME_START:
        m_nScreenState = ST_START_GAME;
        return MR_HANDLED;
    case CMD_NEWGAME_BACK:
        m_nScreenState = ST_NEW_GAME_BACK;
        return MR_HANDLED;
    case CMD_OPTIONS_BACK:
        // One options screen serves the main menu and the game menu, and the waiting state
        // remembers which of them opened it. In any other state the command changes nothing.
        if (m_nScreenState == ST_OPTIONS_FROM_MENU)
            m_nScreenState = ST_OPTIONS_BACK_TO_MENU;
        else if (m_nScreenState == ST_OPTIONS_FROM_GAME)
            m_nScreenState = ST_OPTIONS_BACK_TO_GAME_MENU;
        return MR_HANDLED;
    case CMD_HS_CLASSIC_BACK:
        m_nScreenState = ST_HS_CLASSIC_BACK;
        return MR_HANDLED;
    case CMD_HS_PUZZLE_BACK:
        m_nScreenState = ST_HS_PUZZLE_BACK;
        return MR_HANDLED;
    case CMD_CONTINUE_CONTINUE:
        m_nScreenState = ST_CONTINUE_GAME;
        return MR_HANDLED;
    case CMD_CONTINUE_MENU:
        m_nScreenState = ST_CONTINUE_TO_MENU;
        return MR_HANDLED;
    case CMD_ADDHS_OK:
        m_nScreenState = ST_NAME_ENTERED;
        return MR_HANDLED;
    case CMD_YOULOSE_PLAYAGAIN:
        m_nScreenState = ST_LOSE_PLAY_AGAIN;
        return MR_HANDLED;
    case CMD_YOULOSE_MAINMENU:
        m_nScreenState = ST_LOSE_TO_MENU;
        return MR_HANDLED;
    case CMD_YOUWIN_PLAYAGAIN:
        m_nScreenState = ST_WIN_PLAY_AGAIN;
        return MR_HANDLED;
    case CMD_YOUWIN_MAINMENU:
        m_nScreenState = ST_WIN_TO_MENU;
        return MR_HANDLED;
    case CMD_YOUWIN_CLOSE:
        m_nScreenState = ST_WIN_CLOSED;
        return MR_HANDLED;
    case CMD_PUZZLE_NEXT_LEVEL:
        m_nScreenState = ST_NEXT_LEVEL;
        return MR_HANDLED;
    case CMD_PUZZLE_ALL_DONE:
        // Sent while the screen draws: it goes out of the tree at once so that it sends no more.
        Hide(m_pPuzzleDisplayWnd);
        m_nScreenState = ST_PUZZLE_WON;
        return MR_HANDLED;
    case CMD_INSTRUCTIONS_BACK:
        m_nScreenState = ST_INSTRUCTIONS_BACK;
        return MR_HANDLED;
    case CMD_CLOSE:
        m_nScreenState = ST_QUIT;
        return MR_HANDLED;
    case CMD_TEMPMENU_MAINMENU:
        m_nScreenState = ST_GAME_MENU_TO_MAIN;
        return MR_HANDLED;
    case CMD_TEMPMENU_PLAYAGAIN:
        m_nScreenState = ST_GAME_MENU_PLAY_AGAIN;
        return MR_HANDLED;
    case CMD_TEMPMENU_OPTIONS:
        m_nScreenState = ST_GAME_MENU_OPTIONS;
        return MR_HANDLED;
    case CMD_TEMPMENU_BACK:
        m_nScreenState = ST_RESUME_GAME;
        return MR_HANDLED;
    case MSG_BOX_RESULT: {
        const CWindow* pBox = reinterpret_cast<const CWindow*>(value);
        // Only an OK from the box with this id quits. The message is reported as unhandled in
        // either case.
        if (extra == MB_RESULT_OK && pBox != nullptr && pBox->m_nID == IDW_VERSION_BOX)
            m_nScreenState = ST_QUIT;
        return MR_UNHANDLED;
    }
    default:
        return MR_UNHANDLED;
    }
}

// ---- Screens

template <class T, class Before, class After>
bool CScreenManager::Show(T*& pScreen, DWORD id, Before before, After after, DWORD style)
{
    // A screen that already exists is only put back into the tree: it is not created again and
    // neither callback runs. True therefore means that a new screen was made; false covers both
    // the reused screen and a failed allocation.
    if (pScreen != nullptr)
    {
        AddChild(pScreen);
        return false;
    }
    pScreen = new (std::nothrow) T();
    if (pScreen == nullptr)
        return false;
    // What this callback sets is in place when Create runs, such as the score of the win screen.
    // The second callback gets the screen after Create.
    before(pScreen);
    pScreen->Create(id, &m_rcWindow, this, style);
    after(pScreen);
    return true;
}

template <class T>
bool CScreenManager::Show(T*& pScreen, DWORD id)
{
    return Show(pScreen, id, Nothing, Nothing);
}

void CScreenManager::Hide(CWindow* pScreen)
{
    // The object lives on outside the tree with its members intact, so it can still be read, shown
    // again or deleted later.
    if (pScreen != nullptr)
        RemoveChild(pScreen);
}

template <class T>
void CScreenManager::Delete(T*& pScreen, bool releaseBackground)
{
    if (pScreen == nullptr)
        return;
    // The screen leaves the tree first, so that the parent is not left with a freed child.
    RemoveChild(pScreen);
    // For a type that is no CPopupWnd this branch is not compiled, so such a type needs no
    // ReleaseBackground.
    if constexpr (std::is_base_of_v<CPopupWnd, T>)
    {
        if (releaseBackground)
            pScreen->ReleaseBackground();
    }
    delete pScreen;
    // The parameter is a reference to the owning member, so this clears the member itself and the
    // next Show makes a new screen.
    pScreen = nullptr;
}

void CScreenManager::ShowMainMenu()
{
    Show(m_pMainMenu, IDW_MAINMENU);
}

template <class Setup>
void CScreenManager::NewGame(Setup setup)
{
    // The pointer is overwritten without a delete, so a caller must come here with no game window;
    // each one tests for that or deletes the old game first.
    m_pGameWnd = new (std::nothrow) CGameWnd();
    if (m_pGameWnd == nullptr)
        return;
    // The type, level and state are set before Create, so the window is created with them already
    // in place.
    setup(m_pGameWnd);
    m_pGameWnd->Create(IDW_GAME, &m_rcWindow, this, WND_TOPMOST_FIRST);
}

// ---- The flow

HRESULT CScreenManager::Tick(DWORD)
{
    // Counts ticks between two backlight checks. A check sets 300, the next 300 ticks bring it to
    // 0, and the one after checks again: one check in 301 ticks.
    if (m_nBacklightCountdown > 0)
    {
        --m_nBacklightCountdown;
    }
    else
    {
        // Without mains power the backlight is left alone, but the countdown starts over all the
        // same.
        if (m_pfnIsOnAcPower != nullptr && m_pfnIsOnAcPower() && m_pfnSetBacklight != nullptr)
            m_pfnSetBacklight(-1);
        m_nBacklightCountdown = BACKLIGHT_PERIOD;
    }
    // Perform answers true only when the next state has to be carried out in the same tick. The
    // longest run is three passes: ST_LEVEL_DONE finds no next level, ST_PUZZLE_ALL_DONE passes on
    // to ST_PUZZLE_WON, and that one shows the win screen and answers false.
    while (Perform())
    {
    }
    return S_OK;
}

bool CScreenManager::Perform()
{
    // Most cases do their work once and then set a state that has no case here, which rests until
    // a command changes it. The two high-score states are different: they run on every tick to
    // count the time.
    switch (m_nScreenState)
    {
    case ST_OPEN_NEW_GAME:
        Show(m_pNewGameMenu, IDW_NEWGAME);
        Delete(m_pMainMenu);
        m_nScreenState = ST_NEW_GAME_MENU;
        break;
    case ST_NEW_GAME_BACK:
        Delete(m_pNewGameMenu);
        ShowMainMenu();
        m_nScreenState = ST_MAIN_MENU;
        break;
    case ST_INTRO_DONE:
        Delete(m_pIntroWnd);
        if (HasFinishedSave())
        {
            Show(m_pContinueMenu, IDW_CONTINUE);
            m_nScreenState = ST_CONTINUE_MENU;
        }
        else
        {
            ShowMainMenu();
            m_nScreenState = ST_MAIN_MENU;
        }
        break;
    case ST_START_GAME:
        StartGame();
        m_nScreenState = ST_PLAYING;
        break;
    case ST_OPEN_OPTIONS:
        Delete(m_pMainMenu);
        Show(m_pOptionsMenu, IDW_OPTIONS, Nothing, Nothing, WND_OVERLAY | WND_TOPMOST_FIRST);
        m_nScreenState = ST_OPTIONS_FROM_MENU;
        break;
    case ST_OPTIONS_BACK_TO_MENU:
        Delete(m_pOptionsMenu);
        ShowMainMenu();
        m_nScreenState = ST_MAIN_MENU;
        break;
    case ST_OPTIONS_BACK_TO_GAME_MENU:
        Delete(m_pOptionsMenu);
        Show(m_pGameMenu, IDW_TEMPMENU);
        m_nScreenState = ST_GAME_MENU;
        break;
    case ST_OPEN_HIGH_SCORES:
        Delete(m_pMainMenu);
        // Show is true only for a screen made just now, so the pointer is not used after a failed
        // allocation.
        if (Show(m_pClassicScoresWnd, IDW_HS_CLASSIC) && m_pClassicTable != nullptr)
            m_pClassicScoresWnd->SetEntries(m_pClassicTable->GetEntries());
        // The count starts from zero here, so that the first table gets its full delay.
        m_nTableTicks = 0;
        m_nScreenState = ST_HS_CLASSIC;
        break;
    case ST_HS_CLASSIC:
        // The two tables replace each other in turn until a back command changes the state.
        TakeTurn(m_pClassicScoresWnd, m_nClassicShowDelay, m_pPuzzleScoresWnd, IDW_HS_PUZZLE, m_pPuzzleTable,
                 ST_HS_PUZZLE);
        break;
    case ST_HS_PUZZLE:
        TakeTurn(m_pPuzzleScoresWnd, m_nPuzzleShowDelay, m_pClassicScoresWnd, IDW_HS_CLASSIC, m_pClassicTable,
                 ST_HS_CLASSIC);
        break;
    case ST_HS_CLASSIC_BACK:
        Delete(m_pClassicScoresWnd);
        ShowMainMenu();
        m_nScreenState = ST_MAIN_MENU;
        break;
    case ST_HS_PUZZLE_BACK:
        Delete(m_pPuzzleScoresWnd);
        ShowMainMenu();
        m_nScreenState = ST_MAIN_MENU;
        break;
    case ST_CONTINUE_GAME:
        // The way into the game releases the popup's background; the way to the main menu below
        // does not.
        Delete(m_pContinueMenu, true);
        if (m_pGameWnd != nullptr)
            AddChild(m_pGameWnd);
        else
            NewGame([](CGameWnd* pGame) { pGame->SetState(GWS_RESTORE); });
        m_nScreenState = ST_PLAYING;
        break;
    case ST_CONTINUE_TO_MENU:
        Delete(m_pContinueMenu);
        ShowMainMenu();
        m_nScreenState = ST_MAIN_MENU;
        break;
    case ST_LOST_ENTER_NAME:
    case ST_WIN_ENTER_NAME:
    case ST_PUZZLE_ENTER_NAME:
        // EnterName reads m_nScreenState to learn where the score comes from, so the state may
        // change only after it returns.
        EnterName();
        m_nScreenState = ST_ENTER_NAME;
        break;
    case ST_NAME_ENTERED:
        if (m_pAddScoreWnd != nullptr)
        {
            // The name and score have to be taken before the entry screen is deleted below.
            if (CHighScoreTable* pTable = TableOf(m_pAddScoreWnd->GetGameType()))
                pTable->AddScore(m_pAddScoreWnd->GetName(), m_pAddScoreWnd->GetScore());
        }
        Delete(m_pAddScoreWnd);
        ShowMainMenu();
        m_nScreenState = ST_MAIN_MENU;
        break;
    case ST_GAME_LOST:
    case ST_GAME_WON: {
        bool won = m_nScreenState == ST_GAME_WON;
        if (m_pGameWnd != nullptr)
        {
            Hide(m_pGameWnd);
            // A game window that is deleted while not over saves itself, so the finished game is
            // marked before the Delete further down.
            m_pGameWnd->SetGameOver();
        }
        // The result screen carries the game on to its play-again.
        auto carry = [this](CResultWnd* pResult) {
            if (m_pGameWnd == nullptr)
                return;
            pResult->SetGameType(m_pGameWnd->GetGameType());
            pResult->SetSettingsName(m_pGameWnd->GetSettingsName());
            pResult->SetPuzzleSet(m_pGameWnd->GetPuzzleSet());
        };
        if (won)
            Show(
                m_pYouWinWnd, IDW_YOUWIN,
                [&](CYouWinWnd* pWin) {
                    carry(pWin);
                    // The win screen needs the score for itself: ST_WIN_CLOSED and EnterName read
                    // it there once the game window is gone.
                    if (m_pGameWnd != nullptr)
                        pWin->SetScore(m_pGameWnd->GetScore());
                },
                Nothing);
        else
            Show(m_pYouLoseWnd, IDW_YOULOSE, carry, Nothing);
        // The callbacks above read from the game window, so it goes only after Show.
        Delete(m_pGameWnd);
        m_nScreenState = won ? ST_YOU_WIN : ST_YOU_LOSE;
        break;
    }
    case ST_LOSE_PLAY_AGAIN:
        PlayAgain(m_pYouLoseWnd, true);
        m_nScreenState = ST_PLAYING;
        break;
    case ST_WIN_PLAY_AGAIN:
        PlayAgain(m_pYouWinWnd, false);
        m_nScreenState = ST_PLAYING;
        break;
    case ST_LOSE_TO_MENU:
        Delete(m_pYouLoseWnd);
        ShowMainMenu();
        m_nScreenState = ST_MAIN_MENU;
        break;
    case ST_WIN_CLOSED: {
        // The screen is hidden and not deleted, because EnterName still takes the score and type
        // from it and deletes it afterwards.
        Hide(m_pYouWinWnd);
        CHighScoreTable* pTable = m_pYouWinWnd != nullptr ? TableOf(m_pYouWinWnd->GetGameType()) : nullptr;
        if (pTable != nullptr && pTable->IsHighScore(m_pYouWinWnd->GetScore()))
        {
            m_nScreenState = ST_WIN_ENTER_NAME;
        }
        else
        {
            Delete(m_pYouWinWnd);
            ShowMainMenu();
            m_nScreenState = ST_MAIN_MENU;
        }
        break;
    }
    case ST_LEVEL_DONE:
        // LevelDone sets the next state itself. Only a finished set continues within this tick;
        // ST_PUZZLE_INFO waits for the display screen's command, and after a failed allocation the
        // state stays as it is, so the next tick tries again.
        LevelDone();
        return m_nScreenState == ST_PUZZLE_ALL_DONE;
    case ST_PUZZLE_ALL_DONE:
        // PuzzleWon takes the type, set and score from this window, so without it the state does
        // not move on.
        if (m_pPuzzleDisplayWnd == nullptr)
            break;
        m_nScreenState = ST_PUZZLE_WON;
        return true;
    case ST_NEXT_LEVEL:
        NextLevel();
        m_nScreenState = ST_PLAYING;
        break;
    case ST_PUZZLE_WON:
        PuzzleWon();
        m_nScreenState = ST_YOU_WIN;
        break;
    case ST_OPEN_INSTRUCTIONS:
        Delete(m_pMainMenu);
        Show(m_pInstructionsWnd, IDW_INSTRUCTIONS);
        m_nScreenState = ST_INSTRUCTIONS;
        break;
    case ST_INSTRUCTIONS_BACK:
        Delete(m_pInstructionsWnd);
        ShowMainMenu();
        m_nScreenState = ST_MAIN_MENU;
        break;
    case ST_OPEN_GAME_MENU:
        // The game stands still while it is out of the tree.
        Hide(m_pGameWnd);
        Show(m_pGameMenu, IDW_TEMPMENU);
        m_nScreenState = ST_GAME_MENU;
        break;
    case ST_RESUME_GAME:
        AddChild(m_pGameWnd);
        Delete(m_pGameMenu, true);
        CGameWnd::PlayGameMusic();
        m_nScreenState = ST_PLAYING;
        break;
    case ST_GAME_MENU_PLAY_AGAIN:
        RestartFromGameMenu();
        m_nScreenState = ST_PLAYING;
        break;
    case ST_GAME_MENU_TO_MAIN:
        Delete(m_pGameMenu);
        Delete(m_pGameWnd); // not over: it saves itself
        ShowMainMenu();
        m_nScreenState = ST_MAIN_MENU;
        break;
    case ST_GAME_MENU_OPTIONS:
        // The game window stays in memory outside the tree while the options are open. Going back
        // leads to the game menu, and from there ST_RESUME_GAME puts the game back.
        Delete(m_pGameMenu);
        Show(m_pOptionsMenu, IDW_OPTIONS, Nothing, Nothing, WND_OVERLAY | WND_TOPMOST_FIRST);
        m_nScreenState = ST_OPTIONS_FROM_GAME;
        break;
    case ST_QUIT:
        // The state is not changed, so the request is made again on every further tick.
        m_nAppRequest = APPREQ_QUIT;
        break;
    default:
        // Resting states wait for a command.
        break;
    }
    return false;
}

template <class From, class To>
void CScreenManager::TakeTurn(From*& pShown, int32_t delay, To*& pNext, DWORD nextId,
                              CHighScoreTable* pNextTable, int32_t nextState)
{
    // The test is for equality after counting: with a delay of 30 the switch comes on the 30th
    // tick. The count starts at 1, so a delay of 0 or less is not met and the table stays until
    // the player leaves it.
    if (++m_nTableTicks != delay)
        return;
    Delete(pShown);
    Show(pNext, nextId);
    // The next table starts its own count, against the delay of its own section.
    m_nTableTicks = 0;
    // The entries are set whether Show made the screen or only put an existing one back.
    if (pNext != nullptr && pNextTable != nullptr)
        pNext->SetEntries(pNextTable->GetEntries());
    m_nScreenState = nextState;
}

void CScreenManager::EnterName()
{
    // The score and type come from the game or the screen that ends here.
    int32_t score = 0, type = 0;
    // The casts bring two different screen types to one common type, as the conditional operator
    // needs. For a lost game this stays null, because the score then comes from the game window
    // below.
    CGamePopup* pFrom = m_nScreenState == ST_WIN_ENTER_NAME      ? (CGamePopup*)m_pYouWinWnd
                        : m_nScreenState == ST_PUZZLE_ENTER_NAME ? (CGamePopup*)m_pPuzzleDisplayWnd
                                                                 : nullptr;
    if (pFrom != nullptr)
    {
        score = pFrom->GetScore();
        type = pFrom->GetGameType();
    }
    if (m_nScreenState == ST_LOST_ENTER_NAME && m_pGameWnd != nullptr)
    {
        // Both values are copied first, since the window is deleted at the end of this block;
        // marking the game as over keeps it from saving itself then.
        score = m_pGameWnd->GetScore();
        type = m_pGameWnd->GetGameType();
        m_pGameWnd->SetGameOver();
        Delete(m_pGameWnd);
    }
    // The score and type are copied by now, so the screen they came from may leave.
    if (m_nScreenState == ST_WIN_ENTER_NAME)
        Hide(m_pYouWinWnd);
    else if (m_nScreenState == ST_PUZZLE_ENTER_NAME)
        Delete(m_pPuzzleDisplayWnd);
    // The score and type are set after Create here. ST_NAME_ENTERED deletes this screen every
    // time, so the next entry gets a new one and the callback runs.
    Show(m_pAddScoreWnd, IDW_ADDHSCORE, Nothing, [&](CAddHighScoreWnd* pEntry) {
        pEntry->SetScore(score);
        pEntry->SetGameType(type);
    });
    if (m_nScreenState == ST_WIN_ENTER_NAME)
        Delete(m_pYouWinWnd);
}

void CScreenManager::StartGame()
{
    // The menu's choices are read from its buttons: one with m_bWantVisible set counts as chosen,
    // and a missing menu or button as not chosen.
    auto wanted = [this](int32_t id) {
        CPopupButton* pButton = m_pNewGameMenu != nullptr ? m_pNewGameMenu->FindButton(id) : nullptr;
        return pButton != nullptr && pButton->m_bWantVisible;
    };
    const char* level = nullptr;
    const WCHAR* set = nullptr;
    // The difficulty picks a settings section and a puzzle set together, for example "medium_lvl"
    // with "medium_puzzle". The first match wins; with none, both stay null and the game gets
    // neither.
    if (wanted(IDC_NEWGAME_EASY))
        level = "easy_lvl", set = u"easy_puzzle";
    else if (wanted(IDC_NEWGAME_MEDIUM))
        level = "medium_lvl", set = u"medium_puzzle";
    else if (wanted(IDC_NEWGAME_HARD))
        level = "hard_lvl", set = u"hard_puzzle";
    // This has to be read before the menu is deleted: afterwards the pointer is null and the
    // lambda would answer false.
    bool classic = wanted(IDC_NEWGAME_CLASSIC);
    Delete(m_pNewGameMenu, true);
    // A game still in memory is put back as it is, and the choices made in the menu are not
    // applied to it.
    if (m_pGameWnd != nullptr)
    {
        AddChild(m_pGameWnd);
        return;
    }
    NewGame([&](CGameWnd* pGame) {
        if (level != nullptr)
        {
            pGame->LoadSettings(level);
            pGame->SetPuzzleSet(set);
        }
        // Whatever is not classic becomes a puzzle game, starting at the first level, which is
        // number 0.
        if (classic)
        {
            pGame->SetGameType(GAME_CLASSIC);
            pGame->SetState(GWS_NEW_CLASSIC);
        }
        else
        {
            pGame->SetPuzzleLevel(0);
            pGame->SetGameType(GAME_PUZZLE);
            pGame->SetState(GWS_NEW_PUZZLE);
        }
    });
}

template <class T>
void CScreenManager::PlayAgain(T*& pScreen, bool puzzleLoadsSettings)
{
    // The values are copied out of the screen because the setup below deletes it before the game
    // is created. The flag keeps a null settings name apart from an empty one, so that
    // LoadSettings gets null again where the screen had null.
    std::string settings;
    bool hasSettings = false;
    int32_t type = GAME_CLASSIC;
    CWString set;
    if (pScreen != nullptr)
    {
        hasSettings = pScreen->GetSettingsName() != nullptr;
        settings = hasSettings ? pScreen->GetSettingsName() : "";
        type = pScreen->GetGameType();
        set = pScreen->GetPuzzleSet();
        Hide(pScreen);
        pScreen->ReleaseBackground();
    }
    if (m_pGameWnd != nullptr)
    {
        Delete(pScreen);
        AddChild(m_pGameWnd);
        return;
    }
    NewGame([&](CGameWnd* pGame) {
        const char* name = hasSettings ? settings.c_str() : nullptr;
        if (type == GAME_CLASSIC)
        {
            pGame->LoadSettings(name);
            pGame->SetState(GWS_NEW_CLASSIC);
        }
        else if (type == GAME_PUZZLE)
        {
            // The lose screen passes true and the win screen false; PuzzleWon gives its win screen
            // no settings name.
            if (puzzleLoadsSettings)
                pGame->LoadSettings(name);
            pGame->SetPuzzleSet(set);
            pGame->SetPuzzleLevel(0);
            pGame->SetState(GWS_NEW_PUZZLE);
        }
        // From here on only the local copies may be used. NewGame calls Create after this setup,
        // so the old screen is gone by then.
        Delete(pScreen);
        pGame->SetGameType(type);
    });
}

void CScreenManager::LevelDone()
{
    // The game is only hidden, since the new screen takes its values below.
    Hide(m_pGameWnd);
    Delete(m_pPuzzleDisplayWnd);
    // This does not go through Show, because the result of Create decides what follows and Show
    // does not pass it on.
    m_pPuzzleDisplayWnd = new (std::nothrow) CPuzzleDisplayWnd();
    if (m_pPuzzleDisplayWnd == nullptr)
        return;
    // These have to be set before Create, which looks for the next level by set and level. The
    // level handed over is the finished one: after level 0, Create looks for the section
    // "<set>_1".
    if (m_pGameWnd != nullptr)
    {
        m_pPuzzleDisplayWnd->SetGameType(m_pGameWnd->GetGameType());
        m_pPuzzleDisplayWnd->SetPuzzleSet(m_pGameWnd->GetPuzzleSet());
        m_pPuzzleDisplayWnd->SetPuzzleLevel(m_pGameWnd->GetPuzzleLevel());
        m_pPuzzleDisplayWnd->SetScore(m_pGameWnd->GetScore());
    }
    if (m_pPuzzleDisplayWnd->Create(IDW_PUZZLE_DSP, &m_rcWindow, this, WND_TOPMOST_FIRST) == ERR_FAILED)
    {
        // The set has no next level: it is won.
        if (m_pGameWnd != nullptr)
            m_pGameWnd->SetGameOver();
        Delete(m_pGameWnd);
        // The display object is kept although its Create failed, because PuzzleWon still takes the
        // type, set and score from it.
        m_nScreenState = ST_PUZZLE_ALL_DONE;
        return;
    }
    Delete(m_pGameWnd); // saved with the next level to come
    m_nScreenState = ST_PUZZLE_INFO;
}

void CScreenManager::NextLevel()
{
    CPuzzleDisplayWnd* pScreen = m_pPuzzleDisplayWnd;
    if (pScreen != nullptr)
    {
        // The screen is out of the tree but has to live until the end of the method: the setup and
        // the score below read from it.
        Hide(pScreen);
        pScreen->ReleaseBackground();
    }
    if (m_pGameWnd != nullptr)
    {
        AddChild(m_pGameWnd);
    }
    else if (pScreen != nullptr)
    {
        NewGame([&](CGameWnd* pGame) {
            pGame->SetPuzzleSet(pScreen->GetPuzzleSet());
            // The screen holds the level just finished, so the game starts one above it: after 0
            // comes 1.
            pGame->SetPuzzleLevel(pScreen->GetPuzzleLevel() + 1);
            pGame->SetGameType(pScreen->GetGameType());
            pGame->SetState(GWS_NEW_PUZZLE);
        });
        // The points run on from the level before.
        if (m_pGameWnd != nullptr)
            m_pGameWnd->SetScore(pScreen->GetScore());
    }
    Delete(m_pPuzzleDisplayWnd);
}

void CScreenManager::PuzzleWon()
{
    CPuzzleDisplayWnd* pScreen = m_pPuzzleDisplayWnd;
    if (pScreen != nullptr)
    {
        Hide(pScreen);
        pScreen->ReleaseBackground();
    }
    // An old win screen has to go first. Show would merely put it back into the tree, and the
    // setup with the new score would not run.
    Delete(m_pYouWinWnd);
    Show(
        m_pYouWinWnd, IDW_YOUWIN,
        [&](CYouWinWnd* pWin) {
            if (pScreen == nullptr)
                return;
            pWin->SetGameType(pScreen->GetGameType());
            pWin->SetPuzzleSet(pScreen->GetPuzzleSet());
            pWin->SetScore(pScreen->GetScore());
        },
        Nothing);
    // This comes last because the setup above reads from the display screen.
    Delete(m_pPuzzleDisplayWnd);
}

void CScreenManager::RestartFromGameMenu()
{
    // The game menu carries the values from the old game to the new one, so it is made here when
    // there is none.
    if (m_pGameMenu != nullptr)
        Hide(m_pGameMenu);
    else
        Show(m_pGameMenu, IDW_TEMPMENU);
    if (m_pGameMenu == nullptr)
        return;
    CTempMenu* pMenu = m_pGameMenu;
    if (m_pGameWnd != nullptr)
    {
        // The values are copied to the menu before the game is deleted. The score is not among
        // them.
        pMenu->SetGameType(m_pGameWnd->GetGameType());
        pMenu->SetSettingsName(m_pGameWnd->GetSettingsName());
        pMenu->SetPuzzleSet(m_pGameWnd->GetPuzzleSet());
        pMenu->SetPuzzleLevel(m_pGameWnd->GetPuzzleLevel());
        Delete(m_pGameWnd); // not over: it saves itself
    }
    NewGame([&](CGameWnd* pGame) {
        // The type comes first, because the tests below read it back from the new game.
        pGame->SetGameType(pMenu->GetGameType());
        if (pGame->GetGameType() == GAME_CLASSIC)
        {
            pGame->LoadSettings(pMenu->GetSettingsName());
            pGame->SetState(GWS_NEW_CLASSIC);
        }
        else if (pGame->GetGameType() == GAME_PUZZLE)
        {
            pGame->SetPuzzleSet(pMenu->GetPuzzleSet());
            // The same level starts again, whereas PlayAgain goes back to level 0.
            pGame->SetPuzzleLevel(pMenu->GetPuzzleLevel());
            pGame->SetState(GWS_NEW_PUZZLE);
        }
    });
    AddChild(m_pGameWnd);
    // The setup has finished reading the menu by now, so its background and the menu itself can
    // go.
    pMenu->ReleaseBackground();
    Delete(m_pGameMenu);
}

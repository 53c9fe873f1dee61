// The root window of the game for the whole run. It owns every screen (the game window, the intro, the
// menus and dialogs, the close window) and the two high-score tables. The screens send it their commands;
// its message handler only chooses the next state, and its tick carries the state out: it creates,
// shows, hides and deletes screens and hands the game's results from one screen to the next. It also
// keeps the backlight on while on mains power, applies the stored volumes and raises the quit request.
#pragma once

#include "core/base/CWString.h"
#include "core/window/CWindow.h"
#include "screens/ScreenIds.h"

class CAddHighScoreWnd;
class CContinueMenu;
class CCloseWnd;
class CGameWnd;
class CHighScoreTable;
class CHighScoreWnd;
class CInstructionsWnd;
class CIntroWnd;
class CMainMenu;
class CNewGameMenu;
class COptionsMenu;
class CPopupWnd;
class CPuzzleDisplayWnd;
class CPuzzleHighScoreWnd;
class CTempMenu;
class CYouLoseWnd;
class CYouWinWnd;

class CScreenManager : public CWindow
{
public:
    // Makes sure of the built-in font and preloads the game's sounds and music.
    CScreenManager();
    // Deletes every screen that exists (the game window saves a game in progress, every popup writes its
    // menu state file), then both tables (which save themselves), then lets go of the focus.
    ~CScreenManager() override;

    // The application's factory of the root window.
    static CWindow* NewRoot();

    // Applies the volumes, loads both tables, reads the show delays and opens the close window and the
    // intro. E_OUTOFMEMORY when a table cannot be made, else 0.
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // The backlight step, then the transition of the current state.
    HRESULT Tick(DWORD flags) override;
    // A command chooses the next state; MR_HANDLED for every command acted on, else MR_UNHANDLED.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    void SetState(int32_t state) { m_nScreenState = state; }
    int32_t GetState() const { return m_nScreenState; }
    // A saved game exists that was written to its end.
    bool HasFinishedSave();

    CWString m_strSaveDir;
    CGameWnd* m_pGameWnd = nullptr;
    CIntroWnd* m_pIntroWnd = nullptr;
    CMainMenu* m_pMainMenu = nullptr;
    CNewGameMenu* m_pNewGameMenu = nullptr;
    COptionsMenu* m_pOptionsMenu = nullptr;
    CHighScoreWnd* m_pClassicScoresWnd = nullptr;
    CPuzzleHighScoreWnd* m_pPuzzleScoresWnd = nullptr;
    CContinueMenu* m_pContinueMenu = nullptr;
    CAddHighScoreWnd* m_pAddScoreWnd = nullptr;
    CYouLoseWnd* m_pYouLoseWnd = nullptr;
    CYouWinWnd* m_pYouWinWnd = nullptr;
    CPuzzleDisplayWnd* m_pPuzzleDisplayWnd = nullptr;
    CInstructionsWnd* m_pInstructionsWnd = nullptr;
    CCloseWnd* m_pCloseWnd = nullptr;
    CTempMenu* m_pGameMenu = nullptr;
    CHighScoreTable* m_pClassicTable = nullptr;
    CHighScoreTable* m_pPuzzleTable = nullptr;
    int32_t m_nScreenState = ST_INTRO;
    int32_t m_nBacklightCountdown = 0;
    int32_t m_nTableTicks = 0;
    int32_t m_nClassicShowDelay = 0;
    int32_t m_nPuzzleShowDelay = 0;

    // The device's power status and backlight (tests replace them).
    bool (*m_pfnIsOnAcPower)();
    int (*m_pfnSetBacklight)(int level);

private:
    // The table of a game type, or null.
    CHighScoreTable* TableOf(int32_t gameType) const;
    // Carries out the current state; true when the state it leads to is to be carried out in the same
    // tick.
    bool Perform();

    // Screens: shown again when they exist, else made and created with the setup before and after
    // their creation. True when the screen was made by this call.
    template <class T, class Before, class After>
    bool Show(T*& pScreen, DWORD id, Before before, After after, DWORD style = WND_TOPMOST_FIRST);
    template <class T>
    bool Show(T*& pScreen, DWORD id);
    void Hide(CWindow* pScreen);
    // Hides and deletes the screen; with releaseBackground the shared popup background is freed between.
    template <class T>
    void Delete(T*& pScreen, bool releaseBackground = false);
    void ShowMainMenu();

    // A new game window with the setup, created as this window's child.
    template <class Setup>
    void NewGame(Setup setup);
    // Counts a tick of the shown high-score screen; after its delay the other table's screen takes its
    // place.
    template <class From, class To>
    void TakeTurn(From*& pShown, int32_t delay, To*& pNext, DWORD nextId, CHighScoreTable* pNextTable,
                  int32_t nextState);
    void StartGame();
    // The name entry for the score of the lost game, the you-win screen or the puzzle-level screen.
    void EnterName();
    // Plays the result screen's game again (a puzzle game from the first level of its set); only the
    // you-lose screen loads the level section for a puzzle game.
    template <class T>
    void PlayAgain(T*& pScreen, bool puzzleLoadsSettings);
    void LevelDone();
    void NextLevel();
    void PuzzleWon();
    void RestartFromGameMenu();
};

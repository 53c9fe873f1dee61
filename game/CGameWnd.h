// The window in which a game is played: it owns the game's numbers, the flying shot, the bubble field,
// the crossbow and the button that opens the in-game menu. Each tick it moves the shot, counts stuck
// shots to bring the ceiling down and push in new rows, and tells its parent when the game is lost, won
// or a puzzle level is done. When it goes it reports the points gained to the game shell and saves the
// game unless the game is over.
#pragma once

#include "controls/CButton.h"
#include "controls/CMessageBox.h"
#include "core/app/StateFiles.h"
#include "core/base/CWString.h"
#include "core/window/CWindow.h"
#include "game/CBubble.h"
#include "game/CBubbleField.h"
#include "game/CBubbleGun.h"
#include "game/CGameSettings.h"
#include "platform/Types.h"

class CGameMusic;
class CIniStore;

// Window states.
constexpr int32_t GWS_PLAYING = 0;
constexpr int32_t GWS_RESTORE = 1;
constexpr int32_t GWS_NEW_CLASSIC = 2;
constexpr int32_t GWS_LOSING = 3;
constexpr int32_t GWS_CLEARED = 4;
constexpr int32_t GWS_NEW_PUZZLE = 5;

// Game types.
constexpr int32_t GAME_CLASSIC = 0;
constexpr int32_t GAME_PUZZLE = 1;

// Window ids.
constexpr DWORD IDW_GAME = 10001;
constexpr DWORD IDW_VERSION_BOX = 0x2000000;
constexpr DWORD IDC_GAME_MENU = 10005;

// Commands to the parent (Notify with extra 0).
constexpr DWORD CMD_GAME_LOST = 10002;  // value: the score
constexpr DWORD CMD_GAME_WON = 10003;   // value: the score
constexpr DWORD CMD_LEVEL_DONE = 10004; // value 0
constexpr DWORD CMD_GAME_MENU = 10006;  // value 0

// The folder of the saved game and of the shell's data file the game makes, with its trailing '/': the
// program folder of the settings stores, else the state folder of the platform.
CWString GetSaveFolder();
// Whether the file is a finished saved game: it loads as a scrambled settings file and holds the
// section "finalize".
bool IsFinishedSave(const WCHAR* path);

// What LoadSavedGame found.
constexpr int32_t SAVED_GAME_NONE = 0;      // nothing there (a link to nothing too)
constexpr int32_t SAVED_GAME_FINISHED = 1;  // it loads and holds "finalize"
constexpr int32_t SAVED_GAME_PUT_ASIDE = 2; // it could not be read: told and put aside
constexpr int32_t SAVED_GAME_STAYS = 3;     // it could not be read nor put aside: never write over it
constexpr int32_t SAVED_GAME_NO_MEMORY = 4; // no memory to read it: it stays, unwritten, and the run ends

// Loads the saved game at path into the store, scrambled. One that is there but does not load or holds
// no "finalize" is told on stderr and put aside (PutAsideSavedGame); so is, never opened, anything
// there that is no regular file (a folder, a pipe, a socket, a device), or the link that leads to it. A load
// that fails for lack of memory (or while memory runs out) is no damage: the file stays, and the run is told
// to end (CApplication::NoteOutOfMemory).
int32_t LoadSavedGame(const WCHAR* path, CIniStore* store);
// Tells on stderr that the saved game at path cannot be read and why, and puts it aside as
// "NAME.unreadable" (SysFilePutAside). False when it stays in place.
bool PutAsideSavedGame(const WCHAR* path, const char* reason);

class CGameWnd : public CWindow
{
public:
    // What one stuck shot does with the shot counter: the counter afterwards, and whether the ceiling
    // comes down and a new row is pushed in. A period of 0 or less means never.
    struct SShotCount
    {
        int32_t counter;
        bool lowerCeiling;
        bool addRow;
    };
    static SShotCount CountStuckShot(int32_t counter, int32_t shotsToFieldDown, int32_t shotsToNewRow);

    CGameWnd();
    // Reports the points gained to the game shell, saves the game (or removes the saved game when the
    // game is over), stops the window's music and gives the focus to the parent.
    ~CGameWnd() override;

    // Makes the hidden version box, starts the game the state chose (restore, puzzle level or new classic
    // game; a restore or a level that fails starts a new classic game), creates the menu button and takes
    // the focus. Returns 0.
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // The field, the crossbow and the flying shot.
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // The dimming while the game is being lost.
    void DrawOverlay(CGameSurface* pSurface, int x, int y, DWORD user) override;
    HRESULT Tick(DWORD flags) override;
    // Left and right turn the crossbow while held; START, A, B and C fire. Keys are ignored (and held
    // keys forgotten) while the window is out of its parent's child list: the game is paused then.
    void OnKeyDown(int key, DWORD vk) override;
    void OnKeyUp(int key, DWORD vk) override;
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenUp(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenDblClick(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenMove(int x, int y, const POINT* pReceived) override;
    // A press on the menu button sends CMD_GAME_MENU; the version box's OK hides the box.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;
    // The counter shows the score at once; only points gained beyond it are reported to the shell.
    virtual void SetScore(int32_t score);

    // Set before Create.
    void SetState(int32_t state) { m_nGameState = state; }
    int32_t GetState() const { return m_nGameState; }
    // The settings record loads the section: ERR_FAILED (nothing changes) for a null name or a missing
    // section, else 0.
    HRESULT LoadSettings(const char* section);
    void SetGameType(int32_t type) { m_nGameType = type; }
    int32_t GetGameType() const { return m_nGameType; }
    void SetPuzzleSet(const WCHAR* set);
    void SetPuzzleSet(const CWString& set) { SetPuzzleSet(set.GetString()); }
    const CWString& GetPuzzleSet() const { return m_sPuzzleSet; }
    void SetPuzzleLevel(int32_t level) { m_nPuzzleLevel = level; }
    int32_t GetPuzzleLevel() const { return m_nPuzzleLevel; }

    // Set after Create.
    int32_t GetScore();
    // The name of the settings record's section, or null.
    const char* GetSettingsName() const { return m_Settings.GetName(); }
    // The game has ended: the window leaves no saved game.
    void SetGameOver(BOOL over = TRUE) { m_bGameOver = over; }
    BOOL IsGameOver() const { return m_bGameOver; }

    // The game music (looping at volume 64), and no music.
    static void PlayGameMusic();
    static void StopGameMusic();

    // The saved game: removes the old file, then writes the game unless it is over. An old file that
    // cannot be read is put aside first, and stays unwritten when it cannot be; one that cannot be read
    // for lack of memory is no damage and is replaced. Returns 0.
    HRESULT SaveGameState();
    // Restores the saved game: ERR_FAILED when the file does not load, is not finished, belongs to
    // another layout or its field or crossbow does not load; such a file, when there, is told and put
    // aside. E_OUTOFMEMORY when memory runs out: the file stays and the run is told to end. ERR_FAILED
    // too when the field or crossbow cannot be set up from the layout: the file stays. A file that stays
    // is not written over by this window. Values read before a failure stay.
    HRESULT RestoreGameState();
    // Starts the puzzle level of that name: ERR_FAILED when it has no data or they do not load.
    HRESULT LoadPuzzleLevel(const char* name);
    // Appends the points gained since m_nReportedScore to the game shell's data file (making the file
    // when the shell names none). 0, or ERR_FAILED when an existing file cannot be copied.
    HRESULT ReportPlugInResources();

    // Input.
    BOOL m_bKeyLeft;
    BOOL m_bKeyRight;
    int32_t m_nRotateStep;
    int32_t m_nRotateTicks;
    int32_t m_nRotateIncrease;
    int32_t m_nRotateTurboStep;
    int32_t m_nRotateSwitch;
    // Names.
    CWString m_sBubbleStore;
    CWString m_sGameMode;
    // The game.
    int32_t m_nGameState;
    int32_t m_nGameType;
    BOOL m_bGameOver;
    CWString m_sPuzzleSet;
    int32_t m_nPuzzleLevel;
    int32_t m_nReportedScore;
    CButton m_MenuButton;
    CGameMusic* m_pWndMusic; // owned; loaded, never played
    int32_t m_nLoseDelay;
    int32_t m_nDimStep;
    int32_t m_nDimOpacity;
    int32_t m_nDimMax;
    COLORREF m_crDim;
    CWString m_sSaveDir;
    BOOL m_bOldSaveStays; // the saved game was not restored and stays where it is: it is not written over
    CGameSettings m_Settings;
    CBubble m_Shot; // index 0 while no shot flies
    CBubbleField m_Field;
    CBubbleGun m_Gun;
    int32_t m_nShootCounter;
    RECT m_rcWnd;             // the field's area
    RECT m_rcInfo;            // the stylus does not aim here
    CMessageBox m_VersionBox; // made hidden; nothing shows it

private:
    bool IsShotFlying() const { return m_Shot.GetIndex() != 0; }
    // The window is in its parent's child list (or has no parent): it is not paused.
    bool IsShown() const;
    void Fire();
    void LoadMusic();
    // The version box from "message_box", hidden at once.
    void CreateVersionBox();
    // Reads the keys of "main_wnd" that the window keeps.
    void ReadLayout();
    // The field's area from "main_wnd".
    static RECT FieldArea();
    // The layout's gamemode, or the window's when the layout has none.
    CWString LayoutGameMode() const;
    void StartClassicGame();
    // The save folder, set up when first needed, followed by the name.
    CWString SavePath(const WCHAR* name);
    // Tells that the saved game at path cannot be restored and puts it aside (or keeps it from being
    // written over when it cannot be): ERR_FAILED. Without a reason, or while memory runs out, the file
    // stays unwritten and the run is told to end: E_OUTOFMEMORY.
    HRESULT Unrestorable(const CWString& path, const char* reason);
    // Deletes the saved game at path when it loads (through a link, the file it points to).
    static void RemoveSavedGame(const CWString& path);
    void WriteMainSection(CIniStore& store, int32_t file) const;
    // Appends one report section to the file.
    void AddReport(CIniStore& store, int32_t file, int32_t gained) const;
};

/*
 * Runs the window of one game from its start to its saved state. Create restores a saved game,
 * loads a puzzle level or starts a classic game, which is also where a failed restore or level
 * ends. Tick then moves the flying shot, counts the shots that stick and steps the crossbow until
 * the state turns to losing or cleared. Keys and stylus turn the crossbow and fire into m_Shot,
 * which holds one shot at a time. The destructor reports the points gained and writes the saved
 * game, unless m_bOldSaveStays guards an older file that must not be replaced.
 */
#include "game/CGameWnd.h"

#include "core/app/BuildConfig.h"
#include "core/app/CApplication.h"
#include "core/graphics/TextDrawing.h"
#include "core/settings/CIniStore.h"
#include "core/settings/CRegistryKey.h"
#include "core/settings/SettingsStores.h"
#include "core/sound/CGameMusic.h"
#include "core/sound/CSoundManager.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
constexpr const char* LAYOUT_SECTION = "main_wnd";
constexpr int32_t CLASSIC_FIELD_ROWS = 5;
constexpr int32_t MUSIC_VOLUME = 64;
constexpr DWORD VERSION_BOX_STYLE = 0x30000;       // centred text, OK alone
constexpr int32_t PUZZLE_SHOTS_TO_NEW_ROW = 30000; // a puzzle never gets a new row in practice
// A held key turns the crossbow at most this much per tick: a turn through the whole range.
constexpr int32_t MAX_ROTATE_STEP = 16000;
// The game shell's data file, when the build names no shell key or plug-in name.
constexpr const WCHAR* DEFAULT_SHELL_KEY = u"SOFTWARE\\Velkoworks\\Lumbrae VGA";
constexpr const WCHAR* DEFAULT_PLUGIN_NAME = u"Fizzlo";
constexpr const WCHAR* PLUGIN_DATA_VALUE = u"PlugInData";
// The shell's data file is a settings file; anything larger is not one.
constexpr int64_t MAX_SHELL_FILE = 64 << 20;

// Counters and scores are worked out in 64 bits and brought back here: one step past INT32_MAX
// stays at INT32_MAX instead of turning negative.
int32_t Saturate(int64_t v)
{
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

CWString Wide(const char* text)
{
    CWString s;
    s.AssignAnsi(text ? text : "");
    return s;
}

// Whether a text read into an empty string came whole: a string keeps its old text when there is no
// memory for the new one.
bool ReadWhole(const char* value, const CWString& text)
{
    // A missing or empty value counts as whole; a value with text that arrived empty is the sign
    // that memory ran out.
    return value == nullptr || value[0] == 0 || !text.IsEmpty();
}

// Whether the file starts with a settings file's header once unscrambled with the store's key: a file
// without one is not the shell's data file and is not written over.
bool HasSettingsHeader(const WCHAR* path, const CIniStore& store)
{
    std::vector<BYTE> bytes;
    if (FAILED(SysFileReadAll(path, MAX_SHELL_FILE, bytes)) || bytes.size() < 4)
        return false;
    store.Unscramble(bytes.data(), 4);
    // Two 16-bit words, low byte first: the header's size and the magic number. The size test on
    // the buffer above keeps these four reads inside it.
    return bytes[0] == INI_HEADER_SIZE && bytes[1] == 0 && bytes[2] == (INI_MAGIC & 0xFF) &&
           bytes[3] == (INI_MAGIC >> 8);
}
} // namespace

CWString GetSaveFolder()
{
    if (!g_strProgramDir.IsEmpty())
        return g_strProgramDir;
    return CWString(SysGetStateFolder().c_str());
}

// A file that does not load counts as unfinished. Unlike LoadSavedGame, this only asks: nothing is
// printed and no file is put aside.
bool IsFinishedSave(const WCHAR* path)
{
    CIniStore store;
    store.SetScramble(TRUE);
    return store.Load(path) >= 0 && store.FindSection("finalize") != nullptr;
}

// Sorts the result of a load into the SAVED_GAME codes. Each kind of damage gets a reason text and
// the file is put aside; a null reason stands for lack of memory, where the file is left in place.
// The store holds a usable game only for SAVED_GAME_FINISHED.
int32_t LoadSavedGame(const WCHAR* path, CIniStore* store)
{
    store->SetScramble(TRUE);
    // Cleared before the load and copied right after it, because the file checks below may change
    // errno. A zero afterwards means that the system gave no cause, and a fixed text is used.
    errno = 0;
    const int32_t result = store->Load(path);
    const int error = errno;
    const char* reason = nullptr;
    if (result >= 0)
    {
        if (store->FindSection("finalize") != nullptr)
            return SAVED_GAME_FINISHED;
        reason = "it is no finished saved game";
    }
    else if (!SysFileExists(path))
        return SAVED_GAME_NONE;
    else if (const char* notRegular = SysFileNotRegular(path))
        reason = notRegular; // a pipe, a folder, or a link to one: never opened
    else if (CIniStore::FailedForMemory(result, error))
        reason = nullptr; // no memory to read it
    else if (result == -3)
        reason = error != 0 ? std::strerror(error) : "it cannot be opened";
    else if (result == -10)
        reason = "its checksum does not match";
    else
        reason = "it is empty, too large or cannot be read whole";
    // What fails while memory runs out is not taken for damage: the file stays, and the run ends.
    if (reason == nullptr || CApplication::MemoryRanOut())
    {
        CApplication::NoteOutOfMemory();
        return SAVED_GAME_NO_MEMORY;
    }
    // SAVED_GAME_PUT_ASIDE means the path is free for a new save; SAVED_GAME_STAYS means the
    // damaged file still sits there, and SaveGameState then writes nothing.
    return PutAsideSavedGame(path, reason) ? SAVED_GAME_PUT_ASIDE : SAVED_GAME_STAYS;
}

bool PutAsideSavedGame(const WCHAR* path, const char* reason)
{
    // The reason is printed with %s and must not be null, so lack of memory has to be dealt with
    // before the call.
    std::fprintf(stderr, "saved game %s cannot be read: %s\n", SysUtf16ToUtf8(path).c_str(), reason);
    return SysFilePutAside(path, "saved game");
}

// Each event uses up a count of its own, so the second test sees the number the first has already
// moved on. With 20 and 21, a counter of 19 becomes 20 and lowers the ceiling, goes on to 21 and
// adds a row, and ends at 22. A limit of 0 or below switches its event off, which also avoids a
// division by zero.
CGameWnd::SShotCount CGameWnd::CountStuckShot(int32_t counter, int32_t shotsToFieldDown,
                                              int32_t shotsToNewRow)
{
    int64_t n = (int64_t)counter + 1;
    SShotCount result{0, false, false};
    if (shotsToFieldDown > 0 && n % shotsToFieldDown == 0)
    {
        result.lowerCeiling = true;
        ++n;
    }
    if (shotsToNewRow > 0 && n % shotsToNewRow == 0)
    {
        result.addRow = true;
        ++n;
    }
    result.counter = Saturate(n);
    return result;
}

CGameWnd::CGameWnd()
    : m_bKeyLeft(FALSE), m_bKeyRight(FALSE), m_nRotateStep(0), m_nRotateTicks(0), m_nRotateIncrease(100),
      m_nRotateTurboStep(0), m_nRotateSwitch(0), m_nGameState(GWS_NEW_CLASSIC), m_nGameType(GAME_CLASSIC),
      m_bGameOver(FALSE), m_nPuzzleLevel(0), m_nReportedScore(0), m_pWndMusic(nullptr), m_nLoseDelay(40),
      m_nDimStep(17), m_nDimOpacity(0), m_nDimMax(150), m_crDim(0x141414), m_bOldSaveStays(FALSE),
      m_nShootCounter(1), m_rcWnd{0, 0, 240, 320}, m_rcInfo{}
{
    EnsureDefaultFont();
    LoadMusic();
}

CGameWnd::~CGameWnd()
{
    // The report and the save both read the score and the save reads the whole field and gun; as
    // members these live until this body has ended.
    ReportPlugInResources();
    SaveGameState();
    if (m_pWndMusic)
    {
        m_pWndMusic->Stop();
        m_pWndMusic->Unload();
        delete m_pWndMusic;
        m_pWndMusic = nullptr;
    }
    if (m_pParent)
        m_pParent->SetFocus();
}

void CGameWnd::LoadMusic()
{
    if (m_pWndMusic)
        return;
    // A failed allocation leaves the pointer null and the game without this music; the destructor
    // tests for that.
    m_pWndMusic = new (std::nothrow) CGameMusic();
    if (m_pWndMusic)
        m_pWndMusic->LoadFromSection("mainwnd_music");
}

// ---- Creation

RECT CGameWnd::FieldArea()
{
    int32_t s = g_GuiSettings.FindSectionIndex(LAYOUT_SECTION);
    return RECT{g_GuiSettings.GetInt(s, "wndTopX", 0), g_GuiSettings.GetInt(s, "wndTopY", 0),
                g_GuiSettings.GetInt(s, "wndBotX", 240), g_GuiSettings.GetInt(s, "wndBotY", 320)};
}

CWString CGameWnd::LayoutGameMode() const
{
    CWString mode = m_sGameMode;
    g_GuiSettings.GetString(g_GuiSettings.FindSectionIndex(LAYOUT_SECTION), "gamemode", &mode);
    return mode;
}

void CGameWnd::ReadLayout()
{
    int32_t s = g_GuiSettings.FindSectionIndex(LAYOUT_SECTION);
    m_rcWnd = FieldArea();
    m_rcInfo = RECT{g_GuiSettings.GetInt(s, "infoTopX", 0), g_GuiSettings.GetInt(s, "infoTopY", 0),
                    g_GuiSettings.GetInt(s, "infoBotX", 0), g_GuiSettings.GetInt(s, "infoBotY", 0)};
    m_nRotateIncrease = g_GuiSettings.GetInt(s, "rotateIncrease", 100);
    m_nRotateTurboStep = g_GuiSettings.GetInt(s, "rotateTurboStep", 100);
    m_nRotateSwitch = g_GuiSettings.GetInt(s, "rotateSwitch", 10);
    m_sGameMode = LayoutGameMode();
}

HRESULT CGameWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    CWindow::Create(id, prc, pParent, style | WND_OVERLAY);
    m_sBubbleStore = Wide(CBubbleField::DEFAULT_STORE);
    CreateVersionBox();
    ReadLayout();

    // The three starts are separate tests, not an else chain: a restore or a level that fails sets
    // GWS_NEW_CLASSIC and is caught by the last one.
    if (m_nGameState == GWS_RESTORE)
    {
        if (RestoreGameState() == S_OK)
        {
            m_Gun.StartLoading(FALSE);
            m_Field.SetGun(&m_Gun);
        }
        else
            m_nGameState = GWS_NEW_CLASSIC;
    }
    // m_nGameType is not set here and must already be GAME_PUZZLE, otherwise Tick and
    // WriteMainSection treat the level as a classic game.
    if (m_nGameState == GWS_NEW_PUZZLE)
    {
        CWString level = m_sPuzzleSet;
        CWString number;
        // Set "abc" and level 3 give the name "abc_3". ToAnsi hands over a buffer that is freed
        // below with delete[], which accepts the null of a failed conversion.
        number.Format("_%d", (int)m_nPuzzleLevel);
        level += number;
        char* name = level.ToAnsi();
        if (name && LoadPuzzleLevel(name) == S_OK)
        {
            m_Gun.StartLoading(FALSE);
            m_Field.SetGun(&m_Gun);
            m_Field.m_bIsPuzzle = TRUE;
        }
        else
            m_nGameState = GWS_NEW_CLASSIC;
        delete[] name;
    }
    if (m_nGameState == GWS_NEW_CLASSIC)
        StartClassicGame();

    m_MenuButton.CreateFromSection(IDC_GAME_MENU, nullptr, this, WND_COLORKEY | BS_NOTIFY_ANIM_END,
                                   g_GuiSettings.FindSection("mainwnd_menu_btn"));
    m_Shot.Clear();
    SetFocus();
    // The start state has been used up; from here Tick moves the game, as it does so in
    // GWS_PLAYING alone.
    m_nGameState = GWS_PLAYING;
    PlayGameMusic();
    return S_OK;
}

void CGameWnd::CreateVersionBox()
{
    // The line breaks of the text are a backslash and an n each, as the game has them.
    CWString text;
    text.Format("\\nVelkoFizzlo.\\nVersion %d.%d (%d)\\n%s %s", 1, 1, 879, "May  4 2006",
                g_pBuild && g_pBuild->pszBuildTime ? g_pBuild->pszBuildTime : "11:55:27");
    // A box of the root window; while hidden it takes no input and is neither drawn nor ticked.
    m_VersionBox.CreateFromSection(IDW_VERSION_BOX, text.GetString(), VERSION_BOX_STYLE, 150,
                                   g_GuiSettings.FindSection("message_box"));
    // It stays a window of its own beside the game; OnMessage hides it again when its OK is
    // pressed.
    m_VersionBox.m_bVisible = FALSE;
}

void CGameWnd::StartClassicGame()
{
    // A restore or a level that failed ends here too: the game is a classic one from now on.
    m_nGameType = GAME_CLASSIC;
    // The field goes first, because the gun's ammunition consists of indexes into the field's
    // store of bubble kinds.
    m_Field.Init(m_rcWnd, CLASSIC_FIELD_ROWS, m_Settings.m_nFieldCols, m_sBubbleStore.GetAnsi());
    // Init takes the limits as bombs, chameleons, bonuses: the multicolours fill the second place
    // and the pointers the third, not the order they have in the settings.
    m_Gun.Init(&m_Field, m_Settings.m_nGunAmmoSize, m_Settings.m_nShowNextAmmo, m_Settings.m_nMaxAmmoBomb,
               m_Settings.m_nMaxAmmoMulticolors, m_Settings.m_nMaxAmmoPointers);
    m_Gun.StartLoading(TRUE);
    m_Field.SetGun(&m_Gun);
    m_Field.m_bIsPuzzle = FALSE;
    for (int32_t i = 0; i < m_Settings.m_nFieldInitRows; ++i)
        m_Field.AddRandomRow();
    m_Field.SetShootsToTraceOff(m_Settings.m_nShootsToTraceOff);
    // CountStuckShot adds one before it tests, so with a limit of 20 the ceiling first comes down
    // on the 19th stuck shot: 1 + 19 = 20.
    m_nShootCounter = 1;
}

// ---- Play

HRESULT CGameWnd::Tick(DWORD)
{
    // The order is shot, end of game, then effects and crossbow. A shot that sticks can lower the
    // ceiling or add a row, so the loss is tested after it, in the same tick.
    if (m_nGameState == GWS_PLAYING)
    {
        if (m_Field.m_nTotalBubbleCount > 0 && IsShotFlying())
        {
            if (m_Shot.m_bDiscard)
                m_Shot.Clear();
            else if (m_Field.StepShot(&m_Shot))
            {
                // The shot is cleared before anything else happens, since an occupied m_Shot would
                // keep the next one from being fired.
                m_Shot.Clear();
                SShotCount count = CountStuckShot(m_nShootCounter, m_Settings.m_nShootsToFieldDown,
                                                  m_Settings.m_nShootsToNewRow);
                m_nShootCounter = count.counter;
                if (count.lowerCeiling)
                    m_Field.LowerCeiling();
                if (count.addRow)
                    m_Field.AddRandomRow();
            }
        }
        // An empty field is not yet a cleared one: dying and falling bubbles must finish first,
        // and UpdateEffects below keeps running for them meanwhile.
        if (m_Field.m_nTotalBubbleCount <= 0 && m_Field.m_DyingBubbles.GetSize() == 0 &&
            m_Field.m_FallingBubbles.GetSize() == 0)
            m_nGameState = GWS_CLEARED;
        // Tested after the clearing, so a loss overrides a win found in the same tick. When lost,
        // effects and crossbow stand still at once.
        if (m_Field.m_nLowestBubY >= m_Field.GetRopeLine())
            m_nGameState = GWS_LOSING;
        else
        {
            m_Field.UpdateEffects();
            m_Gun.Tick();
            if (m_bKeyLeft || m_bKeyRight)
            {
                // With the default values (100, 100, 10) a held key turns the crossbow by 100 on
                // each of its first 11 ticks, while the count runs from 0 to 10. Then the step
                // grows by 100 a tick, to 200, 300 and so on, up to MAX_ROTATE_STEP.
                if (m_nRotateTicks > m_nRotateSwitch)
                    m_nRotateStep = (int32_t)std::clamp<int64_t>(
                        (int64_t)m_nRotateStep +
                            (m_bKeyLeft ? -(int64_t)m_nRotateTurboStep : m_nRotateTurboStep),
                        -MAX_ROTATE_STEP, MAX_ROTATE_STEP);
                m_Gun.Rotate(m_nRotateStep);
                // The count stops at its limit, so that a key held for very long cannot overflow
                // it and fall back to the slow step.
                if (m_nRotateTicks < INT32_MAX)
                    ++m_nRotateTicks;
            }
        }
    }
    if (m_nGameState == GWS_LOSING)
    {
        // From 40, the 40th tick in this state brings the count to 0, the tick that found the loss
        // being the first. The count goes on below 0, so the notification repeats on every further
        // tick in this state; the lower bound prevents an overflow.
        if (m_nLoseDelay > INT32_MIN)
            --m_nLoseDelay;
        if (m_nLoseDelay <= 0)
            Notify(CMD_GAME_LOST, (MSGPARAM)(uint32_t)GetScore(), 0);
    }
    else if (m_nGameState == GWS_CLEARED)
    {
        // There is no delay here: the notification goes out in the tick that set GWS_CLEARED. A
        // puzzle level sends no score with it.
        if (m_nGameType == GAME_PUZZLE)
            Notify(CMD_LEVEL_DONE, 0, 0);
        else
            Notify(CMD_GAME_WON, (MSGPARAM)(uint32_t)GetScore(), 0);
    }
    return S_OK;
}

void CGameWnd::Draw(CGameSurface* pSurface, int, int, DWORD)
{
    if (!pSurface)
        return;
    RECT whole{0, 0, pSurface->GetWidth(), pSurface->GetHeight()};
    pSurface->SetClipper(&whole);
    m_Field.Draw(pSurface);
    m_Gun.Draw(pSurface);
    // Drawn last, so that the shot passes over both the field and the crossbow.
    if (IsShotFlying())
        m_Shot.Draw(pSurface);
    pSurface->SetClipper(nullptr);
}

void CGameWnd::DrawOverlay(CGameSurface* pSurface, int, int, DWORD)
{
    if (!pSurface)
        return;
    RECT whole{0, 0, pSurface->GetWidth(), pSurface->GetHeight()};
    pSurface->SetClipper(&whole);
    if (m_nGameState == GWS_LOSING)
    {
        KitEffect effect{0, m_nDimOpacity, 0, {0, 0}};
        pSurface->FillRect(nullptr, m_crDim, KIT_FILL_OPACITY, &effect);
        // Raised after drawing, so the first frame is still clear. From 0 in steps of 17 the ninth
        // frame has 136, and the tenth is held at the maximum of 150 instead of 153.
        m_nDimOpacity = std::min(m_nDimOpacity + m_nDimStep, m_nDimMax);
    }
    pSurface->SetClipper(nullptr);
}

bool CGameWnd::IsShown() const
{
    // Being shown means standing in the parent's list of children; a window without a parent
    // counts as shown.
    if (!m_pParent)
        return true;
    for (const CWindow* child : m_pParent->m_Children)
        if (child == this)
            return true;
    return false;
}

void CGameWnd::Fire()
{
    // Both conditions are needed: m_Shot has room for one bubble, and the gun has to be done with
    // loading the next.
    if (!IsShotFlying() && m_Gun.GetState() == GUN_READY)
        m_Shot = m_Gun.Fire();
}

void CGameWnd::OnKeyDown(int key, DWORD)
{
    if (!IsShown())
    {
        // The in-game menu is open: the paused game takes no keys and forgets the ones held.
        m_bKeyLeft = m_bKeyRight = FALSE;
        return;
    }
    switch (key)
    {
    case KEY_LEFT:
        m_bKeyLeft = TRUE;
        // Every press starts again at the slow step; OnKeyUp can therefore leave the step and the
        // count as they are.
        m_nRotateTicks = 0;
        m_nRotateStep = -m_nRotateIncrease;
        break;
    case KEY_RIGHT:
        m_bKeyRight = TRUE;
        m_nRotateTicks = 0;
        m_nRotateStep = m_nRotateIncrease;
        break;
    case KEY_START:
    case KEY_A:
    case KEY_B:
    case KEY_C:
        Fire();
        break;
    default:
        break;
    }
}

void CGameWnd::OnKeyUp(int key, DWORD)
{
    if (key == KEY_LEFT)
        m_bKeyLeft = FALSE;
    else if (key == KEY_RIGHT)
        m_bKeyRight = FALSE;
}

HRESULT CGameWnd::OnPenDown(int x, int y, const POINT*)
{
    POINT pt{x, y};
    PointToScreen(&pt);
    if (m_nGameState == GWS_LOSING)
        return S_OK;
    // The area is in screen coordinates, hence the conversion above, and its right and bottom
    // edges belong to it. Without an area in the layout all four edges are 0, and just the point
    // (0, 0) is shut out.
    if (m_rcInfo.left <= pt.x && pt.x <= m_rcInfo.right && m_rcInfo.top <= pt.y && pt.y <= m_rcInfo.bottom)
        return S_OK;
    m_Gun.OnPenDown(pt);
    return S_OK;
}

HRESULT CGameWnd::OnPenUp(int, int, const POINT*)
{
    // OnPenUp stands first in the condition so that the drag ends even while a shot is flying; the
    // lifted stylus then fires nothing.
    if (m_Gun.OnPenUp() == GUN_READY_TO_FIRE && !IsShotFlying())
        m_Shot = m_Gun.Fire();
    return S_OK;
}

HRESULT CGameWnd::OnPenDblClick(int, int, const POINT*)
{
    return S_OK;
}

HRESULT CGameWnd::OnPenMove(int x, int y, const POINT*)
{
    POINT pt{x, y};
    PointToScreen(&pt);
    m_Gun.OnPenMove(pt);
    return S_OK;
}

DWORD CGameWnd::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (CWindow::OnMessage(msg, value, extra) == MR_HANDLED)
        return MR_HANDLED;
    if (msg == MSG_PRESSED)
    {
        if (extra == IDC_GAME_MENU)
            Notify(CMD_GAME_MENU, 0, 0);
        return MR_HANDLED;
    }
    // The value is read as a window pointer for this message alone, and not before it is known to
    // be other than 0.
    if (msg == MSG_BOX_RESULT && extra == MB_RESULT_OK && value != 0 &&
        reinterpret_cast<const CWindow*>(value)->m_nID == IDW_VERSION_BOX)
        m_VersionBox.m_bVisible = FALSE;
    return MR_UNHANDLED;
}

// ---- The screen manager's operations

HRESULT CGameWnd::LoadSettings(const char* section)
{
    return m_Settings.Load(section);
}

void CGameWnd::SetPuzzleSet(const WCHAR* set)
{
    if (set)
        m_sPuzzleSet = set;
    else
        m_sPuzzleSet.Empty();
}

int32_t CGameWnd::GetScore()
{
    return m_Gun.GetScore();
}

void CGameWnd::SetScore(int32_t score)
{
    // Both numbers are set together, so a score given from outside is not reported later as points
    // gained.
    m_Gun.SetScore(score);
    m_nReportedScore = score;
}

void CGameWnd::PlayGameMusic()
{
    GetSoundManager()->PlayMusic(SND_MUSIC_GAME, MUSIC_VOLUME, 0);
}

void CGameWnd::StopGameMusic()
{
    GetSoundManager()->StopCurrentMusic();
}

// ---- The saved game

CWString CGameWnd::SavePath(const WCHAR* name)
{
    if (m_sSaveDir.IsEmpty())
        m_sSaveDir = GetSaveFolder();
    // The name is appended as it is, so the folder must end in its own separator. An empty name
    // gives the folder itself, as ReportPlugInResources uses it.
    return m_sSaveDir + name;
}

// Columns, ammunition size and belt length are not written here: RestoreGameState takes them back
// from the loaded field and gun.
void CGameWnd::WriteMainSection(CIniStore& store, int32_t file) const
{
    int32_t s = store.AddSection(file, "maingame", 1024);
    store.SetString(s, "gamemode", m_sGameMode);
    const bool puzzle = m_nGameType == GAME_PUZZLE;
    store.SetInt(s, "gametype", puzzle ? GAME_PUZZLE : GAME_CLASSIC);
    if (puzzle)
    {
        store.SetString(s, "pzl_lvl_name", m_sPuzzleSet);
        store.SetInt(s, "pzl_lvl_num", m_nPuzzleLevel);
    }
    else
        store.SetString(s, "m_sSecName", Wide(m_Settings.GetName()));
    store.SetString(s, "bubblestore", m_sBubbleStore);
    store.SetInt(s, "m_nShootCounter", m_nShootCounter);
    store.SetInt(s, "m_nShootsToFieldDown", m_Settings.m_nShootsToFieldDown);
    store.SetInt(s, "m_nShootsToNewRow", m_Settings.m_nShootsToNewRow);
    store.SetInt(s, "m_nMaxAmmoBomb", m_Settings.m_nMaxAmmoBomb);
    store.SetInt(s, "m_nMaxAmmoPointers", m_Settings.m_nMaxAmmoPointers);
    store.SetInt(s, "m_nMaxAmmoMulticolors", m_Settings.m_nMaxAmmoMulticolors);
}

void CGameWnd::RemoveSavedGame(const CWString& path)
{
    CIniStore old;
    old.SetScramble(TRUE);
    // A file that does not load as a settings file is left alone, since nothing shows that it is a
    // saved game.
    if (old.Load(path.GetString()) < 0)
        return;
    // A link stays: the saved game it points to goes.
    std::u16string target;
    SysFileRemove(SysFileFollowLinks(path.GetString(), &target) ? target.c_str() : path.GetString());
}

HRESULT CGameWnd::SaveGameState()
{
    CWString path = SavePath(SAVED_GAME_NAME);
    // An old file that cannot be read is kept beside the new one, never written over or removed.
    CIniStore old;
    // Set by RestoreGameState when the old file could neither be continued nor put aside; it is
    // not even opened then.
    if (m_bOldSaveStays)
        return S_OK;
    // One that could not be read for lack of memory is no damage: it is replaced as a readable one is.
    if (LoadSavedGame(path.GetString(), &old) == SAVED_GAME_STAYS)
        return S_OK;
    if (m_bGameOver)
    {
        // A lost or won game leaves no saved game.
        RemoveSavedGame(path);
        return S_OK;
    }
    // The new file replaces the old one only once it is whole.
    CIniStore store;
    store.m_bPutAsideInTheWay = true;
    int32_t file = store.NewFile(TRUE);
    WriteMainSection(store, file);
    m_Field.Save(&store, file);
    m_Gun.Save(&store, file);
    // Added after all other sections, because its presence is what LoadSavedGame takes as proof of
    // a whole game.
    store.SetBool(store.AddSection(file, "finalize", 1024), "saved_ok", true);
    // A save that fails leaves no saved game, so that the next start offers no older one.
    const int32_t saved = store.Save(file, path.GetString());
    if (saved != 1)
        RemoveSavedGame(path);
    // From Save a result of -3 is treated as lack of memory, while in LoadSavedGame -3 can also be
    // a file that does not open.
    if (saved == -3)
        CApplication::NoteOutOfMemory();
    return S_OK;
}

// S_OK means the field, the gun and the counters hold the saved game. Any other result sends
// Create to a classic game, and m_bOldSaveStays then tells whether the file at the path must
// survive it.
HRESULT CGameWnd::RestoreGameState()
{
    CWString path = SavePath(SAVED_GAME_NAME);
    // Until the game is restored or the file put aside, this window does not write over it.
    m_bOldSaveStays = TRUE;
    CIniStore store;
    const int32_t found = LoadSavedGame(path.GetString(), &store);
    if (found != SAVED_GAME_FINISHED)
    {
        m_bOldSaveStays = found == SAVED_GAME_STAYS || found == SAVED_GAME_NO_MEMORY;
        return found == SAVED_GAME_NO_MEMORY ? E_OUTOFMEMORY : ERR_FAILED;
    }
    int32_t s = store.FindSectionIndex("maingame");
    if (s < 0)
        return Unrestorable(path, "it holds no game");
    CWString savedMode;
    store.GetString(s, "gamemode", &savedMode);
    m_sGameMode = LayoutGameMode();
    // Without this test a mode lost for lack of memory would look like another layout, and a good
    // file would be put aside.
    if (!ReadWhole(store.FindValue(s, "gamemode"), savedMode))
        return Unrestorable(path, nullptr);
    if (savedMode != m_sGameMode)
        return Unrestorable(path, "it was saved with another layout");

    m_nGameType = store.GetInt(s, "gametype", GAME_CLASSIC) == GAME_PUZZLE ? GAME_PUZZLE : GAME_CLASSIC;
    if (m_nGameType == GAME_PUZZLE)
    {
        store.GetString(s, "pzl_lvl_name", &m_sPuzzleSet);
        m_nPuzzleLevel = store.GetInt(s, "pzl_lvl_num", 0);
    }
    else
    {
        // The section's name is kept for the next save, but the section is not loaded again: the
        // values below come from the saved game itself, even if the layout has changed since.
        CWString name;
        store.GetString(s, "m_sSecName", &name);
        char* ansi = name.ToAnsi();
        m_Settings.SetName(ansi ? ansi : "");
        delete[] ansi;
    }
    m_nShootCounter = store.GetInt(s, "m_nShootCounter", 1);
    m_Settings.m_nShootsToFieldDown = store.GetInt(s, "m_nShootsToFieldDown", 10);
    m_Settings.m_nShootsToNewRow = store.GetInt(s, "m_nShootsToNewRow", 20);
    m_Settings.m_nMaxAmmoBomb = store.GetInt(s, "m_nMaxAmmoBomb", 5);
    m_Settings.m_nMaxAmmoPointers = store.GetInt(s, "m_nMaxAmmoPointers", 5);
    m_Settings.m_nMaxAmmoMulticolors = store.GetInt(s, "m_nMaxAmmoMulticolors", 5);

    RECT area = FieldArea();
    store.GetString(s, "bubblestore", &m_sBubbleStore);
    // The field must be loaded before the gun, whose belt and ammunition refer to the field's
    // kinds. The result tells what is to blame: ERR_BAD_DATA the file, E_OUTOFMEMORY the memory,
    // anything else the layout.
    HRESULT hr = m_Field.Load(&store, area, m_sBubbleStore.GetAnsi());
    if (hr == S_OK)
        hr = m_Gun.Load(&m_Field, &store);
    if (hr == ERR_BAD_DATA)
        return Unrestorable(path, "its field or crossbow does not load");
    if (hr == E_OUTOFMEMORY)
        return Unrestorable(path, nullptr);
    if (hr != S_OK)
    {
        // The layout's pictures, not the file, are at fault.
        if (CApplication::MemoryRanOut())
            return Unrestorable(path, nullptr);
        std::fprintf(stderr,
                     "saved game %s cannot be continued now: its field or crossbow cannot be set up; it is "
                     "left as it is\n",
                     SysUtf16ToUtf8(path.GetString()).c_str());
        // m_bOldSaveStays is still TRUE here, so the classic game started instead does not replace
        // the file.
        return ERR_FAILED;
    }

    m_bOldSaveStays = FALSE;
    // Points from before the save count as reported already, so just those gained from now on go
    // to the shell.
    m_nReportedScore = m_Gun.GetScore();
    m_Settings.m_nFieldCols = m_Field.m_nCols;
    m_Settings.m_nGunAmmoSize = m_Gun.m_nRandBubblesCount;
    m_Settings.m_nShowNextAmmo = m_Gun.m_nShowRandBubble;
    return S_OK;
}

// With a null reason m_bOldSaveStays is left as RestoreGameState set it, TRUE. Otherwise it falls
// once the file has been moved out of the way.
HRESULT CGameWnd::Unrestorable(const CWString& path, const char* reason)
{
    // Memory that ran out is no damage: the file stays, unwritten, and the run ends.
    if (reason == nullptr || CApplication::MemoryRanOut())
    {
        CApplication::NoteOutOfMemory();
        return E_OUTOFMEMORY;
    }
    m_bOldSaveStays = PutAsideSavedGame(path.GetString(), reason) ? FALSE : TRUE;
    return ERR_FAILED;
}

HRESULT CGameWnd::LoadPuzzleLevel(const char* name)
{
    if (!name || !*name)
        return ERR_FAILED;
    const CIniSection* level = g_GuiSettings.FindSection((std::string(name) + "_bubble_field").c_str());
    if (!level)
        return ERR_FAILED;
    m_sGameMode = LayoutGameMode();
    m_nShootCounter = 1;
    m_Settings.m_nShootsToFieldDown = level->GetInt("m_nShootsToFieldDown", 10);
    // A puzzle brings its own fixed sequence of bubbles, so no special ones are allowed for on top
    // of it.
    m_Settings.m_nMaxAmmoBomb = 0;
    m_Settings.m_nMaxAmmoPointers = 0;
    m_Settings.m_nMaxAmmoMulticolors = 0;
    m_Settings.m_nShootsToNewRow = PUZZLE_SHOTS_TO_NEW_ROW;

    RECT area = FieldArea();
    m_sBubbleStore = Wide(CBubbleField::DEFAULT_STORE);
    // The gun is not touched when the field fails. Whatever a failure leaves behind is set up anew
    // by StartClassicGame.
    if (m_Field.LoadLevel(name, area, CBubbleField::DEFAULT_STORE) != S_OK ||
        m_Gun.LoadLevel(&m_Field, name) != S_OK)
        return ERR_FAILED;

    m_Settings.m_nFieldCols = m_Field.m_nCols;
    m_Settings.m_nGunAmmoSize = m_Gun.m_nRandBubblesCount;
    m_Settings.m_nShowNextAmmo = m_Gun.m_nShowRandBubble;
    return S_OK;
}

// ---- The report to the game shell

void CGameWnd::AddReport(CIniStore& store, int32_t file, int32_t gained) const
{
    const WCHAR* pluginName =
        g_pBuild && g_pBuild->pszPluginName ? g_pBuild->pszPluginName : DEFAULT_PLUGIN_NAME;
    int32_t s = store.AddSection(file, "LumbPlugInInfo", 1024);
    store.SetString(s, "plugin_name", CWString(pluginName));
    store.SetInt(s, "res_count", 1);
    store.SetString(s, "1_res_name", CWString(u"water"));
    store.SetInt(s, "1_res_add", gained);
}

HRESULT CGameWnd::ReportPlugInResources()
{
    // Taken in 64 bits, as the difference of two 32-bit scores may not fit in 32. A game without
    // gain writes no report.
    const int64_t gained = (int64_t)GetScore() - m_nReportedScore;
    if (gained <= 0)
        return S_OK;
    const CWString folder = SavePath(u"");
    CRegistryKey key(HKEY_LOCAL_MACHINE,
                     g_pBuild && g_pBuild->pszShellKey ? g_pBuild->pszShellKey : DEFAULT_SHELL_KEY, TRUE);
    CWString path = key.ReadString(PLUGIN_DATA_VALUE, nullptr);

    CIniStore loaded;
    loaded.SetScramble(TRUE);
    // The raw header is checked before the full load. A path that fails either test is dropped,
    // and the report goes to the game's own file instead.
    if (!path.IsEmpty() &&
        (!HasSettingsHeader(path.GetString(), loaded) || loaded.Load(path.GetString()) < 0))
        path.Empty();

    CIniStore report;
    int32_t file;
    if (path.IsEmpty())
    {
        // The game's own file: what is in its way is put aside. A file elsewhere that the shell named is
        // only written.
        report.m_bPutAsideInTheWay = true;
        path = folder + PLUGIN_DATA_NAME;
        file = report.NewFile(TRUE);
        report.SetString(report.AddSection(file, "main", 1024), "Version", CWString(u"1.0"));
        // The shell is told of the new file only once it is on the disk, so that the registry does
        // not point to nothing.
        if (report.Save(file, path.GetString()) == 1)
            key.WriteString(PLUGIN_DATA_VALUE, path.GetString());
    }
    else
    {
        // The report goes into a copy of the file already loaded, so what others have put there is
        // written back with it.
        file = report.CloneFile(&loaded, -1);
        if (file < 0)
            return ERR_FAILED;
    }
    AddReport(report, file, Saturate(gained));
    report.Save(file, path.GetString());
    return S_OK;
}

/*
 * Builds a small game content in memory and runs a real game window on it. The constructor only
 * collects pictures and sections; the first NewGame hands them to the stores through Install, so
 * overrides must come before it, while puzzles may be added at any time. The firing helpers press
 * keys and run frames, watching the gun's state and the shot's index. Results are read from the
 * messages the root recorded and from the files in the temporary program folder.
 */
#include "tests/game/GameWndFixture.h"

#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "tools/lib/CPuzzleText.h"

#include <filesystem>

GameWndFixture::GameWndFixture()
{
    m_Archive.AddSolidStrip(ID_MENU_BUTTON, 20, 20, {0xF81F});
    m_Archive.AddSolidStrip(ID_MENU_BUTTON + 1, 20, 20, {0x8010});
    Override("main_wnd", "gamemode=test\nwndTopX=0\nwndTopY=0\nwndBotX=240\nwndBotY=320\n"
                         "infoTopX=0\ninfoTopY=0\ninfoBotX=60\ninfoBotY=20\n"
                         "rotateIncrease=100\nrotateTurboStep=100\nrotateSwitch=10\n");
    // The text repeats ID_MENU_BUTTON and the number after it, so both must change together. The
    // rect is a corner and a size: 200 0 20 20 is MENU_BUTTON, {200, 0, 220, 20}.
    Override("mainwnd_menu_btn", "rect=200 0 20 20\nrel_ID=4000\npres_ID=4001\n");
    m_Archive.AddSolidStrip(ID_VERSION_BOX, 100, 60, {0x07E0});
    m_Archive.AddSolidStrip(ID_VERSION_BOX + 1, 20, 10, {0x001F});
    m_Archive.AddSolidStrip(ID_VERSION_BOX + 2, 20, 10, {0xFFE0});
    Override("message_box", "image=4010\nok_bnt=version_ok\n");
    Override("version_ok", "rel_ID=4011\npres_ID=4012\n");
    Override("test_lvl",
             "m_nFieldCols=7\nm_nFieldInitRows=3\nm_nShootsToFieldDown=20\nm_nShootsToNewRow=40\n"
             "m_nGunAmmoSize=30\nm_nMaxAmmoBomb=0\nm_nMaxAmmoPointers=0\nm_nMaxAmmoMulticolors=0\n"
             "m_nShowNextAmmo=3\nm_nShootsToTraceOff=3\n");
    m_Root.Create(1, &SCREEN, nullptr, WND_TOPMOST_FIRST);
    g_strProgramDir = (m_Dir.Path().u16string() + u"/").c_str();
}

GameWndFixture::~GameWndFixture()
{
    // Deleted while the program folder is still named, because the window saves as it goes.
    m_pGame.reset();
    g_strProgramDir.Empty();
}

void GameWndFixture::Install()
{
    // A second pass would add the layout and the puzzles to the settings again.
    if (m_bLayoutInstalled)
        return;
    m_Archive.Install();
    m_Settings.Add(LayoutText());
    for (const std::string& puzzles : m_Puzzles)
        m_Settings.Add(puzzles);
    m_bInstalled = true;
    m_bLayoutInstalled = true;
}

void GameWndFixture::AddPuzzles(const std::string& text)
{
    std::string settings, error;
    // A failed assertion returns from here, so a bad text is neither kept nor added.
    ASSERT_TRUE(CPuzzleText::Expand(std::string(KINDS) + "set test_puzzle\n" + text, &settings, &error))
        << error;
    m_Puzzles.push_back(settings);
    // Install will not run again by now, so the text is added directly; before that, Install adds
    // it from m_Puzzles. Either way it goes in once.
    if (m_bLayoutInstalled)
        m_Settings.Add(settings);
}

// A given setup replaces the defaults entirely, so it must choose the difficulty, type and state
// itself. The fixture owns the window; the pointer holds until the next NewGame or EndGame.
CGameWnd* GameWndFixture::NewGame(const std::function<void(CGameWnd&)>& setup)
{
    Install();
    m_pGame.reset();
    m_pGame = std::make_unique<CGameWnd>();
    if (setup)
        setup(*m_pGame);
    else
    {
        m_pGame->LoadSettings("test_lvl");
        m_pGame->SetGameType(GAME_CLASSIC);
        m_pGame->SetState(GWS_NEW_CLASSIC);
    }
    m_pGame->Create(IDW_GAME, &SCREEN, &m_Root, WND_TOPMOST_FIRST);
    return m_pGame.get();
}

CGameWnd* GameWndFixture::NewPuzzle(int32_t level)
{
    return NewGame([level](CGameWnd& game) {
        game.LoadSettings("test_lvl");
        game.SetPuzzleSet(u"test_puzzle");
        game.SetPuzzleLevel(level);
        game.SetGameType(GAME_PUZZLE);
        game.SetState(GWS_NEW_PUZZLE);
    });
}

void GameWndFixture::EndGame()
{
    m_pGame.reset();
}

bool GameWndFixture::UntilReady(int limit)
{
    for (int i = 0; i < limit; ++i)
    {
        // Tested before the frame is run, so a gun that is already ready costs no time. Index 0
        // means that no shot is flying.
        if (m_pGame->m_Gun.GetState() == GUN_READY && m_pGame->m_Shot.GetIndex() == 0)
            return true;
        Frame();
    }
    return false;
}

// The limit applies to each of the two waits, so a call may run up to 800 frames by default.
bool GameWndFixture::FireAndWait(int limit)
{
    if (!UntilReady(limit))
        return false;
    m_Driver.KeyDown(0x0D);
    m_Driver.KeyUp(0x0D);
    // The shot must be flying as soon as the key is handled, before any frame; otherwise nothing
    // was fired and waiting would report a false success.
    if (m_pGame->m_Shot.GetIndex() == 0)
        return false;
    for (int i = 0; i < limit; ++i)
    {
        Frame();
        if (m_pGame->m_Shot.GetIndex() == 0)
            return true;
    }
    return false;
}

CommandList GameWndFixture::Commands()
{
    CommandList commands;
    for (const CRecordedMessage& m : m_Root.m_Messages)
        if (m.msg >= CMD_GAME_LOST && m.msg <= CMD_GAME_MENU)
            commands.emplace_back(m.msg, m.value);
    return commands;
}

bool GameWndFixture::FileExists(const char* name) const
{
    return std::filesystem::exists(m_Dir.Path(name));
}

std::vector<std::string> GameWndFixture::SectionNames(const char* name) const
{
    std::vector<std::string> names;
    CIniStore store;
    // Set before Load, which has to read a scrambled file. A failed load gives an empty list, the
    // same as a file without sections.
    store.SetScramble(TRUE);
    if (store.Load(FilePath(name).c_str()) < 0)
        return names;
    for (const CIniSection* section : store.m_Sections)
        names.push_back(section->m_pName);
    return names;
}

// The game window's tests on the small field and crossbow of BubbleGunFixture (240 x 320, bubbles
// 30 x 30, the crossbow turning about (120, 280), shots flying 5 pixels a tick straight up): a recording
// root window as the game's parent, a memory back buffer and a frame driver, a registry in memory, a
// temporary program folder for the saved game and the shell's file, a seeded random source, the
// classic difficulty "test_lvl" (7 columns), the menu button "mainwnd_menu_btn" (20 x 20 at (200, 0)),
// the version box "message_box" (100 x 60, centred: (70, 120)) and puzzle levels written compactly (the
// letters of FieldGrid.h).
#pragma once

#include "core/base/CRandomSource.h"
#include "game/CGameWnd.h"
#include "tests/game/BubbleGunFixture.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/CFrameDriver.h"
#include "tests/support/CRecordingWindow.h"
#include "tests/support/CWindowTreeReset.h"
#include "tests/support/TestFiles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using CommandList = std::vector<std::pair<DWORD, MSGPARAM>>;

// The same numbers for the same seed: a small linear congruential generator.
class CSeededRandom : public CRandomSource
{
public:
    explicit CSeededRandom(uint32_t seed = 1) : m_nState(seed) { m_pPrevious = CRandomSource::Install(this); }
    ~CSeededRandom() override { CRandomSource::Install(m_pPrevious); }
    int32_t Next() override
    {
        m_nState = m_nState * 1103515245u + 12345u;
        return (int32_t)((m_nState >> 16) & 0x7FFF);
    }

private:
    uint32_t m_nState;
    CRandomSource* m_pPrevious = nullptr;
};

class GameWndFixture : public BubbleGunFixture
{
protected:
    enum : DWORD
    {
        ID_MENU_BUTTON = 4000, // released; + 1 pressed
        ID_VERSION_BOX = 4010, // the box's picture, 100 x 60; + 1, + 2 its OK button
    };
    static constexpr const char* KINDS = "kinds R G Y a:3 b:3 c:3 X:2 C:1\n";
    static constexpr RECT MENU_BUTTON = {200, 0, 220, 20};

    GameWndFixture();
    ~GameWndFixture() override;

    // Keys put in front of every other key of the section, so they replace the fixture's own (call
    // before the layout is installed).
    void OverrideFirst(const std::string& section, const std::string& keys)
    {
        m_Overrides[section] = keys + m_Overrides[section];
    }
    // Installs the archive and the layout, once.
    void Install();
    // Adds puzzle levels in the compact form (the kinds line is put in front); a bad text fails the test.
    void AddPuzzles(const std::string& text);
    // A new game window under the root: setup runs before Create (by default a new classic game of
    // "test_lvl").
    CGameWnd* NewGame(const std::function<void(CGameWnd&)>& setup = {});
    // A puzzle level of the set "test_puzzle".
    CGameWnd* NewPuzzle(int32_t level);
    // Deletes the game window (it reports and saves as it goes).
    void EndGame();
    CGameWnd& Game() { return *m_pGame; }

    // Frames as the application runs them: draw, then tick.
    void Frame() { m_Driver.Frame(); }
    void Frames(int count) { m_Driver.Frames(count); }
    // Frames until the gun is ready and no shot flies, at most limit; false when it never was.
    bool UntilReady(int limit = 400);
    // Fires and runs frames until the shot has stuck (or limit frames); false when it never did.
    bool FireAndWait(int limit = 400);

    // The commands the game sent to its parent, in order, each as (code, value).
    CommandList Commands();
    // The path of a file in the program folder.
    std::u16string FilePath(const char* name) const { return m_Dir.WidePath(name); }
    bool FileExists(const char* name) const;
    // The section names of a scrambled settings file in the program folder, in order.
    std::vector<std::string> SectionNames(const char* name) const;

    CAppTestEnvironment m_Env{"gamewnd"};
    CTestDir m_Dir;
    CWindowTreeReset m_Tree;
    CSeededRandom m_Random{7};
    CRecordingWindow m_Root;
    CMemoryBackBuffer m_Screen{240, 320};
    CFrameDriver m_Driver{&m_Screen, &m_Root};
    std::unique_ptr<CGameWnd> m_pGame;
    std::vector<std::string> m_Puzzles;
    bool m_bLayoutInstalled = false;
};

// The screen manager's own work on a small layout: the stored volumes, the backlight cadence, the show
// delays of the high-score screens and the version box's answer.
#include "core/app/CGameApp.h"
#include "core/settings/CRegistryKey.h"
#include "core/sound/CGameAudio.h"
#include "screens/CScreenManager.h"
#include "tests/screens/ScreenUnit.h"

#include <memory>

namespace
{
class ScreenManagerTest : public ScreenUnitTest
{
protected:
    // The caller owns the manager. Stored volumes and show delays have been read by the time this
    // returns, so a test must write its registry values and layout first.
    std::unique_ptr<CScreenManager> NewManager()
    {
        auto pManager = std::make_unique<CScreenManager>();
        RECT rc = m_BackBuffer.Rect();
        EXPECT_EQ(S_OK, pManager->Create(IDW_ROOT, &rc, nullptr, WND_TOPMOST_FIRST));
        return pManager;
    }
    // The key is opened anew on each call, so the value comes from the registry and not from the
    // manager.
    static DWORD Stored(const WCHAR* name)
    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, FALSE);
        return key.ReadDword(name, REG_NO_DEFAULT);
    }
};

// The device as the backlight step sees it.
struct SDevice
{
    // The manager takes plain function pointers, which carry no object, so the records are static
    // and each run has to clear them.
    static inline bool s_bMains = true;
    static inline std::vector<int> s_Asked; // ticks at which the power was asked
    static inline std::vector<int> s_Set;   // ticks at which the backlight was set
    // Moved on by the test's own loop, so the records hold tick numbers.
    static inline int s_nTick = 0;
    static bool IsOnAcPower()
    {
        s_Asked.push_back(s_nTick);
        return s_bMains;
    }
    static int SetBacklight(int level)
    {
        EXPECT_EQ(-1, level);
        s_Set.push_back(s_nTick);
        return 1;
    }
};
} // namespace

TEST_F(ScreenManagerTest, FirstStartStoresFullVolumes)
{
    // Values other than 64, so that the change to full volume can be seen.
    g_pSpeaker->volumeSounds(5);
    g_pSpeaker->volumeMusics(6);
    auto pManager = NewManager();
    EXPECT_EQ(64u, Stored(u"sound_vol"));
    EXPECT_EQ(64u, Stored(u"music_vol"));
    EXPECT_EQ(64, g_pSpeaker->volumeSounds());
    EXPECT_EQ(64, g_pSpeaker->volumeMusics());
}

TEST_F(ScreenManagerTest, StoredVolumesAreAppliedWithinTheScale)
{
    struct SCase
    {
        DWORD sound, music;
        int speakerSound, speakerMusic;
    };
    // Stored values above the scale are cut to 64. The largest DWORD read as an int would be -1,
    // so it must be limited before it can turn into a negative volume.
    for (const SCase& c : {SCase{10, 20, 10, 20}, SCase{0, 64, 0, 64}, SCase{200, 0xFFFFFFFF, 64, 64}})
    {
        {
            // The inner block closes the key before the manager is created and reads the values.
            CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, TRUE);
            key.WriteDword(u"sound_vol", c.sound);
            key.WriteDword(u"music_vol", c.music);
        }
        auto pManager = NewManager();
        EXPECT_EQ(c.speakerSound, g_pSpeaker->volumeSounds()) << c.sound;
        EXPECT_EQ(c.speakerMusic, g_pSpeaker->volumeMusics()) << c.music;
    }
}

TEST_F(ScreenManagerTest, BacklightIsKeptOnTheFirstTickAndThenEvery301)
{
    for (bool mains : {true, false})
    {
        SCOPED_TRACE(mains ? "mains" : "battery");
        SDevice::s_bMains = mains;
        SDevice::s_Asked.clear();
        SDevice::s_Set.clear();
        auto pManager = NewManager();
        // Replaced before the first tick, because that tick already asks for the power.
        pManager->m_pfnIsOnAcPower = SDevice::IsOnAcPower;
        pManager->m_pfnSetBacklight = SDevice::SetBacklight;
        for (SDevice::s_nTick = 1; SDevice::s_nTick <= 700; ++SDevice::s_nTick)
            pManager->Tick(0);
        // The ticks are 301 apart: 1, 302, 603. The next would be 904, after the loop has ended.
        EXPECT_EQ((std::vector<int>{1, 302, 603}), SDevice::s_Asked);
        // On battery the power is asked at the same ticks, but the backlight is not set.
        std::vector<int> set = mains ? std::vector<int>{1, 302, 603} : std::vector<int>();
        EXPECT_EQ(set, SDevice::s_Set);
    }
}

TEST_F(ScreenManagerTest, ShowDelaysComeFromTheTableSections)
{
    struct SCase
    {
        const char* layout;
        int32_t classic, puzzle;
    };
    // Without the section the delay is 90, with a section that lacks the key it is 30, and a given
    // value is used as it is, 0 included.
    for (const SCase& c : {SCase{"", 90, 90}, SCase{"[hs_classic_wnd]\n[hs_puzzle_wnd]\n", 30, 30},
                           SCase{"[hs_classic_wnd]\nshowDelay=7\n[hs_puzzle_wnd]\nshowDelay=0\n", 7, 0}})
    {
        SCOPED_TRACE(c.layout);
        // The settings must be in place before the manager is created, since it reads the delays
        // then.
        CTestSettings layout(c.layout);
        auto pManager = NewManager();
        EXPECT_EQ(c.classic, pManager->m_nClassicShowDelay);
        EXPECT_EQ(c.puzzle, pManager->m_nPuzzleShowDelay);
    }
}

TEST_F(ScreenManagerTest, DelayOfZeroNeverSwitchesTheTables)
{
    CTestSettings layout("[hs_classic_wnd]\nshowDelay=1\n[hs_puzzle_wnd]\nshowDelay=0\n");
    auto pManager = NewManager();
    // Set directly, so that no menu or command is needed to reach the tables.
    pManager->SetState(ST_OPEN_HIGH_SCORES);
    pManager->Tick(0);
    ASSERT_EQ(ST_HS_CLASSIC, pManager->GetState());
    // A delay of 1 switches on the first tick after the switch; 0 never.
    pManager->Tick(0);
    EXPECT_EQ(ST_HS_PUZZLE, pManager->GetState());
    // 500 ticks are far more than either default delay, 30 or 90, so a 0 taken as "use the
    // default" would switch the table back.
    for (int i = 0; i < 500; ++i)
        pManager->Tick(0);
    EXPECT_EQ(ST_HS_PUZZLE, pManager->GetState());
}

TEST_F(ScreenManagerTest, OnlyTheVersionBoxsOkQuits)
{
    auto pManager = NewManager();
    // The boxes are not created as windows: the manager tells them apart by the id of the pointer
    // it is given.
    CWindow version, other;
    version.m_nID = IDW_VERSION_BOX;
    other.m_nID = IDW_CONFIRM_BOX;
    struct SCase
    {
        CWindow* box;
        MSGPARAM answer;
        int32_t state;
    };
    // The case that quits comes last, as the manager is shared and would stay in ST_QUIT for the
    // others.
    for (const SCase& c :
         {SCase{&other, 1, ST_INTRO}, SCase{&version, 2, ST_INTRO}, SCase{&version, 1, ST_QUIT}})
    {
        // The result is answered as unhandled even when it makes the manager quit.
        EXPECT_EQ(MR_UNHANDLED, pManager->OnMessage(MSG_BOX_RESULT, (MSGPARAM)c.box, c.answer));
        EXPECT_EQ(c.state, pManager->GetState());
    }
}

TEST_F(ScreenManagerTest, GoingSavesTheTablesAndTheOpenScreens)
{
    {
        // The inner block destroys the manager, which is when the files are written.
        auto pManager = NewManager();
        pManager->OnMessage(CMD_INTRO_DONE, 0, 0);
        pManager->Tick(0);
        ASSERT_EQ(ST_MAIN_MENU, pManager->GetState());
    }
    for (const char* file : {"hscores_classic.ino", "hscores_puzzle.ino", "main_menu.ino", "closewnd.ino"})
        EXPECT_TRUE(std::filesystem::exists(m_Dir.Path(file))) << file;
    // Neither global may still point at a window that has been destroyed.
    EXPECT_EQ(nullptr, g_pFocusWindow);
    EXPECT_EQ(nullptr, g_pRootWindow);
}

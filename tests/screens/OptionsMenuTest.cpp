// The options screen's volume bars on a small layout: taps and drags set the speaker's volumes, the
// overlay shows the volume's share of each bar, and both volumes are stored when the screen goes.
#include "core/app/CGameApp.h"
#include "core/settings/CRegistryKey.h"
#include "core/sound/CGameAudio.h"
#include "screens/COptionsMenu.h"
#include "screens/ScreenIds.h"
#include "tests/screens/ScreenUnit.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace
{
// The bars: sound at (20, 100), music at (20, 150), each 101 x 4 from its level picture.
class OptionsMenuTest : public ScreenUnitTest
{
protected:
    // The right edge of a bar is BAR_LEFT + BAR_WIDTH, which is 121.
    static constexpr int BAR_LEFT = 20, SOUND_TOP = 100, MUSIC_TOP = 150, BAR_WIDTH = 101;

    OptionsMenuTest()
    {
        // The two volume rects give a position only. Their zero width and height are filled in
        // from the level picture, so "20 100 0 0" ends up as left 20, top 100, right 121, bottom
        // 104.
        Layout(
            "[options_wnd]\nButtonsShowDelayTicks=2\nBetweenButtonsTicks=1\nsound_vol_rect=20 100 0 0\n"
            "music_vol_rect=20 150 0 0\nsound_vol_img=" +
            std::to_string(PIC_LEVEL) + "\nmusic_vol_img=" + std::to_string(PIC_LEVEL) +
            "\nvol_back_img=" + std::to_string(PIC_BACK) + "\n" + ButtonSection("options_sound_btn", 20, 90) +
            ButtonSection("options_sound_empty_btn", 60, 90) + ButtonSection("options_music_btn", 20, 140) +
            ButtonSection("options_music_empty_btn", 60, 140) + ButtonSection("options_back_btn", 100, 250));
    }
    // The caller owns the menu. Each test keeps it in a local unique_ptr, so it goes before the
    // fixture does.
    COptionsMenu* OpenOptions() { return Open<COptionsMenu>(IDW_OPTIONS, WND_OVERLAY | WND_TOPMOST_FIRST); }
    // Counts the level picture's green pixels over the bar's 4 rows and divides by 4, so 404 green
    // pixels are 101 columns. An incomplete column is rounded away.
    int LevelColumns(int top)
    {
        RECT rc = {BAR_LEFT, top, BAR_LEFT + BAR_WIDTH, top + 4};
        return m_Pixels.Count(rc, RGB(0, 255, 0)) / 4;
    }
};
} // namespace

TEST_F(OptionsMenuTest, BarsTakeTheirSizeFromTheLevelPicture)
{
    std::unique_ptr<COptionsMenu> pMenu(OpenOptions());
    // As vectors, the four edges are compared in one check and printed together when it fails.
    auto edges = [](const RECT& rc) { return std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}; };
    EXPECT_EQ((std::vector<LONG>{20, 100, 121, 104}), edges(pMenu->m_rcSoundBar));
    EXPECT_EQ((std::vector<LONG>{20, 150, 121, 154}), edges(pMenu->m_rcMusicBar));
    // The volume buttons are pictures only.
    for (int32_t id :
         {IDC_OPTIONS_SOUND, IDC_OPTIONS_SOUND_EMPTY, IDC_OPTIONS_MUSIC, IDC_OPTIONS_MUSIC_EMPTY})
        EXPECT_FALSE(pMenu->FindButton(id)->m_bEnabled) << id;
    EXPECT_TRUE(pMenu->FindButton(IDC_OPTIONS_BACK)->m_bEnabled);
}

TEST_F(OptionsMenuTest, TapsAndDragsSetTheVolumes)
{
    std::unique_ptr<COptionsMenu> pMenu(OpenOptions());
    ASSERT_TRUE(UntilOpen(pMenu.get()));
    struct SCase
    {
        const char* name;
        // The press at (121, 104) lies exactly on the right and bottom edges and still has to
        // count as a hit.
        int downX, downY;
        // Once a bar is pressed, only x matters and the result is held within 0 to 64: x = 200
        // would give 114 and becomes 64, x = 5 would be negative and becomes 0. A press off the
        // bars starts no drag, so moving onto the sound bar's left end afterwards must not bring
        // it to 0.
        std::vector<POINT> moves;
        // The division cuts the fraction: (70 - 20) * 64 / 101 = 31.7 gives 31, and (95 - 20) * 64
        // / 101 = 47.5 gives 47.
        int sound, music;
    };
    // The bar is 101 wide: x - left over 101 of 64.
    for (const SCase& c : {SCase{"left edge", 20, 101, {}, 0, 64}, SCase{"right edge", 121, 104, {}, 64, 64},
                           SCase{"middle", 70, 100, {}, 31, 64}, SCase{"music bar", 95, 152, {}, 64, 47},
                           SCase{"drag past the right end", 30, 102, {{60, 102}, {200, 102}}, 64, 64},
                           SCase{"drag past the left end", 100, 102, {{5, 102}}, 0, 64},
                           SCase{"drag off the bar follows x", 30, 102, {{70, 250}}, 31, 64},
                           SCase{"elsewhere", 200, 200, {{20, 102}}, 64, 64}})
    {
        SCOPED_TRACE(c.name);
        // Each case starts from full volumes, so it does not depend on the one before, and the bar
        // that was not touched must still read 64.
        g_pSpeaker->volumeSounds(64);
        g_pSpeaker->volumeMusics(64);
        m_Driver.PenDown(c.downX, c.downY);
        for (const POINT& pt : c.moves)
            m_Driver.PenMove(pt.x, pt.y);
        // The pen is lifted where it last was. Without moves that is the point of the press, as
        // back() must not be called on an empty vector.
        m_Driver.PenUp(c.moves.empty() ? c.downX : c.moves.back().x,
                       c.moves.empty() ? c.downY : c.moves.back().y);
        EXPECT_EQ(c.sound, g_pSpeaker->volumeSounds());
        EXPECT_EQ(c.music, g_pSpeaker->volumeMusics());
        // Lifting the pen has to end the drag, or later moves could still change the volume.
        EXPECT_FALSE(pMenu->m_bDragSound);
        EXPECT_FALSE(pMenu->m_bDragMusic);
    }
}

TEST_F(OptionsMenuTest, MiddleOfABarOf64PixelsIsHalfTheScale)
{
    std::unique_ptr<COptionsMenu> pMenu(OpenOptions());
    // With a width of 64, one pixel is one step of the volume: (32 - 0) * 64 / 64 = 32. The press
    // alone sets it, without a move or a lift.
    pMenu->m_rcSoundBar = RECT{0, 0, 64, 10};
    m_Driver.PenDown(32, 5);
    EXPECT_EQ(32, g_pSpeaker->volumeSounds());
}

TEST_F(OptionsMenuTest, BarWithoutWidthIsIgnored)
{
    std::unique_ptr<COptionsMenu> pMenu(OpenOptions());
    // Left equals right, so the share of the width would be a division by zero. The press at x =
    // 20 is on that edge and must not start a drag.
    pMenu->m_rcSoundBar = RECT{20, 100, 20, 104};
    // A value away from both ends, so a result forced to 0 or 64 would be noticed.
    g_pSpeaker->volumeSounds(40);
    m_Driver.PenDown(20, 102);
    m_Driver.PenMove(30, 102);
    m_Driver.PenUp(30, 102);
    EXPECT_EQ(40, g_pSpeaker->volumeSounds());
    EXPECT_FALSE(pMenu->m_bDragSound);
}

TEST_F(OptionsMenuTest, OverlayShowsTheVolumesShareOnceOpen)
{
    std::unique_ptr<COptionsMenu> pMenu(OpenOptions());
    g_pSpeaker->volumeSounds(64);
    g_pSpeaker->volumeMusics(64);
    // Not during the opening.
    m_Driver.Frame();
    // The volume is already 64, which would fill 101 columns if the overlay were drawn now.
    EXPECT_EQ(0, LevelColumns(SOUND_TOP));
    ASSERT_TRUE(UntilOpen(pMenu.get()));
    struct SCase
    {
        int volume;
        int columns;
    };
    // The columns are 101 * volume / 64, cut to whole ones: 32 gives 50 and 1 gives 1. The music
    // bar gets the remainder of 64, so at volume 1 it shows 101 * 63 / 64 = 99.
    for (const SCase& c : {SCase{64, 101}, SCase{0, 0}, SCase{32, 50}, SCase{1, 1}})
    {
        g_pSpeaker->volumeSounds(c.volume);
        g_pSpeaker->volumeMusics(64 - c.volume);
        // Columns left from the case before would otherwise be counted again.
        m_BackBuffer.Clear(0);
        m_Driver.Draw();
        EXPECT_EQ(c.columns, LevelColumns(SOUND_TOP)) << c.volume;
        EXPECT_EQ(BAR_WIDTH * (64 - c.volume) / 64, LevelColumns(MUSIC_TOP)) << 64 - c.volume;
        // The rest of the bar shows its background.
        RECT rcRest = {BAR_LEFT + c.columns, SOUND_TOP, BAR_LEFT + BAR_WIDTH, SOUND_TOP + 4};
        // At volume 32 this is 51 columns, 204 pixels. At 64 the rect is empty and the count 0.
        EXPECT_EQ((BAR_WIDTH - c.columns) * 4, m_Pixels.Count(rcRest, RGB(0, 0, 255)));
    }
}

TEST_F(OptionsMenuTest, LeavingStoresBothVolumes)
{
    std::unique_ptr<COptionsMenu> pMenu(OpenOptions());
    g_pSpeaker->volumeSounds(12);
    g_pSpeaker->volumeMusics(34);
    // The volumes are written as the menu is destroyed, so this must come before the key is read.
    // The two values differ, which would show them being swapped.
    pMenu.reset();
    CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, FALSE);
    EXPECT_EQ(12u, key.ReadDword(u"sound_vol", REG_NO_DEFAULT));
    EXPECT_EQ(34u, key.ReadDword(u"music_vol", REG_NO_DEFAULT));
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path("options_menu.ino")));
}

/*
 * Checks that the stored system state reads its defaults without writing, comes back as it was
 * set, and is left alone by calls that are refused. Setters and getters meet only in the registry
 * that SetUp installs, so values carry over from call to call within one test. The full-screen
 * test also makes a window record, which goes to the temporary directory.
 */
#include "platform/system/SysState.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "tests/support/RegistryTestEnv.h"

#include <gtest/gtest.h>

namespace
{
// Tests of the stored state run on an in-memory registry.
class SysStateTest : public ::testing::Test
{
protected:
    void SetUp() override { SysRegSetStore(&m_registry); }
    // The store is detached here because m_registry is destroyed right after, and the pointer
    // would otherwise outlive it.
    void TearDown() override { SysRegSetStore(nullptr); }

    CTempRegistryDir m_dir{"state"}; // the window directory
    CSysMemoryRegistry m_registry;
};
} // namespace

TEST_F(SysStateTest, DefaultsWriteNothing)
{
    EXPECT_TRUE(SysIsTaskbarShown());
    EXPECT_EQ(SysGetFullScreenFlags(), 0u);
    EXPECT_EQ(SysGetScreenOrientation(), 0u);
    std::u16string oem = u"unchanged";
    EXPECT_FALSE(SysGetOemText(&oem));
    EXPECT_EQ(oem, u"unchanged");
    SIZE size = SysGetScreenSize();
    EXPECT_EQ(size.cx, 480);
    EXPECT_EQ(size.cy, 640);
    EXPECT_EQ(m_registry.WriteCount(), 0u);
}

TEST_F(SysStateTest, ValuesRoundTripUnderTheReservedKey)
{
    ASSERT_TRUE(SysSetScreenOrientation(2));
    ASSERT_TRUE(SysSetOemText(u"Maker Device \u0416"));
    ASSERT_TRUE(SysSetScreenSize(SIZE{240, 320}));
    // A zero width is refused, and the 240 by 320 read back below shows that the refused call
    // overwrote nothing.
    EXPECT_FALSE(SysSetScreenSize(SIZE{0, 320}));
    ASSERT_TRUE(SysSetTaskbarShown(false));

    EXPECT_EQ(SysGetScreenOrientation(), 2u);
    std::u16string oem;
    ASSERT_TRUE(SysGetOemText(&oem));
    EXPECT_EQ(oem, u"Maker Device \u0416");
    SIZE size = SysGetScreenSize();
    EXPECT_EQ(size.cx, 240);
    EXPECT_EQ(size.cy, 320);
    EXPECT_FALSE(SysIsTaskbarShown());

    std::string text = m_registry.Text();
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Fizzlo\\System]"), std::string::npos) << text;
    EXPECT_NE(text.find("dword \"ScreenWidth\" 0x000000F0"), std::string::npos) << text;

    // A damaged size falls back to the default.
    m_registry.SetText("[HKEY_LOCAL_MACHINE\\Fizzlo\\System]\nhex:4 \"ScreenWidth\" 0100\n"
                       "dword \"ScreenHeight\" 0x00000140\n");
    EXPECT_EQ(SysGetScreenSize().cx, 480);
}

TEST_F(SysStateTest, ShellFullScreenRecordsFlagsAndTaskbar)
{
    SYSWND w = SysWindowCreate(u"Popup", nullptr, RECT{-10, -10, -9, -9}, true);
    ASSERT_NE(w, SYSWND_NONE);
    struct
    {
        DWORD flags;
        bool taskbarAfter;
    } cases[] = {
        {0x2A, false}, // hide taskbar, input-panel button and start icon
        {0x04, false}, // taskbar not named: unchanged
        {0x15, true},  // show all three
        {0x08, true},  {0x02, false},
    };
    // The order of the cases matters: 0x04 expects a hidden taskbar only because 0x2A hid it just
    // before.
    for (const auto& c : cases)
    {
        ASSERT_TRUE(SysShellFullScreen(w, c.flags));
        EXPECT_EQ(SysGetFullScreenFlags(), c.flags);
        EXPECT_EQ(SysIsTaskbarShown(), c.taskbarAfter) << c.flags;
    }
    SysWindowDestroy(w);
    // With the window gone the call must change nothing: 0x15 would have shown the taskbar, but
    // the last case's 0x02 and hidden taskbar remain.
    EXPECT_FALSE(SysShellFullScreen(w, 0x15));
    EXPECT_EQ(SysGetFullScreenFlags(), 0x02u);
    EXPECT_FALSE(SysIsTaskbarShown());
}

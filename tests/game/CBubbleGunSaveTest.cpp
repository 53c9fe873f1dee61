/*
 * Tests how a crossbow's state survives saving, loading and the start of a puzzle level. The
 * fixture writes level sections into the settings, and a helper sends a gun through a scrambled
 * file into a second store. A restored gun is compared only after one more StartLoading, because a
 * save describes the moment before the current bubble was loaded: the loaded bubble comes first in
 * the sequence and the belt follows. Bad data must be refused without changing the gun that was
 * asked to load it.
 */
#include "tests/game/BubbleGunFixture.h"

#include "core/settings/CIniStore.h"
#include "tests/game/ScriptedRandom.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class BubbleGunSaveTest : public BubbleGunFixture
{
protected:
    void SetUp() override
    {
        // Two puzzle levels of 20 bubbles: R G Y R G Y ..., the first used first, and from the last.
        std::string ammo;
        // The kind is i % 3 + 1, so entries 0, 1, 2 are R, G, Y and entry 19 is 19 % 3 + 1 = 2, a
        // G.
        for (int i = 0; i <= 19; ++i)
            ammo += "ammo_idx" + std::to_string(i) + "=" + std::to_string(i % 3 + 1) + "\n";
        // In a level section the count is the index of the last entry: 19 here stands for 20
        // bubbles. A saved game instead stores the true number of entries.
        Override("lvl_bubble_gun", "m_nRandBubblesCount=19\nm_nShowRandBubble=3\nm_nCurRandBubble=0\n"
                                   "m_bShowTrace=1\nm_nShootsToOff=2\n");
        Override("lvl_bubble_gun_ammo", ammo);
        // The same sequence, entered at entry 19, so the belt has to go round to entry 0 for its
        // second bubble.
        Override("end_bubble_gun", "m_nRandBubblesCount=19\nm_nShowRandBubble=3\nm_nCurRandBubble=19\n");
        Override("end_bubble_gun_ammo", ammo);
        // This level has no ammo section to go with it, so loading it has to fail.
        Override("noammo_bubble_gun", "m_nRandBubblesCount=19\nm_nShowRandBubble=3\n");
        ASSERT_EQ(InitGunField(&m_Gun), S_OK);
        // Generation redraws a colour the field lacks, so all three colours stand here to let the
        // scripted draws pass the first time.
        SetGrid(m_Field, {"R G Y R G Y R"});
    }

    // The gun's sections through a scrambled file, as the saved game keeps them.
    void RoundTrip(const CBubbleGun& gun, CIniStore* loaded)
    {
        CIniStore store;
        int32_t file = store.NewFile(TRUE);
        gun.Save(&store, file);
        ASSERT_EQ(store.Save(file, m_Dir.WidePath("gamestate.ino").c_str()), 1);
        // The reading store must expect scrambled text before it loads, to match the file written
        // above.
        loaded->SetScramble(TRUE);
        ASSERT_GE(loaded->Load(m_Dir.WidePath("gamestate.ino").c_str()), 0);
    }

    CTestDir m_Dir;
    CBubbleGun m_Gun;
};

TEST_F(BubbleGunSaveTest, ClassicGameKeepsLoadedBubbleBeltTraceAndScore)
{
    // The bubbles in the crossbow and on the belt differ from the generated sequence, which shows
    // which of the two the save takes.
    Arrange(m_Gun, Y, {BONUS_G, G, BOMB});
    m_Gun.SetScore(1234);
    m_Gun.AddTraceShots(2);
    CIniStore store;
    RoundTrip(m_Gun, &store);

    const CIniSection* ammo = store.FindSection("bubble_gun_ammo");
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(ammo->GetKeys().size(), 4u);
    // The loaded bubble is entry 0 and the belt fills entries 1 to 3, which makes the count 1 + 3
    // = 4.
    const int32_t written[] = {Y, BONUS_G, G, BOMB};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ammo->GetInt(("ammo_idx" + std::to_string(i)).c_str(), -1), written[i]);
    const CIniSection* section = store.FindSection("bubble_gun");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetInt("m_nPuzzleAmmoCount", -9), 0);
    EXPECT_EQ(section->GetInt("m_nRandBubblesCount", -9), 4);
    EXPECT_STREQ(section->FindValue("m_bShowTrace"), "1");
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{G, G, G, G})); // saving changes nothing

    CBubbleGun restored;
    ASSERT_EQ(restored.Load(&m_Field, &store), S_OK);
    // The script starts after Load, so these four draws belong to StartLoading. It uses the last
    // saved entry, then generates: draws 0, 1, 2, 0 give kinds 1, 2, 3, 1.
    CScriptedRandom random{0, 1, 2, 0};
    restored.StartLoading(FALSE);
    EXPECT_EQ(restored.m_Loaded.GetIndex(), Y);
    EXPECT_EQ(BeltKinds(restored), (std::vector<int32_t>{BONUS_G, G, BOMB}));
    EXPECT_EQ(restored.GetScore(), 1234);
    EXPECT_TRUE(restored.m_bShowTrace);
    EXPECT_EQ(restored.m_nShootsToOff, 2);
    // A restored classic game goes on without specials.
    EXPECT_EQ(restored.m_nPuzzleAmmoCount, -1);
    EXPECT_EQ(AmmoKinds(restored), (std::vector<int32_t>{R, G, Y, R}));
    EXPECT_EQ(restored.m_nMaxBomb, 0);
}

TEST_F(BubbleGunSaveTest, PuzzleLevelWalksItsSequenceThenGenerates)
{
    ASSERT_EQ(m_Gun.LoadLevel(&m_Field, "lvl"), S_OK);
    EXPECT_EQ(m_Gun.m_Ammo.GetSize(), 20);
    EXPECT_EQ(m_Gun.m_nRandBubblesCount, 20);
    EXPECT_EQ(m_Gun.m_nPuzzleAmmoCount, 20);
    EXPECT_TRUE(m_Gun.m_bShowTrace);
    EXPECT_EQ(m_Gun.m_nShootsToOff, 2);
    EXPECT_EQ(BeltKinds(m_Gun), (std::vector<int32_t>{R, G, Y}));

    m_Gun.StartLoading(FALSE);
    // Loading n puts entry n - 1 in the crossbow and lowers the count by one. Before loading 2 the
    // count is 21 - 2 = 19 and entry 1, a G, comes up; before loading 16 it is 5.
    for (int loading = 2; loading <= 16; ++loading)
    {
        EXPECT_EQ(m_Gun.m_nPuzzleAmmoCount, 21 - loading);
        m_Gun.StartLoading(FALSE);
        EXPECT_EQ(m_Gun.m_Loaded.GetIndex(), (loading - 1) % 3 + 1) << "loading " << loading;
    }
    // The 17th loading leaves 3 of the sequence, no more than the belt holds: generation takes over.
    CScriptedRandom random{1, 1, 1, 1};
    EXPECT_EQ(m_Gun.m_nPuzzleAmmoCount, 4);
    m_Gun.StartLoading(FALSE);
    EXPECT_EQ(m_Gun.m_nPuzzleAmmoCount, -1);
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{G, G, G, G}));
    EXPECT_EQ(m_Gun.m_nMaxChameleon, 0);
}

TEST_F(BubbleGunSaveTest, PuzzleSaveWithAWrappedCursorRestoresTheSameBelt)
{
    // The level starts at its last entry, so the cursor has gone round when the game is saved.
    ASSERT_EQ(m_Gun.LoadLevel(&m_Field, "end"), S_OK);
    m_Gun.StartLoading(FALSE);
    const int32_t loaded = m_Gun.m_Loaded.GetIndex();
    const std::vector<int32_t> belt = BeltKinds(m_Gun);
    // Four entries have been used by now, 19, 0, 1 and 2: one is in the crossbow and three are on
    // the belt.
    EXPECT_EQ(m_Gun.m_nCurRandBubble, 2);
    CIniStore store;
    RoundTrip(m_Gun, &store);

    CBubbleGun restored;
    ASSERT_EQ(restored.Load(&m_Field, &store), S_OK);
    // This loading uses up one entry again, so equal cursors and counts below mean that the save
    // allowed for it.
    restored.StartLoading(FALSE);
    EXPECT_EQ(restored.m_Loaded.GetIndex(), loaded);
    EXPECT_EQ(BeltKinds(restored), belt);
    EXPECT_EQ(restored.m_nCurRandBubble, 2);
    EXPECT_EQ(restored.m_nPuzzleAmmoCount, m_Gun.m_nPuzzleAmmoCount);
}

TEST_F(BubbleGunSaveTest, DamagedSavesAndLevelsFail)
{
    // Four entries serve one loaded bubble and a belt of three. Kind 8 is the highest the store of
    // 8 kinds has, so it is valid here while 9 is not.
    const std::string good = "[bubble_gun]\nm_nRandBubblesCount=4\nm_nShowRandBubble=3\nm_nCurRandBubble=0\n"
                             "m_bShowTrace=0\nm_nShootsToOff=0\nm_nPuzzleAmmoCount=0\n"
                             "[bubble_gun_ammo]\nammo_idx0=1\nammo_idx1=2\nammo_idx2=3\nammo_idx3=8\n"
                             "[wheel_box]\nplayer_score=5\n";
    // Each case replaces one line of the good save.
    struct Case
    {
        std::string from, to;
    };
    const Case cases[] = {
        {"m_nRandBubblesCount=4", "m_nRandBubblesCount=0"},
        {"m_nRandBubblesCount=4", "m_nRandBubblesCount=-5"},
        {"m_nRandBubblesCount=4", "m_nRandBubblesCount=2000000000"},
        {"m_nRandBubblesCount=4", "m_nRandBubblesCount=5"}, // an entry missing
        {"m_nShowRandBubble=3", "m_nShowRandBubble=0"},
        {"m_nShowRandBubble=3", "m_nShowRandBubble=-1"},
        {"m_nShowRandBubble=3", "m_nShowRandBubble=2000000000"},
        {"ammo_idx1=2", "ammo_idx1=0"},
        {"ammo_idx1=2", "ammo_idx1=9"},
        {"ammo_idx3=8", "ammo_idx3=-3"},
        {"m_nPuzzleAmmoCount=0", "m_nPuzzleAmmoCount=2147483647"},
        {"m_nPuzzleAmmoCount=0", "m_nPuzzleAmmoCount=-2147483648"},
        {"m_nShootsToOff=0", "m_nShootsToOff=2147483647"},
        {"[bubble_gun]", "[bubble_gun_x]"},
        {"[bubble_gun_ammo]", "[bubble_gun_ammo_x]"},
    };
    {
        // The unchanged text has to load first, so that each failure below comes from the one line
        // replaced.
        CIniStore store;
        CTestSettings text(good, &store);
        CBubbleGun gun;
        ASSERT_EQ(gun.Load(&m_Field, &store), S_OK);
        EXPECT_EQ(gun.GetScore(), 5);
    }
    // A running classic game gives the failed loads something to spoil: its sequence, belt and
    // count of -1 must come through every case.
    StartClassic(m_Gun);
    const std::vector<int32_t> ammo = AmmoKinds(m_Gun), belt = BeltKinds(m_Gun);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.to);
        std::string damaged = good;
        damaged.replace(damaged.find(c.from), c.from.size(), c.to);
        CIniStore store;
        CTestSettings text(damaged, &store);
        EXPECT_EQ(m_Gun.Load(&m_Field, &store), ERR_BAD_DATA);
        EXPECT_EQ(AmmoKinds(m_Gun), ammo);
        EXPECT_EQ(BeltKinds(m_Gun), belt);
        EXPECT_EQ(m_Gun.m_nPuzzleAmmoCount, -1);
    }
    // An unknown level, one without ammo and a null name give ERR_FAILED, whereas a damaged save
    // gives ERR_BAD_DATA.
    EXPECT_EQ(m_Gun.LoadLevel(&m_Field, "missing"), ERR_FAILED);
    EXPECT_EQ(m_Gun.LoadLevel(&m_Field, "noammo"), ERR_FAILED);
    EXPECT_EQ(m_Gun.LoadLevel(&m_Field, nullptr), ERR_FAILED);
    EXPECT_EQ(AmmoKinds(m_Gun), ammo);
}

TEST_F(BubbleGunSaveTest, SaveWithoutScoreSectionLoadsWithTheScoreItHad)
{
    CIniStore store;
    // The cursor, trace and puzzle keys are left out as well, and the load still succeeds.
    CTestSettings text("[bubble_gun]\nm_nRandBubblesCount=2\nm_nShowRandBubble=1\n"
                       "[bubble_gun_ammo]\nammo_idx0=1\nammo_idx1=2\n",
                       &store);
    m_Gun.SetScore(77);
    ASSERT_EQ(m_Gun.Load(&m_Field, &store), S_OK);
    EXPECT_EQ(m_Gun.GetScore(), 77);
    // No loading has started, so the belt of one still holds entry 0, the bubble meant for the
    // crossbow.
    EXPECT_EQ(BeltKinds(m_Gun), (std::vector<int32_t>{R}));
}
} // namespace

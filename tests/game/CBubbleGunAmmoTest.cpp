#include "tests/game/BubbleGunFixture.h"

#include "core/settings/CIniStore.h"
#include "tests/game/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Draws are rand() % 13 + 1 on this store of 8 kinds: r gives kind r + 1, and 7 to 12 the chameleon.
class BubbleGunAmmoTest : public BubbleGunFixture
{
protected:
    void SetUp() override { ASSERT_EQ(InitGunField(&m_Gun), S_OK); }

    CBubbleGun m_Gun;
};

TEST_F(BubbleGunAmmoTest, GenerationTable)
{
    // Kinds as the grid's letters: R G Y colours, a b c bonuses, X the bomb, C the chameleon.
    struct Case
    {
        const char* name;
        const char* field; // the first playable row
        const char* belt;
        char loaded;
        int32_t maxBomb, maxChameleon, maxBonus;
        std::vector<int32_t> draws;
        const char* ammo;
    };
    const Case cases[] = {
        {"a colour absent from the field is drawn again",
         "G . . . . . .",
         "R",
         'R',
         0,
         0,
         0,
         {0, 2, 1, 1},
         "GG"},
        {"above the chameleon counts as the chameleon", "R . . . . . .", "R", 'R', 0, 1, 0, {12, 0}, "CR"},
        {"a chameleon on the belt is drawn again",
         "R . . . . . .",
         "RCR",
         'R',
         5,
         5,
         5,
         {7, 0, 0, 0, 0},
         "RRRR"},
        {"a chameleon in the crossbow is drawn again",
         "R . . . . . .",
         "RRR",
         'C',
         5,
         5,
         5,
         {9, 0, 0, 0, 0},
         "RRRR"},
        {"a bomb on the belt is drawn again", "R . . . . . .", "X", 'R', 5, 5, 5, {6, 0, 0}, "RR"},
        {"a bomb elsewhere is taken", "R . . . . . .", "R", 'R', 5, 5, 5, {6, 0}, "XR"},
        {"a bonus on a belt of one is drawn again", "R . . . . . .", "a", 'R', 5, 5, 5, {3, 0, 0}, "RR"},
        {"a bonus on a longer belt is taken", "R . . . . . .", "aR", 'R', 5, 5, 5, {3, 0, 0}, "aRR"},
        {"a bonus in the crossbow with an empty belt is taken", "R . . . . . .", "", 'a', 5, 5, 5, {3}, "a"},
        {"a bonus needs its colour on the field", "G . . . . . .", "R", 'R', 5, 5, 5, {3, 4, 1}, "bG"},
        {"maxima of zero refuse the specials", "Y . . . . . .", "Y", 'Y', 0, 0, 0, {6, 7, 5, 2, 2}, "YY"},
    };
    auto kinds = [](const char* letters) {
        std::vector<int32_t> out;
        for (const char* p = letters; *p; ++p)
            out.push_back(KindOfLetter(*p));
        return out;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetGrid(m_Field, {c.field});
        Arrange(m_Gun, KindOfLetter(c.loaded), kinds(c.belt));
        CScriptedRandom random;
        random.Add(c.draws);
        ASSERT_EQ(m_Gun.GenerateAmmo(c.maxBomb, c.maxChameleon, c.maxBonus, FALSE), S_OK);
        EXPECT_EQ(AmmoKinds(m_Gun), kinds(c.ammo));
        EXPECT_EQ(m_Gun.m_nRandBubblesCount, (int32_t)std::strlen(c.belt) + 1);
        EXPECT_EQ(m_Gun.m_nCurRandBubble, -1);
        EXPECT_TRUE(random.AllDrawn());
    }
}

TEST_F(BubbleGunAmmoTest, EmptyFieldWithoutForceKeepsTheSequence)
{
    SetGrid(m_Field, {"R . . . . . ."});
    Arrange(m_Gun, R, {R});
    {
        CScriptedRandom random{0, 0};
        ASSERT_EQ(m_Gun.GenerateAmmo(1, 1, 1, FALSE), S_OK);
    }
    m_Gun.m_nCurRandBubble = 1;
    SetGrid(m_Field, {});
    CScriptedRandom none;
    EXPECT_EQ(m_Gun.GenerateAmmo(5, 5, 5, FALSE), ERR_FAILED);
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{R, R}));
    EXPECT_EQ(m_Gun.m_nCurRandBubble, 1);
    EXPECT_EQ(m_Gun.m_nMaxBomb, 1); // the maxima of the last generation stay too
}

TEST_F(BubbleGunAmmoTest, ClassicStartGivesFourSpecialsAndCountsNeverReset)
{
    // The field is empty at the start: only chameleons and bombs pass.
    CScriptedRandom random{7, 0, 6, 2, 3, 12, 6};
    StartClassic(m_Gun, 3, 5, 5, 5);
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{CHAMELEON, BOMB, CHAMELEON, BOMB}));
    EXPECT_EQ(m_Gun.m_nChameleonCount, 2);
    EXPECT_EQ(m_Gun.m_nBombCount, 2);
    EXPECT_TRUE(random.AllDrawn());

    // Three more bombs at most in this gun's life, whatever the later calls.
    SetGrid(m_Field, {"R . . . . . ."});
    Arrange(m_Gun, R, {R});
    random.Add({6, 6});
    ASSERT_EQ(m_Gun.GenerateAmmo(5, 5, 5, FALSE), S_OK);
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{BOMB, BOMB}));
    random.Add({6, 6, 0});
    ASSERT_EQ(m_Gun.GenerateAmmo(5, 5, 5, FALSE), S_OK);
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{BOMB, R}));
    EXPECT_EQ(m_Gun.m_nBombCount, 5);
    random.Add({6, 0, 0});
    ASSERT_EQ(m_Gun.GenerateAmmo(5, 5, 5, FALSE), S_OK);
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{R, R}));
    EXPECT_TRUE(random.AllDrawn());
}

TEST_F(BubbleGunAmmoTest, GenerationThatFindsNothingFallsBackAndEnds)
{
    // A start without specials on the empty field: no draw can pass. Each entry ends after its draws
    // with any colour, then with a colour the field holds.
    CScriptedRandom random;
    random.Add(std::vector<int32_t>(CBubbleGun::MAX_DRAWS, 7));
    random.Add({1});
    random.Add(std::vector<int32_t>(CBubbleGun::MAX_DRAWS, 6));
    random.Add({2});
    ASSERT_EQ(m_Gun.Init(&m_Field, 30, 1, 0, 0, 0), S_OK);
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{G, Y}));
    EXPECT_TRUE(random.AllDrawn());

    SetGrid(m_Field, {"Y . . . . . G"});
    random.Add(std::vector<int32_t>(CBubbleGun::MAX_DRAWS, 0)); // red: not on the field
    random.Add({1});                                            // the second colour there, Y
    random.Add(std::vector<int32_t>(CBubbleGun::MAX_DRAWS, 12));
    random.Add({0});
    ASSERT_EQ(m_Gun.GenerateAmmo(0, 0, 0, FALSE), S_OK);
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{Y, G}));
    EXPECT_TRUE(random.AllDrawn());
}

TEST_F(BubbleGunAmmoTest, StoresWithoutSpecialKindsGiveColoursOnly)
{
    struct Case
    {
        const char* store;
        std::vector<int32_t> draws;
        std::vector<int32_t> ammo;
    };
    // Draws are rand() % 3 + 1 over the colours.
    const Case cases[] = {
        {"bubCount=3\n", {2, 0, 1}, {R, G}}, // colours only
        {"bubCount=4\n", {2, 1, 0}, {G, R}}, // a bonus, no bomb, no chameleon
        {"bubCount=7\n", {4, 0}, {G, R}},    // no chameleon
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.store);
        m_Overrides["BubblesStdStore"] = c.store; // in front of the store's own count
        m_Settings.Store().Clear();
        m_Settings.Add(LayoutText());
        CBubbleField field;
        ASSERT_EQ(field.Init(SCREEN, 8, 7, nullptr), S_OK);
        EXPECT_EQ(field.m_nFirstChameleonIdx, -1);
        SetGrid(field, {"R G . . . . ."});
        CBubbleGun gun;
        CScriptedRandom random;
        random.Add(c.draws);
        ASSERT_EQ(gun.Init(&field, 30, 1, 5, 5, 5), S_OK);
        EXPECT_EQ(AmmoKinds(gun), c.ammo);
        EXPECT_TRUE(random.AllDrawn());
    }
}
} // namespace

/*
 * Checks how a settings record fills its ten numbers and its name from a section of the settings.
 * A record starts with defaults; Load takes the values from the named section, uses the default
 * for a missing key, and leaves the record untouched when it fails. ValuesOf turns the record into
 * an array so that a test can compare all ten at once.
 */
#include "game/CGameSettings.h"

#include "tests/support/CTestSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace
{
using Values = std::array<int32_t, 10>;

// The order here is the one kDefaults and the expected rows below are written in; a change must be
// made in all of them.
Values ValuesOf(const CGameSettings& s)
{
    return {s.m_nFieldCols,    s.m_nFieldInitRows,   s.m_nShootsToFieldDown, s.m_nShootsToNewRow,
            s.m_nGunAmmoSize,  s.m_nMaxAmmoBomb,     s.m_nMaxAmmoPointers,   s.m_nMaxAmmoMulticolors,
            s.m_nShowNextAmmo, s.m_nShootsToTraceOff};
}

const Values kDefaults = {10, 3, 20, 40, 30, 5, 5, 5, 3, 3};

class GameSettingsTest : public ::testing::Test
{
protected:
    CTestSettings m_Settings{
        "[only_cols]\nm_nFieldCols=8\n"
        "[all]\nm_nFieldCols=12\nm_nFieldInitRows=4\nm_nShootsToFieldDown=15\n"
        "m_nShootsToNewRow=25\nm_nGunAmmoSize=7\nm_nMaxAmmoBomb=1\nm_nMaxAmmoPointers=2\n"
        "m_nMaxAmmoMulticolors=0\nm_nShowNextAmmo=4\nm_nShootsToTraceOff=6\n"
        "[hex]\nm_nShootsToNewRow=0x10\n"};
};

TEST_F(GameSettingsTest, NewRecordHoldsTheDefaultsAndNoName)
{
    CGameSettings s;
    EXPECT_EQ(ValuesOf(s), kDefaults);
    EXPECT_EQ(s.GetName(), nullptr);
}

TEST_F(GameSettingsTest, LoadReadsEachKeyWithItsDefault)
{
    struct Case
    {
        const char* section;
        Values expected;
    };
    const Case cases[] = {
        {"only_cols", {8, 3, 20, 40, 30, 5, 5, 5, 3, 3}},
        {"all", {12, 4, 15, 25, 7, 1, 2, 0, 4, 6}},
        // Values are decimal: "0x10" reads as 0.
        {"hex", {10, 3, 20, 0, 30, 5, 5, 5, 3, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.section);
        CGameSettings s;
        // The hex case is the one that shows this: it lacks the key, so 10 must replace -99.
        s.m_nFieldCols = -99; // a value not in the section is replaced by its default
        ASSERT_EQ(s.Load(c.section), S_OK);
        EXPECT_EQ(ValuesOf(s), c.expected);
        ASSERT_NE(s.GetName(), nullptr);
        EXPECT_STREQ(s.GetName(), c.section);
    }
}

TEST_F(GameSettingsTest, FailedLoadKeepsEarlierValuesAndName)
{
    CGameSettings s;
    // Every value in this section differs from its default, so a failed load that reset even one
    // would be noticed.
    ASSERT_EQ(s.Load("all"), S_OK);
    const Values before = ValuesOf(s);
    EXPECT_EQ(s.Load("no_such_section"), ERR_FAILED);
    EXPECT_EQ(s.Load(nullptr), ERR_FAILED);
    EXPECT_EQ(ValuesOf(s), before);
    EXPECT_STREQ(s.GetName(), "all");
}

TEST_F(GameSettingsTest, NameIsACopyAndCanBeSetOrCleared)
{
    CGameSettings s;
    char name[] = "only_cols";
    ASSERT_EQ(s.Load(name), S_OK);
    // Both texts have nine characters, so the new one fits the array exactly. A record that kept
    // only the pointer would now show the changed text.
    std::strcpy(name, "changed!!");
    EXPECT_STREQ(s.GetName(), "only_cols");
    s.SetName("medium_lvl");
    EXPECT_STREQ(s.GetName(), "medium_lvl");
    // An empty name and no name are different: the first gives an empty string, the second a null
    // pointer.
    s.SetName("");
    ASSERT_NE(s.GetName(), nullptr);
    EXPECT_STREQ(s.GetName(), "");
    s.SetName(nullptr);
    EXPECT_EQ(s.GetName(), nullptr);
}
} // namespace

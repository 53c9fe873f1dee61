// The puzzle levels of the default content, in both builds: every set has its levels numbered without
// gaps, each with the marker section the next-level screen looks for, and every level loads and can be
// cleared with its own ammunition on the build's real field and crossbow.
#include "core/settings/SettingsStores.h"
#include "tests/game/CPuzzleSolver.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CWindowTreeReset.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr int32_t MIN_LEVELS = 20;

class PuzzleLevelsTest : public ::testing::TestWithParam<std::tuple<const char*, const char*>>
{
protected:
    static RECT FieldArea()
    {
        int32_t s = g_GuiSettings.FindSectionIndex("main_wnd");
        return RECT{g_GuiSettings.GetInt(s, "wndTopX", 0), g_GuiSettings.GetInt(s, "wndTopY", 0),
                    g_GuiSettings.GetInt(s, "wndBotX", 240), g_GuiSettings.GetInt(s, "wndBotY", 320)};
    }

    CWindowTreeReset m_Tree;
};
} // namespace

TEST_P(PuzzleLevelsTest, EveryLevelLoadsAndCanBeCleared)
{
    const auto [program, set] = GetParam();
    CDefaultContent content(program);
    ASSERT_EQ(content.Status(), S_OK);

    int32_t levels = 0;
    while (g_GuiSettings.FindSection((std::string(set) + "_" + std::to_string(levels)).c_str()))
        ++levels;
    EXPECT_GE(levels, MIN_LEVELS);
    // Every level's data has its marker, so no level is cut off from the ones before it.
    CWString name;
    for (int32_t i = g_GuiSettings.FirstSectionName(&name); i >= 0;
         i = g_GuiSettings.NextSectionName(i, &name))
    {
        std::string section = name.GetAnsi();
        const std::string suffix = "_bubble_field";
        if (section.rfind(set, 0) == 0 && section.size() > suffix.size() &&
            section.compare(section.size() - suffix.size(), suffix.size(), suffix) == 0)
        {
            std::string level = section.substr(0, section.size() - suffix.size());
            EXPECT_NE(g_GuiSettings.FindSection(level.c_str()), nullptr) << level;
            EXPECT_LT(std::stoi(level.substr(std::string(set).size() + 1)), levels) << level;
        }
    }

    const RECT area = FieldArea();
    for (int32_t n = 0; n < levels; ++n)
    {
        const std::string level = std::string(set) + "_" + std::to_string(n);
        CPuzzleSolver solver;
        ASSERT_TRUE(solver.Load(level.c_str(), area)) << level;
        std::vector<int32_t> angles;
        EXPECT_TRUE(solver.Solve(&angles))
            << level << ": no way found in " << solver.ShotsTried() << " shots";
        EXPECT_TRUE(solver.Replay(angles)) << level;
        RecordProperty(level, std::to_string(angles.size()) + " of " + std::to_string(solver.AmmoCount()) +
                                  " shots, " + std::to_string(solver.ShotsTried()) + " tried");
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, PuzzleLevelsTest,
                         ::testing::Combine(::testing::Values("fizzlo", "fizzlo_qvga"),
                                            ::testing::Values("easy_puzzle", "medium_puzzle", "hard_puzzle")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                         });

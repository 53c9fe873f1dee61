/*
 * Turns a build's own layout settings into tap scripts and checks for the end-to-end tests. A
 * layout is read first, since the script builders and the screen check take their coordinates from
 * it. The builders only append lines at fixed frame numbers; nothing runs until a script is
 * played. Saved files are read back separately, through a local store.
 */
#include "tests/e2e/BuildLayout.h"

#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "platform/system/SysText.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CWindowTreeReset.h"

#include <gtest/gtest.h>

SBuildLayout ReadBuildLayout(const SBuildRun& build, const std::vector<std::string>& sections)
{
    SBuildLayout layout;
    layout.places = ReadPlaces(build.program, build.width, build.height, sections);
    // Declared before the content, so it is destroyed after it.
    CWindowTreeReset reset;
    CDefaultContent content(build.program);
    EXPECT_EQ(S_OK, content.Status());
    const CIniSection* wnd = g_GuiSettings.FindSection("main_wnd");
    if (wnd == nullptr)
    {
        // Not fatal: the caller still gets the places, with maxScores 0 and an empty gameMode.
        ADD_FAILURE() << build.program << ": no main_wnd";
        return layout;
    }
    layout.crossbow = SPlace{wnd->GetInt("gunCenterX", 0), wnd->GetInt("gunCenterY", 0), 0};
    // A std::string must not be built from null, so a missing key becomes "".
    layout.gameMode = wnd->FindValue("gamemode") ? wnd->FindValue("gamemode") : "";
    layout.maxScores = wnd->GetInt("maxhighscores", 0);
    return layout;
}

void AppendGameLeftByClosing(std::vector<std::string>& script, const SBuildRun& build,
                             const SBuildLayout& layout)
{
    const auto& b = layout.places.buttons;
    Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
    Append(script, Tap(45, b.at("mainmenu_newgame_btn")));
    Append(script, Tap(95, b.at("newgame_startgame_btn")));
    // Shots fall at frames 160, 185 and 210, ahead of the close at 260.
    for (int shot = 0; shot < 3; ++shot)
        Append(script, Tap(160 + 25 * shot, layout.crossbow));
    Append(script, Tap(260, b.at("close")));
}

int AppendLossThenGameLeft(std::vector<std::string>& script, const SBuildRun& build,
                           const SBuildLayout& layout)
{
    const auto& b = layout.places.buttons;
    Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
    const int entry = PlayToALoss(script, layout.places, layout.crossbow);
    Append(script, Tap(entry + 10, b.at("addhscore_ok_btn")));
    // All later frames count from the name entry: with entry 1000, OK is tapped at 1010, the menu
    // at 1090, the start at 1140, and 1240 is returned.
    const int menu = entry + 90;
    Append(script, Tap(menu, b.at("mainmenu_newgame_btn")));
    Append(script, Tap(menu + 50, b.at("newgame_startgame_btn")));
    return menu + 150;
}

void ExpectGameOffered(const SBuildRun& build, const SBuildLayout& layout, const std::filesystem::path& bin,
                       const std::filesystem::path& folder)
{
    CProgramRun run(build.program, folder);
    run.RunInBuildFolder(bin);
    std::vector<std::string> script;
    Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
    // The dump's frame must match the one given to ExpectScreen and lie within the 60 frames
    // played.
    script.push_back("55 dump");
    EXPECT_EQ(0, run.Play(script, 60));
    ExpectScreen(run, 55, layout.places, "continue_continue_btn");
}

std::string SavedValue(const std::filesystem::path& path, const char* section, const char* key)
{
    CIniStore store;
    store.SetScramble(TRUE);
    if (store.Load(SysUtf8ToUtf16(path.c_str()).c_str()) < 0)
        return "";
    const CIniSection* found = store.FindSection(section);
    const char* value = found ? found->FindValue(key) : nullptr;
    // Copied into the returned string, as the store ends here; an empty value looks the same as a
    // missing one.
    return value ? value : "";
}

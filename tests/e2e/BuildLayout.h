// What the end-to-end tests read of a build's layout beyond the buttons (the crossbow's pivot, the
// gamemode its saved games name, the size of its tables), and the values of the settings files a run
// wrote.
#pragma once

#include "tests/e2e/ProgramRun.h"

#include <filesystem>
#include <string>
#include <vector>

struct SBuildLayout
{
    SBuildPlaces places;
    SPlace crossbow; // its pivot: a tap there shoots straight on
    std::string gameMode;
    int32_t maxScores = 0;
};

// The places of the buttons of these layout sections and the rest of the build's layout, read from
// the build's own archives in this process.
SBuildLayout ReadBuildLayout(const SBuildRun& build, const std::vector<std::string>& sections);

// Appends the taps from the intro into a new game (the layout's places of "mainmenu_newgame_btn" and
// "newgame_startgame_btn"), three shots straight on from the crossbow, and the close button at frame
// 260, which ends the run with the game left unfinished.
void AppendGameLeftByClosing(std::vector<std::string>& script, const SBuildRun& build,
                             const SBuildLayout& layout);

// Appends the taps from the intro through a classic game lost with a high score (PlayToALoss) and the
// name entry's OK into a new game (the layout's places of "addhscore_ok_btn", "mainmenu_newgame_btn"
// and "newgame_startgame_btn" besides PlayToALoss's), which is left running: the frames to run, after
// which the window closes.
int AppendLossThenGameLeft(std::vector<std::string>& script, const SBuildRun& build,
                           const SBuildLayout& layout);

// Starts the build from bin once more (a run in folder) and checks that the intro leads to the continue
// menu, which offers a game left (the layout's place of "continue_continue_btn").
void ExpectGameOffered(const SBuildRun& build, const SBuildLayout& layout, const std::filesystem::path& bin,
                       const std::filesystem::path& folder);

// A value of a settings file the game wrote (scrambled); "" when the file, the section or the key is
// missing.
std::string SavedValue(const std::filesystem::path& path, const char* section, const char* key);

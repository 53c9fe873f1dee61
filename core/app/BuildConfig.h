// What differs between the two builds of the game. Each program defines its record in one place
// (programs/fizzlo.cpp, programs/fizzlo_qvga.cpp) and hands it to GameMain.
#pragma once

#include "platform/Types.h"

struct BuildConfig
{
    const WCHAR* pszTitle;         // window title; the class name adds " WndCls"
    const WCHAR* pszGameKey;       // the game's registry key under HKEY_LOCAL_MACHINE
    const WCHAR* pszShellKey;      // the game shell's registry key
    DWORD dwMemoryThreshold;       // free physical memory needed to start, in bytes
    DWORD dwDisplayFlags;          // flags of the kit's display open
    LONG anDisplayArgs[6];         // size words of the kit's display open
    bool bOrientationAtRunTime;    // the orientation call is looked up at every call
    int32_t nHighScoreEntries;     // default length of the high-score lists
    const WCHAR* pszPluginName;    // the game's name in its reports to the game shell
    int32_t nHighScoreRows = 5;    // row buttons on each high-score screen
    int32_t nInstructionPages = 3; // page buttons on the instructions screen
    // The build time that the game window's version text names.
    const char* pszBuildTime = "11:55:27";
    // The gamemode that the build's layout writes into a saved game: it names the build's own folder for
    // the player's files (BuildFolders.h); none keeps them in the shared folder.
    const char* pszGameMode = nullptr;
};

// The build of the running program (set by GameMain before anything else runs).
extern const BuildConfig* g_pBuild;

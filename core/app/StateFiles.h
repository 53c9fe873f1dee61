// The files the game keeps in a build's folder, by name: the only ones whose temporaries ("NAME.tmp")
// a start clears away.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

// The saved game, and the game shell's data file when the game makes it.
inline constexpr const WCHAR* SAVED_GAME_NAME = u"gamestate.ino";
inline constexpr const WCHAR* PLUGIN_DATA_NAME = u"PlugInData.ino";
// The signed score file.
inline constexpr const WCHAR* SCORE_FILE_NAME = u"HighScores.sco";
// The high-score tables, each kept in NAME.ino.
inline constexpr const char* HS_TABLE_CLASSIC = "hscores_classic";
inline constexpr const char* HS_TABLE_PUZZLE = "hscores_puzzle";
// The menus, each keeping its state in NAME.ino.
inline constexpr const WCHAR* MENU_MAIN = u"main_menu";
inline constexpr const WCHAR* MENU_NEW_GAME = u"newgame_menu";
inline constexpr const WCHAR* MENU_CONTINUE = u"continue_menu";
inline constexpr const WCHAR* MENU_OPTIONS = u"options_menu";
inline constexpr const WCHAR* MENU_INSTRUCTIONS = u"instructions";
inline constexpr const WCHAR* MENU_HS_CLASSIC = u"hs_classic";
inline constexpr const WCHAR* MENU_HS_PUZZLE = u"hs_puzzle";
inline constexpr const WCHAR* MENU_ADD_HIGH_SCORE = u"addhscores";
inline constexpr const WCHAR* MENU_YOU_LOSE = u"you_lose";
inline constexpr const WCHAR* MENU_YOU_WIN = u"you_win";
inline constexpr const WCHAR* MENU_PUZZLE_DISPLAY = u"puzzle_dsp";
inline constexpr const WCHAR* MENU_GAME = u"temp_menu";
inline constexpr const WCHAR* MENU_CLOSE = u"closewnd";

// The names (UTF-8) of all of them: the saved game, the shell's data file, the score file, the tables'
// and the menus' files.
std::vector<std::string> StateFileNames();

// The numbers the screens and the screen manager share: the windows of the screens, the commands a
// screen sends to the manager, and the states of the manager's flow.
#pragma once

#include "controls/CPopupWnd.h"
#include "core/app/CGameApp.h"
#include "game/CGameWnd.h"
#include "platform/Types.h"

// Windows of the screens (IDW_ROOT, IDW_GAME and IDW_VERSION_BOX come with the application and the game
// window).
constexpr DWORD IDW_INTRO = 10103;
// From here to 20000 each window has a round number, and the commands named after it begin about a
// hundred higher: 11000 goes with 11101 to 11105, 12000 with 12100 to 12106. No window and command
// share a value here. Check a new number against both lists, since two constants of equal value
// compile without complaint.
constexpr DWORD IDW_MAINMENU = 11000;
constexpr DWORD IDW_NEWGAME = 12000;
constexpr DWORD IDW_OPTIONS = 13000;
constexpr DWORD IDW_HS_CLASSIC = 14000;
constexpr DWORD IDW_HS_PUZZLE = 15000;
constexpr DWORD IDW_CONTINUE = 16000;
// Lies only 500 above the window before it, as 17500 and 18500 do, so the commands that go with
// 16000 have to stay below 16500.
constexpr DWORD IDW_ADDHSCORE = 16500;
constexpr DWORD IDW_YOULOSE = 17000;
constexpr DWORD IDW_YOUWIN = 17500;
constexpr DWORD IDW_PUZZLE_DSP = 18000;
constexpr DWORD IDW_INSTRUCTIONS = 18500;
constexpr DWORD IDW_CLOSE = 19000;
constexpr DWORD IDW_TEMPMENU = 20000;
// Far outside the run of the others: 33554433 needs more than 16 bits while the rest fit in them,
// so a window id must not be cut to a WORD. It still fits int32_t, the type of SMenuButton::nId.
constexpr DWORD IDW_CONFIRM_BOX = 0x2000001;

// Commands to the screen manager (CMD_GAME_* and CMD_LEVEL_DONE come from the game window,
// CMD_POPUP_OPENED from the popup base).
constexpr DWORD CMD_INTRO_DONE = 10104;
// The commands are DWORD here but int32_t in SMenuButton::nCommand. A braced list accepts such a
// constant without a narrowing error as long as its value fits, as these do.
constexpr DWORD CMD_MAINMENU_NEWGAME = 11101;
constexpr DWORD CMD_MAINMENU_BACK = 11102;
constexpr DWORD CMD_MAINMENU_OPTIONS = 11103;
constexpr DWORD CMD_MAINMENU_HIGHSCORES = 11104;
constexpr DWORD CMD_MAINMENU_INSTRUCTIONS = 11105;
// Begins at 100 above its window where 11101 and 13101 begin at 101, so a command's place in its
// group cannot be worked out by one formula for all screens.
constexpr DWORD CMD_NEWGAME_START = 12100;
constexpr DWORD CMD_NEWGAME_BACK = 12101;
constexpr DWORD CMD_NEWGAME_EASY = 12102;
constexpr DWORD CMD_NEWGAME_MEDIUM = 12103;
constexpr DWORD CMD_NEWGAME_HARD = 12104;
constexpr DWORD CMD_NEWGAME_CLASSIC = 12105;
constexpr DWORD CMD_NEWGAME_PUZZLE = 12106;
constexpr DWORD CMD_OPTIONS_VOLUME = 13101;
constexpr DWORD CMD_OPTIONS_VOLUME_EMPTY = 13102;
constexpr DWORD CMD_OPTIONS_BACK = 13103;
constexpr DWORD CMD_HS_CLASSIC_BACK = 14101;
constexpr DWORD CMD_HS_CLASSIC_ROW = 14102;
constexpr DWORD CMD_HS_PUZZLE_BACK = 15101;
constexpr DWORD CMD_HS_PUZZLE_ROW = 15102;
constexpr DWORD CMD_CONTINUE_CONTINUE = 16101;
constexpr DWORD CMD_CONTINUE_MENU = 16102;
constexpr DWORD CMD_CONTINUE_BACK = 16103;
constexpr DWORD CMD_ADDHS_OK = 16601;
constexpr DWORD CMD_ADDHS_UNDER = 16602;
constexpr DWORD CMD_YOULOSE_PLAYAGAIN = 17101;
constexpr DWORD CMD_YOULOSE_MAINMENU = 17102;
// This and the next are 17101 and 17102 raised by 500; 17603 has no counterpart there.
constexpr DWORD CMD_YOUWIN_PLAYAGAIN = 17601;
constexpr DWORD CMD_YOUWIN_MAINMENU = 17602;
constexpr DWORD CMD_YOUWIN_CLOSE = 17603;
constexpr DWORD CMD_PUZZLE_INFO = 18101;
constexpr DWORD CMD_PUZZLE_NEXT_LEVEL = 18102;
constexpr DWORD CMD_PUZZLE_ALL_DONE = 18103;
constexpr DWORD CMD_INSTRUCTIONS_BACK = 18601;
constexpr DWORD CMD_INSTRUCTIONS_PAGE = 18602;
constexpr DWORD CMD_INSTRUCTIONS_UP = 18603;
constexpr DWORD CMD_INSTRUCTIONS_DOWN = 18604;
constexpr DWORD CMD_CLOSE = 19101;
constexpr DWORD CMD_TEMPMENU_MAINMENU = 20101;
constexpr DWORD CMD_TEMPMENU_PLAYAGAIN = 20102;
constexpr DWORD CMD_TEMPMENU_OPTIONS = 20103;
constexpr DWORD CMD_TEMPMENU_BACK = 20104;

// States of the flow: resting states wait for a command, the others are carried out by the next tick.
constexpr int32_t ST_INTRO = 0;
// The state before this one is 0, so zero cannot stand for "no state": a zeroed state variable
// reads as ST_INTRO.
constexpr int32_t ST_PLAYING = 1;
constexpr int32_t ST_MAIN_MENU = 2;
constexpr int32_t ST_OPEN_NEW_GAME = 3;
constexpr int32_t ST_NEW_GAME_MENU = 4;
constexpr int32_t ST_NEW_GAME_BACK = 5;
constexpr int32_t ST_INTRO_DONE = 6;
constexpr int32_t ST_START_GAME = 7;
constexpr int32_t ST_OPEN_OPTIONS = 8;
constexpr int32_t ST_OPTIONS_FROM_MENU = 9;
constexpr int32_t ST_OPTIONS_FROM_GAME = 10;
constexpr int32_t ST_OPTIONS_BACK_TO_MENU = 11;
constexpr int32_t ST_OPTIONS_BACK_TO_GAME_MENU = 12;
constexpr int32_t ST_OPEN_HIGH_SCORES = 13;
constexpr int32_t ST_HS_CLASSIC = 14;
constexpr int32_t ST_HS_CLASSIC_BACK = 15;
// 16 is left out, so adding one to a state does not always give another state.
constexpr int32_t ST_HS_PUZZLE = 17;
constexpr int32_t ST_HS_PUZZLE_BACK = 18;
constexpr int32_t ST_CONTINUE_MENU = 19;
constexpr int32_t ST_CONTINUE_GAME = 20;
constexpr int32_t ST_CONTINUE_TO_MENU = 21;
constexpr int32_t ST_WIN_ENTER_NAME = 22;
constexpr int32_t ST_ENTER_NAME = 23;
constexpr int32_t ST_NAME_ENTERED = 24;
constexpr int32_t ST_GAME_LOST = 25;
constexpr int32_t ST_YOU_LOSE = 26;
constexpr int32_t ST_LOST_ENTER_NAME = 27;
constexpr int32_t ST_LOSE_PLAY_AGAIN = 28;
constexpr int32_t ST_LOSE_TO_MENU = 29;
constexpr int32_t ST_GAME_WON = 30;
constexpr int32_t ST_YOU_WIN = 31;
constexpr int32_t ST_WIN_CLOSED = 32;
constexpr int32_t ST_WIN_PLAY_AGAIN = 33;
constexpr int32_t ST_WIN_TO_MENU = 34;
constexpr int32_t ST_LEVEL_DONE = 35;
constexpr int32_t ST_PUZZLE_INFO = 36;
constexpr int32_t ST_PUZZLE_ALL_DONE = 37;
constexpr int32_t ST_NEXT_LEVEL = 38;
constexpr int32_t ST_PUZZLE_ENTER_NAME = 39;
constexpr int32_t ST_PUZZLE_WON = 40;
constexpr int32_t ST_OPEN_INSTRUCTIONS = 41;
constexpr int32_t ST_INSTRUCTIONS = 42;
constexpr int32_t ST_INSTRUCTIONS_BACK = 43;
constexpr int32_t ST_OPEN_GAME_MENU = 44;
constexpr int32_t ST_GAME_MENU = 45;
constexpr int32_t ST_RESUME_GAME = 46;
constexpr int32_t ST_GAME_MENU_PLAY_AGAIN = 47;
constexpr int32_t ST_GAME_MENU_TO_MAIN = 48;
constexpr int32_t ST_GAME_MENU_OPTIONS = 49;
// 50 and 51 are left out too: there are 50 states, but a table indexed by state needs 53 entries.
constexpr int32_t ST_QUIT = 52;

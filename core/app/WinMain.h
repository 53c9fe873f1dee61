// The program entry of the game, shared by both builds.
#pragma once

#include "core/app/AppConfig.h"
#include "core/app/BuildConfig.h"

#include <string>
#include <vector>

class CGameApp;

constexpr int EXIT_LOW_MEMORY = 0xA23123;
// The exit status of a start-up failure and of a fatal end.
constexpr int EXIT_START_FAILED = 1;
// The icon resource of the main window's class; the program adds it (SysAddIconResource).
constexpr int32_t PROGRAM_ICON_ID = 101;

// The mutex text of the single instance.
extern const WCHAR RUN_ONCE_NAME[];

// True when this is the only copy (the lock is held until the process ends). False when another copy
// holds the lock, or when the lock cannot be made: error (when given) then names the path and reason.
bool AcquireRunOnce(const WCHAR* name, std::string* error = nullptr);
// The first top-level window whose process runs the program of that path (compared without case), or 0.
HWND FindWindowByModule(const WCHAR* modulePath);
// Asks every top-level window to be redrawn.
void RepaintAllWindows();
// The start's message of too little free memory: the build's threshold and the memory available.
void ShowLowMemoryMessage(const BuildConfig& build, DWORD available);
// The message of memory that ran out after the start's check (no figures: the free memory the system
// reports says nothing of the address space the game may still take).
constexpr const WCHAR* OUT_OF_MEMORY_TEXT = u"The game ran out of program memory and has to end.";
void ShowOutOfMemoryMessage();

// The whole life of the program: returns the exit code (0 for a second copy, EXIT_LOW_MEMORY when free
// memory is too low at the start or an allocation failed during the run, EXIT_START_FAILED when the
// start failed or the instance lock could not be made, else the result of Run). A fatal end leaves the
// process at once with EXIT_START_FAILED, writing the recorded error text on stderr. A run that ran out
// of memory shows the start's message and then saves as an ordinary end does (an allocation that fails
// again ends the process at once with EXIT_LOW_MEMORY, see CApplication::RanOutOfMemory).
int WinMain(const BuildConfig& build, void* instance, void* prevInstance, const WCHAR* commandLine, int show);

// main(): the command line is argv[1..] joined by single blanks.
int GameMain(const BuildConfig& build, int argc, char** argv);

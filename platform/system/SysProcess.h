// Programs and processes: own program path, the folder of the game's files, starting and waiting.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

// Full path of the running program ('/' separators).
std::u16string SysGetModulePath();

// Program path of another process; false when it cannot be read (no such process, no access).
bool SysGetProcessPath(int pid, std::u16string& path);

int SysGetProcessId();

// The folder that the builds of the game share, with a trailing '/': the folder of the running program,
// or, for an installed program, the player's data folder. Empty when FIZZLO_PROGRAM_DIR names the state
// folder, and for an installed program without a home.
std::u16string SysGetSharedStateFolder();
// The running build's own folder inside the shared one, with a trailing '/' (empty: the shared folder
// itself). Set by the program entry before any file is read.
void SysSetBuildFolder(const std::u16string& folder);
// The folder in which the game keeps its files, with a trailing '/': FIZZLO_PROGRAM_DIR when set (the
// builds are not kept apart under it), else the build's folder inside the shared folder. Empty for an
// installed program without a home.
std::u16string SysGetStateFolder();
// Makes the folders a start needs before it takes the instance lock, as the first start of an installed
// program does: the player's data folder, which holds the registry with the instance lock and the
// window folder beside it (also when FIZZLO_PROGRAM_DIR keeps the game's files elsewhere), and the
// folder of the game's files. The folders that FIZZLO_REGISTRY and FIZZLO_PROGRAM_DIR name are taken as
// they are. False, told once on stderr, when an installed program has no home or its folder cannot be
// made.
bool SysMakeStartFolders();

// Starts a program with argv = {path, args...}, never through a shell, and
// does not wait. Returns the process id, or -1 (errno says why) when the program cannot be started.
int SysSpawnProcess(const std::u16string& path, const std::vector<std::u16string>& args);

// Waits for a started process: its exit code, 128 + the signal when a signal ended it, -1 on failure.
int SysWaitProcess(int pid);

// Replaces the start of processes (tests record the calls); null restores the real one.
typedef int (*PFN_SYS_SPAWN)(const std::u16string& path, const std::vector<std::u16string>& args);
void SysSetSpawnHook(PFN_SYS_SPAWN hook);

// Ends the process at once with the code: no destructors, no exit handlers.
[[noreturn]] void SysTerminateProcess(int exitCode);

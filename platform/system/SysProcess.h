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

// The folder in which the game keeps its files, with a trailing '/': FIZZLO_PROGRAM_DIR when set,
// else the folder of the running program, or, for an installed program, the player's data folder.
std::u16string SysGetStateFolder();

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

// Where a program keeps the registry and the files it writes. A program in its build folder has the
// registry beside it and keeps everything there. An installed program (no registry beside it, the
// installed registry in the data folder of its prefix) keeps everything in the player's data folder,
// $XDG_DATA_HOME/fizzlo (else ~/.local/share/fizzlo), seeded on first start from the installed registry.
#pragma once

#include <string>

// The registry file's name beside a program, and in the player's data folder.
inline constexpr const char* SYS_REGISTRY_NAME = "fizzlo-registry.txt";
// The installed registry's name in the prefix's data folder.
inline constexpr const char* SYS_INSTALLED_REGISTRY_NAME = "fizzlo-registry.installed";

struct SSysFolders
{
    std::string registry;    // the registry file
    std::string stateFolder; // the folder of the game's files, with a trailing '/'
    std::string seed;        // the installed registry copied to registry when that is missing; empty
                             // for a program in its build folder
};

// The player's data folder for the game: $XDG_DATA_HOME/fizzlo when that is an absolute path, else
// HOME's .local/share/fizzlo (HOME from the environment, else from the user database). Empty when no
// home is known.
std::string SysUserDataFolder(const char* xdgDataHome, const char* home);

// The folders of a program in programDir (no trailing '/'), whose prefix's data folder is
// programDir/shareFromProgram; dataFolder is the player's data folder (when empty, an installed program
// gets no folders, and seeding says why). Looks at the files only.
SSysFolders SysResolveFolders(const std::string& programDir, const std::string& shareFromProgram,
                              const std::string& dataFolder);

// Makes the state folder (and its parents, private to the user) of an installed program. False, with
// the reason in error, when it cannot be made.
bool SysMakeStateFolder(const SSysFolders& folders, std::string* error);
// Makes the state folder and, when the registry is missing, copies the seed there; a registry that
// appears meanwhile (another program seeding it) is kept. False, with the reason in error, when the
// folder or the copy cannot be made.
bool SysSeedRegistry(const SSysFolders& folders, std::string* error);

// For the running program (FIZZLO_REGISTRY and FIZZLO_PROGRAM_DIR are looked at by the callers, and
// win): the registry file, seeded on the first call when installed; the state folder, made on the
// first call when installed. A failure is told once on stderr.
std::string SysDefaultRegistryPath();
std::string SysDefaultStateFolder();

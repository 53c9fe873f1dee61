// Where a program keeps the registry and the files it writes. A program in its build folder has the
// registry beside it and keeps everything there. An installed program (no registry beside it, the
// installed registry in the data folder of its prefix) keeps everything in the player's data folder,
// $XDG_DATA_HOME/fizzlo (else ~/.local/share/fizzlo), seeded on first start from the installed registry.
#pragma once

#include <string>
#include <vector>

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
    std::string home;        // the home that holds the state folder, which must be there: only the
                             // folders in it are made; empty when every missing folder is made
};

// The player's data folder for the game: $XDG_DATA_HOME/fizzlo when that is an absolute path, else
// HOME's .local/share/fizzlo (HOME from the environment when it is an absolute path, else from the
// user database). Empty when no home is known.
std::string SysUserDataFolder(const char* xdgDataHome, const char* home);
// The home that holds that data folder and must be there (its folders .local, .local/share and fizzlo
// are made when missing, never the home itself); empty when the folder is $XDG_DATA_HOME's, which is
// made when missing, or when no home is known.
std::string SysUserHome(const char* xdgDataHome, const char* home);

// The folders of a program in programDir (no trailing '/'), whose prefix's data folder is
// programDir/shareFromProgram; dataFolder is the player's data folder (when empty, an installed program
// gets no folders, and seeding says why), in the home (SysUserHome) when one is given. Looks at the
// files only.
SSysFolders SysResolveFolders(const std::string& programDir, const std::string& shareFromProgram,
                              const std::string& dataFolder, const std::string& home = std::string());

// Makes the state folder of an installed program, with the missing folders above it up to the home
// (each private to the user). False, with the reason in error, when it cannot be made, or when the home
// is not there (it is never made).
bool SysMakeStateFolder(const SSysFolders& folders, std::string* error);
// Makes the state folder and brings the registry up from the seed: a missing registry becomes a copy
// of it (linked into place whole, or, where the folder has no hard links, created exclusively and
// written); a registry that is there gets the keys and values of the seed that it lacks, and keeps its
// own. Both under the lock of the registry's writers (CSysFileRegistry.h), so that two programs seeding
// at once keep one whole registry. False, with the reason in error, when the folder, the copy or the
// additions cannot be made.
bool SysSeedRegistry(const SSysFolders& folders, std::string* error);

// Replaces link() (links followed) in seeding and in SysMakeFolderWithCopies (tests make it fail as a
// file system without hard links does); null restores it.
typedef int (*PFN_SYS_LINK)(const char* from, const char* to);
void SysSetLinkHook(PFN_SYS_LINK hook);
// Is asked before each copy of SysMakeFolderWithCopies: an error number makes that copy fail with it
// (tests: a full disk), 0 lets it be made. Null restores none.
typedef int (*PFN_SYS_COPY_FAULT)(const char* from, const char* to);
void SysSetCopyFaultHook(PFN_SYS_COPY_FAULT hook);

// For the running program (FIZZLO_REGISTRY and FIZZLO_PROGRAM_DIR are looked at by the callers, and
// win): the registry file, seeded on the first call when installed; where it is, without seeding it;
// the state folder, made on the first call when installed (empty when it cannot be made). All are
// empty for an installed program without a home, which writes nothing. A failure is told once on
// stderr.
std::string SysDefaultRegistryPath();
std::string SysDefaultRegistryLocation();
std::string SysDefaultStateFolder();

// Clears what killed writes of the registry left in its folder: the temporary file beside its own name
// and the seed's (never anything beside the file a link there names), under the writers' lock, so that
// no write in progress loses its file. A file or a link there is removed, a link as a link; anything
// else is put aside, told (SysClearOwnTemporary).
void SysRemoveRegistryLeftovers(const std::string& registry);
// Clears "NAME.tmp" of the folder for each of the names (the game's own files, and only those): the
// temporaries of saves that were cut short, or what was planted at their names. A file or a link there
// is removed, a link as a link; anything else is put aside, told (SysClearOwnTemporary).
void SysRemoveLeftoverTemporaries(const std::string& folder, const std::vector<std::string>& names);

// Whether the game can make and replace files in folder: a folder (links followed) that this user may
// write in. False with the reason in reason otherwise.
bool SysFolderWritable(const std::string& folder, std::string* reason);

// The names of the regular files of a folder (links followed), sorted; none when it cannot be read.
std::vector<std::string> SysFolderFiles(const std::string& folder);
// Makes folder (private to the user) holding copies of the named files of source that are there, all
// at once: the copies are made in folder + ".new", which then takes the folder's name. What is in the
// way is never followed: anything but a folder at folder's name (a file, a pipe, a link of any kind) is
// renamed to "FOLDER.unreadable" (numbered when taken), and a leftover folder + ".new" is removed (or
// put aside the same way when it cannot be), each told on stderr. A file that cannot be copied for a
// lasting reason (the player may not read it) stays where it is and gets a line in notCopied; the
// others are copied. One that cannot be copied for a passing reason (no space, a quota, an I/O error)
// is linked in its place as it is now (a second name of the file, which takes no room) and gets a line
// in linked; when it cannot be linked either, the folder is not made, so that a later call makes it
// from the files as they are then. A folder that is there already gets a copy of each named file that
// is still such a link to the same file in source (neither build has written it since), so that a
// split cut short by a full disk is finished once there is room. True when the folder is there
// afterwards; made tells whether it was made now. False, with the reason in error, when it cannot be
// made (nothing is left behind).
bool SysMakeFolderWithCopies(const std::string& folder, const std::string& source,
                             const std::vector<std::string>& names, bool* made,
                             std::vector<std::string>* notCopied, std::vector<std::string>* linked,
                             std::string* error);

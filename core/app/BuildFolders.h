// Each build of the game keeps the player's files (saved game, high-score tables, score file, menu
// states) in a folder of its own inside the folder the builds share: the VGA build in that folder
// itself, as when the builds shared it, the QVGA build in "qvga/" within it.
#pragma once

#include "platform/Types.h"

#include <string>

struct SBuildFolder
{
    const char* pszGameMode; // the gamemode that the build's layout writes into a saved game
    const WCHAR* pszFolder;  // the build's folder inside the shared one; "" for the shared folder itself
};

inline constexpr SBuildFolder g_BuildFolders[] = {{"fizzlo_vga", u""}, {"fizzlo_qvga", u"qvga/"}};

// The folder of the build whose layout has this gamemode; "" (the shared folder) for any other.
const WCHAR* BuildFolderOf(const char* gameMode);

// Keeps the builds' files apart in the shared folder (with its trailing '/'): a build's folder that is
// missing (or has anything but a folder in its way, which is put aside) is made with copies of the
// files that the builds shared (tables, score file, menu states; one that cannot be copied for good is
// told and left out; one that cannot be copied for want of room is told and given to the build as it
// is, by a link that a later start replaces with a copy; SysMakeFolderWithCopies), and a saved game in
// the shared folder goes to the folder of the build whose gamemode it names, unless that folder holds
// one already. A failure is told on stderr.
void SeparateBuildFiles(const std::u16string& shared);

// At the start, under the instance lock: the builds' files kept apart (not under FIZZLO_PROGRAM_DIR,
// which names one build's folder), and the temporaries of the game's own files (StateFileNames) that
// saves cut short left, or that something else took, cleared from the running build's folder
// (SysRemoveLeftoverTemporaries). A build's folder that cannot be written in is told in a message box;
// false then.
bool PrepareStateFolders();

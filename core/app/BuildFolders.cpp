/*
 * Sorts the player's files in the shared state folder into one folder per build, then checks that
 * the running build can write in its own. PrepareStateFolders is the entry: it separates the
 * files, clears leftover temporaries and tests the folder last. SeparateBuildFiles gathers the
 * shared names once, has them copied for each build with a folder of its own, and moves the saved
 * game at the end. The copying and the lookup by gamemode both read g_BuildFolders. A failure to
 * separate files is told on stderr and does not stop the start.
 */
#include "core/app/BuildFolders.h"

#include "core/app/StateFiles.h"
#include "core/settings/CIniStore.h"
#include "platform/system/SysDataFolder.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysMessageBox.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// A file both builds kept when they shared a folder: the tables and the menu states (settings files
// other than the saved game and the report to the game shell) and the score file.
bool IsSharedFile(const std::string& name)
{
    return name == SysUtf16ToUtf8(SCORE_FILE_NAME) ||
           (name.ends_with(".ino") && name != SysUtf16ToUtf8(SAVED_GAME_NAME) &&
            name != SysUtf16ToUtf8(PLUGIN_DATA_NAME));
}

void MoveSavedGame(const std::u16string& shared)
{
    const std::u16string path = shared + SAVED_GAME_NAME;
    CIniStore store;
    store.SetScramble(TRUE);
    if (store.Load(path.c_str()) < 0)
        return;
    int32_t main = store.FindSectionIndex("maingame");
    const char* mode = main >= 0 ? store.FindValue(main, "gamemode") : nullptr;
    // A file without a gamemode gives null here, which yields "" and leaves the file in place, as
    // does "fizzlo_vga". With "fizzlo_qvga" the target becomes shared + "qvga/" + SAVED_GAME_NAME.
    const WCHAR* folder = BuildFolderOf(mode);
    if (folder[0] == 0)
        return;
    const std::u16string to = shared + folder + SAVED_GAME_NAME;
    // A saved game already in the build's folder wins; the shared one then stays where it is.
    if (SysFileExists(to.c_str()))
        return;
    // Cleared first, so that a rename that fails without setting errno prints "failed" and not the
    // reason of some earlier call.
    errno = 0;
    if (!SysFileRename(path.c_str(), to.c_str()))
        std::fprintf(stderr, "the saved game %s of %s cannot be moved to %s: %s\n",
                     SysUtf16ToUtf8(path).c_str(), mode, SysUtf16ToUtf8(to).c_str(),
                     errno ? std::strerror(errno) : "failed");
}
} // namespace

const WCHAR* BuildFolderOf(const char* gameMode)
{
    for (const SBuildFolder& build : g_BuildFolders)
    {
        if (gameMode && std::strcmp(gameMode, build.pszGameMode) == 0)
            return build.pszFolder;
    }
    return u"";
}

void SeparateBuildFiles(const std::u16string& shared)
{
    const std::string base = SysUtf16ToUtf8(shared);
    // Collected before the loop over the builds, so that each of them is offered the same list.
    std::vector<std::string> sharedFiles;
    for (const std::string& name : SysFolderFiles(base))
    {
        if (IsSharedFile(name))
            sharedFiles.push_back(name);
    }
    for (const SBuildFolder& build : g_BuildFolders)
    {
        if (build.pszFolder[0] == 0)
            continue;
        const std::string folder = base + SysUtf16ToUtf8(build.pszFolder);
        bool made = false;
        std::string error;
        std::vector<std::string> notCopied, linked;
        if (!SysMakeFolderWithCopies(folder, base, sharedFiles, &made, &notCopied, &linked, &error))
            std::fprintf(stderr, "%s: the files of %s cannot be kept apart; a later start tries again\n",
                         error.c_str(), build.pszGameMode);
        for (const std::string& line : notCopied)
            std::fprintf(stderr, "%s; it stays where it is, and %s starts without it\n", line.c_str(),
                         build.pszGameMode);
        for (const std::string& line : linked)
            std::fprintf(stderr,
                         "%s; %s gets it as it is now, as a second name of the same file, until a later "
                         "start copies it\n",
                         line.c_str(), build.pszGameMode);
    }
    // Comes after the loop because the rename needs the build's folder to exist.
    MoveSavedGame(shared);
}

bool PrepareStateFolders()
{
    std::u16string shared = SysGetSharedStateFolder();
    if (!shared.empty())
        SeparateBuildFiles(shared);
    std::u16string own = SysGetStateFolder();
    if (own.empty())
        return true;
    SysRemoveLeftoverTemporaries(SysUtf16ToUtf8(own), StateFileNames());
    // Play goes on, but the player learns at once that nothing of it will be kept.
    std::string reason;
    if (SysFolderWritable(SysUtf16ToUtf8(own), &reason))
        return true;
    // The trailing slashes are dropped for the message only: "/a/qvga/" is shown as "/a/qvga",
    // while a lone "/" is kept.
    std::u16string folder = own;
    while (folder.size() > 1 && folder.back() == u'/')
        folder.pop_back();
    std::u16string text =
        u"Games and high scores cannot be saved in " + folder + u": " + SysUtf8ToUtf16(reason.c_str()) + u".";
    SysMessageBox(text.c_str(), u"Velko Fizzlo", MB_OK);
    return false;
}

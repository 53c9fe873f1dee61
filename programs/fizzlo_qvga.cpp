// fizzlo_qvga: the game in its QVGA build.
#include "core/app/CGameApp.h"
#include "core/app/WinMain.h"
#include "platform/system/SysAppWindow.h"
#include "programs/ProgramIcon.h"
#include "screens/CScreenManager.h"

// With nHighScoreEntries at 4, a table that takes its length from the build holds four entries: a
// fifth score enters only if it beats the last one, which AddScore then trims off.
static const BuildConfig s_Build = {
    .pszTitle = u"Velko Fizzlo 1.1",
    .pszGameKey = u"SOFTWARE\\Velkoworks\\Fizzlo SA",
    .pszShellKey = u"SOFTWARE\\Velkoworks\\Lumbrae",
    .dwMemoryThreshold = 4000000,
    .dwDisplayFlags = 0x20,
    .anDisplayArgs = {240, 240, 240, 240, 0, 0},
    .bOrientationAtRunTime = true,
    .nHighScoreEntries = 4,
    .pszPluginName = u"Fizzlo",
    .nHighScoreRows = 4,
    .nInstructionPages = 2,
    .pszBuildTime = "11:53:54",
    .pszGameMode = "fizzlo_qvga",
};

int main(int argc, char** argv)
{
    // The root factory and the icon must be in place before control passes to GameMain.
    SetRootWindowFactory(CScreenManager::NewRoot);
    SysAddIconResource(PROGRAM_ICON_ID, g_ProgramIcon, g_nProgramIconSize, g_nProgramIconSize);
    return GameMain(s_Build, argc, argv);
}

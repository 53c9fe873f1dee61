// fizzlo: the game in its VGA build.
#include "core/app/CGameApp.h"
#include "core/app/WinMain.h"
#include "platform/system/SysAppWindow.h"
#include "programs/ProgramIcon.h"
#include "screens/CScreenManager.h"

// CHighScoreTable reads nHighScoreEntries of the running build: the list length when the layout
// has no "main_wnd", and the score file's maximum in every case.
static const BuildConfig s_Build = {
    .pszTitle = u"Velko Fizzlo VGA 1.1",
    .pszGameKey = u"SOFTWARE\\Velkoworks\\Fizzlo VGA SA",
    .pszShellKey = u"SOFTWARE\\Velkoworks\\Lumbrae VGA",
    .dwMemoryThreshold = 8000000,
    .dwDisplayFlags = 0x8020,
    .anDisplayArgs = {240, 320, 240, 320, 0, 0},
    .bOrientationAtRunTime = false,
    .nHighScoreEntries = 5,
    .pszPluginName = u"Fizzlo",
    .nHighScoreRows = 5,
    .nInstructionPages = 3,
    .pszGameMode = "fizzlo_vga",
};

int main(int argc, char** argv)
{
    // GameMain's result becomes the exit code, so the factory and the icon are registered before
    // it is called.
    SetRootWindowFactory(CScreenManager::NewRoot);
    SysAddIconResource(PROGRAM_ICON_ID, g_ProgramIcon, g_nProgramIconSize, g_nProgramIconSize);
    return GameMain(s_Build, argc, argv);
}

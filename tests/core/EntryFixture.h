// Runs of the program entry in the test process: the two builds' settings, the message boxes and
// keeper starts recorded, a free-memory figure, and a gui archive the game accepts. Header only: the
// allocation tests (tests/alloc) run the entry too.
#pragma once

#include "core/app/CGameApp.h"
#include "core/app/WinMain.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniStore.h"
#include "core/settings/CRegistryKey.h"
#include "platform/system/SysInstance.h"
#include "platform/system/SysMessageBox.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysText.h"
#include "tests/support/AppTestEnvironment.h"
#include "tools/lib/CArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Inline, so all the sources that include this header share one object. Pass the same
// configuration to SeedContent and RunEntry, since the archive is listed under that
// configuration's pszGameKey.
inline const BuildConfig s_Vga = {u"Velko Fizzlo VGA 1.1",
                                  u"SOFTWARE\\Velkoworks\\Fizzlo VGA SA",
                                  u"SOFTWARE\\Velkoworks\\Lumbrae VGA",
                                  8000000,
                                  0x8020,
                                  {240, 320, 240, 320, 0, 0},
                                  false,
                                  5};
inline const BuildConfig s_Qvga = {u"Velko Fizzlo 1.1",
                                   u"SOFTWARE\\Velkoworks\\Fizzlo SA",
                                   u"SOFTWARE\\Velkoworks\\Lumbrae",
                                   4000000,
                                   0x20,
                                   {240, 240, 240, 240, 0, 0},
                                   true,
                                   4};

struct SBox
{
    std::u16string text, caption;
    UINT type;
};
// The hooks are plain functions with no object to write to, so their records are globals shared by
// all tests in the process.
inline std::vector<SBox> g_boxes;
inline void RecordBox(const std::u16string& text, const std::u16string& caption, UINT type)
{
    g_boxes.push_back(SBox{text, caption, type});
}

struct SSpawn
{
    std::u16string path;
    std::vector<std::u16string> args;
};
inline std::vector<SSpawn> g_spawns;
// What RecordSpawn returns to the code that asked for the start. The fixture's constructor resets
// it to 99, so set another result after the fixture is made.
inline int g_nSpawnResult = 99;
// Starts no process; it only notes the request and answers with the chosen result.
inline int RecordSpawn(const std::u16string& path, const std::vector<std::u16string>& args)
{
    g_spawns.push_back(SSpawn{path, args});
    return g_nSpawnResult;
}

// Hooks and a free-memory figure for one test; restored at the end.
class CEntryFixture
{
public:
    // m_Env is built first because its folder becomes the program directory. The free-memory
    // figure is text because it is passed on through an environment variable.
    explicit CEntryFixture(const char* name, const char* freeMemory = "100000000") : m_Env(name)
    {
        ::setenv("FIZZLO_FAKE_FREE_MEMORY", freeMemory, 1);
        ::setenv("FIZZLO_PROGRAM_DIR", m_Env.Folder().c_str(), 1);
        // Cleared here and not in the destructor, so the records stay readable after the fixture
        // ends, until the next one is made.
        g_boxes.clear();
        g_spawns.clear();
        g_nSpawnResult = 99;
        SysSetMessageBoxHook(RecordBox);
        SysSetSpawnHook(RecordSpawn);
    }
    // Hooks are set to null, not to what was there before, so fixtures must not overlap: the inner
    // one would switch off the outer one's recording.
    ~CEntryFixture()
    {
        SysSetMessageBoxHook(nullptr);
        SysSetSpawnHook(nullptr);
        // The constructor sets no factory; this drops one that the test itself may have installed.
        SetRootWindowFactory(nullptr);
        SysReleaseRunOnce();
        ::unsetenv("FIZZLO_FAKE_FREE_MEMORY");
        ::unsetenv("FIZZLO_PROGRAM_DIR");
        // The settings and the resource manager are globals that outlive a run, so their contents
        // would carry over into the next test. The manager may be null if the run never got as far
        // as making it.
        g_GuiSettings.Clear();
        if (g_pResourceManager)
            g_pResourceManager->RemoveAll();
    }
    CEntryFixture(const CEntryFixture&) = delete;
    CEntryFixture& operator=(const CEntryFixture&) = delete;

    CAppTestEnvironment& Env() { return m_Env; }

    // A gui archive the game accepts, listed under the build's key.
    void SeedContent(const BuildConfig& build)
    {
        // The descriptor lists one item, "1", whose value 2 is the number the layout is added
        // under in the archive below. Change the two together.
        CIniStore store;
        int32_t file = store.NewFile(FALSE);
        int32_t main = store.AddSection(file, "main", 64);
        store.SetRaw(main, "filter", "1.0");
        store.SetRaw(main, "type", "gui");
        store.SetRaw(main, "count", "1");
        store.SetRaw(main, "1", "2");
        // BuildImage hands over a malloc block, which this method frees further down.
        BYTE* descriptor = nullptr;
        int32_t descriptorSize = 0;
        store.BuildImage(file, &descriptor, &descriptorSize);
        CIniStore layout;
        int32_t lf = layout.NewFile(FALSE);
        layout.AddSection(lf, "layout", 16);
        BYTE* image = nullptr;
        int32_t imageSize = 0;
        layout.BuildImage(lf, &image, &imageSize);
        CArchiveWriter writer;
        writer.AddEntry(1, u"descriptor", u"INI", descriptor, (size_t)descriptorSize);
        writer.AddEntry(2, u"layout", u"INI", image, (size_t)imageSize);
        std::free(descriptor);
        std::free(image);
        std::u16string path = SysUtf8ToUtf16((m_Env.Folder() + "/gui.arc").c_str());
        // ASSERT_EQ returns from SeedContent only, leaving the registry unwritten; the calling
        // test goes on unless it checks for a fatal failure.
        ASSERT_EQ(writer.WriteFile(path.c_str()), S_OK);
        // Lists the archive only once it is on disk: value "1" holds its path and ResCount says
        // there is one.
        CRegistryKey key(HKEY_LOCAL_MACHINE, build.pszGameKey, true);
        key.WriteString(u"1", path.c_str());
        key.WriteDword(u"ResCount", 1);
    }

private:
    // The destructor's body runs before this member is destroyed, so the environment still exists
    // during the clean-up.
    CAppTestEnvironment m_Env;
};

// The address of a static serves as the instance handle: it is non-null and the same for every
// run. Make a CEntryFixture first, so that message boxes and process starts are recorded.
inline int RunEntry(const BuildConfig& build, const WCHAR* commandLine)
{
    static int instance = 0;
    return WinMain(build, &instance, nullptr, commandLine, 1);
}

/*
 * Drives CGameApp from start-up to teardown in a made-up environment, with archives built on the
 * spot and a root window that logs what reaches it. The start-up tests write archives and registry
 * values, run InitInstance, then compare its result with the section names in the global settings
 * stores and with the recorded message boxes. The later tests open the display while a root window
 * factory is set, then call DrawFrame, UpdateFrame and input handlers by hand. Stores, factory,
 * message box hook and several window pointers are process-wide, so a test that sets one has to
 * put it back for the next.
 */
#include "core/app/CGameApp.h"
#include "core/app/BuildConfig.h"
#include "core/graphics/CBitmapFont.h"
#include "core/graphics/CFrameSet.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniStore.h"
#include "core/settings/CRegistryKey.h"
#include "core/sound/CSoundItem.h"
#include "core/window/CWindow.h"
#include "platform/kit/CKitDisplay.h"
#include "platform/system/SysLibrary.h"
#include "platform/system/SysMessageBox.h"
#include "platform/system/SysText.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/CTestArchive.h"
#include "tools/lib/CArchiveWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
AppConfig GameConfig()
{
    // Static because the configuration carries its address, which has to stay valid after this
    // function returns.
    static int instance = 0;
    return AppConfig{&instance, u"Fizzlo Game Test",        nullptr, 30, 30, 0x8020, 1, 0, 0,
                     0,         {240, 320, 240, 320, 0, 0}, 101};
}

// A settings image of sections given as {section, {key, value}...}.
std::vector<BYTE> SettingsImage(
    const std::vector<std::pair<std::string, std::map<std::string, std::string>>>& sections)
{
    CIniStore store;
    int32_t file = store.NewFile(FALSE);
    for (const auto& [name, entries] : sections)
    {
        int32_t s = store.AddSection(file, name.c_str(), 256);
        // The map hands its entries over sorted by key as text, whatever order the caller wrote
        // them in: "+10" before "09", and "10" before "9". The descriptor order test below relies
        // on that.
        for (const auto& [key, value] : entries)
            store.SetRaw(s, key.c_str(), value.c_str());
    }
    BYTE* image = nullptr;
    int32_t size = 0;
    // An EXPECT rather than an ASSERT, because googletest's ASSERT macros return without a value
    // and so do not compile in a function that returns one.
    EXPECT_EQ(store.BuildImage(file, &image, &size), 1);
    // The image belongs to this function once BuildImage has filled in the pointer, so it is
    // copied into the vector before it is freed.
    std::vector<BYTE> bytes(image, image + size);
    std::free(image);
    return bytes;
}

// Packs the entries into one archive and returns its path as UTF-16, the form in which the
// registry lists it. An entry's name comes from its id in decimal, so id 256 is stored as "e256".
// A failed step is reported, but the path is returned all the same.
std::u16string WriteArchive(const std::string& path, const std::map<DWORD, std::vector<BYTE>>& entries)
{
    CArchiveWriter writer;
    for (const auto& [id, data] : entries)
        EXPECT_EQ(writer.AddEntry(id, u"e" + SysUtf8ToUtf16(std::to_string(id).c_str()), u"INI", data.data(),
                                  data.size()),
                  S_OK);
    std::u16string wide = SysUtf8ToUtf16(path.c_str());
    EXPECT_EQ(writer.WriteFile(wide.c_str()), S_OK);
    return wide;
}

// Filled by RecordBox while that is the message box hook, one "caption|text" string for each box.
// Entries pile up until a test clears them, so a test that counts boxes empties the list before
// the start it looks at.
std::vector<std::u16string> g_boxes;
void RecordBox(const std::u16string& text, const std::u16string& caption, UINT)
{
    g_boxes.push_back(caption + u"|" + text);
}

// Empties the process-wide stores so that a case sees just the sections its own InitInstance
// loaded. It has to run before the application under test starts, and again at the end so that
// nothing stays behind for other tests. A null resource manager is accepted.
void ResetStores()
{
    g_GuiSettings.Clear();
    g_AddonSettings.Clear();
    g_SoundSettings.Clear();
    if (g_pResourceManager)
        g_pResourceManager->RemoveAll();
}

// A window that records what reaches it and whether the frame lock was held at the time.
class CProbeWindow : public CWindow
{
public:
    // Points into the application under test, so it has to be null again once that application is
    // gone. While it is null, Note does not probe and writes "unlocked" whatever the real state
    // is.
    static std::recursive_mutex* s_pLock;
    std::vector<std::string> log;

    void Draw(CGameSurface*, int, int, DWORD) override { Note("Draw"); }
    HRESULT Tick(DWORD) override
    {
        Note("Tick");
        return 0;
    }
    HRESULT OnPenDown(int, int, const POINT*) override
    {
        Note("PenDown");
        return 0;
    }

private:
    // Logs the event with the state of the frame lock at that moment, for example "Tick locked".
    // The text is compared word for word by the lock test, and its first word is used to count
    // draws in the memory test.
    void Note(const char* what)
    {
        bool held = false;
        if (s_pLock)
        {
            // The lock is recursive, so try_lock on the thread that already holds it would succeed
            // and look like a free lock. A second thread is refused while the caller holds it,
            // which is what shows that it is held.
            std::thread other([&] {
                held = !s_pLock->try_lock();
                // A lock this thread did get must be given back here, since a mutex may be
                // unlocked only by the thread that owns it.
                if (!held)
                    s_pLock->unlock();
            });
            // Joined before held is read: the thread writes that local by reference.
            other.join();
        }
        log.push_back(std::string(what) + (held ? " locked" : " unlocked"));
    }
};
std::recursive_mutex* CProbeWindow::s_pLock = nullptr;
// The window MakeProbe made last. Nothing here deletes it, and the tests use it just while the
// application that received it is alive.
CProbeWindow* g_pProbe = nullptr;

// Given to SetRootWindowFactory, so the application makes this window as its root. The copy in
// g_pProbe lets the test post requests to the window and read its log.
CWindow* MakeProbe()
{
    g_pProbe = new CProbeWindow();
    return g_pProbe;
}

// A root window that checks, as it is destroyed, that what the screens may still use then is there:
// the frame lock (taken and given back on this thread) and the built-in font.
std::recursive_mutex* g_pTeardownLock = nullptr;
// Kept outside the window because the check runs in the window's destructor, after which there is
// no object left to ask.
bool g_bTeardownSawLockAndFont = false;
class CTeardownRoot : public CWindow
{
public:
    ~CTeardownRoot() override
    {
        // Uses try_lock so that a lock held elsewhere shows up as a failed check instead of
        // hanging the teardown. A null pointer counts as a failure too.
        bool locked = g_pTeardownLock && g_pTeardownLock->try_lock();
        if (locked)
            g_pTeardownLock->unlock();
        // Two conditions on the font: it still exists, and it is still the one set as default.
        g_bTeardownSawLockAndFont = locked && g_pBuiltinFont && g_pDefaultFont == g_pBuiltinFont;
    }
};
CWindow* MakeTeardownRoot()
{
    return new CTeardownRoot();
}

// Opens up protected state of CGameApp, so that tests can put the application in a given mode and
// see flags it has no public getter for here.
class CTestGameApp : public CGameApp
{
public:
    CTestGameApp() : CGameApp(GameConfig(), SoundConfig{22050, 0, 1, 1, 16}) {}
    // Writes the mode without the work SetMode does for a change. The tests use it to return to
    // MODE_SCREENS after a quit request and to hold the application in MODE_SWITCHING, where it
    // can be observed standing still.
    void SetModeWord(int32_t mode) { m_nMode = mode; }
    // Blocks until the loader has finished, so that the next UpdateFrame can hand the pictures
    // over without a timed wait.
    void WaitForPictures() { m_PictureLoader.WaitUntilDone(); }
    bool QuitSet() const { return m_bQuit; }
    bool MinimizeSet() const { return m_bMinimizeRequest; }
    // Puts both flags back so that a case sees just what its own request set, not what an earlier
    // one left.
    void ClearRequests()
    {
        m_bQuit = 0;
        m_bMinimizeRequest = 0;
    }
};
} // namespace

namespace
{
// Opens the application's display with a probe for its root window.
void OpenWithProbe(CTestGameApp& app)
{
    // The factory has to be in place before the display is opened, because the root window is made
    // on the way. It is taken out again right after, so that an application opened by a later test
    // does not get a probe it did not ask for.
    SetRootWindowFactory(MakeProbe);
    EXPECT_EQ(app.GetDisplay()->Open(0x8020, nullptr, nullptr), S_OK);
    EXPECT_EQ(app.OnDisplayOpened(app.GetDisplay(), nullptr), 0);
    SetRootWindowFactory(nullptr);
}
} // namespace

// Each case builds one archive whose entry 1 is a descriptor. Its "main" section gives a filter, a
// type and numbered ids of further settings entries, and the type picks the store they go to.
// Starting succeeds only when GUI sections were loaded: the addon and sound cases fill their
// stores and still end in ERR_FAILED.
TEST(CGameApp, InitInstanceOverArchives)
{
    auto descriptor = [](const std::map<std::string, std::string>& main) {
        return SettingsImage({{"main", main}});
    };
    // A settings image with one section, whose name is what the test later looks for in the
    // stores.
    auto layout = [](const char* section) { return SettingsImage({{section, {{"k", "v"}}}}); };

    struct SCase
    {
        const char* name;
        // Without a value in the registry the filter "1.0" applies, so a descriptor with "1.0" is
        // taken and one with "1.1" is not. The comparison ignores case, as "v1.0" against "V1.0"
        // shows.
        const char* resFilter; // null: missing
        std::map<DWORD, std::vector<BYTE>> archive;
        bool listMissingFirst; // a listed archive that does not exist comes first
        HRESULT result;
        std::vector<std::string> gui, addon, sound;
        // Whether the archive is still installed after the start. It goes when its filter is
        // another one, but stays when the descriptor lacks the section, the filter or the type,
        // even though nothing is loaded from it then.
        bool archiveKept;
    };
    // Ids may be written in hexadecimal or decimal: "0x100" and "256" name the same entry. In the
    // case with skipped ids the count is 4: key 1 is 0, key 2 names an entry the archive lacks,
    // key 3 is not there and key 4 gives 0x102, so "late" is loaded. A gap or a bad id does not
    // end the walk.
    std::vector<SCase> cases = {
        {"gui",
         nullptr,
         {{1, descriptor({{"filter", "1.0"}, {"type", "gui"}, {"count", "1"}, {"1", "0x100"}})},
          {0x100, layout("a")}},
         false,
         0,
         {"a"},
         {},
         {},
         true},
        {"filter in other case",
         "v1.0",
         {{1, descriptor({{"filter", "V1.0"}, {"type", "GUI"}, {"count", "1"}, {"1", "256"}})},
          {0x100, layout("a")}},
         false,
         0,
         {"a"},
         {},
         {},
         true},
        {"other filter",
         nullptr,
         {{1, descriptor({{"filter", "1.1"}, {"type", "gui"}, {"count", "1"}, {"1", "0x100"}})},
          {0x100, layout("a")}},
         false,
         ERR_FAILED,
         {},
         {},
         {},
         false},
        {"no main",
         nullptr,
         {{1, SettingsImage({{"other", {{"filter", "1.0"}}}})}, {0x100, layout("a")}},
         false,
         ERR_FAILED,
         {},
         {},
         {},
         true},
        {"no filter",
         nullptr,
         {{1, descriptor({{"type", "gui"}, {"count", "1"}, {"1", "0x100"}})}, {0x100, layout("a")}},
         false,
         ERR_FAILED,
         {},
         {},
         {},
         true},
        {"no type",
         nullptr,
         {{1, descriptor({{"filter", "1.0"}, {"count", "1"}, {"1", "0x100"}})}, {0x100, layout("a")}},
         false,
         ERR_FAILED,
         {},
         {},
         {},
         true},
        {"ids 0 and absent skipped",
         nullptr,
         {{1, descriptor({{"filter", "1.0"},
                          {"type", "gui"},
                          {"count", "4"},
                          {"1", "0"},
                          {"2", "0x999"},
                          {"4", "0x102"}})},
          {0x102, layout("late")}},
         false,
         0,
         {"late"},
         {},
         {},
         true},
        {"addon only",
         nullptr,
         {{1, descriptor({{"filter", "1.0"}, {"type", "addon"}, {"count", "1"}, {"1", "0x100"}})},
          {0x100, layout("x")}},
         false,
         ERR_FAILED,
         {},
         {"x"},
         {},
         true},
        {"sound",
         nullptr,
         {{1, descriptor({{"filter", "1.0"}, {"type", "Sound"}, {"count", "1"}, {"1", "0x100"}})},
          {0x100, layout("s")}},
         false,
         ERR_FAILED,
         {},
         {},
         {"s"},
         true},
        {"unknown type",
         nullptr,
         {{1, descriptor({{"filter", "1.0"}, {"type", "music"}, {"count", "1"}, {"1", "0x100"}})},
          {0x100, layout("m")}},
         false,
         ERR_FAILED,
         {},
         {},
         {},
         true},
        {"missing archive listed first",
         nullptr,
         {{1, descriptor({{"filter", "1.0"}, {"type", "gui"}, {"count", "1"}, {"1", "0x100"}})},
          {0x100, layout("a")}},
         true,
         0,
         {"a"},
         {},
         {},
         true},
    };
    auto names = [](const CIniStore& store) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < store.m_Sections.GetSize(); ++i)
            out.push_back(store.GetSection(i)->m_pName);
        return out;
    };
    // Catches the box a failed start shows, so that the test can count boxes and read their text.
    SysSetMessageBoxHook(RecordBox);
    for (const SCase& c : cases)
    {
        CAppTestEnvironment env("init");
        // Follows the environment and precedes the archive: the path below lies in the
        // environment's folder, and the stores must be empty before InitInstance fills them.
        ResetStores();
        g_boxes.clear();
        std::u16string path = WriteArchive(env.Folder() + "/test.arc", c.archive);
        {
            // The inner scope ends this key object before the application goes to the same key.
            CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, true);
            DWORD n = 0;
            if (c.listMissingFirst)
                key.WriteString(std::u16string(u"1").c_str(), u"/nonexistent/missing.arc");
            // One number serves as the name of the archive's value and as the count. With a
            // missing archive in front the real one is listed as "2" and ResCount is 2; otherwise
            // both are 1.
            n = c.listMissingFirst ? 2 : 1;
            key.WriteString(SysUtf8ToUtf16(std::to_string(n).c_str()).c_str(), path.c_str());
            key.WriteDword(u"ResCount", n);
            if (c.resFilter)
                key.WriteString(u"ResFilter", SysUtf8ToUtf16(c.resFilter).c_str());
        }
        CTestGameApp app;
        EXPECT_EQ(app.InitInstance(), c.result) << c.name;
        EXPECT_EQ(names(g_GuiSettings), c.gui) << c.name;
        EXPECT_EQ(names(g_AddonSettings), c.addon) << c.name;
        EXPECT_EQ(names(g_SoundSettings), c.sound) << c.name;
        // The cases keep their layout under 0x100 or 0x102, so finding either id means the archive
        // is still installed.
        EXPECT_EQ(g_pResourceManager->FindArchive(0x100) != nullptr || g_pResourceManager->FindArchive(0x102),
                  c.archiveKept)
            << c.name;
        // A failed start shows exactly one box, and a successful one shows none.
        EXPECT_EQ(g_boxes.size(), c.result == 0 ? 0u : 1u) << c.name;
    }

    // A fresh registry: the defaults are written back, but for the archive count, and the game refuses
    // to start.
    CAppTestEnvironment env("fresh");
    ResetStores();
    g_boxes.clear();
    CTestGameApp app;
    // Capturing has to begin before InitInstance, which writes the line looked for below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.InitInstance(), ERR_FAILED);
    // The registry that named nothing usable is named.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "registry " + env.Folder() + "/registry.txt: the game's key lists no resource archive"),
              std::string::npos);
    EXPECT_EQ(env.ReadDword(g_pszGameKey, u"ResCount"), REG_NO_DEFAULT);
    EXPECT_EQ(env.ReadDword(g_pszGameKey, u"ResVersion"), 1u);
    CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, false);
    EXPECT_EQ(std::u16string(key.ReadString(u"ResFilter", nullptr).GetString()), u"1.0");
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], u"Velko Fizzlo Error|Not all resource files found.\nReinslall program.");
    // Also ends the recording for the tests that follow; the hook would otherwise stay set for the
    // whole process.
    SysSetMessageBoxHook(nullptr);
    ResetStores();
}

// The archives are listed as 10 and 9, with 10 written first. Text order would put "10" in front
// as well, so the expected "nine", "ten" can only come from comparing the names as numbers. With a
// count of 8 both entries lie beyond the end, nothing is loaded and the start fails.
TEST(CGameApp, ArchiveListGoesInNumberOrderUpToTheCount)
{
    // Both archives use the ids 1 and 2, and the section name tells them apart. Getting "nine" as
    // well as "ten" therefore shows that each descriptor's layout is read from its own archive,
    // not from whichever archive holds id 2.
    auto archive = [](const std::string& path, const char* section) {
        return WriteArchive(
            path,
            {{1, SettingsImage({{"main", {{"filter", "1.0"}, {"type", "gui"}, {"count", "1"}, {"1", "2"}}}})},
             {2, SettingsImage({{section, {{"k", "v"}}}})}});
    };
    struct
    {
        DWORD count;
        std::vector<std::string> gui;
    } cases[] = {
        {0xFFFFFFFFu, {"nine", "ten"}}, // a damaged count: only the listed entries are looked at
        {10, {"nine", "ten"}},          // 9 before 10, whatever order the values were written in
        {9, {"nine"}},
        {8, {}},
    };
    SysSetMessageBoxHook(RecordBox);
    for (const auto& c : cases)
    {
        CAppTestEnvironment env("listorder");
        ResetStores();
        std::u16string ten = archive(env.Folder() + "/ten.arc", "ten");
        std::u16string nine = archive(env.Folder() + "/nine.arc", "nine");
        std::u16string stray = archive(env.Folder() + "/stray.arc", "stray");
        {
            CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, true);
            key.WriteString(u"10", ten.c_str());
            key.WriteString(u"9", nine.c_str());
            // Names that "%lu" never forms are not entries of the list.
            key.WriteString(u"09", stray.c_str());
            // The list is numbered from 1, so "0" stays out however large the count is.
            key.WriteString(u"0", stray.c_str());
            key.WriteString(u"9x", stray.c_str());
            // Above 4294967295, the largest DWORD, so no entry number can have this name.
            key.WriteString(u"99999999999", stray.c_str());
            key.WriteDword(u"ResCount", c.count);
        }
        CTestGameApp app;
        EXPECT_EQ(app.InitInstance(), c.gui.empty() ? ERR_FAILED : 0) << c.count;
        std::vector<std::string> gui;
        // The sections stand in the store in the order they were loaded, which makes this list the
        // order of the archives.
        for (int32_t i = 0; i < g_GuiSettings.m_Sections.GetSize(); ++i)
            gui.push_back(g_GuiSettings.GetSection(i)->m_pName);
        EXPECT_EQ(gui, c.gui) << c.count;
    }
    SysSetMessageBoxHook(nullptr);
    ResetStores();
}

// The rule of the archive list, one level down: the numbered keys of a descriptor's "main" section
// are taken in number order up to "count". The count is signed text here, and a negative one such
// as "-5" leaves nothing to load, so the start fails.
TEST(CGameApp, DescriptorEntriesGoInNumberOrderUpToTheCount)
{
    struct
    {
        const char* count;
        std::vector<std::string> gui;
    } cases[] = {
        {"2147483647", {"nine", "ten"}}, // a damaged count: only the listed keys are looked at
        {"10", {"nine", "ten"}},         // 9 before 10, though "10" comes first in the section
        {"9", {"nine"}},
        {"-5", {}},
    };
    SysSetMessageBoxHook(RecordBox);
    for (const auto& c : cases)
    {
        CAppTestEnvironment env("descorder");
        ResetStores();
        // Keys "%d" never forms ("09", "+10") are not entries of the list.
        std::vector<BYTE> descriptor = SettingsImage({{"main",
                                                       {{"filter", "1.0"},
                                                        {"type", "gui"},
                                                        {"count", c.count},
                                                        {"10", "0x102"},
                                                        {"9", "0x101"},
                                                        {"09", "0x103"},
                                                        {"+10", "0x103"}}}});
        // Entry 0x103 really is in the archive. If "09" or "+10" were taken for a key, a "stray"
        // section would turn up in the store; an id the archive lacks would be skipped silently
        // and prove nothing.
        std::u16string path =
            WriteArchive(env.Folder() + "/gui.arc", {{1, descriptor},
                                                     {0x101, SettingsImage({{"nine", {{"k", "v"}}}})},
                                                     {0x102, SettingsImage({{"ten", {{"k", "v"}}}})},
                                                     {0x103, SettingsImage({{"stray", {{"k", "v"}}}})}});
        {
            CRegistryKey key(HKEY_LOCAL_MACHINE, g_pszGameKey, true);
            key.WriteString(u"1", path.c_str());
            key.WriteDword(u"ResCount", 1);
        }
        CTestGameApp app;
        EXPECT_EQ(app.InitInstance(), c.gui.empty() ? ERR_FAILED : 0) << c.count;
        std::vector<std::string> gui;
        for (int32_t i = 0; i < g_GuiSettings.m_Sections.GetSize(); ++i)
            gui.push_back(g_GuiSettings.GetSection(i)->m_pName);
        EXPECT_EQ(gui, c.gui) << c.count;
    }
    SysSetMessageBoxHook(nullptr);
    ResetStores();
}

// First checks what opening the display sets up, then how requests are served. A window asks for
// something by setting its m_nAppRequest, and the application looks at it after passing on a
// frame, an update or an event.
TEST(CGameApp, DisplayOpenedMakesTheRootAndRequestsAreServed)
{
    CAppTestEnvironment env("requests");
    SetRootWindowFactory(MakeProbe);
    CTestGameApp app;
    ASSERT_EQ(app.GetDisplay()->Open(0x8020, nullptr, nullptr), S_OK);
    EXPECT_EQ(app.OnDisplayOpened(app.GetDisplay(), nullptr), 0);
    SetRootWindowFactory(nullptr);
    // Fatal on failure, since the rest of the test reads and writes through this pointer.
    ASSERT_NE(g_pProbe, nullptr);
    EXPECT_EQ(app.GetCurrentScreen(), g_pProbe);
    EXPECT_EQ(g_pRootWindow, g_pProbe);
    EXPECT_EQ(g_pProbe->m_nID, IDW_ROOT);
    EXPECT_EQ(g_pProbe->m_nStyle, WND_TOPMOST_FIRST);
    EXPECT_EQ(g_pProbe->m_rcWindow.right, 480);
    EXPECT_EQ(g_pProbe->m_rcWindow.bottom, 640);
    EXPECT_EQ(app.GetMode(), MODE_SCREENS);
    // The process-wide objects the windows use.
    EXPECT_EQ(g_pSpeaker, &app.GetSpeaker());
    EXPECT_EQ(g_pSoundSpeaker, &app.GetSpeaker());
    EXPECT_EQ(g_pSoundResources, g_pResourceManager);
    EXPECT_NE(g_pDefaultFont, nullptr);
    EXPECT_EQ(g_pDefaultFont, g_pBuiltinFont);

    struct
    {
        DWORD request;
        // What is left in the window afterwards: 0 for a request that was served, the same value
        // for one that was not. APPREQ_DEFAULT, the unknown 7 and a run request without a program
        // stay in place.
        DWORD after;
        bool quit, minimize;
        int32_t mode;
    } cases[] = {
        {APPREQ_NONE, 0, false, false, MODE_SCREENS},
        {APPREQ_DEFAULT, APPREQ_DEFAULT, false, false, MODE_SCREENS},
        {7, 7, false, false, MODE_SCREENS},
        {APPREQ_RUN_PROGRAM, APPREQ_RUN_PROGRAM, false, false, MODE_SCREENS}, // no program named
        {APPREQ_MINIMIZE, 0, false, true, MODE_SCREENS},
        {APPREQ_PREVIOUS_MODE, 0, false, false, MODE_SCREENS}, // the previous mode (start) changes nothing
        {APPREQ_EXIT, 0, true, false, MODE_QUIT},
        {APPREQ_QUIT, 0, true, false, MODE_QUIT},
    };
    for (const auto& c : cases)
    {
        // After a frame, an update and an event alike.
        for (int way = 0; way < 3; ++way)
        {
            // An exit or quit request leaves the application in MODE_QUIT, so the mode and the
            // flags are put back before each try. Without this the second way would start from the
            // result of the first.
            app.SetModeWord(MODE_SCREENS);
            app.ClearRequests();
            g_pProbe->m_nAppRequest = c.request;
            if (way == 0)
                app.DrawFrame(app.GetBackBuffer(), 0);
            else if (way == 1)
                app.UpdateFrame(0);
            else
                app.OnPenDown(1, 1);
            EXPECT_EQ(g_pProbe->m_nAppRequest, c.after) << c.request << " way " << way;
            EXPECT_EQ(app.QuitSet(), c.quit) << c.request;
            EXPECT_EQ(app.MinimizeSet(), c.minimize) << c.request;
            EXPECT_EQ(app.GetMode(), c.mode) << c.request;
        }
    }
}

// Runs a program first by its path and then by the name of a sub-key in the registry. The helper
// named by FZ_TEST_CHILD must be set in the environment; it writes the arguments it receives to
// the file named by FZ_CHILD_OUT, which it inherits.
TEST(CGameApp, RunProgramRequest)
{
    CAppTestEnvironment env("runprogram");
    SetRootWindowFactory(MakeProbe);
    CTestGameApp app;
    app.GetDisplay()->Open(0x8020, nullptr, nullptr);
    app.OnDisplayOpened(app.GetDisplay(), nullptr);
    SetRootWindowFactory(nullptr);

    // A program path: it runs with "/NoCloseFS" and is waited for; the request is reset on the way.
    std::string out = env.Folder() + "/child.txt";
    ::setenv("FZ_CHILD_OUT", out.c_str(), 1);
    // The application takes the string over: the pointer is null after the run and nothing here
    // deletes it.
    g_pProbe->m_pRunProgram = new CWString(SysUtf8ToUtf16(std::getenv("FZ_TEST_CHILD")).c_str());
    g_pProbe->m_nAppRequest = APPREQ_RUN_PROGRAM;
    // Returns after the child has ended, so its output file can be read straight away and the
    // variable can be removed.
    app.UpdateFrame(0);
    ::unsetenv("FZ_CHILD_OUT");
    EXPECT_EQ(g_pProbe->m_nAppRequest, 0u);
    EXPECT_EQ(g_pProbe->m_pRunProgram, nullptr);
    FILE* f = std::fopen(out.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
    EXPECT_STREQ(line, "/NoCloseFS\n");
    EXPECT_EQ(env.ReadDword(FS_SERVICE_KEY, FS_GAME_ACTIVE_VALUE), 1u); // the screen is taken back

    // A sub-key of the game's key: created with an empty "exe", which cannot start (a beep).
    unsigned beeps = SysMessageBeepCount();
    g_pProbe->m_pRunProgram = new CWString(u"Other Game");
    // Makes the string a key name below the game's key instead of a path.
    g_pProbe->m_bRunFromRegistry = TRUE;
    g_pProbe->m_nAppRequest = APPREQ_RUN_PROGRAM;
    app.UpdateFrame(0);
    EXPECT_EQ(SysMessageBeepCount(), beeps + 1);
    CRegistryKey sub(HKEY_LOCAL_MACHINE, (CWString(g_pszGameKey) + u"\\Other Game").GetString(), false);
    // The fallback "unset" tells the two outcomes apart: it would come back if the value were
    // missing, while the empty text shows that it was created.
    EXPECT_EQ(std::u16string(sub.ReadString(u"exe", u"unset").GetString()), u"");
}

// The first half shows that the frame lock is held while the window draws, ticks and gets input.
// The second half shows that in MODE_SWITCHING none of these calls reaches the window.
TEST(CGameApp, FrameLockBracketsDrawTickAndInputAndSwitchingBlocksThem)
{
    CAppTestEnvironment env("lock");
    SetRootWindowFactory(MakeProbe);
    {
        CTestGameApp app;
        app.GetDisplay()->Open(0x8020, nullptr, nullptr);
        app.OnDisplayOpened(app.GetDisplay(), nullptr);
        SetRootWindowFactory(nullptr);
        // Set after the display is open and before the first frame, so that each logged call is
        // probed.
        CProbeWindow::s_pLock = &app.GetFrameLock();
        app.DrawFrame(app.GetBackBuffer(), 0);
        app.UpdateFrame(0);
        app.OnPenDown(5, 5);
        EXPECT_EQ(g_pProbe->log, (std::vector<std::string>{"Draw locked", "Tick locked", "PenDown locked"}));

        g_pProbe->log.clear();
        app.SetModeWord(MODE_SWITCHING);
        app.DrawFrame(app.GetBackBuffer(), 0);
        app.UpdateFrame(0);
        app.OnPenDown(5, 5);
        app.OnKeyDown(0x25, nullptr);
        EXPECT_TRUE(g_pProbe->log.empty());
        // One frame and one update came before the switch and one of each during it: the counters
        // go on even when the window is left out.
        EXPECT_EQ(app.GetFrameCount(), 2u);
        EXPECT_EQ(app.GetUpdateCount(), 2u);
    }
    // The lock went with the application at the end of the scope above, so the pointer must not
    // outlive it.
    CProbeWindow::s_pLock = nullptr;
}

// Loading a plugin either succeeds and replaces the current screen, or leaves mode, screen and
// modal window as they were. The failures are tried first, each starting from MODE_SCREENS.
// FZ_TEST_PLUGIN must name the test module.
TEST(CGameApp, PluginModeOverALoadedModule)
{
    CAppTestEnvironment env("plugin");
    SetRootWindowFactory(MakeProbe);
    CTestGameApp app;
    app.GetDisplay()->Open(0x8020, nullptr, nullptr);
    app.OnDisplayOpened(app.GetDisplay(), nullptr);
    SetRootWindowFactory(nullptr);
    CWindow modal;
    // A known value in the global, so that the test can see whether it is left alone, cleared or
    // restored.
    g_pModalWindow = &modal;

    // A module that does not load, or has no entry: the mode stays as it was.
    for (const char16_t* path : {u"/nonexistent/plugin.so", u"/lib/x86_64-linux-gnu/libc.so.6"})
    {
        // The first path cannot be loaded; the second is a real library that loads but has no
        // plugin entry. They fail at different steps and must end alike.
        app.SetModulePath(path);
        app.SetMode(MODE_PLUGIN_LOAD);
        EXPECT_EQ(app.GetMode(), MODE_SCREENS);
        EXPECT_EQ(app.GetCurrentScreen(), g_pProbe);
        EXPECT_EQ(g_pModalWindow, &modal);
    }

    // An entry that gives no window: called with the application and the modal window's address.
    std::u16string plugin = SysUtf8ToUtf16(std::getenv("FZ_TEST_PLUGIN"));
    void* module = SysLoadLibrary(plugin.c_str()); // keeps the module loaded to ask it afterwards
    ASSERT_NE(module, nullptr);
    // These two exports give back the arguments the plugin's entry received, which lets the test
    // check them from outside.
    auto seenApp = reinterpret_cast<void* (*)()>(SysGetProcAddress(module, "PluginSeenApp"));
    auto seenModal = reinterpret_cast<CWindow** (*)()>(SysGetProcAddress(module, "PluginSeenModal"));
    app.SetModulePath(plugin.c_str());
    ::setenv("FZ_PLUGIN_MODE", "none", 1);
    app.SetMode(MODE_PLUGIN_LOAD);
    EXPECT_EQ(app.GetMode(), MODE_SCREENS);
    EXPECT_EQ(seenApp(), &app);
    EXPECT_EQ(seenModal(), &g_pModalWindow);

    // An entry that gives its window: it becomes the current screen until the screens come back.
    g_pModalWindow = &modal;
    ::setenv("FZ_PLUGIN_MODE", "window", 1);
    app.SetMode(MODE_PLUGIN_LOAD);
    ::unsetenv("FZ_PLUGIN_MODE");
    EXPECT_EQ(app.GetMode(), MODE_PLUGIN);
    ASSERT_NE(app.GetCurrentScreen(), g_pProbe);
    EXPECT_EQ(app.GetCurrentScreen()->m_nID, IDW_PLUGIN);
    // The plugin starts without a modal window. The earlier one is set aside and comes back with
    // MODE_SCREENS, as checked below.
    EXPECT_EQ(g_pModalWindow, nullptr);
    app.SetMode(MODE_SCREENS);
    EXPECT_EQ(app.GetMode(), MODE_SCREENS);
    EXPECT_EQ(app.GetCurrentScreen(), g_pProbe);
    EXPECT_EQ(g_pModalWindow, &modal);
    // The modal window is a local of this test, so the global must not go on pointing to it.
    g_pModalWindow = nullptr;
    // Comes after the last call of the functions fetched above, whose code lies in the module.
    SysFreeLibrary(module);
}

// The inner scope destroys the application, and with it the root window, whose destructor notes
// whether the lock and the font were still usable. That note is read once everything is gone.
TEST(CGameApp, ScreensGoBeforeTheFrameLockAndTheBuiltinFont)
{
    CAppTestEnvironment env("teardown");
    SetRootWindowFactory(MakeTeardownRoot);
    g_bTeardownSawLockAndFont = false;
    {
        CTestGameApp app;
        app.GetDisplay()->Open(0x8020, nullptr, nullptr);
        app.OnDisplayOpened(app.GetDisplay(), nullptr);
        SetRootWindowFactory(nullptr);
        // Makes sure there was a font to begin with; otherwise the null checks at the end would
        // pass without showing anything.
        ASSERT_NE(g_pDefaultFont, nullptr);
        g_pTeardownLock = &app.GetFrameLock();
    }
    g_pTeardownLock = nullptr;
    EXPECT_TRUE(g_bTeardownSawLockAndFont);
    // The font was made on the application's kit root: it goes with the application.
    EXPECT_EQ(g_pBuiltinFont, nullptr);
    EXPECT_EQ(g_pDefaultFont, nullptr);
}

// From the second frame on the archives' pictures are decoded beside the game, and an update hands
// them to the frame-set cache while it keeps sets, as the screens have it.
TEST(CGameApp, PicturesAreDecodedAfterTheFirstFramesAndHandedOverByAnUpdate)
{
    CAppTestEnvironment env("pictures");
    // Declared before the application and so destroyed after it, because the application's loader
    // reads from this archive.
    CTestArchive archive;
    archive.AddStrip(1001, {{"RG", "GR"}});
    archive.Install();
    CTestGameApp app;
    OpenWithProbe(app);
    g_FrameSetCache.SetKeeping(true);

    app.DrawFrame(app.GetBackBuffer(), 0);
    // Gives a loader that had started too early the time to finish. Without the pause the check
    // below could pass just because decoding was still under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    app.UpdateFrame(0);
    EXPECT_EQ(g_FrameSetCache.Find(1001), nullptr); // nothing decoded before the second frame

    app.DrawFrame(app.GetBackBuffer(), 0);
    // Waits up to 500 times 10 ms, about five seconds, and stops as soon as the set is there. The
    // update belongs in the loop, since it is what moves finished pictures into the cache.
    for (int i = 0; i < 500 && !g_FrameSetCache.Find(1001); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        app.UpdateFrame(0);
    }
    CFrameSet* set = g_FrameSetCache.Find(1001);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(PictureOf(set->m_pSurfaces[0]), (Picture{"RG", "GR"}));
    // Turning keeping off also drops the sets held so far, which the count confirms. The cache is
    // global, so they would otherwise reach the next test.
    g_FrameSetCache.SetKeeping(false);
    EXPECT_EQ(g_FrameSetCache.GetCount(), 0);
}

namespace
{
struct SMemoryCase
{
    // Also the ending of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    DWORD floor;   // the build's start-up floor
    bool withCost; // the free memory holds what the pictures may cost above the floor ...
    int32_t above; // ... and this much more
    bool decoded;  // the pictures are decoded ahead
};

// Found by googletest through the parameter's namespace, so that a failure shows the case's name
// instead of the raw bytes of the structure.
void PrintTo(const SMemoryCase& c, std::ostream* os)
{
    *os << c.name;
}

class PicturesAheadByMemory : public testing::TestWithParam<SMemoryCase>
{
};
} // namespace

// The build's start-up floor bounds decoding ahead: with less free memory than the floor plus what the
// pictures may cost, nothing is decoded ahead and the frames are drawn all the same (the screens then load
// their pictures themselves); with that much, the pictures are decoded and handed over.
TEST_P(PicturesAheadByMemory, OnlyWellAboveTheBuildsFloor)
{
    const SMemoryCase& c = GetParam();
    CAppTestEnvironment env("pictures-memory");
    CTestArchive archive;
    archive.AddStrip(1001, {{"RG", "GR"}});
    // A second picture makes the cost a sum: if just one of them were counted, the cases that are
    // one byte short would pass as having enough.
    archive.AddSolidStrip(1002, 60, 40, {0x1234});
    archive.Install();
    // A picture may decode to twice its unpacked size.
    const int64_t cost =
        2 * (archive.Archive()->GetSizeById(1001, nullptr) + archive.Archive()->GetSizeById(1002, nullptr));
    BuildConfig build = {};
    build.dwMemoryThreshold = c.floor;
    // Points to a local, so it is set back to null before the test returns.
    g_pBuild = &build;
    ::setenv("FIZZLO_FAKE_FREE_MEMORY", std::to_string(c.floor + (c.withCost ? cost : 0) + c.above).c_str(),
             1);
    {
        CTestGameApp app;
        OpenWithProbe(app);
        g_FrameSetCache.SetKeeping(true);
        // Decoding begins with the second frame, index 1. Waiting for it right after that draw
        // lets the update of the same round hand the pictures over, and two more rounds follow.
        // With too little memory the wait has to return as well.
        for (int frame = 0; frame < 4; ++frame)
        {
            EXPECT_EQ(app.DrawFrame(app.GetBackBuffer(), 0), S_OK);
            if (frame == 1)
                app.WaitForPictures();
            app.UpdateFrame(0);
        }
        EXPECT_EQ(g_FrameSetCache.Find(1001) != nullptr, c.decoded);
        EXPECT_EQ(g_FrameSetCache.Find(1002) != nullptr, c.decoded);
        // The log holds ticks as well as draws. A search from position 0 with rfind matches only
        // at the start of a line, so the sum counts the draws: 4 for four frames, decoded ahead or
        // not.
        int draws = 0;
        for (const std::string& line : g_pProbe->log)
            draws += line.rfind("Draw", 0) == 0;
        EXPECT_EQ(draws, 4);
        // Empties the global cache while the application still exists, so that the next case does
        // not find these sets.
        g_FrameSetCache.SetKeeping(false);
    }
    ::unsetenv("FIZZLO_FAKE_FREE_MEMORY");
    g_pBuild = nullptr;
}

// The limit itself is enough. With a floor of 8000000, free memory of 8000000 plus the cost
// decodes both pictures, one byte less decodes neither, and the bare floor is far too little. The
// 4000000 cases show that the limit follows the build's floor and is not a fixed number.
INSTANTIATE_TEST_SUITE_P(CGameApp, PicturesAheadByMemory,
                         testing::Values(SMemoryCase{"VgaFloorOnly", 8000000, false, 0, false},
                                         SMemoryCase{"VgaOneByteShort", 8000000, true, -1, false},
                                         SMemoryCase{"VgaEnough", 8000000, true, 0, true},
                                         SMemoryCase{"QvgaFloorOnly", 4000000, false, 0, false},
                                         SMemoryCase{"QvgaOneByteShort", 4000000, true, -1, false},
                                         SMemoryCase{"QvgaEnough", 4000000, true, 0, true},
                                         SMemoryCase{"Plenty", 8000000, true, 100000000, true}),
                         [](const testing::TestParamInfo<SMemoryCase>& info) { return info.param.name; });

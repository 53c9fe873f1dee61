/*
 * Runs the real game programs as child processes and reads back what they leave on disk. A run
 * seeds its registry first; each play then writes the input script, builds a FIZZLO_ environment,
 * launches the program and takes its exit status from Wait. ReadPlaces works in the test's own
 * process instead, through the game's global settings and resources, and gives the coordinates
 * that Tap turns into script lines and the pixels that ExpectScreen compares.
 */
#include "tests/e2e/ProgramRun.h"

#include "controls/CMessageBox.h"
#include "core/graphics/CSprite.h"
#include "core/graphics/TextDrawing.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "platform/system/SysText.h"
#include "screens/CTempMenu.h"
#include "screens/ScreenIds.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CPixelReader.h"
#include "tests/support/CWindowTreeReset.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

const std::vector<std::string> kFlowButtons = {"mainmenu_newgame_btn",  "mainmenu_back_btn",
                                               "newgame_startgame_btn", "mainwnd_menu_btn",
                                               "tempmenu_mainmenu_btn", "continue_continue_btn"};

// FZ_BINARY_DIR must be set: a std::string cannot be built from the null that getenv gives for an
// unset variable.
std::string BinaryPath(const std::string& relative)
{
    return std::string(std::getenv("FZ_BINARY_DIR")) + "/" + relative;
}

SBuildPlaces ReadPlaces(const std::string& program, int width, int height,
                        const std::vector<std::string>& sections)
{
    SBuildPlaces places;
    places.width = width;
    places.height = height;
    // Locals go in reverse order, so the message box and root window made below are destroyed
    // before the content, and the content before the reset.
    CWindowTreeReset reset;
    CDefaultContent content(program);
    EXPECT_EQ(S_OK, content.Status());
    for (const std::string& name : sections)
    {
        const CIniSection* pSection = g_GuiSettings.FindSection(name.c_str());
        EXPECT_NE(nullptr, pSection) << program << ": " << name;
        // A missing section fails the test but leaves no entry, so a later buttons.at() of that
        // name throws.
        if (pSection == nullptr)
            continue;
        RECT rc = {};
        pSection->GetRect("rect", &rc);
        // The middle in screen coordinates: left 100 and right 141 give 120. The pixel stays 0
        // when the picture does not load.
        SPlace place{(int)(rc.left + rc.right) / 2, (int)(rc.top + rc.bottom) / 2, 0};
        DWORD id = pSection->GetDword("rel_ID", 0);
        CSprite picture;
        if (SUCCEEDED(picture.LoadArchive(g_pResourceManager->FindArchive(id), id)))
            place.pixel =
                CPixelReader(*picture.GetFrameSurface(0)).Color(place.x - rc.left, place.y - rc.top);
        places.buttons[name] = place;
    }
    // The close window's button, in the close window's place.
    RECT rcClose = {}, rcButton = {};
    g_GuiSettings.FindSection("close_wnd")->GetRect("close_wnd_rect", &rcClose);
    g_GuiSettings.FindSection("close_wnd_close_btn")->GetRect("rect", &rcButton);
    // The button's rectangle counts from the close window's corner: a window at left 40 with a
    // button from 10 to 30 gives 60. No picture is read, so this entry serves for taps, not for
    // ExpectScreen.
    places.buttons["close"] = SPlace{(int)(rcClose.left + (rcButton.left + rcButton.right) / 2),
                                     (int)(rcClose.top + (rcButton.top + rcButton.bottom) / 2), 0};
    // The question is laid out by the message box itself.
    EnsureDefaultFont();
    CWindow root;
    RECT screen = {0, 0, width, height};
    root.Create(1, &screen, nullptr, 0);
    CMessageBox box;
    EXPECT_EQ(S_OK, box.CreateFromSection(IDW_CONFIRM_BOX, CONFIRM_TEXT, CONFIRM_STYLE, CONFIRM_SPARE,
                                          g_GuiSettings.FindSection("message_box")));
    RECT rcOk = box.m_OkButton.m_rcWindow;
    box.RectToScreen(&rcOk);
    places.confirmOk = SPlace{(int)(rcOk.left + rcOk.right) / 2, (int)(rcOk.top + rcOk.bottom) / 2, 0};
    return places;
}

CProgramRun::CProgramRun(const std::string& program, const std::filesystem::path& folder)
    : m_Program(program), m_Executable(BinaryPath("programs/" + program)), m_Folder(folder),
      m_StateFolder(folder), m_Registry(folder / "registry.txt")
{
    std::filesystem::create_directories(folder);
    m_Registries.push_back(Registry());
    SeedRegistry();
}

// Waits on every registry in m_Registries and not just the current one, because a keeper started
// before MoveRegistry still has the old path in its environment.
CProgramRun::~CProgramRun()
{
    EXPECT_TRUE(WaitForKeepers(m_Registries)) << "the keepers of the runs in " << m_Folder << " did not end";
}

// Scans /proc for processes whose exe link names fsguard and whose environment holds one of the
// registries.
bool WaitForKeepers(const std::vector<std::string>& registries)
{
    auto running = [&] {
        std::error_code ec;
        for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec))
        {
            std::error_code gone;
            const std::string exe = std::filesystem::read_symlink(it->path() / "exe", gone).string();
            // Entries that are not processes, or whose process has just ended, have no readable
            // exe link. Linux adds " (deleted)" to the link once the running binary's file is
            // removed.
            if (gone || !(exe.ends_with("/fsguard") || exe.ends_with("/fsguard (deleted)")))
                continue;
            std::ifstream variables(it->path() / "environ", std::ios::binary);
            // The entries of environ are separated by null bytes, not newlines. The whole entry is
            // compared, so a registry path that merely begins like another does not match.
            for (std::string variable; std::getline(variables, variable, '\0');)
            {
                for (const std::string& registry : registries)
                {
                    if (variable == "FIZZLO_REGISTRY=" + registry)
                        return true;
                }
            }
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (running())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

void CProgramRun::SeedRegistry()
{
    std::string key =
        m_Program == "fizzlo" ? "SOFTWARE\\Velkoworks\\Fizzlo VGA SA" : "SOFTWARE\\Velkoworks\\Fizzlo SA";
    EXPECT_EQ(0, Spawn({BinaryPath("tools/regseed"), Registry(), key,
                        BinaryPath("content/" + m_Program + "/" + m_Program + "_gui.arc"),
                        BinaryPath("content/" + m_Program + "/" + m_Program + "_sound.arc")},
                       {}));
}

std::vector<std::string> CProgramRun::WriteScript(const std::vector<std::string>& script) const
{
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before the program starts. Each play overwrites the script of the one before.
    std::ofstream(File("input.txt")) << [&] {
        std::ostringstream text;
        for (const std::string& line : script)
            text << line << "\n";
        return text.str();
    }();
    return {m_Executable};
}

std::vector<std::string> CProgramRun::PlayEnvironment(int frames) const
{
    std::vector<std::string> folders;
    if (!m_bBuildFolder)
        folders = {"FIZZLO_REGISTRY=" + Registry(), "FIZZLO_PROGRAM_DIR=" + m_StateFolder.string() + "/"};
    std::vector<std::string> environment = {"FIZZLO_VIDEO=null",
                                            "FIZZLO_AUDIO=null",
                                            "FIZZLO_NULL_FRAMES=" + std::to_string(frames),
                                            "FIZZLO_NULL_LOCKSTEP=1",
                                            "FIZZLO_FAKE_FREE_MEMORY=" + std::to_string(m_nFreeMemory),
                                            "FIZZLO_SEED=" + std::to_string(m_nSeed),
                                            "FIZZLO_NULL_INPUT=" + File("input.txt").string(),
                                            "FIZZLO_NULL_DUMP=" + m_Folder.string()};
    environment.insert(environment.end(), folders.begin(), folders.end());
    return environment;
}

int CProgramRun::Play(const std::vector<std::string>& script, int frames)
{
    return Spawn(WriteScript(script), PlayEnvironment(frames));
}

// The caller has to pass the pid to Wait. The launch truncates stderr.txt, so Stderr holds the
// output of the latest started run; Play leaves that file alone.
pid_t CProgramRun::Start(const std::vector<std::string>& script, int frames)
{
    return Launch(WriteScript(script), PlayEnvironment(frames), File("stderr.txt").string());
}

std::string CProgramRun::Stderr() const
{
    std::ifstream in(File("stderr.txt"));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CProgramRun::MoveRegistry(const std::filesystem::path& folder)
{
    std::filesystem::path moved = folder / "registry.txt";
    // Copying and then removing works across file systems, where a rename would fail. The old path
    // stays in m_Registries for the destructor.
    std::filesystem::copy_file(m_Registry, moved, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(m_Registry);
    m_Registry = moved;
    m_Registries.push_back(Registry());
}

void CProgramRun::RunAlone()
{
    std::filesystem::create_directories(File("alone"));
    m_Executable = File("alone/" + m_Program).string();
    std::filesystem::copy_file(BinaryPath("programs/" + m_Program), m_Executable,
                               std::filesystem::copy_options::overwrite_existing);
}

void CProgramRun::RunInBuildFolder(const std::filesystem::path& bin)
{
    std::filesystem::create_directories(bin);
    m_Executable = (bin / m_Program).string();
    std::filesystem::copy_file(BinaryPath("programs/" + m_Program), m_Executable,
                               std::filesystem::copy_options::overwrite_existing);
    // Set before SeedRegistry, which seeds whatever m_Registry names. With m_bBuildFolder true,
    // PlayEnvironment does not pass this path on.
    m_Registry = bin / "fizzlo-registry.txt";
    m_bBuildFolder = true;
    SeedRegistry();
}

bool CProgramRun::Frame(int frame, CSprite* pSprite) const
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    std::u16string path = SysUtf8ToUtf16(File(name).string().c_str());
    return SUCCEEDED(pSprite->LoadFile(path.c_str(), 0, 0)) && pSprite->GetFrameCount() == 1;
}

std::vector<std::string> CProgramRun::SavedSections() const
{
    std::vector<std::string> names;
    CIniStore store;
    // Has to come before Load, because the saved game is scrambled. A file that does not load
    // gives an empty list.
    store.SetScramble(TRUE);
    std::u16string path = SysUtf8ToUtf16(File("gamestate.ino").string().c_str());
    if (store.Load(path.c_str()) >= 0)
        for (const CIniSection* pSection : store.m_Sections)
            names.push_back(pSection->m_pName);
    return names;
}

std::set<int32_t> CProgramRun::ShownButtons(const std::string& menuName) const
{
    std::set<int32_t> shown;
    CIniStore store;
    std::u16string path = SysUtf8ToUtf16((m_StateFolder / (menuName + ".ino")).string().c_str());
    if (store.Load(path.c_str()) < 0)
        return shown;
    for (const CIniSection* pSection : store.m_Sections)
    {
        char* end = nullptr;
        long id = std::strtol(pSection->m_pName, &end, 10);
        // Only sections whose whole name is a number are buttons: "12" passes, "12a" stops at the
        // a, and "menu" leaves end at the start. A section without a visible value counts as
        // hidden.
        if (end != pSection->m_pName && *end == 0 && pSection->GetBool("visible", false))
            shown.insert((int32_t)id);
    }
    return shown;
}

pid_t CProgramRun::Launch(const std::vector<std::string>& argv, const std::vector<std::string>& overrides,
                          const std::string& errFile)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        std::string entry = *e;
        // Inherited FIZZLO_ variables are dropped, so a setting in the tester's shell cannot
        // change a run; the program sees just the ones in overrides.
        if (entry.rfind("FIZZLO_", 0) != 0)
            env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    // These arrays point into the strings of argv and env, so env has to be complete by now. Both
    // end in a null pointer, as posix_spawn requires.
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed != 0 ? -1 : pid;
}

// Gives -1 for a failed launch as well as a failed waitpid. An exit with 3 returns 3; an end by
// signal 11 returns 128 + 11 = 139.
int CProgramRun::Wait(pid_t pid)
{
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int CProgramRun::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& overrides)
{
    return Wait(Launch(argv, overrides, ""));
}

// One press and its release a frame later: frame 45 at 100, 200 gives "45 down 100 200" and "46 up
// 100 200".
std::vector<std::string> Tap(int frame, const SPlace& place)
{
    return {std::to_string(frame) + " down " + std::to_string(place.x) + " " + std::to_string(place.y),
            std::to_string(frame + 1) + " up " + std::to_string(place.x) + " " + std::to_string(place.y)};
}

void Append(std::vector<std::string>& script, const std::vector<std::string>& lines)
{
    script.insert(script.end(), lines.begin(), lines.end());
}

// newgame_diff_easy_btn is not among kFlowButtons, so the caller has to ask ReadPlaces for it, or
// at() throws.
int PlayToALoss(std::vector<std::string>& script, const SBuildPlaces& places, const SPlace& crossbow)
{
    const auto& b = places.buttons;
    Append(script, Tap(45, b.at("mainmenu_newgame_btn")));
    Append(script, Tap(95, b.at("newgame_diff_easy_btn")));
    Append(script, Tap(135, b.at("newgame_diff_easy_btn")));
    Append(script, Tap(180, b.at("newgame_startgame_btn")));
    int frame = 240;
    // Sixty shots 18 frames apart: the first at 240, the last at 240 + 59 * 18 = 1302. The loop
    // leaves frame at 1320, so 1360 is returned.
    for (int shot = 0; shot < 60; ++shot, frame += 18)
        Append(script, Tap(frame, crossbow));
    return frame + 40;
}

void ExpectScreen(const CProgramRun& run, int frame, const SBuildPlaces& places, const char* button)
{
    SCOPED_TRACE(std::string("frame ") + std::to_string(frame) + ", " + button);
    CSprite sprite;
    // A failed ASSERT returns from this function alone; the calling test goes on. Checking the
    // size first keeps the sampling loops inside the picture.
    ASSERT_TRUE(run.Frame(frame, &sprite));
    const CGameSurface& surface = *sprite.GetFrameSurface(0);
    ASSERT_EQ(places.width, surface.GetWidth());
    ASSERT_EQ(places.height, surface.GetHeight());
    CPixelReader pixels(surface);
    std::set<COLORREF> colours;
    for (int y = 0; y < places.height; y += 7)
        for (int x = 0; x < places.width; x += 7)
            colours.insert(pixels.Color(x, y));
    EXPECT_GT(colours.size(), 40u) << "not a blank frame";
    const SPlace& place = places.buttons.at(button);
    EXPECT_EQ(place.pixel, pixels.Color(place.x, place.y));
}

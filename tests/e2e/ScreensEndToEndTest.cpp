// The real fizzlo and fizzlo_qvga, headless on their default content, driven by an input script the way
// a player would tap: intro, main menu, a new classic game with a few shots, the in-game menu, back to
// the main menu after the confirmation, exit; then a second start that continues the saved game.
#include "controls/CMessageBox.h"
#include "core/graphics/CBitmapFont.h"
#include "core/graphics/CSprite.h"
#include "core/graphics/TextDrawing.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "platform/system/SysText.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CPixelReader.h"
#include "tests/support/CWindowTreeReset.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
const char* const kConfirm = "This will end \\nyour current game!\\nAre you sure?";

std::string BinaryPath(const std::string& relative)
{
    return std::string(std::getenv("FZ_BINARY_DIR")) + "/" + relative;
}

// What a tap needs to know of one build's screens: the middle of buttons, and the picture a released
// button shows there.
struct SPlace
{
    int x = 0, y = 0;
    COLORREF pixel = 0; // the released picture's pixel at the middle
};

struct SBuildPlaces
{
    int width = 0, height = 0;
    std::map<std::string, SPlace> buttons; // by layout section
    SPlace confirmOk;                      // the OK of the in-game menu's question
};

// Reads the places from the build's own archives, in this process.
SBuildPlaces ReadPlaces(const std::string& program, int width, int height)
{
    SBuildPlaces places;
    places.width = width;
    places.height = height;
    CWindowTreeReset reset;
    CDefaultContent content(program);
    EXPECT_EQ(S_OK, content.Status());
    for (const char* name : {"mainmenu_newgame_btn", "mainmenu_back_btn", "newgame_startgame_btn",
                             "mainwnd_menu_btn", "tempmenu_mainmenu_btn", "continue_continue_btn"})
    {
        const CIniSection* pSection = g_GuiSettings.FindSection(name);
        EXPECT_NE(nullptr, pSection) << program << ": " << name;
        if (pSection == nullptr)
            continue;
        RECT rc = {};
        pSection->GetRect("rect", &rc);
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
    places.buttons["close"] = SPlace{(int)(rcClose.left + (rcButton.left + rcButton.right) / 2),
                                     (int)(rcClose.top + (rcButton.top + rcButton.bottom) / 2), 0};
    // The question is laid out by the message box itself.
    EnsureDefaultFont();
    CWindow root;
    RECT screen = {0, 0, width, height};
    root.Create(1, &screen, nullptr, 0);
    std::u16string text = SysUtf8ToUtf16(kConfirm);
    CMessageBox box;
    EXPECT_EQ(S_OK, box.CreateFromSection(0x2000001, text.c_str(), 0x2030200, 150,
                                          g_GuiSettings.FindSection("message_box")));
    RECT rcOk = box.m_OkButton.m_rcWindow;
    box.RectToScreen(&rcOk);
    places.confirmOk = SPlace{(int)(rcOk.left + rcOk.right) / 2, (int)(rcOk.top + rcOk.bottom) / 2, 0};
    return places;
}

// One run of a game program in a folder of its own: its registry lists the build's archives.
class CProgramRun
{
public:
    CProgramRun(const std::string& program, const std::filesystem::path& folder)
        : m_Program(program), m_Folder(folder)
    {
        std::filesystem::create_directories(folder);
        std::string key =
            program == "fizzlo" ? "SOFTWARE\\Velkoworks\\Fizzlo VGA SA" : "SOFTWARE\\Velkoworks\\Fizzlo SA";
        EXPECT_EQ(0, Spawn({BinaryPath("tools/regseed"), Registry(), key,
                            BinaryPath("content/" + program + "/" + program + "_gui.arc"),
                            BinaryPath("content/" + program + "/" + program + "_sound.arc")},
                           {}));
    }

    std::string Registry() const { return (m_Folder / "registry.txt").string(); }
    std::filesystem::path File(const std::string& name) const { return m_Folder / name; }

    // Runs the program on the input script (lines "FRAME EVENT ..."); its exit status.
    int Play(const std::vector<std::string>& script, int frames)
    {
        std::ofstream(File("input.txt")) << [&] {
            std::ostringstream text;
            for (const std::string& line : script)
                text << line << "\n";
            return text.str();
        }();
        return Spawn(
            {BinaryPath("programs/" + m_Program)},
            {"FIZZLO_VIDEO=null", "FIZZLO_AUDIO=null", "FIZZLO_REGISTRY=" + Registry(),
             "FIZZLO_PROGRAM_DIR=" + m_Folder.string() + "/", "FIZZLO_NULL_FRAMES=" + std::to_string(frames),
             "FIZZLO_NULL_INPUT=" + File("input.txt").string(), "FIZZLO_NULL_DUMP=" + m_Folder.string()});
    }

    // The dumped frame, as the game's own picture loader reads it.
    bool Frame(int frame, CSprite* pSprite) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", frame);
        std::u16string path = SysUtf8ToUtf16(File(name).string().c_str());
        return SUCCEEDED(pSprite->LoadFile(path.c_str(), 0, 0)) && pSprite->GetFrameCount() == 1;
    }

    // The section names of the saved game (scrambled), in order.
    std::vector<std::string> SavedSections() const
    {
        std::vector<std::string> names;
        CIniStore store;
        store.SetScramble(TRUE);
        std::u16string path = SysUtf8ToUtf16(File("gamestate.ino").string().c_str());
        if (store.Load(path.c_str()) >= 0)
            for (const CIniSection* pSection : store.m_Sections)
                names.push_back(pSection->m_pName);
        return names;
    }

private:
    int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& overrides)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            std::string entry = *e;
            if (entry.rfind("FIZZLO_", 0) != 0)
                env.push_back(entry);
        }
        env.insert(env.end(), overrides.begin(), overrides.end());
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0)
            return -1;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string m_Program;
    std::filesystem::path m_Folder;
};

std::vector<std::string> Tap(int frame, const SPlace& place)
{
    return {std::to_string(frame) + " down " + std::to_string(place.x) + " " + std::to_string(place.y),
            std::to_string(frame + 1) + " up " + std::to_string(place.x) + " " + std::to_string(place.y)};
}

void Append(std::vector<std::string>& script, const std::vector<std::string>& lines)
{
    script.insert(script.end(), lines.begin(), lines.end());
}

// A frame is a screen: many colours, and the released picture of the screen's button where it stands.
void ExpectScreen(const CProgramRun& run, int frame, const SBuildPlaces& places, const char* button)
{
    SCOPED_TRACE(std::string("frame ") + std::to_string(frame) + ", " + button);
    CSprite sprite;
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

struct SBuildRun
{
    const char* program;
    int width, height;
};
} // namespace

TEST(ScreensEndToEnd, PlayLeaveThroughTheMenuAndContinueNextTime)
{
    for (const SBuildRun& build : {SBuildRun{"fizzlo", 480, 640}, SBuildRun{"fizzlo_qvga", 240, 320}})
    {
        SCOPED_TRACE(build.program);
        const SBuildPlaces places = ReadPlaces(build.program, build.width, build.height);
        ASSERT_EQ(1u, places.buttons.count("mainwnd_menu_btn"));
        CTestDir dir;
        CProgramRun run(build.program, dir.Path() / build.program);
        const auto& b = places.buttons;

        // Intro, main menu, new game, start; three shots; the in-game menu; main menu, confirmed; exit.
        std::vector<std::string> script;
        Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
        Append(script, Tap(45, b.at("mainmenu_newgame_btn")));
        Append(script, Tap(90, b.at("newgame_startgame_btn")));
        Append(script, {"150 dump", "160 key Return", "190 key Return", "220 key Return"});
        Append(script, Tap(260, b.at("mainwnd_menu_btn")));
        Append(script, {"310 dump"});
        Append(script, Tap(315, b.at("tempmenu_mainmenu_btn")));
        Append(script, Tap(360, places.confirmOk));
        Append(script, {"410 dump"});
        Append(script, Tap(415, b.at("mainmenu_back_btn")));
        EXPECT_EQ(0, run.Play(script, 900));
        ExpectScreen(run, 150, places, "mainwnd_menu_btn");
        ExpectScreen(run, 310, places, "tempmenu_mainmenu_btn");
        ExpectScreen(run, 410, places, "mainmenu_newgame_btn");
        EXPECT_FALSE(std::filesystem::exists(run.File("frame-00900.png"))) << "the exit ended the run";
        std::vector<std::string> saved = run.SavedSections();
        ASSERT_FALSE(saved.empty()) << "the game left through the menu is saved";
        EXPECT_EQ("finalize", saved.back());
        for (const char* menu : {"newgame_menu.ino", "temp_menu.ino", "main_menu.ino", "closewnd.ino",
                                 "hscores_classic.ino", "hscores_puzzle.ino"})
            EXPECT_TRUE(std::filesystem::exists(run.File(menu))) << menu;

        // The next start offers the saved game; continue it, then the close button ends the run.
        for (const char* frame : {"frame-00150.png", "frame-00310.png", "frame-00410.png"})
            std::filesystem::remove(run.File(frame));
        std::filesystem::remove(run.File("newgame_menu.ino"));
        script.clear();
        Append(script, Tap(5, SPlace{build.width / 2, build.height / 2, 0}));
        Append(script, {"40 dump"});
        Append(script, Tap(45, b.at("continue_continue_btn")));
        Append(script, {"110 dump"});
        Append(script, Tap(115, b.at("close")));
        EXPECT_EQ(0, run.Play(script, 900));
        ExpectScreen(run, 40, places, "continue_continue_btn");
        ExpectScreen(run, 110, places, "mainwnd_menu_btn");
        EXPECT_FALSE(std::filesystem::exists(run.File("newgame_menu.ino"))) << "no new game this time";
        EXPECT_TRUE(std::filesystem::exists(run.File("continue_menu.ino")));
        saved = run.SavedSections();
        ASSERT_FALSE(saved.empty()) << "the continued game is saved again at the end";
        EXPECT_EQ("finalize", saved.back());
    }
}

// The real fizzlo and fizzlo_qvga in real windows on virtual X screens with a window manager: each opens
// whole inside screens of four sizes and shows its menu entry's icon; from the moment the window is first
// seen, with a window manager or without one, it has its size and place and shows the picture; a second
// window taking the focus leaves the game running, and a click right after it gives the game the focus back
// and acts; minimising the game deactivates it, which ends it with the game saved; a second start of either
// build brings the running game to the front; a resting picture is drawn again when uncovered or resized;
// one-pixel lines stay visible in a window sized between whole multiples of the picture; a window the
// player sized in one direction keeps that size when the window manager's frame comes late; a session
// with its games and tools leaves nothing in the home of whoever runs it. A missing X tool or a server that
// does not start fails the test; FIZZLO_NO_X_TESTS=1 skips these tests on a machine without the X tools.
#include "tests/e2e/XSession.h"

#include "platform/kit/CKitSdlScreen.h"
#include "tests/e2e/XMapWatch.h"
#include "tests/kit/ThinLines.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/ArtIcon.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

bool XTestsSkipped()
{
    const char* skip = std::getenv("FIZZLO_NO_X_TESTS");
    return skip && std::string(skip) == "1";
}

const SBuildRun kBuilds[] = {{"fizzlo", 480, 640}, {"fizzlo_qvga", 240, 320}};

// Shows a picture in the display's own window (made hidden, placed, shown with the first picture),
// drawing it as the game's display does, until the process is ended.
int ShowInAWindow(const std::vector<WORD>& picture, LONG width, LONG height)
{
    CKitSdlScreen screen;
    if (FAILED(screen.Open(nullptr, width, height)))
        return 1;
    for (;;)
    {
        for (SDL_Event event; SDL_PollEvent(&event);)
        {
        }
        screen.Present(picture.data(), width, height);
        SDL_Delay(15);
    }
}

// A home of the test's own in place of the real one, as HOME and the XDG variables name it, while it lives.
class CHomeStandIn
{
public:
    CHomeStandIn()
    {
        const std::string home = m_Dir.Path().string();
        const std::pair<const char*, std::string> variables[] = {{"HOME", home},
                                                                 {"XDG_CACHE_HOME", home + "/.cache"},
                                                                 {"XDG_CONFIG_HOME", home + "/.config"},
                                                                 {"XDG_DATA_HOME", home + "/.local/share"},
                                                                 {"XDG_STATE_HOME", home + "/.local/state"}};
        for (const auto& [name, value] : variables)
        {
            const char* old = std::getenv(name);
            m_Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~CHomeStandIn()
    {
        for (const auto& [name, old] : m_Saved)
        {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    CHomeStandIn(const CHomeStandIn&) = delete;
    CHomeStandIn& operator=(const CHomeStandIn&) = delete;

    // Everything in it, relative to it.
    std::vector<std::string> Contents() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Dir.Path()))
            names.push_back(entry.path().lexically_relative(m_Dir.Path()).string());
        return names;
    }

private:
    CTestDir m_Dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

class DesktopWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (XTestsSkipped())
            GTEST_SKIP() << "FIZZLO_NO_X_TESTS=1";
    }

    // Starts the session; a failure fails the test.
    void StartSession(long width, long height)
    {
        ASSERT_TRUE(m_Session.Start(width, height)) << m_Session.Error();
    }

    // Another window, of the given name, in the top left corner, with the focus.
    std::string FocusAnotherWindow(const std::string& name)
    {
        std::string other;
        int ended = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                // One that could not connect yet is started again.
                if (!m_pOther || !m_pOther->Running())
                {
                    ended += m_pOther != nullptr;
                    m_pOther = m_Session.Spawn({"xev", "-geometry", "120x120+0+0", "-name", name});
                }
                other = m_Session.Run("xdotool search --onlyvisible --name " + name + " | head -1");
                return !other.empty();
            },
            30s))
            << "no window named " << name << " (" << ended << " ended)";
        EXPECT_TRUE(m_Session.Activate(other)) << "the other window never had the focus";
        return other;
    }

    // Starts a build and waits for its window, at scale 1 unless said otherwise, with the focus.
    std::string StartAndFocus(const SBuildRun& build, const CProgramRun& run, std::unique_ptr<CChild>& game,
                              SFrame& f, long scale = 1)
    {
        game = m_Session.StartGame(build.program, run);
        std::string window =
            m_Session.SettledWindowOf(game->Pid(), build.width * scale, build.height * scale, f);
        EXPECT_FALSE(window.empty()) << "at " << f.x << "," << f.y << " " << f.width << "x" << f.height;
        // The window manager may leave a new window without the focus on a busy machine: the player's
        // click in it gives it the focus.
        if (!window.empty())
        {
            EXPECT_TRUE(m_Session.Activate(window)) << "the game never had the focus";
        }
        return window;
    }

    // Into a new game from the intro, clicking each button once it is drawn.
    void StartAGame(const SFrame& f, const SBuildPlaces& places)
    {
        ASSERT_TRUE(m_Session.PassIntro(f, places)) << "no main menu";
        for (const char* button : {"mainmenu_newgame_btn", "newgame_startgame_btn", "mainwnd_menu_btn"})
        {
            SCOPED_TRACE(button);
            const SPlace& place = places.buttons.at(button);
            ASSERT_TRUE(WaitFor([&] { return m_Session.Shows(f, place, places.width, places.height); }, 30s))
                << "not drawn";
            if (std::string(button) != "mainwnd_menu_btn")
                m_Session.Click(f, place, places.width, places.height);
        }
    }

    // The VGA build on a screen (1366 x 768 unless said otherwise) where it opens at the scale given, in
    // a folder of its own, with the focus.
    void StartVgaGame(long width = 1366, long height = 768, long scale = 1)
    {
        ASSERT_NO_FATAL_FAILURE(StartSession(width, height));
        m_pRun = std::make_unique<CProgramRun>("fizzlo", m_Dir.Path() / "fizzlo");
        m_Window = StartAndFocus(kBuilds[0], *m_pRun, m_pGame, m_Frame, scale);
        ASSERT_FALSE(m_Window.empty());
    }

    // The digest of a rectangle of the picture once it stays the same for a second; "" when it never
    // does.
    std::string RestingDigest(const SFrame& f, const RECT& rect, LONG width, LONG height)
    {
        std::string before;
        bool rests = WaitFor(
            [&] {
                std::string now = m_Session.Digest(f, rect, width, height);
                bool same = now == before;
                before = now;
                if (!same)
                    std::this_thread::sleep_for(1s);
                return same;
            },
            60s);
        return rests ? before : "";
    }

    CXSession m_Session;
    std::unique_ptr<CChild> m_pOther;
    CTestDir m_Dir;
    std::unique_ptr<CProgramRun> m_pRun;
    std::unique_ptr<CChild> m_pGame;
    SFrame m_Frame;
    std::string m_Window;
};

struct SScreenCase
{
    long width, height;
    // The client size of each build's window. Openbox's frame adds 1, 1, 20 and 5 pixels (left,
    // right, top, bottom): 1x of VGA fits neither 600-pixel-high screen, and QVGA gets the largest
    // whole multiple that fits with the frame.
    long vgaW, vgaH, qvgaW, qvgaH;
};

void PrintTo(const SScreenCase& c, std::ostream* os)
{
    *os << c.width << " x " << c.height;
}

std::string ToString(const SXPlace& place)
{
    return std::to_string(place.width) + "x" + std::to_string(place.height) + "+" + std::to_string(place.x) +
           "+" + std::to_string(place.y);
}

class DesktopScreenTest : public DesktopWindowTest, public testing::WithParamInterface<SScreenCase>
{
};

} // namespace

TEST_P(DesktopScreenTest, BothBuildsOpenWholeAtTheLargestSizeThatFits)
{
    const SScreenCase& screen = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartSession(screen.width, screen.height));
    for (const SBuildRun& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        bool vga = std::string(build.program) == "fizzlo";
        long width = vga ? screen.vgaW : screen.qvgaW, height = vga ? screen.vgaH : screen.qvgaH;
        CTestDir dir;
        CProgramRun run(build.program, dir.Path() / build.program);
        std::unique_ptr<CChild> game = m_Session.StartGame(build.program, run);
        // The window settles at that size, whole inside the screen and centred on it.
        SFrame f;
        std::string window = m_Session.SettledWindowOf(game->Pid(), width, height, f);
        EXPECT_FALSE(window.empty()) << "at " << f.x << "," << f.y << " " << f.width << "x" << f.height
                                     << ", frame " << f.left << " " << f.right << " " << f.top << " "
                                     << f.bottom;
        EXPECT_TRUE(game->Running());
        game->Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DesktopScreenTest,
    testing::Values(SScreenCase{800, 600, 431, 575, 240, 320}, SScreenCase{1024, 600, 431, 575, 240, 320},
                    SScreenCase{1366, 768, 480, 640, 480, 640}, SScreenCase{1920, 1080, 480, 640, 720, 960}),
    [](const testing::TestParamInfo<SScreenCase>& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST_F(DesktopWindowTest, WindowIsFirstSeenWholeInItsPlaceShowingThePicture)
{
    // The scale of each build's picture: 1280 x 1024 holds the VGA picture once and the QVGA picture three
    // times, with openbox's frame (1, 1, 20 and 5 pixels) or without a window manager; 970 pixels high
    // hold the QVGA picture three times only without the frame.
    const struct
    {
        const char* name;
        long width, height;
        bool manager;
        long vgaScale, qvgaScale;
    } desktops[] = {{"openbox", 1280, 1024, true, 1, 3},
                    {"no window manager", 1280, 1024, false, 1, 3},
                    {"openbox, 970 high", 1280, 970, true, 1, 2}};
    for (const auto& desktop : desktops)
    {
        SCOPED_TRACE(desktop.name);
        CXSession session;
        ASSERT_TRUE(session.Start(desktop.width, desktop.height, desktop.manager)) << session.Error();
        for (const SBuildRun& build : kBuilds)
        {
            SCOPED_TRACE(build.program);
            const long scale = build.width == 480 ? desktop.vgaScale : desktop.qvgaScale;
            const SBuildPlaces places = ReadPlaces(build.program, build.width, build.height);
            CXMapWatch watch;
            ASSERT_TRUE(watch.Start(session.DisplayName())) << "cannot watch " << session.DisplayName();
            CTestDir dir;
            CProgramRun run(build.program, dir.Path() / build.program);
            std::unique_ptr<CChild> game = session.StartGame(build.program, run);
            SFrame f;
            std::string window =
                session.SettledWindowOf(game->Pid(), build.width * scale, build.height * scale, f);
            ASSERT_FALSE(window.empty()) << "at " << f.x << "," << f.y << " " << f.width << "x" << f.height;
            // Many frames later, on the main menu, the window has had every chance to move.
            ASSERT_TRUE(session.PassIntro(f, places)) << "no main menu";
            const std::vector<SXTopLevel> seen = watch.WindowsOf(game->Pid());
            EXPECT_TRUE(game->Running());
            game->Stop();

            // The window as the screen has it now, its frame included, and how far the frame may move it.
            const SXPlace now{f.x - f.left, f.y - f.top, f.width + f.left + f.right,
                              f.height + f.top + f.bottom};
            const SXPlace client{f.x, f.y, f.width, f.height};
            auto steady = [&](const SXPlace& was, const SXPlace& is) {
                return was.width == is.width && was.height == is.height &&
                       std::labs(was.x - is.x) <= f.left + f.right &&
                       std::labs(was.y - is.y) <= f.top + f.bottom;
            };
            ASSERT_FALSE(seen.empty()) << "no window of the game was seen mapped";
            for (const SXTopLevel& top : seen)
            {
                // Its size and place at every map and every change after, from the first.
                std::string moves;
                for (const SXPlace& place : top.places)
                    moves += " " + ToString(place);
                EXPECT_TRUE(std::all_of(top.places.begin(), top.places.end(),
                                        [&](const SXPlace& place) { return steady(place, now); }))
                    << "seen at" << moves << ", now at " << ToString(now);

                // The moment it is first viewable it shows the picture. Neither the intro nor the menu has
                // a pixel of pure black or white, which a window not drawn yet shows (the screen's
                // pattern, or black).
                EXPECT_TRUE(steady(top.client, client))
                    << "first viewable at " << ToString(top.client) << ", now at " << ToString(client);
                ASSERT_EQ((size_t)(top.client.width * top.client.height * 3), top.firstPixels.size())
                    << "the pixels were not read";
                long blackOrWhite = 0;
                for (size_t i = 0; i < top.firstPixels.size(); i += 3)
                {
                    const unsigned char* p = &top.firstPixels[i];
                    blackOrWhite +=
                        (p[0] == 0 && p[1] == 0 && p[2] == 0) || (p[0] == 255 && p[1] == 255 && p[2] == 255);
                }
                EXPECT_EQ(0, blackOrWhite) << "black or white of " << top.firstPixels.size() / 3 << " pixels";
            }
        }
    }
}

TEST_F(DesktopWindowTest, AnotherWindowTakingTheFocusLeavesTheGameRunningAndMinimisingEndsAndSavesIt)
{
    const SBuildPlaces places = ReadPlaces("fizzlo", 480, 640);
    ASSERT_NO_FATAL_FAILURE(StartVgaGame());
    const SFrame& f = m_Frame;
    StartAGame(f, places);
    const SPlace& inGame = places.buttons.at("mainwnd_menu_btn");

    // Another window takes the focus beside the game: the game goes on.
    FocusAnotherWindow("fizzlo-other");
    // A game that took the focus loss for a deactivation would end at once; give it time to.
    EXPECT_FALSE(WaitFor([&] { return !m_pGame->Running(); }, 3s)) << "the game ended when it lost the focus";
    EXPECT_TRUE(m_Session.Shows(f, inGame, 480, 640)) << "the game left its screen";

    // Minimised, it is deactivated: the game ends normally and is saved.
    m_Session.Run("xdotool windowminimize --sync " + m_Window);
    ASSERT_TRUE(WaitFor([&] { return !m_pGame->Running(); }, 60s)) << "the minimised game kept running";
    EXPECT_EQ(0, m_pGame->Status());
    std::vector<std::string> sections = m_pRun->SavedSections();
    ASSERT_FALSE(sections.empty()) << "no saved game";
    EXPECT_EQ("finalize", sections.back());
}

TEST_F(DesktopWindowTest, ClickRightAfterAnotherWindowHadTheFocusActs)
{
    ASSERT_NO_FATAL_FAILURE(StartSession(1366, 768));
    for (const SBuildRun& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        std::vector<std::string> sections = kFlowButtons;
        sections.push_back("tempmenu_back_btn");
        const SBuildPlaces places = ReadPlaces(build.program, build.width, build.height, sections);
        const long scale = 480 / build.width; // 1366 x 768 holds two QVGA pictures
        CTestDir dir;
        CProgramRun run(build.program, dir.Path() / build.program);
        std::unique_ptr<CChild> game;
        SFrame f;
        ASSERT_FALSE(StartAndFocus(build, run, game, f, scale).empty());
        StartAGame(f, places);
        const SPlace& inGame = places.buttons.at("mainwnd_menu_btn");
        auto shows = [&](const SPlace& place) {
            return m_Session.Shows(f, place, build.width, build.height);
        };

        // A tap on the Menu board that gives the game the focus opens the in-game menu.
        FocusAnotherWindow("fizzlo-other");
        m_Session.Click(f, inGame, build.width, build.height);
        const SPlace& resume = places.buttons.at("tempmenu_back_btn");
        ASSERT_TRUE(WaitFor([&] { return shows(resume); }, 30s)) << "the tap that gave the focus was lost";
        m_Session.Click(f, resume, build.width, build.height);
        ASSERT_TRUE(WaitFor([&] { return shows(inGame); }, 30s)) << "no game after Resume";

        // A crossbow drag that gives the game the focus turns the crossbow: its bow above the water (the
        // field's bubbles and the water sparkle now and then) changes.
        const LONG w = build.width, h = build.height;
        const RECT bow = {w * 184 / 480, h * 500 / 640, w * 296 / 480, h * 546 / 640};
        std::string still = RestingDigest(f, bow, w, h);
        ASSERT_FALSE(still.empty()) << "the crossbow never came to rest";
        FocusAnotherWindow("fizzlo-other");
        m_Session.Drag(f, SPlace{(int)(w / 2), (int)(h * 600 / 640), 0},
                       SPlace{(int)(w * 150 / 480), (int)(h * 400 / 640), 0}, w, h);
        EXPECT_TRUE(WaitFor([&] { return m_Session.Digest(f, bow, w, h) != still; }, 30s))
            << "the drag that gave the focus was lost";
        game->Stop();
    }
}

TEST_F(DesktopWindowTest, SessionLeavesNothingInTheHomeOfWhoeverRunsIt)
{
    CHomeStandIn home;
    {
        // The server, the window manager, a game of each build in its window, and the tools that find it,
        // read it and click it.
        CXSession session;
        ASSERT_TRUE(session.Start(1280, 1024)) << session.Error();
        for (const SBuildRun& build : kBuilds)
        {
            SCOPED_TRACE(build.program);
            const SBuildPlaces places = ReadPlaces(build.program, build.width, build.height);
            CTestDir dir;
            CProgramRun run(build.program, dir.Path() / build.program);
            std::unique_ptr<CChild> game = session.StartGame(build.program, run);
            SFrame f;
            const long scale = 720 / build.width; // 1280 x 1024 holds the VGA picture once, QVGA's thrice
            EXPECT_FALSE(
                session.SettledWindowOf(game->Pid(), build.width * scale, build.height * scale, f).empty());
            EXPECT_TRUE(session.PassIntro(f, places)) << "no main menu";
            EXPECT_FALSE(session.Grab(f.x, f.y, f.width, f.height).empty());
            game->Stop();
        }
    }
    EXPECT_EQ(std::vector<std::string>{}, home.Contents());
}

TEST_F(DesktopWindowTest, WindowShowsThePictureOfTheBuildsMenuEntry)
{
    ASSERT_NO_FATAL_FAILURE(StartSession(1366, 768));
    for (const SBuildRun& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        CTestDir dir;
        CProgramRun run(build.program, dir.Path() / build.program);
        std::unique_ptr<CChild> game = m_Session.StartGame(build.program, run);
        SFrame f;
        const long scale = 480 / build.width;
        std::string window =
            m_Session.SettledWindowOf(game->Pid(), build.width * scale, build.height * scale, f);
        ASSERT_FALSE(window.empty());
        // The icon as the window manager reads it: width, height, then 0xAARRGGBB pixels.
        std::string text =
            m_Session.Run("xprop -id " + window + " -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON");
        size_t eq = text.find('=');
        ASSERT_NE(std::string::npos, eq) << text;
        std::string values = text.substr(eq + 1);
        for (char& ch : values)
            if (ch == ',')
                ch = ' ';
        std::istringstream in(values);
        std::vector<unsigned long> words;
        for (unsigned long word; in >> word;)
            words.push_back(word);
        ASSERT_GE(words.size(), 2u);
        const unsigned long size = words[0];
        ASSERT_EQ(size, words[1]);
        ASSERT_EQ(2 + size * size, words.size());
        CArtImage icon;
        std::string error;
        ASSERT_TRUE(
            ArtIcon(std::string(build.program) == "fizzlo" ? "vga" : "qvga", (int)size, &icon, &error))
            << error;
        int differing = 0;
        for (unsigned long y = 0; y < size; ++y)
        {
            for (unsigned long x = 0; x < size; ++x)
            {
                ArtColor c = icon.At((int)x, (int)y);
                unsigned long want =
                    (unsigned long)c.a << 24 | (unsigned long)c.r << 16 | (unsigned long)c.g << 8 | c.b;
                differing += words[2 + y * size + x] != want;
            }
        }
        EXPECT_EQ(0, differing) << "of " << size * size << " pixels";
        game->Stop();
    }
}

TEST_F(DesktopWindowTest, SecondStartBringsTheRunningGameToTheFront)
{
    ASSERT_NO_FATAL_FAILURE(StartSession(1366, 768));
    FocusAnotherWindow("fizzlo-other");
    // Both builds share the instance lock: a start of either while one runs brings the running one
    // forward and ends.
    const struct
    {
        const SBuildRun& running;
        const char* second;
    } cases[] = {{kBuilds[0], "fizzlo"},
                 {kBuilds[1], "fizzlo_qvga"},
                 {kBuilds[0], "fizzlo_qvga"},
                 {kBuilds[1], "fizzlo"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.second) + " while " + c.running.program + " runs");
        CTestDir dir;
        CProgramRun run(c.running.program, dir.Path());
        CProgramRun other(c.second, dir.Path()); // its archives in the same registry
        std::unique_ptr<CChild> game;
        SFrame f;
        std::string window = StartAndFocus(c.running, run, game, f, 480 / c.running.width);
        ASSERT_FALSE(window.empty());
        std::string elsewhere = FocusAnotherWindow("fizzlo-other");

        std::unique_ptr<CChild> second = m_Session.StartGame(c.second, run);
        EXPECT_TRUE(WaitFor([&] { return !second->Running(); }, 60s)) << "the second start runs on";
        EXPECT_EQ(0, second->Status());
        std::string active;
        EXPECT_TRUE(WaitFor(
            [&] {
                active = m_Session.ActiveWindow();
                return active == window;
            },
            30s))
            << "the active window is " << active << " (the game's: " << window << ", the other: " << elsewhere
            << ")";
        EXPECT_TRUE(game->Running());
        game->Stop();
    }
}

TEST_F(DesktopWindowTest, RestingPictureIsDrawnAgainWhenUncoveredAndWhenResized)
{
    // Opened at twice the picture's size on a screen that holds it, so that it can be sized to another
    // whole multiple (other sizes are drawn filtered, which blends the pixels that Shows reads).
    const SBuildPlaces places = ReadPlaces("fizzlo", 480, 640);
    ASSERT_NO_FATAL_FAILURE(StartVgaGame(1920, 1440, 2));
    SFrame f = m_Frame;
    ASSERT_TRUE(m_Session.PassIntro(f, places)) << "no main menu";
    const SPlace& button = places.buttons.at("mainmenu_newgame_btn");
    // The menu's buttons come in one by one before it rests.
    ASSERT_FALSE(RestingDigest(f, RECT{0, 0, 480, 640}, 480, 640).empty()) << "the menu never came to rest";

    // Another window over the resting menu's button, then gone: the button is drawn again.
    {
        std::string geometry = "200x120+" + std::to_string(CXSession::ScreenX(f, button.x, 480) - 100) + "+" +
                               std::to_string(CXSession::ScreenY(f, button.y, 640) - 60);
        std::unique_ptr<CChild> cover =
            m_Session.Spawn({"xev", "-geometry", geometry, "-name", "fizzlo-cover"});
        ASSERT_TRUE(WaitFor([&] { return !m_Session.Shows(f, button, 480, 640); }, 30s)) << "never covered";
    }
    EXPECT_TRUE(WaitFor([&] { return m_Session.Shows(f, button, 480, 640); }, 30s))
        << "not drawn again when uncovered";

    // Resized to the picture's own size: the button is drawn there.
    m_Session.SizeWindow(m_Window, 480, 640);
    EXPECT_TRUE(WaitFor(
        [&] {
            f = m_Session.FrameOf(m_Window);
            return f.width == 480 && f.height == 640 && m_Session.Shows(f, button, 480, 640);
        },
        30s))
        << "not drawn at " << f.width << " x " << f.height;
    EXPECT_TRUE(m_pGame->Running());
}

TEST_F(DesktopWindowTest, OnePixelLinesStayVisibleInAWindowSizedBetweenWholeMultiples)
{
    ASSERT_NO_FATAL_FAILURE(StartSession(1024, 600));
    const LONG width = 480, height = 640;
    const std::vector<WORD> picture = ThinLinesPicture(width, height);
    std::unique_ptr<CChild> shown = m_Session.Fork([&] { return ShowInAWindow(picture, width, height); });
    // It opens at 431 x 575 (1x does not fit with the frame); the player sizes it.
    SFrame f;
    std::string window = m_Session.SettledWindowOf(shown->Pid(), 431, 575, f);
    ASSERT_FALSE(window.empty()) << "at " << f.x << "," << f.y << " " << f.width << "x" << f.height;
    const struct
    {
        const char* name;
        long windowW, windowH;
    } cases[] = {{"0.875x", 640, 560}, {"0.8x", 384, 512}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Session.SizeWindow(window, c.windowW, c.windowH);
        const RECT dest = CKitSdlScreen::Letterbox(c.windowW, c.windowH, width, height);
        std::string lost = "the window never had that size";
        EXPECT_TRUE(WaitFor(
            [&] {
                f = m_Session.FrameOf(window);
                if (f.width != c.windowW || f.height != c.windowH)
                    return false;
                std::vector<unsigned char> rgb = m_Session.Grab(f.x, f.y, f.width, f.height);
                if (rgb.empty())
                    return false;
                // The green of each pixel.
                lost =
                    LostThinLines([&](LONG x, LONG y) { return (int)rgb[((size_t)y * f.width + x) * 3 + 1]; },
                                  dest, width, height);
                return lost.empty();
            },
            30s))
            << "lines lost:" << lost;
    }
    EXPECT_TRUE(shown->Running());
}

TEST_F(DesktopWindowTest, PlayersSizeInOneDirectionStaysWhenTheWindowManagersFrameComesLate)
{
    // The game opens with no window manager (no frame: 1x, 480 x 640, fits 1366 x 768), the player
    // sizes it in one direction, then a window manager takes it and adds its frame. A window placed again
    // for that frame would be 480 x 640 again.
    const struct
    {
        const char* name;
        long width, height;
    } cases[] = {{"width alone", 560, 640}, {"height alone", 480, 700}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CXSession session;
        ASSERT_TRUE(session.Start(1366, 768, false)) << session.Error();
        CTestDir dir;
        CProgramRun run("fizzlo", dir.Path() / "fizzlo");
        std::unique_ptr<CChild> game = session.StartGame("fizzlo", run);
        SFrame f;
        std::string window = session.SettledWindowOf(game->Pid(), 480, 640, f);
        ASSERT_FALSE(window.empty()) << "at " << f.x << "," << f.y << " " << f.width << "x" << f.height;
        auto playersSize = [&] {
            f = session.FrameOf(window);
            return f.width == c.width && f.height == c.height;
        };
        session.SizeWindow(window, c.width, c.height);
        ASSERT_TRUE(WaitFor(playersSize, 30s)) << "sized " << f.width << " x " << f.height;

        ASSERT_TRUE(session.StartManager()) << session.Error();
        ASSERT_TRUE(WaitFor(
            [&] {
                f = session.FrameOf(window);
                return f.top > 0;
            },
            30s))
            << "no frame";
        // The game takes the frame's news within a frame or two; give it time to place the window again.
        EXPECT_FALSE(WaitFor([&] { return !playersSize(); }, 3s))
            << "placed again at " << f.width << " x " << f.height;
        EXPECT_TRUE(game->Running());
    }
}

// Whole games of the real fizzlo and fizzlo_qvga, headless on their default content, in lock-step and
// with a fixed seed so that every run plays the same: a classic game played to a loss and the name typed
// on the on-screen keyboard; a puzzle level cleared up to the puzzle-level screen; the volumes changed
// in the options and kept by the next start; a game left through the in-game menu and continued, just
// as it was, after a restart. Each checks the files the game wrote and a few of the frames it drew.
#include "tests/e2e/ProgramRun.h"

#include "controls/CKeyboardCtrl.h"
#include "controls/KeyboardLayout.h"
#include "core/graphics/CSprite.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "platform/system/SysText.h"
#include "screens/CHighScoreTable.h"
#include "screens/CNewGameMenu.h"
#include "screens/CScoreFile.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CPixelReader.h"
#include "tests/support/CWindowTreeReset.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
using SIni = std::map<std::string, std::map<std::string, std::string>>;

const SBuildRun kBuilds[] = {{"fizzlo", 480, 640}, {"fizzlo_qvga", 240, 320}};

// Where a script taps beyond the buttons: the crossbow, the keys of the name entry's keyboard and the
// volume bars, read from the build's layouts.
struct SGameLayout
{
    SBuildPlaces places;
    SPlace crossbow;             // its pivot: a tap there shoots straight on
    std::map<BYTE, SPlace> keys; // by lower-case character; 0 for the shift key
    RECT soundBar{}, musicBar{}; // x, y, width and height as the layout gives them
    CWString salt;               // of the signed score file
    int32_t maxScores = 0;
};

SGameLayout ReadGameLayout(const SBuildRun& build)
{
    SGameLayout layout;
    layout.places = ReadPlaces(
        build.program, build.width, build.height,
        {"mainmenu_newgame_btn", "mainmenu_options_btn", "mainmenu_back_btn", "newgame_startgame_btn",
         "newgame_diff_easy_btn", "newgame_gamemode_classic_btn", "mainwnd_menu_btn", "tempmenu_mainmenu_btn",
         "continue_continue_btn", "options_back_btn", "addhscore_ok_btn", "puzzle_dsp_info_btn"});
    CWindowTreeReset reset;
    CDefaultContent content(build.program);
    EXPECT_EQ(S_OK, content.Status());
    const CIniSection* wnd = g_GuiSettings.FindSection("main_wnd");
    const CIniSection* entry = g_GuiSettings.FindSection("addhscores_wnd");
    const CIniSection* options = g_GuiSettings.FindSection("options_wnd");
    if (wnd == nullptr || entry == nullptr || options == nullptr)
    {
        ADD_FAILURE() << build.program << ": sections missing";
        return layout;
    }
    layout.crossbow = SPlace{wnd->GetInt("gunCenterX", 0), wnd->GetInt("gunCenterY", 0), 0};
    RECT keyboard = {};
    EXPECT_TRUE(entry->GetRectLTRB("keyboard_rect", &keyboard));
    for (int row = 0; row < KEYBOARD_ROW_COUNT; ++row)
    {
        RECT line = {};
        EXPECT_TRUE(entry->GetRectLTRB(("keyboard_line" + std::to_string(row + 1) + "_rect").c_str(), &line));
        KeyRow keys{line, g_KeyboardRows[row].pKeys, g_KeyboardRows[row].nCount};
        for (int32_t i = 0; i < keys.nCount; ++i)
        {
            const KeyDef& key = keys.pKeys[i];
            BYTE name = key.chars[0];
            if (name == 0 && key.chars[1] != KBD_CMD_SHIFT)
                continue;
            LONG start = 0, end = 0;
            CKeyboardCtrl::KeySpan(keys, i, &start, &end);
            layout.keys[name] = SPlace{(int)(keyboard.left + (start + end) / 2),
                                       (int)(keyboard.top + (line.top + line.bottom) / 2), 0};
        }
    }
    EXPECT_TRUE(options->GetRect("sound_vol_rect", &layout.soundBar));
    EXPECT_TRUE(options->GetRect("music_vol_rect", &layout.musicBar));
    layout.salt = CHighScoreTable::GetScoreSalt();
    layout.maxScores = wnd->GetInt("maxhighscores", 0);
    return layout;
}

// A settings file the game wrote, scrambled or plain, as sections of keys and values.
SIni ReadIni(const std::filesystem::path& path, bool scrambled)
{
    SIni ini;
    CIniStore store;
    store.SetScramble(scrambled ? TRUE : FALSE);
    std::u16string name = SysUtf8ToUtf16(path.string().c_str());
    if (store.Load(name.c_str()) < 0)
        return ini;
    for (const CIniSection* pSection : store.m_Sections)
        for (const char* key : pSection->GetKeys())
            ini[pSection->m_pName][key] = pSection->FindValue(key);
    return ini;
}

// A DWORD value of the game's key in the registry file.
int RegistryDword(const CProgramRun& run, const std::string& value)
{
    std::ifstream in(run.Registry());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line = "dword \"" + value + "\" 0x";
    size_t at = text.find(line);
    if (at == std::string::npos)
        return -1;
    return (int)std::strtoul(text.c_str() + at + line.size(), nullptr, 16);
}

// A press on the crossbow, dragged sideways by dx pixels, and let go: the crossbow turns a degree a
// pixel and shoots.
std::vector<std::string> Drag(int frame, const SPlace& from, int dx)
{
    auto at = [&](int f, const char* what, int x) {
        return std::to_string(f) + " " + what + " " + std::to_string(x) + " " + std::to_string(from.y);
    };
    return {at(frame, "down", from.x), at(frame + 1, "move", from.x + dx / 2),
            at(frame + 2, "move", from.x + dx), at(frame + 3, "up", from.x + dx)};
}

std::vector<std::string> Dump(int frame)
{
    return {std::to_string(frame) + " dump"};
}

// The pixels of a rectangle of a dumped frame.
std::vector<COLORREF> Pixels(const CProgramRun& run, int frame, const RECT& rc)
{
    std::vector<COLORREF> pixels;
    CSprite sprite;
    if (!run.Frame(frame, &sprite))
        return pixels;
    CPixelReader reader(*sprite.GetFrameSurface(0));
    for (LONG y = rc.top; y < rc.bottom; ++y)
        for (LONG x = rc.left; x < rc.right; ++x)
            pixels.push_back(reader.Color(x, y));
    return pixels;
}
// Whether a dumped frame shows the button's released picture where the button stands.
bool ShowsReleased(const CProgramRun& run, int frame, const SPlace& button)
{
    CSprite sprite;
    return run.Frame(frame, &sprite) &&
           CPixelReader(*sprite.GetFrameSurface(0)).Color(button.x, button.y) == button.pixel;
}
// Runs the test on each build, with the places of its screens and a run in a folder of its own.
template <class F>
void ForEachBuild(F test)
{
    for (const SBuildRun& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        const SGameLayout layout = ReadGameLayout(build);
        CTestDir dir;
        CProgramRun run(build.program, dir.Path() / build.program);
        test(build, layout, run);
    }
}

// A tap that ends the intro.
std::vector<std::string> PastTheIntro(const SBuildRun& build)
{
    return Tap(5, SPlace{build.width / 2, build.height / 2, 0});
}
} // namespace

TEST(GameEndToEnd, ClassicGameLostAndTheNameTypedOnTheKeyboard)
{
    ForEachBuild([](const SBuildRun& build, const SGameLayout& layout, CProgramRun& run) {
        const auto& b = layout.places.buttons;

        // Intro; a new game on the hard level (the level button goes easy, medium, hard); shots straight
        // on until the bubbles reach the rope. Taps on the crossbow's place miss the name entry's sign.
        std::vector<std::string> script;
        Append(script, PastTheIntro(build));
        Append(script, Tap(45, b.at("mainmenu_newgame_btn")));
        Append(script, Tap(95, b.at("newgame_diff_easy_btn")));
        Append(script, Tap(135, b.at("newgame_diff_easy_btn")));
        Append(script, Dump(175));
        Append(script, Tap(180, b.at("newgame_startgame_btn")));
        int frame = 240;
        for (int shot = 0; shot < 60; ++shot, frame += 18)
            Append(script, Tap(frame, layout.crossbow));
        const int entry = frame + 40;
        Append(script, Dump(entry));
        frame = entry + 5;
        for (BYTE key : {(BYTE)0, (BYTE)'a', (BYTE)'n', (BYTE)'n', (BYTE)'a'}) // shift first: "Anna"
        {
            Append(script, Tap(frame, layout.keys.at(key)));
            frame += 8;
        }
        const int typed = frame + 5;
        Append(script, Dump(typed));
        Append(script, Tap(typed + 5, b.at("addhscore_ok_btn")));
        const int menu = typed + 80;
        Append(script, Dump(menu));
        Append(script, Tap(menu + 5, b.at("close")));
        const int limit = menu + 300;
        EXPECT_EQ(0, run.Play(script, limit));
        EXPECT_FALSE(std::filesystem::exists(run.File("frame-" + std::to_string(limit) + ".png")))
            << "the close button ended the run";

        ExpectScreen(run, 175, layout.places, "newgame_startgame_btn");
        ExpectScreen(run, entry, layout.places, "addhscore_ok_btn");
        ExpectScreen(run, typed, layout.places, "addhscore_ok_btn");
        ExpectScreen(run, menu, layout.places, "mainmenu_newgame_btn");
        // The keys drew the name into the field above the keyboard.
        RECT field = {layout.places.width / 4, 0, layout.places.width * 3 / 4, layout.keys.at('1').y};
        EXPECT_NE(Pixels(run, entry, field), Pixels(run, typed, field));

        // The table holds the name with the game's score, the signed score file the same, and the lost
        // game left no saved game behind.
        SIni table = ReadIni(run.File("hscores_classic.ino"), true);
        EXPECT_EQ("1", table["highscores"]["total_scores"]);
        EXPECT_EQ("Anna", table["0"]["player_name"]);
        const int score = std::atoi(table["0"]["player_score"].c_str());
        EXPECT_GT(score, 0);
        CScoreFile signedScores(layout.maxScores, layout.salt.GetString());
        std::u16string folder = SysUtf8ToUtf16((run.File("").string()).c_str());
        ASSERT_EQ(SCORE_FILE_OK, signedScores.Load(folder.c_str()));
        ASSERT_EQ(1, signedScores.m_Entries.GetSize());
        EXPECT_EQ(u"Anna", std::u16string(signedScores.m_Entries[0]->m_strName.GetString()));
        EXPECT_EQ(score, signedScores.m_Entries[0]->m_nScore);
        EXPECT_FALSE(std::filesystem::exists(run.File("gamestate.ino")));
        for (const char* menuState : {"newgame_menu.ino", "addhscores.ino", "main_menu.ino", "closewnd.ino"})
            EXPECT_TRUE(std::filesystem::exists(run.File(menuState))) << menuState;
        // The new-game menu keeps the hard level's button shown for the next game.
        SIni newGame = ReadIni(run.File("newgame_menu.ino"), false);
        EXPECT_EQ("1", newGame[std::to_string(IDC_NEWGAME_HARD)]["visible"]);
        EXPECT_EQ("0", newGame[std::to_string(IDC_NEWGAME_EASY)]["visible"]);
    });
}

// A keyboard player shoots with Return once a second, on into the name entry of the lost game. The
// Return that comes as the entry has just become whole confirms nothing: the name then typed, and a
// Return, go into the table and the signed score file. Returns that go on after the second confirm the
// empty name.
TEST(GameEndToEnd, ReturnsOfTheShotsRhythmLeaveTheNameToThePlayer)
{
    ForEachBuild([](const SBuildRun& build, const SGameLayout& layout, CProgramRun& run) {
        const auto& b = layout.places.buttons;
        const SPlace& ok = b.at("addhscore_ok_btn");
        constexpr int kFirst = 150, kBeat = 30, kEnd = 2400;
        auto rhythm = [&](int last) {
            std::vector<std::string> script;
            Append(script, PastTheIntro(build));
            Append(script, Tap(45, b.at("mainmenu_newgame_btn")));
            Append(script, Tap(90, b.at("newgame_startgame_btn")));
            for (int frame = kFirst; frame <= last; frame += kBeat)
                Append(script, {std::to_string(frame) + " key Return"});
            return script;
        };

        // The rhythm to the end: the first Return that finds the entry's OK come in leaves it open;
        // a later one confirms "no name".
        CProgramRun probe(build.program, run.File("probe"));
        std::vector<std::string> script = rhythm(kEnd);
        for (int frame = kFirst; frame <= kEnd; frame += kBeat)
            Append(script, Dump(frame));
        Append(script, Dump(kEnd + 10));
        EXPECT_EQ(0, probe.Play(script, kEnd + 20));
        int whole = 0;
        for (int frame = kFirst; frame <= kEnd && whole == 0; frame += kBeat)
            if (ShowsReleased(probe, frame, ok))
                whole = frame;
        ASSERT_GT(whole, kFirst) << "the game was lost into the name entry";
        ExpectScreen(probe, whole + kBeat, layout.places, "addhscore_ok_btn");
        ExpectScreen(probe, kEnd + 10, layout.places, "mainmenu_newgame_btn");
        SIni table = ReadIni(probe.File("hscores_classic.ino"), true);
        EXPECT_EQ("no name", table["0"]["player_name"]);

        // The rhythm up to that Return; then the player types a name and confirms it with Return.
        script = rhythm(whole);
        Append(script, Dump(whole));
        Append(script,
               {std::to_string(whole + 40) + " text Anna", std::to_string(whole + 70) + " key Return"});
        const int menu = whole + 150;
        Append(script, Dump(menu));
        Append(script, Tap(menu + 5, b.at("close")));
        EXPECT_EQ(0, run.Play(script, menu + 300));
        ExpectScreen(run, whole, layout.places, "addhscore_ok_btn");
        ExpectScreen(run, menu, layout.places, "mainmenu_newgame_btn");
        table = ReadIni(run.File("hscores_classic.ino"), true);
        EXPECT_EQ("1", table["highscores"]["total_scores"]);
        EXPECT_EQ("Anna", table["0"]["player_name"]);
        CScoreFile signedScores(layout.maxScores, layout.salt.GetString());
        std::u16string folder = SysUtf8ToUtf16((run.File("").string()).c_str());
        ASSERT_EQ(SCORE_FILE_OK, signedScores.Load(folder.c_str()));
        ASSERT_EQ(1, signedScores.m_Entries.GetSize());
        EXPECT_EQ(u"Anna", std::u16string(signedScores.m_Entries[0]->m_strName.GetString()));
    });
}

TEST(GameEndToEnd, PuzzleLevelClearedToThePuzzleLevelScreen)
{
    ForEachBuild([](const SBuildRun& build, const SGameLayout& layout, CProgramRun& run) {
        const auto& b = layout.places.buttons;
        // The first easy level: a block of red on the left, of yellow on the right, and red and yellow
        // shots by turns. One shot up to the left bursts the reds, one up to the right the yellows.
        const int degrees = build.width / 24; // 20 in the VGA build
        std::vector<std::string> script;
        Append(script, PastTheIntro(build));
        Append(script, Tap(45, b.at("mainmenu_newgame_btn")));
        Append(script, Tap(95, b.at("newgame_gamemode_classic_btn")));
        Append(script, Tap(135, b.at("newgame_startgame_btn")));
        Append(script, Dump(200));
        Append(script, Drag(205, layout.crossbow, -degrees));
        Append(script, Drag(265, layout.crossbow, 2 * degrees));
        // The puzzle-level screen stands about a second, then the next level comes by itself.
        Append(script, Dump(322));
        Append(script, Dump(520));
        Append(script, Tap(525, b.at("close")));
        EXPECT_EQ(0, run.Play(script, 900));

        ExpectScreen(run, 200, layout.places, "mainwnd_menu_btn");
        ExpectScreen(run, 322, layout.places, "puzzle_dsp_info_btn");
        ExpectScreen(run, 520, layout.places, "mainwnd_menu_btn");
        // The second level's field is another than the first's.
        RECT top = {0, 0, layout.places.width, layout.places.height / 4};
        EXPECT_NE(Pixels(run, 200, top), Pixels(run, 520, top));

        // Closed during the second level: the saved game goes on there with the points of the first.
        SIni saved = ReadIni(run.File("gamestate.ino"), true);
        EXPECT_EQ("1", saved["maingame"]["gametype"]);
        EXPECT_EQ("easy_puzzle", saved["maingame"]["pzl_lvl_name"]);
        EXPECT_EQ("1", saved["maingame"]["pzl_lvl_num"]);
        EXPECT_GT(std::atoi(saved["wheel_box"]["player_score"].c_str()), 0);
        for (const char* menuState : {"newgame_menu.ino", "puzzle_dsp.ino", "main_menu.ino"})
            EXPECT_TRUE(std::filesystem::exists(run.File(menuState))) << menuState;
    });
}

TEST(GameEndToEnd, OptionsChangedAndKeptAfterARestart)
{
    ForEachBuild([](const SBuildRun& build, const SGameLayout& layout, CProgramRun& run) {
        const auto& b = layout.places.buttons;
        const RECT sound = layout.soundBar, music = layout.musicBar;
        auto along = [](const RECT& bar, int quarters) {
            return SPlace{(int)(bar.left + (bar.right - bar.left) * quarters / 4),
                          (int)(bar.top + bar.bottom) / 2, 0};
        };
        // A quarter of the sound's bar and three quarters of the music's; back to the menu, and closed.
        std::vector<std::string> script;
        Append(script, PastTheIntro(build));
        Append(script, Tap(45, b.at("mainmenu_options_btn")));
        Append(script, Dump(120));
        Append(script, Tap(125, along(sound, 1)));
        Append(script, Tap(130, along(music, 3)));
        Append(script, Dump(140));
        Append(script, Tap(145, b.at("options_back_btn")));
        Append(script, Tap(190, b.at("close")));
        EXPECT_EQ(0, run.Play(script, 600));
        ExpectScreen(run, 140, layout.places, "options_back_btn");
        EXPECT_NE(Pixels(run, 120, sound), Pixels(run, 140, sound));
        EXPECT_NE(Pixels(run, 120, music), Pixels(run, 140, music));
        const std::vector<COLORREF> soundBar = Pixels(run, 140, sound), musicBar = Pixels(run, 140, music);
        // The volumes are 0 to 64 in the registry.
        EXPECT_NEAR(16, RegistryDword(run, "sound_vol"), 2);
        EXPECT_NEAR(48, RegistryDword(run, "music_vol"), 2);
        EXPECT_TRUE(std::filesystem::exists(run.File("options_menu.ino")));

        // The next start shows the bars as they were left.
        std::vector<std::string> again;
        Append(again, PastTheIntro(build));
        Append(again, Tap(45, b.at("mainmenu_options_btn")));
        Append(again, Dump(120));
        EXPECT_EQ(0, run.Play(again, 130));
        EXPECT_EQ(soundBar, Pixels(run, 120, sound));
        EXPECT_EQ(musicBar, Pixels(run, 120, music));
        EXPECT_NEAR(16, RegistryDword(run, "sound_vol"), 2);
    });
}

TEST(GameEndToEnd, GameLeftThroughTheMenuIsContinuedAsItWasAfterARestart)
{
    ForEachBuild([](const SBuildRun& build, const SGameLayout& layout, CProgramRun& run) {
        const auto& b = layout.places.buttons;
        auto leave = [&](std::vector<std::string>& script, int frame) {
            Append(script, Tap(frame, b.at("mainwnd_menu_btn")));
            Append(script, Tap(frame + 50, b.at("tempmenu_mainmenu_btn")));
            Append(script, Tap(frame + 95, layout.places.confirmOk));
            Append(script, Tap(frame + 150, b.at("close")));
        };
        // A new classic game, five shots, left through the in-game menu.
        std::vector<std::string> script;
        Append(script, PastTheIntro(build));
        Append(script, Tap(45, b.at("mainmenu_newgame_btn")));
        Append(script, Tap(95, b.at("newgame_startgame_btn")));
        for (int shot = 0; shot < 5; ++shot)
            Append(script, Tap(160 + 25 * shot, layout.crossbow));
        leave(script, 305);
        EXPECT_EQ(0, run.Play(script, 900));
        const SIni first = ReadIni(run.File("gamestate.ino"), true);
        ASSERT_FALSE(first.empty()) << "the game left through the menu is saved";

        // The next start offers it; continued and left again at once, it is saved the same.
        std::vector<std::string> again;
        Append(again, PastTheIntro(build));
        Append(again, Dump(40));
        Append(again, Tap(45, b.at("continue_continue_btn")));
        Append(again, Dump(110));
        leave(again, 115);
        EXPECT_EQ(0, run.Play(again, 900));
        ExpectScreen(run, 40, layout.places, "continue_continue_btn");
        ExpectScreen(run, 110, layout.places, "mainwnd_menu_btn");
        // The field, the shots and the points come back as they were left.
        const SIni second = ReadIni(run.File("gamestate.ino"), true);
        ASSERT_FALSE(second.empty());
        EXPECT_EQ(first.at("maingame").at("m_nShootCounter"), second.at("maingame").at("m_nShootCounter"));
        EXPECT_EQ(first.at("wheel_box").at("player_score"), second.at("wheel_box").at("player_score"));
        EXPECT_EQ(first.at("bubble_field").at("m_nTotalBubbleCount"),
                  second.at("bubble_field").at("m_nTotalBubbleCount"));
        int cells = 0;
        for (const auto& [name, keys] : first)
        {
            auto kind = keys.find("m_nPhizBubIdx");
            if (kind == keys.end())
                continue;
            ++cells;
            EXPECT_EQ(kind->second, second.at(name).at("m_nPhizBubIdx")) << "cell " << name;
        }
        EXPECT_GT(cells, 10);
        EXPECT_TRUE(std::filesystem::exists(run.File("continue_menu.ino")));
    });
}

// The default content of both builds holds what every screen reads: its sections and keys, pictures
// that load, places inside the screen and clear of the close window, a keyboard picture that fits its
// rows, and a marker section for every puzzle level.
#include "controls/CKeyboardCtrl.h"
#include "controls/KeyboardLayout.h"
#include "core/graphics/CBitmapFont.h"
#include "core/graphics/CSprite.h"
#include "core/graphics/TextDrawing.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"
#include "tests/screens/ScreenFlow.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CPixelReader.h"
#include "tests/support/CWindowTreeReset.h"
#include "tests/support/KitPictures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace
{
struct SScreen
{
    const char* section;
    std::vector<std::string> buttons;
};

// The popups of the game with their buttons (the build's own numbers of rows and pages).
std::vector<SScreen> Screens(const SBuild& build)
{
    std::vector<SScreen> screens = {
        {"mainmenu_wnd",
         {"mainmenu_newgame_btn", "mainmenu_options_btn", "mainmenu_highscored_btn",
          "mainmenu_instructions_btn", "mainmenu_back_btn"}},
        {"newgame_wnd",
         {"newgame_startgame_btn", "newgame_diff_easy_btn", "newgame_diff_medium_btn",
          "newgame_diff_hard_btn", "newgame_gamemode_classic_btn", "newgame_gamemode_puzzle_btn",
          "newgame_back_btn"}},
        {"continue_wnd", {"continue_continue_btn", "continue_menu_btn", "continue_back_btn"}},
        {"tempmenu_wnd",
         {"tempmenu_playagain_btn", "tempmenu_options_btn", "tempmenu_mainmenu_btn", "tempmenu_back_btn"}},
        {"options_wnd",
         {"options_sound_btn", "options_sound_empty_btn", "options_music_btn", "options_music_empty_btn",
          "options_back_btn"}},
        {"youlose_wnd", {"youlose_playagain_btn", "youlose_mainmenu_btn"}},
        {"youwin_wnd", {}},
        {"puzzle_dsp_wnd", {"puzzle_dsp_info_btn"}},
        {"addhscores_wnd", {"addhscore_under_btn", "addhscore_ok_btn"}},
    };
    SScreen instructions = {"instructions_wnd", {"instructions_up_btn"}};
    for (int page = 1; page <= build.pages; ++page)
        instructions.buttons.push_back("instructions_" + std::to_string(page) + "_btn");
    instructions.buttons.insert(instructions.buttons.end(),
                                {"instructions_down_btn", "instructions_back_btn"});
    screens.push_back(instructions);
    for (const char* kind : {"classic", "puzzle"})
    {
        SScreen table = {nullptr, {}};
        table.section = std::string(kind) == "classic" ? "hs_classic_wnd" : "hs_puzzle_wnd";
        for (int row = 1; row <= build.entries; ++row)
            table.buttons.push_back(std::string("hs_") + kind + "_" + std::to_string(row) + "_btn");
        table.buttons.push_back(std::string("hs_") + kind + "_back_btn");
        screens.push_back(table);
    }
    return screens;
}

const CIniSection& Section(const std::string& name)
{
    static const CIniSection empty;
    const CIniSection* pSection = g_GuiSettings.FindSection(name.c_str());
    EXPECT_NE(nullptr, pSection) << "section " << name;
    return pSection != nullptr ? *pSection : empty;
}

// The picture of the id, loaded as the screens load it; its size, or 0 x 0.
SIZE PictureSize(DWORD id)
{
    CSprite sprite;
    if (g_pResourceManager == nullptr || FAILED(sprite.LoadArchive(g_pResourceManager->FindArchive(id), id)))
        return SIZE{0, 0};
    return sprite.GetSize(0);
}

// One character of a font drawn alone on grey: its picture, and the rectangle its ink covers.
Picture DrawnAlone(const CBitmapFont& font, WCHAR ch, RECT* ink = nullptr)
{
    const COLORREF grey = RGB(128, 128, 128);
    CGameSurface surface;
    EXPECT_EQ(S_OK, surface.CreateSurface(0, 64, 64));
    surface.FillRect(nullptr, grey);
    const WCHAR text[] = {ch, 0};
    EXPECT_EQ(S_OK, DrawTextWithFont(&surface, 2, 2, text, &font, 1, nullptr, 0, nullptr));
    if (ink != nullptr)
        *ink = CPixelReader(surface).Bounds(grey);
    return PictureOf(surface);
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

struct SContent
{
    explicit SContent(const SBuild& build) : content(build.program) {}
    CWindowTreeReset reset;
    CDefaultContent content;
};
} // namespace

TEST(ScreensContent, EveryScreenHasItsSectionsPicturesAndPlaces)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        SContent content(build);
        ASSERT_EQ(S_OK, content.content.Status());
        const RECT screen = {0, 0, build.width, build.height};
        RECT rcClose = {};
        ASSERT_TRUE(Section("close_wnd").GetRect("close_wnd_rect", &rcClose));
        EXPECT_TRUE(Inside(rcClose, screen));
        std::set<DWORD> backgrounds;
        for (const SScreen& s : Screens(build))
        {
            SCOPED_TRACE(s.section);
            const CIniSection& popup = Section(s.section);
            DWORD background = popup.GetDword("background", 0);
            backgrounds.insert(background);
            SIZE size = PictureSize(background);
            EXPECT_GE(size.cx, build.width);
            EXPECT_GE(size.cy, build.height);
            // The sign and both ropes, each through its mask, clear of the close window.
            for (const char* decoration : {"head", "left_rope", "right_rope"})
            {
                std::string name(decoration);
                DWORD picture = popup.GetDword((name + "_spt").c_str(), 0);
                DWORD mask = popup.GetDword((name + "_mask").c_str(), 0);
                RECT rc = {};
                ASSERT_TRUE(popup.GetRectLTRB((name + "_rect").c_str(), &rc)) << name;
                SIZE pictureSize = PictureSize(picture);
                EXPECT_GT(pictureSize.cx, 0) << name;
                EXPECT_EQ(pictureSize.cx, PictureSize(mask).cx) << name;
                RECT placed = {rc.left, rc.top, rc.left + pictureSize.cx, rc.top + pictureSize.cy};
                EXPECT_TRUE(Inside(placed, screen)) << name;
                EXPECT_FALSE(Overlap(placed, rcClose)) << name;
            }
            // Every button: inside the screen, clear of the close window, with the pictures a popup
            // button needs to come in and to send its command.
            for (const std::string& button : s.buttons)
            {
                SCOPED_TRACE(button);
                const CIniSection& section = Section(button);
                RECT rc = {};
                ASSERT_TRUE(section.GetRect("rect", &rc));
                EXPECT_TRUE(Inside(rc, screen));
                EXPECT_FALSE(Overlap(rc, rcClose));
                SIZE entrance = PictureSize(section.GetDword("dis_ID", 0));
                EXPECT_EQ(rc.right - rc.left, entrance.cx);
                EXPECT_EQ(rc.bottom - rc.top, entrance.cy);
                bool picture = std::string(button).find("_empty_btn") != std::string::npos ||
                               button == "options_sound_btn" || button == "options_music_btn" ||
                               button == "addhscore_under_btn";
                if (!picture)
                {
                    EXPECT_GT(PictureSize(section.GetDword("pres_ID", 0)).cx, 0);
                }
                int32_t anim[4] = {};
                ASSERT_TRUE(section.GetInts4("animpar", anim));
                EXPECT_EQ(1, anim[3]) << "every animation stops at its end";
            }
        }
        EXPECT_EQ(1u, backgrounds.size()) << "one background for every popup";
        const CIniSection& win = Section("youwin_wnd");
        EXPECT_TRUE(win.GetInt("showTimeInTicks", 0) > 0 || win.GetInt("closeOnTap", 0) == 1)
            << "the you-win screen can be left";
        // The close window's own button.
        RECT rcButton = {};
        ASSERT_TRUE(Section("close_wnd_close_btn").GetRect("rect", &rcButton));
        EXPECT_TRUE(Inside(rcButton, RECT{0, 0, rcClose.right - rcClose.left, rcClose.bottom - rcClose.top}));
        SIZE intro = PictureSize(Section("intro_wnd").GetDword("introBackground", 0));
        EXPECT_GE(intro.cx, build.width);
        EXPECT_GE(intro.cy, build.height);
        EXPECT_EQ(build.entries, Section("main_wnd").GetInt("maxhighscores", -1));
    }
}

TEST(ScreensContent, ScreenPartsFitTheirPlaces)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        SContent content(build);
        ASSERT_EQ(S_OK, content.content.Status());
        // Volume bars: the level pictures give both bars a width, the background is as large.
        const CIniSection& options = Section("options_wnd");
        for (const char* key : {"sound_vol_img", "music_vol_img", "vol_back_img"})
            EXPECT_GT(PictureSize(options.GetDword(key, 0)).cx, 0) << key;
        // The help picture is taller than its panel and as wide.
        RECT scroll = {};
        ASSERT_TRUE(Section("instructions_wnd").GetRect("scroll_rect", &scroll));
        SIZE help = PictureSize(Section("help_image").GetDword("image", 0));
        EXPECT_EQ(scroll.right - scroll.left, help.cx);
        EXPECT_GT(help.cy, scroll.bottom - scroll.top);
        // The keyboard: its picture holds both cases at the keyboard's size, every row lies inside it.
        const CIniSection& entry = Section("addhscores_wnd");
        RECT keyboard = {};
        ASSERT_TRUE(entry.GetRectLTRB("keyboard_rect", &keyboard));
        CSprite picture;
        DWORD id = entry.GetDword("keyboard_img", 0);
        ASSERT_EQ(S_OK, picture.LoadArchive(g_pResourceManager->FindArchive(id), id));
        EXPECT_EQ(2, picture.GetFrameCount());
        EXPECT_EQ(keyboard.right - keyboard.left, picture.GetSize(0).cx);
        EXPECT_EQ(keyboard.bottom - keyboard.top, picture.GetSize(0).cy);
        for (int row = 0; row < KEYBOARD_ROW_COUNT; ++row)
        {
            RECT rc = {};
            ASSERT_TRUE(
                entry.GetRectLTRB(("keyboard_line" + std::to_string(row + 1) + "_rect").c_str(), &rc));
            EXPECT_TRUE(
                Inside(rc, RECT{0, 0, keyboard.right - keyboard.left, keyboard.bottom - keyboard.top}));
            KeyRow keys{rc, g_KeyboardRows[row].pKeys, g_KeyboardRows[row].nCount};
            LONG start, end;
            CKeyboardCtrl::KeySpan(keys, keys.nCount - 1, &start, &end);
            EXPECT_EQ(rc.right, end) << "the last key ends at the row's edge";
        }
        // Fonts: printable ASCII and the code page's letters for names and the name field, printable
        // ASCII for the puzzle text, digits for scores.
        struct SFont
        {
            const char* section;
            const char* image;
            const char* alpha;
            const WCHAR* list;
            int glyphs;
        };
        for (const SFont& f : {SFont{"hs_classic_wnd", "name_font", "name_font_alpha", NameCharsList(), 190},
                               SFont{"hs_puzzle_wnd", "score_font", "score_font_alpha", u"0123456789", 10},
                               SFont{"addhscores_wnd", "edit_font", "edit_font_alpha", NameCharsList(), 190},
                               SFont{"puzzle_dsp_wnd", "font", "font_a", u"@EN", 95}})
        {
            SCOPED_TRACE(f.image);
            const CIniSection& section = Section(f.section);
            CBitmapFont font;
            ASSERT_EQ(&font, CreateFontFromIds(g_pResourceManager, &font, section.GetDword(f.image, 0),
                                               section.GetDword(f.alpha, 0), f.list));
            EXPECT_EQ(f.glyphs, font.m_nGlyphCount);
            EXPECT_NE(nullptr, font.m_pAlpha);
        }
        // The high-score rows of the build, and no more.
        for (const char* kind : {"hs_classic", "hs_puzzle"})
            for (int row = 1; row <= 5; ++row)
            {
                std::string name = std::string(kind) + "_score" + std::to_string(row);
                EXPECT_EQ(row <= build.entries, g_GuiSettings.FindSection(name.c_str()) != nullptr) << name;
            }
    }
}

// The fonts of names draw every character a name can hold, each its own: a letter of the code page's
// upper half is neither blank nor the ASCII character whose code is the low byte of its own (а is not
// 0), and the Cyrillic capitals stand on the Latin ones' baseline at their height.
TEST(ScreensContent, NameFontsDrawEveryLetterOfTheCodePage)
{
    for (const SBuild& build : kBuilds)
    {
        SCOPED_TRACE(build.program);
        SContent content(build);
        ASSERT_EQ(S_OK, content.content.Status());
        for (const auto& [section, image, alpha] :
             {std::tuple{"hs_classic_wnd", "name_font", "name_font_alpha"},
              std::tuple{"addhscores_wnd", "edit_font", "edit_font_alpha"}})
        {
            SCOPED_TRACE(image);
            const CIniSection& fonts = Section(section);
            CBitmapFont font;
            ASSERT_EQ(&font, CreateFontFromIds(g_pResourceManager, &font, fonts.GetDword(image, 0),
                                               fonts.GetDword(alpha, 0), NameCharsList()));
            const Picture blank = DrawnAlone(font, u' ');
            for (const WCHAR* p = NameCharsList(); *p != 0; ++p)
            {
                if (*p == u' ')
                    continue;
                const Picture picture = DrawnAlone(font, *p);
                EXPECT_NE(blank, picture) << "U+" << std::hex << (unsigned)*p << " draws nothing";
                WCHAR lowByte = *p & 0xFF;
                if (*p >= 0x80 && lowByte >= 0x20 && lowByte < 0x7F)
                {
                    EXPECT_NE(DrawnAlone(font, lowByte), picture)
                        << "U+" << std::hex << (unsigned)*p << " draws as ASCII";
                }
            }
            for (const auto& [latin, cyrillic] : {std::pair{u'H', u'\u041d'}, std::pair{u'E', u'\u0415'},
                                                  std::pair{u'x', u'\u0445'}, std::pair{u'p', u'\u0440'}})
            {
                RECT latinInk = {}, cyrillicInk = {};
                DrawnAlone(font, latin, &latinInk);
                DrawnAlone(font, cyrillic, &cyrillicInk);
                EXPECT_EQ(latinInk.top, cyrillicInk.top) << (char)latin;
                EXPECT_EQ(latinInk.bottom, cyrillicInk.bottom) << (char)latin;
            }
        }
    }
}

// A puzzle level's data and its marker section come together: the puzzle-level screen looks for the
// bare section of the next level.
TEST(ScreensContent, EveryPuzzleLevelHasItsMarkerSection)
{
    SContent content(kVgaBuild);
    ASSERT_EQ(S_OK, content.content.Status());
    const std::string suffix = "_bubble_field";
    std::set<std::string> levels, markers;
    for (const CIniSection* pSection : g_GuiSettings.m_Sections)
    {
        std::string name = pSection->m_pName;
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            levels.insert(name.substr(0, name.size() - suffix.size()));
        for (const char* set : {"easy_puzzle_", "medium_puzzle_", "hard_puzzle_"})
        {
            std::string prefix(set);
            if (name.compare(0, prefix.size(), prefix) == 0 &&
                name.find_first_not_of("0123456789", prefix.size()) == std::string::npos &&
                name.size() > prefix.size())
                markers.insert(name);
        }
    }
    EXPECT_FALSE(levels.empty());
    EXPECT_EQ(levels, markers);
    for (const char* first : {"easy_puzzle_1", "medium_puzzle_1", "hard_puzzle_1"})
        EXPECT_TRUE(markers.count(first)) << first << ": every set has more than one level";
}

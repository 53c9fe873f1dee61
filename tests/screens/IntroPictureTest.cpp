// What the intro shows in each build: its picture from the build's archive, drawn by the intro on the
// default content, is the generator's intro with the game's name on the sign and "Tap to skip" below
// (drawn with the other looks the build's recipe gives), and both texts show: without either the
// picture differs.
#include "screens/CIntroWnd.h"
#include "screens/ScreenIds.h"
#include "tests/screens/ScreenFlow.h"
#include "tests/support/KitPictures.h"
#include "tools/lib/ArtScreens.h"
#include "tools/lib/ArtStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
typedef std::map<std::string, std::string> Args;

const char kTitle[] = "Fizzlo";
const char kNote[] = "Tap to skip";

// A text as a recipe writes it: '_' for a blank.
std::string RecipeText(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

// The arguments of the line of the screens' recipe that draws the intro; empty when there is none.
Args IntroRecipe(const std::string& flavour)
{
    std::ifstream in(std::string(std::getenv("FZ_SOURCE_DIR")) + "/content/screens/art-" + flavour + ".txt");
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string kind, out, word;
        Args args;
        words >> kind >> out;
        while (words >> word)
        {
            size_t eq = word.find('=');
            if (eq != std::string::npos)
                args[word.substr(0, eq)] = word.substr(eq + 1);
        }
        if (kind == "screens" && args["part"] == "intro")
            return args;
    }
    return {};
}

// The generator's intro with these arguments, loaded as the game loads a picture.
void DrawnIntro(const Args& args, CSprite* pSprite)
{
    std::vector<CArtImage> frames;
    std::string error;
    ASSERT_TRUE(ArtScreenFrames(args, "", &frames, &error)) << error;
    std::vector<BYTE> bytes = ArtStrip565(frames);
    void* pData = std::malloc(bytes.size());
    ASSERT_NE(nullptr, pData);
    std::memcpy(pData, bytes.data(), bytes.size());
    ASSERT_EQ(S_OK, pSprite->LoadMemory(pData, bytes.size(), 0, 0));
}

// The pixels of the screen that differ from the picture's.
int Differing(const CKitSurface& screen, const CKitSurface& picture)
{
    int count = 0;
    for (int y = 0; y < screen.GetHeight(); ++y)
        for (int x = 0; x < screen.GetWidth(); ++x)
            count += PixelAt(screen, x, y) != PixelAt(picture, x, y);
    return count;
}
} // namespace

TEST(IntroPicture, ShowsTheTitleAndTapToSkip)
{
    const char* const flavours[] = {"vga", "qvga"};
    for (int b = 0; b < 2; ++b)
    {
        const SBuild& build = kBuilds[b];
        SCOPED_TRACE(build.program);
        CWindowTreeReset reset;
        CDefaultContent content(build.program);
        ASSERT_EQ(S_OK, content.Status());
        CMemoryBackBuffer screen(build.width, build.height);
        {
            CIntroWnd intro;
            RECT rc = screen.Rect();
            ASSERT_EQ(S_OK, intro.Create(IDW_INTRO, &rc, nullptr, WND_TOPMOST_FIRST));
            ASSERT_EQ(S_OK, CFrameDriver(&screen, &intro).Draw());
        }

        Args args = IntroRecipe(flavours[b]);
        ASSERT_FALSE(args.empty()) << "the recipe draws an intro";
        args["title"] = RecipeText(kTitle);
        args["note"] = RecipeText(kNote);
        const struct
        {
            const char* name;
            const char* key;
            const char* text; // null: the key left out
            bool same;
        } cases[] = {
            {"the name and the note", nullptr, nullptr, true},
            {"without the note", "note", nullptr, false},
            {"without the name", "title", " ", false},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            Args drawn = args;
            if (c.key != nullptr && c.text == nullptr)
                drawn.erase(c.key);
            else if (c.key != nullptr)
                drawn[c.key] = RecipeText(c.text);
            CSprite picture;
            DrawnIntro(drawn, &picture);
            ASSERT_EQ(1, picture.GetFrameCount());
            const CGameSurface& frame = *picture.GetFrameSurface(0);
            ASSERT_EQ(build.width, frame.GetWidth());
            ASSERT_EQ(build.height, frame.GetHeight());
            int differing = Differing(screen, frame);
            if (c.same)
                EXPECT_EQ(0, differing) << "the intro shows other words";
            else
                EXPECT_GT(differing, 0) << "the text does not show on the picture";
        }
    }
}

// The default content of both builds, loaded the way the game loads it, holds whatever its layouts
// name: every layout the gui archive's descriptor lists reads as settings, every picture and sound id
// a layout key gives is in the build's archives and loads, a picture and its mask or alpha agree in
// frames and size, and the sound archive carries every effect and both pieces of music. The sections
// and keys of each area are checked by the area's own content tests (tests/controls, tests/game,
// tests/screens).
#include "core/graphics/CSprite.h"
#include "core/resources/CResourceArchive.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "core/sound/CSoundManager.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CWindowTreeReset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
const char* const kPrograms[] = {"fizzlo", "fizzlo_qvga"};

// Ids of pictures lie below the sounds'; every layout value from here up is an id.
constexpr DWORD FIRST_PICTURE_ID = 1000;
constexpr DWORD FIRST_SOUND_ID = 30000;

struct SContent
{
    explicit SContent(const char* program) : content(program) {}
    CWindowTreeReset reset;
    CDefaultContent content;
};

// A key whose value is one whole number, and that number.
bool NumberValue(const CIniSection& section, const char* key, DWORD* value)
{
    const char* text = section.FindValue(key);
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    unsigned long n = std::strtoul(text, &end, 10);
    *value = (DWORD)n;
    return *end == 0;
}

// The key naming the mask or alpha that goes with a picture key, when the layouts use one.
std::vector<std::string> MaskKeys(const std::string& key)
{
    auto ends = [&](const char* tail) {
        size_t n = std::strlen(tail);
        return key.size() > n && key.compare(key.size() - n, n, tail) == 0;
    };
    auto stem = [&](const char* tail) { return key.substr(0, key.size() - std::strlen(tail)); };
    if (ends("_ID") && !ends("_AID"))
        return {stem("_ID") + "_AID"};
    if (ends("Spt"))
        return {stem("Spt") + "Mask"};
    if (ends("_spt"))
        return {stem("_spt") + "_mask"};
    if (key == "SpriteEbm")
        return {"MaskEbm"};
    if (ends("font") || key == "image")
        return {key + "_a", key + "_alpha"};
    return {};
}

struct SPicture
{
    bool loads = false;
    int frames = 0;
    SIZE size = {0, 0};
};

// Runs the check on each build's content, loaded as the game loads it, with its sounds preloaded as
// the sound manager does.
template <class F>
void ForEachBuild(F check)
{
    for (const char* program : kPrograms)
    {
        SCOPED_TRACE(program);
        SContent content(program);
        ASSERT_EQ(S_OK, content.content.Status());
        CSoundManager sounds;
        sounds.LoadAll();
        check(sounds);
    }
}

SPicture LoadPicture(DWORD id)
{
    SPicture picture;
    CSprite sprite;
    CResourceArchive* archive = g_pResourceManager->FindArchive(id);
    if (archive != nullptr && SUCCEEDED(sprite.LoadArchive(archive, id)) && sprite.GetFrameCount() > 0)
        picture = SPicture{true, sprite.GetFrameCount(), sprite.GetSize(0)};
    return picture;
}
} // namespace

TEST(DefaultContent, EveryLayoutTheDescriptorListsReads)
{
    for (const char* program : kPrograms)
    {
        SCOPED_TRACE(program);
        SContent content(program);
        ASSERT_EQ(S_OK, content.content.Status());
        CResourceArchive* archive = g_pResourceManager->FindArchive(1);
        ASSERT_NE(nullptr, archive);
        void* image = nullptr;
        DWORD size = 0;
        ASSERT_TRUE(archive->ReadById(1, &image, &size));
        CIniStore descriptor;
        ASSERT_GE(descriptor.LoadFromMemory(image, (int32_t)size, u"descriptor"), 0);
        const int32_t main = descriptor.FindSectionIndex("main");
        ASSERT_GE(main, 0);
        EXPECT_STREQ("gui", descriptor.FindValue(main, "type"));
        const int32_t count = descriptor.GetInt(main, "count", 0);
        EXPECT_GE(count, 8) << "a layout for every area";
        for (int32_t n = 1; n <= count; ++n)
        {
            DWORD id = descriptor.GetDword(main, std::to_string(n).c_str(), 0);
            SCOPED_TRACE(id);
            void* entry = nullptr;
            DWORD entrySize = 0;
            ASSERT_TRUE(archive->ReadById(id, &entry, &entrySize));
            CIniStore layout;
            ASSERT_GE(layout.LoadFromMemory(entry, (int32_t)entrySize, u"layout"), 0);
            ASSERT_GT(layout.m_Sections.GetSize(), 0);
            // The game's store holds the layout's sections.
            const char* first = layout.GetSection(0)->m_pName;
            EXPECT_NE(nullptr, g_GuiSettings.FindSection(first)) << first;
        }
    }
}

TEST(DefaultContent, EveryPictureAndSoundALayoutNamesLoads)
{
    ForEachBuild([](const CSoundManager& sounds) {
        std::map<DWORD, SPicture> pictures;
        auto picture = [&](DWORD id) -> const SPicture& {
            auto it = pictures.find(id);
            return it != pictures.end() ? it->second : pictures[id] = LoadPicture(id);
        };
        int named = 0;
        for (const CIniSection* pSection : g_GuiSettings.m_Sections)
        {
            for (const char* key : pSection->GetKeys())
            {
                DWORD id = 0;
                if (!NumberValue(*pSection, key, &id) || id < FIRST_PICTURE_ID)
                    continue;
                SCOPED_TRACE(std::string(pSection->m_pName) + "." + key + "=" + std::to_string(id));
                ++named;
                if (id >= FIRST_SOUND_ID)
                {
                    EXPECT_TRUE(sounds.m_oSounds.count(id) || sounds.m_oMusic.count(id)) << "a loaded sound";
                    continue;
                }
                const SPicture& shown = picture(id);
                EXPECT_TRUE(shown.loads) << "a picture in the gui archive";
                for (const std::string& maskKey : MaskKeys(key))
                {
                    DWORD maskId = 0;
                    if (!NumberValue(*pSection, maskKey.c_str(), &maskId) || maskId == 0)
                        continue;
                    const SPicture& mask = picture(maskId);
                    EXPECT_TRUE(mask.loads) << maskKey;
                    EXPECT_EQ(shown.frames, mask.frames) << maskKey;
                    EXPECT_EQ(shown.size.cx, mask.size.cx) << maskKey;
                    EXPECT_EQ(shown.size.cy, mask.size.cy) << maskKey;
                }
            }
        }
        EXPECT_GT(named, 300) << "the layouts name the pictures of every area";
    });
}

TEST(DefaultContent, SoundArchiveHoldsEveryEffectAndBothPiecesOfMusic)
{
    ForEachBuild([](const CSoundManager& sounds) {
        for (DWORD id = SND_GROUP_POPPED; id <= SND_BOMB; ++id)
            EXPECT_EQ(1u, sounds.m_oSounds.count(id)) << id;
        for (DWORD id : {(DWORD)SND_MUSIC_GAME, (DWORD)SND_MUSIC_MENU})
            EXPECT_EQ(1u, sounds.m_oMusic.count(id)) << id;
        // Each lies in the sound archive, apart from the pictures.
        CResourceArchive* archive = g_pResourceManager->FindArchive(SND_MUSIC_MENU);
        ASSERT_NE(nullptr, archive);
        EXPECT_EQ(archive, g_pResourceManager->FindArchive(SND_GROUP_POPPED));
        EXPECT_NE(archive, g_pResourceManager->FindArchive(FIRST_PICTURE_ID));
    });
}

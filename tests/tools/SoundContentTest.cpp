#include "core/resources/CResourceManager.h"
#include "core/settings/CIniStore.h"
#include "core/sound/CGameMusic.h"
#include "core/sound/CGameSound.h"
#include "core/sound/CSoundManager.h"
#include "platform/hss/hssSpeaker.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CSoundContent.h"
#include "tools/lib/CSoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sys/wait.h>

namespace
{
double Rms(const std::vector<int16_t>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += (double)s[i] * s[i];
    return to > from ? std::sqrt(sum / (double)(to - from)) : 0;
}

int MaxStep(const std::vector<int16_t>& s)
{
    int step = 0;
    for (size_t i = 1; i < s.size(); ++i)
        step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}

const std::vector<SSoundAsset>& Assets()
{
    static const std::vector<SSoundAsset> assets = CSoundContent::MakeAll();
    return assets;
}
} // namespace

TEST(SoundContent, CoversEveryIdWithAudibleCleanSounds)
{
    std::set<DWORD> ids;
    for (const SSoundAsset& a : Assets())
    {
        EXPECT_TRUE(ids.insert(a.dwId).second) << a.dwId;
        const double seconds = (double)a.samples.size() / CSoundSynth::RATE;
        const size_t tail = CSoundSynth::RATE / 200; // the last 5 ms
        EXPECT_GT(Rms(a.samples, 0, a.samples.size()), 1000.0) << a.strName;
        if (a.bMusic)
        {
            EXPECT_GT(seconds, 8.0) << a.strName;
            EXPECT_LT(seconds, 25.0) << a.strName;
            // It loops without a seam: the step from the end to the start is like any other step.
            int seam = std::abs(a.samples.front() - a.samples.back());
            EXPECT_LE(seam, MaxStep(a.samples)) << a.strName;
        }
        else
        {
            EXPECT_LE(seconds, 2.0) << a.strName;
            // An effect fades out instead of ending with a click.
            EXPECT_LT(Rms(a.samples, a.samples.size() - tail, a.samples.size()), 300.0) << a.strName;
        }
    }
    for (DWORD id = SND_GROUP_POPPED; id <= SND_BOMB; ++id)
        EXPECT_TRUE(ids.count(id)) << id;
    for (DWORD id : {(DWORD)SND_MUSIC_GAME, (DWORD)SND_MUSIC_MENU, CSoundContent::ID_CROSSBOW_SHOT,
                     CSoundContent::ID_KEY_CLICK, CSoundContent::ID_MESSAGE_SHOW})
        EXPECT_TRUE(ids.count(id)) << id;
    // The descriptor must be the archive's smallest id.
    EXPECT_LT(CSoundContent::ID_DESCRIPTOR, *ids.begin());
    EXPECT_LT(CSoundContent::ID_DESCRIPTOR, CSoundContent::ID_SETTINGS);
}

class SoundArchive : public ::testing::Test
{
protected:
    void TearDown() override
    {
        g_pSpeaker = nullptr;
        g_pResourceManager = nullptr;
        g_SoundSettings.Clear();
    }

    // Reads the archive's descriptor as the game does at start-up and loads the settings images it
    // lists into the "sound" store. The number of images loaded.
    int LoadDescriptor(CResourceArchive* archive, const char* filter)
    {
        DWORD minId = 0, maxId = 0;
        void* data = nullptr;
        DWORD size = 0;
        if (!archive->GetIdRange(&minId, &maxId) || !archive->ReadById(minId, &data, &size))
            return -1;
        CIniStore descriptor;
        if (descriptor.LoadFromMemory(data, (int32_t)size, u"mem") < 0)
            return -1;
        int32_t main = descriptor.FindSectionIndex("main");
        const char* filterValue = descriptor.FindValue(main, "filter");
        const char* type = descriptor.FindValue(main, "type");
        if (!filterValue || strcasecmp(filterValue, filter) != 0 || !type || strcasecmp(type, "sound") != 0)
            return -1;
        int loaded = 0;
        for (int32_t i = 1; i <= descriptor.GetInt(main, "count", 0); ++i)
        {
            DWORD id = descriptor.GetDword(main, std::to_string(i).c_str(), 0);
            void* image = nullptr;
            DWORD imageSize = 0;
            if (id != 0 && archive->ReadById(id, &image, &imageSize) &&
                g_SoundSettings.LoadFromMemory(image, (int32_t)imageSize, u"mem") >= 0)
                ++loaded;
        }
        return loaded;
    }

    CTestDir m_Dir;
};

TEST_F(SoundArchive, TheGameLoadsAndPlaysThePackedSounds)
{
    CArchiveWriter writer;
    ASSERT_EQ(S_OK, CSoundContent::AddToArchive(writer, Assets(), "1.0"));
    std::u16string path = m_Dir.WidePath("sound.arc");
    ASSERT_EQ(S_OK, writer.WriteFile(path.c_str()));

    CResourceManager resources;
    ASSERT_EQ(0, resources.AddArchive(path.c_str()));
    ASSERT_EQ(1, LoadDescriptor(resources.GetArchive(0), "1.0"));
    g_pResourceManager = &resources;
    hssSpeaker speaker;
    ASSERT_EQ(0, speaker.open(hssOutput::Manual, 22050, 16, true, 1, 16));
    g_pSpeaker = &speaker;

    CSoundManager manager;
    manager.LoadAll();
    EXPECT_EQ(13u, manager.m_oSounds.size());
    EXPECT_EQ(2u, manager.m_oMusic.size());
    for (const char* section : {"crossbow_sound", "you_lose_sound", "you_win_sound"})
    {
        CGameSound sound;
        EXPECT_EQ(0, sound.LoadFromSection(section)) << section;
        EXPECT_EQ(64, sound.m_nVolume) << section;
    }
    CGameMusic windowMusic; // the game window's, loaded and never played
    EXPECT_EQ(0, windowMusic.LoadFromSection("mainwnd_music"));
    EXPECT_EQ((DWORD)SND_MUSIC_GAME, windowMusic.m_nResourceId);

    // Every effect is heard and ends; every music is heard and still plays after its length.
    for (const SSoundAsset& a : Assets())
    {
        if (a.dwId == CSoundContent::ID_CROSSBOW_SHOT || a.dwId == CSoundContent::ID_KEY_CLICK ||
            a.dwId == CSoundContent::ID_MESSAGE_SHOW)
            continue;
        int frames = (int)a.samples.size();
        std::vector<int16_t> out(2 * (size_t)(frames + 10));
        if (a.bMusic)
            EXPECT_EQ(0, manager.PlayMusic(a.dwId, 64, 0)) << a.strName;
        else
            EXPECT_EQ(0, manager.PlaySound(a.dwId, 64, 1)) << a.strName;
        ASSERT_EQ(0, speaker.render(out.data(), frames + 10));
        EXPECT_GT(Rms(out, 0, out.size()), 500.0) << a.strName;
        bool playing =
            a.bMusic ? manager.m_oMusic[a.dwId]->IsPlaying() : manager.m_oSounds[a.dwId]->IsPlaying();
        EXPECT_EQ(a.bMusic, playing) << a.strName;
    }
    manager.StopCurrentMusic();
}

TEST_F(SoundArchive, ToolWritesTheArchiveAndTheWaveFiles)
{
    const char* bin = std::getenv("FZ_BINARY_DIR");
    ASSERT_NE(nullptr, bin);
    std::string tool = "'" + std::string(bin) + "/tools/mksound'";
    std::filesystem::create_directories(m_Dir.Path("wav"));
    std::string quiet = " 2>/dev/null";
    int status = std::system((tool + quiet).c_str());
    EXPECT_EQ(2, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    status = std::system((tool + " --filter 2.5 --wav '" + m_Dir.Path("wav").string() + "' '" +
                          m_Dir.Path("sound.arc").string() + "'" + quiet)
                             .c_str());
    ASSERT_EQ(0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    CResourceManager resources;
    std::u16string path = m_Dir.WidePath("sound.arc");
    ASSERT_EQ(0, resources.AddArchive(path.c_str()));
    EXPECT_EQ(-1, LoadDescriptor(resources.GetArchive(0), "1.0"));
    EXPECT_EQ(1, LoadDescriptor(resources.GetArchive(0), "2.5"));
    hssSound sound;
    std::u16string wav = m_Dir.WidePath("wav/31001_music_menu.wav");
    EXPECT_EQ(0, sound.load(wav.c_str()));
    EXPECT_GT(sound.frames(), 8u * 22050);
}

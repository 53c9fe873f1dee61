/*
 * Checks how CSoundManager loads effects and music from an archive, plays them by id and reports
 * play requests to an observer. The fixture writes the archive before each test but leaves the
 * loading to the test, so the state before LoadAll can be checked too. Results are read from the
 * manager's own maps and from the samples that Render returns. The sources are ramps of 100, 200,
 * 300 and so on, so the value of a sample tells both the position and the volume.
 */
#include "tests/core/SoundFixture.h"

#include "core/sound/CGameMusic.h"
#include "core/sound/CGameSound.h"
#include "core/sound/CSoundManager.h"
#include "core/sound/CSoundObserver.h"

namespace
{
class SoundManagerTest : public SoundFixture
{
protected:
    // Every preloaded id except the spare one, each a short ramp; the music loops in the game.
    void SetUp() override
    {
        SoundFixture::SetUp();
        Entries entries;
        for (DWORD id = SND_GROUP_POPPED; id <= SND_BOMB; ++id)
        {
            // Leaving the spare id out of the archive gives the tests an id that the manager knows
            // of but cannot load.
            if (id != SND_SPARE)
                entries.push_back({id, Wav(Ramp(4))});
        }
        entries.push_back({SND_MUSIC_GAME, Wav(Ramp(50))});
        entries.push_back({SND_MUSIC_MENU, Wav(Ramp(50))});
        AddArchive("sound.arc", entries);
    }

    CSoundManager m_Manager;
};
} // namespace

TEST_F(SoundManagerTest, LoadAllLoadsOnceAndSkipsWhatIsMissing)
{
    EXPECT_EQ(0, m_Manager.PlaySound(SND_GROUP_POPPED, 64, 1)); // not loaded yet: nothing plays
    EXPECT_EQ(nullptr, m_Speaker.channel(1)->sample());

    m_Manager.LoadAll();
    EXPECT_TRUE(m_Manager.m_bLoaded);
    EXPECT_EQ(12u, m_Manager.m_oSounds.size());
    EXPECT_EQ(0u, m_Manager.m_oSounds.count(SND_SPARE));
    EXPECT_EQ(2u, m_Manager.m_oMusic.size());
    CGameSound* first = m_Manager.m_oSounds[SND_GROUP_POPPED];
    EXPECT_TRUE(first->IsLoaded());

    m_Manager.LoadAll();
    // The same pointer after a second LoadAll shows that the object was kept; replacing it would
    // strand pointers taken earlier, such as first.
    EXPECT_EQ(first, m_Manager.m_oSounds[SND_GROUP_POPPED]);
    // AddSound answers 1 for an effect that is already there and 0 for one the archive does not
    // hold.
    EXPECT_EQ(1, m_Manager.AddSound(SND_GROUP_POPPED));
    EXPECT_EQ(first, m_Manager.m_oSounds[SND_GROUP_POPPED]);
    EXPECT_EQ(0, m_Manager.AddSound(SND_SPARE));
    EXPECT_EQ(0, m_Manager.AddMusic(12345));

    // A known effect plays once at the asked volume; an unknown one does nothing.
    EXPECT_EQ(0, m_Manager.PlaySound(SND_BOMB, 32, 1));
    // Volume 32 of 64 halves the ramp 100, 200, 300, 400. The fifth sample is 0 because one loop
    // was asked for and the ramp has ended.
    EXPECT_EQ((std::vector<int16_t>{50, 100, 150, 200, 0}), Render(5));
    EXPECT_EQ(0, m_Manager.PlaySound(SND_SPARE, 64, 1));
    EXPECT_EQ((std::vector<int16_t>{0}), Render(1));
}

TEST_F(SoundManagerTest, PlayMusicSwitchesTheCurrentMusic)
{
    m_Manager.LoadAll();
    CGameMusic* game = m_Manager.m_oMusic[SND_MUSIC_GAME];
    CGameMusic* menu = m_Manager.m_oMusic[SND_MUSIC_MENU];

    EXPECT_EQ(0, m_Manager.PlayMusic(SND_MUSIC_GAME, 64, 0));
    EXPECT_TRUE(game->IsPlaying());
    EXPECT_EQ(SND_MUSIC_GAME, m_Manager.m_nCurrentMusic);

    EXPECT_EQ(0, m_Manager.PlayMusic(SND_MUSIC_MENU, 64, 0));
    EXPECT_FALSE(game->IsPlaying());
    EXPECT_TRUE(menu->IsPlaying());
    Render(3);

    // Asking for the current music again neither stops nor restarts it.
    EXPECT_EQ(0, m_Manager.PlayMusic(SND_MUSIC_MENU, 64, 0));
    EXPECT_TRUE(menu->IsPlaying());
    // The three samples rendered above were 100, 200 and 300, so 400 comes next; a restart would
    // give 100 and a stop 0.
    EXPECT_EQ((std::vector<int16_t>{400}), Render(1));

    // Pause and resume by id, and of the current music.
    EXPECT_EQ(0, m_Manager.PauseCurrentMusic());
    EXPECT_FALSE(menu->IsPlaying());
    EXPECT_EQ(0, m_Manager.ResumeMusic(SND_MUSIC_MENU));
    EXPECT_TRUE(menu->IsPlaying());

    // An unknown id stops the current music and becomes current, playing nothing.
    EXPECT_EQ(0, m_Manager.PlayMusic(777, 64, 0));
    EXPECT_FALSE(menu->IsPlaying());
    EXPECT_EQ(777u, m_Manager.m_nCurrentMusic);
    EXPECT_EQ(0, m_Manager.StopCurrentMusic());

    // A volume above 64 is cut to 64, while 10 lies within the range and is kept.
    m_Manager.SetMusicVolume(99);
    m_Manager.SetSoundVolume(10);
    EXPECT_EQ(64, m_Speaker.volumeMusics());
    EXPECT_EQ(10, m_Speaker.volumeSounds());
}

namespace
{
struct PlayRequest
{
    // True for a request that came through OnPlayMusic, false for one through OnPlaySound.
    bool music;
    DWORD id;
    int32_t volume;
    int32_t loops;
    bool operator==(const PlayRequest&) const = default;
};

class RecordingObserver : public CSoundObserver
{
public:
    std::vector<PlayRequest> requests;
    void OnPlaySound(DWORD id, int32_t volume, int32_t loops) override
    {
        requests.push_back({false, id, volume, loops});
    }
    void OnPlayMusic(DWORD id, int32_t volume, int32_t loops) override
    {
        requests.push_back({true, id, volume, loops});
    }
};
} // namespace

TEST_F(SoundManagerTest, ObserverSeesEveryPlayRequestLoadedOrNot)
{
    RecordingObserver observer;
    // SetObserver returns the observer it replaces, here none. The manager belongs to the fixture
    // and outlives this local observer, so the test detaches it again before it ends.
    EXPECT_EQ(nullptr, m_Manager.SetObserver(&observer));
    m_Manager.PlaySound(SND_BOMB, 64, 1); // not loaded yet
    m_Manager.LoadAll();
    m_Manager.PlaySound(SND_SPARE, 32, 2); // never loaded
    m_Manager.PlaySound(SND_GROUP_POPPED, 64, 1);
    m_Manager.PlayMusic(SND_MUSIC_GAME, 64, 0);
    // Stopping is not a play request, so the expected list ends with the music.
    m_Manager.StopCurrentMusic();
    EXPECT_EQ((std::vector<PlayRequest>{{false, SND_BOMB, 64, 1},
                                        {false, SND_SPARE, 32, 2},
                                        {false, SND_GROUP_POPPED, 64, 1},
                                        {true, SND_MUSIC_GAME, 64, 0}}),
              observer.requests);
    // The effect that is loaded still plays.
    EXPECT_NE(nullptr, m_Speaker.channel(1)->sample());

    EXPECT_EQ(&observer, m_Manager.SetObserver(nullptr));
    m_Manager.PlaySound(SND_BOMB, 64, 1);
    EXPECT_EQ(4u, observer.requests.size());
}

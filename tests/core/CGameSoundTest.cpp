/*
 * Tests the two kinds of audio object, CGameSound and CGameMusic, by mixing a speaker by hand and
 * comparing the samples that come out. The fixture puts WAV images in an archive, an object loads
 * one by id through the resource manager, Play gives it a speaker channel, and Render moves the
 * mix forward. An object keeps just the number of its channel, which the speaker may have given to
 * another object since, and much of the testing is about noticing that. Speaker and resource
 * manager are reached through globals, which some tests replace or clear.
 */
#include "tests/core/SoundFixture.h"

#include "core/sound/CGameMusic.h"
#include "core/sound/CGameSound.h"

#include <functional>
#include <memory>

namespace
{
constexpr DWORD ID_RAMP = 30500;
constexpr DWORD ID_SHORT = 30501;
constexpr DWORD ID_BROKEN = 30502;
// Ramp counts up in hundreds, so these eight frames are 100 to 800 and a rendered value tells
// which position it came from.
constexpr int RAMP_FRAMES = 8;

class GameSoundTest : public SoundFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first: it sets up what AddArchive and the objects work with.
        SoundFixture::SetUp();
        std::vector<BYTE> broken = Wav(Ramp(4));
        // Byte 20 is the low byte of the format tag in a plain WAV header. Only that is changed,
        // so the image is refused for its format and not for its size or layout.
        broken[20] = 3; // not PCM
        AddArchive("sound.arc",
                   {{ID_RAMP, Wav(Ramp(RAMP_FRAMES))}, {ID_SHORT, Wav(Ramp(3))}, {ID_BROKEN, broken}});
    }
};

// Reports a failed load but returns the object anyway, so a test goes on with one that cannot
// play.
template <class T>
std::unique_ptr<T> Loaded(DWORD id)
{
    auto object = std::make_unique<T>();
    EXPECT_EQ(0, object->SetResourceId(id));
    return object;
}
} // namespace

// A count above 1 does not repeat the sound. With 5 loops the 8 frames would last for 40, yet
// after 16 the object has stopped, just as with a count of 1. Counts of 0 and -1 are still playing
// then.
TEST_F(GameSoundTest, PlayLoopsOnlyForALoopCountOfZeroOrLess)
{
    const struct
    {
        int32_t loops;
        bool looping;
    } cases[] = {{1, false}, {5, false}, {0, true}, {-1, true}};
    for (const auto& c : cases)
    {
        auto sound = Loaded<CGameSound>(ID_RAMP);
        auto music = Loaded<CGameMusic>(ID_RAMP);
        EXPECT_EQ(0, sound->Play(c.loops));
        EXPECT_EQ(0, music->Play(c.loops));
        EXPECT_TRUE(music->m_nFlags & SF_PLAYING);
        Render(2 * RAMP_FRAMES);
        EXPECT_EQ(c.looping, (bool)sound->IsPlaying()) << c.loops;
        EXPECT_EQ(c.looping, (bool)music->IsPlaying()) << c.loops;
        if (!c.looping)
        {
            EXPECT_EQ(-1, sound->m_nChannel); // a finished effect forgets its channel
        }
    }
}

TEST_F(GameSoundTest, PlayWhilePlayingKeepsChannelAndPosition)
{
    auto sound = Loaded<CGameSound>(ID_RAMP);
    ASSERT_EQ(0, sound->Play(1));
    int32_t channel = sound->m_nChannel;
    EXPECT_EQ((std::vector<int16_t>{100, 200, 300}), Render(3));
    EXPECT_EQ(0, sound->Play(1));
    EXPECT_EQ(channel, sound->m_nChannel);
    // Goes on with the fourth frame. A restart by the second Play would give 100 and 200 here.
    EXPECT_EQ((std::vector<int16_t>{400, 500}), Render(2));
}

// Pausing keeps the channel and the position, and Play then acts as a resume. Two objects are
// mixed together so that each can be checked for going on by itself.
TEST_F(GameSoundTest, PlayOnAPausedObjectResumesItsChannel)
{
    auto sound = Loaded<CGameSound>(ID_RAMP);
    auto music = Loaded<CGameMusic>(ID_SHORT);
    ASSERT_EQ(0, sound->Play(1));
    ASSERT_EQ(0, music->Play(1));
    int32_t soundChannel = sound->m_nChannel;
    int32_t musicChannel = music->m_nChannel;
    Render(2);
    EXPECT_EQ(0, sound->Pause());
    EXPECT_EQ(0, music->Pause());
    EXPECT_FALSE(music->m_nFlags & SF_PLAYING);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ((std::vector<int16_t>{0, 0}), Render(2));

    // Set while paused and heard after the resume: 32 is half of the default 64, so the sample 300
    // comes out as 150.
    sound->SetVolume(32);
    EXPECT_EQ(0, sound->Play(1));
    EXPECT_EQ(0, music->Play(1));
    EXPECT_EQ(soundChannel, sound->m_nChannel);
    EXPECT_EQ(musicChannel, music->m_nChannel);
    EXPECT_TRUE(music->m_nFlags & SF_PLAYING);
    // Both go on where they stopped: the sound at half volume from 300, the music from 300 alone.
    EXPECT_EQ((std::vector<int16_t>{150 + 300, 200, 250, 300}), Render(4));
}

TEST_F(GameSoundTest, ATakenOverChannelIsNeverTouchedAgain)
{
    std::vector<std::unique_ptr<CGameSound>> sounds;
    for (int i = 0; i < 17; ++i)
        sounds.push_back(Loaded<CGameSound>(ID_RAMP));
    // Sixteen endless sounds fill the speaker's channels. They must loop, because a finished one
    // would free its channel and the seventeenth would not have to push anyone out.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(0, sounds[i]->Play(0));
    ASSERT_EQ(0, sounds[16]->Play(0));
    // The oldest sound lost its channel to the newest, and both objects now hold the same number.
    CGameSound& evicted = *sounds[0];
    CGameSound& newcomer = *sounds[16];
    ASSERT_EQ(evicted.m_nChannel, newcomer.m_nChannel);

    // Each operation sees the channel play another sample, forgets it and acts as without a channel.
    EXPECT_FALSE(evicted.IsPlaying());
    EXPECT_EQ(-1, evicted.m_nChannel);
    const int32_t taken = newcomer.m_nChannel;
    const std::function<HRESULT(CGameSound&)> ops[] = {[](CGameSound& s) { return s.Stop(); },
                                                       [](CGameSound& s) { return s.Pause(); },
                                                       [](CGameSound& s) { return s.Resume(); },
                                                       [](CGameSound& s) {
                                                           // The volume is kept in the object alone. The
                                                           // channel belongs to the newcomer, whose volume has
                                                           // to stay at 64.
                                                           s.SetVolume(5);
                                                           return (HRESULT)s.GetVolume();
                                                       }};
    // Stopping counts as done when the channel is already lost, pausing and resuming fail, and the
    // volume just set is read back.
    HRESULT expected[] = {0, ERR_FAILED, ERR_FAILED, 5};
    for (size_t i = 0; i < std::size(ops); ++i)
    {
        evicted.m_nChannel = taken; // as before the channel was given away
        EXPECT_EQ(expected[i], ops[i](evicted)) << i;
        EXPECT_EQ(-1, evicted.m_nChannel) << i;
        EXPECT_TRUE(newcomer.IsPlaying()) << i;
        EXPECT_EQ(64, m_Speaker.channel(taken)->volume()) << i;
    }
    // Playing again takes over the oldest channel in turn.
    EXPECT_EQ(0, evicted.Play(1));
    // The channel of the first sound was restarted by the newcomer, so the second sound is now the
    // oldest and loses its own.
    EXPECT_EQ(sounds[1]->m_nChannel, evicted.m_nChannel);
    EXPECT_FALSE(sounds[1]->IsPlaying());
}

TEST_F(GameSoundTest, LoadingByIdAndFromTheSoundSettings)
{
    // The id may be hexadecimal: 0x7725 is 30501, the short sample. The other sections write
    // theirs in decimal.
    AddSoundSection("shot",
                    {{"m_dwSoundRCID", "0x7725"}, {"m_dwVolumeDownSpeed", "8"}, {"m_dwVolume", "40"}});
    AddSoundSection("defaults", {{"m_dwSoundRCID", "30500"}});
    AddSoundSection("no_id", {{"m_dwVolume", "64"}});
    AddSoundSection("elsewhere", {{"m_dwSoundRCID", "40000"}});
    AddSoundSection("broken", {{"m_dwSoundRCID", "30502"}, {"m_dwVolume", "64"}});

    CGameMusic music;
    EXPECT_EQ(0, music.LoadFromSection("shot"));
    EXPECT_EQ(ID_SHORT, music.m_nResourceId);
    EXPECT_EQ(8, music.m_nFadeStep);
    EXPECT_EQ(40, music.m_nVolume);
    EXPECT_TRUE(music.m_nFlags & SF_LOADED);
    CGameSound sound;
    EXPECT_EQ(0, sound.LoadFromSection("defaults"));
    EXPECT_EQ(ID_RAMP, sound.m_nResourceId);
    EXPECT_EQ(0, sound.m_nVolume); // a missing volume is silent
    EXPECT_TRUE(sound.IsLoaded());

    // A missing section is told apart from one that has no usable id. An id that no archive holds
    // gives the same error as no id, while data that is found but refused has its own.
    const struct
    {
        const char* section;
        HRESULT result;
    } failures[] = {{"missing", E_INVALIDARG},
                    {"no_id", ERR_FAILED},
                    {"elsewhere", ERR_FAILED},
                    {"broken", ERR_BAD_DATA}};
    for (const auto& f : failures)
    {
        CGameSound s;
        EXPECT_EQ(f.result, s.LoadFromSection(f.section)) << f.section;
        EXPECT_FALSE(s.IsLoaded()) << f.section;
        CGameMusic m;
        EXPECT_EQ(f.result, m.LoadFromSection(f.section)) << f.section;
        EXPECT_FALSE(m.m_nFlags & SF_LOADED) << f.section;
    }

    // A sound keeps the object of a failed load and reports 0 from then on; it never plays.
    CGameSound broken;
    EXPECT_EQ(ERR_BAD_DATA, broken.SetResourceId(ID_BROKEN));
    EXPECT_EQ(0, broken.Load());
    EXPECT_EQ(ERR_FAILED, broken.Play(1));
    // A music loads a failed object again.
    CGameMusic again;
    EXPECT_EQ(ERR_BAD_DATA, again.SetResourceId(ID_BROKEN));
    EXPECT_EQ(ERR_BAD_DATA, again.Load());

    // Without a resource manager, or for id 0 (no archive range holds it), nothing loads.
    CGameSound zero;
    EXPECT_EQ(ERR_FAILED, zero.SetResourceId(0));
    // Done last, since no object in this test could load anything afterwards.
    g_pResourceManager = nullptr;
    CGameSound none;
    EXPECT_EQ(ERR_FAILED, none.SetResourceId(ID_RAMP));
}

// Follows one sample image from the first load to the last release. The objects share it and count
// their references, so the archive is read once however many of them play it.
TEST_F(GameSoundTest, ObjectsOfOneIdPlayOneCopyOfItsData)
{
    CountReads();
    // BytesRead is a running total, so each check compares it with the value taken just before a
    // load.
    int64_t before = BytesRead();
    CGameMusic first;
    ASSERT_EQ(0, first.SetResourceId(ID_RAMP));
    EXPECT_GT(BytesRead(), before);
    before = BytesRead();
    CGameMusic second;
    CGameSound sound;
    ASSERT_EQ(0, second.SetResourceId(ID_RAMP));
    ASSERT_EQ(0, sound.SetResourceId(ID_RAMP));
    EXPECT_EQ(before, BytesRead()) << "read again";
    ASSERT_NE(nullptr, first.m_pData);
    EXPECT_EQ(first.m_pData, second.m_pData);
    EXPECT_EQ(first.m_pData, sound.m_pData);
    EXPECT_EQ(3, first.m_pData->m_nRefCount);
    // Played where the data is: no object has a copy of its own.
    const BYTE* image = (const BYTE*)first.m_pData->m_pData;
    const BYTE* samples = (const BYTE*)second.m_pMusic->samples();
    // The samples lie inside the shared image, behind its header, hence strictly above its start.
    EXPECT_TRUE(samples > image && samples < image + first.m_pData->m_dwSize);
    EXPECT_EQ(second.m_pMusic->samples(), first.m_pMusic->samples());

    // The data stays while any object plays it (the sanitizer build would catch a read of freed data).
    first.Unload();
    EXPECT_EQ(nullptr, first.m_pData);
    // Two of the three references are gone now, and the remaining object must still be able to
    // play the whole ramp.
    sound.Unload();
    EXPECT_EQ(0, second.Play(1));
    EXPECT_EQ(Ramp(RAMP_FRAMES), Render(RAMP_FRAMES));

    // Once no object plays it, the data goes; the next load reads it again.
    second.Unload();
    before = BytesRead();
    CGameMusic third;
    ASSERT_EQ(0, third.SetResourceId(ID_RAMP));
    EXPECT_GT(BytesRead(), before);
    EXPECT_EQ(1, third.m_pData->m_nRefCount);

    // A refused image is not kept (the sanitizer build's leak check sees one that is).
    CGameMusic broken;
    EXPECT_EQ(ERR_BAD_DATA, broken.SetResourceId(ID_BROKEN));
    EXPECT_EQ(nullptr, broken.m_pData);
}

// Each armed step takes the fade step off the channel's volume, and the music stops when the
// result is 0 or less. With a step of 24 the volume goes 64, 40, 16, and the next step would give
// -8, so it ends there. A step of 0 ends the music at once instead of fading forever.
TEST_F(GameSoundTest, FadeStepsStopAtOrBelowZero)
{
    const struct
    {
        int32_t step;
        std::vector<int32_t> volumes; // after each step while still playing
    } cases[] = {{16, {48, 32, 16}}, {24, {40, 16}}, {64, {}}, {100, {}}, {0, {}}};
    for (const auto& c : cases)
    {
        auto music = Loaded<CGameMusic>(ID_RAMP);
        music->m_nFadeStep = c.step;
        ASSERT_EQ(0, music->Play(0));
        // Fetched up front, because the music forgets the channel number when the fade ends and
        // the channel is still checked after that.
        hssChannel* channel = m_Speaker.channel(music->m_nChannel);
        // Without StartFadeOut a step does nothing.
        EXPECT_EQ(0, music->FadeStep());
        EXPECT_EQ(64, channel->volume());
        for (int32_t volume : c.volumes)
        {
            // One StartFadeOut allows one FadeStep, which clears SF_FADING again, so a fade calls
            // the pair once for each step.
            EXPECT_FALSE(music->StartFadeOut() & SF_FADING);
            EXPECT_EQ(0, music->FadeStep());
            EXPECT_FALSE(music->m_nFlags & SF_FADING);
            EXPECT_EQ(volume, channel->volume()) << c.step;
            EXPECT_TRUE(music->IsPlaying()) << c.step;
        }
        music->StartFadeOut();
        EXPECT_EQ(0, music->FadeStep());
        EXPECT_FALSE(music->IsPlaying()) << c.step;
        EXPECT_EQ(-1, music->m_nChannel) << c.step;
        EXPECT_FALSE(music->m_nFlags & (SF_PLAYING | SF_FADING)) << c.step;
        EXPECT_FALSE(channel->playing()) << c.step;
    }
}

TEST_F(GameSoundTest, WithoutASpeakerNothingPlays)
{
    auto sound = Loaded<CGameSound>(ID_RAMP);
    auto music = Loaded<CGameMusic>(ID_RAMP);
    // Checked while the speaker is still there, so the failure comes from the missing channel
    // alone.
    EXPECT_EQ(ERR_FAILED, sound->Stop()); // no channel
    g_pSpeaker = nullptr;
    for (CGameAudio* object : std::initializer_list<CGameAudio*>{sound.get(), music.get()})
    {
        EXPECT_EQ(ERR_FAILED, object->Play(1));
        EXPECT_EQ(ERR_FAILED, object->Pause());
        EXPECT_EQ(ERR_FAILED, object->Resume());
    }
    // The volume belongs to the object, so setting and reading it work without a speaker.
    sound->SetVolume(20);
    EXPECT_EQ(20, sound->GetVolume());
}

TEST_F(GameSoundTest, ObjectsOutliveTheSpeakerSafely)
{
    // A speaker of the test's own, since it has to be destroyed while the objects still hold
    // channels on it.
    auto speaker = std::make_unique<hssSpeaker>();
    ASSERT_EQ(0, speaker->open(hssOutput::Manual, RATE, 16, true, 1, 16));
    g_pSpeaker = speaker.get();
    g_pSoundSpeaker = speaker.get();
    auto sound = Loaded<CGameSound>(ID_RAMP);
    auto music = Loaded<CGameMusic>(ID_RAMP);
    ASSERT_EQ(0, sound->Play(0));
    ASSERT_EQ(0, music->Play(0));

    // The speaker clears both globals as it goes, and the objects can tell from that that their
    // channels are gone.
    speaker.reset();
    EXPECT_EQ(nullptr, g_pSpeaker);
    EXPECT_EQ(nullptr, g_pSoundSpeaker);
    // Stopping forgets the channel of a speaker that is gone; destroying touches no speaker.
    EXPECT_EQ(0, music->Stop());
    EXPECT_EQ(-1, music->m_nChannel);
    EXPECT_FALSE(music->IsPlaying());
    // This sound was never stopped and still holds a channel number, so its destructor meets the
    // harder case; the music has already given its number up.
    sound.reset();
    music.reset();
}

#include "tests/hss/HssTestUtil.h"

namespace
{
constexpr int RATE = 22050;

// A speaker on the manual output, stereo 16-bit, one music channel and four sound channels unless
// asked otherwise.
struct ManualSpeaker : hssSpeaker
{
    explicit ManualSpeaker(int music = 1, int sounds = 4, bool stereo = true, int bits = 16)
    {
        EXPECT_EQ(0, open(hssOutput::Manual, RATE, bits, stereo, music, sounds));
    }
};

std::vector<int16_t> Ramp(int frames)
{
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i)
        s.push_back((int16_t)(100 * (i + 1)));
    return s;
}

// Left samples of a stereo rendering.
std::vector<int16_t> Left(const std::vector<int16_t>& stereo)
{
    std::vector<int16_t> left;
    for (size_t i = 0; i < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}
} // namespace

TEST(hssSpeaker, OpenChecksTheFormAndClampsChannelCounts)
{
    hssSpeaker speaker;
    EXPECT_FALSE(speaker.isOpen());
    EXPECT_EQ(E_INVALIDARG, speaker.open(hssOutput::Manual, RATE, 24, true, 1, 16));
    EXPECT_EQ(E_INVALIDARG, speaker.open(hssOutput::Manual, 0, 16, true, 1, 16));
    EXPECT_FALSE(speaker.isOpen());

    ASSERT_EQ(0, speaker.open(hssOutput::Manual, RATE, 16, true, 1, 16));
    EXPECT_EQ(1, speaker.musicChannels());
    EXPECT_EQ(16, speaker.soundChannels());
    EXPECT_NE(nullptr, speaker.channel(16));
    EXPECT_EQ(nullptr, speaker.channel(17));
    EXPECT_EQ(nullptr, speaker.channel(-1));

    ASSERT_EQ(0, speaker.open(hssOutput::Manual, RATE, 8, false, 0, -3));
    EXPECT_EQ(1, speaker.musicChannels());
    EXPECT_EQ(1, speaker.soundChannels());
    EXPECT_EQ(8, speaker.bits());
    EXPECT_FALSE(speaker.stereo());

    speaker.close();
    EXPECT_EQ(nullptr, speaker.channel(0));
    auto sound = MakeSample<hssSound>(RATE, 1, Constant(10, 1));
    EXPECT_EQ(-1, speaker.playSound(sound.get(), 0x10000000));
    EXPECT_EQ(-1, speaker.render(nullptr, 0));
}

TEST(hssSpeaker, PlaysOnceOrLoopsWithTheLoopFlagReadLive)
{
    ManualSpeaker speaker;
    auto once = MakeSample<hssSound>(RATE, 1, Ramp(4));
    int index = speaker.playSound(once.get(), 0x10000000);
    ASSERT_GE(index, 1); // sound channels follow the music channel
    hssChannel* channel = speaker.channel(index);
    EXPECT_EQ(once.get(), channel->sample());
    EXPECT_TRUE(channel->playing());
    EXPECT_EQ((std::vector<int16_t>{100, 200, 300, 400, 0, 0}), Left(Render16(speaker, 6)));
    EXPECT_FALSE(channel->playing());
    EXPECT_EQ(nullptr, channel->sample());

    auto looped = MakeSample<hssSound>(RATE, 1, Ramp(3), true);
    index = speaker.playSound(looped.get(), 0);
    channel = speaker.channel(index);
    EXPECT_EQ((std::vector<int16_t>{100, 200, 300, 100, 200, 300, 100}), Left(Render16(speaker, 7)));
    EXPECT_TRUE(channel->playing());
    // Switching the loop off lets the current pass finish.
    looped->loop(false);
    EXPECT_EQ((std::vector<int16_t>{200, 300, 0}), Left(Render16(speaker, 3)));
    EXPECT_FALSE(channel->playing());
}

TEST(hssSpeaker, PauseHoldsThePositionAndResumeGoesOn)
{
    ManualSpeaker speaker;
    auto sound = MakeSample<hssSound>(RATE, 1, Ramp(6));
    hssChannel* channel = speaker.channel(speaker.playSound(sound.get(), 0));
    EXPECT_EQ(-1, channel->resume()); // only a paused channel resumes
    Render16(speaker, 2);
    EXPECT_EQ(0, channel->pause());
    EXPECT_EQ(-1, channel->pause());
    EXPECT_TRUE(channel->paused());
    EXPECT_FALSE(channel->playing());
    EXPECT_EQ(sound.get(), channel->sample());
    EXPECT_EQ((std::vector<int16_t>{0, 0, 0}), Left(Render16(speaker, 3)));
    EXPECT_EQ(0, channel->resume());
    EXPECT_TRUE(channel->playing());
    EXPECT_EQ((std::vector<int16_t>{300, 400, 500, 600, 0}), Left(Render16(speaker, 5)));

    // Stop frees a paused channel too.
    int index = speaker.playSound(sound.get(), 0);
    channel = speaker.channel(index);
    channel->pause();
    channel->stop();
    EXPECT_FALSE(channel->paused());
    EXPECT_EQ(nullptr, channel->sample());
}

TEST(hssSpeaker, TakesOverTheOldestPlayingSoundChannelOnly)
{
    ManualSpeaker speaker(1, 3);
    auto music = MakeSample<hssMusic>(RATE, 1, Constant(100, 1), true);
    std::vector<std::unique_ptr<hssSound>> sounds;
    for (int i = 0; i < 6; ++i)
        sounds.push_back(MakeSample<hssSound>(RATE, 1, Constant(100, 1), true));

    EXPECT_EQ(0, speaker.playMusic(music.get(), 0));
    EXPECT_EQ(1, speaker.playSound(sounds[0].get(), 0));
    EXPECT_EQ(2, speaker.playSound(sounds[1].get(), 0));
    EXPECT_EQ(3, speaker.playSound(sounds[2].get(), 0));
    // Channel 1 is the oldest: it is taken, and no longer plays the first sound.
    EXPECT_EQ(1, speaker.playSound(sounds[3].get(), 0));
    EXPECT_EQ(sounds[3].get(), speaker.channel(1)->sample());
    // A paused channel is never taken: channel 2 is paused, so channel 3 is the oldest playing one.
    speaker.channel(2)->pause();
    EXPECT_EQ(3, speaker.playSound(sounds[4].get(), 0));
    EXPECT_EQ(sounds[1].get(), speaker.channel(2)->sample());
    // The music channel is never taken by a sound.
    EXPECT_EQ(music.get(), speaker.channel(0)->sample());
    // With every sound channel paused there is nothing to take.
    speaker.channel(1)->pause();
    speaker.channel(3)->pause();
    EXPECT_EQ(-1, speaker.playSound(sounds[5].get(), 0));
    // Music never takes over a busy music channel; once it is free, music plays there.
    EXPECT_EQ(-1, speaker.playMusic(music.get(), 0));
    speaker.channel(0)->stop();
    EXPECT_EQ(0, speaker.playMusic(music.get(), 0));

    speaker.stopSounds();
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(nullptr, speaker.channel(i)->sample());
    EXPECT_TRUE(speaker.channel(0)->playing());
}

TEST(hssSpeaker, MixesWithChannelAndMasterVolumesAndSaturates)
{
    ManualSpeaker speaker(1, 4);
    auto loud = MakeSample<hssSound>(RATE, 1, Constant(8, 16000), true);
    hssChannel* a = speaker.channel(speaker.playSound(loud.get(), 0));
    EXPECT_EQ(64, a->volume());
    a->volume(32);
    EXPECT_EQ(8000, Render16(speaker, 1)[0]);

    // Master volumes are clamped to 0..64 and apply to their own kind only.
    speaker.volumeSounds(100);
    EXPECT_EQ(64, speaker.volumeSounds());
    speaker.volumeSounds(-5);
    EXPECT_EQ(0, speaker.volumeSounds());
    speaker.volumeSounds(32);
    speaker.volumeMusics(16);
    EXPECT_EQ(16, speaker.volumeMusics());
    EXPECT_EQ(4000, Render16(speaker, 1)[0]);
    a->volume(200);
    EXPECT_EQ(64, a->volume());
    a->volume(-1);
    EXPECT_EQ(0, a->volume());

    auto music = MakeSample<hssMusic>(RATE, 1, Constant(8, 16000), true);
    speaker.playMusic(music.get(), 0);
    EXPECT_EQ(4000, Render16(speaker, 1)[0]);

    // Three loud channels at full volume exceed the 16-bit range, up and down.
    speaker.volumeSounds(64);
    speaker.volumeMusics(64);
    a->volume(64);
    auto up = MakeSample<hssSound>(RATE, 1, Constant(8, 30000), true);
    speaker.playSound(up.get(), 0);
    EXPECT_EQ(32767, Render16(speaker, 1)[0]);
    speaker.close();
    ASSERT_EQ(0, speaker.open(hssOutput::Manual, RATE, 16, true, 1, 4));
    auto down = MakeSample<hssSound>(RATE, 1, Constant(8, -30000), true);
    speaker.playSound(down.get(), 0);
    speaker.playSound(down.get(), 0);
    EXPECT_EQ(-32768, Render16(speaker, 1)[0]);

    // 8-bit output saturates at both ends as well.
    const struct
    {
        int16_t level;
        BYTE expected;
    } eightBit[] = {{30000, 255}, {-30000, 0}};
    for (const auto& c : eightBit)
    {
        ManualSpeaker eight(1, 4, false, 8);
        auto loudest = MakeSample<hssSound>(RATE, 1, Constant(8, c.level), true);
        eight.playSound(loudest.get(), 0);
        eight.playSound(loudest.get(), 0);
        BYTE out = 0x55;
        ASSERT_EQ(0, eight.render(&out, 1));
        EXPECT_EQ(c.expected, out) << c.level;
    }
}

TEST(hssSpeaker, ConvertsChannelsBitsAndRate)
{
    // A stereo source on a mono speaker is averaged, a mono source goes to both sides of a stereo
    // speaker, and a stereo source keeps its two sides on a stereo speaker.
    const struct
    {
        int sourceChannels;
        bool stereoSpeaker;
        std::vector<int16_t> source, expected; // one silent frame after the source
    } layouts[] = {
        {2, false, {1000, 3000, -400, 0}, {2000, -200, 0}},
        {1, true, {1200}, {1200, 1200, 0, 0}},
        {2, true, {1000, -3000, -250, 700}, {1000, -3000, -250, 700, 0, 0}},
    };
    for (const auto& c : layouts)
    {
        ManualSpeaker speaker(1, 2, c.stereoSpeaker);
        auto sound = MakeSample<hssSound>(RATE, c.sourceChannels, c.source);
        speaker.playSound(sound.get(), 0);
        int frames = (int)c.expected.size() / (c.stereoSpeaker ? 2 : 1);
        EXPECT_EQ(c.expected, Render16(speaker, frames)) << c.sourceChannels << " to " << c.stereoSpeaker;
    }

    // 8-bit output: unsigned, 0x80 is silence.
    ManualSpeaker eight(1, 2, false, 8);
    auto full = MakeSample<hssSound>(RATE, 1, {32767, -32768, 256});
    eight.playSound(full.get(), 0);
    BYTE out[4];
    ASSERT_EQ(0, eight.render(out, 4));
    EXPECT_EQ(255, out[0]);
    EXPECT_EQ(0, out[1]);
    EXPECT_EQ(129, out[2]);
    EXPECT_EQ(128, out[3]);

    // A source at half the device rate lasts twice as long and is interpolated between its frames.
    ManualSpeaker resample(1, 2, false);
    auto slow = MakeSample<hssSound>(RATE / 2, 1, {0, 1000, 2000});
    hssChannel* channel = resample.channel(resample.playSound(slow.get(), 0));
    EXPECT_EQ((std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2000}), Render16(resample, 6));
    EXPECT_FALSE(channel->playing());
}

TEST(hssSpeaker, SuspendedManualOutputIsSilentAndHoldsTime)
{
    ManualSpeaker speaker(1, 2, false);
    auto sound = MakeSample<hssSound>(RATE, 1, Ramp(3));
    speaker.playSound(sound.get(), 0);
    speaker.suspend();
    EXPECT_TRUE(speaker.suspended());
    EXPECT_EQ((std::vector<int16_t>{0, 0}), Render16(speaker, 2));
    speaker.resume();
    EXPECT_EQ((std::vector<int16_t>{100, 200, 300, 0}), Render16(speaker, 4));
}

TEST(hssSpeaker, DestroyingOrReloadingASampleStopsItsChannels)
{
    ManualSpeaker first(1, 4);
    ManualSpeaker second(1, 4);
    auto sound = std::make_unique<hssSound>();
    {
        std::vector<BYTE> wav = hssEncodeWav16(RATE, 1, Constant(50, 1000));
        ASSERT_EQ(0, sound->load(wav.data(), wav.size(), true));
    }
    hssChannel* a = first.channel(first.playSound(sound.get(), 0));
    hssChannel* b = first.channel(first.playSound(sound.get(), 0));
    hssChannel* c = second.channel(second.playSound(sound.get(), 0));
    ASSERT_TRUE(a->playing() && b->playing() && c->playing());

    std::vector<BYTE> other = hssEncodeWav16(RATE, 1, Constant(5, 7));
    ASSERT_EQ(0, sound->load(other.data(), other.size(), true));
    EXPECT_FALSE(a->playing() || b->playing() || c->playing());

    a = first.channel(first.playSound(sound.get(), 0));
    a->pause();
    c = second.channel(second.playSound(sound.get(), 0));
    sound.reset();
    EXPECT_EQ(nullptr, a->sample());
    EXPECT_EQ(nullptr, c->sample());
    EXPECT_FALSE(a->paused());
    EXPECT_EQ((std::vector<int16_t>{0, 0}), Render16(first, 1));
}

namespace
{
hssSpeaker* g_pPublished = nullptr;
hssSpeaker* g_pOther = nullptr;
} // namespace

TEST(hssSpeaker, ClearsPublishedPointersWhenDestroyed)
{
    ASSERT_TRUE(hssSpeaker::ForgetOnDestroy(&g_pPublished));
    ASSERT_TRUE(hssSpeaker::ForgetOnDestroy(&g_pPublished)); // once only
    ASSERT_TRUE(hssSpeaker::ForgetOnDestroy(&g_pOther));
    auto speaker = std::make_unique<hssSpeaker>();
    hssSpeaker survivor;
    g_pPublished = speaker.get();
    g_pOther = &survivor;
    speaker->close();
    EXPECT_EQ(speaker.get(), g_pPublished);
    speaker.reset();
    EXPECT_EQ(nullptr, g_pPublished);
    EXPECT_EQ(&survivor, g_pOther);
    g_pOther = nullptr;
}

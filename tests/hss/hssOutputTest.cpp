// The null and device outputs.
#include "tests/hss/HssTestUtil.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
// Waits (up to a generous limit) until the condition holds.
template <class F>
bool Eventually(F condition)
{
    // A steady clock keeps the deadline at ten seconds even if the system time is changed
    // meanwhile.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check, so a condition that came true during the final sleep still counts.
    return condition();
}
} // namespace

TEST(hssOutput, NullOutputIsChosenByTheEnvironmentAndPlaysInRealTime)
{
    // The variable stays set for the rest of the process, so a later test that needs another
    // default has to unset it.
    ASSERT_EQ(0, setenv("FIZZLO_AUDIO", "null", 1));
    EXPECT_EQ(hssOutput::Null, hssSpeaker::DefaultOutput());
    hssSpeaker speaker;
    ASSERT_EQ(0, speaker.open(22050, 16, true, 1, 16));
    EXPECT_EQ(hssOutput::Null, speaker.output());
    EXPECT_EQ(-1, speaker.render(nullptr, 1)); // only the manual output renders on request

    speaker.volumeMusics(40);
    EXPECT_EQ(40, speaker.volumeMusics());
    auto sound = MakeSample<hssSound>(22050, 1, Constant(2205, 100)); // 0.1 s
    hssChannel* channel = speaker.channel(speaker.playSound(sound.get(), 0));
    // A refused sound gives index -1, for which there is no channel; stopping here keeps the wait
    // below from using a null pointer.
    ASSERT_NE(nullptr, channel);
    EXPECT_TRUE(Eventually([&] { return !channel->playing(); }));

    // A suspended speaker holds its channels where they are.
    auto looped = MakeSample<hssSound>(22050, 1, Constant(2205, 100), true);
    channel = speaker.channel(speaker.playSound(looped.get(), 0));
    speaker.suspend();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(channel->playing());
    speaker.resume();
    // The loop flag is read while playing, so the current pass ends and frees the channel; left
    // on, the wait would run to its limit.
    looped->loop(false);
    EXPECT_TRUE(Eventually([&] { return !channel->playing(); }));
    speaker.close();
    EXPECT_FALSE(speaker.isOpen());
}

TEST(hssOutput, DeviceOutputOpensThroughSdl)
{
    // SDL's dummy driver stands in for a sound card.
    ASSERT_EQ(0, setenv("SDL_AUDIODRIVER", "dummy", 1));
    hssSpeaker speaker;
    ASSERT_EQ(0, speaker.open(hssOutput::Device, 22050, 16, true, 1, 16));
    // 1102 frames at 22050 Hz last about 50 ms.
    auto sound = MakeSample<hssSound>(22050, 1, Constant(1102, 100));
    hssChannel* channel = speaker.channel(speaker.playSound(sound.get(), 0));
    ASSERT_NE(nullptr, channel);
    EXPECT_TRUE(Eventually([&] { return !channel->playing(); }));
    speaker.suspend();
    speaker.resume();
    // Opens again without a close in between, now as 8-bit mono.
    ASSERT_EQ(0, speaker.open(hssOutput::Device, 22050, 8, false, 1, 16));
    speaker.close();
}

TEST(hssOutput, DeviceThatCannotOpenFailsWithAMessage)
{
    ASSERT_EQ(0, setenv("SDL_AUDIODRIVER", "no-such-driver", 1));
    // A "null" left by an earlier test would choose the null output, and the open would never
    // reach SDL.
    ASSERT_EQ(0, unsetenv("FIZZLO_AUDIO"));
    EXPECT_EQ(hssOutput::Device, hssSpeaker::DefaultOutput());
    hssSpeaker speaker;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ERR_CANNOT_OPEN, speaker.open(22050, 16, true, 1, 16));
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, message.find("FIZZLO_AUDIO=null")) << message;
    EXPECT_FALSE(speaker.isOpen());
    // Channel 0 exists on any open speaker, so null here shows that the failed open left no
    // channels.
    EXPECT_EQ(nullptr, speaker.channel(0));
}

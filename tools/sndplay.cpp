// sndplay FILE.wav...
// Plays WAV files one after another on the speaker (the audio device, or silently with
// FIZZLO_AUDIO=null) and waits for each to end. For listening to the generated sounds.
#include "platform/hss/hssSound.h"
#include "platform/hss/hssSpeaker.h"
#include "platform/system/SysText.h"
#include "tools/lib/ToolFiles.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: sndplay FILE.wav...\n");
        return 2;
    }
    hssSpeaker speaker;
    if (speaker.open(22050, 16, true, 1, 16) != 0)
        return 1;
    int failures = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::u16string path = SysUtf8ToUtf16(argv[i]);
        hssSound sound;
        int status = sound.load(path.c_str());
        if (status != 0)
        {
            std::fprintf(stderr, "sndplay: %s: cannot load (0x%08X)\n", argv[i], (unsigned)status);
            ++failures;
            continue;
        }
        hssChannel* channel = speaker.channel(speaker.playSound(&sound, 0));
        std::printf("%s: %.2f s\n", argv[i], (double)sound.frames() / sound.rate());
        while (channel && channel->playing())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    speaker.close();
    return ToolFlushStdout("sndplay") && failures == 0 ? 0 : 1;
}

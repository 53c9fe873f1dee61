// WAV data -> hssSound, then a few frames through the mixer when it loads.
#include "platform/hss/hssSound.h"
#include "platform/hss/hssSpeaker.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static hssSpeaker speaker;
    if (!speaker.isOpen())
        speaker.open(hssOutput::Manual, 22050, 16, true, 1, 4);
    hssSound sound;
    if (sound.load(data, size, true) == 0)
    {
        sound.loop(size & 1);
        if (speaker.playSound(&sound, 0x10000000) >= 0)
        {
            std::vector<int16_t> out(2 * 512);
            speaker.render(out.data(), 512);
        }
    }
    return 0;
}

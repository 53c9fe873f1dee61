// The sound output: a mixer of music and sound channels feeding the audio device, a silent real-time
// output (FIZZLO_AUDIO=null) or, for tests, an output that advances only when asked.
#pragma once

#include "platform/hss/hssChannel.h"
#include "platform/hss/hssMixer.h"

#include <memory>
#include <mutex>

class hssBackend;
class hssSample;
class hssSpeaker;
class hssSound;
class hssMusic;

enum class hssOutput
{
    Device, // the SDL audio device
    Null,   // plays silently in real time
    Manual, // advances only through render()
};

class hssSpeaker
{
public:
    hssSpeaker();
    virtual ~hssSpeaker();

    hssSpeaker(const hssSpeaker&) = delete;
    hssSpeaker& operator=(const hssSpeaker&) = delete;

    // Opens the output chosen by FIZZLO_AUDIO ("null": silent; otherwise the audio device) with
    // `musicChannels` music channels and `soundChannels` sound channels (each clamped to 1..64).
    // bits is 8 or 16. Returns 0; E_INVALIDARG for a form we do not make; ERR_CANNOT_OPEN when the
    // device does not open (the reason is printed on stderr). An open speaker is closed first.
    int open(int rate, int bits, bool stereo, int musicChannels, int soundChannels);
    int open(hssOutput output, int rate, int bits, bool stereo, int musicChannels, int soundChannels);
    // Stops every channel and lets go of the output. The master volumes are kept.
    void close();
    // Holds the output (and playback time) until resume().
    void suspend();
    void resume();

    // Starts the object on a sound channel (taking over the oldest playing one when none is free) or
    // a music channel. Returns the channel index, or -1. The flags are accepted and ignored.
    int playSound(hssSound* sound, DWORD flags);
    int playMusic(hssMusic* music, DWORD flags);
    // The channel at the index while the speaker is open, else null.
    hssChannel* channel(int index);
    void stopSounds();

    // Master volumes, 0..64 (clamped).
    int volumeSounds() const;
    void volumeSounds(int value);
    int volumeMusics() const;
    void volumeMusics(int value);

    bool isOpen() const;
    bool suspended() const;
    hssOutput output() const;
    int rate() const;
    int bits() const;
    bool stereo() const;
    int musicChannels() const;
    int soundChannels() const;

    // Manual output only: mixes `frames` frames into `out` and advances playback by as much. Silence
    // without advancing while suspended. Returns 0, or -1 when the speaker is not an open manual one.
    int render(void* out, int frames);

    // The output that open() without one uses.
    static hssOutput DefaultOutput();
    // Registers a pointer (a published speaker, up to 8 of them) that is cleared when the speaker it
    // points to is destroyed. Returns false when full.
    static bool ForgetOnDestroy(hssSpeaker** reference);
    // Stops every channel of every speaker that plays the object (before it is reloaded or destroyed).
    static void ForgetSample(const hssSample* sample);

private:
    static void MixCallback(void* context, void* out, int frames);
    void MixLocked(void* out, int frames);

    std::mutex m_ControlLock;  // serialises open, close, suspend and resume
    mutable std::mutex m_Lock; // the mixer lock: every channel's state and the master volumes
    hssMixer m_Mixer;
    std::unique_ptr<hssBackend> m_pBackend;
    hssOutput m_eOutput = hssOutput::Device;
    bool m_bOpen = false;
    bool m_bSuspended = false;
    hssSpeaker* m_pNext = nullptr; // in the list of live speakers
};

/*
 * Ties a mixer to one output backend and lets several threads use it. Play calls put a sample on a
 * mixer channel, and the backend, or render() for manual output, pulls mixed frames through
 * MixLocked. m_Lock guards the mixer and the flags and is held while mixing; m_ControlLock keeps
 * open, close, suspend and resume apart and is taken before it. A running backend is stopped or
 * paused without m_Lock, since its callback needs that lock. Live speakers form a global list,
 * which ForgetSample walks to take a sample off their channels.
 */
#include "platform/hss/hssSpeaker.h"

#include "platform/hss/hssDeviceBackend.h"
#include "platform/hss/hssMusic.h"
#include "platform/hss/hssNullBackend.h"
#include "platform/hss/hssSound.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// Live speakers, so that a sample can be taken off every channel that plays it. Lock order: this lock
// before any speaker's mixer lock.
std::mutex g_SpeakersLock;
hssSpeaker* g_pFirstSpeaker = nullptr;

constexpr int MAX_REFERENCES = 8;
hssSpeaker** g_References[MAX_REFERENCES] = {};
int g_nReferences = 0;

constexpr int MIN_OUTPUT_RATE = 4000;
constexpr int MAX_OUTPUT_RATE = 192000;
} // namespace

hssSpeaker::hssSpeaker()
{
    std::lock_guard<std::mutex> hold(g_SpeakersLock);
    m_pNext = g_pFirstSpeaker;
    g_pFirstSpeaker = this;
}

hssSpeaker::~hssSpeaker()
{
    // Ends the callbacks first, and before g_SpeakersLock is taken, so the list lock is not held
    // while waiting for the output to stop.
    close();
    std::lock_guard<std::mutex> hold(g_SpeakersLock);
    // Following the links rather than the nodes lets the first speaker be removed like any other.
    for (hssSpeaker** link = &g_pFirstSpeaker; *link; link = &(*link)->m_pNext)
    {
        if (*link == this)
        {
            *link = m_pNext;
            break;
        }
    }
    for (int i = 0; i < g_nReferences; ++i)
    {
        if (*g_References[i] == this)
            *g_References[i] = nullptr;
    }
}

hssOutput hssSpeaker::DefaultOutput()
{
    const char* value = std::getenv("FIZZLO_AUDIO");
    // Anything but exactly "null", including an unset variable, means the device.
    if (value && std::strcmp(value, "null") == 0)
        return hssOutput::Null;
    return hssOutput::Device;
}

bool hssSpeaker::ForgetOnDestroy(hssSpeaker** reference)
{
    std::lock_guard<std::mutex> hold(g_SpeakersLock);
    // Registering the same pointer twice succeeds without using a second slot, even when the table
    // is full.
    for (int i = 0; i < g_nReferences; ++i)
    {
        if (g_References[i] == reference)
            return true;
    }
    if (!reference || g_nReferences == MAX_REFERENCES)
        return false;
    g_References[g_nReferences++] = reference;
    return true;
}

void hssSpeaker::ForgetSample(const hssSample* sample)
{
    std::lock_guard<std::mutex> hold(g_SpeakersLock);
    for (hssSpeaker* speaker = g_pFirstSpeaker; speaker; speaker = speaker->m_pNext)
    {
        std::lock_guard<std::mutex> mixer(speaker->m_Lock);
        speaker->m_Mixer.StopSample(sample);
    }
}

int hssSpeaker::open(int rate, int bits, bool stereo, int musicChannels, int soundChannels)
{
    return open(DefaultOutput(), rate, bits, stereo, musicChannels, soundChannels);
}

int hssSpeaker::open(hssOutput output, int rate, int bits, bool stereo, int musicChannels, int soundChannels)
{
    std::lock_guard<std::mutex> control(m_ControlLock);
    std::unique_ptr<hssBackend> old;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_bOpen = false;
        m_Mixer.StopAll();
        old = std::move(m_pBackend);
    }
    old.reset();
    // Checked only after closing, so a refused form still leaves the speaker closed.
    if (rate < MIN_OUTPUT_RATE || rate > MAX_OUTPUT_RATE || (bits != 8 && bits != 16))
        return E_INVALIDARG;

    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // No backend runs now and m_bOpen is false, so nothing mixes or hands out channels while
        // the array is replaced.
        m_Mixer.Configure(&m_Lock, rate, bits, stereo, musicChannels, soundChannels);
        m_eOutput = output;
        m_bSuspended = false;
    }
    hssBackend* backend = nullptr;
    switch (output)
    {
    case hssOutput::Device:
        backend = hssDeviceBackend::Open(rate, bits, stereo, &hssSpeaker::MixCallback, this);
        if (!backend)
            return ERR_CANNOT_OPEN;
        break;
    case hssOutput::Null:
        // A failed scratch allocation and a thread that cannot start both throw; either is
        // reported as E_OUTOFMEMORY.
        try
        {
            backend = new hssNullBackend(rate, m_Mixer.FrameBytes(), &hssSpeaker::MixCallback, this);
        }
        catch (const std::exception&)
        {
            return E_OUTOFMEMORY;
        }
        break;
    // No backend: the caller drives the mixer through render().
    case hssOutput::Manual:
        break;
    }
    // The new backend may already be calling MixCallback. It gets silence until m_bOpen is set
    // here.
    std::lock_guard<std::mutex> hold(m_Lock);
    m_pBackend.reset(backend);
    m_bOpen = true;
    return 0;
}

void hssSpeaker::close()
{
    std::lock_guard<std::mutex> control(m_ControlLock);
    std::unique_ptr<hssBackend> old;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_bOpen = false;
        m_bSuspended = false;
        m_Mixer.StopAll();
        old = std::move(m_pBackend);
    }
    // Stopping a device waits for its callback, which takes the mixer lock: do it without the lock.
    old.reset();
}

void hssSpeaker::suspend()
{
    std::lock_guard<std::mutex> control(m_ControlLock);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (!m_bOpen)
            return;
        m_bSuspended = true;
    }
    // The flag already silences the mix, and m_ControlLock keeps m_pBackend from changing here.
    // Manual output has no backend.
    if (m_pBackend)
        m_pBackend->Pause(true);
}

void hssSpeaker::resume()
{
    std::lock_guard<std::mutex> control(m_ControlLock);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (!m_bOpen)
            return;
        m_bSuspended = false;
    }
    if (m_pBackend)
        m_pBackend->Pause(false);
}

// Picks and starts under one lock, so two callers cannot get the same free channel. A sound
// started while suspended keeps its channel and begins at resume().
int hssSpeaker::playSound(hssSound* sound, DWORD /*flags*/)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_bOpen || !sound || !sound->loaded())
        return -1;
    int index = m_Mixer.PickSoundChannel();
    if (index >= 0)
        m_Mixer.Start(index, sound);
    return index;
}

int hssSpeaker::playMusic(hssMusic* music, DWORD /*flags*/)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_bOpen || !music || !music->loaded())
        return -1;
    // With every music channel taken the index is -1 and nothing is started.
    int index = m_Mixer.PickMusicChannel();
    if (index >= 0)
        m_Mixer.Start(index, music);
    return index;
}

hssChannel* hssSpeaker::channel(int index)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_bOpen ? m_Mixer.Channel(index) : nullptr;
}

void hssSpeaker::stopSounds()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Mixer.StopSounds();
}

int hssSpeaker::volumeSounds() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Mixer.SoundVolume();
}

void hssSpeaker::volumeSounds(int value)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Mixer.SetSoundVolume(value);
}

int hssSpeaker::volumeMusics() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Mixer.MusicVolume();
}

void hssSpeaker::volumeMusics(int value)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Mixer.SetMusicVolume(value);
}

bool hssSpeaker::isOpen() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_bOpen;
}

bool hssSpeaker::suspended() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_bSuspended;
}

hssOutput hssSpeaker::output() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_eOutput;
}

int hssSpeaker::rate() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Mixer.Rate();
}

int hssSpeaker::bits() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Mixer.Bits();
}

bool hssSpeaker::stereo() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Mixer.Stereo();
}

int hssSpeaker::musicChannels() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Mixer.MusicChannels();
}

int hssSpeaker::soundChannels() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Mixer.SoundChannels();
}

int hssSpeaker::render(void* out, int frames)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // Refused for outputs with a backend, which would otherwise share the playback position with
    // the caller.
    if (!m_bOpen || m_eOutput != hssOutput::Manual || !out || frames < 0)
        return -1;
    MixLocked(out, frames);
    return 0;
}

void hssSpeaker::MixCallback(void* context, void* out, int frames)
{
    hssSpeaker* self = (hssSpeaker*)context;
    std::lock_guard<std::mutex> hold(self->m_Lock);
    self->MixLocked(out, frames);
}

// Needs m_Lock held. The buffer is filled either way, and channels keep their positions during
// silence.
void hssSpeaker::MixLocked(void* out, int frames)
{
    if (m_bOpen && !m_bSuspended)
    {
        m_Mixer.Mix(out, frames);
        return;
    }
    // Unsigned 8-bit samples rest at 0x80 and signed 16-bit ones at 0, so one repeated byte serves
    // both. 100 stereo 16-bit frames take 400 bytes.
    int silence = m_Mixer.Bits() == 8 ? 0x80 : 0;
    std::memset(out, silence, (size_t)frames * m_Mixer.FrameBytes());
}
